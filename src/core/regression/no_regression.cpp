/*
 * Explains why a regression run cannot start, and ends such a run. whyNoRegression checks the
 * sampled points in three steps and returns the first failure as the message. First, does any
 * checked MxW column hold a number at any point? Second, does the strata grid have any code at
 * all? Third, does a point on the strata hold a non-number in a column that is read?
 * reportNoRegression then writes that text to the log and to the user, and returns the progress
 * display to idle.
 */
#include "regression/no_regression.h"

#include "common/number_format.h"
#include "pointdata/point_columns.h"

namespace tolvar {

std::string whyNoRegression(const SampleSet& sampling, const PerMxw<bool>& mxwChecked, bool weighted)
{
    std::string withoutNumbers;
    bool anyNumeric = false;
    for (Mxw m : kAllMxw) {
        if (!mxwChecked[m])
            continue;
        const int col = sampling.roles[mxwRole(m)];
        bool numeric = false;
        // The scan stops at the first numeric point. A role index outside the column range counts
        // as holding no number.
        for (int p = 0; p < sampling.NoXY && !numeric && col >= 0 && col < sampling.colCount(); ++p)
            numeric = sampling.column(col).isNumber(p);
        anyNumeric = anyNumeric || numeric;
        if (!numeric)
            withoutNumbers += std::string(withoutNumbers.empty() ? "" : ", ") + mxwName(m);
    }
    if (!anyNumeric)
        return std::string(kNoRegressionDone) + kNoNumericMxw + withoutNumbers + ". " + kDecimalCommaAdvice;
    if (sampling.StrataCodes.empty())
        return std::string(kNoRegressionDone) + kNoPointOnStrata + kDecimalCommaAdvice;

    // Points off the strata grid never reach a regression.
    const SampleColumn& strata = sampling.column(sampling.FirstSampledColumn);
    for (Mxw m : kAllMxw) {
        if (!mxwChecked[m])
            continue;
        // The standard-deviation column of each MxW is checked only when weighted is set.
        for (const int role : {mxwRole(m), sdRole(m)}) {
            const int col = sampling.roles[role];
            if ((role == sdRole(m) && !weighted) || col < 0 || col >= sampling.colCount())
                continue;
            const SampleColumn& column = sampling.column(col);
            for (int p = 0; p < sampling.NoXY; ++p) {
                // Points with a missing stratum are skipped. A cell stops the run only when its
                // kind is notANumber, so missing values pass.
                if (strata.isMissing(p) || column.kind(p) != SampleKind::notANumber)
                    continue;
                return std::string(kNoRegressionDone) + "the " + column.title() + " column holds \"" +
                       column.text(p) + "\"" + kNotANumber + kDecimalCommaAdvice;
            }
        }
    }
    return {};
}

void reportNoRegression(Session& state, const std::string& why)
{
    state.ADDLOG(why);
    // Busy is cleared before idle and the message, so the display ends in its idle state with the
    // reason shown.
    state.fb().busy(false);
    state.fb().idle();
    state.fb().message(why);
}

}  // namespace tolvar
