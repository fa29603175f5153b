// Maps as GeoTIFFs: cloud-optimized, Float32, the strata grid's NODATA and
// coordinate system, and cell for cell the values of their ASCII twins, which
// carry the same system in a .prj beside them.
#include "common/io_error.h"
#include "mapping/map_file.h"
#include "commands/prediction_run.h"
#include "commands/regression_run.h"
#include "support/raster_fixtures.h"
#include "support/recording_canvas.h"
#include "support/recording_feedback.h"
#include "support/workspace.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// The Dutch national grid, which the log names "Amersfoort / RD New".
constexpr const char* kRdNew = "EPSG:28992";
// Wide enough for the cloud-optimized form to hold an overview.
constexpr int kCols = 600, kRows = 40;

// Elevation rises 0.5 per row and 0.1 per column; for example, (2, 3) gives 1.3.
double dem(int r, int c)
{
    return r * 0.5 + c * 0.1;
}

// A strata grid with its .prj in the Dutch national grid, an elevation
// GeoTIFF in the same system and a soil grid without one; MHW and MSW
// regressed on them, MHW mapped.
struct GeoTiffRun {
    // tmp and fb are declared before state, so they exist when state is built from them.
    test::TempDir tmp;
    test::RecordingFeedback fb;
    AppState state{WorkDir(tmp.path()), fb};
    test::RecordingCanvas fit{350, 250}, status{350, 350};
    RegressionOutcome regression;

    explicit GeoTiffRun(const char* library = TOLVAR_TEST_GRIDIO)
    {
        std::tm t{};
        // The session log must be open before the regression writes to it, and the first test
        // reads it back through log.fileName().
        state.session.log.open(tmp.path(), t);
        // Rows and columns are counted from 1 here, so the missing stratum at (2, 3) is the
        // zero-based cell (1, 2).
        test::writeGrid(tmp, "strata.asc", kCols, kRows, 155000, 463000, 10, "-9999",
                        [](int r, int c) { return r == 2 && c == 3 ? "-9999" : "1"; });
        // Strata and dem carry a coordinate system and soil does not, which the log reports at the
        // end.
        tmp.write("strata.prj", test::gdalPrjText(kRdNew));
        test::writeGeoTiff(tmp / "dem.tif", {kCols, kRows, 155000, 463000, 10, -9999, dem}, false, false, kRdNew);
        test::writeGrid(tmp, "soil.asc", kCols, kRows, 155000, 463000, 10, "-9999",
                        [](int r, int c) { return std::to_string((r * 7 + c * 3) % 11); });
        std::vector<test::TestPoint> points;
        for (int k = 0; k < 60; ++k) {
            const int r = 1 + (k * 7) % kRows, c = 1 + (k * 37) % kCols;
            // MHW is linear in elevation and soil class, with an offset (k % 5) - 2 between -2 and
            // 2 as noise.
            const double mhw = 40 + 2.5 * dem(r, c) + 1.5 * ((r * 7 + c * 3) % 11) + (k % 5) - 2;
            // The centre of the 1-based cell (r, c): row 1 lies below the top edge at 463400, so
            // its centre is 463395.
            points.push_back({"P" + std::to_string(k), 155000 + c * 10 - 5.0, 463000 + (kRows - r) * 10 + 5.0,
                              std::to_string(mhw), "2", std::to_string(mhw + 20), "3"});
        }
        test::writePointFiles(tmp, points);
        test::writeLocationFile(tmp.path(), library);
        regression = test::regressOnThreeGrids(state, "strata.asc", "dem.tif", "soil.asc");
    }

    MappingOutcome map(TGridFileType type, const std::string& folder)
    {
        MappingSettings m;
        m.mapped = {true, false, false};
        m.outputType = type;
        for (int i = 0; i < 6; ++i)
            m.outputNames[static_cast<std::size_t>(i)] =
                (tmp / folder / (std::string(i % 2 ? "SD" : "") + "MHW_R" + mapExtension(type))).string();
        m.residuals = true;
        m.kriging.on = true;
        return runPrediction(state, m, fit, status);
    }

    std::vector<std::string> files(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp / folder))
            names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(GeoTiffMaps, CarryTheSystemAndTheValuesOfTheirAsciiTwins)
{
    GeoTiffRun run;
    ASSERT_TRUE(run.regression.completed) << (run.fb.messages.empty() ? "" : run.fb.messages.back());
    ASSERT_TRUE(run.map(TGridFileType::asciigrid, "asc").completed);
    // Runs on the same state right after the ASCII run, so both use the same regression.
    ASSERT_TRUE(run.map(TGridFileType::geotiff, "tif").completed) << run.fb.messages.back();
    // The ASCII maps, kriged ones too: their .prj as GDAL's ASCII-grid driver writes it.
    EXPECT_EQ(run.files("asc"),
              (std::vector<std::string>{"MHW_R.asc", "MHW_R.prj", "MHW_RK.asc", "MHW_RK.prj", "SDMHW_R.asc",
                                        "SDMHW_R.prj", "SDMHW_RK.asc", "SDMHW_RK.prj"}));
    // The GeoTIFFs: nothing beside them, no temporary file left.
    EXPECT_EQ(run.files("tif"), (std::vector<std::string>{"MHW_R.tif", "MHW_RK.tif", "SDMHW_R.tif", "SDMHW_RK.tif"}));
    for (const char* map : {"MHW_R", "SDMHW_R", "MHW_RK", "SDMHW_RK"}) {
        SCOPED_TRACE(map);
        EXPECT_EQ(test::readFile(run.tmp / "asc" / (std::string(map) + ".prj")), test::gdalPrjText(kRdNew));
        const test::RasterRead ascii = test::readRaster(run.tmp / "asc" / (std::string(map) + ".asc"));
        const test::RasterRead tiff = test::readRaster(run.tmp / "tif" / (std::string(map) + ".tif"));
        EXPECT_TRUE(test::sameSystem(ascii.wkt, kRdNew));
        EXPECT_TRUE(test::sameSystem(tiff.wkt, kRdNew));
        EXPECT_EQ(tiff.type, "Float32");
        EXPECT_EQ(tiff.layout, "COG");
        EXPECT_EQ(tiff.compression, "DEFLATE");
        EXPECT_EQ(tiff.blockCols, 512);
        EXPECT_EQ(tiff.blockRows, 512);
        EXPECT_GE(tiff.overviews, 1);
        EXPECT_TRUE(tiff.hasNodata);
        EXPECT_EQ(tiff.nodata, -9999.0);
        ASSERT_EQ(tiff.ncols, kCols);
        ASSERT_EQ(tiff.nrows, kRows);
        EXPECT_EQ(tiff.cells, ascii.cells);
        // kCols + 2 is row 1, column 2 from zero, which is the stratum cell written as missing at
        // (2, 3).
        EXPECT_EQ(tiff.cells[kCols + 2], -9999.0);                   // the missing stratum
        EXPECT_NE(tiff.cells[0], -9999.0);                           // a predicted cell
    }
    EXPECT_NE(test::readFile(run.tmp / run.state.session.log.fileName()).find(
                  "Coordinate system of the maps: \"Amersfoort / RD New\" (of strata.asc)\r\n"
                  "soil.asc: no coordinate system; its cells are taken to be in \"Amersfoort / RD New\"\r\n"),
              std::string::npos);
}

// The name labels the test case, and the entry point names the grid-library function the test
// makes fail.
struct FailingStep {
    const char* name;
    const char* entryPoint;
};

// GoogleTest uses this to print the parameter in messages.
void PrintTo(const FailingStep& s, std::ostream* os)
{
    *os << s.name;
}

class FailingGeoTiff : public ::testing::TestWithParam<FailingStep> {};

// A GeoTIFF that cannot be written whole is named in the error and leaves
// nothing: no partial map, no temporary file.
TEST_P(FailingGeoTiff, LeavesNoFile)
{
    GeoTiffRun run;
    ASSERT_TRUE(run.regression.completed);
    // Makes the named library function fail. The error must name a file in the tif folder and give
    // the reason "switched off".
    test::failEntryPoint(run.state.grids.gridLibrary, GetParam().entryPoint);
    try {
        run.map(TGridFileType::geotiff, "tif");
        ADD_FAILURE() << "the mapping went on";
    } catch (const IoError& e) {
        EXPECT_EQ(fs::path(e.fileName()).parent_path(), run.tmp / "tif");
        EXPECT_EQ(e.reason(), "switched off");
    }
    // nullptr stops the failing before the folder is listed.
    test::failEntryPoint(run.state.grids.gridLibrary, nullptr);
    EXPECT_TRUE(run.files("tif").empty());
}

// The three steps are creating a map, writing a row and closing it; each name becomes the test's
// suffix.
INSTANTIATE_TEST_SUITE_P(GeoTiffMaps, FailingGeoTiff,
                         ::testing::Values(FailingStep{"Create", "MapCreate"}, FailingStep{"Row", "MapWriteRow"},
                                           FailingStep{"Close", "MapClose"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GeoTiffMaps, ALibraryThatCannotWriteThemIsRefusedBeforeAnyMap)
{
    // With this library the run is refused with kGeoTiffNeedsLibrary before the tif folder is even
    // created.
    GeoTiffRun run(TOLVAR_TEST_GRIDIO_NOMAPS);
    ASSERT_TRUE(run.regression.completed);
    EXPECT_FALSE(run.map(TGridFileType::geotiff, "tif").completed);
    EXPECT_EQ(run.fb.messages.back(), kGeoTiffNeedsLibrary);
    EXPECT_FALSE(fs::exists(run.tmp / "tif"));
}

TEST(GeoTiffMaps, DefaultNamesFollowTheType)
{
    EXPECT_EQ(withMapExtension("/w/MHW_R.asc", TGridFileType::geotiff), "/w/MHW_R.tif");
    // The extension is matched without regard to case, since .TIF also becomes .asc.
    EXPECT_EQ(withMapExtension("/w/MHW_R.TIF", TGridFileType::asciigrid), "/w/MHW_R.asc");
    // ESRI grids take the bare name without an extension.
    EXPECT_EQ(withMapExtension("/w/MHW_R.asc", TGridFileType::avgrid), "/w/MHW_R");
    // An unknown extension is kept as it is, and kNotPredicted passes through unchanged.
    EXPECT_EQ(withMapExtension("/w/mine.grd", TGridFileType::geotiff), "/w/mine.grd");
    EXPECT_EQ(withMapExtension(kNotPredicted, TGridFileType::geotiff), kNotPredicted);
}

}  // namespace
}  // namespace tolvar
