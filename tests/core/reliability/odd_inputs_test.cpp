// Large and unusual inputs that must simply work: every line end a tool may
// write, a byte-order mark, non-ASCII titles and paths, stratum codes "-1"
// and "10", and a point file of 100 000 records and 60 columns.
#include "commands/batch_run.h"
#include "common/work_dir.h"
#include "grids/ascii_grid.h"
#include "grids/sampling.h"
#include "pointdata/point_data_set.h"
#include "pointdata/point_editor.h"
#include "support/recording_canvas.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <sstream>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// Puts end after every line except the last, which gets it only when lastEnded; {"a", "b"} with
// "\r" and false gives "a\rb".
std::string joined(const std::vector<std::string>& lines, const std::string& end, bool lastEnded)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || lastEnded ? end : "");
    return text;
}

TEST(OddInputs, EveryLineEndAndAByteOrderMarkGiveTheSameTable)
{
    const std::vector<std::string> lines = {"Peilbuis;X;Y;Stratum;MHW", "a;155010;463990;-1;40",
                                            "b;155020;463980;10;55", "c;155030;463970;1;missing"};
    // CR LF, a lone CR and a lone LF in one file, with the last line left open.
    const std::string mixed = lines[0] + "\r\n" + lines[1] + "\r" + lines[2] + "\n" + lines[3];
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"LF", joined(lines, "\n", true)},
        {"CR LF", joined(lines, "\r\n", true)},
        {"CR only", joined(lines, "\r", true)},
        {"CR only, last line open", joined(lines, "\r", false)},
        {"mixed", mixed},
        {"BOM and CR LF", "\xEF\xBB\xBF" + joined(lines, "\r\n", true)},
        {"BOM and CR only", "\xEF\xBB\xBF" + joined(lines, "\r", true)},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.write("points.csv", c.text);
        EXPECT_EQ(bepaalsepFile(file).preselectedDelimiter(), ';');
        PointDataSet data;
        // cell takes column then row. The checks show the X and Y titles become XCOORD and YCOORD,
        // while the codes -1 and 10 and the word missing stay as text.
        vulgridFile(file, ';', false, data);
        // A stray line end or a mark left in the first title would change these counts or the
        // first cell.
        ASSERT_EQ(data.colCount(), 5);
        ASSERT_EQ(data.rowCount(), 4);
        EXPECT_EQ(data.cell(0, 0), "Peilbuis");
        EXPECT_EQ(data.cell(1, 0), "XCOORD");
        EXPECT_EQ(data.cell(3, 1), "-1");
        EXPECT_EQ(data.cell(3, 2), "10");
        EXPECT_EQ(data.cell(4, 3), "missing");
    }
}

TEST(OddInputs, GridsWithEveryLineEndReadTheSameCells)
{
    // A 3 x 2 grid after six header lines; each row ends with a blank.
    const std::vector<std::string> lines = {"ncols 3",     "nrows 2", "xllcorner 0", "yllcorner 0",
                                            "cellsize 10", "NODATA_value -9999", "1 2 3 ", "4 5 6 "};
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::istringstream in(joined(lines, end, true));
        const GridHeader header = readGridHeader(in, "g.asc");
        EXPECT_EQ(header.ncols, 3);
        EXPECT_EQ(header.nrows, 2);
        // A fresh stream, since readGridHeader has already consumed the first.
        std::istringstream values(joined(lines, end, true));
        GridValueReader reader(values, "g.asc");
        reader.skipHeader();
        EXPECT_EQ(reader.readValue(), 1.0);
        reader.skipLine();  // the rest of the first row
        EXPECT_EQ(reader.readValue(), 4.0);
        EXPECT_EQ(reader.readValue(), 5.0);
        reader.skipLine();
        // With the rest of the second row skipped, nothing is left, whatever the line end.
        EXPECT_TRUE(reader.atEnd());
    }
}

// Titles with letters outside ASCII and blanks are kept byte for byte through
// "Ready!" and the sorting of the sampling.
TEST(OddInputs, NonAsciiTitlesPassThroughReadyAndTheSorting)
{
    test::TempDir dir;
    // The file name itself holds a blank and a non-ASCII letter.
    const fs::path file = dir.write("meting é.csv",
                                    "Peilbuis nr;X coördinaat;Y coördinaat;Straße code;MHW (cm) ü;sdMHW ü;Güte\r\n"
                                    "a;155012.5;463987.5;-1;40;3;é\r\n"
                                    "b;155037.5;463962.5;10;55;2;ß\r\n");
    // The blanks outnumber the semicolons: the user picks ";" from the candidates.
    const DelimiterChoice choice = bepaalsepFile(file);
    // Seven fields per line give six semicolons, the count the ';' candidate must report.
    EXPECT_TRUE(std::any_of(choice.candidates.begin(), choice.candidates.end(),
                            [](const DelimiterCandidate& c) { return c.c == ';' && c.count == 6; }));
    PointEditor editor;
    editor.open();
    editor.read(file, ';', false);
    // The MHW and sdMHW roles come out of reading the titles; the stratum role is set by hand
    // below.
    EXPECT_EQ(editor.roleTexts[kMHW], "MHW (cm) ü");
    EXPECT_EQ(editor.roleTexts[kSDMHW], "sdMHW ü");
    editor.roleTexts[kSTRATA] = "Straße code";
    test::RecordingFeedback fb;
    const PointColumns columns = editor.ready(WorkDir(dir.path()), fb);
    // The stratum column is the fourth, index 3.
    EXPECT_EQ(columns[kSTRATA], 3);
    // temp.csv gets XCOORD and YCOORD as titles and a trailing ';' on each line, with the
    // non-ASCII titles unchanged.
    EXPECT_EQ(test::readLines(dir / "temp.csv")[0],
              "Peilbuis nr;XCOORD;YCOORD;Straße code;MHW (cm) ü;sdMHW ü;Güte;");
    SampleSet table;
    // SORTXY returns 2, one for each record.
    ASSERT_EQ(SORTXY(WorkDir(dir.path()), columns, 155000, 463000, 25, table), 2);
    // The sampled table has its own column positions, so roles are read from table.roles.
    const PointColumns& shifted = table.roles;
    EXPECT_EQ(table.cell(shifted[kSTRATA], 0), "Straße code");
    EXPECT_EQ(table.cell(shifted[kSTRATA], 1), "-1");
    EXPECT_EQ(table.cell(shifted[kSTRATA], 2), "10");
    // Güte lies two columns right of MHW, and record 2 keeps its value byte for byte.
    EXPECT_EQ(table.cell(shifted[kMHW] + 2, 2), "ß");
}

TEST(OddInputs, APointFileOfHundredThousandRecordsAndSixtyColumns)
{
    constexpr int kRecords = 100'000, kColumns = 60;
    std::string text = "ID;X;Y;MHW;sdMHW;MSW;sdMSW;MLW;sdMLW;Stratum";
    for (int c = 10; c < kColumns; ++c)
        text += ";extra" + std::to_string(c);
    text += "\r\n";
    // The extra columns of a record depend on r % 13 only: made once.
    std::array<std::string, 13> extras;
    for (int k = 0; k < 13; ++k)
        for (int c = 10; c < kColumns; ++c)
            extras[static_cast<std::size_t>(k)] += ";" + std::to_string(c * 7 + k);
    // About 300 bytes per record are reserved so 100 000 appends do not keep reallocating.
    text.reserve(static_cast<std::size_t>(kRecords) * 300);
    for (int r = 0; r < kRecords; ++r) {
        // ID, X with one decimal, Y, MHW, sdMHW 3, MSW, sdMSW 2, MLW, sdMLW 4, and a stratum from
        // -1 to 13, so negative and two-digit codes occur.
        text += "P" + std::to_string(r) + ";" + std::to_string(150000 + r % 997) + "." + std::to_string(r % 10) +
                ";" + std::to_string(460000 + r % 991) + ";" + std::to_string(40 + r % 60) + ";3;" +
                std::to_string(80 + r % 50) + ";2;" + std::to_string(150 + r % 40) + ";4;" +
                std::to_string(r % 15 - 1);
        text += extras[static_cast<std::size_t>(r % 13)];
        text += "\r\n";
    }
    test::TempDir dir;
    const fs::path file = dir.write("big.csv", text);
    PointEditor editor;
    editor.open();
    editor.read(file, ';', false);
    ASSERT_EQ(editor.data.colCount(), kColumns);
    // One more row than records, because row 0 is the header.
    ASSERT_EQ(editor.data.rowCount(), kRecords + 1);
    // The last cell of the last record: column 59 holds 59 * 7 + 99999 % 13 = 413 + 3 = 416.
    EXPECT_EQ(editor.data.cell(kColumns - 1, kRecords), std::to_string((kColumns - 1) * 7 + (kRecords - 1) % 13));
    editor.roleTexts[kSTRATA] = "Stratum";
    test::RecordingFeedback fb;
    const PointColumns columns = editor.ready(WorkDir(dir.path()), fb);
    // The column roles readTempTxt reads back from the working directory must equal those ready
    // returned.
    EXPECT_EQ(readTempTxt(WorkDir(dir.path())).index, columns.index);
    const auto written = test::readLines(dir / "temp.csv");
    ASSERT_EQ(written.size(), static_cast<std::size_t>(kRecords + 1));
    // rfind starts 3 bytes before the end to pass over the final CR LF, so lastStart is the first
    // byte of the last record. The expected line drops that CR LF and gains the trailing ';'.
    const std::size_t lastStart = text.rfind("\r\n", text.size() - 3) + 2;
    EXPECT_EQ(written.back(), text.substr(lastStart, text.size() - 2 - lastStart) + ";");
}

// One batch run through everything unusual at once: a working directory and
// a grid folder with blanks and non-ASCII letters, a point file with a
// byte-order mark, CR-only line ends and non-ASCII titles, and strata coded
// -1 and 10 besides 1.
TEST(OddInputs, AnUnusualWorkingDirectoryRunsEndToEnd)
{
    test::TempDir tmp;
    // Both the working directory and the grid folder hold blanks and non-ASCII letters.
    const fs::path work = tmp / "werk map é";
    const fs::path grids = work / "grids ü ß";
    fs::create_directories(grids);
    const fs::path example(TOLVAR_EXAMPLE_DIR);
    for (const char* grid : {"elevation.asc", "ditchdist.asc", "drainage.asc", "soilclass.asc"})
        fs::copy_file(example / grid, grids / grid);
    // The strata 1, 2, 3 of the example become 1, -1, 10.
    std::string strata = test::readFile(example / "strata.asc");
    std::string recoded;
    std::size_t line = 0;
    for (std::size_t i = 0; i < strata.size(); ++i) {
        const char c = strata[i];
        if (c == '\n')
            ++line;
        // A cell is a single character after a blank, a line start or the file start and before a
        // blank, from line index 6 on. Only those one-digit 2s and 3s are recoded, so header
        // figures and longer numbers stay.
        const bool cell = line >= 6 && (i == 0 || strata[i - 1] == ' ' || strata[i - 1] == '\n') &&
                          i + 1 < strata.size() && strata[i + 1] == ' ';
        recoded += cell && c == '2' ? "-1" : cell && c == '3' ? "10" : std::string(1, c);
    }
    // Binary mode writes the bytes unchanged, with no line-end translation.
    std::ofstream(grids / "strata codes.asc", std::ios::binary) << recoded;
    // The strata grid is named by its absolute path and the four other grids by paths relative to
    // the working directory, each followed by its group number.
    std::ofstream(work / "wendbat.txt", std::ios::binary)
        << "4\r\n3\r\n" << (grids / "strata codes.asc").string() << "\r\n"
        << "grids ü ß/elevation.asc\r\n1\r\ngrids ü ß/ditchdist.asc\r\n2\r\n"
        << "grids ü ß/drainage.asc\r\n2\r\ngrids ü ß/soilclass.asc\r\n3\r\n";
    std::string points = test::readFile(example / "piezometers.csv");
    // Every LF, bare or after a CR, becomes a lone CR, and a byte-order mark goes in front.
    std::string converted = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i] == '\n' && !(i > 0 && points[i - 1] == '\r'))
            converted += '\r';
        else if (points[i] != '\n')
            converted += points[i];
    std::string titles = "Peilbuis é;XCOORD;YCOORD;Straße;MHW ü;sdMHW ü;MSW ü;sdMSW ü;MLW ü;sdMLW ü";
    // Replaces the first line, from after the three mark bytes up to the first CR, with non-ASCII
    // titles.
    converted.replace(3, converted.find('\r') - 3, titles);
    std::ofstream(work / "peilbuizen ü.csv", std::ios::binary) << converted;

    std::ostringstream out, err;
    const int status = runBatch(parseBatchArguments({"--missing", "-9999", "--quiet", "peilbuizen ü.csv"}), work,
                                out, err, false, [](int w, int h) -> std::unique_ptr<Canvas> {
                                    return std::make_unique<test::RecordingCanvas>(w, h);
                                });
    ASSERT_EQ(status, 0) << err.str();
    const WorkDir archive(work / "session1");
    for (const char* name : {"MHW_R.asc", "SDMLW_R.asc", "Session 1 normres.csv", "peilbuizen ü.csv"})
        EXPECT_TRUE(archive.fileExists(name)) << name;
    // The best model of each stratum, the negative and the two-digit one too.
    for (const char* stratum : {"1-MHW-", "-1-MHW-", "10-MHW-"}) {
        // Result names start with the stratum code, so these prefixes show the negative and the
        // two-digit stratum fitted under their own names.
        const auto best = archive.list(std::string(stratum) + "*.out");
        EXPECT_FALSE(best.empty()) << stratum;
    }
    const std::string map = test::readFile(work / "session1" / "MHW_R.asc");
    EXPECT_EQ(map.find("nan"), std::string::npos);
    EXPECT_EQ(map.find("inf"), std::string::npos);
}

// The registry at its limit: 15 variables, each in a group of its own, give
// 2^15 - 1 = 32767 structures per stratum and MxW.
TEST(OddInputs, FifteenVariablesInFifteenGroups)
{
    test::TempDir tmp;
    constexpr int kSide = 12;
    // Writes a kSide x kSide grid with cell size 10 at origin 0, one row per line, filled from
    // value(row, column).
    auto grid = [&](const std::string& name, const std::function<double(int, int)>& value) {
        std::ostringstream out;
        out << "ncols " << kSide << "\r\nnrows " << kSide
            << "\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 10\r\nNODATA_value -9999\r\n";
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c)
                out << value(r, c) << ' ';
            out << "\r\n";
        }
        tmp.write(name, out.str());
    };
    // One stratum, code 1, in every cell.
    grid("strata.asc", [](int, int) { return 1.0; });
    std::string wendbat = "15\r\n15\r\nstrata.asc\r\n";
    for (int g = 1; g <= 15; ++g) {
        const std::string name = "aux" + std::to_string(g) + ".asc";
        // Each grid uses its own column step g + 2 and offset, so the fifteen grids differ.
        grid(name, [g](int r, int c) { return ((r * 7 + c * (g + 2) + g * g) % 23) + 0.5 * g; });
        wendbat += name + "\r\n" + std::to_string(g) + "\r\n";
    }
    tmp.write("wendbat.txt", wendbat);
    std::string points = "Nr;X;Y;MHW\r\n";
    for (int i = 0; i < 60; ++i) {
        // Point i lies in row r and column c at the cell centre: x = 10c + 5, and y = 10(kSide -
        // r) - 5 because rows count down from the top edge at 120.
        const int r = (i * 5) % kSide, c = (i * 7 + i / kSide) % kSide;
        // MHW follows a pattern in r and c plus i % 5, so it varies from point to point.
        const double mhw = 40 + ((r * 7 + c * 3 + 1) % 23) * 2.0 + (i % 5);
        points += "P" + std::to_string(i) + ";" + std::to_string(c * 10 + 5) + ";" +
                  std::to_string((kSide - r) * 10 - 5) + ";" + std::to_string(mhw) + "\r\n";
    }
    tmp.write("points.csv", points);
    std::ostringstream out, err;
    const int status = runBatch(parseBatchArguments({"--quiet", "--unweighted", "--no-residuals", "points.csv"}),
                                tmp.path(), out, err, false, [](int w, int h) -> std::unique_ptr<Canvas> {
                                    return std::make_unique<test::RecordingCanvas>(w, h);
                                });
    ASSERT_EQ(status, 0) << err.str();
    const WorkDir archive(tmp / "session1");
    // Exactly one log is written in the session.
    const auto logs = archive.list("*.log");
    ASSERT_EQ(logs.size(), 1u);
    // With one stratum and only MHW, the log counts all 32767 structures.
    EXPECT_NE(test::readFile(tmp / "session1" / logs.front()).find("32767 Regressions are done."),
              std::string::npos);
    EXPECT_FALSE(archive.list("1-MHW-*.out").empty());
    EXPECT_TRUE(archive.fileExists("MHW_R.asc"));
}

}  // namespace
}  // namespace tolvar
