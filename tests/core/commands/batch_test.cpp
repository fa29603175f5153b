/*
 * Tests the batch front end at three levels: parseBatchArguments turning argument lists into a
 * BatchRequest, runBatch working on a temporary copy of the example directory, and BatchFeedback
 * printing progress to a stream. Each run test builds a Demo, which copies the example inputs into
 * a fresh TempDir and runs runBatch there with a recording canvas. It then checks the exit status,
 * the error text and the files left behind. Refusal tests compare the sorted file list before and
 * after the run to show the directory is unchanged. Equivalence tests run two Demos side by side
 * on differently encoded or laid-out inputs and compare their outputs byte for byte or cell for
 * cell.
 */
#include "commands/batch_run.h"
#include "commands/batch_feedback.h"
#include "common/fields.h"
#include "common/work_dir.h"
#include "mapping/map_file.h"
#include "regression/no_regression.h"
#include "support/recording_canvas.h"
#include "support/raster_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <sstream>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// Canvas factory handed to every runBatch call; each call returns a new test::RecordingCanvas of
// the width and height runBatch asks for.
std::unique_ptr<Canvas> recordingCanvas(int w, int h)
{
    return std::make_unique<test::RecordingCanvas>(w, h);
}

TEST(BatchCli, HelpVersionAndOptionErrors)
{
    std::ostringstream out, err;
    const fs::path here = fs::current_path();
    // --help and --version parse to requests that runBatch answers with status 0, writing their
    // text to out.
    EXPECT_EQ(runBatch(parseBatchArguments({"--help"}), here, out, err, false, recordingCanvas), 0);
    EXPECT_NE(out.str().find("Usage: tolvar-batch [options] POINTFILE"), std::string::npos);
    // Clears the help text so the version output below is compared on its own, including its
    // trailing newline.
    out.str("");
    EXPECT_EQ(runBatch(parseBatchArguments({"--version"}), here, out, err, false, recordingCanvas), 0);
    EXPECT_EQ(out.str(), "tolvar-batch 1.4\n");

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Each case pairs an argument list with the start of the error it must produce; later text in
    // the message is not checked.
    const Case cases[] = {
        {{}, "no point file given"},
        {{"--frobnicate", "p.csv"}, "unknown option --frobnicate"},
        {{"--column", "DEPTH=x", "p.csv"}, "unknown role in --column DEPTH=x"},
        {{"--delimiter", "ab", "p.csv"}, "bad delimiter \"ab\""},
        {{"--mxw", "MHW,MXW", "p.csv"}, "unknown MxW \"MXW\""},
        {{"--archive", "some", "p.csv"}, "bad --archive \"some\""},
        {{"--output", "GHG=a.asc", "p.csv"}, "unknown key in --output GHG=a.asc"},
        {{"--grids"}, "option --grids needs a value"},
        {{"a.csv", "b.csv"}, "more than one point file given"},
        {{"--sd-units", "cm", "p.csv"}, "bad --sd-units \"cm\""},
        {{"--lag-width", "-5", "p.csv"}, "bad --lag-width \"-5\""},
        {{"--cutoff", "nan", "p.csv"}, "bad --cutoff \"nan\""},
        {{"--neighbours", "2.5", "p.csv"}, "bad --neighbours \"2.5\""},
        {{"--neighbours", "0", "p.csv"}, "bad --neighbours \"0\""},
        {{"--krige", "--no-residuals", "p.csv"}, "--krige needs the normalized residuals and the maps"},
        {{"--krige", "--no-maps", "p.csv"}, "--krige needs the normalized residuals and the maps"},
        {{"--output-format", "png", "p.csv"}, "bad --output-format \"png\": use asc or gtiff"},
    };
    for (const Case& c : cases) {
        const BatchRequest r = parseBatchArguments(c.args);
        EXPECT_EQ(r.kind, BatchRequest::Kind::Error) << c.error;
        // rfind with position 0 only matches at the start, so this asserts that r.error begins
        // with c.error.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    }
    // A valid mix of options: the role name is accepted in lower case, "tab" names the tab
    // delimiter, and the point file may follow the options.
    const BatchRequest ok = parseBatchArguments(
        {"--delimiter", "tab", "--column", "mhw=GHG", "--mxw", "MHW,MLW", "--archive", "none",
         "--output", "SDMLW=x.asc", "--collapse", "points.csv"});
    ASSERT_EQ(ok.kind, BatchRequest::Kind::Run);
    EXPECT_EQ(ok.delimiter, '\t');
    // The column override pairs role index 0, here mhw, with the title GHG.
    EXPECT_EQ(ok.columns[0].first, 0);
    EXPECT_EQ(ok.columns[0].second, "GHG");
    // Flags are in MHW, MSW, MLW order, so "MHW,MLW" sets the first and third and leaves MSW off.
    EXPECT_EQ(*ok.mxw, (PerMxw<bool>{true, false, true}));
    EXPECT_EQ(ok.archive, ArchiveChoice::NoFile);
    // The SDMLW output key is stored under index 5.
    EXPECT_EQ(ok.outputs[0].first, 5);
    EXPECT_TRUE(ok.collapse);
    EXPECT_FALSE(ok.krige);
    // Kriging, sd in MxW units and GeoTIFF maps are all off unless asked for; asc as the output
    // format also leaves geotiffMaps off.
    EXPECT_FALSE(ok.sdInMxwUnits);
    EXPECT_FALSE(ok.geotiffMaps);
    EXPECT_FALSE(parseBatchArguments({"--output-format", "asc", "p.csv"}).geotiffMaps);
    EXPECT_TRUE(parseBatchArguments({"--output-format", "gtiff", "p.csv"}).geotiffMaps);

    // Kriging options with their parameters; "2e3" shows that the cutoff accepts exponent notation
    // and reads as 2000.
    const BatchRequest kriged = parseBatchArguments({"--krige", "--sd-units", "mxw", "--lag-width", "150",
                                                     "--cutoff", "2e3", "--neighbours", "16", "p.csv"});
    ASSERT_EQ(kriged.kind, BatchRequest::Kind::Run);
    EXPECT_TRUE(kriged.krige);
    EXPECT_TRUE(kriged.sdInMxwUnits);
    EXPECT_EQ(kriged.lagWidth, 150.0);
    EXPECT_EQ(kriged.cutoff, 2000.0);
    EXPECT_EQ(kriged.neighbours, 16);
}

// Each Demo owns its own TempDir holding a copy of the top-level entries of the example directory,
// so tests never share or change the example itself.
struct Demo {
    test::TempDir tmp;
    Demo()
    {
        for (const auto& entry : fs::directory_iterator(fs::path(TOLVAR_EXAMPLE_DIR)))
            fs::copy_file(entry.path(), tmp / entry.path().filename().string());
    }
    // Lists every path under the directory, subdirectories included, relative to it and sorted, so
    // two listings compare equal whatever order the directory is walked in.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(tmp.path()))
            names.push_back(fs::relative(entry.path(), tmp.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Parses and runs in the Demo's directory; standard output is discarded, and the error text is
    // copied out only when a string is given.
    int run(const std::vector<std::string>& args, std::string* errText = nullptr)
    {
        std::ostringstream out, err;
        const int status =
            runBatch(parseBatchArguments(args), tmp.path(), out, err, false, recordingCanvas);
        if (errText)
            *errText = err.str();
        return status;
    }
};

// Every refusal must exit with status 1 and leave the working directory as it found it, apart from
// the files the test itself adds or removes.
TEST(BatchRun, BadInputChangesNothingInTheWorkingDirectory)
{
    Demo d;
    const auto before = d.files();
    std::string err;
    EXPECT_EQ(d.run({"--column", "MHW=GHG", "piezometers.csv"}, &err), 1);
    EXPECT_NE(err.find("no column titled \"GHG\""), std::string::npos) << err;
    EXPECT_EQ(d.run({"absent.csv"}, &err), 1);
    EXPECT_NE(err.find("does not exist"), std::string::npos);
    EXPECT_EQ(d.run({"--grids", "nogrids.txt", "piezometers.csv"}, &err), 1);
    d.tmp.write("short.txt", "4\r\n");  // a grids file the start-up would refuse
    EXPECT_EQ(d.run({"--grids", "short.txt", "piezometers.csv"}, &err), 1);
    EXPECT_NE(err.find("short.txt"), std::string::npos) << err;
    EXPECT_EQ(err.find("not found"), std::string::npos) << err;  // stopped before the grid checks
    fs::remove(d.tmp / "short.txt");
    // A wrong delimiter leaves every record without coordinates; so does a
    // file with only its title row.
    EXPECT_EQ(d.run({"--delimiter", ",", "piezometers.csv"}, &err), 1);
    EXPECT_NE(err.find("no record of the point file has numeric X and Y values"), std::string::npos) << err;
    d.tmp.write("titles.csv", "Nr;X;Y;MHW\r\n");
    EXPECT_EQ(d.run({"titles.csv"}, &err), 1);
    EXPECT_NE(err.find("no record"), std::string::npos) << err;
    // An empty file has no title row at all, so it fails on the missing MxW column rather than on
    // the missing records.
    d.tmp.write("empty.csv", "");
    EXPECT_EQ(d.run({"empty.csv"}, &err), 1);
    EXPECT_NE(err.find("no MHW, MSW or MLW column"), std::string::npos) << err;
    fs::remove(d.tmp / "titles.csv");
    fs::remove(d.tmp / "empty.csv");
    // Removing the grids file lets the run reach the missing-grids error; it is added back to the
    // listing below, since before still holds it.
    fs::remove(d.tmp / "wendbat.txt");
    EXPECT_EQ(d.run({"piezometers.csv"}, &err), 1);
    EXPECT_NE(err.find("no grids"), std::string::npos) << err;
    auto after = d.files();
    after.push_back("wendbat.txt");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

// MxW written with decimal commas fit no regression: the batch stops with
// status 1 and the window's text, and makes no map.
TEST(BatchRun, NoRegressionStopsWithTheReason)
{
    Demo d;
    std::string points = test::readFile(d.tmp / "piezometers.csv"), commas;
    std::size_t field = 0;
    for (char c : points) {
        // field counts the semicolons since the last newline. On a line "a;b.1;c.2;d.3;e.4", e.4
        // is field 4 and becomes e,4, while the dots in fields 0 to 3 stay.
        field = c == '\n' ? 0 : field + (c == ';');
        commas += c == '.' && field >= 4 ? ',' : c;  // the MxW and sd columns, not X and Y
    }
    d.tmp.write("commas.csv", commas);
    std::string err;
    // The expected text is the no-regression message, then the list of MxW columns without
    // numbers, then the decimal-comma advice.
    EXPECT_EQ(d.run({"--missing", "-9999", "--quiet", "commas.csv"}, &err), 1);
    EXPECT_NE(err.find(std::string(kNoRegressionDone) + kNoNumericMxw + "MHW, MSW, MLW. " + kDecimalCommaAdvice),
              std::string::npos)
        << err;
    // The failed run must leave no map in the archive folder.
    EXPECT_FALSE(fs::exists(d.tmp / "session1" / "MHW_R.asc"));
}

TEST(BatchRun, TheExampleEndToEnd)
{
    Demo d;
    std::string err;
    ASSERT_EQ(d.run({"--missing", "-9999", "--quiet", "piezometers.csv"}, &err), 0) << err;
    // The session is archived: maps, residuals and log in session1.
    const WorkDir archive(d.tmp / "session1");
    for (const char* name : {"MHW_R.asc", "SDMHW_R.asc", "MSW_R.asc", "SDMSW_R.asc", "MLW_R.asc",
                             "SDMLW_R.asc", "Session 1 normres.csv", "piezometers.csv"})
        EXPECT_TRUE(archive.fileExists(name)) << name;
    // Exactly one log file is archived with the session.
    EXPECT_EQ(archive.list("*.log").size(), 1u);
    // With three strata the closure archives only the best model per pair.
    EXPECT_EQ(archive.list("*.out").size(), 9u);
    // All model outputs moved into the archive; none stay in the working directory.
    EXPECT_TRUE(WorkDir(d.tmp.path()).list("*.out").empty());
    EXPECT_TRUE(fs::exists(d.tmp / "elevation.asc"));  // input grids stay
    const std::string map = test::readFile(d.tmp / "session1" / "MHW_R.asc");
    // Each padded header line "ncols         200\r\n" is 19 characters, so the first 38 characters
    // hold exactly the two size lines with CRLF endings.
    EXPECT_EQ(map.substr(0, 38), "ncols         200\r\nnrows         150\r\n");
}

// The example's point file as spreadsheets also export it: every field quoted
// with decimal commas (read with --decimal-comma), and as UTF-16 "Unicode
// text". Both map exactly what the plain file maps.
TEST(BatchRun, QuotedAndUnicodeExportsMapLikeThePlainFile)
{
    // Three copies of the example: one run as is, one fed the quoted export and one fed the UTF-16
    // export.
    Demo plain, quoted, unicode;
    // FF FE is the UTF-16 little-endian byte order mark.
    std::string commas, utf16 = "\xFF\xFE";
    for (const std::string& line : test::readLines(plain.tmp / "piezometers.csv")) {
        std::string quotedLine;
        for (std::string field : splitFields(line, ';')) {
            std::replace(field.begin(), field.end(), '.', ',');
            // The first field opens with a bare quote and each later one with a comma and a quote,
            // so the export's delimiter is the comma.
            quotedLine += (quotedLine.empty() ? "\"" : ",\"") + field + "\"";
        }
        commas += quotedLine + "\r\n";
        // Each single-byte character followed by a zero byte is its UTF-16LE form; semicolons
        // become tabs, the delimiter of Unicode text exports.
        for (const char c : line + "\r\n") {
            utf16 += c == ';' ? '\t' : c;
            utf16 += '\0';
        }
    }
    quoted.tmp.write("quoted.csv", commas);
    unicode.tmp.write("unicode.txt", utf16);
    // Checks that the header line was quoted field by field as intended.
    ASSERT_EQ(commas.substr(0, 30), "\"Piezometer\",\"XCOORD\",\"YCOORD\"");
    std::string err;
    ASSERT_EQ(plain.run({"--missing", "-9999", "--quiet", "--keep", "piezometers.csv"}, &err), 0) << err;
    // Without --decimal-comma the quoted file is refused, and the message names the coordinate
    // columns.
    ASSERT_EQ(quoted.run({"--missing", "-9999", "--quiet", "--keep", "quoted.csv"}, &err), 1);
    EXPECT_NE(err.find("written with decimal commas (columns \"XCOORD\" and \"YCOORD\"): give --decimal-comma"),
              std::string::npos)
        << err;
    ASSERT_EQ(quoted.run({"--missing", "-9999", "--decimal-comma", "--quiet", "--keep", "quoted.csv"}, &err), 0)
        << err;
    ASSERT_EQ(unicode.run({"--missing", "-9999", "--quiet", "--keep", "unicode.txt"}, &err), 0) << err;
    // With --keep the outputs are read from the working directory itself rather than from
    // session1.
    for (const Demo* twin : {&quoted, &unicode})
        for (const char* file : {"data.csv", "Selectie.txt", "MHW_R.asc", "SDMHW_R.asc", "MSW_R.asc", "SDMSW_R.asc",
                                 "MLW_R.asc", "SDMLW_R.asc", "Session 1 normres.csv"})
            EXPECT_EQ(test::readFile(twin->tmp / file), test::readFile(plain.tmp / file)) << file;
}

// A UTF-16 file with a character single-byte text cannot hold is refused by
// its encoding before the working directory is touched.
TEST(BatchRun, UnicodeTextBeyondSingleBytesIsRefusedByName)
{
    Demo d;
    const auto before = d.files();
    std::string bytes = "\xFF\xFE";
    // Each UTF-16 code unit is written low byte first, then high byte, to match the little-endian
    // mark.
    for (const char16_t c : std::u16string(u"Nr\tX\tY\tMHW\r\n\u0141\u00F3d\u017A\t1\t2\t3\r\n")) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    d.tmp.write("lodz.txt", bytes);
    std::string err;
    EXPECT_EQ(d.run({"lodz.txt"}, &err), 1);
    EXPECT_NE(err.find("the file is UTF-16 (little-endian) text, and line 2 holds the character U+0141"),
              std::string::npos)
        << err;
    fs::remove(d.tmp / "lodz.txt");
    // Once the test's own file is removed, the listing must match the one taken before.
    EXPECT_EQ(d.files(), before);
}

// Grids laid out as GDAL also reads them map exactly what the example maps:
// the strata grid with every value on one line and tabs in its header, an
// auxiliary grid wrapped at seven values a line across its rows.
TEST(BatchRun, GridLayoutsGdalReadsMapLikeTheExample)
{
    Demo plain, laid;
    // Rewrites a grid of plain's copy into laid's copy: the first six lines are kept as the
    // header, and all later values are re-emitted perLine to a line.
    const auto relaid = [&](const char* grid, bool tabs, std::size_t perLine) {
        const std::vector<std::string> lines = test::readLines(plain.tmp / grid);
        std::string text;
        for (std::size_t i = 0; i < 6; ++i) {
            std::string header = lines[i];
            if (tabs)
                header.replace(header.find(' '), 1, "\t");
            text += header + "\r\n";
        }
        std::size_t n = 0;
        for (std::size_t i = 6; i < lines.size(); ++i)
            for (const std::string& value : splitFields(lines[i], ' '))
                if (!value.empty())
                    text += value + (++n % perLine == 0 ? "\r\n" : " ");
        // The final CRLF ends the last line, whose count may not have reached perLine.
        laid.tmp.write(grid, text + "\r\n");
    };
    // One million per line is more values than the grid holds, so every value lands on a single
    // line.
    relaid("strata.asc", true, 1'000'000);
    relaid("elevation.asc", false, 7);
    std::string err;
    ASSERT_EQ(plain.run({"--missing", "-9999", "--quiet", "--keep", "piezometers.csv"}, &err), 0) << err;
    ASSERT_EQ(laid.run({"--missing", "-9999", "--quiet", "--keep", "piezometers.csv"}, &err), 0) << err;
    for (const char* file : {"data.csv", "Selectie.txt", "MHW_R.asc", "SDMHW_R.asc", "MSW_R.asc", "SDMSW_R.asc",
                             "MLW_R.asc", "SDMLW_R.asc", "Session 1 normres.csv"})
        EXPECT_EQ(test::readFile(laid.tmp / file), test::readFile(plain.tmp / file)) << file;
}

TEST(BatchRun, AGridLibraryThatDoesNotBindStopsTheRunUntouched)
{
    Demo d;
    const test::TempDir elsewhere;
    // A library path inside another empty temporary directory, so nothing exists there to load.
    const std::string gone = (elsewhere / "libavgridio.so").string();
    // The grids file names a .tif grid, so the run needs the grid library, and the location file
    // points it at the missing path.
    d.tmp.write("wendbat.txt", "1\r\n1\r\nstrata.asc\r\nelevation.tif\r\n1\r\n");
    test::writeLocationFile(d.tmp.path(), gone);
    const auto before = d.files();
    std::string err;
    EXPECT_EQ(d.run({"--missing", "-9999", "piezometers.csv"}, &err), 1);
    EXPECT_NE(err.find(gone + " kan niet worden geladen."), std::string::npos) << err;
    // The text's Latin-1 acute accent reaches the terminal as UTF-8.
    EXPECT_NE(err.find("Manual attach of 3 DLL\xC2\xB4s is needed."), std::string::npos) << err;
    // The listing is taken after the test's own writes, so any change here comes from the run.
    EXPECT_EQ(d.files(), before);
}

// The example with its real-valued grids as GeoTIFFs maps exactly what the
// example with ASCII grids maps.
TEST(BatchRun, TheExampleWithGeoTiffGridsMapsLikeTheAsciiExample)
{
    Demo ascii, tiff;
    // Writes a GeoTIFF beside each of the three ASCII grids, converted from it.
    for (const char* grid : {"elevation", "ditchdist", "drainage"})
        test::geoTiffFromAscii(tiff.tmp / (std::string(grid) + ".asc"), tiff.tmp / (std::string(grid) + ".tif"));
    tiff.tmp.write("wendbat.txt", "4\r\n3\r\nstrata.asc\r\nelevation.tif\r\n1\r\nditchdist.TIF\r\n2\r\n"
                                  "drainage.tif\r\n2\r\nsoilclass.asc\r\n3\r\n");
    // The grids file names ditchdist.TIF, so the renamed file must still be found and read as a
    // GeoTIFF for the run to succeed.
    fs::rename(tiff.tmp / "ditchdist.tif", tiff.tmp / "ditchdist.TIF");
    // Points the run at the test build of the grid library, which can read the .tif grids.
    test::writeLocationFile(tiff.tmp.path(), TOLVAR_TEST_GRIDIO);
    std::string err;
    ASSERT_EQ(ascii.run({"--missing", "-9999", "--quiet", "piezometers.csv"}, &err), 0) << err;
    ASSERT_EQ(tiff.run({"--missing", "-9999", "--quiet", "piezometers.csv"}, &err), 0) << err;
    for (const char* map : {"MHW_R.asc", "SDMHW_R.asc", "MSW_R.asc", "SDMSW_R.asc", "MLW_R.asc", "SDMLW_R.asc"})
        EXPECT_EQ(test::readFile(tiff.tmp / "session1" / map), test::readFile(ascii.tmp / "session1" / map)) << map;
    // The residuals too, below the titles (which name the grid files).
    auto residuals = test::readLines(tiff.tmp / "session1" / "Session 1 normres.csv");
    auto asciiResiduals = test::readLines(ascii.tmp / "session1" / "Session 1 normres.csv");
    // Drops each file's title line, which differs because it names the grid files; every remaining
    // line must match.
    ASSERT_GT(residuals.size(), 1u);
    residuals.erase(residuals.begin());
    asciiResiduals.erase(asciiResiduals.begin());
    EXPECT_EQ(residuals, asciiResiduals);
}

// One parameter of ExampleAsGeoTiff: name labels the test, options are added to both runs, and
// maps lists the outputs to compare.
struct MapFormatCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> maps;  // base names in session1
};

// Lets gtest print a parameter as its name alone instead of a byte dump.
void PrintTo(const MapFormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExampleAsGeoTiff : public ::testing::TestWithParam<MapFormatCase> {};

// The example mapped to GeoTIFF holds, cell for cell as GDAL reads them, the
// values of the example mapped to ASCII grids; with the kriged maps and the
// sd maps of one decimal too.
TEST_P(ExampleAsGeoTiff, HoldsTheValuesOfTheAsciiMaps)
{
    const MapFormatCase& c = GetParam();
    Demo ascii, tiff;
    test::writeLocationFile(tiff.tmp.path(), TOLVAR_TEST_GRIDIO);
    std::vector<std::string> args{"--missing", "-9999", "--quiet"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string err;
    // Copies the shared arguments, adds the run's own options and puts the point file last.
    auto withPoints = [](std::vector<std::string> a, std::vector<std::string> more) {
        a.insert(a.end(), more.begin(), more.end());
        a.push_back("piezometers.csv");
        return a;
    };
    ASSERT_EQ(ascii.run(withPoints(args, {}), &err), 0) << err;
    ASSERT_EQ(tiff.run(withPoints(args, {"--output-format", "gtiff"}), &err), 0) << err;
    for (const std::string& map : c.maps) {
        SCOPED_TRACE(map);
        // A GeoTIFF run writes the .tif map in place of the .asc one, not beside it.
        EXPECT_FALSE(fs::exists(tiff.tmp / "session1" / (map + ".asc")));
        const test::RasterRead a = test::readRaster(ascii.tmp / "session1" / (map + ".asc"));
        const test::RasterRead t = test::readRaster(tiff.tmp / "session1" / (map + ".tif"));
        // Maps are 32-bit float cloud-optimised GeoTIFFs whose no-data value and cells match the
        // ASCII map as read back.
        EXPECT_EQ(t.type, "Float32");
        EXPECT_EQ(t.layout, "COG");
        EXPECT_EQ(t.nodata, a.nodata);
        EXPECT_TRUE(t.wkt.empty());  // the example's grids have no system
        EXPECT_EQ(t.cells, a.cells);
    }
    // Nothing of the GeoTIFFs stays in the working directory.
    EXPECT_TRUE(WorkDir(tiff.tmp.path()).list("*.tif").empty());
}

// The generator makes each parameter's name the test's suffix, e.g.
// HoldsTheValuesOfTheAsciiMaps/Maps.
INSTANTIATE_TEST_SUITE_P(
    BatchRun, ExampleAsGeoTiff,
    ::testing::Values(MapFormatCase{"Maps", {}, {"MHW_R", "SDMHW_R", "MSW_R", "SDMSW_R", "MLW_R", "SDMLW_R"}},
                      MapFormatCase{"KrigedWithSdInMxwUnits",
                                    {"--krige", "--sd-units", "mxw", "--mxw", "MHW"},
                                    {"MHW_R", "SDMHW_R", "MHW_RK", "SDMHW_RK"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchRun, GeoTiffMapsWithoutALibraryThatWritesThemStopTheRunUntouched)
{
    Demo d;
    // A grid-access library of an older build: it reads grids but writes no maps.
    test::writeLocationFile(d.tmp.path(), TOLVAR_TEST_GRIDIO_NOMAPS);
    const auto before = d.files();
    std::string err;
    // Asking for GeoTIFF maps with a library that cannot write them must fail with status 1 and
    // leave the directory unchanged.
    EXPECT_EQ(d.run({"--missing", "-9999", "--output-format", "gtiff", "piezometers.csv"}, &err), 1);
    EXPECT_NE(err.find(kGeoTiffNeedsLibrary), std::string::npos) << err;
    EXPECT_EQ(d.files(), before);
}

}  // namespace
}  // namespace tolvar

namespace tolvar {
namespace {

// The window's label reads "% mapping"; the terminal prints the number before
// the stage's name, and nothing for start-up and rest.
TEST(BatchFeedback, PrintsWorkStagesByNameAndSkipsRest)
{
    // The inner block ends fb's lifetime before err is read, so anything it writes when destroyed
    // is included in the comparison.
    std::ostringstream err;
    {
        BatchFeedback fb(err, false, false, std::nullopt);
        // A stage titled with false, like idle, prints nothing.
        fb.progress(50, 100, Stage::titled("Initializing", false));
        fb.idle();
        fb.progress(0, 8, Stage{"mapping"});
        fb.progress(0.4, 8, Stage{"mapping"});  // 5 %, the same tenth: not repeated
        // Progress prints only when it reaches a new tenth: 0 of 8 is 0%, 0.4 of 8 is 5% in the
        // same tenth, and 8 of 8 is 100%.
        fb.progress(8, 8, Stage{"mapping"});
        // 3 of 4 prints as 75%, right-aligned to three digits, before the stage's title.
        fb.progress(3, 4, Stage::titled("Searching aux.info for point-GxG"));
    }
    EXPECT_EQ(err.str(), "  0% mapping\n100% mapping\n 75% Searching aux.info for point-GxG\n");
    EXPECT_EQ(Stage{"mapping"}.label(), "% mapping");
    EXPECT_EQ(Stage::titled("Idle", false).label(), "Idle");
}

}  // namespace
}  // namespace tolvar
