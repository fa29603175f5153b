/*
 * Tests the regression-kriging step that turns mapped MxW predictions into kriged maps. The Kriged
 * fixture gives an AppState with a temporary work directory, recording feedback and picture, a 12
 * x 9 grid header and a sample table of normalized residuals. A RegressionKriging is built from
 * these, checked with any(), then fed one cell() per column, one endRow() per row and a final
 * finish(). After that its files and closingText() are compared with an OrdinaryKriging that the
 * test rebuilds from the same points, lag classes and neighbour count.
 */
#include "commands/app_state.h"
#include "kriging/regression_kriging.h"
#include "common/number_format.h"
#include "support/recording_canvas.h"
#include "support/sample_rows.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// Splits each line after the six-line ASCII-grid header into whitespace-separated cell texts. The
// texts stay as written, so the tests also check the number format of every cell.
std::vector<std::vector<std::string>> gridCells(const fs::path& path)
{
    const auto lines = test::readLines(path);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 6; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::vector<std::string> row;
        for (std::string t; in >> t;)
            row.push_back(t);
        rows.push_back(row);
    }
    return rows;
}

// A sample table as the residual step leaves it: snapped coordinates and the
// normalized residuals of MHW and MSW (one point without one), on a grid of
// 12 x 9 cells of 100 m.
struct Kriged {
    // The members are built in declaration order, so tmp and fb exist before state is built from
    // them.
    test::TempDir tmp;
    test::RecordingFeedback fb;
    AppState state{WorkDir(tmp.path()), fb};
    test::RecordingCanvas picture{350, 250};
    // Read as ncols 12, nrows 9, xllcorner 1000, yllcorner 2000, cellsize 100 and NODATA -9999.
    // The centre of column c is 1000 + 50 + 100c, and row r counted from the top edge at 2900 has
    // its centre at 2850 - 100r.
    GridHeader header{12, 9, 1000, 2000, 100, -9999};

    Kriged()
    {
        InitGridProps(state.grids.GridProps);
        // The missing residual at point 3 uses this same -9999 code.
        state.grids.GridProps[0][kNodata] = -9999;
        setPoints(40);
    }

    // The first `count` points of the residuals.
    void setPoints(int count)
    {
        std::vector<std::vector<std::string>> t{{"Xnew", "Ynew", "NormResMHW", "NormResMSW"}};
        for (int i = 0; i < count; ++i) {
            // 7 and 12 share no factor, so the first 12 points fall in 12 different columns. For
            // example, i = 3 gives c = 21 % 12 = 9 and r = 15 % 9 = 6, which is the cell centre
            // (1950, 2250).
            const int c = (i * 7) % 12, r = (i * 5 + i / 12) % 9;
            const double x = 1050 + 100 * c, y = 2850 - 100 * r;
            // A smooth function of x and y, so neighbouring residuals are alike and a variogram
            // can be fitted to them.
            const double e = std::sin(x / 300) + std::cos(y / 250);
            // Only point 3 gets the NODATA code in the MSW column, which leaves MSW with 39 usable
            // points.
            t.push_back({fixed(x, 9, 2), fixed(y, 9, 2), fixed(e, 10, 6),
                         i == 3 ? fixed(-9999, 10, 6) : fixed(0.8 * e + 0.1, 10, 6)});
        }
        state.samples = test::sampleSetOf(t);
        state.samples.roles[kX] = 0;
        state.samples.roles[kY] = 1;
        // Gives the column of each MxW's normalized residual. The -1 for MLW means it has no
        // column, so MLW yields no points.
        state.samples.normalizedResidualColumn = {2, 3, -1};
    }
};

TEST(RegressionKriging, ResidualPointsLeaveOutMissingOnes)
{
    Kriged k;
    EXPECT_EQ(normalizedResidualPoints(k.state.samples, -9999, Mxw::MHW).size(), 40u);
    EXPECT_EQ(normalizedResidualPoints(k.state.samples, -9999, Mxw::MSW).size(), 39u);
    EXPECT_TRUE(normalizedResidualPoints(k.state.samples, -9999, Mxw::MLW).empty());
}

// MxW_RK = prediction + S e and SDMxW_RK = S sqrt(v + sd^2) cell by cell,
// NODATA where there is no prediction; the order check corrects the kriged
// pair, the picture is saved and the parameters are logged.
TEST(RegressionKriging, FinalMapsAddTheKrigedResidualInMxwUnits)
{
    Kriged k;
    KrigingSettings settings;
    settings.on = true;
    settings.neighbours = 12;
    settings.lagWidth = 150;
    settings.cutoff = 900;
    const std::string maps = (k.tmp / "maps").string();
    fs::create_directory(maps);
    // The slots are value and SD for MHW, MSW and MLW. Only the value names are given, and the
    // kriged names MHW_RK.asc and SDMHW_RK.asc come from MHW_R.asc.
    const std::array<std::string, 6> names{maps + "/MHW_R.asc", "", maps + "/MSW_R.asc", "", "", ""};
    RegressionKriging rk(k.state.session, k.state.samples, {true, true, false}, names, settings, true, k.header, k.picture);
    ASSERT_TRUE(rk.any());
    const double nodata = -9999;
    // For example, m = 0 at r = 0, c = 0 gives 50, while MSW (m = 1) gives 80 in the same cell, so
    // MHW normally stays below MSW.
    auto prediction = [](int m, long long r, long long c) { return 50.0 + 30 * m + r * 2.5 + c; };
    // The MHW scale is sqrt(16) = 4 in columns 0 to 5 and sqrt(25) = 5 from column 6 on.
    auto msres = [](int m, long long c) { return c < 6 ? 16.0 + m : 25.0; };  // two strata
    for (long long r = 0; r < k.header.nrows; ++r) {
        for (long long c = 0; c < k.header.ncols; ++c) {
            PerMxw<double> v{}, sd{}, ms{};
            for (int m = 0; m < 3; ++m) {
                // MLW is never predicted, and cell (4, 5) has no prediction for any MxW, so it
                // must come out as NODATA.
                const bool none = m == 2 || (r == 4 && c == 5);
                v[asIndex(m)] = none ? nodata : prediction(m, r, c);
                sd[asIndex(m)] = none ? nodata : 0.3 + 0.01 * c;
                ms[asIndex(m)] = none ? nodata : msres(m, c);
            }
            // At (8, 11) MHW is 50 + 20 + 11 = 81 and MSW becomes 41, so the order check must put
            // the kriged pair back in order.
            if (r == 8 && c == 11)  // out of order before kriging already
                v[1] = v[0] - 40;
            rk.cell(v, sd, ms);
        }
        rk.endRow();
    }
    rk.finish();

    ASSERT_TRUE(k.state.samples.NoXY > 0);
    const auto mhw = gridCells(k.tmp / "maps" / "MHW_RK.asc"), sdmhw = gridCells(k.tmp / "maps" / "SDMHW_RK.asc");
    const auto msw = gridCells(k.tmp / "maps" / "MSW_RK.asc");
    ASSERT_EQ(mhw.size(), 9u);
    EXPECT_FALSE(fs::exists(k.tmp / "maps" / "MLW_RK.asc"));
    // The model the run fitted, rebuilt from the same points and classes.
    const auto points = normalizedResidualPoints(k.state.samples, -9999, Mxw::MHW);
    // Only the MHW model is rebuilt, with the run's lag width 150 and cutoff 900, because the cell
    // checks below compare MHW only.
    const VariogramFit fit = fitVariogram(experimentalVariogram(points, lagClassesFor(points, 150.0, 900.0)), 40);
    ASSERT_TRUE(fit.model) << fit.problem;
    const OrdinaryKriging ok(points, *fit.model, 12);
    for (long long r = 0; r < 9; ++r)
        for (long long c = 0; c < 12; ++c) {
            SCOPED_TRACE(std::to_string(r) + " " + std::to_string(c));
            if (r == 4 && c == 5) {
                EXPECT_EQ(mhw[r][c], "-9999.0");
                EXPECT_EQ(sdmhw[r][c], "-9999.0");
                continue;
            }
            // The cell centre from the header. For example, r = 0, c = 0 gives (1050, 2850), the
            // first residual point.
            const KrigingEstimate e = ok.at(1050 + 100.0 * c, 2850 - 100.0 * r);
            // For example, at c = 2 this gives s = 4 and sd = 0.32.
            const double s = std::sqrt(msres(0, c)), sd = 0.3 + 0.01 * c;
            if (r == 8 && c == 11) {  // corrected: in order afterwards
                EXPECT_LE(std::stod(mhw[r][c]), std::stod(msw[r][c]));
                continue;
            }
            // With one decimal: the prediction plus the kriged residual scaled back by s, e.g. 50
            // + 4e.value at (0, 0).
            EXPECT_EQ(mhw[r][c], fixed(prediction(0, r, c) + s * e.value, 1, 1));
            EXPECT_EQ(sdmhw[r][c], fixed(s * std::sqrt(e.variance + sd * sd), 1, 1));
        }
    EXPECT_NE(rk.closingText().find("Kriged MxW were found in the wrong order"), std::string::npos);
    // Two pictures are saved, matching the two kriged MxW. The first is MHW's variogram, saved in
    // the work directory rather than the maps folder.
    EXPECT_EQ(k.picture.savedTo.size(), 2u);
    EXPECT_EQ(k.picture.savedTo[0], k.tmp / "MHW-variogram.wmf");
}

TEST(RegressionKriging, TooFewPointsIsToldAndNothingIsWritten)
{
    Kriged k;
    // Five points are too few to krige MHW.
    k.setPoints(5);
    const std::array<std::string, 6> names{(k.tmp / "MHW_R.asc").string(), "", "", "", "", ""};
    // Uses default kriging settings and false for the flag, unlike the run above.
    RegressionKriging rk(k.state.session, k.state.samples, {true, false, false}, names, {}, false, k.header, k.picture);
    EXPECT_FALSE(rk.any());
    EXPECT_NE(rk.closingText().find("MHW was not kriged: too few points"), std::string::npos);
    // The kriged name would be derived from MHW_R.asc in the work directory.
    EXPECT_FALSE(fs::exists(k.tmp / "MHW_RK.asc"));
}

}  // namespace
}  // namespace tolvar
