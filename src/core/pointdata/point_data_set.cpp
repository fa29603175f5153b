/*
 * Reads point-data files into the editor's text table and finds their delimiter. The title row's
 * candidate characters are counted for the delimiter choice, then each line is split into fields
 * under the first line's column count and the X and Y titles are renamed. It also writes the table
 * back and builds the label text and group height used by the dialog.
 */
#include "pointdata/point_data_set.h"
#include "common/index.h"

#include "common/text_file.h"
#include "common/fields.h"

#include <fstream>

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

DelimiterChoice bepaalsep(std::string_view titleLine)
{
    std::string rest;
    for (char c : titleLine)
        if (!isRemovedFromTitle(static_cast<unsigned char>(c)))
            rest += c;
    DelimiterChoice choice;
    // Each pass takes the first remaining character, counts and removes all its copies, so every
    // candidate appears once, in order of first appearance; "X;Y;Z a" leaves ";; ", giving ';'
    // with 2 and then ' ' with 1.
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
    std::ifstream in = openForReading(file);
    skipUtf8Bom(in);
    std::string line;
    readLine(in, line);
    return bepaalsep(line);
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
    // For example, three candidates give 20*3+16 = 76.
    return 20 * count + 16;
}

void vulgrid(std::istream& in, char delimiter, bool collapse, PointDataSet& data)
{
    std::vector<std::string> lines = readAllLines(in);
    // An empty input still gets one empty title line.
    if (lines.empty())
        lines.emplace_back();
    if (collapse)
        for (std::string& line : lines)
            line = collapseDelimiters(line, delimiter);
    int cols = countLeadingFields(lines.front(), delimiter);
    if (cols < 1)
        cols = 1;  // the table keeps at least one column
    // At least two rows, the title row and one record, even for a one-line file.
    const int rows = std::max(2, static_cast<int>(lines.size()));
    data.resize(cols, rows);
    for (std::size_t r = 0; r < lines.size(); ++r) {
        const std::vector<std::string> fields = splitFields(lines[r], delimiter);
        // Fields past the first line's column count are dropped.
        for (int c = 0; c < cols && asIndex(c) < fields.size(); ++c)
            data.cell(c, static_cast<int>(r)) = fields[asIndex(c)];
    }
    for (int c = 0; c < cols; ++c) {
        std::string& title = data.cell(c, 0);
        // Any title starting with X or x becomes XCOORD, and one starting with Y or y becomes
        // YCOORD.
        if (!title.empty() && (title[0] == 'X' || title[0] == 'x'))
            title = "XCOORD";
        else if (!title.empty() && (title[0] == 'Y' || title[0] == 'y'))
            title = "YCOORD";
    }
}

void vulgridFile(const std::filesystem::path& file, char delimiter, bool collapse,
                 PointDataSet& data)
{
    std::ifstream in = openForReading(file);
    skipUtf8Bom(in);
    vulgrid(in, delimiter, collapse, data);
}

std::string readLabelText(const std::string& fullFileName)
{
    const std::string text = "Read piezometer data from " + fullFileName;
    if (text.size() < 80)
        return text;
    // Keeps 34 + 3 + 43 = 80 characters; a 100-character text loses its characters 35 to 57.
    return text.substr(0, 34) + "..." + text.substr(text.size() - 43);
}

void writePointFile(const std::filesystem::path& file, const PointDataSet& data, char delimiter)
{
    writeDelimitedTable(file, data, delimiter == kNoDelimiter ? ';' : delimiter);
}

}  // namespace tolvar
