// Maps written as cloud-optimized GeoTIFFs. GDAL's COG driver only copies a
// whole dataset, so the rows go first into a GeoTIFF of narrow strips beside
// the map, and each strip leaves GDAL's block cache once it is written, so
// memory stays flat however large the map. The close copies that file into
// the map, with a small block cache, and removes it.
#include "gridlib/avgridio.h"
#include "gridlib/gridio_internal.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <ogr_srs_api.h>

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kStripRows = 16;
// The block cache while a map is copied into its final form: enough for the
// strips under a row of tiles and the overviews, far below GDAL's default.
constexpr GIntBig kCopyCache = 64 * 1024 * 1024;

struct Map {
    std::string name;
    std::string temporary;
    GDALDatasetH dataset = nullptr;
    GDALRasterBandH band = nullptr;
    int cols = 0;
    int rows = 0;
};

std::mutex mapsLock;
std::vector<std::unique_ptr<Map>> maps;  // index = handle
thread_local std::string lastError;

std::int32_t failure(const std::string& why)
{
    const char* gdal = CPLGetLastErrorMsg();
    lastError = why;
    if (gdal && *gdal)
        lastError += std::string(": ") + gdal;
    return -1;
}

// A name that is there but not a regular file (a link, a directory) is left
// alone: writing through it would reach another file.
bool occupiedByOther(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool removeIfThere(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return true;
    return S_ISREG(st.st_mode) && VSIUnlink(path.c_str()) == 0;
}

Map* mapOf(std::int32_t handle)
{
    std::lock_guard<std::mutex> lock(mapsLock);
    if (handle < 0 || static_cast<std::size_t>(handle) >= maps.size())
        return nullptr;
    return maps[static_cast<std::size_t>(handle)].get();
}

std::unique_ptr<Map> release(std::int32_t handle)
{
    std::lock_guard<std::mutex> lock(mapsLock);
    if (handle < 0 || static_cast<std::size_t>(handle) >= maps.size())
        return nullptr;
    return std::move(maps[static_cast<std::size_t>(handle)]);
}

struct ProgressContext {
    MapProgress progress;
    void* context;
};

int CPL_STDCALL reportProgress(double done, const char*, void* data)
{
    const auto* p = static_cast<const ProgressContext*>(data);
    if (p && p->progress)
        p->progress(done, p->context);
    return TRUE;
}

bool failed()
{
    const CPLErr e = CPLGetLastErrorType();
    return e == CE_Failure || e == CE_Fatal;
}

// The small block cache of the copies, while any copy runs (they may run at
// once, one per map). Nothing else reads through GDAL while maps are closed;
// a cache the user set stays as it is.
class CopyCache {
public:
    CopyCache()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (copies_++ == 0) {
            saved_ = GDALGetCacheMax64();
            limited_ = !CPLGetConfigOption("GDAL_CACHEMAX", nullptr) && saved_ > kCopyCache;
            if (limited_)
                GDALSetCacheMax64(kCopyCache);
        }
    }
    ~CopyCache()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--copies_ == 0 && limited_)
            GDALSetCacheMax64(saved_);
    }
    CopyCache(const CopyCache&) = delete;
    CopyCache& operator=(const CopyCache&) = delete;

private:
    static inline std::mutex mutex_;
    static inline int copies_ = 0;
    static inline GIntBig saved_ = 0;
    static inline bool limited_ = false;
};

}  // namespace

extern "C" {

std::int32_t MapCreate(const char16_t* name, std::int32_t cols, std::int32_t rows, double xll, double yll,
                       double cellSize, double nodata, const char* wkt)
{
    CPLErrorReset();
    if (gridio::switchedOff("MapCreate"))
        return failure("switched off");
    if (cols < 1 || rows < 1 || !(cellSize > 0))
        return failure("no cells");
    gridio::ready();
    auto map = std::make_unique<Map>();
    map->name = gridio::nameOf(name);
    map->temporary = map->name + ".part.tif";
    map->cols = cols;
    map->rows = rows;
    if (map->name.empty() || occupiedByOther(map->name) || occupiedByOther(map->temporary))
        return failure("not a regular file");
    // The map of an earlier run goes now, as an ASCII map is emptied when it
    // is opened: a map of this name is never an old one.
    if (!removeIfThere(map->name) || !removeIfThere(map->temporary))
        return failure("cannot be replaced");
    GDALDriverH gtiff = GDALGetDriverByName("GTiff");
    if (!gtiff)
        return failure("GDAL has no GTiff driver");
    // Uncompressed strips of a few rows: each is whole once its rows are
    // written, and the copy reads them back quickly.
    const std::string strip = "BLOCKYSIZE=" + std::to_string(kStripRows);
    const char* const options[] = {strip.c_str(), "BIGTIFF=IF_NEEDED", nullptr};
    map->dataset = GDALCreate(gtiff, map->temporary.c_str(), cols, rows, 1, GDT_Float32,
                              const_cast<char**>(options));
    if (!map->dataset)
        return failure("cannot create " + map->temporary);
    double transform[6] = {xll, cellSize, 0.0, yll + rows * cellSize, 0.0, -cellSize};
    map->band = GDALGetRasterBand(map->dataset, 1);
    bool ok = GDALSetGeoTransform(map->dataset, transform) == CE_None &&
              GDALSetRasterNoDataValue(map->band, nodata) == CE_None;
    if (ok && wkt && *wkt) {
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        char* text = const_cast<char*>(wkt);
        ok = OSRImportFromWkt(srs, &text) == OGRERR_NONE && GDALSetSpatialRef(map->dataset, srs) == CE_None;
        OSRDestroySpatialReference(srs);
    }
    if (!ok) {
        const std::int32_t result = failure("cannot describe " + map->temporary);
        GDALClose(map->dataset);
        VSIUnlink(map->temporary.c_str());
        return result;
    }
    std::lock_guard<std::mutex> lock(mapsLock);
    return gridio::keep(maps, std::move(map));
}

std::int32_t MapWriteRow(std::int32_t handle, std::int32_t row, const float* values, std::int32_t count)
{
    CPLErrorReset();
    Map* map = mapOf(handle);
    if (gridio::switchedOff("MapWriteRow"))
        return failure("switched off");
    if (!map || !values || count != map->cols || row < 0 || row >= map->rows)
        return failure("no such row");
    if (GDALRasterIO(map->band, GF_Write, 0, row, count, 1, const_cast<float*>(values), count, 1, GDT_Float32,
                     0, 0) != CE_None)
        return failure("cannot write " + map->temporary);
    // A strip is complete: to the file, and out of the cache.
    if ((row + 1) % kStripRows == 0 || row + 1 == map->rows) {
        if (GDALFlushRasterCache(map->band) != CE_None)
            return failure("cannot write " + map->temporary);
    }
    return 1;
}

std::int32_t MapClose(std::int32_t handle, std::int32_t keep, MapProgress progress, void* context)
{
    CPLErrorReset();
    std::unique_ptr<Map> map = release(handle);
    if (!map)
        return failure("no such map");
    // Every strip reaches the temporary file before it is read back.
    GDALClose(map->dataset);
    std::int32_t result = 1;
    if (failed())
        result = failure("cannot write " + map->temporary);
    else if (keep && gridio::switchedOff("MapClose"))
        result = failure("switched off");
    if (keep && result == 1) {
        GDALDatasetH source = GDALOpen(map->temporary.c_str(), GA_ReadOnly);
        GDALDriverH cog = GDALGetDriverByName("COG");
        GDALDatasetH out = nullptr;
        if (source && cog) {
            // Floating-point prediction helps DEFLATE on smooth maps; the
            // overviews average the cells that are not missing.
            const char* const options[] = {"COMPRESS=DEFLATE", "PREDICTOR=YES", "RESAMPLING=AVERAGE",
                                           "BIGTIFF=IF_SAFER", nullptr};
            ProgressContext p{progress, context};
            const CopyCache cache;
            out = GDALCreateCopy(cog, map->name.c_str(), source, FALSE, const_cast<char**>(options),
                                 reportProgress, &p);
        }
        if (out)
            GDALClose(out);
        if (source)
            GDALClose(source);
        if (!cog)
            result = failure("GDAL has no COG driver");
        else if (!out || failed())
            result = failure("cannot write " + map->name);
        if (result != 1)
            VSIUnlink(map->name.c_str());  // never a map that is not whole
    }
    VSIUnlink(map->temporary.c_str());
    return result;
}

std::int32_t MapLastError(char* text, std::int32_t capacity)
{
    return gridio::giveText(lastError, text, capacity);
}

}  // extern "C"
