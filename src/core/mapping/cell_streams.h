#pragma once

#include "common/work_dir.h"
#include "grids/ascii_grid.h"
#include "grids/grid_checks.h"
#include "grids/registry.h"
#include "mapping/map_file.h"
#include "mapping/row_source.h"

#include <array>
#include <vector>
#include <memory>
#include <string>

namespace tolvar {

// The input streams of a mapping run, one per grid slot, delivering cell
// values in file order. They close when the object goes.
class InputStreams {
public:
    ~InputStreams();
    // openlees: opens slots 0..AuxVarCount: ASCII grids past their headers,
    // library grids through `library` over the strata grid's window.
    void openlees(const WorkDir& dir, const Registry& registry, const GridPropsTable& props,
                  const GridLibraryBinding* library = nullptr);
    // Why slots 0..AuxVarCount cannot be streamed (a library grid without a
    // library that reads whole rows); empty when they can.
    static std::string refusal(const Registry& registry, const GridPropsTable& props,
                               const GridLibraryBinding& library);
    // leeswaarde: the next value of slot `ahnplus`. A grid that ends before its
    // last cell raises IoError.
    double leeswaarde(int ahnplus);
    // leesregel: on to the start of the next row.
    void leesregel(int ahnplus);
    void close();

private:
    std::array<std::unique_ptr<CellRowSource>, 16> streams_;
    const GridLibraryBinding* windowOwner_ = nullptr;  // set while a window is open
};

// The six output streams, addressed by their case-sensitive keys "MHW", "MSW",
// "MLW", "SDMHW", "SDMSW", "SDMLW". Other keys address nothing; the ESRI
// output type writes nothing. ASCII grids and GeoTIFFs carry `writing`'s
// coordinate system.
class OutputStreams {
public:
    explicit OutputStreams(MapWriting writing = {}) : writing_(std::move(writing)) {}
    void openbestand(TGridFileType type, const std::filesystem::path& filename,
                     const std::string& gxg, const GridHeader& header);
    void schrijfwaarde(TGridFileType type, const std::string& gxg, std::string_view predstr);
    // The same by key index (keyIndex), for the cell loop: the value as its
    // text with `decimals` decimals would hold it.
    void schrijfwaarde(TGridFileType type, int key, double value, int decimals);
    void schrijfregel(const std::string& gxg);
    void sluitbestand(TGridFileType type, const std::string& gxg);
    // sluitbestand of several keys at once (closeMapFiles), `stage` showing
    // their progress.
    void sluitbestanden(TGridFileType type, const std::vector<std::string>& keys, Feedback& fb,
                        const Stage& stage);
    // Index of a key, -1 for any other text.
    static int keyIndex(const std::string& gxg);

private:
    MapFile* stream(int key) const { return key >= 0 && key < 6 ? streams_[static_cast<std::size_t>(key)].get() : nullptr; }

    MapWriting writing_;
    std::array<std::unique_ptr<MapFile>, 6> streams_;
};

}  // namespace tolvar
