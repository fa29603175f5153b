#include "mapping/cell_streams.h"
#include "common/index.h"

#include "common/io_error.h"
#include "common/text_file.h"

namespace tolvar {

InputStreams::~InputStreams()
{
    close();
}

std::string InputStreams::refusal(const Registry& registry, const GridPropsTable& props,
                                  const GridLibraryBinding& library)
{
    std::string text;
    for (int i = 0; i <= registry.AuxVarCount; ++i) {
        if (props[asIndex(i)][kKind] != 0.0)
            continue;
        const std::string& name = registry.HulpVarRecs[asIndex(i)].PFileName;
        if (!library.usable())
            text += name + kLibraryUnavailable + "\r\n";
        else if (!library.rowsReadable())
            text += name + ": cannot be mapped; the grid-access library has no GetWindowRowFloat;\r\n";
    }
    return text;
}

void InputStreams::openlees(const WorkDir& dir, const Registry& registry, const GridPropsTable& props,
                            const GridLibraryBinding* library)
{
    close();
    const GridPropsRow& strata = props[0];
    const int ncols = static_cast<int>(strata[kNcols]);
    for (int i = 0; i <= registry.AuxVarCount; ++i) {
        const std::string& name = registry.HulpVarRecs[asIndex(i)].PFileName;
        if (props[asIndex(i)][kKind] != 0.0) {
            streams_[asIndex(i)] = std::make_unique<AsciiRowSource>(dir.resolve(name), static_cast<std::int64_t>(props[asIndex(i)][kNcols]),
                                                               static_cast<std::int64_t>(props[asIndex(i)][kNrows]));
            continue;
        }
        if (!library || !library->rowsReadable())
            throw IoError(name, "the grid-access library cannot read it row by row");
        if (!windowOwner_) {
            // One window for every library grid: they share the strata grid's geometry.
            const double cs = strata[kCellsize];
            const double box[4] = {strata[kXll], strata[kYll], strata[kXll] + ncols * cs,
                                   strata[kYll] + strata[kNrows] * cs};
            double window[4] = {0, 0, 0, 0};
            if (library->fn.AccessWindowSet(box, cs, window) != 1)
                throw IoError(name, "no access with AccessWindowSet");
            windowOwner_ = library;
        }
        streams_[asIndex(i)] =
            std::make_unique<LibraryRowSource>(library->fn, name, libraryPath(dir, name), ncols);
    }
}

double InputStreams::leeswaarde(int ahnplus)
{
    CellRowSource* s = streams_[asIndex(ahnplus)].get();
    if (!s)
        throw IoError("", "grid slot " + std::to_string(ahnplus) + " cannot be read cell by cell");
    return s->next();
}

void InputStreams::leesregel(int ahnplus)
{
    if (CellRowSource* s = streams_[asIndex(ahnplus)].get())
        s->nextRow();
}

void InputStreams::close()
{
    for (auto& s : streams_)
        s.reset();
    if (windowOwner_)
        windowOwner_->fn.AccessWindowClear();
    windowOwner_ = nullptr;
}

int OutputStreams::keyIndex(const std::string& gxg)
{
    // The three MxW maps, then their three sd maps.
    for (Mxw m : kAllMxw) {
        if (gxg == mxwName(m))
            return index(m);
        if (gxg == sdName(m))
            return 3 + index(m);
    }
    return -1;
}

void OutputStreams::openbestand(TGridFileType type, const std::filesystem::path& filename,
                                const std::string& gxg, const GridHeader& header)
{
    const int key = keyIndex(gxg);
    if (key < 0)
        return;
    streams_[asIndex(key)] = createMapFile(type, filename, header, writing_);
}

void OutputStreams::schrijfwaarde(TGridFileType type, const std::string& gxg, std::string_view predstr)
{
    if (MapFile* s = stream(keyIndex(gxg)); s && type != TGridFileType::avgrid)
        s->text(predstr);
}

void OutputStreams::schrijfwaarde(TGridFileType type, int key, double value, int decimals)
{
    if (MapFile* s = stream(key); s && type != TGridFileType::avgrid)
        s->value(value, decimals);
}

void OutputStreams::schrijfregel(const std::string& gxg)
{
    if (MapFile* s = stream(keyIndex(gxg)))
        s->endRow();
}

void OutputStreams::sluitbestand(TGridFileType type, const std::string& gxg)
{
    const int key = keyIndex(gxg);
    MapFile* s = stream(key);
    if (!s || type == TGridFileType::avgrid)
        return;
    s->close();
    streams_[asIndex(key)].reset();
}

void OutputStreams::sluitbestanden(TGridFileType type, const std::vector<std::string>& keys, Feedback& fb,
                                   const Stage& stage)
{
    if (type == TGridFileType::avgrid)
        return;
    std::vector<MapFile*> maps;
    for (const std::string& gxg : keys)
        if (MapFile* s = stream(keyIndex(gxg)))
            maps.push_back(s);
    closeMapFiles(maps, fb, stage);
    for (const std::string& gxg : keys)
        if (const int key = keyIndex(gxg); key >= 0)
            streams_[asIndex(key)].reset();
}

}  // namespace tolvar
