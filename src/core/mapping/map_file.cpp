/*
 * Writes the output maps of a run behind the MapFile interface. The ASCII grid gathers each row as
 * text and writes it in one piece. The GeoTIFF collects a row of Float32 values and hands it to
 * the grid-access library's entry points. createMapFile picks the kind from the file type; callers
 * then feed cells through text or value, call endRow after each row, and finally close.
 * closeMapFiles runs those closes on worker threads while progress is reported on the caller's
 * thread, and the remaining functions turn a file type into its extension or into the reason it
 * cannot be written.
 */
#include "mapping/map_file.h"

#include "common/io_error.h"
#include "common/number_format.h"
#include "common/safe_files.h"
#include "common/text_file.h"
#include "common/work_dir.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <exception>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace tolvar {

namespace {

constexpr int kCellWidth = 5;

// An ASCII grid: each row gathered as text and written whole.
class AsciiMapFile : public MapFile {
public:
    AsciiMapFile(const fs::path& path, const GridHeader& header, const CoordinateSystem& crs) : path_(path)
    {
        // The header is written and checked first, then the .prj of the coordinate system is
        // placed beside the grid.
        file_ = openForWriting(path);
        GridWriter(file_).writeHeader(header);
        checkWritten(file_, path);
        writePrjSidecar(path, crs);
    }
    // A map left unfinished keeps what was written (a partial map).
    ~AsciiMapFile() override
    {
        // Only a map whose close never ran still has its file open: the cells gathered so far,
        // even an unended row, reach the file here.
        if (file_.is_open())
            flushRow();
    }

    void text(std::string_view cell) override
    {
        row_.append(cell);
        row_ += ' ';
    }
    void value(double v, int decimals) override
    {
        appendFixed(row_, v, kCellWidth, decimals);
        row_ += ' ';
    }
    void endRow() override
    {
        // The line end goes into the buffer so each row reaches the file in a single write,
        // checked right after.
        row_ += kLineEnd;
        flushRow();
        checkWritten(file_, path_);
    }
    void close(const std::function<void(double)>&) override
    {
        // Cells of a row that was never ended are still written. `done` is ignored because an
        // ASCII map has no final copy step.
        flushRow();
        file_.flush();
        checkWritten(file_, path_);
        file_.close();
    }

private:
    void flushRow()
    {
        file_.write(row_.data(), static_cast<std::streamsize>(row_.size()));
        row_.clear();
    }

    fs::path path_;
    std::ofstream file_;
    std::string row_;
};

// A GeoTIFF written through the grid-access library.
class GeoTiffMapFile : public MapFile {
public:
    GeoTiffMapFile(const GridEntryPoints& fn, const fs::path& path, const GridHeader& header,
                   const CoordinateSystem& crs)
        : fn_(fn), path_(path), ncols_(static_cast<std::size_t>(header.ncols))
    {
        // The NODATA_value as the ASCII map's header writes it.
        nodata_ = static_cast<float>(fixedValue(header.nodata, 0).value_or(-FLT_MAX));
        // Both dimensions are passed to MapCreate as 32-bit integers, so larger grids are refused
        // before any file is made.
        if (header.ncols > INT32_MAX || header.nrows > INT32_MAX)
            throw IoError(path.string(), "too many cells for a GeoTIFF map");
        // GDAL writes the map and its strips beside it: neither name may lead
        // out of the folder.
        checkWritable(path);
        checkWritable(fs::path(path.string() + ".part.tif"));
        handle_ = fn_.MapCreate(gridName16(path.string()).c_str(), static_cast<std::int32_t>(header.ncols),
                                static_cast<std::int32_t>(header.nrows), header.xllcorner, header.yllcorner,
                                header.cellsize, nodata_, crs.wkt.c_str());
        // A negative handle means the library could not create the map; fail throws with the
        // library's own reason.
        if (handle_ < 0)
            fail();
        row_.reserve(ncols_);
    }
    // An unfinished GeoTIFF leaves nothing behind.
    ~GeoTiffMapFile() override
    {
        if (handle_ >= 0)
            fn_.MapClose(handle_, 0, nullptr, nullptr);
    }

    void text(std::string_view cell) override { push(parseReal(cell)); }
    void value(double v, int decimals) override { push(fixedValue(v, decimals)); }
    void endRow() override
    {
        // A row must hold exactly ncols values: 99 cells pushed for a 100-column map throw before
        // the library sees the row.
        if (row_.size() != ncols_)
            throw IoError(path_.string(), "a row of " + std::to_string(row_.size()) + " values for a map of " +
                                              std::to_string(ncols_) + " columns");
        // rowIndex_ starts at 0 and counts the rows written, so the library receives them in file
        // order, north first.
        if (fn_.MapWriteRow(handle_, rowIndex_, row_.data(), static_cast<std::int32_t>(row_.size())) != 1)
            fail();
        ++rowIndex_;
        row_.clear();
    }
    void close(const std::function<void(double)>& done) override
    {
        // handle_ is cleared before MapClose, so the destructor never closes the same handle
        // again, even when fail throws below.
        const std::int32_t handle = handle_;
        handle_ = -1;
        // The lambda captures nothing, so it converts to the plain function pointer MapProgress;
        // the std::function reaches it through the context pointer.
        const MapProgress report = [](double part, void* context) -> std::int32_t {
            const auto* f = static_cast<const std::function<void(double)>*>(context);
            if (f && *f)
                (*f)(part);
            return 1;
        };
        if (fn_.MapClose(handle, 1, report, const_cast<std::function<void(double)>*>(&done)) != 1)
            fail();
        // The map is marked as written only once MapClose has succeeded.
        markAsWritten(path_);
    }

private:
    // A cell with no number (the text "missing") or none a Float32 holds is missing.
    void push(std::optional<double> v)
    {
        // The text "missing" parses to no number, and 1e39 lies beyond FLT_MAX; both become
        // nodata_.
        row_.push_back(v && std::fabs(*v) <= FLT_MAX ? static_cast<float>(*v) : nodata_);
    }
    [[noreturn]] void fail()
    {
        std::string reason(512, '\0');
        const std::int32_t n = fn_.MapLastError(reason.data(), static_cast<std::int32_t>(reason.size()));
        // The reported length is kept only when it fits the 512-byte buffer; otherwise the reason
        // is emptied and a general message is used.
        reason.resize(n > 0 && n < static_cast<std::int32_t>(reason.size()) ? static_cast<std::size_t>(n) : 0);
        throw IoError(path_.string(), reason.empty() ? "the GeoTIFF map cannot be written" : reason);
    }

    // A reference: the entry points must outlive the map.
    const GridEntryPoints& fn_;
    fs::path path_;
    std::size_t ncols_;
    float nodata_ = 0;
    std::int32_t handle_ = -1;
    std::int32_t rowIndex_ = 0;
    std::vector<float> row_;
};

}  // namespace

std::unique_ptr<MapFile> createMapFile(TGridFileType type, const fs::path& path, const GridHeader& header,
                                       const MapWriting& writing)
{
    switch (type) {
    case TGridFileType::asciigrid:
        return std::make_unique<AsciiMapFile>(path, header, writing.crs);
    case TGridFileType::geotiff:
        // A GeoTIFF is only made with a library that can write maps; otherwise nothing is created.
        if (!writing.library || !writing.library->mapsWritable())
            throw IoError(path.string(), kGeoTiffNeedsLibrary);
        return std::make_unique<GeoTiffMapFile>(writing.library->fn, path, header, writing.crs);
    case TGridFileType::avgrid:
        // ESRI grids write no file, so the caller gets nullptr.
        break;
    }
    return nullptr;
}

void closeMapFiles(const std::vector<MapFile*>& maps, Feedback& fb, const Stage& stage)
{
    const std::size_t n = maps.size();
    // Each map's share of its close, from 0 to 1; their sum is compared with n, the total.
    std::vector<std::atomic<double>> done(n);
    std::vector<std::exception_ptr> errors(n);
    // Each worker takes the next free index, so every map is closed by exactly one thread.
    std::atomic<std::size_t> next{0};
    std::size_t closed = 0;
    std::mutex mutex;
    std::condition_variable oneClosed;
    // Each copy holds some tens of MB besides GDAL's shared cache: two at a
    // time halve the wait and keep the peak low.
    const std::size_t workers = std::min<std::size_t>({n, 2, std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < workers; ++t)
        threads.emplace_back([&] {
            for (std::size_t k = next++; k < n; k = next++) {
                try {
                    // A failure is kept per map so the other maps still close.
                    maps[k]->close([&done, k](double part) { done[k] = part; });
                } catch (...) {
                    errors[k] = std::current_exception();
                }
                // Set to 1 even after a failure, so the sum can reach n.
                done[k] = 1.0;
                // closed is counted under the mutex the waiting loop holds, so no increment is
                // missed.
                std::lock_guard<std::mutex> lock(mutex);
                ++closed;
                oneClosed.notify_one();
            }
        });
    // The user hears how far they are from this thread only.
    ProgressThrottle progress(fb, static_cast<double>(n), stage);
    for (std::unique_lock<std::mutex> lock(mutex); closed < n;) {
        // The loop wakes at each close, or every 100 ms, to show partial shares: with 4 maps, two
        // closed and one half copied, the progress stands at 2.5 of 4.
        oneClosed.wait_for(lock, std::chrono::milliseconds(100));
        double sum = 0;
        for (const auto& d : done)
            sum += d;
        progress.update(sum);
    }
    for (std::thread& t : threads)
        t.join();
    // Errors are rethrown only after every thread has joined, by map index, so the first failing
    // map in the given order is the one thrown.
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
}

std::string mapExtension(TGridFileType type)
{
    switch (type) {
    case TGridFileType::asciigrid:
        return ".asc";
    case TGridFileType::geotiff:
        return ".tif";
    case TGridFileType::avgrid:
        break;
    }
    return {};
}

std::string withMapExtension(const std::string& name, TGridFileType type)
{
    // A name too short to carry a four-character extension is kept as it stands.
    if (name.size() < 4)
        return name;
    const std::string tail = name.substr(name.size() - 4);
    if (!equalsIgnoreCase(tail, ".asc") && !equalsIgnoreCase(tail, ".tif"))
        return name;
    // "MHW.ASC" turned into a GeoTIFF becomes "MHW.tif"; for ESRI grids the extension is empty,
    // giving "MHW".
    return name.substr(0, name.size() - 4) + mapExtension(type);
}

std::string mapTypeRefusal(TGridFileType type, const GridLibraryBinding& library)
{
    // Only the GeoTIFF type can be refused.
    return type == TGridFileType::geotiff && !library.mapsWritable() ? kGeoTiffNeedsLibrary : std::string();
}

}  // namespace tolvar
