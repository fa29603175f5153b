/*
 * Holds a table as rows of text cells, row 0 the titles, and moves it to and from delimited files.
 * cell takes the column before the row. The editing methods change every row alike, so the rows
 * keep the width of row 0. readSemicolonTable fixes the width from the first record and fits every
 * later record to it. writeDelimitedTable writes any cell source through one callback, and the
 * TextTable overload only forwards to it.
 */
#include "common/text_table.h"

#include "common/fields.h"
#include "common/index.h"
#include "common/io_error.h"
#include "common/text_encoding.h"
#include "common/text_file.h"

#include <iterator>

namespace tolvar {

const std::string& TextTable::cell(int col, int row) const
{
    return rows[asIndex(row)][asIndex(col)];
}

std::string& TextTable::cell(int col, int row)
{
    return rows[asIndex(row)][asIndex(col)];
}

const std::vector<std::string>& TextTable::row(int r) const
{
    return rows[asIndex(r)];
}

void TextTable::resize(int cols, int rowCount)
{
    rows.assign(asIndex(rowCount), std::vector<std::string>(asIndex(cols)));
}

void TextTable::appendColumn(const std::string& title)
{
    // Only row 0 receives the title; a table with no rows gets no column, since there is no row to
    // extend.
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r].push_back(r == 0 ? title : std::string());
}

void TextTable::insertRow(int atRow)
{
    // The new row takes the width of row 0 through colCount, so it lines up with the others.
    rows.insert(rows.begin() + atRow, std::vector<std::string>(asIndex(colCount())));
}

void TextTable::removeRow(int atRow)
{
    rows.erase(rows.begin() + atRow);
}

void TextTable::insertColumn(int atCol)
{
    for (auto& r : rows)
        r.insert(r.begin() + atCol, std::string());
}

void TextTable::removeColumn(int atCol)
{
    for (auto& r : rows)
        r.erase(r.begin() + atCol);
}

bool allCellsUtf8(const TextTable& table)
{
    for (const auto& row : table.rows)
        for (const std::string& cell : row)
            if (!isUtf8(cell))
                return false;
    return true;
}

// Reads a ";"-delimited file into a table: the column count from the title
// record up to its first empty field, one row per record.
void readSemicolonTable(const std::filesystem::path& path, int freeColumns, TextTable& table)
{
    std::ifstream in = openForReading(path);
    // The whole file goes into one string, and each parseRecord call returns the position where
    // the next record starts.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw IoError(path.string(), "reading the file failed");
    if (text.empty())
        throw IoError(path.string(), "the file is empty");
    table.rows.clear();
    std::vector<std::string> fields;
    std::size_t m = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        pos = parseRecord(text, pos, ';', false, fields);
        // Only the first record sets m; e.g. with 2 free columns and title fields x, y, then an
        // empty one, m is 2 and every row gets 4 cells, its fields in cells 2 and 3.
        if (table.rows.empty())
            m = asIndex(countLeadingFields(fields));
        std::vector<std::string>& row = table.rows.emplace_back(m + asIndex(freeColumns));
        // Fields beyond m are dropped and missing ones stay empty, so no record can change the
        // width.
        for (std::size_t k = 0; k < m && k < fields.size(); ++k)
            row[k + asIndex(freeColumns)] = std::move(fields[k]);
    }
}

void writeDelimitedTable(const std::filesystem::path& path, const TextTable& table, char delimiter)
{
    writeDelimitedTable(path, table.colCount(), table.rowCount(), delimiter,
                        [&table](int col, int row) -> const std::string& { return table.cell(col, row); });
}

void writeDelimitedTable(const std::filesystem::path& path, int cols, int rows, char delimiter,
                         const std::function<const std::string&(int col, int row)>& cell)
{
    std::ofstream out = openForWriting(path);
    TextWriter w(out);
    std::string line;
    for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int c = 0; c < cols; ++c) {
            line += delimitedField(cell(c, r), delimiter);
            // The delimiter follows every cell, the last one too, so cells a, b, c give the line
            // "a;b;c;".
            line += delimiter;
        }
        w.line(line);
    }
    out.flush();
    checkWritten(out, path);
}

}  // namespace tolvar
