#pragma once

// The regression of one data file as the program once ran every record set:
// the data file's text read back, a complete fit of its own design by the
// singular value decomposition, the result file written and the coordinates
// appended afterwards. The program fits every record set in memory now
// (structure_fits); this route stays here as an independent oracle for it.

#include "regression/linear_regression.h"
#include "regression/regression_files.h"

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace tolvar::test {

inline constexpr int kMaxRegressorNames = 500;
inline constexpr int kMaxObservations = kMaxVectorUb;

// One regression data file as read by the driver.
struct RegressionData {
    std::string studyName;              // line 1
    std::vector<std::string> names;     // regressor names x1..xk
    std::string yName;                  // the MxW
    int N = 0;
    int k = 0;
    PVectorList X;  // rows 0..k, columns 0..N
    PVector Y;      // 0..N
    PVector s;      // 0..N, the weight column of a weighted file
};

// Reads a regression data file; every flaw (fewer than two variables, more
// names or observations than the engine holds, a short or non-numeric data
// line) raises IoError naming the file.
RegressionData readRegressionData(std::istream& in, const std::string& fileName, bool weighted);

// Everything one fit produces. Vectors of coefficients run 0..k, vectors of
// observations 1..N (element 0 unused).
struct FitOutput {
    int status = 0;
    PVector B, Ycalc, S, SB, T, ProbT;
    PVectorList V;
    TRegTest test;
};

// Multiple linear regression y = b0 + b1 x1 + ... + bk xk by (weighted) least
// squares through the singular value decomposition. X[j][i] is regressor j at
// observation i (rows 1..k, columns 1..N); s holds the standard deviations that
// become the weights 1/(1+s), rescaled to sum to N.
FitOutput FitRegression(const TMatrix& X, const TVector& Y, const TVector& s, int N, int k,
                        bool constant, bool weighted);

// Solves the least-squares problem: B (0..k) and the unscaled covariance C.
int SolveLinearModel(const TMatrix& X, const TVector& Y, const TVector& w, int N, int k,
                     bool constant, bool weighted, TVector& B, TMatrix& C);

double PredictLinear(const TVector& B, const TVector& x, int k, bool constant);

// Fills the test record and scales the covariance V in place by Vr. A residual
// sum of squares at or below `negligibleSsr` counts as 0 (a perfect fit).
TRegTest RegressionTests(const TVector& Y, const TVector& Ycalc, const TVector& w, int N,
                         int firstPar, int lastPar, bool weighted, TMatrix& V,
                         double negligibleSsr = 0.0);

// The residual sum of squares that rounding alone can produce for this fit:
// below it the data lie exactly on the fitted plane.
double roundingLevelSsr(const TMatrix& X, const TVector& Y, const TVector& w, const TVector& B,
                        int N, int k, bool constant, bool weighted);

// Everything the result file of this fit prints.
ResultContent resultContent(const RegressionData& data, const FitOutput& fit);

// Writes the result file of a successful fit, every line ended by CR LF.
void writeRegressionResult(std::ostream& out, const std::string& dataFileName,
                           const RegressionData& data, const FitOutput& fit);

// Reads the data file in `dir`, fits and writes the result file. Returns true
// when the result file was written; a fit that does not converge writes none
// (and leaves no stale result of the same name behind).
bool RunRegressionFile(const std::filesystem::path& dir, const std::string& dataFileName,
                       bool weighted);

// Appends the coordinates of "XY.txt" to the residual listing of the result
// file that belongs to `regFileName` (a data file name); removes XY.txt.
void AddXY2OUTFILE(const std::filesystem::path& dir, const std::string& regFileName);

}  // namespace tolvar::test
