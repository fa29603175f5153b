#pragma once

#include "common/feedback.h"
#include "common/work_dir.h"
#include "grids/grid_library.h"
#include "grids/registry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tolvar {

// The coordinate system of a grid or a map: its WKT, its name in words and
// the .prj text of an ASCII map (ESRI WKT as GDAL's ASCII-grid driver writes
// it). All empty when the system is unknown.
struct CoordinateSystem {
    std::string wkt;
    std::string name;
    std::string prj;
    bool known() const { return !wkt.empty(); }
};

// What the grid checks found of the grids' systems: the one every map
// carries (the strata grid's, else the first known one) and the log lines
// for grids whose system is unknown beside a known one.
struct GridSystems {
    CoordinateSystem maps;
    std::vector<std::string> logLines;
};

// The .prj sidecar of an ASCII grid: the grid's base name with ".prj" (any
// letter case) in its folder; empty when there is none.
std::filesystem::path prjSidecar(const std::filesystem::path& grid);
// The sidecar a map is given: its name with the extension ".prj".
std::filesystem::path prjPathFor(const std::filesystem::path& map);

// The systems of slots 0..AuxVarCount (whose properties the checks have
// read): an ASCII grid's from its .prj, a library grid's from the library.
// Known systems that differ from the maps' system add one error line each,
// naming both grids and both systems; an unknown system beside a known one
// adds a log line. Without any system nothing is added and the library is
// not needed.
void checkCoordinateSystems(const WorkDir& dir, const Registry& registry, GridLibraryBinding* library,
                            Feedback& fb, std::string& errors, GridSystems& systems);

// Writes the .prj sidecar of an ASCII map in `crs`; without a system a .prj
// of the map's name is removed, so an earlier map's system never stays
// beside a new map. IoError when it cannot be written.
void writePrjSidecar(const std::filesystem::path& map, const CoordinateSystem& crs);

}  // namespace tolvar
