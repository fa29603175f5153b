/*
 * Least-squares pieces for a regression: an SVD solve that also yields the unscaled parameter
 * covariance, fit figures from sums of squares, t tests per parameter, a level below which a
 * residual sum is only rounding, and the formula text. ScaleCovariance multiplies a covariance by
 * the residual variance. ParameterTests takes standard errors from the diagonal it is given.
 */
#include "regression/linear_regression.h"

#include <cmath>

namespace tolvar {

int SolveDesign(TMatrix& A, const TVector& b, int lb, int lastRow, int k, int N, TVector& B,
                TMatrix& C)
{
    TVector sv(k);
    TMatrix vs(k, k);
    if (SvdDecompose(A, lb, lastRow, k, sv, vs) != 0)
        return -2;
    SvdZeroSmall(sv, lb, k, N * MachinePrecision);
    SvdSolve(A, sv, vs, b, lb, lastRow, k, B);

    // C[i][j] sums vs[i][m] * vs[j][m] / sv[m]^2 over the singular values still above 0, so zeroed
    // ones add nothing. Only the upper triangle is computed, then mirrored.
    for (int i = lb; i <= k; ++i) {
        for (int j = i; j <= k; ++j) {
            double sum = 0.0;
            for (int m = lb; m <= k; ++m)
                if (sv[m] > 0.0)
                    sum += vs[i][m] * vs[j][m] / (sv[m] * sv[m]);
            C[i][j] = sum;
            C[j][i] = sum;
        }
    }
    return 0;
}

TRegTest TestsFromSums(const RegressionSums& sums, int nobs, int npar)
{
    TRegTest test;
    if (npar >= nobs) {
        test.Vr = 0.0;
        test.R2 = 1.0;
        test.R2a = 0.0;
        test.F = 0.0;
        test.ProbF = 1.0;
        return test;
    }
    // With all observations equal there is nothing to explain: R2 and R2a
    // stay undefined (NaN) and are left out of the result file.
    test.R2 = sums.sst > 0.0 ? sums.sse / sums.sst : std::nan("");
    // Example: R2 = 0.8 with 21 observations and 3 parameters gives 1 - 0.2 * 20 / 18 = 0.778.
    test.R2a = 1.0 - (1.0 - test.R2) * (nobs - 1) / (nobs - npar);
    test.Vr = ResidualVariance(sums.ssr, nobs, npar);
    if (test.Vr > 0.0) {
        test.F = (sums.sse / (npar - 1)) / test.Vr;
        test.ProbF = FisherUpperTail(npar - 1, nobs - npar, test.F);
    } else {
        test.F = LargestReal;
        test.ProbF = 0.0;
    }
    return test;
}

double ResidualVariance(double ssr, int nobs, int npar)
{
    return ssr / (nobs - npar);
}

void ScaleCovariance(TMatrix& V, int firstPar, int lastPar, double Vr)
{
    for (int i = firstPar; i <= lastPar; ++i) {
        for (int j = i; j <= lastPar; ++j) {
            V[i][j] *= Vr;
            V[j][i] = V[i][j];
        }
    }
}

void ParameterTests(const TVector& B, const TMatrix& V, int N, int firstPar, int lastPar,
                    TVector& SB, TVector& T, TVector& ProbT)
{
    const int npar = lastPar - firstPar + 1;
    const int nu = N - npar;
    for (int j = firstPar; j <= lastPar; ++j) {
        if (V[j][j] > 0.0) {
            SB[j] = std::sqrt(V[j][j]);
            T[j] = B[j] / SB[j];
            ProbT[j] = StudentTwoTail(nu, T[j]);
        } else {
            SB[j] = 0.0;
            T[j] = 0.0;
            ProbT[j] = 1.0;
        }
    }
}

double roundingLevelSsr(double yNorm2, double aNorm2, double bNorm2, int N, int k)
{
    // A backward-stable least-squares solve leaves a residual of at most
    // c * eps * (|y| + |A| |B|) when the data fit exactly.
    const double c = 10.0 * (N + k + 1) * MachinePrecision;
    const double level = c * (std::sqrt(yNorm2) + std::sqrt(aNorm2) * std::sqrt(bNorm2));
    // Squared so that it compares with a residual sum of squares.
    return level * level;
}

// k = 3 with a constant gives "y = b0 + b1.x1 + b2.x2 + b3.x3"; b1.x1 is written even when k is
// below 1.
std::string FormulaText(int k, bool constant)
{
    std::string text = "y = ";
    if (constant)
        text += "b0 + ";
    text += "b1.x1";
    for (int j = 2; j <= k; ++j)
        text += " + b" + std::to_string(j) + ".x" + std::to_string(j);
    return text;
}

}  // namespace tolvar
