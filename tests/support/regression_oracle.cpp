/*
 * Reproduces the file-based regression as a test oracle. readRegressionData parses a data file
 * into arrays of observations 1..N. FitRegression weights the observations, solves the
 * least-squares design, predicts every observation and derives the tests, standard deviations and
 * parameter tests. resultContent then flattens the fit for the result file. RunRegressionFile
 * chains these from a data file to its result file, and AddXY2OUTFILE must come afterwards, since
 * it acts only when that result file exists.
 */
#include "support/regression_oracle.h"

#include "common/index.h"
#include "common/io_error.h"
#include "common/number_format.h"
#include "common/text_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tolvar::test {

namespace {
// Turns a premature end of file into an IoError that says which part was expected, so every reader
// below fails with a readable reason.
std::string nextLine(std::istream& in, const std::string& fileName, const char* what)
{
    std::string line;
    if (!readLine(in, line))
        throw IoError(fileName, std::string("the file ends before ") + what);
    return line;
}

}  // namespace

int SolveLinearModel(const TMatrix& X, const TVector& Y, const TVector& w, int N, int k,
                     bool constant, bool weighted, TVector& B, TMatrix& C)
{
    // Design rows run lb..lastRow and map to observation i = r + 1 - lb. With a constant, rows
    // 0..N-1 hold observations 1..N. Without one, rows 1..N hold 1..N, so both cases keep exactly
    // N rows.
    const int lb = constant ? 0 : 1;
    const int lastRow = constant ? N - 1 : N;
    TMatrix A(lastRow, k);
    TVector b(lastRow);
    for (int r = lb; r <= lastRow; ++r) {
        const int i = r + 1 - lb;
        // Scaling a row and its y by sqrt(w) turns weighted least squares into an ordinary one:
        // minimising the sum of (a*y - a*row*B)^2 equals minimising the sum of w*(y - row*B)^2.
        const double a = weighted ? std::sqrt(w[i]) : 1.0;
        b[r] = Y[i] * a;
        double* row = A[r];
        if (constant)
            row[0] = a;
        for (int j = 1; j <= k; ++j)
            row[j] = X[j][i] * a;
    }
    return SolveDesign(A, b, lb, lastRow, k, N, B, C);
}

double PredictLinear(const TVector& B, const TVector& x, int k, bool constant)
{
    double y = constant ? B[0] : 0.0;
    for (int j = 1; j <= k; ++j)
        y += B[j] * x[j];
    return y;
}

TRegTest RegressionTests(const TVector& Y, const TVector& Ycalc, const TVector& w, int N,
                         int firstPar, int lastPar, bool weighted, TMatrix& V,
                         double negligibleSsr)
{
    // The count of fitted coefficients, e.g. 3 for a constant and k = 2. With no degrees of
    // freedom left (npar >= N), the sums keep their defaults.
    const int npar = lastPar - firstPar + 1;
    RegressionSums sums;
    if (npar < N) {
        const double ymean = VectorMean(Y, 1, N);
        if (weighted) {
            sums.sst = WeightedSquaredDeviationSum(Y, w, 1, N, ymean);
            // sse measures the fitted values against the mean of the observed Y, not of Ycalc, so
            // it is the explained part of sst.
            sums.sse = WeightedSquaredDeviationSum(Ycalc, w, 1, N, ymean);
            sums.ssr = WeightedSquaredDifferenceSum(Y, Ycalc, w, 1, N);
        } else {
            sums.sst = SquaredDeviationSum(Y, 1, N, ymean);
            sums.sse = SquaredDeviationSum(Ycalc, 1, N, ymean);
            sums.ssr = SquaredDifferenceSum(Y, Ycalc, 1, N);
        }
        // Residuals this small come from rounding alone, so the fit counts as exact.
        if (sums.ssr <= negligibleSsr)
            sums.ssr = 0.0;
    }
    const TRegTest test = TestsFromSums(sums, N, npar);
    ScaleCovariance(V, firstPar, lastPar, test.Vr);
    return test;
}

FitOutput FitRegression(const TMatrix& X, const TVector& Y, const TVector& s, int N, int k,
                        bool constant, bool weighted)
{
    FitOutput out;
    const int firstPar = constant ? 0 : 1;
    const int lastPar = k;

    // Unweighted, w keeps a plain copy of s, but no step reads w then, since every use of it is
    // guarded by weighted.
    TVector w(N);
    CopyVectorRange(w, s, 0, N);
    if (weighted) {
        double sum = 0.0;
        for (int i = 1; i <= N; ++i) {
            // Example: N = 2 and s = 0, 1 give raw weights 1 and 0.5 (sum 1.5), rescaled to 1.333
            // and 0.667, which sum to N = 2.
            w[i] = 1.0 / (1.0 + s[i]);
            sum += w[i];
        }
        for (int i = 1; i <= N; ++i)
            w[i] = N * w[i] / sum;
    }

    out.B = AllocVector(k);
    out.V = AllocMatrix(k, k);
    out.Ycalc = AllocVector(N);
    out.S = AllocVector(N);
    out.SB = AllocVector(k);
    out.T = AllocVector(k);
    out.ProbT = AllocVector(k);
    // A null B, V, Ycalc or S gives status -1 before any solving.
    if (!out.B || !out.V || !out.Ycalc || !out.S) {
        out.status = -1;
        return out;
    }

    out.status = SolveLinearModel(X, Y, w, N, k, constant, weighted, *out.B, *out.V);
    // A failed solve returns with only B and V possibly filled; callers must check status before
    // reading the rest.
    if (out.status != 0)
        return out;

    TVector x(k);
    for (int i = 1; i <= N; ++i) {
        // With a constant, x[0] is copied too, but PredictLinear reads only x[1..k] and takes the
        // intercept from B[0].
        for (int j = firstPar; j <= k; ++j)
            x[j] = X[j][i];
        (*out.Ycalc)[i] = PredictLinear(*out.B, x, k, constant);
    }

    out.test = RegressionTests(Y, *out.Ycalc, w, N, firstPar, lastPar, weighted, *out.V,
                               roundingLevelSsr(X, Y, w, *out.B, N, k, constant, weighted));

    // Each observation's standard deviation is the residual one divided by sqrt(w). E.g. Vr = 4
    // and w = 0.25 give 2 / 0.5 = 4, so a lighter weight means a wider spread.
    const double sd = std::sqrt(out.test.Vr);
    for (int i = 1; i <= N; ++i)
        (*out.S)[i] = weighted ? sd / std::sqrt(w[i]) : sd;

    ParameterTests(*out.B, *out.V, N, firstPar, lastPar, *out.SB, *out.T, *out.ProbT);
    return out;
}

double roundingLevelSsr(const TMatrix& X, const TVector& Y, const TVector& w, const TVector& B,
                        int N, int k, bool constant, bool weighted)
{
    double yNorm2 = 0.0, aNorm2 = 0.0, bNorm2 = 0.0;
    for (int i = 1; i <= N; ++i) {
        const double wi = weighted ? w[i] : 1.0;
        yNorm2 += wi * Y[i] * Y[i];
        if (constant)
            aNorm2 += wi;
        for (int j = 1; j <= k; ++j)
            aNorm2 += wi * X[j][i] * X[j][i];
    }
    for (int j = constant ? 0 : 1; j <= k; ++j)
        bNorm2 += B[j] * B[j];
    // The qualified name is required: unqualified lookup would stop at this namespace's own
    // overload of the same name and never find the five-argument one.
    return tolvar::roundingLevelSsr(yNorm2, aNorm2, bNorm2, N, k);
}

RegressionData readRegressionData(std::istream& in, const std::string& fileName, bool weighted)
{
    RegressionData data;
    data.studyName = nextLine(in, fileName, "its title");
    // The count includes y, so K = 3 means k = 2 regressors. A fit needs at least N = 3
    // observations, and each data line carries 3 values, or 4 when weighted.
    const auto K = leadingInteger(nextLine(in, fileName, "the number of variables"));
    if (!K || *K < 2)
        throw IoError(fileName, "a regression needs at least 2 variables");
    if (*K - 1 > kMaxRegressorNames)
        throw IoError(fileName, "more than " + std::to_string(kMaxRegressorNames) +
                                    " regressor names");
    data.k = static_cast<int>(*K - 1);
    for (int j = 1; j <= data.k; ++j)
        data.names.push_back(nextLine(in, fileName, "the variable names"));
    data.yName = nextLine(in, fileName, "the name of y");
    const auto N = leadingInteger(nextLine(in, fileName, "the number of observations"));
    if (!N || *N < 1)
        throw IoError(fileName, "the number of observations is not readable");
    if (*N > kMaxObservations)
        throw IoError(fileName, "more than " + std::to_string(kMaxObservations) + " observations");
    if (*N < data.k + 1)
        throw IoError(fileName, "fewer observations than regression coefficients");
    data.N = static_cast<int>(*N);

    data.X = AllocMatrix(data.k, data.N);
    data.Y = AllocVector(data.N);
    data.s = AllocVector(data.N);
    if (!data.X || !data.Y || !data.s)
        throw IoError(fileName, "the regression is too large");

    // Per line: the k regressors, then y, then the weight column of a weighted file. Values past
    // perLine are ignored.
    const int perLine = data.k + 1 + (weighted ? 1 : 0);
    std::string line;
    for (int i = 1; i <= data.N; ++i) {
        if (!readLine(in, line))
            throw IoError(fileName, "fewer observations than declared");
        std::string_view rest(line);
        for (int v = 0; v < perLine; ++v) {
            const auto start = rest.find_first_not_of(" \t");
            if (start == std::string_view::npos)
                throw IoError(fileName, "observation " + std::to_string(i) +
                                            " holds fewer values than declared");
            rest.remove_prefix(start);
            // Clamps npos to the view's length, so the last value on the line reaches the end of
            // the view.
            const auto stop = std::min(rest.find_first_of(" \t"), rest.size());
            const auto value = parseReal(rest.substr(0, stop));
            if (!value)
                throw IoError(fileName, "Invalid numeric format");
            rest.remove_prefix(stop);
            if (v < data.k)
                (*data.X)[v + 1][i] = *value;
            else if (v == data.k)
                (*data.Y)[i] = *value;
            else
                (*data.s)[i] = *value;
        }
    }
    return data;
}

ResultContent resultContent(const RegressionData& data, const FitOutput& fit)
{
    ResultContent r;
    r.studyName = data.studyName;
    r.names = data.names;
    r.yName = data.yName;
    r.k = data.k;
    r.N = data.N;
    // V is flattened row by row, so element (j, l) lands at j*(k+1) + l.
    for (int j = 0; j <= data.k; ++j) {
        r.B.push_back((*fit.B)[j]);
        r.SB.push_back((*fit.SB)[j]);
        r.T.push_back((*fit.T)[j]);
        r.ProbT.push_back((*fit.ProbT)[j]);
        for (int l = 0; l <= data.k; ++l)
            r.V.push_back((*fit.V)[j][l]);
    }
    r.test = fit.test;
    // Observations start at 1, leaving element 0 out of the result.
    for (int i = 1; i <= data.N; ++i) {
        r.Y.push_back((*data.Y)[i]);
        r.Ycalc.push_back((*fit.Ycalc)[i]);
        r.S.push_back((*fit.S)[i]);
    }
    return r;
}

void writeRegressionResult(std::ostream& stream, const std::string& dataFileName,
                           const RegressionData& data, const FitOutput& fit)
{
    writeLines(stream, resultLines(dataFileName, resultContent(data, fit)));
}

bool RunRegressionFile(const fs::path& dir, const std::string& dataFileName, bool weighted)
{
    const fs::path dataPath = dir / dataFileName;
    const fs::path resultPath = dir / resultFileName(dataFileName);
    RegressionData data;
    {
        std::ifstream in = openForReading(dataPath);
        data = readRegressionData(in, dataPath.string(), weighted);
    }
    const FitOutput fit =
        FitRegression(*data.X, *data.Y, *data.s, data.N, data.k, true, weighted);
    std::error_code ec;
    if (fit.status != 0) {
        // Removes a stale result of the same name. Errors are ignored through ec, including a file
        // that does not exist.
        fs::remove(resultPath, ec);
        return false;
    }
    writeTextFile(resultPath, resultLines(dataFileName, resultContent(data, fit)));
    return true;
}

void AddXY2OUTFILE(const fs::path& dir, const std::string& regFileName)
{
    const fs::path resultPath = dir / resultFileName(regFileName);
    const fs::path xyPath = dir / "XY.txt";
    const fs::path addPath = dir / "AddXY.txt";
    std::error_code ec;
    // No result file, or a failure checking for it, leaves every file untouched.
    if (!fs::exists(resultPath, ec))
        return;

    std::vector<std::string> xy;
    {
        std::ifstream xyIn = openForReading(xyPath);
        xy = readAllLines(xyIn);
    }
    std::vector<std::string> result;
    {
        std::ifstream in = openForReading(resultPath);
        result = readAllLines(in);
    }

    // The appended copy goes to AddXY.txt first; the old result is then removed and the copy
    // renamed into its place.
    writeTextFile(addPath, appendCoordinates(std::move(result), xy));
    fs::remove(resultPath, ec);
    fs::rename(addPath, resultPath, ec);
    // The rename sets ec afresh, so this reports only a failed rename. The earlier remove's
    // outcome is overwritten.
    if (ec)
        throw IoError(resultPath.string(), "cannot replace the result file: " + ec.message());
    fs::remove(xyPath, ec);
}

}  // namespace tolvar::test
