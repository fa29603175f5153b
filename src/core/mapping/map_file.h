#pragma once

#include "common/feedback.h"
#include "grids/ascii_grid.h"
#include "grids/coordinate_system.h"
#include "grids/grid_library.h"
#include "grids/registry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// One output map written row by row, north first, west to east. The ASCII
// grid holds each cell as its text; the GeoTIFF holds, as Float32, exactly
// the number that text denotes.
class MapFile {
public:
    virtual ~MapFile() = default;
    // One cell given as the text the ASCII map holds.
    virtual void text(std::string_view cell) = 0;
    // One cell: `value` as the ASCII map writes it, rounded to `decimals`
    // and right-aligned in at least 5 characters.
    virtual void value(double v, int decimals) = 0;
    // Ends the row; IoError when it cannot be written.
    virtual void endRow() = 0;
    // Completes the file; IoError when it cannot. `done` (0 to 1) follows a
    // GeoTIFF's last step, the copy into its cloud-optimized form.
    virtual void close(const std::function<void(double)>& done = {}) = 0;
};

// How the maps of a run are written besides their type: the coordinate
// system they carry and the library that writes GeoTIFFs.
struct MapWriting {
    CoordinateSystem crs;
    const GridLibraryBinding* library = nullptr;
};

// A new map at `path` with the geometry and NODATA_value of `header`: an
// ASCII grid (and the .prj of its system beside it) or a GeoTIFF; nothing
// (nullptr) for the ESRI type, which writes no file. IoError when it cannot
// be made. A GeoTIFF that is not closed leaves no file.
std::unique_ptr<MapFile> createMapFile(TGridFileType type, const std::filesystem::path& path,
                                       const GridHeader& header, const MapWriting& writing);

// Closes maps two at a time on threads of their own (a GeoTIFF's last step
// takes a while); `stage` shows their progress through `fb` on the calling
// thread. Every map is closed; then the first failure, in the order given, is
// thrown.
void closeMapFiles(const std::vector<MapFile*>& maps, Feedback& fb, const Stage& stage);

// The extension of a map of this type: ".asc", ".tif", or none for ESRI grids.
std::string mapExtension(TGridFileType type);

// A default map name turned to another type: a name ending in ".asc" or
// ".tif" (any letter case) gets the type's extension; other names stay.
std::string withMapExtension(const std::string& name, TGridFileType type);

// Why maps of this type cannot be written (GeoTIFF without a library that
// writes them); empty when they can.
std::string mapTypeRefusal(TGridFileType type, const GridLibraryBinding& library);

inline constexpr const char* kGeoTiffNeedsLibrary =
    "GeoTIFF maps are written through the grid-access library, which is not available: write ASCII grids "
    "(\"ASCII-grid file\", --output-format asc) or make the library available.";

}  // namespace tolvar
