#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// The six values of an ASCII grid header. Rows run north to south and columns
// west to east, both counted from 1.
struct GridHeader {
    std::int64_t ncols = 0;
    std::int64_t nrows = 0;
    double xllcorner = 0.0;
    double yllcorner = 0.0;
    double cellsize = 0.0;
    double nodata = 0.0;  // NODATA_value
    friend bool operator==(const GridHeader&, const GridHeader&) = default;
};

// A header as read: a key that was absent or whose value did not convert stays
// empty.
struct RawGridHeader {
    std::optional<std::int64_t> ncols;
    std::optional<std::int64_t> nrows;
    std::optional<double> xllcorner;
    std::optional<double> yllcorner;
    std::optional<double> cellsize;
    std::optional<double> nodata;
};

// Reads the six header lines by the format's rules: blanks (and tabs, which
// GDAL accepts between key and value) removed, each key in its two accepted
// spellings, the key's length cut from the start of the line.
RawGridHeader parseGridHeaderLines(const std::array<std::string, 6>& lines);

// Reads the first six lines of a stream (missing lines read as empty text). A
// line longer than any header line keeps only its start, marked so that no
// value in it converts: a body on the header's lines costs no memory.
std::array<std::string, 6> readHeaderLines(std::istream& in);

// A complete header, or an IoError naming the key and the file: a grid whose
// header lacks a key or holds a value that does not convert (or a size that is
// not positive) is unreadable.
GridHeader requireCompleteHeader(const RawGridHeader& raw, const std::string& fileName);
GridHeader readGridHeader(std::istream& in, const std::string& fileName);
GridHeader readGridHeaderFile(const std::filesystem::path& path);

// Z strictly between the two bounds, whatever their order.
bool between(double z, double value1, double value2);
// A sampled cell is missing when it lies strictly between 0.999 and 1.001
// times NODATA_value; a NODATA_value of 0 marks nothing as missing.
bool isMissingSample(double z, double nodata);

inline constexpr std::string_view kInvalidNumericFormat = "Invalid numeric format";

// Reads grid cell values one at a time from a stream through a buffer of a
// fixed size, whatever the length of a line: values are separated by blanks,
// tabs or line ends (LF, CR LF or a lone CR).
class GridValueReader {
public:
    GridValueReader(std::istream& in, std::string fileName);

    // Skips the six header lines.
    void skipHeader();
    // Goes back to the start of the stream.
    void rewind();
    // The next value; empty at the end of the file. A text that is not a number
    // throws IoError "Invalid numeric format".
    std::optional<double> readValue();
    // Skips up to `count` values without converting them; returns how many it
    // skipped (fewer at the end of the file).
    std::int64_t skipValues(std::int64_t count);
    // Skips the rest of the current line, line end included.
    void skipLine();
    // Reads the rest of the current line, line end included: how many values
    // it holds and whether it holds a ".".
    struct LineScan {
        std::int64_t values = 0;
        bool point = false;
    };
    LineScan scanLine();
    bool atEnd();

private:
    bool fill();
    int peek();
    void stepOverLineEnd();

    std::istream& in_;
    std::string fileName_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool eof_ = false;
};

// The cell values of an ASCII grid, row by row, whatever the layout of its
// lines. The first value line tells the layout:
// - as many values as a row (the usual layout): every row starts on a line of
//   its own; a row that a line leaves short goes on on the next line, and
//   what follows a row's last value on its line is skipped (the surplus of a
//   line holding more than ncols values);
// - fewer values than a row (a row wrapped over several lines), or the whole
//   grid: the values follow one another whatever the lines, as GDAL reads
//   them;
// - more than a row but not the whole grid: several rows on one line when the
//   file holds exactly nrows x ncols values, otherwise rows with a surplus.
// Memory stays that of the read buffer; only the last two layouts cost one
// more pass over the file.
class GridBodyReader {
public:
    // Takes the stream at the start of the file.
    GridBodyReader(std::istream& in, std::string fileName, std::int64_t ncols, std::int64_t nrows);

    // 1 integer values, 2 floating-point values: whether the first value line
    // holds a ".".
    int cellType() const { return cellType_; }
    bool rowsOnLines() const { return rowsOnLines_; }
    // The next value of the current row (after its last one, the first of the
    // next row) into `value`; false at the end of the file. (A flag and a
    // number, not an optional: this is the mapping's innermost call.)
    bool next(double& value)
    {
        if (column_ >= ncols_ && !nextRow())
            return false;
        const std::optional<double> read = values_.readValue();
        if (!read)
            return false;
        ++column_;
        value = *read;
        return true;
    }
    // Skips `count` values of the current row; false at the end of the file.
    bool skip(std::int64_t count);
    // On to the first value of the next row; false when the file ends first.
    bool nextRow();

private:
    GridValueReader values_;
    std::int64_t ncols_;
    std::int64_t column_ = 0;  // values read of the current row
    int cellType_ = 1;
    bool rowsOnLines_ = true;
};

// Writes an ASCII grid: the header in the fixed form, then each value as the
// text given followed by one blank, each row ended by CR LF.
class GridWriter {
public:
    explicit GridWriter(std::ostream& out) : out_(out) {}

    void writeHeader(const GridHeader& header);
    void writeValue(std::string_view text);
    void endRow();

private:
    std::ostream& out_;
};

// The six header lines as written (without line ends).
std::array<std::string, 6> formatHeaderLines(const GridHeader& header);

}  // namespace tolvar
