// The grids' coordinate systems: read as GDAL reads them (a raster's own, an
// ASCII grid's .prj), compared as GDAL compares them, and checked with the
// grids' geometry.
#include "grids/coordinate_system.h"
#include "grids/grid_checks.h"
#include "support/raster_fixtures.h"
#include "support/recording_feedback.h"
#include "support/workspace.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// Calls a buffer-filling entry point with an 8192-character buffer and keeps as many characters as
// the returned count. A negative count fails the expectation and, like zero, leaves an empty
// string; a call that writes "WGS 84" and returns 6 yields those six characters.
template <typename Call>
std::string textOf(Call call)
{
    std::string text(8192, '\0');
    const std::int32_t n = call(text.data(), static_cast<std::int32_t>(text.size()));
    EXPECT_GE(n, 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// Binds the grid-access library in a fresh temporary working directory. The location file must
// exist before TestLoadDLL, which reads the library paths from it.
struct Library {
    test::TempDir tmp;
    WorkDir dir{tmp.path()};
    test::RecordingFeedback fb;
    GridLibraryBinding lib;
    Library()
    {
        test::writeLocationFile(tmp.path(), TOLVAR_TEST_GRIDIO);
        lib.TestLoadDLL(dir, fb);
    }
};

// One parameter row: the test's name, the SRS given to both the GeoTIFF writer and gdalPrjText,
// and the name the library should report for that system.
struct SystemCase {
    const char* name;
    const char* srs;
    const char* words;
};

class GdalSystem : public ::testing::TestWithParam<SystemCase> {};

// A raster's system comes out of the library, its .prj text is the one GDAL's
// ASCII-grid driver writes, and that text read back is the same system.
TEST_P(GdalSystem, ReadsNamesAndWritesItsPrjAsGdalDoes)
{
    const SystemCase& c = GetParam();
    Library l;
    ASSERT_TRUE(l.lib.coordinateSystemsReadable());
    // 3 columns by 2 rows of 10-unit cells at the origin, valued r + col, with the case's system
    // written into the file.
    test::writeGeoTiff(l.tmp / "g.tif", {3, 2, 0, 0, 10, -9999, [](int r, int col) { return r + col; }}, false,
                       false, c.srs);
    const GridEntryPoints& fn = l.lib.fn;
    const std::u16string name = gridName16((l.tmp / "g.tif").string());
    // The WKT read back through the library is compared with the EPSG code as a system, not as
    // text.
    const std::string wkt = textOf([&](char* b, std::int32_t n) { return fn.GridCoordinateSystem(name.c_str(), b, n); });
    EXPECT_TRUE(test::sameSystem(wkt, c.srs));
    EXPECT_EQ(textOf([&](char* b, std::int32_t n) { return fn.CoordinateSystemName(wkt.c_str(), b, n); }), c.words);
    // The library's .prj must match, character for character, what GDAL's ASCII-grid driver writes
    // for the same SRS. Read back, it must be rated 1, the same system as the raster's WKT.
    const std::string prj = test::gdalPrjText(c.srs);
    EXPECT_EQ(textOf([&](char* b, std::int32_t n) { return fn.CoordinateSystemPrj(wkt.c_str(), b, n); }), prj);
    const std::string back = textOf([&](char* b, std::int32_t n) { return fn.PrjCoordinateSystem(prj.c_str(), b, n); });
    EXPECT_EQ(fn.SameCoordinateSystem(wkt.c_str(), back.c_str()), 1);
    // A text too long for the buffer gives its length and writes nothing.
    char small[4] = "abc";
    // Four characters hold "abc" and its terminator, and every expected name is longer. For "WGS
    // 84" the call returns 6, the length without a terminator, and leaves "abc" as it was.
    EXPECT_EQ(fn.CoordinateSystemName(wkt.c_str(), small, 4), static_cast<std::int32_t>(std::string(c.words).size()));
    EXPECT_STREQ(small, "abc");
}

INSTANTIATE_TEST_SUITE_P(CoordinateSystems, GdalSystem,
                         ::testing::Values(SystemCase{"RdNew", "EPSG:28992", "Amersfoort / RD New"},
                                           SystemCase{"Wgs84", "EPSG:4326", "WGS 84"},
                                           SystemCase{"Utm31N", "EPSG:32631", "WGS 84 / UTM zone 31N"}),
                         [](const auto& info) { return std::string(info.param.name); });

// SameCoordinateSystem answers 0 for two readable but different systems and -1 when a text is no
// system. PrjCoordinateSystem gives -1 for unreadable or empty text. GridCoordinateSystem tells a
// raster without a system (0, an empty text) from a file that is not there (-1).
TEST(CoordinateSystems, OtherSystemsAndTextsThatAreNoneAreToldApart)
{
    Library l;
    const GridEntryPoints& fn = l.lib.fn;
    // Both texts come from EPSG codes that gdalPrjText turns into a .prj, so each reads as a
    // system and the comparison must give 0, not -1.
    const std::string rd =
        textOf([&](char* b, std::int32_t n) { return fn.PrjCoordinateSystem(test::gdalPrjText("EPSG:28992").c_str(), b, n); });
    const std::string old =
        textOf([&](char* b, std::int32_t n) { return fn.PrjCoordinateSystem(test::gdalPrjText("EPSG:28991").c_str(), b, n); });
    EXPECT_EQ(fn.SameCoordinateSystem(rd.c_str(), old.c_str()), 0);
    EXPECT_EQ(fn.SameCoordinateSystem(rd.c_str(), "not a system"), -1);
    char out[64];
    EXPECT_EQ(fn.PrjCoordinateSystem("this is no projection", out, 64), -1);
    EXPECT_EQ(fn.PrjCoordinateSystem("", out, 64), -1);
    // A raster without a system has none: an empty text.
    test::writeGeoTiff(l.tmp / "bare.tif", {2, 2, 0, 0, 1, -9999, [](int, int) { return 1.0; }}, false);
    EXPECT_EQ(fn.GridCoordinateSystem(gridName16((l.tmp / "bare.tif").string()).c_str(), out, 64), 0);
    EXPECT_EQ(fn.GridCoordinateSystem(gridName16((l.tmp / "absent.tif").string()).c_str(), out, 64), -1);
}

// An ESRI grid's system is its prj.adf, as GDAL's AIG driver reads it.
TEST(CoordinateSystems, AnEsriGridCarriesItsPrjAdf)
{
    Library l;
    test::writeEsriGrid(l.tmp / "rd", {3, 2, 0, 0, 10, -9999, [](int r, int c) { return r + c + 0.5; }}, false);
    // The sidecar goes into the directory writeEsriGrid made, so the system found is the one this
    // prj.adf holds.
    l.tmp.write("rd/prj.adf", test::gdalPrjText("EPSG:28992"));
    const std::u16string name = gridName16((l.tmp / "rd").string());
    const std::string wkt =
        textOf([&](char* b, std::int32_t n) { return l.lib.fn.GridCoordinateSystem(name.c_str(), b, n); });
    EXPECT_TRUE(test::sameSystem(wkt, "EPSG:28992")) << wkt;
}

// How a grid of the check carries its system.
enum class Sys { None, RdNew, Wgs84, Garbage };

// One grid of the check: either a GeoTIFF with its system inside, or an ASCII grid with an
// optional .prj sidecar. Every grid starts at xll 155000; 155025 moves a grid one 25-unit cell
// east, which changes its western boundary.
struct GridCase {
    bool geotiff;
    Sys sys;
    double xll = 155000;
};

// message is compared only when the check refuses, and logLines only when it passes. libraryNeeded
// is compared with whether binding the library was attempted.
struct CheckCase {
    const char* name;
    GridCase strata, aux1, aux2;
    bool passes;
    std::string message;                // the one message, when refused
    std::vector<std::string> logLines;  // when it passes
    bool libraryNeeded;
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// Garbage gives the empty text, just like None; only the ASCII branch of grid() treats Garbage
// apart.
const char* srsOf(Sys s)
{
    return s == Sys::RdNew ? "EPSG:28992" : s == Sys::Wgs84 ? "EPSG:4326" : "";
}

// Three 6-by-4 grids of 25-unit cells, placed in batch slots 0 to 2 and checked together. systems
// receives the maps' system and the check's log lines.
struct CheckRun {
    test::TempDir tmp;
    WorkDir dir{tmp.path()};
    test::RecordingFeedback fb;
    GridLibraryBinding lib;
    Registry registry;
    GridPropsTable props;
    GroupMembershipTable membership;
    GridSystems systems;

    // Writes one grid with cells r * 10 + c and returns the file name that is attached. For an
    // ASCII grid, Garbage adds a sidecar that holds no system, which the check logs as holding
    // none GDAL reads; None adds no sidecar.
    std::string grid(const std::string& base, const GridCase& g)
    {
        const test::RasterSpec spec{6, 4, g.xll, 463000, 25, -9999, [](int r, int c) { return r * 10.0 + c; }};
        if (g.geotiff) {
            test::writeGeoTiff(tmp / (base + ".tif"), spec, false, false, srsOf(g.sys));
            return base + ".tif";
        }
        test::writeAsciiTwin(tmp, base + ".asc", spec, false);
        // The sidecar in letters of another case: names match without regard to case.
        if (g.sys == Sys::Garbage)
            tmp.write(base + ".PRJ", "not a coordinate system\r\n");
        else if (g.sys != Sys::None)
            tmp.write(base + ".Prj", test::gdalPrjText(srsOf(g.sys)));
        return base + ".asc";
    }

    // Writing the location file last is enough, because the library is bound only when the check
    // first needs it. This also lets a test replace the file after construction.
    explicit CheckRun(const CheckCase& c)
    {
        registry.startUp();
        registry.addVariable(fb);
        registry.attachBatchGrid(0, grid("strata", c.strata));
        registry.attachBatchGrid(1, grid("aux1", c.aux1));
        registry.attachBatchGrid(2, grid("aux2", c.aux2));
        InitGridProps(props);
        clearGroupMembership(membership);
        test::writeLocationFile(tmp.path(), TOLVAR_TEST_GRIDIO);
    }
    bool check() { return checkGrids(dir, registry, props, membership, fb, &lib, &systems); }
};

const std::string kRd = "\"Amersfoort / RD New\"";

class SystemCheck : public ::testing::TestWithParam<CheckCase> {};

// A refused check gives exactly one message that holds every error. NoGridHasOne has only plain
// ASCII grids without sidecars, and it must not even attempt to bind the library.
TEST_P(SystemCheck, RefusesOtherSystemsAndLogsUnknownOnes)
{
    const CheckCase& c = GetParam();
    CheckRun run(c);
    EXPECT_EQ(run.check(), c.passes);
    if (c.passes) {
        EXPECT_TRUE(run.fb.messages.empty()) << run.fb.messages[0];
        EXPECT_EQ(run.systems.logLines, c.logLines);
    } else {
        ASSERT_EQ(run.fb.messages.size(), 1u);
        EXPECT_EQ(run.fb.messages[0], c.message);
    }
    EXPECT_EQ(run.lib.attempted(), c.libraryNeeded);
}

// The maps' system is the strata's when known; otherwise it is the first known auxiliary grid's in
// slot order, which is aux2.tif's in TheFirstKnownWhenTheStrataHaveNone. In
// GeometryAndSystemInOneMessage, aux1 lies one cell east, and its two errors share one message
// with the boundary first.
INSTANTIATE_TEST_SUITE_P(
    CoordinateSystems, SystemCheck,
    ::testing::Values(
        CheckCase{"NoGridHasOne", {false, Sys::None}, {false, Sys::None}, {false, Sys::None}, true, "", {}, false},
        CheckCase{"PrjAndGeoTiffAgree",
                  {false, Sys::RdNew},
                  {true, Sys::RdNew},
                  {false, Sys::None},
                  true,
                  "",
                  {"Coordinate system of the maps: " + kRd + " (of strata.asc)",
                   "aux2.asc: no coordinate system; its cells are taken to be in " + kRd},
                  true},
        CheckCase{"AnotherSystemIsRefused",
                  {false, Sys::RdNew},
                  {true, Sys::Wgs84},
                  {false, Sys::RdNew},
                  false,
                  "Fouten:\r\n\r\naux1.tif has other coordinate system (\"WGS 84\") than strata.asc (" + kRd +
                      ")\r\n\r\nCorrect these errors and check again",
                  {},
                  true},
        CheckCase{"GeometryAndSystemInOneMessage",
                  {true, Sys::Wgs84},
                  {false, Sys::RdNew, 155025},
                  {false, Sys::None},
                  false,
                  "Fouten:\r\n\r\naux1.asc has other western boundary than strata.tif\r\n"
                  "aux1.asc has other coordinate system (" + kRd + ") than strata.tif (\"WGS 84\")\r\n"
                  "\r\nCorrect these errors and check again",
                  {},
                  true},
        CheckCase{"TheFirstKnownWhenTheStrataHaveNone",
                  {false, Sys::None},
                  {false, Sys::Garbage},
                  {true, Sys::RdNew},
                  true,
                  "",
                  {"Coordinate system of the maps: " + kRd + " (of aux2.tif)",
                   "strata.asc: no coordinate system; its cells are taken to be in " + kRd,
                   "aux1.asc: aux1.PRJ holds no coordinate system GDAL reads; its cells are taken to be in " + kRd},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// The replaced location file names a library without entry points, so the .prj cannot be read. The
// check still passes, the maps' system stays unknown, and one log line says why.
TEST(CoordinateSystems, WithoutTheLibraryAPrjIsLoggedAndTheSystemUnknown)
{
    const CheckCase c{"", {false, Sys::RdNew}, {false, Sys::None}, {false, Sys::None}, true, "", {}, true};
    CheckRun run(c);
    test::writeLocationFile(run.tmp.path(), TOLVAR_TEST_GRIDIO_NONE);
    EXPECT_TRUE(run.check());
    EXPECT_FALSE(run.systems.maps.known());
    EXPECT_EQ(run.systems.logLines,
              std::vector<std::string>{"strata.asc: its coordinate system cannot be read without the grid-access library"});
}

}  // namespace
}  // namespace tolvar
