/*
 * Exercises PointEditor on small semicolon tables and checks the table, the state flags and the
 * files it writes. Each case starts from editorWith, then calls editing steps: records and
 * columns, comma replacement, sign flips, square root or square of sd columns, missing codes, role
 * proposals, ready and the sign check. The editor's marks and state fields record what was done,
 * and open() clears what a new load must not inherit. RecordingFeedback collects the messages so
 * their exact text can be compared.
 */
#include "pointdata/point_editor.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tolvar {
namespace {

// The order is open first, then the table is read into e.data, then vulboxen; every case starts
// from the state this sequence leaves.
PointEditor editorWith(const std::string& text)
{
    PointEditor e;
    e.open();
    std::istringstream in(text);
    vulgrid(in, ';', false, e.data);
    e.vulboxen();
    return e;
}

TEST(PointEditor, RecordsAndColumnsAreAddedAndDeleted)
{
    // data.cell takes the column first and then the row: cell(1, 2) is column MHW of row 2.
    // addRecord puts its row at index 1, so the old row "1;40" moves down to row 2.
    PointEditor e = editorWith("Nr;MHW\r\n1;40\r\n2;50\r\n");
    // Both marks are set beforehand so the check below shows that adding a record clears them.
    e.marks.commasReplaced = e.marks.saved = true;
    e.addRecord();
    EXPECT_EQ(e.data.rowCount(), 4);
    EXPECT_EQ(e.data.row(1), (std::vector<std::string>{"ExtraPiezometer", "missing"}));
    EXPECT_EQ(e.data.cell(1, 2), "40");
    EXPECT_TRUE(e.state.RecordsAdded);
    EXPECT_FALSE(e.marks.commasReplaced || e.marks.saved);

    // Row 2 is "1;40" at this point, so the row with "50" moves up into row 2's place.
    e.deleteRecord(2);
    EXPECT_EQ(e.data.rowCount(), 3);
    EXPECT_EQ(e.data.cell(1, 2), "50");
    EXPECT_TRUE(e.state.RecordsDeleted);
    e.deleteRecord(0);  // the title row stays
    EXPECT_EQ(e.data.cell(0, 0), "Nr");

    // Added columns go to the right and are titled data1, data2; every other row gets "missing",
    // and listItems grows with them: 2 + 2 = 4.
    e.addColumn();
    e.addColumn();
    EXPECT_EQ(e.data.cell(2, 0), "data1");
    EXPECT_EQ(e.data.cell(3, 0), "data2");
    EXPECT_EQ(e.data.cell(3, 1), "missing");
    EXPECT_EQ(e.listItems.size(), 4u);
    // Deleting column 0 drops "Nr", so "MHW" becomes the first title.
    e.deleteColumn(0);
    EXPECT_EQ(e.data.cell(0, 0), "MHW");
    EXPECT_TRUE(e.state.ColumnsAdded && e.state.ColumnsDeleted);

    e.open();  // a new opening numbers added columns from 1 again
    EXPECT_FALSE(e.state.ColumnsAdded);
    e.addColumn();
    // After the delete there are three columns, so the next one lands at column 3 and is titled
    // "data1" again.
    EXPECT_EQ(e.data.cell(3, 0), "data1");
}

TEST(PointEditor, CommasSignAndSave)
{
    test::TempDir tmp;
    test::RecordingFeedback fb;
    // Every comma is replaced, not just one per cell, and in any cell, numeric or not.
    PointEditor e = editorWith("Nr;MHW\r\nP,1;1,234,5\r\nP2;0,45\r\n");
    e.delimiter = ';';
    e.replaceCommas();
    EXPECT_EQ(e.data.cell(1, 1), "1.234.5");
    EXPECT_EQ(e.data.cell(0, 1), "P.1");
    EXPECT_TRUE(e.marks.commasReplaced);

    // A cell that reads as a number is negated and written 10 wide with 4 decimals, so 0,45 (now
    // 0.45) becomes "   -0.4500". The title and "1.234.5" keep their text.
    e.multiplyColumnByMinusOne(1);
    EXPECT_EQ(e.data.cell(1, 1), "1.234.5");      // not a number
    EXPECT_EQ(e.data.cell(1, 2), "   -0.4500");
    EXPECT_EQ(e.data.cell(1, 0), "MHW");
    EXPECT_TRUE(e.marks.signFlipped);

    // Each cell is followed by the delimiter, the last one included, and each line ends in CRLF.
    e.saveToFile(WorkDir(tmp.path()), fb);
    EXPECT_EQ(test::readFile(tmp / "PointMxW Saved.csv"),
              "Nr;MHW;\r\nP.1;1.234.5;\r\nP2;   -0.4500;\r\n");
    EXPECT_EQ(fb.messages, (std::vector<std::string>{"Current data set written to <PointMxW Saved.csv>"}));
    EXPECT_TRUE(e.marks.saved);
    // A second flip of the same column restores the positive value in the same 10-wide format.
    e.MaalMin1(1);
    EXPECT_EQ(e.data.cell(1, 2), "    0.4500");
}

TEST(PointEditor, SquareRootAndSquareOfAnSdColumnAlternate)
{
    test::RecordingFeedback fb;
    // The sd role is filled from the "sdMHW" title; each sd conversion works only on the column in
    // that role.
    PointEditor e = editorWith("Nr;MHW;sdMHW\r\n1;40;4\r\n2;50;-1\r\n3;60;missing\r\n");
    ASSERT_EQ(e.roleTexts[kSDMHW], "sdMHW");
    // Only 4 has a square root; -1 and "missing" stay as they are. Results are 8 wide with 3
    // decimals. Index 0 of the enabled flags belongs to MHW, and the flags change so the next
    // conversion for MHW is the square.
    e.squareRootSd(Mxw::MHW, fb);
    EXPECT_EQ(e.data.cell(2, 1), "   2.000");
    EXPECT_EQ(e.data.cell(2, 2), "-1");
    EXPECT_EQ(e.data.cell(2, 3), "missing");
    EXPECT_EQ(fb.messages.back(), "Negative numbers and/or words not converted!");
    EXPECT_FALSE(e.state.sqrtEnabled[0]);
    EXPECT_TRUE(e.state.squareEnabled[0]);

    PointEditor s = editorWith("Nr;MHW;sdMHW\r\n1;40;4\r\n2;50;-1\r\n3;60;missing\r\n");
    // Squaring takes negatives too (-1 gives 1.000), so only the word stays and the message is a
    // different one.
    s.squareSd(Mxw::MHW, fb);
    EXPECT_EQ(s.data.cell(2, 1), "  16.000");
    EXPECT_EQ(s.data.cell(2, 2), "   1.000");
    EXPECT_EQ(fb.messages.back(), "Only numbers converted!");
    EXPECT_FALSE(s.state.squareEnabled[0]);
    EXPECT_TRUE(s.state.sqrtEnabled[0]);

    const std::size_t before = fb.messages.size();
    s.squareRootSd(Mxw::MSW, fb);  // no sdMSW column: nothing converted, nothing said
    EXPECT_EQ(fb.messages.size(), before);
}

// A number code matches every cell that holds the same number, however it is
// written; a word code, and a cell that is no number, match as text.
struct CodeCase {
    // Label the case gets in test names and in failure output (see PrintTo).
    const char* name;
    const char* code;
    const char* cell;
    // Whether the cell counts as holding the missing code.
    bool held;
};

class MissingCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(MissingCode, MatchesNumbersByValueAndWordsByText)
{
    EXPECT_EQ(holdsMissingCode(GetParam().cell, GetParam().code), GetParam().held);
}

// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cells, MissingCode,
    ::testing::Values(CodeCase{"SameText", "-9999", "-9999", true},
                      CodeCase{"OneDecimal", "-9999", "-9999.0", true},
                      CodeCase{"Exponent", "-9999", "-9.999000E+03", true},
                      CodeCase{"LeadingBlank", "-9999", " -9999", true},
                      CodeCase{"TrailingBlank", "-9999", "-9999 ", true},
                      CodeCase{"CodeWithDecimals", "-9999.00", "-9999", true},
                      CodeCase{"CodeWithBlanks", " -9999 ", "-9999", true},
                      CodeCase{"OtherNumber", "-9999", "-9998.9", false},
                      CodeCase{"PositiveTwin", "-9999", "9999", false},
                      CodeCase{"NumberInText", "-9999", "-9999x", false},
                      CodeCase{"Word", "n.a.", "n.a.", true},
                      CodeCase{"WordOtherCase", "n.a.", "N.A.", false},
                      CodeCase{"WordAgainstNumber", "n.a.", "0", false},
                      CodeCase{"EmptyCodeEmptyCell", "", "", true},
                      CodeCase{"EmptyCodeBlankCell", "", "  ", false},
                      CodeCase{"DecimalComma", "-9999", "-9999,0", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointEditor, MissingCodeIsReplacedAndCountedPerColumn)
{
    // Row 1 matches by text, by value and by exponent form; " -9999" matches despite its blank;
    // the empty cell in row 2 does not match "-9999".
    PointEditor e = editorWith("Nr;MHW;MLW\r\n-9999;-9999;-9.999000E+03\r\n2; -9999;\r\n3;40;-9999.0\r\n");
    EXPECT_TRUE(e.missingCodePending());
    e.applyMissingCode();
    EXPECT_EQ(e.data.row(1), (std::vector<std::string>{"missing", "missing", "missing"}));
    EXPECT_EQ(e.data.row(2), (std::vector<std::string>{"2", "missing", ""}));
    EXPECT_EQ(e.data.row(3), (std::vector<std::string>{"3", "40", "missing"}));
    EXPECT_EQ(e.state.missingCode, "");
    EXPECT_FALSE(e.missingCodePending());
    e.applyMissingCode();  // an empty code now marks the empty cells
    EXPECT_EQ(e.data.cell(2, 2), "missing");
    EXPECT_EQ(e.data.cell(0, 0), "Nr");
    // The log keeps one entry per application, even one that replaced nothing. Each entry lists
    // only columns with at least one replacement, with their counts: under "-9999", Nr had 1, MHW
    // 2 (rows 1 and 2) and MLW 2 (rows 1 and 3).
    e.state.missingCode = "-8888";
    e.applyMissingCode();
    ASSERT_EQ(e.state.missingApplied.size(), 3u);
    EXPECT_EQ(e.state.missingApplied[0].code, "-9999");
    EXPECT_EQ(e.state.missingApplied[0].columns,
              (std::vector<std::pair<std::string, int>>{{"Nr", 1}, {"MHW", 2}, {"MLW", 2}}));
    EXPECT_EQ(e.state.missingApplied[1].code, "");
    EXPECT_EQ(e.state.missingApplied[1].columns, (std::vector<std::pair<std::string, int>>{{"MLW", 1}}));
    EXPECT_TRUE(e.state.missingApplied[2].columns.empty());
    // A new opening empties the log.
    e.open();
    EXPECT_TRUE(e.state.missingApplied.empty());
}

TEST(PointEditor, ProposalTakesTheLeftmostMatchingTitle)
{
    // There is no MSW title, so that role stays empty; "Gebied" is proposed for STRATA.
    PointEditor e = editorWith("Piezometer;XCOORD;YCOORD;MHW;sdMHW;MLW;Gebied\r\n");
    EXPECT_EQ(e.roleTexts[kMHW], "MHW");
    EXPECT_EQ(e.roleTexts[kSDMHW], "sdMHW");
    EXPECT_EQ(e.roleTexts[kMSW], "");
    EXPECT_EQ(e.roleTexts[kMLW], "MLW");
    EXPECT_EQ(e.roleTexts[kSTRATA], "Gebied");
    EXPECT_EQ(e.roleTexts[kX], "XCOORD");
    EXPECT_EQ(e.roleTexts[kY], "YCOORD");
    // "sdMHW" is the leftmost title that matches the MHW role, so it takes that role ahead of
    // "MHW".
    PointEditor sdFirst = editorWith("sdMHW;MHW\r\n");
    EXPECT_EQ(sdFirst.roleTexts[kMHW], "sdMHW");

    // A typed role text does not survive a key press in the table.
    sdFirst.roleTexts[kMHW] = "typed";
    sdFirst.keyPressed();  // a key in the table renews the proposal
    EXPECT_EQ(sdFirst.roleTexts[kMHW], "sdMHW");
}

TEST(PointEditor, ReadyWritesBothWorkingFiles)
{
    test::TempDir tmp;
    test::RecordingFeedback fb;
    // temp.txt gets one line per role in the order MHW, sdMHW, MSW, SDMSW, MLW, SDMLW, STRATA, X,
    // Y: the column index and title, or -1 and "no ... found". temp.csv is the table written out,
    // where the sd value -0.05 appears as "missing". The same change is made in the table itself.
    PointEditor e = editorWith(
        "Piezometer;XCOORD;YCOORD;MHW;sdMHW;MLW;MLW\r\nP1;155030;463990;40;-0.05;120;121\r\n"
        "P2;155100;463800; 55;3;missing;130\r\n");
    const PointColumns columns = e.ready(WorkDir(tmp.path()), fb);
    EXPECT_EQ(columns[kMLW], 6);  // two equal titles: the rightmost
    EXPECT_EQ(test::readFile(tmp / "temp.txt"),
              "3 MHW\r\n4 sdMHW\r\n-1 no MSW found\r\n-1 no SDMSW found\r\n6 MLW\r\n"
              "-1 no SDMLW found\r\n-1 no STRATA found\r\n1 XCOORD\r\n2 YCOORD\r\n");
    EXPECT_EQ(test::readFile(tmp / "temp.csv"),
              "Piezometer;XCOORD;YCOORD;MHW;sdMHW;MLW;MLW;\r\n"
              "P1;155030;463990;40;missing;120;121;\r\n"
              "P2;155100;463800; 55;3;missing;130;\r\n");
    EXPECT_EQ(e.data.cell(4, 1), "missing");
    EXPECT_TRUE(fb.messages.empty());
    // readTempTxt reads temp.txt back into the same per-role column indices.
    EXPECT_EQ(readTempTxt(WorkDir(tmp.path()))[kY], 2);

    // Empty role texts never match STRATA, X or Y, even an empty title.
    PointEditor blank = editorWith("A;MHW\r\n1;2\r\n");
    // Column 0's title is blanked, so an empty role text can match it. The MHW role does match it
    // (index 0), but STRATA and X do not.
    blank.data.cell(0, 0) = "";
    blank.roleTexts.fill("");
    const PointColumns none = blank.ready(WorkDir(tmp.path()), fb);
    EXPECT_EQ(none[kX], -1);
    EXPECT_EQ(none[kSTRATA], -1);
    EXPECT_EQ(none[kMHW], 0);
}

TEST(PointEditor, SignCheckFlipsMostlyNegativeMxw)
{
    // Ten rows: MHW is negative in rows 1 to 7 and MSW in rows 1 to 8.
    std::string seven = "Nr;MHW;MSW\r\n";
    for (int i = 1; i <= 10; ++i)
        seven += std::to_string(i) + ";" + (i <= 7 ? "-" : "") + "0.45;" + (i <= 8 ? "-" : "") +
                 "1.2\r\n";
    PointEditor e = editorWith(seven);
    test::RecordingFeedback fb;
    PointColumns columns;
    columns[kMHW] = 1;
    columns[kMSW] = 2;
    EXPECT_EQ(e.CheckAdaptSign(columns, fb), (std::vector<Mxw>{Mxw::MSW}));  // L = 7: 7 no, 8 yes
    ASSERT_EQ(fb.messages.size(), 1u);
    EXPECT_EQ(fb.messages[0],
              "More than 2/3 of MSW is less than 0\r\n"
              "Water table depths below surface must be positive values;\r\n"
              "therefore all abovementioned MxW will be multiplied by -1\r\n"
              "Consider recoding missing data (example: -9999 becomes +9999!).");
    // Only the flipped MSW column is rewritten, 10 wide with 4 decimals; MHW keeps its original
    // text.
    EXPECT_EQ(e.data.cell(2, 1), "    1.2000");
    EXPECT_EQ(e.data.cell(2, 10), "   -1.2000");
    EXPECT_EQ(e.data.cell(1, 1), "-0.45");
}

TEST(ReCheck, WeightingNeedsAnSdColumnForEveryCheckedMxw)
{
    // The first argument says which of the three MxW are checked, the second gives their sd
    // columns (-1 for none). The result is true only when at least one is checked and each checked
    // one has an sd column.
    EXPECT_FALSE(ReCheck({false, false, false}, {1, 2, 3}));
    EXPECT_TRUE(ReCheck({true, false, false}, {4, -1, -1}));
    EXPECT_FALSE(ReCheck({true, false, true}, {4, -1, -1}));
    EXPECT_TRUE(ReCheck({true, true, true}, {1, 2, 3}));
}

}  // namespace
}  // namespace tolvar
