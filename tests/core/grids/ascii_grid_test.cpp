/*
 * Checks reading and writing of ASCII grids. parseGridHeaderLines turns six lines into a
 * RawGridHeader whose keys are each optional. requireCompleteHeader turns that into a GridHeader
 * or throws an IoError naming the file and the key, and readGridHeader reads those lines from a
 * stream. GridBodyReader and AsciiGridSampler read cell values from many line layouts, and
 * GridValueReader reads values one at a time. GridWriter and formatHeaderLines write a fixed
 * header form that reads back the same.
 */
#include "common/io_error.h"
#include "grids/ascii_grid.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include "grids/sampling.h"

#include <algorithm>
#include <numeric>
#include <sstream>

namespace tolvar {
namespace {

using Lines = std::array<std::string, 6>;

TEST(GridHeaderReading, KeysInAnyOrderAndEitherSpelling)
{
    // Each key uses one of its two accepted spellings: NCOLS, XLLCORNER and NODATA_VALUE in
    // capitals, the rest in lower case.
    Lines lines = {"NCOLS 100", "nrows 80", "XLLCORNER 155000", "yllcorner 463000", "cellsize 25",
                   "NODATA_VALUE -9999"};
    const GridHeader expected{100, 80, 155000.0, 463000.0, 25.0, -9999.0};
    // Sorting first lets next_permutation walk through all 720 orders of the six lines.
    std::sort(lines.begin(), lines.end());
    do {
        EXPECT_EQ(requireCompleteHeader(parseGridHeaderLines(lines), "g.asc"), expected);
    } while (std::next_permutation(lines.begin(), lines.end()));
}

TEST(GridHeaderReading, BlanksAndTabsAreRemoved)
{
    const RawGridHeader raw = parseGridHeaderLines(
        {"   ncols     100", "nrows\t80", "xllcenter 155000", "Ncols 3", "cellsize 2 5",
         "NODATA_value -9999.5"});
    EXPECT_EQ(raw.ncols, 100);        // blanks before and between
    EXPECT_EQ(raw.nrows, 80);         // a tab between key and value, as GDAL writes it too
    EXPECT_FALSE(raw.xllcorner);      // the cell-centre key is not accepted
    EXPECT_FALSE(raw.yllcorner);      // absent
    EXPECT_EQ(raw.cellsize, 25.0);    // "2 5" loses its blank
    EXPECT_EQ(raw.nodata, -9999.5);   // real because of its point
}

TEST(GridHeaderReading, WrongLetterCasesAreNotRecognised)
{
    const RawGridHeader raw = parseGridHeaderLines(
        {"Ncols 10", "nRows 10", "XllCorner 1", "YLLcorner 1", "CellSize 1", "nodata_value 0"});
    EXPECT_FALSE(raw.ncols);
    EXPECT_FALSE(raw.nrows);
    EXPECT_FALSE(raw.xllcorner);
    EXPECT_FALSE(raw.yllcorner);
    EXPECT_FALSE(raw.cellsize);
    EXPECT_FALSE(raw.nodata);
}

TEST(GridHeaderReading, IntegerKeysRefuseFractions)
{
    const RawGridHeader raw = parseGridHeaderLines(
        {"ncols 10.5", "nrows 7", "xllcorner 0", "yllcorner 0", "cellsize 1", "NODATA_value -1e30"});
    // 10.5 has a point, so it is not read for ncols, which is an integer key.
    EXPECT_FALSE(raw.ncols);
    EXPECT_EQ(raw.nrows, 7);
    EXPECT_FALSE(raw.nodata);  // no point, so read as an integer, which fails
}

TEST(GridHeaderReading, AnIncompleteHeaderNamesTheKeyAndTheFile)
{
    struct Case {
        Lines lines;
        const char* key;
    };
    // The cases cover a missing ncols line, the cell-centre key instead of xllcorner, a value that
    // is not a number, cellsize 0, a negative nrows and an empty sixth line. Each one must be
    // named in the error.
    const Case cases[] = {
        {{"nrows 2", "xllcorner 0", "yllcorner 0", "cellsize 1", "NODATA_value 0", "1 2"}, "ncols"},
        {{"ncols 2", "nrows 2", "xllcenter 0", "yllcorner 0", "cellsize 1", "NODATA_value 0"},
         "xllcorner"},
        {{"ncols 2", "nrows 2", "xllcorner 0", "yllcorner y", "cellsize 1", "NODATA_value 0"},
         "yllcorner"},
        {{"ncols 2", "nrows 2", "xllcorner 0", "yllcorner 0", "cellsize 0", "NODATA_value 0"},
         "cellsize"},
        {{"ncols 2", "nrows -2", "xllcorner 0", "yllcorner 0", "cellsize 1", "NODATA_value 0"},
         "nrows"},
        {{"ncols 2", "nrows 2", "xllcorner 0", "yllcorner 0", "cellsize 1", ""}, "NODATA_value"},
    };
    for (const Case& c : cases) {
        try {
            requireCompleteHeader(parseGridHeaderLines(c.lines), "dem.asc");
            ADD_FAILURE() << "accepted a header without " << c.key;
        } catch (const IoError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("dem.asc"), std::string::npos) << text;
            EXPECT_NE(text.find(c.key), std::string::npos) << text;
        }
    }
}

TEST(GridHeaderReading, ShortFileReadsEmptyLines)
{
    std::istringstream in("ncols 2\r\nnrows 2\r\n");
    // Only two lines are present; the other four read as empty, so the header is incomplete.
    EXPECT_THROW(readGridHeader(in, "short.asc"), IoError);
}

// A header line is held only as far as a header line can reach: blanks and
// tabs cost nothing, a longer line (values, or the zeros of a sparse file)
// keeps its start and converts no value.
TEST(GridHeaderReading, LongLinesAreNotHeld)
{
    // About 5 MB of blanks and tabs sit between the key and the value; they are dropped as the
    // line is read, so the line still parses to ncols 3.
    const std::string tabs = "ncols\t\t" + std::string(5'000'000, ' ') + "\t3\r\n";
    // The third line holds 3 MB of zero bytes.
    std::istringstream in(tabs + "nrows 2\r\n" + std::string(3'000'000, '\0') + "\r\n");
    const std::array<std::string, 6> lines = readHeaderLines(in);
    // Both long lines stay within the 1026-character bound checked here.
    EXPECT_LE(lines[0].size(), 1026u);
    EXPECT_LE(lines[2].size(), 1026u);
    const RawGridHeader raw = parseGridHeaderLines(lines);
    EXPECT_EQ(raw.ncols, 3);
    EXPECT_EQ(raw.nrows, 2);
    // A value of 2000 digits is longer than any held line, so no ncols is read.
    EXPECT_EQ(parseGridHeaderLines({"ncols " + std::string(2000, '7')}).ncols, std::nullopt);
}

// The layouts GDAL reads and the surplus the format allows: each case is a
// grid of 3 columns and 2 rows holding 1 to 6, except where its own header
// says otherwise. The mapping reads it row by row, the sampler cell by cell.
struct LayoutCase {
    // Names the case in test output.
    const char* name;
    // The text after the header.
    std::string body;
    // The rowsOnLines result expected from the reader.
    bool rowsOnLines;
    // The expected cellType: 2 where a value has a point, 1 where all values are whole numbers, as
    // the cases show.
    int cellType;
    // Cases with more rows hold 1 up to 3 times nrows.
    std::int64_t nrows = 2;
};

class GridLayout : public ::testing::TestWithParam<LayoutCase> {};

std::string gridText(const LayoutCase& c)
{
    // The header fixes 3 columns, an origin at 0,0 and a cell size of 1, so cell centres fall on
    // half units.
    return "ncols 3\r\nnrows " + std::to_string(c.nrows) +
           "\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 1\r\nNODATA_value -9999\r\n" + c.body;
}

TEST_P(GridLayout, RowsReadAlikeWhateverTheLines)
{
    const LayoutCase& c = GetParam();
    std::istringstream in(gridText(c));
    GridBodyReader reader(in, "g.asc", 3, c.nrows);
    EXPECT_EQ(reader.rowsOnLines(), c.rowsOnLines);
    EXPECT_EQ(reader.cellType(), c.cellType);
    std::vector<double> values;
    double value = 0;
    // Each row is read as three values followed by nextRow. The second reader below reads the same
    // values without nextRow, so surplus values must be skipped either way.
    for (std::int64_t r = 0; r < c.nrows; ++r) {
        for (int col = 0; col < 3; ++col)
            values.push_back(reader.next(value) ? value : -1);
        reader.nextRow();
    }
    std::vector<double> expected(static_cast<std::size_t>(3 * c.nrows));
    std::iota(expected.begin(), expected.end(), 1.0);
    EXPECT_EQ(values, expected);
    // After the last row no further value is read.
    EXPECT_FALSE(reader.next(value));

    // Without row ends the values run on from one row into the next.
    std::istringstream again(gridText(c));
    GridBodyReader running(again, "g.asc", 3, c.nrows);
    for (double v : expected)
        EXPECT_TRUE(running.next(value) && value == v) << v;
}

TEST_P(GridLayout, SampledCellsAreTheCellsOfTheirRows)
{
    const LayoutCase& c = GetParam();
    test::TempDir tmp;
    const auto file = tmp.write("g.asc", gridText(c));
    const GridHeader header{3, c.nrows, 0, 0, 1, -9999};
    // For each start cell a fresh sampler is asked every second cell from there, so reading can
    // start in any row and skip ahead across rows.
    for (int cell = 1; cell <= 3 * c.nrows; ++cell) {  // one point alone, then every point after it
        AsciiGridSampler sampler(file, header);
        for (int next = cell; next <= 3 * c.nrows; next += 2) {
            // Cells are numbered row by row from the top. With 2 rows, cell 5 is column 1 of row
            // 1, so x = 1.5 and y = 2 - 1 - 0.5 = 0.5.
            const double x = (next - 1) % 3 + 0.5;
            const double y = static_cast<double>(c.nrows) - static_cast<double>((next - 1) / 3) - 0.5;
            // Each cell holds its own number, so the value looked up must equal next.
            EXPECT_EQ(sampler.lookup(x, y), next) << "from cell " << cell;
        }
    }
}

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

// In ShortLineGoesOn a line of two values is completed from the next line, and the 77 after the
// sixth value is surplus. An empty first line makes the reader treat rows as not on lines.
INSTANTIATE_TEST_SUITE_P(
    Bodies, GridLayout,
    ::testing::Values(LayoutCase{"OneRowPerLine", "1 2 3 \r\n4 5 6 \r\n", true, 1},
                      LayoutCase{"SurplusSkipped", "1 2 3 99\r\n4 5 6 98 97\r\n", true, 1},
                      LayoutCase{"SurplusOfARowSkipped", "1 2 3 7 8 9\r\n4 5 6 7 8 9\r\n7 8 9 1 2 3\r\n", true, 1, 3},
                      LayoutCase{"AllOnOneLine", "1 2 3 4 5 6", false, 1},
                      LayoutCase{"OneLinePaddedWithBlanks",
                                 "1.0" + std::string(3'000'000, ' ') + "2 3 4\t5 6" + std::string(1'500'000, ' '),
                                 false, 2},
                      LayoutCase{"WrappedRows", "1 2\n3\n4 5\n6\n", false, 1},
                      LayoutCase{"WrappedAcrossRows", "1 2\r\n3 4\r\n5 6\r\n", false, 1},
                      LayoutCase{"TwoRowsPerLine", "1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n", false, 1, 4},
                      LayoutCase{"ShortLineGoesOn", "1 2 3\r\n4 5\r\n6 77\r\n", true, 1},
                      LayoutCase{"BlankLinesBetweenRows", "1 2 3\r\n\r\n4 5 6\r\n", true, 1},
                      LayoutCase{"TabsAndLoneCarriageReturns", "1\t2.0\t3\r4\t5\t6", true, 2},
                      LayoutCase{"EmptyFirstLine", "\r\n1 2 3\r\n4 5 6\r\n", false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridCells, MissingTestUsesAnOpenBandAroundNodata)
{
    EXPECT_TRUE(isMissingSample(-9999, -9999));
    EXPECT_TRUE(isMissingSample(-9995, -9999));
    // With NODATA -9999 the edge is 0.999 x -9999 = -9989.001. -9995 lies inside it, and -9989
    // lies just beyond it.
    EXPECT_FALSE(isMissingSample(-9989, -9999));  // just outside 0.999 x NODATA
    EXPECT_FALSE(isMissingSample(-9988.9, -9999));
    // With NODATA 0 the open band has no width, so nothing counts as missing.
    EXPECT_FALSE(isMissingSample(0, 0));  // NODATA_value 0 marks nothing missing
    EXPECT_TRUE(isMissingSample(9999, 9999));
    // between leaves out both ends; here the bounds are given in falling order.
    EXPECT_TRUE(between(2, 3, 1));
    EXPECT_FALSE(between(3, 3, 1));
    EXPECT_FALSE(between(1, 3, 1));
}

TEST(GridValueReader, ReadsRowsAndSkipsTheRestOfALine)
{
    std::istringstream in(
        "ncols 3\r\nnrows 2\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 1\r\nNODATA_value -9999\r\n"
        " 1\t2  3 99\r\n4.5 -9999 6\n");
    GridValueReader reader(in, "g.asc");
    // skipHeader passes the six header lines. After that, blanks and tabs both separate values.
    reader.skipHeader();
    EXPECT_EQ(reader.readValue(), 1.0);
    EXPECT_EQ(reader.readValue(), 2.0);
    EXPECT_EQ(reader.readValue(), 3.0);
    reader.skipLine();  // leaves the extra 99 behind
    EXPECT_EQ(reader.readValue(), 4.5);
    EXPECT_EQ(reader.readValue(), -9999.0);
    EXPECT_EQ(reader.readValue(), 6.0);
    // At the end readValue gives an empty result and atEnd becomes true.
    EXPECT_FALSE(reader.readValue());
    EXPECT_TRUE(reader.atEnd());
}

TEST(GridValueReader, NonNumberIsInvalidNumericFormat)
{
    std::istringstream in("1 2 x3\r\n");
    GridValueReader reader(in, "bad.asc");
    EXPECT_EQ(reader.readValue(), 1.0);
    EXPECT_EQ(reader.readValue(), 2.0);
    try {
        // "x3" is not a number, so the IoError carries the fixed reason and the file name.
        reader.readValue();
        FAIL() << "no IoError";
    } catch (const IoError& e) {
        EXPECT_EQ(e.reason(), "Invalid numeric format");
        EXPECT_EQ(e.fileName(), "bad.asc");
    }
}

TEST(GridValueReader, ValuesAcrossBufferBoundaries)
{
    // More than one read buffer of values, so tokens straddle refills.
    std::string text;
    const int count = 300000;
    for (int i = 0; i < count; ++i)
        text += std::to_string(i) + (i % 17 == 16 ? "\r\n" : " ");
    std::istringstream in(text);
    GridValueReader reader(in, "big.asc");
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(reader.readValue(), static_cast<double>(i));
    // Once all 300000 values are read, nothing more comes.
    EXPECT_FALSE(reader.readValue());
}

TEST(GridWriting, HeaderTakesTheFixedForm)
{
    const GridHeader header{100, 80, 155000.0, 463000.0, 25.0, -9999.0};
    std::ostringstream out;
    GridWriter writer(out);
    // Each value is followed by one blank, and endRow adds CRLF.
    writer.writeHeader(header);
    writer.writeValue("12");
    writer.writeValue("-9999");
    writer.endRow();
    writer.writeValue("7");
    writer.endRow();
    // ncols and nrows pad their label to 14 characters. The coordinates, cell size and NODATA
    // value are right-aligned to 24 characters, the real numbers with three decimals.
    EXPECT_EQ(out.str(),
              "ncols         100\r\n"
              "nrows         80\r\n"
              "xllcorner     155000.000\r\n"
              "yllcorner     463000.000\r\n"
              "cellsize          25.000\r\n"
              "NODATA_value       -9999\r\n"
              "12 -9999 \r\n"
              "7 \r\n");
}

TEST(GridWriting, LongValuesAreWrittenInFull)
{
    const auto lines = formatHeaderLines(GridHeader{1, 1, 1234567.5, 0.0, 0.5, -3.6});
    // A value wider than its field widens the line instead of being cut: 9 + 5 + 11 = 25
    // characters.
    EXPECT_EQ(lines[2], "xllcorner     1234567.500");
    EXPECT_EQ(lines[3], "yllcorner          0.000");
    EXPECT_EQ(lines[4], "cellsize           0.500");
    // NODATA is written as a whole number, so -3.6 becomes -4.
    EXPECT_EQ(lines[5], "NODATA_value          -4");
}

TEST(GridWriting, WrittenGridReadsBack)
{
    const GridHeader header{3, 2, 155000.125, 463000.0, 25.0, -9999.0};
    std::ostringstream out;
    GridWriter(out).writeHeader(header);
    std::istringstream in(out.str());
    // The header written above parses back, with xllcorner kept to its three decimals.
    const GridHeader back = readGridHeader(in, "back.asc");
    EXPECT_EQ(back.ncols, 3);
    EXPECT_EQ(back.nrows, 2);
    EXPECT_DOUBLE_EQ(back.xllcorner, 155000.125);
    EXPECT_EQ(back.nodata, -9999.0);
}

TEST(GridHeaderFile, MissingFileRaisesIoError)
{
    test::TempDir dir;
    // A file that does not exist is reported as an IoError.
    EXPECT_THROW(readGridHeaderFile(dir / "none.asc"), IoError);
    dir.write("ok.asc", "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n5\n");
    EXPECT_EQ(readGridHeaderFile(dir / "ok.asc").ncols, 1);
}

}  // namespace
}  // namespace tolvar
