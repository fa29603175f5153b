/*
 * Computes the prediction standard deviation from a model's variance-covariance matrix and keeps a
 * cell's MxW predictions in rising order. SdForm flattens the matrix once so that bepaalsd can
 * evaluate the quadratic form z'Vz for each cell. orderCheck finds the first pair of present
 * values in the order (0,1), (0,2), (1,2) and tests it with CheckOK. When that pair is out of
 * order, it calls Pas_GxG_Aan, which pulls the two values together through modify.
 */
#include "mapping/prediction.h"
#include "common/index.h"

#include <algorithm>
#include <cmath>

namespace tolvar {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr std::pair<int, int> kPairs[3] = {{0, 1}, {0, 2}, {1, 2}};

// The tested pair of a cell, or (-1, -1).
std::pair<int, int> testedPair(const Presence& present)
{
    for (const auto& pair : kPairs)
        if (present[static_cast<std::size_t>(pair.first)] &&
            present[static_cast<std::size_t>(pair.second)])
            return pair;
    return {-1, -1};
}
}  // namespace

// P is capped at 16, so the 1-based reads z[1..P] stay within z's 17 slots; V is filled row-major
// as P×P.
SdForm::SdForm(const Tmodel& model) : P(std::min(model.P, 16)), MSRes(model.MSRes)
{
    for (int i = 1; i <= P; ++i)
        for (int j = 1; j <= P; ++j)
            V[static_cast<std::size_t>((i - 1) * P + (j - 1))] =
                model.VarCov[asIndex(i)][asIndex(j)];
}

double bepaalsd(const SdForm& form, const std::array<double, 17>& z, double missingCode)
{
    // The negated test also returns the missing code when MSRes is NaN.
    if (!(form.MSRes > 0.0))
        return missingCode;
    double q = 0.0;
    const double* row = form.V.data();
    for (int i = 1; i <= form.P; ++i, row += form.P) {
        double v = 0.0;
        for (int j = 1; j <= form.P; ++j)
            v += z[asIndex(j)] * row[j - 1];
        q += v * z[asIndex(i)];
    }
    // A negative form gives 0 instead of the NaN that sqrt would return.
    if (q < 0.0)
        return 0.0;
    return std::sqrt(q / form.MSRes);
}

double bepaalsd(const Tmodel& model, const std::array<double, 17>& z, double missingCode)
{
    return bepaalsd(SdForm(model), z, missingCode);
}

bool CheckOK(const std::array<double, 3>& values, const Presence& present)
{
    const auto [first, second] = testedPair(present);
    if (first < 0)
        return true;
    return !(values[asIndex(first)] > values[asIndex(second)]);
}

// Only called when a > b. Both ends start 2 sd beyond the other value and step toward each other,
// and the pair with the highest density sum is kept; because a pair is recorded only while lo <
// hi, the result always has a < b.
void modify(double& a, double sa, double& b, double sb)
{
    double lo = a - 2 * sa;
    double hi = b + 2 * sb;
    const double step = (hi - lo) / 100;
    if (lo < hi) {
        double best = -1;
        double bestLo = lo, bestHi = hi;
        while (lo < hi) {
            const double d = std::exp(-(lo - a) * (lo - a) / (2 * sa * sa)) / (kTwoPi * sa) +
                             std::exp(-(hi - b) * (hi - b) / (2 * sb * sb)) / (kTwoPi * sb);
            if (d > best) {
                best = d;
                bestLo = lo;
                bestHi = hi;
            }
            lo += step;
            hi -= step;
        }
        a = bestLo;
        b = bestHi;
    } else {
        // The precision-weighted mean; for example a=5, sa=1, b=3, sb=1 gives a = b = 4.
        const double mean = (a / (sa * sa) + b / (sb * sb)) / (1 / (sa * sa) + 1 / (sb * sb));
        a = mean;
        b = mean;
    }
}

void Pas_GxG_Aan(std::array<double, 3>& values, std::array<double, 3>& bands, const Presence& present)
{
    // A zero band becomes 1, so modify never divides by zero.
    for (double& band : bands)
        if (band == 0.0)
            band = 1.0;
    const auto [first, second] = testedPair(present);
    if (first < 0)
        return;
    double& a = values[asIndex(first)];
    double& b = values[asIndex(second)];
    if (a > b)
        modify(a, bands[asIndex(first)], b, bands[asIndex(second)]);
}

// Returns true only when a correction was made; bands is a copy, so the replaced zeros never reach
// the caller.
bool orderCheck(std::array<double, 3>& values, std::array<double, 3> bands, const Presence& present)
{
    if (CheckOK(values, present))
        return false;
    // One correction always puts the pair in order; the bound is a safeguard.
    for (int i = 0; i < 10 && !CheckOK(values, present); ++i)
        Pas_GxG_Aan(values, bands, present);
    return true;
}

}  // namespace tolvar
