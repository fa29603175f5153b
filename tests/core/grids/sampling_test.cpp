/*
 * Tests sampling of grids at sample points, the step after the point table is written. Each test
 * writes temp.txt, which holds the column roles, and the semicolon-delimited temp.csv. SORTXY
 * reads both into a SampleSet, adding snapped Xnew and Ynew columns and sorting the rows.
 * CheckedGrids registers and checks a strata grid and one auxiliary grid. sampleGrids then reads
 * each grid at each row and writes data.csv and scatterdat.txt. Other tests drive AsciiGridSampler
 * directly and check the edges of the grid extent.
 */
#include "grids/sampling.h"
#include "pointdata/point_editor.h"
#include "common/text_file.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// From the roles these tests expect, the first two lines give the temp.csv columns of MHW and
// sdMHW, the last two those of X and Y, and -1 marks a role with no column.
const char* kTempTxt = "3\r\n4\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n1\r\n2\r\n";

// Points listed south to north, two sharing a cell, one on cell boundaries,
// one east of the grid, one less than a cell west of it, one without X.
const char* kTempCsv =
    "ID;XCOORD;YCOORD;MHW;sdMHW;\r\n"
    "A;1005;2005;40;2;\r\n"
    "E;1040;2010;70;2;\r\n"
    "F;abc;2010;75;1;\r\n"
    "D;1010;2015;60;2;\r\n"
    "C;1012;2028;55;1;\r\n"
    "B;1015;2025;50;3;\r\n"
    "G;995;2005;45;2;\r\n";

// 4 × 3 cells of 10 m from (1000, 2000), so the extent is x 1000–1040, y 2000–2030; point D at
// (1010, 2015) falls on the nodata cell in the middle row.
const char* kStrata =
    "ncols 4\r\nnrows 3\r\nxllcorner 1000\r\nyllcorner 2000\r\ncellsize 10\r\nNODATA_value -9999\r\n"
    "1 1 2 2\r\n1 -9999 2 2\r\n3 3 3 3\r\n";
const char* kAux =
    "ncols 4\r\nnrows 3\r\nxllcorner 1000\r\nyllcorner 2000\r\ncellsize 10\r\nNODATA_value -9999\r\n"
    "1.5 2.5 3.5 4.5\r\n5.5 -9999 7.5 8.5\r\n9.5 10.5 11.5 12.5\r\n";

// A strata grid and one auxiliary grid of the working directory, checked as
// "Start regression" checks them.
struct CheckedGrids {
    // These fields outlive check, because sampleGrids later reads the registry and props filled in
    // here.
    Registry registry;
    GridPropsTable props;
    GroupMembershipTable membership;

    bool check(const WorkDir& dir, const char* strata, const char* aux, Feedback& fb)
    {
        registry.startUp();
        registry.attachBatchGrid(0, strata);
        registry.attachBatchGrid(1, aux);
        InitGridProps(props);
        // Grid slots 0 and 1 must be attached and the props initialised before checkGrids runs.
        return checkGrids(dir, registry, props, membership, fb);
    }
};

TEST(Sampling, SortsSamplesAndWritesDataAndScatterFiles)
{
    test::TempDir tmp;
    const WorkDir dir(tmp.path());
    tmp.write("temp.txt", kTempTxt);
    tmp.write("temp.csv", kTempCsv);
    tmp.write("strata.asc", kStrata);
    tmp.write("aux1.asc", kAux);

    test::RecordingFeedback fb;
    CheckedGrids grids;
    ASSERT_TRUE(grids.check(dir, "strata.asc", "aux1.asc", fb));
    const Registry& registry = grids.registry;
    const GridPropsTable& props = grids.props;

    SampleSet state;
    // Each point is snapped to the centre of its 10 m cell: C at (1012, 2028) lies in x 1010–1020,
    // y 2020–2030, giving (1015, 2025), the same cell as B. G at 995 gives floor(−0.5) = −1 and
    // centre 995. F has no X and counts as a record all the same.
    EXPECT_EQ(SORTXY(dir, readTempTxt(dir), 1000, 2000, 10, state), 7);
    EXPECT_EQ(state.NoXY, 7);
    // The roles index the sample table, not temp.csv: X and Y point at Xnew and Ynew, and the
    // others shift by those two columns (MHW 3 + 2 = 5).
    EXPECT_EQ(state.roles[kX], 0);
    EXPECT_EQ(state.roles[kY], 1);
    EXPECT_EQ(state.roles[kMHW], 5);
    EXPECT_EQ(state.roles[kSDMHW], 6);
    EXPECT_EQ(state.roles[kMSW], -1);
    EXPECT_TRUE(fs::exists(tmp / "temp.csv"));  // removed by the run once sampled
    EXPECT_TRUE(fs::exists(tmp / "temp.txt"));
    EXPECT_FALSE(fs::exists(tmp / "Sorted.csv"));

    sampleGrids(dir, registry, props, state, fb);
    EXPECT_EQ(state.FirstSampledColumn, 7);
    // Rows run north to south, then west to east, with F last. The strata grid's top row spans y
    // 2020–2030, so B and C at 2025 read row 0, column 1: strata 1, aux 2.5. A at 2005 reads row
    // 2, column 0: 3 and 9.5. D hits nodata, while E (column 4) and G (column −1) are off the
    // grid.
    EXPECT_EQ(test::readFile(tmp / "data.csv"),
              "Xnew;Ynew;ID;XCOORD;YCOORD;MHW;sdMHW;strata.asc;aux1.asc;\r\n"
              "  1015.00;  2025.00;B;1015;2025;50;3;         1;     2.500;\r\n"
              "  1015.00;  2025.00;C;1012;2028;55;1;         1;     2.500;\r\n"
              "  1015.00;  2015.00;D;1010;2015;60;2;missing;missing;\r\n"
              "  1045.00;  2015.00;E;1040;2010;70;2;missing;missing;\r\n"
              "   995.00;  2005.00;G;995;2005;45;2;missing;missing;\r\n"
              "  1005.00;  2005.00;A;1005;2005;40;2;         3;     9.500;\r\n"
              ";;F;abc;2010;75;1;missing;missing;\r\n");
    // One auxiliary value per sorted record in the same order, with a missing one written as -999.
    EXPECT_EQ(test::readFile(tmp / "scatterdat.txt"),
              "1\r\naux1.asc\r\n     2.500 \r\n     2.500 \r\n -999 \r\n -999 \r\n -999 \r\n"
              "     9.500 \r\n -999 \r\n");
    // One padded code per record that has a strata value: B, C and A.
    EXPECT_EQ(state.StrataCodes, (std::vector<std::string>{"         1", "         1", "         3"}));
    // The MHW range covers F's 75 as well, although F has no X.
    EXPECT_EQ(state.ranges[0].lo, 40.0);
    EXPECT_EQ(state.ranges[0].hi, 75.0);
    EXPECT_EQ(state.ranges[1].lo, 999.0);  // MSW has no column
    ASSERT_FALSE(fb.progressCalls.empty());
    EXPECT_EQ(fb.progressCalls.back().txt, "Searching aux.info for point-GxG");
}

// A name holding the working files' delimiter, a quote or a line break goes
// through temp.csv quoted and comes back whole: no value of its record shifts
// into another column.
TEST(Sampling, QuotedCellsReachTheSampleTableUnshifted)
{
    test::TempDir tmp;
    const WorkDir dir(tmp.path());
    tmp.write("points.csv", "ID,Name,X,Y,MHW\r\n"
                            "1,\"Dijk;3, \"\"oost\"\"\",1015,2025,50\r\n"
                            "2,\"two\r\nlines\",1005,2005,40\r\n"
                            "3,plain,1035,2015,60\r\n");
    PointEditor editor;
    editor.open();
    // The delimiter is detected from the file, here a comma, so the quoted semicolon, comma and
    // doubled quotes must survive re-delimiting to semicolons.
    editor.read(tmp / "points.csv", bepaalsepFile(tmp / "points.csv").preselectedDelimiter(), false);
    test::RecordingFeedback fb;
    editor.ready(dir, fb);
    // X and Y are renamed XCOORD and YCOORD; only cells holding the delimiter, a quote or a line
    // break are quoted, with inner quotes doubled.
    EXPECT_EQ(test::readFile(tmp / "temp.csv"), "ID;Name;XCOORD;YCOORD;MHW;\r\n"
                                                "1;\"Dijk;3, \"\"oost\"\"\";1015;2025;50;\r\n"
                                                "2;\"two\r\nlines\";1005;2005;40;\r\n"
                                                "3;plain;1035;2015;60;\r\n");
    tmp.write("strata.asc", kStrata);
    CheckedGrids grids;
    ASSERT_TRUE(grids.check(dir, "strata.asc", "strata.asc", fb));
    SampleSet state;
    // This test writes no temp.txt, so the roles read here come from what ready wrote.
    SORTXY(dir, readTempTxt(dir), 1000, 2000, 10, state);
    ASSERT_EQ(state.NoXY, 3);
    sampleGrids(dir, grids.registry, grids.props, state, fb);
    std::vector<std::string> first;
    for (int c = 0; c < state.colCount(); ++c)
        first.push_back(state.cell(c, 1));
    EXPECT_EQ(first, (std::vector<std::string>{"  1015.00", "  2025.00", "1", "Dijk;3, \"oost\"", "1015", "2025", "50",
                                                "         1", "         1"}));
    // Record 3 at y 2015 sorts before record 2 at 2005, so row 3 is record 2, with its name
    // unquoted and its line break kept.
    EXPECT_EQ(state.cell(3, 3), "two\r\nlines");
    EXPECT_EQ(state.cell(state.roles[kMHW], 3), "40");
    const std::string data = test::readFile(tmp / "data.csv");
    EXPECT_NE(data.find(";1;\"Dijk;3, \"\"oost\"\"\";1015;2025;50;"), std::string::npos) << data;
    EXPECT_NE(data.find(";2;\"two\r\nlines\";1005;2005;40;"), std::string::npos) << data;
}

// Builds an ASCII grid whose cell in 1-based row r and column c holds r·100 + c, with 25 m cells
// from (155000, 463000).
std::string rowNumberedGrid(int ncols, int nrows, const char* nodata)
{
    std::string text = "ncols " + std::to_string(ncols) + "\r\nnrows " + std::to_string(nrows) +
                       "\r\nxllcorner 155000\r\nyllcorner 463000\r\ncellsize 25\r\nNODATA_value " +
                       nodata + "\r\n";
    for (int r = 1; r <= nrows; ++r) {
        for (int c = 1; c <= ncols; ++c)
            text += std::to_string(r * 100 + c) + " ";
        text += "\r\n";
    }
    return text;
}

TEST(Sampling, WorkedExampleReadsColumnTwoOfRowFortyOne)
{
    test::TempDir tmp;
    const WorkDir dir(tmp.path());
    // The last two lines put X in column 0 and Y in column 1 of temp.csv.
    tmp.write("temp.txt", "-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n0\r\n1\r\n");
    tmp.write("temp.csv", "XCOORD;YCOORD;\r\n155030;463990;\r\n");
    tmp.write("g.asc", rowNumberedGrid(4, 80, "-9999"));
    SampleSet table;
    ASSERT_EQ(SORTXY(dir, readTempTxt(dir), 155000, 463000, 25, table), 1);
    // 155030 lies 30 m east of xll; floor(30 / 25) = 1 gives the centre 155000 + 37.5. In the same
    // way 990 / 25 = 39.6 gives 463987.5.
    EXPECT_EQ(table.cell(0, 1), "155037.50");
    EXPECT_EQ(table.cell(1, 1), "463987.50");
    AsciiGridSampler sampler(tmp / "g.asc", GridHeader{4, 80, 155000, 463000, 25, -9999});
    EXPECT_EQ(sampler.cellType(), 1);
    // The top is 463000 + 80·25 = 465000, and (465000 − 463987.5) / 25 = 40.5 gives row index 40
    // (row 41). Column index 1 is column 2, so the cell holds 4102.
    EXPECT_EQ(sampler.lookup(155037.5, 463987.5), 4102.0);
    EXPECT_EQ(sampler.lookup(155037.5, 463987.5), 4102.0);  // same cell: nothing read
    // (465000 − 463012.5) / 25 = 79.5 gives the last row, 80, and x offset 87.5 / 25 = 3.5 gives
    // column 4, so the cell holds 8004.
    EXPECT_EQ(sampler.lookup(155087.5, 463012.5), 8004.0);
    EXPECT_EQ(sampler.lookup(155087.5, 462987.5), MissingValueCode);  // past the last row
}

TEST(Sampling, NodataZeroMarksNothingMissing)
{
    test::TempDir tmp;
    tmp.write("z.asc", "ncols 2\r\nnrows 1\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 1\r\n"
                       "NODATA_value 0\r\n0 -9995\r\n");
    // NODATA_value 0 must not make a real 0 or a value near -9999 read as missing.
    AsciiGridSampler sampler(tmp / "z.asc", GridHeader{2, 1, 0, 0, 1, 0});
    const double z = sampler.lookup(0.5, 0.5);
    EXPECT_EQ(z, 0.0);
    // Cell type 1 prints as a whole number right-aligned in ten places, and type 2, at 362, with
    // three decimals.
    EXPECT_EQ(sampledText(z, sampler.cellType()), "         0");
    EXPECT_EQ(sampler.lookup(1.5, 0.5), -9995.0);
    EXPECT_EQ(sampledText(1.5, 2), "     1.500");
    EXPECT_EQ(sampledText(MissingValueCode, 2), "missing");
}


// A point is on the grid when it lies in [xll, xll + ncols·cs) × [yll, yll +
// nrows·cs); every point outside, in whichever direction, is missing.
struct EdgeCase {
    const char* name;
    const char* x;
    const char* y;
    const char* strata;  // the sampled text
};

class GridEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(GridEdge, PointsOutsideTheHalfOpenExtentAreMissing)
{
    test::TempDir tmp;
    const WorkDir dir(tmp.path());
    // MHW is column 2, X column 0 and Y column 1 of temp.csv.
    tmp.write("temp.txt", "2\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n0\r\n1\r\n");
    tmp.write("temp.csv", std::string("XCOORD;YCOORD;MHW;\r\n") + GetParam().x + ";" + GetParam().y + ";40;\r\n");
    // Every cell holds 10 × its row + its column.
    tmp.write("strata.asc", "ncols 4\r\nnrows 3\r\nxllcorner 1000\r\nyllcorner 2000\r\ncellsize 10\r\n"
                            "NODATA_value -9999\r\n11 12 13 14\r\n21 22 23 24\r\n31 32 33 34\r\n");
    test::RecordingFeedback fb;
    CheckedGrids grids;
    // The strata grid is attached in both slots, so both sampled columns must give the same text.
    ASSERT_TRUE(grids.check(dir, "strata.asc", "strata.asc", fb));
    SampleSet state;
    SORTXY(dir, readTempTxt(dir), 1000, 2000, 10, state);
    sampleGrids(dir, grids.registry, grids.props, state, fb);
    // Sampled values are right-aligned in ten places, so they pass through toskim2 before being
    // compared with the bare expected text.
    EXPECT_EQ(toskim2(state.cell(state.FirstSampledColumn, 1)), GetParam().strata);
    EXPECT_EQ(toskim2(state.cell(state.FirstSampledColumn + 1, 1)), GetParam().strata);
}

void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

// For example, SouthWestCorner (1000, 2000) lies in the bottom row and first column, which holds
// 31, while 1040 east or 2030 north is already outside.
INSTANTIATE_TEST_SUITE_P(
    Points, GridEdge,
    ::testing::Values(EdgeCase{"WestEdgeIsInside", "1000", "2015", "21"},
                      EdgeCase{"JustWestIsMissing", "999.99", "2015", "missing"},
                      EdgeCase{"HalfACellWestIsMissing", "995", "2015", "missing"},
                      EdgeCase{"TwoCellsWestIsMissing", "985", "2015", "missing"},
                      EdgeCase{"SouthEdgeIsInside", "1015", "2000", "32"},
                      EdgeCase{"JustSouthIsMissing", "1015", "1999.99", "missing"},
                      EdgeCase{"HalfACellSouthIsMissing", "1015", "1995", "missing"},
                      EdgeCase{"JustInsideEast", "1039.99", "2015", "24"},
                      EdgeCase{"EastEdgeIsMissing", "1040", "2015", "missing"},
                      EdgeCase{"JustInsideNorth", "1015", "2029.99", "12"},
                      EdgeCase{"NorthEdgeIsMissing", "1015", "2030", "missing"},
                      EdgeCase{"SouthWestCorner", "1000", "2000", "31"},
                      EdgeCase{"OutsideSouthWest", "999", "1999", "missing"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvar
