#include "grids/grid_library.h"
#include "common/index.h"

#include "common/io_error.h"
#include "common/text_encoding.h"
#include "common/text_file.h"
#include "grids/library_trust.h"
#include "grids/registry.h"

#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
constexpr const char* kCrLf = "\r\n";
constexpr const char* kLocationFileNotFound = "Location file not found";
constexpr const char* kSharedLibraries = "Shared libraries (*.so *.so.*)";

bool isFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

template <typename F>
void bindOne(const LibraryLoader& lib, const char* name, F& slot)
{
    slot = reinterpret_cast<F>(lib.symbol(name));
}

// Binds the entry points in their order; returns the texts of the missing ones.
std::string bindAll(const LibraryLoader& lib, GridEntryPoints& fn)
{
    std::string missing;
    const auto bind = [&](const char* name, auto& slot, const char* text) {
        bindOne(lib, name, slot);
        if (!slot) {
            missing += text;
            missing += kCrLf;
        }
    };
    bind("CellLyrExists", fn.CellLyrExists, " CellLyrExists cannot be attached;");
    bind("DescribeGridDbl", fn.DescribeGridDbl, " DescribeGridDbl cannot be attached;");
    bind("GridExists", fn.GridExists, " GridExists cannot be attached;");
    bind("GridIOSetup", fn.GridIOSetup, " GridIOSetup cannot be attached;");
    bind("GridIOExit", fn.GridIOExit, " GridIOExit cannot be attached;");
    bind("BndCellRead", fn.BndCellRead, " BndCellRead cannot be attached;");
    bind("CellLayerOpen", fn.CellLayerOpen, " CellLayerOpen cannot be attached;");
    bind("AccessWindowSet", fn.AccessWindowSet, " AccessWindowSet cannot be attached;");
    bind("WindowRows", fn.WindowRows, " WindowRows cannot be attached;");
    bind("WindowCols", fn.WindowCols, " WindowCols niet koppelbaar;");
    bind("AccessWindowClear", fn.AccessWindowClear, " AccessWindowClear cannot be attached;");
    bind("GetMissingFloat", fn.GetMissingFloat, " GetMissingFloat cannot be attached;");
    bind("CellLyrClose", fn.CellLyrClose, " CellLyrClose cannot be attached;");
    bind("GetWindowCellInt", fn.GetWindowCellInt, " GetWindowCellInt cannot be attached;");
    bind("GetWindowCellFloat", fn.GetWindowCellFloat, " GetWindowCellFloat cannot be attached;");
    bind("XY2WindowColRow", fn.XY2WindowColRow, " XY2WindowColRow cannot be attached;");
    bind("CellLyrSetIO", fn.CellLyrSetIO, " CellLyrSetIO cannot be attached;");
    bind("GetWindowCell", fn.GetWindowCell, " GetWindowCell cannot be attached;");
    bind("CellLyrGetIO", fn.CellLyrGetIO, " CellLyrGetIO cannot be attached;");
    // Our own additions are optional: without the row reading only mapping
    // is refused, without the refusal's reason a raster is refused unexplained.
    bindOne(lib, "GetWindowRowFloat", fn.GetWindowRowFloat);
    bindOne(lib, "GridRefusal", fn.GridRefusal);
    // So are coordinate systems and GeoTIFF maps: without them the grids'
    // systems stay unknown and GeoTIFF output is refused.
    bindOne(lib, "GridCoordinateSystem", fn.GridCoordinateSystem);
    bindOne(lib, "PrjCoordinateSystem", fn.PrjCoordinateSystem);
    bindOne(lib, "SameCoordinateSystem", fn.SameCoordinateSystem);
    bindOne(lib, "CoordinateSystemName", fn.CoordinateSystemName);
    bindOne(lib, "CoordinateSystemPrj", fn.CoordinateSystemPrj);
    bindOne(lib, "MapCreate", fn.MapCreate);
    bindOne(lib, "MapWriteRow", fn.MapWriteRow);
    bindOne(lib, "MapClose", fn.MapClose);
    bindOne(lib, "MapLastError", fn.MapLastError);
    return missing;
}

// One attach dialog: accepted when confirmed and the path holds `required`.
bool attachOne(Feedback& fb, const std::string& title, const std::string& proposed,
               const std::string& required, const std::string& directory, std::string& path)
{
    const auto chosen = fb.chooseFile(title, proposed, kSharedLibraries, directory);
    if (!chosen || chosen->find(required) == std::string::npos)
        return false;
    path = *chosen;
    return true;
}

// "libgdal.so.32" -> "libgdal.so": what a chosen path must contain.
std::string withoutVersion(const std::string& soname)
{
    const auto so = soname.find(".so");
    return so == std::string::npos ? soname : soname.substr(0, so + 3);
}
}  // namespace

std::string defaultAvgridioPath()
{
    const std::string besideExe = executableDirectory();
    if (!besideExe.empty()) {
        const fs::path candidate = fs::path(besideExe) / TOLVAR_GRIDIO_FILE_NAME;
        if (isFile(candidate.string()))
            return candidate.string();
    }
    return TOLVAR_GRIDIO_FILE_NAME;
}

fs::path GridLibraryBinding::locationFile(const WorkDir& dir)
{
    return dir.path() / kLocationFileName;
}

int GridLibraryBinding::check_presence(const WorkDir& dir, Feedback& fb)
{
    std::string text;
    int result = 0;
    const fs::path location = locationFile(dir);
    if (isFile(location.string())) {
        std::ifstream in = openForReading(location);
        std::vector<std::string> lines = readAllLines(in);
        lines.resize(3);
        avgridio = lines[0];
        avbase = lines[1];
        avfeat = lines[2];
        for (const std::string* path : {&avgridio, &avbase, &avfeat})
            if (!isFile(*path))
                text += *path + " not found; " + kCrLf;
        result = 1;
    } else {
        text = location.string() + " not found;";
        avgridio = defaultAvgridio;
        avbase = defaultAvbase;
        avfeat = defaultAvfeat;
    }
    if (!text.empty())
        fb.message(text);
    return result;
}

std::string GridLibraryBinding::loadAll()
{
    unloadAll();
    std::string text;
    if (!base_.load(avbase))
        text += avbase + " cannot be loaded.";
    if (!feat_.load(avfeat))
        text += kCrLf + avfeat + " cannot be loaded.";
    if (!gridio_.load(avgridio))
        text += kCrLf + avgridio + " kan niet worden geladen.";
    return text;
}

void GridLibraryBinding::unloadAll()
{
    fn = GridEntryPoints{};
    gridio_.release();
    feat_.release();
    base_.release();
}

void GridLibraryBinding::TestLoadDLL(const WorkDir& dir, Feedback& fb, bool chosenByUser)
{
    const fs::path location = locationFile(dir);
    const bool located = isFile(location.string());
    bool fromLocation = located;
    if (located) {
        check_presence(dir, fb);
        LibraryConsent consent{location.string(), {avgridio, avbase, avfeat}, {}, {}};
        const std::array<std::string, 3> defaults{defaultAvgridio, defaultAvbase, defaultAvfeat};
        bool needed = false;
        for (std::size_t i = 0; i < 3; ++i) {
            consent.reasons[i] = untrustedLibraryReason(consent.paths[i], defaults[i], dir.path());
            std::error_code ec;
            const fs::path real = fs::weakly_canonical(consent.paths[i], ec);
            consent.canonical[i] = ec ? consent.paths[i] : real.string();
            needed = needed || !consent.reasons[i].empty();
        }
        if (needed && !chosenByUser && !fb.allowLibraries(consent)) {
            logLines.push_back("The libraries " + location.string() + " names were not loaded: they are not the "
                               "program's own or the system's, and loading them was not confirmed.");
            if (refuseUntrusted) {
                fb.message(consent.refusal());
                bound = false;
                unloadAll();
                return;
            }
            fromLocation = false;
        }
    }
    if (!fromLocation) {
        avgridio = defaultAvgridio;
        avbase = defaultAvbase;
        avfeat = defaultAvfeat;
    }
    std::string text = loadAll();
    if (text.empty()) {
        bound = true;
        logLines.push_back("Libraries for ESRI grids and other rasters" +
                           std::string(fromLocation ? " (from " + location.string() + ")" : "") +
                           ": grid-access library " + gridio_.loadedPath() + ", GDAL " + base_.loadedPath() +
                           ", PROJ " + feat_.loadedPath());
        text = bindAll(gridio_, fn);
        if (!text.empty())
            fb.message(text);
        return;
    }
    bound = false;
    unloadAll();
    // The defaults did not load: the described messages name the location
    // file and what failed, and the attach by hand follows.
    if (!located) {
        fb.message(location.string() + " not found;");
        text = kLocationFileNotFound + text;
    }
    fb.message(text + kCrLf + kCrLf + kManualAttachNeeded);
}

bool GridLibraryBinding::KoppelDLL(const WorkDir& dir, Feedback& fb)
{
    std::string gridio, base, feat;
    const std::string besideExe = executableDirectory();
    const std::string gridioName = TOLVAR_GRIDIO_FILE_NAME;
    // All three dialogs are shown, whatever the answer to the one before.
    const bool a = attachOne(fb, "1#3: Find and select <" + gridioName + ">", gridioName, gridioName,
                             besideExe.empty() ? "/" : besideExe, gridio);
    const bool b = attachOne(fb, std::string("2#3: Find and select <") + kDefaultAvbase + ">", kDefaultAvbase,
                             withoutVersion(kDefaultAvbase), "/", base);
    const bool c = attachOne(fb, std::string("3#3: Find and select <") + kDefaultAvfeat + ">", kDefaultAvfeat,
                             withoutVersion(kDefaultAvfeat), "/", feat);
    if (!a || !b || !c) {
        fb.message(kAttachAbandoned);
        return false;
    }
    writeTextFile(locationFile(dir), {gridio, base, feat});
    avgridio = gridio;
    avbase = base;
    avfeat = feat;
    bound = true;
    return true;
}

void GridLibraryBinding::release()
{
    if (!bound)
        return;
    unloadAll();
    bound = false;
}

bool GridLibraryBinding::need(const WorkDir& dir, Feedback& fb)
{
    if (attempted_)
        return bound && gridio_.loaded();
    attempted_ = true;
    try {
        TestLoadDLL(dir, fb);
        // The attach only records where the libraries are; they are loaded
        // from the new location file at once, so nothing unbound is called.
        // The user chose them just now: nothing more is asked.
        if (!bound && offerManualAttach && KoppelDLL(dir, fb))
            TestLoadDLL(dir, fb, true);
    } catch (const IoError& e) {
        fb.message(e.what());
        bound = false;
    }
    return bound && gridio_.loaded();
}

bool GridLibraryBinding::usable() const
{
    return bound && gridio_.loaded() && fn.CellLyrExists && fn.GridExists && fn.BndCellRead &&
           fn.CellLayerOpen && fn.AccessWindowSet && fn.WindowRows && fn.WindowCols && fn.AccessWindowClear &&
           fn.GetMissingFloat && fn.CellLyrClose && fn.GetWindowCellInt && fn.GetWindowCellFloat &&
           fn.XY2WindowColRow && fn.CellLyrGetIO;
}

bool GridLibraryBinding::coordinateSystemsReadable() const
{
    return bound && gridio_.loaded() && fn.GridCoordinateSystem && fn.PrjCoordinateSystem &&
           fn.SameCoordinateSystem && fn.CoordinateSystemName && fn.CoordinateSystemPrj;
}

bool GridLibraryBinding::mapsWritable() const
{
    return bound && gridio_.loaded() && fn.MapCreate && fn.MapWriteRow && fn.MapClose && fn.MapLastError;
}

bool attachGridChoice(Registry& registry, int slot, const std::string& path, GridFileChoice fileType,
                      GridLibraryBinding& library, const WorkDir& dir, Feedback& fb)
{
    registry.LastGridDir = trimgridnaam(path);
    const bool esri = fileType == GridFileChoice::EsriGrid;
    if (esri || fileType == GridFileChoice::Raster) {
        if (!library.need(dir, fb) || !library.usable()) {
            fb.message(esri ? esriRefusal(registry.LastGridDir) : kRasterRefused);
            return false;
        }
    }
    registry.attachChosenGrid(slot, path, fileType);
    return true;
}

std::u16string gridName16(const std::string& name)
{
    std::u16string out;
    for (char32_t c : textCharacters(name)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace tolvar
