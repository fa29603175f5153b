/*
 * Two ways of handing out one grid's cells row by row: from an ASCII grid body through
 * GridBodyReader, or from a grid-access library layer fetched one window row at a time into a
 * buffer.
 */
#include "mapping/row_source.h"

#include "common/io_error.h"
#include "common/text_file.h"

namespace tolvar {

AsciiRowSource::AsciiRowSource(const std::filesystem::path& path, std::int64_t ncols, std::int64_t nrows)
    : file_(openForReading(path)), name_(path.string()), reader_(file_, name_, ncols, nrows)
{
}

double AsciiRowSource::next()
{
    double value = 0;
    // Running out of values before the declared ncols x nrows raises IoError naming the file.
    if (!reader_.next(value))
        throw IoError(name_, "the grid holds fewer values than its header declares");
    return value;
}

void AsciiRowSource::nextRow()
{
    reader_.nextRow();  // a grid that ends early fails at its next value
}

LibraryRowSource::LibraryRowSource(const GridEntryPoints& fn, const std::string& name,
                                   const std::string& path, int ncols)
    : fn_(fn), name_(name), values_(static_cast<std::size_t>(ncols > 0 ? ncols : 0))
{
    std::int32_t cellType = 0;
    double cellSize = 0;
    layer_ = fn_.CellLayerOpen(gridName16(path).c_str(), 2, 2, &cellType, &cellSize);
    if (layer_ < 0)
        throw IoError(name_, "cannot open grid layer with CellLayerOpen");
}

LibraryRowSource::~LibraryRowSource()
{
    if (layer_ >= 0)
        fn_.CellLyrClose(layer_);
}

double LibraryRowSource::next()
{
    // Reading on past the end of a row goes into the next one, as an ASCII
    // grid's stream does.
    if (loaded_ && col_ >= values_.size()) {
        ++row_;
        loaded_ = false;
    }
    // A row is fetched only at the first value after a row change; GetWindowRowFloat must return
    // 1, else IoError reports the 1-based row.
    if (!loaded_) {
        if (fn_.GetWindowRowFloat(layer_, row_, values_.data(), static_cast<std::int32_t>(values_.size())) != 1)
            throw IoError(name_, "cannot read row " + std::to_string(row_ + 1) + " with GetWindowRowFloat");
        loaded_ = true;
        col_ = 0;
    }
    return values_[col_++];
}

void LibraryRowSource::nextRow()
{
    // row_ still names the row the last value came from, so this moves to the one after it, and
    // the buffer is refilled at the next call.
    ++row_;
    loaded_ = false;
}

}  // namespace tolvar
