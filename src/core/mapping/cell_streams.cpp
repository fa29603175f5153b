/*
 * Reads the input grids cell by cell and writes the ASCII output grids row by row. InputStreams
 * holds one row source per grid slot: ASCII grids are read from their files, while library grids
 * share one access window that is set on the first library grid and cleared in close().
 * OutputStreams keeps one file per MxW map and sd map, gathering each row's values in memory and
 * writing them when the row ends or the file is closed.
 */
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
        // Only library grids (kind 0) can be refused; the text has one line per such grid and is
        // empty when all of them can be read.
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
    // Anything open from an earlier call is closed first, including the access window.
    close();
    const GridPropsRow& strata = props[0];
    const int ncols = static_cast<int>(strata[kNcols]);
    for (int i = 0; i <= registry.AuxVarCount; ++i) {
        const std::string& name = registry.HulpVarRecs[asIndex(i)].PFileName;
        if (props[asIndex(i)][kKind] != 0.0) {
            streams_[asIndex(i)] = std::make_unique<AsciiRowSource>(dir.resolve(name));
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
            // The library must answer 1 for a box that runs from the lower left to the upper right
            // corner of the strata grid.
            if (library->fn.AccessWindowSet(box, cs, window) != 1)
                throw IoError(name, "no access with AccessWindowSet");
            // This is recorded only after success, so close() clears only a window that was
            // actually set.
            windowOwner_ = library;
        }
        streams_[asIndex(i)] =
            std::make_unique<LibraryRowSource>(library->fn, name, libraryPath(dir, name), ncols);
    }
}

double InputStreams::leeswaarde(int ahnplus)
{
    CellRowSource* s = streams_[asIndex(ahnplus)].get();
    // Unlike leesregel(), a slot without a stream is an error here.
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
    // The row sources are released before the access window is cleared.
    for (auto& s : streams_)
        s.reset();
    if (windowOwner_)
        windowOwner_->fn.AccessWindowClear();
    windowOwner_ = nullptr;
}

OutputStreams::~OutputStreams()
{
    // Rows still pending are written on destruction, without a check for write errors.
    for (auto& s : streams_)
        if (s && s->file.is_open()) {
            flushRow(*s);
            s->file.close();
        }
}

int OutputStreams::keyIndex(const std::string& gxg)
{
    // The three MxW maps, then their three sd maps.
    for (Mxw m : kAllMxw) {
        // Keys 0 to 2 are the MxW maps and 3 to 5 their sd maps; any other name gives -1, which
        // the other calls ignore.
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
    // Other file types and unknown names open nothing, so their later writes are dropped.
    if (type != TGridFileType::asciigrid || key < 0)
        return;
    auto s = std::make_unique<Stream>();
    s->path = filename;
    s->file = openForWriting(filename);
    // The header is written and checked at once, so a path that cannot be written shows up on
    // opening.
    GridWriter(s->file).writeHeader(header);
    checkWritten(s->file, filename);
    streams_[asIndex(key)] = std::move(s);
}

void OutputStreams::schrijfwaarde(TGridFileType type, const std::string& gxg, std::string_view predstr)
{
    schrijfwaarde(type, keyIndex(gxg), predstr);
}

void OutputStreams::schrijfwaarde(TGridFileType type, int key, std::string_view predstr)
{
    if (type != TGridFileType::asciigrid || key < 0 || key >= 6 || !streams_[asIndex(key)])
        return;
    std::string& row = streams_[asIndex(key)]->pending;
    // Values only gather in memory; nothing reaches the file before schrijfregel() or
    // sluitbestand().
    row.append(predstr);
    row += ' ';
}

void OutputStreams::flushRow(Stream& s)
{
    s.file.write(s.pending.data(), static_cast<std::streamsize>(s.pending.size()));
    s.pending.clear();
}

void OutputStreams::schrijfregel(const std::string& gxg)
{
    const int key = keyIndex(gxg);
    if (key < 0 || !streams_[asIndex(key)])
        return;
    Stream& s = *streams_[asIndex(key)];
    // schrijfregel() does not test the file type; a name with no open stream does nothing.
    s.pending += kLineEnd;
    flushRow(s);
    checkWritten(s.file, s.path);
}

void OutputStreams::sluitbestand(TGridFileType type, const std::string& gxg)
{
    const int key = keyIndex(gxg);
    if (type != TGridFileType::asciigrid || key < 0 || !streams_[asIndex(key)])
        return;
    Stream& s = *streams_[asIndex(key)];
    // A row that was not ended is written without a line end. The slot is then emptied, so later
    // writes to this name are ignored.
    flushRow(s);
    s.file.flush();
    checkWritten(s.file, s.path);
    s.file.close();
    streams_[asIndex(key)].reset();
}

}  // namespace tolvar
