// The grid-access library opens a raster with the driver of its file type
// only and never reaches the network: a file that is something else is
// refused, naming what it is.
#include "grids/grid_library.h"
#include "support/loopback.h"
#include "support/raster_fixtures.h"
#include "support/recording_feedback.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// One named file to open, how to create it, and the refusal text expected for it.
struct RefusalCase {
    const char* name;
    const char* file;  // in the working directory, or before the URL for a network name
    // Writes the file at the given path; the URL lets a file refer to the loopback listener. It is
    // empty for network names, which are never created.
    std::function<void(const fs::path& file, const std::string& url)> make;
    const char* refusal;  // nullptr: it opens
    // When set, the name is file followed by the URL instead of a file in the working folder.
    bool network = false;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a 2 × 2 one-band byte VRT whose only source is the given name, so reading its pixels
// would read that source; given the loopback URL, such a read would reach the listener.
std::string vrtNaming(const std::string& source)
{
    return "<VRTDataset rasterXSize=\"2\" rasterYSize=\"2\"><GeoTransform>0, 1, 0, 2, 0, -1</GeoTransform>"
           "<VRTRasterBand dataType=\"Byte\" band=\"1\"><SimpleSource><SourceFilename relativeToVRT=\"0\">" +
           source + "</SourceFilename><SourceBand>1</SourceBand></SimpleSource></VRTRasterBand></VRTDataset>\n";
}

// Binary mode keeps the text's bytes as written, with no line-end translation.
void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

const test::RasterSpec kSmall{2, 2, 0, 0, 1, -9999, [](int r, int c) { return r * 10.0 + c; }};

class RasterNamed : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RasterNamed, OpensWithTheDriverOfItsTypeOnly)
{
    const RefusalCase& c = GetParam();
    test::TempDir tmp;
    test::RecordingFeedback fb;
    GridLibraryBinding lib;
    // Every later call goes through lib.fn, so the test stops if the library named here cannot be
    // loaded for the working folder.
    test::writeLocationFile(tmp.path(), TOLVAR_TEST_GRIDIO);
    ASSERT_TRUE(lib.need(WorkDir(tmp.path()), fb));

    // Anything that reaches for the network knocks here.
    const test::LoopbackListener listener;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/grid.tif";

    // ANetworkName becomes "/vsicurl/" followed by the URL, and AUrl the bare URL.
    const fs::path file = c.network ? fs::path(std::string(c.file) + url) : tmp / c.file;
    if (c.make)
        c.make(file, url);
    const std::u16string name = gridName16(file.string());
    // Zeroed so that a refusal text that was never written prints as empty; its size bounds what
    // GridRefusal may write.
    char why[512] = {};
    const int refused = lib.fn.GridRefusal(name.c_str(), why, sizeof why);
    if (!c.refusal) {
        EXPECT_EQ(refused, 0) << why;
        EXPECT_EQ(lib.fn.CellLyrExists(name.c_str()), 1);
    } else {
        // A refusal must hold for the other entry points too: the name is not reported as a grid,
        // and opening it returns -1.
        EXPECT_EQ(refused, 1);
        EXPECT_NE(std::string(why).find(c.refusal), std::string::npos) << why;
        EXPECT_EQ(lib.fn.GridExists(name.c_str()), 0);
        EXPECT_EQ(lib.fn.CellLayerOpen(name.c_str(), 1, 2, nullptr, nullptr), -1);
    }
    // Checked for every case, including those that open, because reading a VRT's source here would
    // reach the listener.
    EXPECT_FALSE(listener.reached()) << "the network was reached";
}

INSTANTIATE_TEST_SUITE_P(
    RasterRefusal, RasterNamed,
    ::testing::Values(
        RefusalCase{"AGeoTiff", "grid.tif", [](const fs::path& f, auto&) { test::writeGeoTiff(f, kSmall, false); },
                    nullptr},
        RefusalCase{"AnEsriGrid", "grid", [](const fs::path& f, auto&) { test::writeEsriGrid(f, kSmall, true); },
                    nullptr},
        RefusalCase{"AVirtualRasterNamedTif", "grid.tif",
                    [](const fs::path& f, const std::string& url) { writeText(f, vrtNaming("/vsicurl/" + url)); },
                    "is a Virtual Raster (VRT), not a GeoTIFF"},
        RefusalCase{"AGeoTiffNamedImg", "grid.img",
                    [](const fs::path& f, auto&) { test::writeGeoTiff(f, kSmall, false); },
                    "is a GeoTIFF (GTiff), not an Erdas Imagine file"},
        RefusalCase{"AVirtualRasterByItsOwnName", "grid.vrt",
                    [](const fs::path& f, const std::string& url) { writeText(f, vrtNaming(url)); },
                    "is of a file type Tolvar does not read as a raster"},
        RefusalCase{"ANetworkName", "/vsicurl/", {}, "names a network or virtual file", true},
        RefusalCase{"AUrl", "", {}, "names a network or virtual file", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvar
