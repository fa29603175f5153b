/*
 * Tests the reading of delimited point files into a PointDataSet: choosing a delimiter from the
 * title line, splitting and quoting fields, renaming coordinate titles, decoding files that start
 * with a byte-order mark, and writing tables that read back unchanged. Delimiter choice feeds the
 * reading step, as the export cases chain bepaalsepFile into vulgridFile with the preselected
 * delimiter. Local helpers build UTF-16 bytes and cut a whole text into records through repeated
 * parseRecord calls, so single-record parsing can be checked across many records.
 */
#include "common/fields.h"
#include "common/io_error.h"
#include "common/text_file.h"
#include "pointdata/point_data_set.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tolvar {
namespace {

// Text as UTF-16 with its byte-order mark.
std::string utf16(std::u16string_view text, bool bigEndian)
{
    // The mark comes first in the chosen byte order, so a reader can tell which order follows.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        // Each 16-bit unit is split into high and low bytes; little-endian writes the low byte
        // first.
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Every record of a text; an empty text has none, and a line end at the
// very end closes the last record (a second one adds an empty record).
std::vector<std::vector<std::string>> parseRecords(std::string_view text, char delimiter, bool collapse = false)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    for (std::size_t pos = 0; pos < text.size();)
        records.push_back((pos = parseRecord(text, pos, delimiter, collapse, fields), fields));
    return records;
}

// candidates lists each expected delimiter with its count in the order first seen; preselected is
// the index of the proposed one, or -1 when there is none.
struct SepCase {
    const char* name;
    const char* title;
    std::vector<std::pair<char, int>> candidates;
    int preselected;
};

class Bepaalsep : public ::testing::TestWithParam<SepCase> {};

TEST_P(Bepaalsep, FindsCandidatesInOrderAndPreselectsTheMostFrequent)
{
    const SepCase& c = GetParam();
    const DelimiterChoice choice = bepaalsep(c.title);
    std::vector<std::pair<char, int>> got;
    for (const auto& d : choice.candidates)
        got.emplace_back(d.c, d.count);
    EXPECT_EQ(got, c.candidates);
    EXPECT_EQ(choice.preselected, c.preselected);
}

// gtest prints a parameter through PrintTo, so failure messages show the case name instead of the
// struct's raw bytes.
void PrintTo(const SepCase& c, std::ostream* os)
{
    *os << c.name;
}

// Ties go to the earliest candidate, and a later one is preselected only with a strictly higher
// count, as in "a b;c;d;e", where three semicolons beat one blank.
INSTANTIATE_TEST_SUITE_P(
    Titles, Bepaalsep,
    ::testing::Values(
        SepCase{"Semicolon", "Piezometer;X;Y;MHW;MSW;MLW", {{';', 5}}, 0},
        SepCase{"Tab", "Nr\tX.rd\tY.rd\tMHW", {{'\t', 3}}, 0},
        SepCase{"TiesGoToTheFirst", "Nr, X-coord, Y-coord", {{',', 2}, {' ', 2}, {'-', 2}}, 0},
        SepCase{"LaterNeedsStrictlyMore", "a b;c;d;e", {{' ', 1}, {';', 3}}, 1},
        SepCase{"QuotesAndPointsAreNoCandidates", "\"id\";'x.y'", {{';', 1}}, 0},
        SepCase{"NoCandidate", "Piezometer", {}, -1},
        // A delimiter inside a quoted title is no candidate count.
        SepCase{"QuotedTitlesHoldNoCandidates", "\"X, RD\";\"Y, RD\";\"MHW (cm)\"", {{';', 2}}, 0},
        SepCase{"EveryTitleQuoted", "\"Nr\",\"X\",\"Y\",\"MHW\"", {{',', 3}}, 0},
        SepCase{"DoubledQuoteInATitle", "\"a \"\"b;c\"\"\";d;e", {{';', 2}}, 0},
        SepCase{"QuotedTitleAfterABlank", "Nr \"a;b\" c", {{' ', 2}}, 0},
        SepCase{"QuoteAfterADigitIsACharacter", "Dia 2\";X;Y", {{' ', 1}, {';', 2}}, 1},
        SepCase{"UnclosedQuoteIsACharacter", "\"Nr;X;Y", {{';', 2}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bepaalsep, KeepsTheFirstTwentyCandidates)
{
    // The first twenty distinct punctuation characters end at '[', so ']', '^' and '_' are dropped
    // even though each occurs once like the rest.
    const DelimiterChoice choice = bepaalsep("a!b#c$d%e&f(g)h*i+j,k-l/m:n;o<p=q>r?s@t[u]v^w_x");
    EXPECT_EQ(choice.candidates.size(), 20u);
    EXPECT_EQ(choice.candidates.front().c, '!');
    EXPECT_EQ(choice.candidates.back().c, '[');
    // With no candidate the proposed delimiter is kNoDelimiter.
    EXPECT_EQ(bepaalsep("Piezometer").preselectedDelimiter(), kNoDelimiter);
    EXPECT_EQ(delimiterItemText(' '), "space");
    EXPECT_EQ(delimiterItemText('\t'), "tab-sign");
    EXPECT_EQ(delimiterItemText(';'), ";");
    EXPECT_EQ(delimiterGroupHeight(3), 76);
}

TEST(Leesveld, SplitsWithoutTrimming)
{
    // Fields are not trimmed, except that a field of one blank reads as empty; a trailing
    // delimiter gives an empty last field.
    EXPECT_EQ(splitFields("a; ;  ;q\";", ';'), (std::vector<std::string>{"a", "", "  ", "q\"", ""}));
    // Field numbers count from 1, and a number past the last field gives an empty string.
    EXPECT_EQ(leesveld(2, "a;b;c", ';'), "b");
    EXPECT_EQ(leesveld(3, "a;b;c", ';'), "c");
    EXPECT_EQ(leesveld(5, "a;b;c", ';'), "");
    EXPECT_EQ(leesveld(1, "", ';'), "");
    EXPECT_EQ(leesveld(2, "\"a;b\";c", ';'), "c");
    // Counting stops at the first empty field, so "a;b;;c" counts 2.
    EXPECT_EQ(countLeadingFields("a;b;;c", ';'), 2);
    // Without a delimiter the whole line is one field.
    EXPECT_EQ(leesveld(1, "whole;line", kNoDelimiter), "whole;line");
}

// Delimited text as spreadsheets write it: quoted fields hold delimiters,
// doubled quotes and line breaks, for every delimiter; a quote that does not
// open a field is an ordinary character.
struct QuotedCase {
    const char* name;
    const char* text;
    char delimiter;
    // When set, runs of the delimiter outside quotes are read as one.
    bool collapse;
    std::vector<std::vector<std::string>> records;
};

class QuotedFields : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedFields, ReadAsTheSpreadsheetMeantThem)
{
    EXPECT_EQ(parseRecords(GetParam().text, GetParam().delimiter, GetParam().collapse), GetParam().records);
}

void PrintTo(const QuotedCase& c, std::ostream* os)
{
    *os << c.name;
}

using Records = std::vector<std::vector<std::string>>;
// A quote opens a field only at its very start, so a blank before it or a quote in mid-field is
// ordinary; text after a closing quote joins the field, a quoted single blank still reads as
// empty, an unclosed quote is a character, and a lone carriage return ends a record like a line
// end.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedFields,
    ::testing::Values(
        QuotedCase{"DelimiterInQuotes", "\"Dijk;3\";40;\r\n", ';', false, Records{{"Dijk;3", "40", ""}}},
        QuotedCase{"EveryFieldQuoted", "\"Nr\",\"X\"\n\"1\",\"155030\"\n", ',', false,
                   Records{{"Nr", "X"}, {"1", "155030"}}},
        QuotedCase{"DecimalCommaInQuotes", "1,\"155030,5\",\"40,1\"\r\n", ',', false,
                   Records{{"1", "155030,5", "40,1"}}},
        QuotedCase{"DoubledQuotes", "1;\"Pipe 2\"\" wide\";\"\"\"\"\r\n", ';', false,
                   Records{{"1", "Pipe 2\" wide", "\""}}},
        QuotedCase{"LineBreakInQuotes", "1;\"two\r\nlines\";40\r\n2;\"a\nb\";50", ';', false,
                   Records{{"1", "two\r\nlines", "40"}, {"2", "a\nb", "50"}}},
        QuotedCase{"Tab", "1\t\"a\tb\"\t3\r\n", '\t', false, Records{{"1", "a\tb", "3"}}},
        QuotedCase{"SpaceCollapsed", "1   \"Van  Dam\"  40\r\n", ' ', true, Records{{"1", "Van  Dam", "40"}}},
        QuotedCase{"CollapseOnlyOutsideQuotes", "a;;\"b;;c\";;d\r\n", ';', true, Records{{"a", "b;;c", "d"}}},
        QuotedCase{"LoneQuoteInAField", "1;Pipe 2\" wide;x\"y\"\r\n", ';', false,
                   Records{{"1", "Pipe 2\" wide", "x\"y\""}}},
        QuotedCase{"BlankBeforeTheQuote", "1; \"a;b\"\r\n", ';', false, Records{{"1", " \"a", "b\""}}},
        QuotedCase{"TextAfterTheClosingQuote", "\"ab\"cd;x\r\n", ';', false, Records{{"abcd", "x"}}},
        QuotedCase{"QuotedBlankIsEmpty", "\" \";\"  \";\"\"\r\n", ';', false, Records{{"", "  ", ""}}},
        QuotedCase{"UnclosedQuoteIsACharacter", "1;\"open;40\r\n2;b;50\r\n", ';', false,
                   Records{{"1", "\"open", "40"}, {"2", "b", "50"}}},
        QuotedCase{"EmptyLastRecord", "a;b\r\n\r\n", ';', false, Records{{"a", "b"}, {""}}},
        QuotedCase{"LoneCarriageReturns", "a;\"b\rc\"\rd", ';', false, Records{{"a", "b\rc"}, {"d"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where no quote occurs, records are the lines and fields are cut at every
// delimiter, exactly as before quotes were read.
TEST(QuotedFields, WithoutQuotesRecordsAreTheLines)
{
    // The alphabet has no double quote, so every random text takes the unquoted path; the
    // apostrophe checks that single quotes stay ordinary.
    const char alphabet[] = {'a', '1', ' ', ';', ',', '\t', '\r', '\n', '.', '\''};
    std::uint32_t seed = 7;
    // 300 texts of up to 39 characters from a fixed seed, so a failure repeats with the same text.
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // The length comes from the seed left by the previous text, before this text advances it.
        const int length = static_cast<int>(seed % 40);
        for (int i = 0; i < length; ++i) {
            // A linear congruential step, whose upper bits pick the character on the next line.
            seed = seed * 1664525u + 1013904223u;
            text += alphabet[(seed >> 16) % sizeof alphabet];
        }
        for (const char delimiter : {';', ',', ' ', '\t'})
            for (const bool collapse : {false, true}) {
                std::istringstream in(text);
                Records expected;
                // Expected records come from readAllLines, with each line split on its own at
                // every delimiter.
                for (std::string line : readAllLines(in)) {
                    if (collapse)  // as long as two delimiters stand together, one goes
                        for (std::size_t at; (at = line.find(std::string(2, delimiter))) != std::string::npos;)
                            line.erase(at, 1);
                    std::vector<std::string> fields;
                    std::size_t from = 0;
                    for (std::size_t cut; (cut = line.find(delimiter, from)) != std::string::npos; from = cut + 1)
                        fields.push_back(line.substr(from, cut - from));
                    fields.push_back(line.substr(from));
                    // Single-blank fields are cleared, as the reader does.
                    for (std::string& f : fields)
                        if (f == " ")
                            f.clear();
                    expected.push_back(fields);
                }
                EXPECT_EQ(parseRecords(text, delimiter, collapse), expected) << "\"" << text << "\"";
            }
    }
}

// A cell holding the delimiter, a quote or a line break is written quoted and
// reads back whole; every other cell is written as it stands.
TEST(QuotedFields, WrittenCellsReadBackWhole)
{
    // Each cell exercises one quoting rule: the delimiter, a quote, a line break, a comma that
    // matters only for ',', and blanks that never force quotes.
    const std::vector<std::string> cells = {"plain", "Dijk;3", "Pipe 2\" wide", "\"", "two\r\nlines", "a,b", " x "};
    EXPECT_EQ(delimitedLine(cells, ';'),
              "plain;\"Dijk;3\";\"Pipe 2\"\" wide\";\"\"\"\";\"two\r\nlines\";a,b; x ;");
    EXPECT_EQ(delimitedLine(cells, ','),
              "plain,Dijk;3,\"Pipe 2\"\" wide\",\"\"\"\",\"two\r\nlines\",\"a,b\", x ,");
    for (const char delimiter : {';', ',', '\t'}) {
        std::vector<std::string> back;
        parseRecord(delimitedLine(cells, delimiter), 0, delimiter, false, back);
        back.pop_back();  // the field after the last delimiter
        EXPECT_EQ(back, cells) << int{delimiter};
    }
}

// Reads a whole table from text held in memory.
PointDataSet read(const std::string& text, char delimiter, bool collapse = false)
{
    std::istringstream in(text);
    PointDataSet data;
    vulgrid(in, delimiter, collapse, data);
    return data;
}

TEST(Vulgrid, ColumnsStopAtTheFirstEmptyTitle)
{
    // Titles "x" and "X_RD" both become XCOORD, and the empty fourth title ends the columns, so
    // MHW is not read.
    const PointDataSet data = read("Nr;x;X_RD;;MHW\r\n1;2;3;4;5\r\n", ';');
    EXPECT_EQ(data.colCount(), 3);
    EXPECT_EQ(data.cell(1, 0), "XCOORD");
    EXPECT_EQ(data.cell(2, 0), "XCOORD");
    EXPECT_EQ(data.cell(2, 1), "3");
    // With collapse the doubled delimiters merge, so no empty title stops the columns and three
    // remain.
    const PointDataSet collapsed = read("Nr;;x;;MHW\r\n1;;2;;3\r\n", ';', true);
    EXPECT_EQ(collapsed.colCount(), 3);
    EXPECT_EQ(collapsed.cell(2, 1), "3");
}

TEST(Vulgrid, RecordsShortLongAndEmpty)
{
    // The title is followed by a short record, a long one, a single blank and an empty line, and
    // each of these is a row.
    const PointDataSet data = read("Nr;Year;Xcoord;MHW\r\n1;2\r\n1;2;3;4;5\r\n \r\n\r\n", ';');
    EXPECT_EQ(data.colCount(), 4);
    EXPECT_EQ(data.rowCount(), 5);  // the empty last line is a record
    // "Year" reads as YCOORD, as the test expects.
    EXPECT_EQ(data.cell(1, 0), "YCOORD");
    EXPECT_EQ(data.cell(2, 0), "XCOORD");
    // The short record is padded with empty cells.
    EXPECT_EQ(data.cell(2, 1), "");
    // The long record keeps its first four fields in the four columns.
    EXPECT_EQ(data.cell(3, 2), "4");
    EXPECT_EQ(data.cell(0, 3), "");  // a single blank reads as empty
    EXPECT_EQ(data.cell(0, 4), "");

    const PointDataSet titleOnly = read("Nr;MHW\r\n", ';');
    // A title line alone still gives a table of two rows.
    EXPECT_EQ(titleOnly.rowCount(), 2);
    const PointDataSet whole = read("Piezometer\r\nP1;x\r\n", kNoDelimiter);
    EXPECT_EQ(whole.colCount(), 1);
    // Without a delimiter each line is one cell, semicolons included.
    EXPECT_EQ(whole.cell(0, 1), "P1;x");
}

TEST(Vulgrid, LabelTextIsShortenedFromEightyCharacters)
{
    const std::string prefix = "Read piezometer data from ";
    // 26 characters of prefix plus 53 make 79, which is shown whole.
    const std::string name79(79 - prefix.size(), 'a');
    EXPECT_EQ(readLabelText(name79), prefix + name79);
    // 54 characters make the text 80 long; it is shortened to its first 34 characters, "..." and
    // its last 43, again 80 in all.
    const std::string name80 = std::string(40, 'b') + std::string(14, 'c');
    const std::string shown = readLabelText(name80);
    EXPECT_EQ(shown.size(), 80u);
    EXPECT_EQ(shown, (prefix + name80).substr(0, 34) + "..." + (prefix + name80).substr(80 - 43));
}

// Exports as they come from spreadsheets and databases: the proposed
// delimiter reads the same table from each.
struct ExportCase {
    const char* name;
    std::string text;
    bool collapse;
};

class PointExport : public ::testing::TestWithParam<ExportCase> {};

TEST_P(PointExport, ProposedDelimiterReadsTheTable)
{
    test::TempDir dir;
    const auto file = dir.write("points.txt", GetParam().text);
    // The delimiter is chosen from the file and then used to read it, so each case checks both
    // steps together.
    const DelimiterChoice choice = bepaalsepFile(file);
    PointDataSet data;
    vulgridFile(file, choice.preselectedDelimiter(), GetParam().collapse, data);
    ASSERT_EQ(data.colCount(), 4);
    EXPECT_EQ(data.cell(0, 0), "Nr");
    // X and Y titles become XCOORD and YCOORD in every export, even when quoted with a delimiter
    // inside.
    EXPECT_EQ(data.cell(1, 0), "XCOORD");
    EXPECT_EQ(data.cell(2, 0), "YCOORD");
    EXPECT_EQ(data.cell(3, 0), "MHW");
    EXPECT_EQ(data.cell(1, 2), "155100.5");
    EXPECT_EQ(data.cell(3, 2), "61");
}

// AlignedBlanks needs collapse because its columns are padded with runs of blanks; the UTF-16 case
// goes through the same path as single-byte text.
INSTANTIATE_TEST_SUITE_P(
    Files, PointExport,
    ::testing::Values(
        ExportCase{"Semicolon", "Nr;X;Y;MHW\r\n1;155030;463990;40\r\n2;155100.5;463800;61\r\n", false},
        ExportCase{"Comma", "Nr,X,Y,MHW\n1,155030,463990,40\n2,155100.5,463800,61\n", false},
        ExportCase{"Tab", "Nr\tX\tY\tMHW\r\n1\t155030\t463990\t40\r\n2\t155100.5\t463800\t61\r\n", false},
        ExportCase{"AlignedBlanks",
                   "Nr  X         Y       MHW\r\n1   155030    463990  40\r\n2   155100.5  463800  61\r\n",
                   true},
        ExportCase{"EveryFieldQuoted",
                   "\"Nr\",\"X\",\"Y\",\"MHW\"\r\n\"1\",\"155030\",\"463990\",\"40\"\r\n"
                   "\"2\",\"155100.5\",\"463800\",\"61\"\r\n",
                   false},
        ExportCase{"QuotedTitlesAndNames",
                   "Nr;\"X; RD\";\"Y, RD\";MHW\r\n\"Dijk;1\";155030;463990;40\r\n\"Line\r\nbreak\";155100.5;463800;61\r\n",
                   false},
        ExportCase{"UnicodeText",
                   utf16(u"Nr\tX\tY\tMHW\r\n1\t155030\t463990\t40\r\n2\t155100.5\t463800\t61\r\n", false),
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// A spreadsheet's "CSV UTF-8" export starts with a byte-order mark: it is
// neither a delimiter candidate nor part of the first title (else "X" would
// not become XCOORD).
TEST(PointFile, ByteOrderMarkIsSkipped)
{
    test::TempDir dir;
    const auto file = dir.write("points.csv", "\xEF\xBB\xBFX;Y;MHW\r\n1;2;3\r\n");
    const DelimiterChoice choice = bepaalsepFile(file);
    // Only ';' is a candidate, so none of the mark's bytes was counted.
    ASSERT_EQ(choice.candidates.size(), 1u);
    EXPECT_EQ(choice.candidates[0].c, ';');
    PointDataSet data;
    vulgridFile(file, ';', false, data);
    EXPECT_EQ(data.cell(0, 0), "XCOORD");
    EXPECT_EQ(data.cell(1, 1), "2");

    const auto plain = dir.write("plain.csv", "\xEFX;Y\r\n");  // a lone high byte stays
    vulgridFile(plain, ';', false, data);
    // Only the full three-byte mark is skipped; a single 0xEF byte stays in the title.
    EXPECT_EQ(data.cell(0, 0), "\xEFX");
}

// Spreadsheets write "CSV UTF-8" with a UTF-8 byte-order mark (its bytes are
// kept) and "Unicode text" as UTF-16 with one (read as single-byte text, or
// refused naming the encoding and the character).
struct EncodingCase {
    const char* name;
    std::string bytes;
    std::string text;                  // as read, when it is read
    std::vector<std::string> refusal;  // parts of the message, when refused
};

class PointFileEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(PointFileEncoding, IsReadOrRefusedByName)
{
    const EncodingCase& c = GetParam();
    // Cases without refusal parts must read to the given text.
    if (c.refusal.empty()) {
        EXPECT_EQ(pointFileText(c.bytes, "p.csv"), c.text);
        return;
    }
    try {
        pointFileText(c.bytes, "p.csv");
        // Reached only when no IoError was thrown.
        ADD_FAILURE() << "not refused";
    } catch (const IoError& e) {
        // Each listed part must occur somewhere in the message, in any order.
        for (const std::string& part : c.refusal)
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
}

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PointFileEncoding,
    ::testing::Values(
        EncodingCase{"Plain", "Nr;\xEFX\r\n", "Nr;\xEFX\r\n", {}},
        EncodingCase{"Utf8Mark", "\xEF\xBB\xBFX;Zee\xC3\xABn\r\n", "X;Zee\xC3\xABn\r\n", {}},
        EncodingCase{"Utf16LittleEndian", utf16(u"Nr;Zee\u00EBn;\u20AC 5\r\n1;2", false),
                     "Nr;Zee\xEBn;\x80 5\r\n1;2", {}},
        EncodingCase{"Utf16BigEndian", utf16(u"Nr\t\u2019t\r\n", true), "Nr\t\x92t\r\n", {}},
        EncodingCase{"Utf16CharacterBeyondSingleByte", utf16(u"Nr;X\r\n\u0141\u00F3d\u017A;1", true), "",
                     {"p.csv", "UTF-16 (big-endian)", "line 2", "U+0141", "CSV UTF-8"}},
        EncodingCase{"Utf16SurrogatePair", utf16(u"a\nb\rc\r\n\U0001F600", false), "",
                     {"UTF-16 (little-endian)", "line 4", "U+1F600"}},
        EncodingCase{"Utf16LoneSurrogate", utf16(u"a", false) + std::string("\x00\xD8", 2), "", {"U+D800"}},
        EncodingCase{"Utf16HalfACharacter", utf16(u"a", false) + "b", "", {"ends in half a character"}},
        EncodingCase{"Utf32", std::string("\xFF\xFE\0\0a\0\0\0", 8), "", {"UTF-32"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A saved point file reads back as the table it was written from, with each
// delimiter, and with ";" when the file it came from had none.
TEST(PointFile, WrittenAndReadBackAlike)
{
    test::TempDir tmp;
    PointDataSet data;
    // Three columns by four rows, filled with cells that need quoting under some delimiter.
    data.resize(3, 4);
    data.rows = {{"Name", "East", "MHW"}, {"p 1", "10.5", "-0.2"}, {"p2", "", "missing"},
                 {"Dijk;3, \"oost\"", "1\tx", "a\r\nb"}};
    for (const char delimiter : {';', '\t', ',', kNoDelimiter}) {
        writePointFile(tmp / "saved.csv", data, delimiter);
        PointDataSet back;
        // kNoDelimiter is written as ';', so it is read back with ';'.
        vulgridFile(tmp / "saved.csv", delimiter == kNoDelimiter ? ';' : delimiter, false, back);
        EXPECT_EQ(back.rows, data.rows) << int{delimiter};
    }
    // The file left by the last round, written with kNoDelimiter, has ';' after every cell and
    // CRLF after every row; only the cells holding ';', quotes or a line break are quoted.
    EXPECT_EQ(test::readFile(tmp / "saved.csv"),
              "Name;East;MHW;\r\np 1;10.5;-0.2;\r\np2;;missing;\r\n\"Dijk;3, \"\"oost\"\"\";1\tx;\"a\r\nb\";\r\n");
}

}  // namespace
}  // namespace tolvar
