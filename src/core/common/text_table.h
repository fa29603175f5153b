#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tolvar {

// A table of texts, row 0 holding the titles: the point data as imported and
// edited, and the sampled table with its grid columns.
class TextTable {
public:
    std::vector<std::vector<std::string>> rows;

    int rowCount() const { return static_cast<int>(rows.size()); }
    int colCount() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
    const std::string& cell(int col, int row) const;
    std::string& cell(int col, int row);
    const std::vector<std::string>& row(int r) const;
    void resize(int cols, int rows);
    void appendColumn(const std::string& title);
    void insertRow(int at);
    void removeRow(int at);
    void insertColumn(int at);
    void removeColumn(int at);
};

// Whether every cell of the table is UTF-8 text (plain ASCII is too).
bool allCellsUtf8(const TextTable& table);

// Reads a semicolon-separated file into `table`, its cells starting at column
// `freeColumns`: the column count from the title record up to its first
// empty field, one row per record (quoted fields as the writer quotes them).
// Throws IoError for an empty file.
void readSemicolonTable(const std::filesystem::path& path, int freeColumns, TextTable& table);
// The table as delimited lines: every cell followed by the delimiter, every
// line by CR LF; a cell holding the delimiter, a quote or a line break is
// quoted, so it reads back whole. Throws IoError naming the file when it
// cannot be written.
void writeDelimitedTable(const std::filesystem::path& path, const TextTable& table, char delimiter);
// The same for any table of `cols` x `rows` texts, cell(col, row) giving each.
void writeDelimitedTable(const std::filesystem::path& path, int cols, int rows, char delimiter,
                         const std::function<const std::string&(int col, int row)>& cell);
inline void writeSemicolonTable(const std::filesystem::path& path, const TextTable& table)
{
    writeDelimitedTable(path, table, ';');
}

}  // namespace tolvar
