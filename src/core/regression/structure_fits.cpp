/*
 * Fits many model structures on one record set cheaply. ReducedDesign weights the design and
 * factors it once with a Householder QR, keeping the triangular factor. fitStructure then solves
 * each structure on a few columns of that factor, picked by variable slot, instead of on all the
 * records. structureResult turns a fit back into the full record-level content of a result file:
 * predictions, sums of squares, tests and covariances.
 */
#include "regression/structure_fits.h"
#include "common/index.h"

#include <algorithm>
#include <cmath>

namespace tolvar {

ReducedDesign::ReducedDesign(std::vector<std::vector<double>> xIn, std::vector<double> yIn,
                             const std::vector<double>& s, bool weightedIn)
    : x(std::move(xIn)), y(std::move(yIn)), w(y.size(), 1.0), weighted(weightedIn)
{
    // N and V come from y and x, which were already moved into the members, so the arguments must
    // not be read after this point.
    const int N = observations();
    const int V = variables();
    // The observed standard deviations become the weights 1/(1 + s), rescaled
    // to sum to N.
    if (weighted) {
        // Example of the weights: with s = {0, 1} the raw weights are {1, 0.5} and their sum is
        // 1.5. Rescaled to sum to N = 2, they become {1.333, 0.667}.
        double sum = 0.0;
        for (int i = 0; i < N; ++i) {
            w[asIndex(i)] = 1.0 / (1.0 + s[asIndex(i)]);
            sum += w[asIndex(i)];
        }
        for (int i = 0; i < N; ++i)
            w[asIndex(i)] = N * w[asIndex(i)] / sum;
    }
    // Each row is scaled by the square root of its weight, so plain least squares on m minimises
    // the weighted sum of squares. The norms, by contrast, use the weight itself.
    Eigen::MatrixXd m(N, V + 2);
    // colNorm2 covers only columns 0..V. The MxW's squared norm is kept separately in yNorm2.
    colNorm2.assign(asIndex(V + 1), 0.0);
    for (int i = 0; i < N; ++i) {
        const double wi = w[asIndex(i)];
        const double a = weighted ? std::sqrt(wi) : 1.0;
        m(i, 0) = a;
        colNorm2[0] += wi;
        for (int v = 1; v <= V; ++v) {
            const double xv = x[asIndex(v)][asIndex(i)];
            m(i, v) = xv * a;
            colNorm2[asIndex(v)] += wi * xv * xv;
        }
        m(i, V + 1) = y[asIndex(i)] * a;
        yNorm2 += wi * y[asIndex(i)] * y[asIndex(i)];
    }
    const Eigen::HouseholderQR<Eigen::MatrixXd> qr(m);
    // When N < V + 2 the factor has only N rows, so every later loop over d.r runs to r.rows()
    // rather than to V + 2.
    const int rows = std::min(N, V + 2);
    r = qr.matrixQR().topRows(rows).triangularView<Eigen::Upper>();
}

StructureFit fitStructure(const ReducedDesign& d, const std::vector<int>& vars)
{
    StructureFit fit;
    const int k = static_cast<int>(vars.size());
    const int N = d.observations();
    const int yCol = d.variables() + 1;
    // A and b are indexed 0..rows-1 and 0..k, the way these loops fill them.
    const int rows = static_cast<int>(d.r.rows());
    // Column j of the small problem: the constant, then the variables in order.
    auto column = [&](int j) { return j == 0 ? 0 : vars[asIndex(j - 1)]; };

    TMatrix A(rows - 1, k);
    TVector b(rows - 1);
    for (int r = 0; r < rows; ++r) {
        for (int j = 0; j <= k; ++j)
            A[r][j] = d.r(r, column(j));
        b[r] = d.r(r, yCol);
    }
    TVector B(k);
    TMatrix C(k, k);
    // A non-zero status returns a fit with empty B and C, and with ssr and Vr left at 0.
    fit.status = SolveDesign(A, b, 0, rows - 1, k, N, B, C);
    if (fit.status != 0)
        return fit;

    double bNorm2 = 0.0;
    double aNorm2 = 0.0;
    for (int j = 0; j <= k; ++j) {
        fit.B.push_back(B[j]);
        bNorm2 += B[j] * B[j];
        // aNorm2 adds up the weighted squared norms of only the columns this structure uses.
        // Together with yNorm2 and bNorm2, it sets the level below which ssr counts as rounding
        // noise and is set to 0.
        aNorm2 += d.colNorm2[asIndex(column(j))];
        for (int l = 0; l <= k; ++l)
            fit.C.push_back(C[j][l]);
    }
    // The residual of the small problem is the residual of the whole design:
    // the orthogonal factor leaves lengths unchanged.
    double ssr = 0.0;
    for (int r = 0; r < rows; ++r) {
        double e = -d.r(r, yCol);
        for (int j = 0; j <= k; ++j)
            e += d.r(r, column(j)) * B[j];
        ssr += e * e;
    }
    if (ssr <= roundingLevelSsr(d.yNorm2, aNorm2, bNorm2, N, k))
        ssr = 0.0;
    fit.ssr = ssr;
    // With no residual degrees of freedom, for example k = 2 and N = 3, Vr stays 0.
    fit.Vr = k + 1 < N ? ResidualVariance(ssr, N, k + 1) : 0.0;
    return fit;
}

ResultContent structureResult(const ReducedDesign& d, const std::vector<int>& vars,
                              const StructureFit& fit)
{
    ResultContent r;
    const int k = static_cast<int>(vars.size());
    const int N = d.observations();
    r.k = k;
    r.N = N;
    r.B = fit.B;
    r.Y = d.y;
    r.Ycalc.resize(asIndex(N));
    // Predictions use the unscaled x and the estimates, so they are on the scale of the observed y
    // even for a weighted fit.
    for (int i = 0; i < N; ++i) {
        double yc = fit.B[0];
        for (int j = 1; j <= k; ++j)
            yc += fit.B[asIndex(j)] * d.x[asIndex(vars[asIndex(j - 1)])][asIndex(i)];
        r.Ycalc[asIndex(i)] = yc;
    }

    RegressionSums sums;
    double ysum = 0.0;
    for (double y : d.y)
        ysum += y;
    // The mean is unweighted. Only the squared deviations below carry the weights.
    const double ymean = N > 0 ? ysum / N : 0.0;
    for (int i = 0; i < N; ++i) {
        const double wi = d.w[asIndex(i)];
        const double dy = d.y[asIndex(i)] - ymean;
        const double dc = r.Ycalc[asIndex(i)] - ymean;
        sums.sst += d.weighted ? wi * dy * dy : dy * dy;
        sums.sse += d.weighted ? wi * dc * dc : dc * dc;
    }
    sums.ssr = fit.ssr;
    r.test = TestsFromSums(sums, N, k + 1);

    TMatrix V(k, k);
    TVector B(k), SB(k), T(k), ProbT(k);
    for (int j = 0; j <= k; ++j) {
        B[j] = fit.B[asIndex(j)];
        for (int l = 0; l <= k; ++l)
            V[j][l] = fit.C[asIndex(j * (k + 1) + l)];
    }
    ScaleCovariance(V, 0, k, r.test.Vr);
    ParameterTests(B, V, N, 0, k, SB, T, ProbT);
    for (int j = 0; j <= k; ++j) {
        r.SB.push_back(SB[j]);
        r.T.push_back(T[j]);
        r.ProbT.push_back(ProbT[j]);
        for (int l = 0; l <= k; ++l)
            r.V.push_back(V[j][l]);
    }

    const double sd = std::sqrt(r.test.Vr);
    r.S.resize(asIndex(N));
    for (int i = 0; i < N; ++i)
        r.S[asIndex(i)] = d.weighted ? sd / std::sqrt(d.w[asIndex(i)]) : sd;
    return r;
}

}  // namespace tolvar
