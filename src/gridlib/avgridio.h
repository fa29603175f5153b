#pragma once
// The grid-access library: the C entry points through which Tolvar reads ESRI
// binary grids and other single-band rasters. The program never links this
// library; it loads it at run time and binds these names one by one.
//
// Grid names are zero-terminated UTF-16. Every entry point returns 1 for
// success unless it says otherwise. Window rows and columns count from 0 at
// the north-west corner of the window.

#include <cstdint>

#if defined(_WIN32)
#define AVGRIDIO_API __declspec(dllexport)
#else
#define AVGRIDIO_API __attribute__((visibility("default")))
#endif

extern "C" {

// 1 when GDAL can open the name as a raster: an ESRI grid directory (or its
// hdr.adf) or a raster file.
AVGRIDIO_API std::int32_t GridExists(const char16_t* name);
// 1 when the name opens as a single-band raster with square, north-up cells.
AVGRIDIO_API std::int32_t CellLyrExists(const char16_t* name);
// Every name opens with the driver of its file type only (a directory or
// hdr.adf: ESRI grid; .tif/.tiff: GeoTIFF; .img: Erdas Imagine) and never
// reaches the network. Why GridExists or CellLyrExists refuses the name ("is a
// Virtual Raster (VRT), not a GeoTIFF", "the raster is rotated; ..."): the
// reason as zero-terminated text in `text` (at most `size` bytes with its
// terminator) and 1; 0 when the name opens as a layer, or when GDAL cannot
// open it at all. Our own addition.
AVGRIDIO_API std::int32_t GridRefusal(const char16_t* name, char* text, std::int32_t size);
// Opens the layer; returns its handle (0 or above), or -1. cellType: 1 for an
// integer band (8, 16 or 32 bits), 2 otherwise. `mode` and `ioType` are kept
// and otherwise unused.
AVGRIDIO_API std::int32_t CellLayerOpen(const char16_t* name, std::int32_t mode, std::int32_t ioType,
                                        std::int32_t* cellType, double* cellSize);
AVGRIDIO_API std::int32_t CellLyrGetIO(std::int32_t layer);
AVGRIDIO_API std::int32_t CellLyrSetIO(std::int32_t layer, std::int32_t ioType);
// box: xll, yll, xur, yur of the grid's outer edges.
AVGRIDIO_API std::int32_t BndCellRead(const char16_t* name, double* box);
// Sets the one access window: the box snapped to whole cells of `cellSize`;
// the snapped box goes to windowBox.
AVGRIDIO_API std::int32_t AccessWindowSet(const double* box, double cellSize, double* windowBox);
AVGRIDIO_API std::int32_t WindowRows(void);
AVGRIDIO_API std::int32_t WindowCols(void);
AVGRIDIO_API std::int32_t AccessWindowClear(void);
// The value that marks missing cells of the floating-point layer opened last
// (-FLT_MAX when it declares none).
AVGRIDIO_API std::int32_t GetMissingFloat(double* value);
// The window column and row of a point; 0 when it lies outside the window.
AVGRIDIO_API std::int32_t XY2WindowColRow(double x, double y, std::int32_t* col, std::int32_t* row);
// A missing cell of an integer layer reads as -2147483647; one of a
// floating-point layer as GetMissingFloat's value.
AVGRIDIO_API std::int32_t GetWindowCellInt(std::int32_t layer, std::int32_t col, std::int32_t row,
                                           std::int32_t* value);
AVGRIDIO_API std::int32_t GetWindowCellFloat(std::int32_t layer, std::int32_t col, std::int32_t row,
                                             double* value);
AVGRIDIO_API std::int32_t CellLyrClose(std::int32_t layer);
AVGRIDIO_API std::int32_t GridIOSetup(void);
// Closes every layer still open.
AVGRIDIO_API std::int32_t GridIOExit(void);
AVGRIDIO_API std::int32_t DescribeGridDbl(const char16_t* name, double* cellSize, std::int32_t* cellType,
                                          double* box);
AVGRIDIO_API std::int32_t GetWindowCell(std::int32_t layer, std::int32_t col, std::int32_t row,
                                        double* value);
// A whole window row: `count` values (WindowCols of them), missing cells as
// for the single-cell reads. Our own addition for mapping row by row.
AVGRIDIO_API std::int32_t GetWindowRowFloat(std::int32_t layer, std::int32_t row, double* values,
                                            std::int32_t count);

// Coordinate systems, our own addition. They travel as zero-terminated UTF-8
// WKT. An entry point that gives a text returns its length (without the
// terminating zero) and copies it, terminated, only when `capacity` exceeds
// that length; it returns 0 when there is no such text and -1 on failure.

// The coordinate system of a raster (a GeoTIFF's keys, an ESRI grid's prj.adf).
AVGRIDIO_API std::int32_t GridCoordinateSystem(const char16_t* name, char* wkt, std::int32_t capacity);
// The coordinate system of the text of a .prj file, read the way GDAL's
// ASCII-grid driver reads the sidecar of a grid.
AVGRIDIO_API std::int32_t PrjCoordinateSystem(const char* prj, char* wkt, std::int32_t capacity);
// 1 when two systems are the same as GDAL judges them (OSRIsSame), 0 when they
// differ, -1 when either cannot be read.
AVGRIDIO_API std::int32_t SameCoordinateSystem(const char* wktA, const char* wktB);
// The name of a system in words ("Amersfoort / RD New").
AVGRIDIO_API std::int32_t CoordinateSystemName(const char* wkt, char* name, std::int32_t capacity);
// The .prj text GDAL's ASCII-grid driver writes beside a grid in this system
// (ESRI WKT on one line, no line end).
AVGRIDIO_API std::int32_t CoordinateSystemPrj(const char* wkt, char* prj, std::int32_t capacity);

// Maps written as cloud-optimized GeoTIFFs, our own addition: one Float32
// band, cols x rows cells of cellSize with the lower-left corner at (xll,
// yll), `nodata` as its nodata value and `wkt` as its system (null or empty:
// none). The rows go, north first, into a GeoTIFF of strips beside the map; the
// close turns that into the map (tiled, DEFLATE, overviews). An existing file
// of the map's name is removed at once. Returns the map's handle or -1.
AVGRIDIO_API std::int32_t MapCreate(const char16_t* name, std::int32_t cols, std::int32_t rows, double xll,
                                    double yll, double cellSize, double nodata, const char* wkt);
// One row of `count` (the map's cols) values; rows count from 0 in the north.
AVGRIDIO_API std::int32_t MapWriteRow(std::int32_t map, std::int32_t row, const float* values,
                                      std::int32_t count);
// Told how far the close has come (0 to 1); a zero result is ignored.
typedef std::int32_t (*MapProgress)(double done, void* context);
// Ends a map: with `keep` the map is written at its name, else nothing is
// left. Every temporary file goes either way. 1 when done. Maps may be ended
// on several threads at once.
AVGRIDIO_API std::int32_t MapClose(std::int32_t map, std::int32_t keep, MapProgress progress, void* context);
// The reason the last failing call of this thread gave, as text.
AVGRIDIO_API std::int32_t MapLastError(char* text, std::int32_t capacity);
}

// The missing value of integer layers.
inline constexpr std::int32_t kAvgridioIntMissing = -2147483647;
