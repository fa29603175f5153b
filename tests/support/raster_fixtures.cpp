/*
 * Writes raster fixtures and reads them back for tests. writeEsriGrid lays out an ESRI binary grid
 * byte by byte through the BigEndian buffer. The GeoTIFF, ASCII and projection helpers go through
 * GDAL and OGR, and readRaster and sameSystem let a test check what GDAL sees. The last functions
 * reach switches that a test build of the grid-access library exports; they are looked up by name
 * in the already loaded library.
 */
#include "support/raster_fixtures.h"

#include "support/workspace.h"

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <dlfcn.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace tolvar::test {

namespace {

// A byte buffer that writes every value most significant byte first. Floats go in as their raw
// IEEE bits.
class BigEndian {
public:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v >> 8));
        u8(static_cast<std::uint8_t>(v));
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v >> 16));
        u16(static_cast<std::uint16_t>(v));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u32(static_cast<std::uint32_t>(bits >> 32));
        u32(static_cast<std::uint32_t>(bits));
    }
    // Zero-fills up to an absolute offset so the next field starts there. The buffer must not
    // already be past that offset, since resize would cut it back.
    void padTo(std::size_t size) { bytes.resize(size, 0); }
    // Overwrites four bytes already written at offset `at`, for a field known only once the file
    // is complete.
    void putU32(std::size_t at, std::uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
    }
    void save(const fs::path& path) const
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }
    std::vector<std::uint8_t> bytes;
};

// The 100-byte header of the tile and index files; the file length (in
// 16-bit words) at byte 24 is filled in when the file is complete.
void tileHeader(BigEndian& f)
{
    for (std::uint8_t b : {0x00, 0x00, 0x27, 0x0A, 0xFF, 0xFF})
        f.u8(b);
    f.padTo(100);
}

void finishLength(BigEndian& f)
{
    // Example: a 2 by 2 integer grid gives a data file of 100 + 2 + 18 = 120 bytes, so 60 goes in
    // at byte 24.
    f.putU32(24, static_cast<std::uint32_t>(f.bytes.size() / 2));
}
}  // namespace

void writeEsriGrid(const fs::path& directory, const RasterSpec& spec, bool integer)
{
    fs::create_directories(directory);
    const int n = spec.ncols * spec.nrows;

    BigEndian hdr;
    for (char c : std::string("GRID1.2"))
        hdr.u8(static_cast<std::uint8_t>(c));
    hdr.padTo(16);
    // At byte 16: 1 for integer cells, 2 for floating-point ones.
    hdr.i32(integer ? 1 : 2);
    hdr.i32(0);  // compressed blocks (each with its own type byte)
    hdr.padTo(256);
    // At bytes 256 and 264, the cell size twice, the same for both axes.
    hdr.f64(spec.cellsize);
    hdr.f64(spec.cellsize);
    hdr.padTo(288);
    hdr.i32(1);  // blocks per tile row
    hdr.i32(1);  // blocks per tile column
    hdr.i32(spec.ncols);
    hdr.i32(0);
    hdr.i32(spec.nrows);
    hdr.save(directory / "hdr.adf");

    // One block: the word count, then the cells. An integer block is of type
    // 0x20 (raw 32-bit) with no minimum.
    BigEndian data;
    tileHeader(data);
    // Integer blocks carry two more bytes ahead of the cells, the type byte and a zero. A 2 by 2
    // grid gives 2 + 16 = 18 bytes, stored as 9 words.
    const std::size_t blockBytes = integer ? 2 + 4 * static_cast<std::size_t>(n) : 4 * static_cast<std::size_t>(n);
    data.u16(static_cast<std::uint16_t>(blockBytes / 2));
    if (integer) {
        data.u8(0x20);
        data.u8(0);
    }
    // Statistics for sta.adf, over the cells that are not missing. lo and hi start from the first
    // such cell, so an all-missing grid leaves all three at zero.
    double lo = 0, hi = 0, sum = 0;
    int count = 0;
    for (int r = 1; r <= spec.nrows; ++r)
        for (int c = 1; c <= spec.ncols; ++c) {
            const double v = spec.value(r, c);
            const bool missing = v == spec.nodata;
            if (!missing) {
                lo = count == 0 ? v : std::min(lo, v);
                hi = count == 0 ? v : std::max(hi, v);
                sum += v;
                ++count;
            }
            if (integer)
                data.i32(missing ? -2147483647 : static_cast<std::int32_t>(v));
            else
                data.f32(missing ? -FLT_MAX : static_cast<float>(v));
        }
    finishLength(data);
    data.save(directory / "w001001.adf");

    BigEndian index;
    tileHeader(index);
    // Offsets and sizes in the index are in 16-bit words. 50 words is byte 100, right after the
    // header, and the size is the block's word count.
    index.u32(50);  // the block starts at byte 100
    index.u32(static_cast<std::uint32_t>(blockBytes / 2));
    finishLength(index);
    index.save(directory / "w001001x.adf");

    BigEndian bounds;
    bounds.f64(spec.xll);
    bounds.f64(spec.yll);
    // Upper-right corner: xll 0 with 3 columns of 10 gives 30.
    bounds.f64(spec.xll + spec.ncols * spec.cellsize);
    bounds.f64(spec.yll + spec.nrows * spec.cellsize);
    bounds.save(directory / "dblbnd.adf");

    BigEndian stats;
    stats.f64(lo);
    stats.f64(hi);
    stats.f64(count ? sum / count : 0);
    // Minimum, maximum, mean, then a zero. Values 1, 2 and a missing cell give 1, 2, 1.5.
    stats.f64(0);
    stats.save(directory / "sta.adf");
}

void writeGeoTiff(const fs::path& file, const RasterSpec& spec, bool integer, bool float32, const std::string& srs)
{
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver)
        throw std::runtime_error("GDAL has no GTiff driver");
    GDALDatasetH ds = GDALCreate(driver, file.string().c_str(), spec.ncols, spec.nrows, 1,
                                 integer ? GDT_Int16 : float32 ? GDT_Float32 : GDT_Float64, nullptr);
    if (!ds)
        throw std::runtime_error("cannot create " + file.string());
    // A north-up transform anchored at the top-left corner with a negative row height, so row 1 is
    // the northern row. yll 0 with 4 rows of 10 puts the origin at y 40.
    double gt[6] = {spec.xll, spec.cellsize, 0, spec.yll + spec.nrows * spec.cellsize, 0, -spec.cellsize};
    GDALSetGeoTransform(ds, gt);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    GDALSetRasterNoDataValue(band, spec.nodata);
    if (!srs.empty()) {
        OGRSpatialReferenceH ref = OSRNewSpatialReference(nullptr);
        OSRSetFromUserInput(ref, srs.c_str());
        GDALSetSpatialRef(ds, ref);
        OSRDestroySpatialReference(ref);
    }
    std::vector<double> row(static_cast<std::size_t>(spec.ncols));
    CPLErr err = CE_None;
    // Each row goes in as Float64 and GDAL converts it to the band's type. The loop stops at the
    // first failed row.
    for (int r = 1; r <= spec.nrows && err == CE_None; ++r) {
        for (int c = 1; c <= spec.ncols; ++c)
            row[static_cast<std::size_t>(c - 1)] = spec.value(r, c);
        err = GDALRasterIO(band, GF_Write, 0, r - 1, spec.ncols, 1, row.data(), spec.ncols, 1, GDT_Float64, 0, 0);
    }
    // The dataset is closed before any throw, so a failed write still releases it.
    GDALClose(ds);
    if (err != CE_None)
        throw std::runtime_error("cannot write " + file.string());
}

void geoTiffFromAscii(const fs::path& ascii, const fs::path& tiff)
{
    GDALAllRegister();
    // Read as 64-bit reals, so the GeoTIFF holds the very numbers of the text.
    const char* options[] = {"DATATYPE=Float64", nullptr};
    GDALDatasetH in = GDALOpenEx(ascii.string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, options, nullptr);
    if (!in)
        throw std::runtime_error("cannot open " + ascii.string());
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName("GTiff"), tiff.string().c_str(), in, FALSE, nullptr,
                                      nullptr, nullptr);
    GDALClose(in);
    if (!out)
        throw std::runtime_error("cannot write " + tiff.string());
    GDALClose(out);
}

namespace {
// Whole numbers without decimals, others exactly.
std::string numberText(double v)
{
    // Whole values under 1e15 go through long long, well inside its range, so 3.0 prints as "3".
    // Other values use 17 significant digits, enough to read back the same double; 2.5 prints as
    // "2.5".
    if (std::fabs(v) < 1e15 && v == std::floor(v))
        return std::to_string(static_cast<long long>(v));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}
}  // namespace

void writeAsciiTwin(const TempDir& dir, const std::string& name, const RasterSpec& spec, bool integer)
{
    writeGrid(dir, name, spec.ncols, spec.nrows, spec.xll, spec.yll, spec.cellsize, numberText(spec.nodata),
              [&](int r, int c) {
                  const double v = spec.value(r, c);
                  std::string t = numberText(v);
                  // A real grid shows its kind by a "." in its values.
                  if (!integer && v != spec.nodata && t.find_first_of(".e") == std::string::npos)
                      t += ".0";
                  return t;
              });
}

std::string gdalPrjText(const std::string& srs)
{
    GDALAllRegister();
    // A one-cell in-memory dataset that only carries the system to the ASCII-grid driver, which
    // writes the .prj beside its output.
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", 1, 1, 1, GDT_Float32, nullptr);
    double gt[6] = {0, 1, 0, 1, 0, -1};
    GDALSetGeoTransform(mem, gt);
    OGRSpatialReferenceH ref = OSRNewSpatialReference(nullptr);
    OSRSetFromUserInput(ref, srs.c_str());
    GDALSetSpatialRef(mem, ref);
    OSRDestroySpatialReference(ref);
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName("AAIGrid"), "/vsimem/prj_probe.asc", mem, FALSE, nullptr,
                                      nullptr, nullptr);
    GDALClose(mem);
    if (!out)
        throw std::runtime_error("GDAL cannot write an ASCII grid in " + srs);
    GDALClose(out);
    std::string text;
    // The result is empty when the driver wrote no .prj.
    if (VSILFILE* f = VSIFOpenL("/vsimem/prj_probe.prj", "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = VSIFReadL(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        VSIFCloseL(f);
    }
    // Removes the in-memory files, including any auxiliary file, so the fixed names start empty on
    // the next call.
    for (const char* name : {"/vsimem/prj_probe.asc", "/vsimem/prj_probe.prj", "/vsimem/prj_probe.asc.aux.xml"})
        VSIUnlink(name);
    return text;
}

RasterRead readRaster(const fs::path& file)
{
    GDALAllRegister();
    RasterRead r;
    GDALDatasetH ds = GDALOpenEx(file.string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!ds)
        throw std::runtime_error("GDAL cannot open " + file.string());
    r.ncols = GDALGetRasterXSize(ds);
    r.nrows = GDALGetRasterYSize(ds);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    int has = 0;
    // The value is read even when there is no nodata; hasNodata tells whether it counts.
    r.nodata = GDALGetRasterNoDataValue(band, &has);
    r.hasNodata = has != 0;
    if (OGRSpatialReferenceH ref = GDALGetSpatialRef(ds)) {
        char* wkt = nullptr;
        OSRExportToWkt(ref, &wkt);
        r.wkt = wkt ? wkt : "";
        CPLFree(wkt);
    }
    r.type = GDALGetDataTypeName(GDALGetRasterDataType(band));
    // Both items come from the IMAGE_STRUCTURE domain and become empty strings when GDAL reports
    // none.
    const char* layout = GDALGetMetadataItem(ds, "LAYOUT", "IMAGE_STRUCTURE");
    const char* compression = GDALGetMetadataItem(ds, "COMPRESSION", "IMAGE_STRUCTURE");
    r.layout = layout ? layout : "";
    r.compression = compression ? compression : "";
    GDALGetBlockSize(band, &r.blockCols, &r.blockRows);
    r.overviews = GDALGetOverviewCount(band);
    r.cells.resize(static_cast<std::size_t>(r.ncols) * static_cast<std::size_t>(r.nrows));
    // Cells are read as Float64 whatever the band type, row after row from the north.
    const CPLErr err = GDALRasterIO(band, GF_Read, 0, 0, r.ncols, r.nrows, r.cells.data(), r.ncols, r.nrows,
                                    GDT_Float64, 0, 0);
    GDALClose(ds);
    if (err != CE_None)
        throw std::runtime_error("GDAL cannot read " + file.string());
    return r;
}

bool sameSystem(const std::string& a, const std::string& b)
{
    OGRSpatialReferenceH x = OSRNewSpatialReference(nullptr), y = OSRNewSpatialReference(nullptr);
    // False as soon as either text fails to parse; the second text is then not parsed at all.
    const bool same = OSRSetFromUserInput(x, a.c_str()) == OGRERR_NONE &&
                      OSRSetFromUserInput(y, b.c_str()) == OGRERR_NONE && OSRIsSame(x, y);
    OSRDestroySpatialReference(x);
    OSRDestroySpatialReference(y);
    return same;
}

void writeLocationFile(const fs::path& workDir, const std::string& avgridio, const std::string& avbase,
                       const std::string& avfeat)
{
    std::ofstream out(workDir / "avgridio.txt", std::ios::binary);
    // Overwrites any earlier file with three lines in this fixed order, each ended by CRLF.
    out << avgridio << "\r\n" << avbase << "\r\n" << avfeat << "\r\n";
}

namespace {
void* testSymbol(const GridLibraryBinding& binding, const char* name)
{
    // RTLD_NOLOAD only finds a library that is already loaded and never loads one. dlclose then
    // drops just the reference this dlopen took, so the returned symbol stays valid.
    void* handle = dlopen(binding.avgridio.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        throw std::runtime_error(binding.avgridio + " is not loaded");
    void* symbol = dlsym(handle, name);
    dlclose(handle);
    // A library that is loaded but lacks the symbol is a build without the test switches.
    if (!symbol)
        throw std::runtime_error(binding.avgridio + " is not a test build");
    return symbol;
}
}  // namespace

void failEntryPoint(const GridLibraryBinding& binding, const char* name)
{
    reinterpret_cast<void (*)(const char*)>(testSymbol(binding, "TolvarGridioTestFail"))(name);
}

int openLayers(const GridLibraryBinding& binding)
{
    return reinterpret_cast<int (*)()>(testSymbol(binding, "TolvarGridioOpenLayers"))();
}

}  // namespace tolvar::test
