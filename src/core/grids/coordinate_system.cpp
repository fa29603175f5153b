/*
 * Finds the coordinate system of each grid slot, picks one as the system of the output maps, and
 * reports grids whose system differs or is unknown. systemOf reads an ASCII grid's .prj sidecar
 * and passes its text to the grid-access library, or asks the library for a library grid's system.
 * libraryText carries each text call through the library's length-and-buffer convention.
 * checkCoordinateSystems compares every known system with the reference one, and writePrjSidecar
 * later writes the chosen system beside an ASCII map.
 */
#include "grids/coordinate_system.h"

#include "common/safe_files.h"
#include "common/index.h"

#include "common/text_file.h"
#include "grids/grid_checks.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
// Sidecars larger than 1 MiB (1,048,576 bytes) are not read.
constexpr std::uintmax_t kLargestPrj = 1u << 20;
constexpr const char* kUnnamed = "an unnamed system";
constexpr const char* kNoLibrary = ": its coordinate system cannot be read without the grid-access library";
constexpr const char* kLibraryReadsNone = ": the grid-access library cannot read coordinate systems";
constexpr const char* kUnreadableGrid = ": its coordinate system cannot be read";

// A text by the library's convention (its length, copied when it fits);
// nullopt when the call fails.
template <typename Call>
std::optional<std::string> libraryText(Call call)
{
    // The first call uses a 512-byte buffer and returns the full length. For a 700-character text
    // n is 700, so the buffer grows to 701 bytes. The second call must then report 700 again, or
    // the text is dropped.
    std::string text(512, '\0');
    std::int32_t n = call(text.data(), static_cast<std::int32_t>(text.size()));
    if (n >= static_cast<std::int32_t>(text.size())) {
        text.assign(static_cast<std::size_t>(n) + 1, '\0');
        if (call(text.data(), n + 1) != n)
            return std::nullopt;
    }
    if (n < 0)
        return std::nullopt;
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// The system of one grid, or why it could not be read.
struct GridSystem {
    CoordinateSystem crs;
    std::string problem;  // follows the grid's name in the log
};

// The whole .prj as text, or nullopt when its size cannot be had, it is too large, or the read
// fails.
std::optional<std::string> readPrj(const fs::path& prj)
{
    std::error_code ec;
    const auto size = fs::file_size(prj, ec);
    if (ec || size > kLargestPrj)
        return std::nullopt;
    std::ifstream in(prj, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in)
        return std::nullopt;
    return text.str();
}

GridSystem systemOf(const WorkDir& dir, const THulpvarRec& rec, GridLibraryBinding* library, Feedback& fb)
{
    GridSystem out;
    std::optional<std::string> wkt;
    // An ASCII grid without a sidecar gives an unknown system with no problem text. The library is
    // therefore only needed when a .prj exists.
    if (rec.kind == TGridFileType::asciigrid) {
        const fs::path prj = prjSidecar(dir.resolve(rec.PFileName));
        if (prj.empty())
            return out;
        if (!library || !library->need(dir, fb) || !library->coordinateSystemsReadable()) {
            out.problem = kNoLibrary;
            return out;
        }
        const std::optional<std::string> text = readPrj(prj);
        if (text)
            wkt = libraryText([&](char* b, std::int32_t c) { return library->fn.PrjCoordinateSystem(text->c_str(), b, c); });
        if (!wkt || wkt->empty()) {
            out.problem = ": " + prj.filename().string() + " holds no coordinate system GDAL reads";
            return out;
        }
    } else {
        // A library grid relies on the binding already in place; unlike the ASCII branch, this
        // branch does not call need.
        if (!library || !library->coordinateSystemsReadable()) {
            out.problem = kLibraryReadsNone;
            return out;
        }
        const std::u16string name = gridName16(libraryPath(dir, rec.PFileName));
        wkt = libraryText([&](char* b, std::int32_t c) { return library->fn.GridCoordinateSystem(name.c_str(), b, c); });
        if (!wkt) {
            out.problem = kUnreadableGrid;
            return out;
        }
    }
    out.crs.wkt = *wkt;
    // This is reached only after the library checks above passed, so `library` is not null here.
    // An empty or failed name falls back to kUnnamed.
    if (out.crs.known()) {
        const auto name =
            libraryText([&](char* b, std::int32_t c) { return library->fn.CoordinateSystemName(wkt->c_str(), b, c); });
        out.crs.name = name && !name->empty() ? *name : kUnnamed;
    }
    return out;
}
}  // namespace

fs::path prjSidecar(const fs::path& grid)
{
    const fs::path folder = grid.has_parent_path() ? grid.parent_path() : fs::path(".");
    // Looks for <stem>.prj in the grid's folder, or in the current folder when the path has none.
    // Anything but a regular file gives an empty path, and filesystem errors count as absent.
    const fs::path prj = WorkDir(folder).resolve(grid.stem().string() + ".prj");
    std::error_code ec;
    return fs::is_regular_file(prj, ec) ? prj : fs::path();
}

fs::path prjPathFor(const fs::path& map)
{
    // "out/map.asc" becomes "out/map.prj"; a name without an extension just gets ".prj".
    fs::path prj = map;
    return prj.replace_extension(".prj");
}

void checkCoordinateSystems(const WorkDir& dir, const Registry& registry, GridLibraryBinding* library,
                            Feedback& fb, std::string& errors, GridSystems& systems)
{
    systems = GridSystems{};
    const int n = registry.AuxVarCount;
    std::vector<GridSystem> grids;
    int reference = -1;  // the strata grid's system, else the first known one
    // Slots are scanned from 0, so the strata grid in slot 0 becomes the reference whenever its
    // system is known.
    for (int r = 0; r <= n; ++r) {
        grids.push_back(systemOf(dir, registry.HulpVarRecs[asIndex(r)], library, fb));
        if (reference < 0 && grids.back().crs.known())
            reference = r;
    }
    // With no known system, only the problem texts are logged. No errors are added and
    // `systems.maps` stays unknown, so writePrjSidecar writes no sidecar.
    if (reference < 0) {
        for (int r = 0; r <= n; ++r)
            if (!grids[asIndex(r)].problem.empty())
                systems.logLines.push_back(registry.labelCaption(r) + grids[asIndex(r)].problem);
        return;
    }
    const CoordinateSystem& ref = grids[asIndex(reference)].crs;
    for (int r = 0; r <= n; ++r) {
        const GridSystem& g = grids[asIndex(r)];
        if (r == reference)
            continue;
        if (!g.crs.known()) {
            systems.logLines.push_back(registry.labelCaption(r) +
                                       (g.problem.empty() ? ": no coordinate system" : g.problem) +
                                       "; its cells are taken to be in \"" + ref.name + "\"");
            continue;
        }
        // `library` is non-null here because a known reference required it. A result of 1 means
        // equal and 0 means different; anything else is reported as not comparable.
        const std::int32_t same = library->fn.SameCoordinateSystem(ref.wkt.c_str(), g.crs.wkt.c_str());
        if (same == 1)
            continue;
        if (same == 0)
            errors += registry.labelCaption(r) + " has other coordinate system (\"" + g.crs.name + "\") than " +
                      registry.labelCaption(reference) + " (\"" + ref.name + "\")\r\n";
        else
            errors += registry.labelCaption(r) + ": its coordinate system cannot be compared with that of " +
                      registry.labelCaption(reference) + "\r\n";
    }
    systems.maps = ref;
    const auto prj =
        libraryText([&](char* b, std::int32_t c) { return library->fn.CoordinateSystemPrj(ref.wkt.c_str(), b, c); });
    // Without a .prj text from the library, the maps keep the WKT and name, but no sidecar will be
    // written.
    if (prj)
        systems.maps.prj = *prj;
    systems.logLines.insert(systems.logLines.begin(), "Coordinate system of the maps: \"" + ref.name + "\" (of " +
                                                          registry.labelCaption(reference) + ")");
}

void writePrjSidecar(const fs::path& map, const CoordinateSystem& crs)
{
    // Any existing sidecar is removed before writing, so an unknown system or an empty .prj text
    // leaves the map with none.
    if (const fs::path old = prjSidecar(map); !old.empty())
        removeRegularFile(old);
    if (crs.known() && !crs.prj.empty())
        writeTextFile(prjPathFor(map), crs.prj);
}

}  // namespace tolvar
