/*
 * Reads and writes ASCII grids. The header is taken from the first six lines, each held to a
 * bounded length, and parsed into optional fields that requireCompleteHeader turns into a checked
 * GridHeader or an IoError. The body goes through GridValueReader, which keeps its own position,
 * length and end flag over a 1 MiB buffer. GridBodyReader uses it to judge the row layout from the
 * first value line, then rewinds and skips the header again, so its stream must be seekable.
 * GridWriter puts out the fixed header and then the values row by row.
 */
#include "grids/ascii_grid.h"

#include "common/io_error.h"
#include "common/number_format.h"
#include "common/text_file.h"

#include <algorithm>
#include <fstream>

namespace tolvar {

namespace {

// A header key's two accepted spellings, and how many characters to cut from the start of a
// blank-free line to reach its value; this count equals the key's length.
struct KeySpelling {
    std::string_view first;
    std::string_view second;
    std::size_t removed;
};

constexpr KeySpelling kNcols{"ncols", "NCOLS", 5};
constexpr KeySpelling kNrows{"nrows", "NROWS", 5};
constexpr KeySpelling kXll{"xllcorner", "XLLCORNER", 9};
constexpr KeySpelling kYll{"yllcorner", "YLLCORNER", 9};
constexpr KeySpelling kCellsize{"cellsize", "CELLSIZE", 8};
constexpr KeySpelling kNodata{"NODATA_value", "NODATA_VALUE", 12};

// The key may stand anywhere in the line, but the value is still cut at the fixed offset in
// valueText.
bool holdsKey(std::string_view line, const KeySpelling& key)
{
    return line.find(key.first) != std::string_view::npos ||
           line.find(key.second) != std::string_view::npos;
}

// A line no longer than its key yields an empty view.
std::string_view valueText(std::string_view line, const KeySpelling& key)
{
    return key.removed < line.size() ? line.substr(key.removed) : std::string_view{};
}

// A text with a '.' is read as a real number, any other as an integer widened to double: "-9999"
// gives -9999.0.
std::optional<double> nodataValue(std::string_view text)
{
    if (text.find('.') != std::string_view::npos)
        return parseReal(text);
    const auto integer = parseInteger(text);
    if (!integer)
        return std::nullopt;
    return static_cast<double>(*integer);
}

}  // namespace

RawGridHeader parseGridHeaderLines(const std::array<std::string, 6>& lines)
{
    RawGridHeader raw;
    // Every line is tested for every key, so a key repeated on a later line overrides the earlier
    // value. Blanks and tabs go first: "ncols   120" becomes "ncols120", and cutting 5 characters
    // leaves "120".
    for (const std::string& original : lines) {
        std::string line;
        line.reserve(original.size());
        for (char c : original)
            if (c != ' ' && c != '\t')
                line += c;
        if (holdsKey(line, kNcols))
            raw.ncols = parseInteger(valueText(line, kNcols));
        if (holdsKey(line, kNrows))
            raw.nrows = parseInteger(valueText(line, kNrows));
        if (holdsKey(line, kXll))
            raw.xllcorner = parseReal(valueText(line, kXll));
        if (holdsKey(line, kYll))
            raw.yllcorner = parseReal(valueText(line, kYll));
        if (holdsKey(line, kCellsize))
            raw.cellsize = parseReal(valueText(line, kCellsize));
        if (holdsKey(line, kNodata))
            raw.nodata = nodataValue(valueText(line, kNodata));
    }
    return raw;
}

// Reads character by character from the stream buffer so that a line's length can be capped while
// reading. A line ends at LF, CR LF or a lone CR.
std::array<std::string, 6> readHeaderLines(std::istream& in)
{
    // No header line comes near this many characters besides blanks and tabs
    // (which the parser drops); a longer line is a row of values, or no text
    // at all, and is passed over without being held.
    constexpr std::size_t kLongestHeaderLine = 1024;
    std::array<std::string, 6> lines;
    std::streambuf& buf = *in.rdbuf();
    for (std::string& line : lines) {
        line.clear();
        // Counts the non-blank characters of the line; blanks are kept only while the line is
        // shorter than the limit, so a line holds at most about 2048 characters.
        std::size_t solid = 0;
        for (int c = buf.sbumpc(); c != std::char_traits<char>::eof(); c = buf.sbumpc()) {
            if (c == '\n')
                break;
            if (c == '\r') {
                if (buf.sgetc() == '\n')
                    buf.sbumpc();
                break;
            }
            if (c == ' ' || c == '\t') {
                if (line.size() < kLongestHeaderLine)
                    line += static_cast<char>(c);
            } else if (solid < kLongestHeaderLine) {
                line += static_cast<char>(c);
                ++solid;
            } else if (solid++ == kLongestHeaderLine) {
                line += '\n';  // a mark no value converts with
            }
        }
    }
    return lines;
}

// Keys are checked in header order, so the first key that fails is the one named in the message.
GridHeader requireCompleteHeader(const RawGridHeader& raw, const std::string& fileName)
{
    auto fail = [&](std::string_view key) {
        throw IoError(fileName, "the grid header has no readable " + std::string(key) + " value");
    };
    // Sizes beyond what any grid can hold are as unusable as missing ones.
    constexpr std::int64_t kLargestSide = 100'000'000;
    // An ncols of 0, a negative one or one of 100000001 all fail as "ncols".
    if (!raw.ncols || *raw.ncols <= 0 || *raw.ncols > kLargestSide)
        fail("ncols");
    if (!raw.nrows || *raw.nrows <= 0 || *raw.nrows > kLargestSide)
        fail("nrows");
    if (!raw.xllcorner)
        fail("xllcorner");
    if (!raw.yllcorner)
        fail("yllcorner");
    // Written as a negation so that a NaN cell size fails too.
    if (!raw.cellsize || !(*raw.cellsize > 0))
        fail("cellsize");
    if (!raw.nodata)
        fail("NODATA_value");
    return GridHeader{*raw.ncols, *raw.nrows, *raw.xllcorner, *raw.yllcorner, *raw.cellsize,
                      *raw.nodata};
}

GridHeader readGridHeader(std::istream& in, const std::string& fileName)
{
    return requireCompleteHeader(parseGridHeaderLines(readHeaderLines(in)), fileName);
}

GridHeader readGridHeaderFile(const std::filesystem::path& path)
{
    std::ifstream in = openForReading(path);
    return readGridHeader(in, path.string());
}

bool between(double z, double value1, double value2)
{
    const double lower = std::min(value1, value2);
    const double upper = std::max(value1, value2);
    // The comparison is strict: a z equal to either bound is not between them.
    return z > lower && z < upper;
}

bool isMissingSample(double z, double nodata)
{
    // For nodata -9999 the bounds are -9989.001 and -10008.999, and min/max put them in order, so
    // -9999 counts as missing. For nodata 0 both bounds are 0 and nothing lies strictly between
    // them.
    return between(z, 0.999 * nodata, 1.001 * nodata);
}

// ---------------------------------------------------------------------------

namespace {
constexpr std::size_t kReadBufferSize = 1 << 20;

bool isSeparator(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first CR or LF in [p, end), or end.
const char* lineEnd(const char* p, const char* end)
{
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}
}  // namespace

GridValueReader::GridValueReader(std::istream& in, std::string fileName)
    : in_(in), fileName_(std::move(fileName)), buffer_(kReadBufferSize)
{
}

// True while unread bytes remain; the stream is read only once the buffer is used up. A short read
// sets eof_ so that the stream is not read again until rewind.
bool GridValueReader::fill()
{
    if (pos_ < len_)
        return true;
    if (eof_)
        return false;
    in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    len_ = static_cast<std::size_t>(in_.gcount());
    pos_ = 0;
    if (in_.bad())
        throw IoError(fileName_, "reading the grid failed");
    if (len_ < buffer_.size())
        eof_ = true;
    return len_ > 0;
}

int GridValueReader::peek()
{
    if (!fill())
        return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
}

bool GridValueReader::atEnd()
{
    return peek() < 0;
}

void GridValueReader::skipHeader()
{
    for (int i = 0; i < 6; ++i)
        skipLine();
}

void GridValueReader::rewind()
{
    in_.clear();
    in_.seekg(0);
    pos_ = len_ = 0;
    eof_ = false;
}

std::optional<double> GridValueReader::readValue()
{
    // Most values lie whole in the buffer, the blank after them too: read
    // them in place. The rest goes character by character below.
    constexpr std::ptrdiff_t kLongestToken = 128;
    // Fast path: the token must end before the buffer's end (p < end), so that a value cut by the
    // buffer boundary is never parsed in part. When it does not fit, pos_ is left unchanged and
    // the slow path skips the same separators again, refilling through peek.
    if (fill()) {
        const char* p = buffer_.data() + pos_;
        const char* end = buffer_.data() + len_;
        while (p < end && isSeparator(static_cast<unsigned char>(*p)))
            ++p;
        const char* start = p;
        while (p < end && !isSeparator(static_cast<unsigned char>(*p)))
            ++p;
        if (p < end && p > start && p - start <= kLongestToken) {
            pos_ = static_cast<std::size_t>(p - buffer_.data());
            const auto value = parseReal(std::string_view(start, static_cast<std::size_t>(p - start)));
            if (!value)
                throw IoError(fileName_, std::string(kInvalidNumericFormat));
            return value;
        }
    }
    int c = peek();
    while (c >= 0 && isSeparator(c)) {
        ++pos_;
        c = peek();
    }
    if (c < 0)
        return std::nullopt;
    // The slow path builds a token across buffer refills, into a fixed array of 128 characters.
    char token[128];
    std::size_t n = 0;
    while (c >= 0 && !isSeparator(c)) {
        // No number is this long: a run of text (or of the zeros of a sparse
        // file) is refused at once, not read to its end.
        if (n == sizeof token)
            throw IoError(fileName_, std::string(kInvalidNumericFormat));
        token[n++] = static_cast<char>(c);
        ++pos_;
        c = peek();
    }
    const auto value = parseReal(std::string_view(token, n));
    if (!value)
        throw IoError(fileName_, std::string(kInvalidNumericFormat));
    return value;
}

std::int64_t GridValueReader::skipValues(std::int64_t count)
{
    // A value ends where a separator (or the end of the file) follows it; the
    // reader stands after a value or at a separator whenever this starts.
    std::int64_t skipped = 0;
    bool inValue = false;
    // inValue carries over a refill, so a value split between two buffers is counted once. On
    // reaching count, the loop breaks before ++p, so pos_ is left at the separator after the last
    // skipped value.
    while (skipped < count && fill()) {
        const char* p = buffer_.data() + pos_;
        const char* end = buffer_.data() + len_;
        for (; p < end; ++p) {
            const bool separator = isSeparator(static_cast<unsigned char>(*p));
            if (inValue && separator) {
                inValue = false;
                if (++skipped == count)
                    break;
            } else if (!separator) {
                inValue = true;
            }
        }
        pos_ = static_cast<std::size_t>(p - buffer_.data());
    }
    if (inValue && skipped < count)
        ++skipped;  // the last value of the file
    return skipped;
}

GridValueReader::LineScan GridValueReader::scanLine()
{
    // Only blanks and tabs separate here, since the line end bounds the scan: "1 2.5 3" gives 3
    // values and point true. A last line without a line end ends when fill fails.
    LineScan scan;
    bool inValue = false;
    while (fill()) {
        const char* start = buffer_.data() + pos_;
        const char* end = lineEnd(start, buffer_.data() + len_);
        for (const char* p = start; p < end; ++p) {
            const bool separator = *p == ' ' || *p == '\t';
            if (!separator && !inValue)
                ++scan.values;
            inValue = !separator;
            scan.point = scan.point || *p == '.';
        }
        pos_ = static_cast<std::size_t>(end - buffer_.data());
        if (pos_ < len_) {
            stepOverLineEnd();
            break;
        }
    }
    return scan;
}

void GridValueReader::skipLine()
{
    while (fill()) {
        const char* start = buffer_.data() + pos_;
        const char* end = lineEnd(start, buffer_.data() + len_);
        pos_ = static_cast<std::size_t>(end - buffer_.data());
        if (pos_ < len_) {
            stepOverLineEnd();
            return;
        }
    }
}

void GridValueReader::stepOverLineEnd()
{
    // A line ends in LF, CR LF or a lone CR (the CR LF may straddle two buffers).
    const bool cr = buffer_[pos_] == '\r';
    ++pos_;
    if (cr && peek() == '\n')
        ++pos_;
}

// ---------------------------------------------------------------------------

GridBodyReader::GridBodyReader(std::istream& in, std::string fileName, std::int64_t ncols, std::int64_t nrows)
    : values_(in, std::move(fileName)), ncols_(ncols)
{
    // Scans the first value line once to choose the cell type and the layout.
    values_.skipHeader();
    const GridValueReader::LineScan first = values_.scanLine();
    cellType_ = first.point ? 2 : 1;
    // Sides within requireCompleteHeader's limit of 100000000 keep this product below 1e16.
    const std::int64_t cells = ncols * nrows;
    // Example: ncols 10 and nrows 4 give 40 cells, and a first line of 20 values tries to skip 21.
    // If the file holds 40 values, only 20 remain, the count matches and rowsOnLines_ is false. If
    // it holds more, 21 are skipped and rowsOnLines_ is true.
    if (first.values < ncols || first.values >= cells)
        rowsOnLines_ = false;
    else if (first.values > ncols)
        rowsOnLines_ = values_.skipValues(cells - first.values + 1) != cells - first.values;
    // The layout scan moved the reader forward; reading must start again at the first value.
    values_.rewind();
    values_.skipHeader();
}

bool GridBodyReader::skip(std::int64_t count)
{
    const std::int64_t skipped = values_.skipValues(count);
    // Advances by what was actually skipped, so column_ stays right even at the end of the file.
    column_ += skipped;
    return skipped == count;
}

bool GridBodyReader::nextRow()
{
    // Reads or skips the rest of the row first. In the line layout, readValue leaves the reader at
    // the separator after the row's last value, so skipLine then drops that line's surplus and its
    // line end.
    if (column_ < ncols_ && !skip(ncols_ - column_))
        return false;
    if (rowsOnLines_)
        values_.skipLine();
    column_ = 0;
    return true;
}

// ---------------------------------------------------------------------------

std::array<std::string, 6> formatHeaderLines(const GridHeader& h)
{
    return {
        "ncols         " + std::to_string(h.ncols),
        "nrows         " + std::to_string(h.nrows),
        "xllcorner     " + fixed(h.xllcorner, 10, 3),
        "yllcorner     " + fixed(h.yllcorner, 10, 3),
        "cellsize      " + fixed(h.cellsize, 10, 3),
        "NODATA_value  " + fixed(h.nodata, 10, 0),
    };
}

void GridWriter::writeHeader(const GridHeader& header)
{
    // Each header line is followed by kLineEnd.
    for (const std::string& line : formatHeaderLines(header))
        out_ << line << kLineEnd;
}

void GridWriter::writeValue(std::string_view text)
{
    // The blank follows every value, the last of a row too, so each row ends in a blank before its
    // line end.
    out_ << text << ' ';
}

void GridWriter::endRow()
{
    out_ << kLineEnd;
}

}  // namespace tolvar
