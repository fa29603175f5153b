#pragma once

#include "regression/numeric_core.h"

#include <string>

namespace tolvar {

// The regression tests of one fit.
struct TRegTest {
    double Vr = 0.0;     // residual variance
    double R2 = 0.0;     // coefficient of determination
    double R2a = 0.0;    // adjusted coefficient
    double F = 0.0;      // variance ratio
    double ProbF = 0.0;  // Prob(>F)
};

// Least squares on a design already built (and weighted): A, rows lb..lastRow
// and columns lb..k, is overwritten by U. N, the number of observations, sets
// the rank tolerance as it does for the full design.
int SolveDesign(TMatrix& A, const TVector& b, int lb, int lastRow, int k, int N, TVector& B,
                TMatrix& C);

// The sums of squares the tests are made of: total, explained, residual.
struct RegressionSums {
    double sst = 0.0, sse = 0.0, ssr = 0.0;
};
// The test record from the sums (the residual sum already cleared when negligible).
TRegTest TestsFromSums(const RegressionSums& sums, int nobs, int npar);
double ResidualVariance(double ssr, int nobs, int npar);
// V[i][j] = C[i][j] * Vr over the coefficient range, kept symmetric.
void ScaleCovariance(TMatrix& V, int firstPar, int lastPar, double Vr);

// The residual sum of squares that rounding alone can produce for a fit from
// the squared norms of y, of the design and of B: below it the data lie
// exactly on the fitted plane.
double roundingLevelSsr(double yNorm2, double aNorm2, double bNorm2, int N, int k);

// Standard error, t value and two-sided probability of every coefficient.
void ParameterTests(const TVector& B, const TMatrix& V, int N, int firstPar, int lastPar,
                    TVector& SB, TVector& T, TVector& ProbT);

std::string FormulaText(int k, bool constant);

}  // namespace tolvar
