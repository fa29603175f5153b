/*
 * Numeric core of the regression engine: bounded vector and matrix allocation, plain and weighted
 * sums over inclusive index ranges, a singular value decomposition with its least-squares solver,
 * and the special functions behind the t and F probabilities. A fit runs SvdDecompose, then
 * SvdZeroSmall to drop values under a relative tolerance, then SvdSolve, all over the same lb..ub
 * ranges. GammaFn, LogGamma, CheckedPower and IncompleteBeta reset a thread-local error code on
 * entry. They set it on a pole, overflow, underflow, bad argument or a continued fraction that
 * does not converge. MathErr reads it afterwards on the same thread.
 */
#include "regression/numeric_core.h"
#include "common/index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tolvar {

const double LargestReal = std::bit_cast<double>(std::uint64_t{0x7FEFFFFFFFFFFFFB});

namespace {
// One code per thread, so fits may run side by side.
thread_local int mathErrorCode = FOk;

// Records the code and hands the value back, so each error case is a single return statement.
double setError(int code, double value)
{
    mathErrorCode = code;
    return value;
}

bool isNonPositiveInteger(double x)
{
    return x <= 0.0 && x == std::floor(x);
}

// Plain gamma and log-gamma for the inner steps of the incomplete beta, which
// only calls them within their range and must not disturb the error code.
double gammaPlain(double x)
{
    return std::tgamma(x);
}

double logGammaPlain(double x)
{
    int sign = 0;
    // lgamma_r returns the sign through its pointer rather than a shared global. The sign is
    // dropped here, so only the log of the magnitude comes back.
    return ::lgamma_r(x, &sign);
}
}  // namespace

int MathErr()
{
    return mathErrorCode;
}

// --- containers -------------------------------------------------------------

PVector AllocVector(int ub)
{
    // A negative or oversized bound gives an empty optional instead of an allocation, so the
    // caller must check before use.
    if (ub < 0 || ub > kMaxVectorUb)
        return std::nullopt;
    return TVector(ub);
}

void FreeVector(PVector& v)
{
    v.reset();
}

PVectorList AllocMatrix(int ub1, int ub2)
{
    // Rows and columns have separate limits: up to kMaxMatrixRowUb rows but only kMaxVectorUb
    // columns.
    if (ub1 < 0 || ub2 < 0 || ub1 > kMaxMatrixRowUb || ub2 > kMaxVectorUb)
        return std::nullopt;
    return TMatrix(ub1, ub2);
}

void FreeMatrix(PVectorList& m)
{
    m.reset();
}

void CopyVectorRange(TVector& dest, const TVector& src, int lb, int ub)
{
    // Bounds are inclusive; lb > ub copies nothing.
    for (int i = lb; i <= ub; ++i)
        dest[i] = src[i];
}

void CopyMatrixColumn(TVector& dest, const TMatrix& m, int lb, int ub, int col)
{
    for (int i = lb; i <= ub; ++i)
        dest[i] = m[i][col];
}

double VectorMax(const TVector& v, int lb, int ub)
{
    // Needs lb <= ub, because even an empty range reads v[lb].
    double best = v[lb];
    for (int i = lb + 1; i <= ub; ++i)
        best = std::max(best, v[i]);
    return best;
}

// --- sums -------------------------------------------------------------------

double VectorSum(const TVector& v, int lb, int ub)
{
    double sum = 0.0;
    for (int i = lb; i <= ub; ++i)
        sum += v[i];
    return sum;
}

double VectorMean(const TVector& v, int lb, int ub)
{
    // The guard avoids dividing by zero on an empty range; for example, lb = 1 and ub = 3 divides
    // the sum by 3.
    if (ub < lb)
        return 0.0;
    return VectorSum(v, lb, ub) / (ub - lb + 1);
}

double SquaredDeviationSum(const TVector& v, int lb, int ub, double m)
{
    double sum = 0.0;
    for (int i = lb; i <= ub; ++i)
        sum += (v[i] - m) * (v[i] - m);
    return sum;
}

double WeightedSquaredDeviationSum(const TVector& v, const TVector& w, int lb, int ub, double m)
{
    double sum = 0.0;
    for (int i = lb; i <= ub; ++i)
        sum += w[i] * (v[i] - m) * (v[i] - m);
    return sum;
}

double SquaredDifferenceSum(const TVector& a, const TVector& b, int lb, int ub)
{
    double sum = 0.0;
    for (int i = lb; i <= ub; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

double WeightedSquaredDifferenceSum(const TVector& a, const TVector& b, const TVector& w, int lb,
                                    int ub)
{
    double sum = 0.0;
    for (int i = lb; i <= ub; ++i)
        sum += w[i] * (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

// --- linear algebra -----------------------------------------------------------

double Hypot(double a, double b)
{
    // The scaled form: as safe from overflow as std::hypot and several times
    // faster, which the decomposition of every structure feels.
    const double p = std::fabs(a);
    const double q = std::fabs(b);
    // Dividing the smaller magnitude by the larger keeps the ratio at most 1, so its square cannot
    // overflow. For example, a = 3e200 and b = 4e200 give 4e200 * sqrt(1 + 0.5625) = 5e200, where
    // squaring a and b directly would overflow.
    if (q > p)
        return q * std::sqrt(1.0 + (p / q) * (p / q));
    if (p != 0.0)
        return p * std::sqrt(1.0 + (q / p) * (q / p));
    return 0.0;
}

namespace {
// +|a| when b >= 0, -|a| otherwise.
double withSignOf(double a, double b)
{
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}
}  // namespace

int SvdDecompose(TMatrix& a, int lb, int ubRow, int ubCol, TVector& w, TMatrix& v)
{
    const int m = ubRow;  // last row index
    const int n = ubCol;  // last column index
    // e holds the superdiagonal of the bidiagonal form, indexed like w from 0 up to n.
    std::vector<double> e(asIndex(n) + 1, 0.0);
    double g = 0.0, scale = 0.0, anorm = 0.0;
    double f = 0.0, h = 0.0, s = 0.0, c = 0.0, x = 0.0, y = 0.0, z = 0.0;
    int l = lb;

    // Householder reduction to bidiagonal form.
    for (int i = lb; i <= n; ++i) {
        l = i + 1;
        e[i] = scale * g;
        g = s = scale = 0.0;
        if (i <= m) {
            // Scaling by the column's absolute sum keeps the squared sum s clear of overflow and
            // underflow. The entries are scaled back once the reflection has been applied.
            for (int k = i; k <= m; ++k)
                scale += std::fabs(a[k][i]);
            if (scale != 0.0) {
                for (int k = i; k <= m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                f = a[i][i];
                // Taking the sign opposite to f avoids cancellation in f - g.
                g = -withSignOf(std::sqrt(s), f);
                h = f * g - s;
                a[i][i] = f - g;
                for (int j = l; j <= n; ++j) {
                    s = 0.0;
                    for (int k = i; k <= m; ++k)
                        s += a[k][i] * a[k][j];
                    f = s / h;
                    for (int k = i; k <= m; ++k)
                        a[k][j] += f * a[k][i];
                }
                for (int k = i; k <= m; ++k)
                    a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        // The last column has nothing to its right, so it gets no right reflection.
        if (i <= m && i != n) {
            for (int k = l; k <= n; ++k)
                scale += std::fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k <= n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                f = a[i][l];
                g = -withSignOf(std::sqrt(s), f);
                h = f * g - s;
                a[i][l] = f - g;
                for (int k = l; k <= n; ++k)
                    e[k] = a[i][k] / h;
                for (int j = l; j <= m; ++j) {
                    s = 0.0;
                    for (int k = l; k <= n; ++k)
                        s += a[j][k] * a[i][k];
                    for (int k = l; k <= n; ++k)
                        a[j][k] += s * e[k];
                }
                for (int k = l; k <= n; ++k)
                    a[i][k] *= scale;
            }
        }
        // anorm, the largest |w| + |e|, is the yardstick for later tests: a value x counts as
        // negligible when x + anorm == anorm.
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(e[i]));
    }

    // Accumulation of the right-hand transformations.
    for (int i = n; i >= lb; --i) {
        // V is built upward from the identity, reusing the reflection vectors stored in the rows
        // of a. g and l still hold e[i + 1] and i + 1 from the previous pass.
        if (i < n) {
            if (g != 0.0) {
                for (int j = l; j <= n; ++j)
                    v[j][i] = (a[i][j] / a[i][l]) / g;  // double division avoids underflow
                for (int j = l; j <= n; ++j) {
                    s = 0.0;
                    for (int k = l; k <= n; ++k)
                        s += a[i][k] * v[k][j];
                    for (int k = l; k <= n; ++k)
                        v[k][j] += s * v[k][i];
                }
            }
            for (int j = l; j <= n; ++j)
                v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = e[i];
        l = i;
    }

    // Accumulation of the left-hand transformations.
    for (int i = std::min(m, n); i >= lb; --i) {
        l = i + 1;
        g = w[i];
        for (int j = l; j <= n; ++j)
            a[i][j] = 0.0;
        // A zero diagonal value leaves a zero column in U, apart from the 1 added on the diagonal.
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j <= n; ++j) {
                s = 0.0;
                for (int k = l; k <= m; ++k)
                    s += a[k][i] * a[k][j];
                f = (s / a[i][i]) * g;
                for (int k = i; k <= m; ++k)
                    a[k][j] += f * a[k][i];
            }
            for (int j = i; j <= m; ++j)
                a[j][i] *= g;
        } else {
            for (int j = i; j <= m; ++j)
                a[j][i] = 0.0;
        }
        a[i][i] += 1.0;
    }

    // Diagonalisation of the bidiagonal form, from the last value down.
    for (int k = n; k >= lb; --k) {
        // Each singular value, from the last down, gets at most 30 implicit QR sweeps.
        for (int its = 1; its <= 30; ++its) {
            bool cancel = true;
            int nm = lb;
            // Searches for a split. A negligible e[l] makes the block l..k independent. A
            // negligible w[nm] means e[l] must first be chased out, so cancel stays true.
            for (l = k; l >= lb; --l) {
                nm = l - 1;
                // e[lb] is always 0, so the loop stops before w[lb - 1].
                if (std::fabs(e[l]) + anorm == anorm) {
                    cancel = false;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm)
                    break;
            }
            // Givens rotations zero e[l..k] against the negligible w[nm], mixing the matching
            // columns of U.
            if (cancel) {
                c = 0.0;
                s = 1.0;
                for (int i = l; i <= k; ++i) {
                    f = s * e[i];
                    e[i] = c * e[i];
                    if (std::fabs(f) + anorm == anorm)
                        break;
                    g = w[i];
                    h = Hypot(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = lb; j <= m; ++j) {
                        y = a[j][nm];
                        z = a[j][i];
                        a[j][nm] = y * c + z * s;
                        a[j][i] = z * c - y * s;
                    }
                }
            }
            z = w[k];
            // The block has converged when no off-diagonal entry remains. A negative value is made
            // positive by flipping the matching column of V, so every returned value is
            // non-negative.
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = lb; j <= n; ++j)
                        v[j][k] = -v[j][k];
                }
                break;
            }
            // The 30th sweep without convergence ends the whole decomposition, leaving A, S and V
            // partly transformed.
            if (its == 30)
                return -2;
            // Shift from the trailing 2 x 2 minor.
            x = w[l];
            nm = k - 1;
            y = w[nm];
            g = e[nm];
            h = e[k];
            // f becomes the shifted first entry that starts the implicit sweep; the shift is taken
            // from the trailing 2 x 2 block of the bidiagonal form.
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = Hypot(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(g, f))) - h)) / x;
            // Next QR sweep.
            c = s = 1.0;
            // For each j, one right rotation updates V and one left rotation updates U, chasing
            // the bulge down the bidiagonal.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = e[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = Hypot(f, h);
                e[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = lb; jj <= n; ++jj) {
                    x = v[jj][j];
                    z = v[jj][i];
                    v[jj][j] = x * c + z * s;
                    v[jj][i] = z * c - x * s;
                }
                z = Hypot(f, h);
                w[j] = z;
                // When z is 0 any rotation will do, so c and s keep their previous values.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = lb; jj <= m; ++jj) {
                    y = a[jj][j];
                    z = a[jj][i];
                    a[jj][j] = y * c + z * s;
                    a[jj][i] = z * c - y * s;
                }
            }
            // The new last superdiagonal and diagonal values are stored for the next convergence
            // test.
            e[l] = 0.0;
            e[k] = f;
            w[k] = x;
        }
    }
    return 0;
}

void SvdZeroSmall(TVector& S, int lb, int ub, double tol)
{
    // The cut is relative to the largest value. For example, S = {10, 1e-14} with tol 1e-12 gives
    // a threshold of 1e-11, so the second value becomes 0.
    const double threshold = VectorMax(S, lb, ub) * tol;
    for (int i = lb; i <= ub; ++i)
        if (S[i] < threshold)
            S[i] = 0.0;
}

void SvdSolve(const TMatrix& U, const TVector& S, const TMatrix& V, const TVector& b, int lb,
              int ubRow, int ubCol, TVector& X)
{
    // t = diag(1/S) U' b, skipping zeroed values. This pseudo-inverse gives the minimum-norm
    // solution when the design is rank deficient.
    std::vector<double> t(asIndex(ubCol) + 1, 0.0);
    for (int j = lb; j <= ubCol; ++j) {
        if (S[j] > 0.0) {
            double sum = 0.0;
            for (int i = lb; i <= ubRow; ++i)
                sum += U[i][j] * b[i];
            t[j] = sum / S[j];
        }
    }
    // X = V t.
    for (int j = lb; j <= ubCol; ++j) {
        double sum = 0.0;
        for (int k = lb; k <= ubCol; ++k)
            sum += V[j][k] * t[k];
        X[j] = sum;
    }
}

// --- special functions --------------------------------------------------------

double GammaFn(double x)
{
    // Reset first, so that MathErr reports only this call.
    mathErrorCode = FOk;
    if (isNonPositiveInteger(x))
        return setError(FSing, LargestReal);
    if (x > MaxGammaArgument)
        return setError(FOverflow, LargestReal);
    const double value = gammaPlain(x);
    // A zero result is reported as underflow.
    if (value == 0.0)
        return setError(FUnderflow, 0.0);
    if (!std::isfinite(value))
        return setError(FOverflow, LargestReal);
    return value;
}

double LogGamma(double x)
{
    mathErrorCode = FOk;
    if (isNonPositiveInteger(x))
        return setError(FSing, LargestReal);
    const double value = logGammaPlain(x);
    if (!std::isfinite(value))
        return setError(FOverflow, LargestReal);
    return value;
}

double CheckedPower(double x, double a)
{
    mathErrorCode = FOk;
    // Negative bases are refused even for integer exponents.
    if (x < 0.0)
        return setError(FDomain, 0.0);
    // x^0 is 1 for every x >= 0, including 0.
    if (a == 0.0)
        return 1.0;
    if (x == 0.0) {
        if (a < 0.0)
            return setError(FSing, LargestReal);
        return 0.0;
    }
    // x^a is formed as exp(a ln x) so the exponent can be checked first. For example, x = 10 and a
    // = 400 give y ≈ 921, which exceeds MaxExpArgument, so overflow is reported instead of
    // producing infinity.
    const double y = a * std::log(x);
    if (y > MaxExpArgument)
        return setError(FOverflow, LargestReal);
    if (y < MinExpArgument)
        return setError(FUnderflow, 0.0);
    return std::exp(y);
}

namespace {

constexpr double kBig = 9.223372036854775808e18;       // 2^63
constexpr double kBigInverse = 1.0842021724855044e-19;  // 2^-63
constexpr int kMaxFractionIterations = 400;

// Power series for I_x(a, b). Terms are added until the latest falls below the machine precision
// times 1/a, then the sum is multiplied by x^a Γ(a+b)/(Γ(a)Γ(b)).
double powerSeries(double a, double b, double x)
{
    const double ai = 1.0 / a;
    double u = (1.0 - b) * x;
    double v = u / (a + 1.0);
    const double t1 = v;
    double t = u;
    double n = 2.0;
    double s = 0.0;
    const double z = MachinePrecision * ai;
    while (std::fabs(v) > z) {
        u = (n - b) * x / n;
        t *= u;
        v = t / (a + n);
        s += v;
        n += 1.0;
    }
    s += t1;
    s += ai;
    const double lnx = a * std::log(x);
    // The direct product is used while Γ(a+b) and x^a stay in range. Otherwise the logarithms are
    // summed and exponentiated, giving 0 below the smallest exponent.
    if (a + b < MaxGammaArgument && std::fabs(lnx) < MaxExpArgument) {
        return s * gammaPlain(a + b) / (gammaPlain(a) * gammaPlain(b)) * std::pow(x, a);
    }
    const double y =
        logGammaPlain(a + b) - logGammaPlain(a) - logGammaPlain(b) + lnx + std::log(s);
    return y < MinExpArgument ? 0.0 : std::exp(y);
}

// Evaluates a continued fraction whose two partial terms per iteration come
// from `terms`, which also advances its counters.
template <typename Terms>
double continuedFraction(Terms terms)
{
    // Three-term recurrence for the convergents p/q, with two partial terms per iteration.
    double pkm2 = 0.0, qkm2 = 1.0, pkm1 = 1.0, qkm1 = 1.0;
    double estimate = 1.0;
    double r = 1.0;
    const double threshold = 3.0 * MachinePrecision;
    for (int n = 0; n <= kMaxFractionIterations; ++n) {
        const auto [xk1, xk2] = terms();
        double pk = pkm1 + pkm2 * xk1;
        double qk = qkm1 + qkm2 * xk1;
        pkm2 = pkm1;
        pkm1 = pk;
        qkm2 = qkm1;
        qkm1 = qk;
        pk = pkm1 + pkm2 * xk2;
        qk = qkm1 + qkm2 * xk2;
        pkm2 = pkm1;
        pkm1 = pk;
        qkm2 = qkm1;
        qkm1 = qk;
        // A zero denominator keeps the previous ratio.
        if (qk != 0.0)
            r = pk / qk;
        double change = 1.0;
        // The relative change between successive convergents is the stop test, with convergence
        // below three times the machine precision.
        if (r != 0.0) {
            change = std::fabs((estimate - r) / r);
            estimate = r;
        }
        if (change < threshold)
            return estimate;
        // Rescaling all four terms by the same power of two keeps them in range without changing
        // the ratio p/q.
        if (std::fabs(qk) + std::fabs(pk) > kBig) {
            pkm2 *= kBigInverse;
            pkm1 *= kBigInverse;
            qkm2 *= kBigInverse;
            qkm1 *= kBigInverse;
        }
        if (std::fabs(qk) < kBigInverse || std::fabs(pk) < kBigInverse) {
            pkm2 *= kBig;
            pkm1 *= kBig;
            qkm2 *= kBig;
            qkm1 *= kBig;
        }
    }
    // After 401 iterations, the last estimate is returned with FNoConvergence set.
    mathErrorCode = FNoConvergence;
    return estimate;
}

// Continued fraction in x itself, chosen by IncompleteBeta when y < 0. The k counters advance once
// per iteration.
double firstFraction(double a, double b, double x)
{
    double k1 = a, k2 = a + b, k3 = a, k4 = a + 1.0;
    double k5 = 1.0, k6 = b - 1.0, k7 = a + 1.0, k8 = a + 2.0;
    return continuedFraction([&]() {
        const double xk1 = -(x * k1 * k2) / (k3 * k4);
        const double xk2 = (x * k5 * k6) / (k7 * k8);
        k1 += 1.0;
        k2 += 1.0;
        k3 += 2.0;
        k4 += 2.0;
        k5 += 1.0;
        k6 -= 1.0;
        k7 += 2.0;
        k8 += 2.0;
        return std::pair{xk1, xk2};
    });
}

// Continued fraction in z = x/(1 - x), used when y >= 0; the caller divides its result by 1 - x.
double secondFraction(double a, double b, double x)
{
    const double z = x / (1.0 - x);
    double k1 = a, k2 = b - 1.0, k3 = a, k4 = a + 1.0;
    double k5 = 1.0, k6 = a + b, k7 = a + 1.0, k8 = a + 2.0;
    return continuedFraction([&]() {
        const double xk1 = -(z * k1 * k2) / (k3 * k4);
        const double xk2 = (z * k5 * k6) / (k7 * k8);
        k1 += 1.0;
        k2 -= 1.0;
        k3 += 2.0;
        k4 += 2.0;
        k5 += 1.0;
        k6 += 1.0;
        k7 += 2.0;
        k8 += 2.0;
        return std::pair{xk1, xk2};
    });
}

}  // namespace

double IncompleteBeta(double a, double b, double x)
{
    mathErrorCode = FOk;
    if (a <= 0.0 || b <= 0.0 || x < 0.0 || x > 1.0)
        return setError(FDomain, 0.0);
    // The endpoints are exact: I_0 = 0 and I_1 = 1.
    if (x == 0.0 || x == 1.0)
        return x;
    // For small b·x with x not near 1, the power series converges quickly.
    if (b * x <= 1.0 && x <= 0.95)
        return powerSeries(a, b, x);

    double xc = 1.0 - x;
    bool exchanged = false;
    double t = 0.0;
    // Uses the symmetry I_x(a, b) = 1 - I_{1-x}(b, a). Above the mean a/(a+b) the roles swap, and
    // the result is complemented at the end.
    if (x > a / (a + b)) {
        exchanged = true;
        std::swap(a, b);
        std::swap(x, xc);
    }
    if (exchanged && b * x <= 1.0 && x <= 0.95) {
        t = powerSeries(a, b, x);
    } else {
        // The sign of y picks the fraction: y < 0 when x lies below (a - 1)/(a + b - 2).
        const double y = x * (a + b - 2.0) - (a - 1.0);
        const double w = y < 0.0 ? firstFraction(a, b, x) : secondFraction(a, b, x) / xc;
        const double lnx = a * std::log(x);
        const double lnxc = b * std::log(xc);
        if (a + b < MaxGammaArgument && std::fabs(lnx) < MaxExpArgument &&
            std::fabs(lnxc) < MaxExpArgument) {
            t = std::pow(xc, b) * std::pow(x, a) * w / a * gammaPlain(a + b) /
                (gammaPlain(a) * gammaPlain(b));
        } else {
            const double ly = lnx + lnxc + logGammaPlain(a + b) - logGammaPlain(a) -
                              logGammaPlain(b) + std::log(w / a);
            t = ly < MinExpArgument ? 0.0 : std::exp(ly);
        }
    }
    if (!exchanged)
        return t;
    // A tiny t is held just under 1 instead of rounding the complement to exactly 1.
    return t <= MachinePrecision ? 1.0 - MachinePrecision : 1.0 - t;
}

double StudentTwoTail(double nu, double t)
{
    if (nu <= 0.0) {
        mathErrorCode = FOk;
        return setError(FDomain, 0.0);
    }
    // With x = nu/(nu + t²), I_x(nu/2, 1/2) is the two-sided tail. For example, t = 0 gives x = 1
    // and a probability of 1.
    return IncompleteBeta(nu / 2.0, 0.5, nu / (nu + t * t));
}

double FisherUpperTail(double nu1, double nu2, double f)
{
    if (nu1 <= 0.0 || nu2 <= 0.0 || f <= 0.0) {
        mathErrorCode = FOk;
        return setError(FDomain, 0.0);
    }
    // A larger f gives a smaller x and so a smaller tail probability.
    return IncompleteBeta(nu2 / 2.0, nu1 / 2.0, nu2 / (nu2 + nu1 * f));
}

}  // namespace tolvar
