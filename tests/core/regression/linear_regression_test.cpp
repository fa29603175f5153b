/*
 * Checks the fit of a single structure. Data holds a design in the 1-based layout of a data file.
 * Its fit() passes every regressor through ReducedDesign, fitStructure and structureResult, then
 * copies the flat, 0-based ResultContent back into the 1-based vectors and matrix of a FitOutput.
 * The tests compare that output with exact lines and planes and with an independent Gauss-Jordan
 * solution of the weighted normal equations. They also cover edge cases: one residual degree of
 * freedom, duplicated regressors and constant observations. TestsFromSums and FormulaText are
 * checked directly.
 */
#include "regression/linear_regression.h"
#include "regression/structure_fits.h"
#include "support/regression_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tolvar {
namespace {

using test::FitOutput;

// A data set as a data file held it: X[j][i], Y[i], s[i] for i = 1..N.
struct Data {
    // X is sized k by n so that X[j][i] addresses regressor j at observation i, both counted from
    // 1 as every loop in this file uses them.
    Data(int n, int kk) : N(n), k(kk), X(kk, n), Y(n), s(n) {}
    int N, k;
    TMatrix X;
    TVector Y, s;
    // The fit of every regressor by the program's engine (one structure on
    // the reduced design), laid out as the fit of a data file.
    FitOutput fit(bool weighted) const
    {
        // Slot 0 of x stays empty and regressor j goes into slot j, so the variable numbers pushed
        // into vars index x directly.
        std::vector<std::vector<double>> x(static_cast<std::size_t>(k + 1));
        std::vector<double> y, sd;
        std::vector<int> vars;
        for (int j = 1; j <= k; ++j) {
            vars.push_back(j);
            for (int i = 1; i <= N; ++i)
                x[static_cast<std::size_t>(j)].push_back(X[j][i]);
        }
        for (int i = 1; i <= N; ++i) {
            y.push_back(Y[i]);
            sd.push_back(s[i]);
        }
        // The design is built from all regressors, and the structure fitted names every variable
        // 1..k, so the result is the full-model fit.
        const ReducedDesign design(x, y, sd, weighted);
        const StructureFit structure = fitStructure(design, vars);
        FitOutput out;
        out.status = structure.status;
        // On a nonzero status none of the vectors below are filled, so callers check status before
        // reading them.
        if (structure.status != 0)
            return out;
        const ResultContent r = structureResult(design, vars, structure);
        out.B = AllocVector(k);
        out.SB = AllocVector(k);
        out.T = AllocVector(k);
        out.ProbT = AllocVector(k);
        out.V = AllocMatrix(k, k);
        out.Ycalc = AllocVector(N);
        out.S = AllocVector(N);
        // Index 0 is the intercept b0 (the exact-line test expects B[0] = 2 for y = 2 + 3x), so
        // there are k + 1 coefficients. r.V is a row-major (k + 1) x (k + 1) block with element
        // [j][l] at j * (k + 1) + l; for k = 2, j = 1, l = 2 that is 5.
        for (int j = 0; j <= k; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            (*out.B)[j] = r.B[jj];
            (*out.SB)[j] = r.SB[jj];
            (*out.T)[j] = r.T[jj];
            (*out.ProbT)[j] = r.ProbT[jj];
            for (int l = 0; l <= k; ++l)
                (*out.V)[j][l] = r.V[jj * static_cast<std::size_t>(k + 1) + static_cast<std::size_t>(l)];
        }
        // The result's per-observation vectors are 0-based, so observation i of the file layout
        // reads element i - 1.
        for (int i = 1; i <= N; ++i) {
            (*out.Ycalc)[i] = r.Ycalc[static_cast<std::size_t>(i - 1)];
            (*out.S)[i] = r.S[static_cast<std::size_t>(i - 1)];
        }
        out.test = r.test;
        return out;
    }
};

TEST(OneFit, ExactLineIsAPerfectFit)
{
    Data d(5, 1);
    for (int i = 1; i <= 5; ++i) {
        d.X[1][i] = i;
        d.Y[i] = 2 + 3.0 * i;
    }
    const FitOutput f = d.fit(false);
    ASSERT_EQ(f.status, 0);
    // y = 2 + 3x for x = 1..5 has intercept 2 and slope 3.
    EXPECT_NEAR((*f.B)[0], 2.0, 1e-12);
    EXPECT_NEAR((*f.B)[1], 3.0, 1e-12);
    // Rounding leaves residuals of about 1e-15; they count as none.
    EXPECT_EQ(f.test.Vr, 0.0);
    // With zero residual variance the engine reports F as LargestReal and ProbF as 0 instead of
    // dividing by zero. Each coefficient then has standard error 0, t 0 and ProbT 1.
    EXPECT_EQ(f.test.F, LargestReal);
    EXPECT_EQ(f.test.ProbF, 0.0);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ((*f.S)[i], 0.0);
    for (int j = 0; j <= 1; ++j) {
        EXPECT_EQ((*f.SB)[j], 0.0);
        EXPECT_EQ((*f.T)[j], 0.0);
        EXPECT_EQ((*f.ProbT)[j], 1.0);
        for (int l = 0; l <= 1; ++l)
            EXPECT_EQ((*f.V)[j][l], 0.0);
    }
}

TEST(OneFit, ExactPlaneOnLargeCoordinatesIsAPerfectFit)
{
    Data d(9, 2);
    for (int i = 1; i <= d.N; ++i) {
        d.X[1][i] = 155000.0 + 25.0 * i;
        // (i * 5) % 9 for i = 1..9 runs 5, 1, 6, 2, 7, 3, 8, 4, 0, a permutation of 0..8, so the
        // second column is not collinear with the first. The large offsets make both columns
        // nearly constant relative to their size, and the exact plane must still give Vr exactly
        // 0.
        d.X[2][i] = 463000.0 + 37.5 * ((i * 5) % 9);
        d.Y[i] = -12.5 + 0.003 * d.X[1][i] + 0.0007 * d.X[2][i];
    }
    const FitOutput f = d.fit(false);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.test.Vr, 0.0);
    EXPECT_EQ(f.test.F, LargestReal);
}

TEST(OneFit, SmallRealResidualsAreNotMistakenForAPerfectFit)
{
    Data d(6, 1);
    for (int i = 1; i <= d.N; ++i) {
        d.X[1][i] = i;
        // Residuals of +1e-6 and -1e-6 alternate between odd and even i. They are small but real,
        // so Vr must stay positive and F finite, unlike the rounding residuals of the exact line.
        d.Y[i] = 2 + 3.0 * i + (i % 2 ? 1e-6 : -1e-6);
    }
    const FitOutput f = d.fit(false);
    EXPECT_GT(f.test.Vr, 0.0);
    EXPECT_LT(f.test.F, LargestReal);
}

// Weighted least squares by the normal equations, as an independent check.
struct Reference {
    // Estimates b0..bk, intercept first.
    std::vector<double> b;
    std::vector<std::vector<double>> cov;  // unscaled (X'WX)^-1
};

// Builds the augmented matrix [X'WX | I | X'Wy] with p = k + 1 rows and reduces it by
// Gauss-Jordan. The left block becomes the identity, the middle block (X'WX)^-1 and the last
// column the solution b. w is indexed from 1 like the data, and w[0] is never read.
Reference normalEquations(const Data& d, const std::vector<double>& w)
{
    const int p = d.k + 1;
    // Each row holds p cells of X'WX, p cells of the identity and one right-hand side, 2p + 1 in
    // all; for k = 3 that is 9.
    std::vector<std::vector<double>> a(p, std::vector<double>(2 * p + 1, 0.0));
    for (int i = 1; i <= d.N; ++i) {
        std::vector<double> row(p);
        // The leading 1 is the intercept column.
        row[0] = 1;
        for (int j = 1; j <= d.k; ++j)
            row[j] = d.X[j][i];
        for (int r = 0; r < p; ++r) {
            for (int c = 0; c < p; ++c)
                a[r][c] += w[i] * row[r] * row[c];
            a[r][2 * p] += w[i] * row[r] * d.Y[i];
        }
    }
    for (int r = 0; r < p; ++r)
        a[r][p + r] = 1.0;
    for (int c = 0; c < p; ++c) {  // Gauss-Jordan with partial pivoting
        int pivot = c;
        for (int r = c + 1; r < p; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // Whole rows are swapped so the identity block and right-hand side stay with their
        // equation.
        std::swap(a[c], a[pivot]);
        const double div = a[c][c];
        for (double& v : a[c])
            v /= div;
        for (int r = 0; r < p; ++r)
            if (r != c) {
                const double factor = a[r][c];
                for (int col = 0; col <= 2 * p; ++col)
                    a[r][col] -= factor * a[c][col];
            }
    }
    Reference ref;
    for (int r = 0; r < p; ++r) {
        ref.b.push_back(a[r][2 * p]);
        // After elimination, columns p..2p-1 hold the inverse.
        ref.cov.emplace_back(a[r].begin() + p, a[r].begin() + 2 * p);
    }
    return ref;
}

TEST(OneFit, AgreesWithTheNormalEquationsWeightedAndUnweighted)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 5.0);
    std::uniform_real_distribution<double> value(0.0, 100.0), sd(0.0, 20.0);
    Data d(40, 3);
    for (int i = 1; i <= d.N; ++i) {
        for (int j = 1; j <= d.k; ++j)
            d.X[j][i] = value(rng);
        d.Y[i] = 30 + 0.5 * d.X[1][i] - 0.2 * d.X[2][i] + 0.05 * d.X[3][i] + noise(rng);
        d.s[i] = sd(rng);
    }
    for (bool weighted : {false, true}) {
        SCOPED_TRACE(weighted ? "weighted" : "unweighted");
        // w has N + 1 entries so w[i] matches the 1-based observation index. Unweighted, every
        // weight stays 1.
        std::vector<double> w(d.N + 1, 1.0);
        if (weighted) {
            double sum = 0;
            for (int i = 1; i <= d.N; ++i)
                sum += w[i] = 1.0 / (1.0 + d.s[i]);
            for (int i = 1; i <= d.N; ++i)
                w[i] *= d.N / sum;
        }
        const Reference ref = normalEquations(d, w);
        const FitOutput f = d.fit(weighted);
        ASSERT_EQ(f.status, 0);
        double ymean = 0;
        for (int i = 1; i <= d.N; ++i)
            ymean += d.Y[i] / d.N;
        double sst = 0, sse = 0, ssr = 0;
        for (int i = 1; i <= d.N; ++i) {
            double yc = ref.b[0];
            for (int j = 1; j <= d.k; ++j)
                yc += ref.b[j] * d.X[j][i];
            EXPECT_NEAR((*f.Ycalc)[i], yc, 1e-9);
            sst += w[i] * (d.Y[i] - ymean) * (d.Y[i] - ymean);
            sse += w[i] * (yc - ymean) * (yc - ymean);
            ssr += w[i] * (d.Y[i] - yc) * (d.Y[i] - yc);
        }
        // N - 4 residual degrees of freedom: 40 observations less three slopes and the intercept.
        const double vr = ssr / (d.N - 4);
        EXPECT_NEAR(f.test.Vr, vr, 1e-9 * vr);
        EXPECT_NEAR(f.test.R2, sse / sst, 1e-12);
        // Adjusted r2 scales the unexplained share by (N - 1) / (N - 4), here 39 / 36.
        EXPECT_NEAR(f.test.R2a, 1 - (1 - sse / sst) * (d.N - 1) / (d.N - 4), 1e-12);
        // F is the explained sum per regressor (3 of them) over the residual variance.
        EXPECT_NEAR(f.test.F, (sse / 3) / vr, 1e-9 * f.test.F);
        EXPECT_NEAR(f.test.ProbF, FisherUpperTail(3, d.N - 4, (sse / 3) / vr), 1e-12);
        for (int j = 0; j <= d.k; ++j) {
            EXPECT_NEAR((*f.B)[j], ref.b[j], 1e-9 * (1 + std::fabs(ref.b[j])));
            for (int l = 0; l <= d.k; ++l)
                EXPECT_NEAR((*f.V)[j][l], ref.cov[j][l] * vr, 1e-9 * std::fabs(ref.cov[j][j] * vr));
            EXPECT_NEAR((*f.SB)[j], std::sqrt(ref.cov[j][j] * vr), 1e-9);
            EXPECT_NEAR((*f.ProbT)[j], StudentTwoTail(d.N - 4, (*f.B)[j] / (*f.SB)[j]), 1e-12);
        }
        for (int i = 1; i <= d.N; ++i)
            EXPECT_NEAR((*f.S)[i], std::sqrt(vr / w[i]), 1e-9);
    }
}

TEST(OneFit, EqualWeightsGiveTheUnweightedFit)
{
    Data d(8, 2);
    for (int i = 1; i <= d.N; ++i) {
        d.X[1][i] = i;
        d.X[2][i] = (i * 7) % 5;
        d.Y[i] = 10 + i + ((i * 3) % 4);
        // With every s equal, the rescaled weights are all 1, so the weighted fit must reproduce
        // the unweighted one.
        d.s[i] = 12.5;
    }
    const FitOutput u = d.fit(false);
    const FitOutput w = d.fit(true);
    for (int j = 0; j <= 2; ++j) {
        EXPECT_NEAR((*w.B)[j], (*u.B)[j], 1e-12);
        EXPECT_NEAR((*w.SB)[j], (*u.SB)[j], 1e-12);
    }
    EXPECT_NEAR(w.test.Vr, u.test.Vr, 1e-12);
    EXPECT_NEAR(w.test.R2, u.test.R2, 1e-12);
    EXPECT_NEAR(w.test.F, u.test.F, 1e-9);
    for (int i = 1; i <= d.N; ++i)
        EXPECT_NEAR((*w.S)[i], (*u.S)[i], 1e-12);
}

TEST(OneFit, TwoHalvesOfWeights)
{
    Data d(8, 1);
    for (int i = 1; i <= d.N; ++i) {
        d.X[1][i] = i;
        d.Y[i] = 3 + 2.0 * i + (i % 2 ? 1.0 : -1.0);
        // With the weighting traced in the normal-equations test, s = 0 gives raw weight 1 and s =
        // 1 gives 0.5. The sum 4 + 2 = 6 rescaled to N = 8 gives 4/3 and 2/3, hence sd * sqrt(3/4)
        // for the first four observations and sd * sqrt(3/2) for the rest.
        d.s[i] = i <= 4 ? 0.0 : 1.0;
    }
    const FitOutput f = d.fit(true);
    ASSERT_EQ(f.status, 0);
    const double sd = std::sqrt(f.test.Vr);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR((*f.S)[i], sd * std::sqrt(3.0 / 4.0), 1e-12);
    for (int i = 5; i <= 8; ++i)
        EXPECT_NEAR((*f.S)[i], sd * std::sqrt(3.0 / 2.0), 1e-12);
}

TEST(OneFit, IdenticalRegressorsShareTheirEffect)
{
    Data d(7, 2);
    for (int i = 1; i <= d.N; ++i) {
        d.X[1][i] = d.X[2][i] = i;
        d.Y[i] = 1 + 4.0 * i + (i % 3) * 0.5;
    }
    const FitOutput f = d.fit(false);
    ASSERT_EQ(f.status, 0);
    // The two columns are equal, so only the sum of their coefficients is determined. The test
    // expects it split evenly, with a positive, finite variance for b1.
    EXPECT_NEAR((*f.B)[1], (*f.B)[2], 1e-10);
    EXPECT_GT((*f.V)[1][1], 0.0);
    EXPECT_TRUE(std::isfinite((*f.SB)[1]));
}

TEST(OneFit, OneResidualDegreeOfFreedom)
{
    Data d(4, 2);  // N = k + 2
    // Element 0 of each array is unused, so x1[i] lines up with observation i = 1..4.
    const double x1[] = {0, 1, 2, 3, 4}, x2[] = {0, 5, 3, 8, 1}, y[] = {0, 10, 14, 25, 13};
    for (int i = 1; i <= 4; ++i) {
        d.X[1][i] = x1[i];
        d.X[2][i] = x2[i];
        d.Y[i] = y[i];
    }
    const FitOutput f = d.fit(false);
    ASSERT_EQ(f.status, 0);
    // With N - k - 1 = 1, F has 2 and 1 degrees of freedom and t has 1.
    EXPECT_NEAR(f.test.ProbF, FisherUpperTail(2, 1, f.test.F), 1e-15);
    EXPECT_NEAR((*f.ProbT)[1], StudentTwoTail(1, (*f.T)[1]), 1e-15);
}

TEST(OneFit, AllEqualObservationsLeaveR2Undefined)
{
    Data d(6, 1);
    for (int i = 1; i <= d.N; ++i) {
        d.X[1][i] = i * i;
        d.Y[i] = 55;
    }
    const FitOutput f = d.fit(false);
    ASSERT_EQ(f.status, 0);
    // Y is 55 throughout, so the total sum of squares about the mean is 0 and r2 has a zero
    // denominator. The test only asks that it falls outside [0, 1], which a NaN also satisfies.
    EXPECT_FALSE(f.test.R2 >= 0.0 && f.test.R2 <= 1.0);
    EXPECT_FALSE(f.test.R2a >= 0.0 && f.test.R2a <= 1.0);
}

TEST(OneFit, AsManyCoefficientsAsObservations)
{
    // Value-initialised sums with as many observations as coefficients leave no residual degrees
    // of freedom. The expectations pin the fallback figures reported in that case.
    const TRegTest t = TestsFromSums(RegressionSums{}, 2, 2);
    EXPECT_EQ(t.Vr, 0.0);
    EXPECT_EQ(t.R2, 1.0);
    EXPECT_EQ(t.R2a, 0.0);
    EXPECT_EQ(t.F, 0.0);
    EXPECT_EQ(t.ProbF, 1.0);
}

TEST(FormulaText, NamesEveryCoefficient)
{
    // The bool chooses whether the term b0 is written; regressors are numbered from 1 either way.
    EXPECT_EQ(FormulaText(1, true), "y = b0 + b1.x1");
    EXPECT_EQ(FormulaText(3, true), "y = b0 + b1.x1 + b2.x2 + b3.x3");
    EXPECT_EQ(FormulaText(2, false), "y = b1.x1 + b2.x2");
}

}  // namespace
}  // namespace tolvar
