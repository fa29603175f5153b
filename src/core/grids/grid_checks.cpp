/*
 * Checks the grids of every registry slot before sampling. It confirms that each grid is present,
 * reads its geometry and missing-data code, checks that these match the strata grid in slot 0, and
 * checks that every group has a member. checkGrids runs these steps in that order and stops at the
 * first step with errors, showing them through Feedback. The properties table holds one row per
 * slot: ASCII rows come from the grid header, library rows from the bound grid-access library. The
 * membership table is filled last, from the registry's groups.
 */
#include "grids/grid_checks.h"
#include "common/index.h"

#include "common/io_error.h"

#include <algorithm>
#include <filesystem>

namespace tolvar {

namespace {
constexpr const char* kCorrectAndCheckAgain = "Correct these errors and check again";
constexpr const char* kCannotSetProperties = "Cannot set grid properties. Better stop.";
constexpr const char* kCrLf = "\r\n";
constexpr const char* kNotFoundWithGridExists = ": grid file not found with GridExists;";
constexpr const char* kNoLayer = ": gridlaag niet gevonden met CellLyrExists;";
constexpr const char* kCannotOpenLayer = ": cannot open grid layer with CellLayerOpen;";
constexpr const char* kUnreadableBounds = ": gridfile unreadable with BndCellRead;";
constexpr const char* kNoWindowAccess = ": no access with AccessWindowSet;";
constexpr const char* kEmptyWindow = ": no cells in the window of WindowRows and WindowCols;";
constexpr const char* kNoMissingCode = ": no missing-data code with GetMissingFloat;";
constexpr const char* kCannotCloseLayer = ": cannot close grid layer with CellLyrClose;";

struct Difference {
    int prop;
    const char* text;
};
// These are the properties compared with slot 0, in the order their error lines appear. kKind is
// not among them, so ASCII and library grids can be mixed.
constexpr Difference kDifferences[] = {
    {kNcols, " has different number of columns than "},
    {kNrows, " has different number of rows than "},
    {kXll, " has other western boundary than "},
    {kYll, " has other southern boundary than "},
    {kCellsize, " has other cell size than "},
    {kNodata, " has other missing-data code than "},
};

}  // namespace

void InitGridProps(GridPropsTable& props)
{
    // -1 marks every property of every slot as not yet read.
    for (GridPropsRow& row : props)
        row.fill(-1.0);
}

GridHeader headerOf(const GridPropsRow& row)
{
    // The casts truncate ncols and nrows to whole numbers.
    return GridHeader{static_cast<std::int64_t>(row[kNcols]), static_cast<std::int64_t>(row[kNrows]),
                      row[kXll], row[kYll], row[kCellsize], row[kNodata]};
}

void clearGroupMembership(GroupMembershipTable& membership)
{
    for (auto& row : membership)
        row.fill(-1);
}

std::string libraryPath(const WorkDir& dir, const std::string& name)
{
    const std::filesystem::path p(name);
    // Absolute names pass through unchanged; relative ones are resolved against the work
    // directory.
    return p.is_absolute() ? name : dir.resolve(name).string();
}

namespace {
bool onDisk(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) || check5adfOK(path);
}
}  // namespace

bool Check_Fysiek_Aanwezig(const WorkDir& dir, const std::string& name, TGridFileType& kind,
                           std::string& foutmelding, bool& allGridsPresent,
                           const GridLibraryBinding* library)
{
    bool present = false;
    if (kind == TGridFileType::asciigrid) {
        present = dir.fileExists(name);
        if (!present)
            foutmelding += "<" + name + "> not found;" + kCrLf;
    } else {
        const std::string path = libraryPath(dir, name);
        present = onDisk(path);
        // GridExists is asked only when the library is usable; otherwise a grid found on disk
        // counts as present.
        if (!present) {
            foutmelding += "<" + name + "> not found;" + kCrLf;
        } else if (library && library->usable() &&
                   library->fn.GridExists(gridName16(path).c_str()) != 1) {
            present = false;
            foutmelding += name + kNotFoundWithGridExists + kCrLf;
        }
    }
    // This only ever turns `allGridsPresent` from true to false, so one missing grid keeps it
    // false for the rest of the loop.
    if (allGridsPresent)
        allGridsPresent = present;
    return present;
}

namespace {
// The properties of a library grid in the call order of the library; the
// error lines of this grid alone go to `errors`.
bool readLibraryProps(const GridEntryPoints& f, const std::string& name, const std::string& path,
                      GridPropsRow& row, std::string& errors)
{
    const std::u16string n = gridName16(path);
    if (f.CellLyrExists(n.c_str()) != 1) {
        errors += name + kNoLayer + kCrLf;
        return false;
    }
    std::int32_t cellType = 0;
    double cellSize = 0;
    // From here the layer is open. Every later failure falls through to CellLyrClose, so the layer
    // is closed once, whatever happened.
    const std::int32_t layer = f.CellLayerOpen(n.c_str(), 1, 2, &cellType, &cellSize);
    if (layer < 0) {
        errors += name + kCannotOpenLayer + kCrLf;
        return false;
    }
    double box[4] = {0, 0, 0, 0};
    double window[4] = {0, 0, 0, 0};
    double ncols = -1, nrows = -1, nodata = -1;
    bool ok = false;
    if (f.BndCellRead(n.c_str(), box) != 1) {
        errors += name + kUnreadableBounds + kCrLf;
    } else {
        // The access window is set to the grid's full bounding box.
        std::copy(box, box + 4, window);
        if (f.AccessWindowSet(box, cellSize, window) != 1) {
            errors += name + kNoWindowAccess + kCrLf;
        } else {
            nrows = f.WindowRows();
            ncols = f.WindowCols();
            f.AccessWindowClear();
            ok = true;
            if (nrows < 1 || ncols < 1) {
                errors += name + kEmptyWindow + kCrLf;
                ok = false;
            } else if (cellType == 1) {
                nodata = kAvgridioIntMissing;
            } else if (f.GetMissingFloat(&nodata) != 1) {
                errors += name + kNoMissingCode + kCrLf;
                ok = false;
            }
        }
    }
    // A failed close fails the read even when every property was read.
    if (f.CellLyrClose(layer) != 1) {
        errors += name + kCannotCloseLayer + kCrLf;
        ok = false;
    }
    // The row is written only on success. It gets kind 0, with box[0] and box[1] taken as the
    // lower-left corner.
    if (ok)
        row = {0.0, ncols, nrows, box[0], box[1], cellSize, nodata};
    return ok;
}
}  // namespace

bool VulPropGrid(const WorkDir& dir, const std::string& name, TGridFileType kind, int index,
                 GridPropsTable& props, Feedback& feedback, const GridLibraryBinding* library)
{
    if (kind == TGridFileType::asciigrid) {
        // readGridHeaderFile throws IoError on a bad header, so an ASCII grid never makes this
        // return false.
        const GridHeader h = readGridHeaderFile(dir.resolve(name));
        props[asIndex(index)] = {1.0,         static_cast<double>(h.ncols), static_cast<double>(h.nrows),
                            h.xllcorner, h.yllcorner,                  h.cellsize,
                            h.nodata};
        return true;
    }
    std::string errors;
    // Working on a copy leaves the slot's row unchanged when the read fails.
    GridPropsRow row = props[asIndex(index)];
    bool ok = false;
    if (library && library->usable())
        ok = readLibraryProps(library->fn, name, libraryPath(dir, name), row, errors);
    else
        errors = name + kLibraryUnavailable + kCrLf;
    if (ok) {
        props[asIndex(index)] = row;
        return true;
    }
    feedback.message(std::string("Fout:\r\n\r\n") + errors + kCrLf + kCannotSetProperties);
    return false;
}

// Example: three variables in groups 1, 1 and 2 with GroupCount 2 give row 1 = [2, 1, 1, 0] and
// row 2 = [1, 0, 0, 1]. Column 0 holds each group's member count.
void VulRegDim(const Registry& registry, GroupMembershipTable& membership, std::string& foutmelding)
{
    foutmelding.clear();
    const int n = registry.AuxVarCount;
    for (int g = 1; g <= registry.GroupCount; ++g) {
        bool any = false;
        for (int v = 1; v <= n; ++v) {
            const bool member = registry.groupOf(v) == g;
            membership[asIndex(g)][asIndex(v)] = member ? 1 : 0;
            any = any || member;
        }
        // A group with no member gets -1 in all its variable cells and adds an error line.
        if (!any) {
            for (int v = 1; v <= n; ++v)
                membership[asIndex(g)][asIndex(v)] = -1;
            foutmelding += "Group " + std::to_string(g) + " is not selected." + kCrLf;
        }
    }
    // If any group is empty, the counts in column 0 are left as they were.
    if (!foutmelding.empty())
        return;
    for (int g = 1; g <= registry.GroupCount; ++g) {
        int count = 0;
        for (int v = 1; v <= n; ++v)
            count += membership[asIndex(g)][asIndex(v)] == 1;
        membership[asIndex(g)][0] = count;
    }
}

bool checkGrids(const WorkDir& dir, const Registry& registry, GridPropsTable& props,
                GroupMembershipTable& membership, Feedback& feedback, GridLibraryBinding* library)
{
    bool allGridsPresent = true;
    std::string errors;
    for (int r = 0; r <= registry.AuxVarCount; ++r) {
        TGridFileType kind = registry.HulpVarRecs[asIndex(r)].kind;
        const std::string& name = registry.HulpVarRecs[asIndex(r)].PFileName;
        // A library grid that is there needs the library for every later step.
        if (library && kind == TGridFileType::avgrid && onDisk(libraryPath(dir, name)))
            library->need(dir, feedback);
        // The library is bound before the presence check, so Check_Fysiek_Aanwezig can also ask
        // GridExists. An unreadable library grid ends the checks at once, after VulPropGrid has
        // shown its own message. A missing grid only adds an error line, and the loop goes on.
        if (Check_Fysiek_Aanwezig(dir, name, kind, errors, allGridsPresent, library) &&
            !VulPropGrid(dir, name, kind, r, props, feedback, library))
            return false;
    }
    if (!allGridsPresent || !errors.empty()) {
        feedback.message("Errors:\r\n\r\n" + errors + kCrLf + kCorrectAndCheckAgain);
        return false;
    }

    errors.clear();
    // Properties are compared exactly, so a cell size of 25.0001 against 25 already gives an error
    // line.
    for (int r = 1; r <= registry.AuxVarCount; ++r)
        for (const Difference& d : kDifferences)
            if (props[asIndex(r)][asIndex(d.prop)] != props[0][asIndex(d.prop)])
                errors += registry.labelCaption(r) + d.text + registry.labelCaption(0) + kCrLf;
    if (!errors.empty()) {
        feedback.message("Fouten:\r\n\r\n" + errors + kCrLf + kCorrectAndCheckAgain);
        return false;
    }

    VulRegDim(registry, membership, errors);
    if (!errors.empty()) {
        feedback.message("Errors:\r\n\r\n" + errors + kCrLf + kCorrectAndCheckAgain);
        return false;
    }
    return true;
}

}  // namespace tolvar
