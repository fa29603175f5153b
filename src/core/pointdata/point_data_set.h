#pragma once

#include "common/text_table.h"
#include "pointdata/point_columns.h"

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// The point-data table of the editor: text cells addressed (column, row), row
// 0 holding the titles; always at least one column.
class PointDataSet : public TextTable {
public:
    PointDataSet() { resize(1, 2); }
    // The shape, never less than one column and one row.
    void resize(int cols, int rows);
};

// A delimiter candidate of the title row and how often it occurs there.
struct DelimiterCandidate {
    char c;
    int count;
};

inline constexpr std::size_t kMaxDelimiterCandidates = 20;
// The delimiter used when the title row offers no candidate: no line holds it,
// so every whole line is one field.
inline constexpr char kNoDelimiter = '\0';

struct DelimiterChoice {
    std::vector<DelimiterCandidate> candidates;
    int preselected = -1;  // index into candidates, -1 when there are none

    char preselectedDelimiter() const;
};

// bepaalsep on the title row: every character that is not a quote, apostrophe,
// point, digit or ASCII letter is a candidate, in order of first appearance
// (at most 20 are kept); the most frequent is preselected, the earlier on ties.
// A quoted title (a quote at the start or after a candidate, up to its
// closing quote) counts no candidate inside it.
DelimiterChoice bepaalsep(std::string_view titleRow);
DelimiterChoice bepaalsepFile(const std::filesystem::path& file);
// The title row of a point file's text: up to the first line end that is not
// inside a quoted title.
std::string_view titleRow(std::string_view text);

// The text of a point file as the program holds it: a UTF-8 byte-order mark
// is dropped (the bytes after it are kept as they are); UTF-16 text (little-
// or big-endian, by its byte-order mark) becomes single-byte text, and an
// IoError names the encoding, the line and the character single-byte text
// cannot hold.
std::string pointFileText(std::string bytes, const std::string& fileName);
std::string readPointFileText(const std::filesystem::path& file);

// The text of a candidate in the delimiter choice: the character, "space" or
// "tab-sign".
std::string delimiterItemText(char c);
// The height of the delimiter radio group for `count` candidates.
int delimiterGroupHeight(int count);

// vulgrid: reads the whole file into the table, one record per row (a quoted
// field may hold line breaks).
void vulgrid(std::string_view text, char delimiter, bool collapse, PointDataSet& data);
void vulgrid(std::istream& in, char delimiter, bool collapse, PointDataSet& data);
void vulgridFile(const std::filesystem::path& file, char delimiter, bool collapse,
                 PointDataSet& data);
// The point data written back as a point file vulgridFile reads: the cells
// separated by `delimiter` (";" when the file had none), CR LF per row; a cell
// holding the delimiter, a quote or a line break is quoted.
void writePointFile(const std::filesystem::path& file, const PointDataSet& data, char delimiter);

// "Read piezometer data from " + file name, shortened to 34 + "..." + 43
// characters when it would have 80 or more.
std::string readLabelText(const std::string& fullFileName);

}  // namespace tolvar
