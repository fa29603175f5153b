#include "pointdata/point_data_set.h"
#include "common/index.h"

#include "common/fields.h"
#include "common/io_error.h"
#include "common/text_encoding.h"
#include "common/text_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tolvar {

namespace {
bool isRemovedFromTitle(unsigned char c)
{
    return c == '"' || c == '\'' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}
}  // namespace

void PointDataSet::resize(int cols, int rows)
{
    TextTable::resize(cols < 1 ? 1 : cols, rows < 1 ? 1 : rows);
}

char DelimiterChoice::preselectedDelimiter() const
{
    return preselected >= 0 ? candidates[asIndex(preselected)].c : kNoDelimiter;
}

namespace {
// Walks the title row up to its line end: `outside` receives every character
// that is not inside a quoted title. Which character delimits is not known
// yet, so a quote opens a title at the start or after any candidate.
std::size_t scanTitleRow(std::string_view text, std::string* outside)
{
    std::size_t p = 0;
    while (p < text.size() && text[p] != '\r' && text[p] != '\n') {
        if (text[p] == '"' && (p == 0 || !isRemovedFromTitle(static_cast<unsigned char>(text[p - 1])))) {
            std::size_t q = p + 1;
            while (q < text.size() && (text[q] != '"' || (q + 1 < text.size() && text[q + 1] == '"')))
                q += text[q] == '"' ? 2 : 1;
            if (q < text.size()) {
                p = q + 1;  // a quoted title, closed: nothing in it is a candidate
                continue;
            }
        }
        if (outside)
            *outside += text[p];
        ++p;
    }
    return p;
}
}  // namespace

std::string_view titleRow(std::string_view text)
{
    return text.substr(0, scanTitleRow(text, nullptr));
}

DelimiterChoice bepaalsep(std::string_view titleRowText)
{
    std::string outside;
    scanTitleRow(titleRowText, &outside);
    std::string rest;
    for (char c : outside)
        if (!isRemovedFromTitle(static_cast<unsigned char>(c)))
            rest += c;
    DelimiterChoice choice;
    while (!rest.empty()) {
        const char c = rest.front();
        int count = 0;
        std::string remaining;
        for (char d : rest) {
            if (d == c)
                ++count;
            else
                remaining += d;
        }
        rest = std::move(remaining);
        // A title row with more candidates than the list holds keeps the first 20.
        if (choice.candidates.size() < kMaxDelimiterCandidates)
            choice.candidates.push_back({c, count});
    }
    for (std::size_t i = 0; i < choice.candidates.size(); ++i)
        if (choice.preselected < 0 ||
            choice.candidates[i].count > choice.candidates[asIndex(choice.preselected)].count)
            choice.preselected = static_cast<int>(i);
    return choice;
}

DelimiterChoice bepaalsepFile(const std::filesystem::path& file)
{
    return bepaalsep(titleRow(readPointFileText(file)));
}

namespace {
// UTF-16 text as single-byte text; IoError for a character it cannot hold.
std::string fromUtf16(std::string_view bytes, bool bigEndian, const std::string& fileName)
{
    const std::string encoding = bigEndian ? "UTF-16 (big-endian)" : "UTF-16 (little-endian)";
    if (bytes.size() % 2 != 0)
        throw IoError(fileName, "the file is " + encoding + " text but ends in half a character");
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::string text;
    text.reserve(bytes.size() / 2);
    int line = 1;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unitAt(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        const auto byte = singleByteOf(c);
        if (!byte)
            throw IoError(fileName, "the file is " + encoding + " text, and line " + std::to_string(line) +
                                        " holds the character " + characterName(c) +
                                        ", which single-byte text cannot hold; save the file as "
                                        "\"CSV UTF-8\" and read that");
        if (c == '\n' || (c == '\r' && (i + 3 >= bytes.size() || unitAt(i + 2) != '\n')))
            ++line;
        text += static_cast<char>(*byte);
    }
    return text;
}

bool startsWith(std::string_view text, std::string_view head)
{
    return text.substr(0, head.size()) == head;
}
}  // namespace

std::string pointFileText(std::string bytes, const std::string& fileName)
{
    using namespace std::string_view_literals;
    // A spreadsheet's "CSV UTF-8" starts with a byte-order mark, its "Unicode
    // text" with that of UTF-16.
    if (startsWith(bytes, "\xEF\xBB\xBF"sv))
        return bytes.substr(3);
    if (startsWith(bytes, "\xFF\xFE\0\0"sv) || startsWith(bytes, "\0\0\xFE\xFF"sv))
        throw IoError(fileName, "the file is UTF-32 text, which cannot be read; save the file as \"CSV UTF-8\" "
                                "and read that");
    if (startsWith(bytes, "\xFF\xFE"sv))
        return fromUtf16(std::string_view(bytes).substr(2), false, fileName);
    if (startsWith(bytes, "\xFE\xFF"sv))
        return fromUtf16(std::string_view(bytes).substr(2), true, fileName);
    return bytes;
}

std::string readPointFileText(const std::filesystem::path& file)
{
    std::ifstream in = openForReading(file);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw IoError(file.string(), "reading the file failed");
    return pointFileText(std::move(bytes), file.string());
}

std::string delimiterItemText(char c)
{
    if (c == ' ')
        return "space";
    if (c == '\t')
        return "tab-sign";
    return std::string(1, c);
}

int delimiterGroupHeight(int count)
{
    return 20 * count + 16;
}

void vulgrid(std::string_view text, char delimiter, bool collapse, PointDataSet& data)
{
    std::vector<std::string> fields;
    std::size_t pos = parseRecord(text, 0, delimiter, collapse, fields);
    const int cols = std::max(1, countLeadingFields(fields));  // the table keeps at least one column
    data.rows.clear();
    for (;;) {
        fields.resize(asIndex(cols));  // fields beyond the titles are dropped, missing ones empty
        data.rows.push_back(std::move(fields));
        if (pos >= text.size())
            break;
        pos = parseRecord(text, pos, delimiter, collapse, fields);
    }
    // With a title row only, one empty record follows.
    if (data.rows.size() < 2)
        data.rows.emplace_back(asIndex(cols));
    for (int c = 0; c < cols; ++c) {
        std::string& title = data.cell(c, 0);
        if (!title.empty() && (title[0] == 'X' || title[0] == 'x'))
            title = "XCOORD";
        else if (!title.empty() && (title[0] == 'Y' || title[0] == 'y'))
            title = "YCOORD";
    }
}

void vulgrid(std::istream& in, char delimiter, bool collapse, PointDataSet& data)
{
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    vulgrid(pointFileText(bytes, "point data"), delimiter, collapse, data);
}

void vulgridFile(const std::filesystem::path& file, char delimiter, bool collapse,
                 PointDataSet& data)
{
    vulgrid(readPointFileText(file), delimiter, collapse, data);
}

std::string readLabelText(const std::string& fullFileName)
{
    const std::string text = "Read piezometer data from " + fullFileName;
    if (text.size() < 80)
        return text;
    return text.substr(0, 34) + "..." + text.substr(text.size() - 43);
}

void writePointFile(const std::filesystem::path& file, const PointDataSet& data, char delimiter)
{
    writeDelimitedTable(file, data, delimiter == kNoDelimiter ? ';' : delimiter);
}

}  // namespace tolvar
