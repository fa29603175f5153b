/*
 * Computes, for each observation point and each mapped MxW, the residual of the observed value
 * against its stratum's regression model and that residual divided by S, the square root of the
 * model's MSRes. The six result columns are appended to the sample set in output-slot order, and
 * the extended table is written to the working directory. The session log then gets S per stratum
 * and MxW, and closing gets a note naming the file.
 */
#include "common/io_error.h"
#include "common/index.h"
#include "common/number_format.h"
#include "common/text_file.h"
#include "grids/sampling.h"
#include "mapping/map_stages.h"

#include <cmath>
#include <fstream>

namespace tolvar {

// For example, session 3 gives "Session 3 normres.csv", the name normalizedResiduals writes to and
// returns.
std::string residualFileName(int sessionNumber)
{
    return "Session " + std::to_string(sessionNumber) + " normres.csv";
}

namespace {
constexpr const char* kCalculating = "Calculating residuals at observation locations...";
const Stage kResidualProgress{"of residuals calculated"};
constexpr const char* kTitles[6] = {"ResidueMHW", "NormResMHW", "ResidueMSW",
                                    "NormResMSW", "ResidueMLW", "NormResMLW"};

}  // namespace

std::string normalizedResiduals(Session& session, const GridSetup& grids, SampleSet& set,
                                const ModelTables& tables, const PerMxw<bool>& mapped, std::string& closing)
{
    Feedback& fb = session.fb();
    fb.statusText(kCalculating);
    const int c0 = set.colCount();
    const int points = set.NoXY;

    const int n = grids.registry.AuxVarCount;
    // Maps registry slot i (0 the stratum, 1..n the auxiliary variables) to the column titled with
    // that slot's caption, or -1 when none is; a later matching column overrides an earlier one,
    // and n must stay below 16 for every slot to fit.
    std::array<int, 16> slotColumn;
    slotColumn.fill(-1);
    for (int i = 0; i <= n; ++i)
        for (int c = 0; c < c0; ++c)
            if (set.column(c).title() == grids.registry.labelCaption(i))
                slotColumn[asIndex(i)] = c;

    const double nodata = grids.GridProps[0][kNodata];
    // Cells without a result hold the first grid's nodata value, with 1 decimal for residuals and
    // 6 for normalized residuals, matching the formats of real values.
    const std::string missingResidual = fixed(nodata, 10, 1);
    const std::string missingNormalized = fixed(nodata, 10, 6);
    std::array<SampleColumn, 6> residualColumns;
    for (int k = 0; k < 6; ++k) {
        residualColumns[asIndex(k)] = SampleColumn(kTitles[k]);
        residualColumns[asIndex(k)].reserve(points);
    }
    ProgressThrottle progress(fb, points, kResidualProgress);
    for (int p = 0; p < points; ++p) {
        // Without a stratum column every point gets the key "missing"; a key equal to nodata also
        // counts as a missing stratum, and such points get no model.
        const std::string key =
            slotColumn[0] >= 0 ? toskim2(set.column(slotColumn[0]).text(p)) : std::string("missing");
        const auto keyValue = parseReal(key);
        const bool stratumMissing = key == "missing" || (keyValue && *keyValue == nodata);
        std::array<double, 16> aux{};
        std::array<bool, 16> missing{};
        for (int i = 1; i <= n; ++i) {
            const int c = slotColumn[asIndex(i)];
            const bool number = c >= 0 && set.column(c).isNumber(p);
            // A value that is not a number enters as 0.0 and is flagged missing, as is a value
            // equal to that slot's own grid nodata.
            aux[asIndex(i)] = number ? set.column(c).number(p) : 0.0;
            missing[asIndex(i)] = !number || aux[asIndex(i)] == grids.GridProps[asIndex(i)][kNodata];
        }
        for (Mxw m : kAllMxw) {
            SampleColumn& residualColumn = residualColumns[asIndex(valueSlot(m))];
            SampleColumn& normalizedColumn = residualColumns[asIndex(sdSlot(m))];
            // An MxW that was not mapped gets the text "missing" in both columns instead of the
            // nodata number.
            if (!mapped[m]) {
                residualColumn.push("missing");
                normalizedColumn.push("missing");
                continue;
            }
            std::string residualText = missingResidual, normalizedText = missingNormalized;
            const Tmodel* model = stratumMissing ? nullptr : tables.lookup(m, key);
            if (model) {
                const Prediction prediction = predict(*model, aux, missing);
                const int observedColumn = set.roles[mxwRole(m)];
                const bool observed =
                    observedColumn >= 0 && observedColumn < c0 && set.column(observedColumn).isNumber(p);
                if (prediction.ok && observed) {
                    const double residual = set.column(observedColumn).number(p) - prediction.value;
                    residualText = fixed(residual, 10, 1);
                    const double s = std::sqrt(model->MSRes);
                    // When S is zero the normalized cell keeps the nodata text, while the residual
                    // itself is still written.
                    if (s > 0)
                        normalizedText = fixed(residual / s, 10, 6);
                }
            }
            residualColumn.push(std::move(residualText));
            normalizedColumn.push(std::move(normalizedText));
        }
        progress.update(p + 1);
    }
    for (int k = 0; k < 6; ++k)
        set.columns.push_back(std::move(residualColumns[asIndex(k)]));
    for (Mxw m : kAllMxw)
        set.normalizedResidualColumn[m] = mapped[m] ? c0 + sdSlot(m) : -1;

    const std::string fileName = residualFileName(session.SessionNumber);
    set.writeTable(session.workDir.path() / fileName);

    session.ADDLOG("");
    session.ADDLOG("Per stratum and MxW the residuals are normalized by division through S. Below and "
                 "overview:");
    session.ADDLOG("MxW Stratum     S");
    std::optional<Mxw> lastMapped;
    std::size_t count = 0;
    for (Mxw m : kAllMxw) {
        // The log covers as many rows as the longest table of any MxW, mapped or not; stratum
        // names come from the last mapped MxW's table and are blank past its end.
        count = std::max(count, tables.table(m).size());
        if (mapped[m])
            lastMapped = m;
    }
    for (std::size_t i = 0; i < count && lastMapped; ++i) {
        const auto& lastTable = tables.table(*lastMapped);
        const std::string stratum = i < lastTable.size() ? lastTable[i].Stratum : std::string();
        for (Mxw m : kAllMxw) {
            if (!mapped[m])
                continue;
            const auto& t = tables.table(m);
            std::string sText = padLeft("missing", 9);
            if (i < t.size() && t[i].model)
                sText = fixed(std::sqrt(t[i].model->MSRes), 9, 4);
            session.ADDLOG(std::string(mxwName(m)) + " " + padLeft(stratum, 7) + " " + sText);
        }
    }
    closing += "\r\n\r\nResidues at observation locations were calculated and normalized.\r\n"
               "These were written to " + fileName;
    session.setMilestone(Mijlpaal::na_kriging, false);
    return fileName;
}

}  // namespace tolvar
