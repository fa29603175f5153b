/*
 * Turns the imported points into the sampled table and samples every grid at them. SORTXY snaps
 * each point of temp.csv to its cell centre, sorts the points north to south and west to east, and
 * fills the first columns of the SampleSet. sampleGrids then widens the MxW ranges, finds which
 * points lie on the strata grid, and appends one column per grid slot. ASCII grids go through
 * AsciiGridSampler, whose reader only moves forward and so relies on the sorted order; library
 * grids go through LibraryGridSampler. Last it writes data.csv and scatterdat.txt and marks the
 * set complete.
 */
#include "grids/sampling.h"
#include "common/index.h"

#include "common/io_error.h"
#include "common/number_format.h"
#include "common/text_file.h"
#include "common/fields.h"
#include "common/text_table.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
constexpr const char* kSearching = "Searching aux.info for point-GxG";
// Error lines end in CRLF because a grid's lines are joined into one multi-line message, each
// naming the library call that failed.
constexpr const char* kReadError = "read error\r\n";
constexpr const char* kCannotOpenLayer = ": cannot open grid layer with CellLayerOpen;\r\n";
constexpr const char* kCannotReadBounds = ": cannot read grid file with BndCellRead;\r\n";
constexpr const char* kNoWindowAccess = ": no access with AccessWindowSet;\r\n";
constexpr const char* kNoPointAccess = ": no access with XY2WindowColRow;\r\n";
constexpr const char* kNoIntCell = ": no access with GetWindowCellInt;\r\n";
constexpr const char* kNoFloatCell = ": no access with GetWindowCellFloat;\r\n";

}  // namespace

// --- SORTXY -------------------------------------------------------------------

int SORTXY(const WorkDir& dir, const PointColumns& columns, double xll, double yll, double cellSize,
           SampleSet& set)
{
    // Columns 0 to 2 are written here as Ydum, Xnew and Ynew, so column k of the point data sits
    // at table column k + 3.
    TextTable table;
    readSemicolonTable(dir.scratchPath("temp.csv"), 3, table);

    // Snap every point to its cell centre; the sort key is the cell, north to
    // south and west to east, then the rest of the line.
    struct Entry {
        // located is true only when both coordinates parse; row is the table row the entry's texts
        // are taken from after sorting.
        bool located = false;
        long long iy = 0, ix = 0;
        std::string rest;
        int row = 0;
    };
    std::vector<Entry> entries;
    // A role the point data lacks is -1; then no point is located.
    const int xCol = columns[kX] >= 0 ? columns[kX] + 3 : -1;
    const int yCol = columns[kY] >= 0 ? columns[kY] + 3 : -1;
    for (int p = 0; p < table.rowCount(); ++p) {
        Entry e;
        e.row = p;
        if (xCol >= 0 && yCol >= 0 && xCol < table.colCount() && yCol < table.colCount()) {
            const auto x = parseReal(table.cell(xCol, p));
            const auto y = parseReal(table.cell(yCol, p));
            if (x && y) {
                // The cell a point lies in, on the grid's half-open extent: a
                // point west or south of the corner lies in a cell outside the
                // grid (rounding toward zero would put it on the edge cell).
                const double ix = std::floor((*x - xll) / cellSize);
                const double iy = std::floor((*y - yll) / cellSize);
                // Example: xll 1000, cellSize 25 and x 1037 give ix = floor(1.48) = 1 and xnew =
                // 1000 + 25 + 12.5 = 1037.5; x 990 gives ix = -1 and xnew 987.5, a cell outside
                // the grid.
                const double xnew = xll + cellSize * ix + cellSize / 2;
                const double ynew = yll + cellSize * iy + cellSize / 2;
                table.cell(1, p) = fixed(xnew, 9, 2);
                table.cell(2, p) = fixed(ynew, 9, 2);
                // Ydum is derived from the snapped y, so it falls toward the north; it never
                // reaches the set, whose columns start at table column 1.
                table.cell(0, p) = fixed(700000.0 - ynew, 10, 2);
                e.located = true;
                // Far outside any grid a cell number is only a sort key.
                e.ix = roundToInteger(ix);
                e.iy = roundToInteger(iy);
            }
        }
        // Row 0 holds the titles: it is not sorted with the points, and its first three cells get
        // their titles below.
        if (p > 0) {
            // The rest is the line from Xnew onward, already holding the snapped coordinates; it
            // breaks ties within one cell and is the only key for points that could not be
            // located.
            e.rest = delimitedLine(table.rows[asIndex(p)], ';', 1);
            entries.push_back(std::move(e));
        }
    }
    table.cell(0, 0) = "Ydum";
    table.cell(1, 0) = "Xnew";
    table.cell(2, 0) = "Ynew";

    // Located points come first, higher iy (further north) first, then lower ix (further west),
    // then by rest; stable_sort keeps file order for equal lines, and unlocated points follow,
    // ordered by rest alone.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.located != b.located)
            return a.located;
        if (a.located) {
            if (a.iy != b.iy)
                return a.iy > b.iy;
            if (a.ix != b.ix)
                return a.ix < b.ix;
        }
        return a.rest < b.rest;
    });

    // The sorted rows, Ydum dropped, become the set's first columns: each cell
    // came from a semicolon line of temp.csv (quoted where it holds a ";" or a
    // line break), so it is exactly what such a line of the sorting would
    // read back as.
    set.columns.clear();
    // Starting at column 1 drops Ydum. Each text is moved out of the table: every (row, column)
    // cell is taken exactly once and the table is not read afterwards.
    for (int c = 1; c < table.colCount(); ++c) {
        SampleColumn column(table.cell(c, 0));
        column.reserve(static_cast<int>(entries.size()));
        for (Entry& e : entries)
            column.push(std::move(table.rows[asIndex(e.row)][asIndex(c)]));
        set.columns.push_back(std::move(column));
    }
    set.NoXY = static_cast<int>(entries.size());

    // A point-data column k is table column k + 3 and, with Ydum dropped, set column k + 2; a role
    // at 4 ends at 6. X and Y then point at Xnew and Ynew.
    set.roles = columns;
    for (int role = 0; role < kPointRoleCount; ++role)
        if (set.roles[role] >= 0)
            set.roles[role] += 2;
    set.roles[kX] = 0;
    set.roles[kY] = 1;
    return set.NoXY;
}

// --- one grid at sorted points --------------------------------------------------

struct AsciiGridSampler::Impl {
    std::ifstream in;
    // Declared after the stream it reads, so it is destroyed before that stream.
    std::unique_ptr<GridBodyReader> reader;
};

AsciiGridSampler::AsciiGridSampler(const fs::path& path, const GridHeader& header)
    : impl_(std::make_unique<Impl>()), header_(header)
{
    impl_->in = openForReading(path);
    impl_->reader = std::make_unique<GridBodyReader>(impl_->in, path.string(), header.ncols, header.nrows);
    // Taken from the reader before any lookup, so it holds even when no point is looked up.
    cellType_ = impl_->reader->cellType();
}

AsciiGridSampler::~AsciiGridSampler() = default;

double AsciiGridSampler::lookup(double x, double y)
{
    const double cs = header_.cellsize;
    // col and row count from 1 at the west and top edges. Example: xllcorner 0, cellsize 10, nrows
    // 5 and the point (25, 15) give col = round(30 / 10) = 3 and row = round(-1 + 5) = 4.
    const long long col = roundToInteger((x - header_.xllcorner + cs / 2) / cs);
    const long long row = roundToInteger((cs / 2 + header_.yllcorner - y) / cs + static_cast<double>(header_.nrows));
    GridBodyReader& r = *impl_->reader;
    // curRow_ starts at 1 with the reader on the first row; moving to a later row resets curCol_,
    // so the column skip counts from that row's start.
    bool skipped = false;
    // Sorted points never send row or column back, so the reader only moves forward; running out
    // of rows means the point lies past the end of the file.
    while (curRow_ < row) {
        if (!r.nextRow())
            return z_ = MissingValueCode;
        ++curRow_;
        skipped = true;
    }
    if (skipped)
        curCol_ = 0;
    // A cell at or before the last one read leaves z_ as it was, so a second point in the same
    // cell reuses it. From column 2 to 6, skip passes 3 values and next reads the sixth.
    if (curCol_ < col) {
        if (curCol_ + 1 < col && !r.skip(col - curCol_ - 1))
            return z_ = MissingValueCode;
        double value = 0;
        if (!r.next(value))
            return z_ = MissingValueCode;
        z_ = value;
        curCol_ = col;
    }
    if (isMissingSample(z_, header_.nodata))
        z_ = MissingValueCode;
    return z_;
}

// The path is converted to the 16-bit string the library's entry points take.
LibraryGridSampler::LibraryGridSampler(const GridEntryPoints& fn, std::string name, const std::string& path)
    : fn_(fn), name_(std::move(name)), path16_(gridName16(path))
{
}

LibraryGridSampler::~LibraryGridSampler()
{
    // close() does nothing when the layer is already closed, so an explicit close is not repeated
    // here.
    close();
}

bool LibraryGridSampler::open(std::string& errors)
{
    // Fills cellType_ and cellSize_; a negative layer handle means the open failed.
    layer_ = fn_.CellLayerOpen(path16_.c_str(), 2, 2, &cellType_, &cellSize_);
    if (layer_ < 0) {
        errors += name_ + kCannotOpenLayer;
        return false;
    }
    fn_.CellLyrGetIO(layer_);
    return true;
}

bool LibraryGridSampler::lookup(double x, double y, double& z, std::string& errors)
{
    double box[4] = {0, 0, 0, 0};
    double window[4] = {0, 0, 0, 0};
    // Every lookup reads the grid's bounds again and sets the access window over them with the
    // layer's cell size; either failure returns without AccessWindowClear.
    if (fn_.BndCellRead(path16_.c_str(), box) != 1) {
        errors += name_ + kCannotReadBounds;
        return false;
    }
    if (fn_.AccessWindowSet(box, cellSize_, window) != 1) {
        errors += name_ + kNoWindowAccess;
        return false;
    }
    bool ok = false;
    std::int32_t a = 0, b = 0;
    if (fn_.XY2WindowColRow(x, y, &a, &b) != 1) {
        errors += name_ + kNoPointAccess;
    } else if (cellType_ == 1) {
        // Type 1 is read as an integer cell and any other type as floating point.
        std::int32_t value = 0;
        ok = fn_.GetWindowCellInt(layer_, a, b, &value) == 1;
        if (ok)
            z = value;
        else
            errors += name_ + kNoIntCell;
    } else {
        double value = 0;
        // A non-finite floating value counts as a failed read, not as a sample.
        ok = fn_.GetWindowCellFloat(layer_, a, b, &value) == 1 && std::isfinite(value);
        if (ok)
            z = value;
        else
            errors += name_ + kNoFloatCell;
    }
    // Reached whatever the point mapping and cell read gave, so the window is cleared before the
    // next lookup sets it.
    fn_.AccessWindowClear();
    return ok;
}

bool LibraryGridSampler::close()
{
    // layer_ is reset before the library call, so a second close, such as the destructor's,
    // returns true without closing again.
    if (layer_ < 0)
        return true;
    const std::int32_t layer = layer_;
    layer_ = -1;
    return fn_.CellLyrClose(layer) == 1;
}

std::string sampledText(double z, int cellType)
{
    // Any z equal to MissingValueCode becomes "missing", whether a failed lookup set it or the
    // grid held it.
    if (z == MissingValueCode)
        return "missing";
    return fixed(z, 10, cellType == 1 ? 0 : 3);
}

// --- the sampling step ------------------------------------------------------------

namespace {
// One library grid at every point. A failed lookup leaves the point missing
// (not the value of the point before); the failures of the grid come in one
// message, each distinct line once.
SampleColumn sampleLibraryGrid(const WorkDir& dir, const std::string& title, const std::string& name,
                               double nodata, const GridLibraryBinding* library, int points,
                               const std::vector<char>& onGrid, const std::vector<double>& xs,
                               const std::vector<double>& ys, Feedback& feedback)
{
    std::string errors;
    // z starts all missing, so a point that is off the grid or whose lookup fails stays missing
    // instead of keeping another point's value; cellType stays 2 unless the layer opens.
    std::vector<double> z(asIndex(points), MissingValueCode);
    int cellType = 2;
    bool closed = true;
    if (!library || !library->usable()) {
        // Without a usable library the grid gets one error line and every point is missing.
        errors = name + kLibraryUnavailable + "\r\n";
    } else {
        LibraryGridSampler sampler(library->fn, name, libraryPath(dir, name));
        if (sampler.open(errors)) {
            cellType = sampler.cellType();
            // The distinct error lines already reported, so a failure repeated at many points is
            // reported once.
            std::vector<std::string> seen;
            for (int p = 0; p < points; ++p) {
                if (!onGrid[asIndex(p)])
                    continue;
                std::string line;
                double value = MissingValueCode;
                if (sampler.lookup(xs[asIndex(p)], ys[asIndex(p)], value, line)) {
                    z[asIndex(p)] = isMissingSample(value, nodata) ? MissingValueCode : value;
                } else if (std::find(seen.begin(), seen.end(), line) == seen.end()) {
                    seen.push_back(line);
                    errors += line;
                }
            }
            // Reached only when the layer opened; a failed open leaves closed true, so only its
            // error line is reported.
            closed = sampler.close();
        }
    }
    SampleColumn column(title);
    column.reserve(points);
    for (int p = 0; p < points; ++p)
        column.push(sampledText(z[asIndex(p)], cellType));
    // Read errors and a close failure are separate messages, sent once the column is complete.
    if (!errors.empty())
        feedback.message(kReadError + errors);
    if (!closed)
        feedback.message("Closure of grid " + name + " with CellLyrClose failed.");
    return column;
}

SampleColumn sampleAsciiGrid(const WorkDir& dir, const std::string& title, const std::string& name,
                             const GridHeader& header, int points, const std::vector<char>& onGrid,
                             const std::vector<double>& xs, const std::vector<double>& ys)
{
    // A new sampler per grid, so each file is read once from its start.
    AsciiGridSampler sampler(dir.resolve(name), header);
    SampleColumn column(title);
    column.reserve(points);
    // Off-grid points never reach lookup, so the reader does not move for them.
    for (int p = 0; p < points; ++p)
        column.push(sampledText(onGrid[asIndex(p)] ? sampler.lookup(xs[asIndex(p)], ys[asIndex(p)]) : MissingValueCode,
                                sampler.cellType()));
    return column;
}
}  // namespace

void sampleGrids(const WorkDir& dir, const Registry& registry, const GridPropsTable& props,
                 SampleSet& set, Feedback& feedback, const GridLibraryBinding* library)
{
    const int points = set.NoXY;
    // The strata column will be appended at this index, right after the columns SORTXY made.
    set.FirstSampledColumn = set.colCount();
    feedback.statusText(kSearching);

    for (Mxw m : kAllMxw) {
        const int col = set.roles[mxwRole(m)];
        if (col < 0 || col >= set.colCount())
            continue;
        // A cell that is not a number counts as 0.
        const SampleColumn& observed = set.column(col);
        MxwRange& range = set.ranges[m];
        // Example: from 999 and -999, the values 1.2, "missing" and 0.8 read as 1.2, 0 and 0.8,
        // giving lo 0 and hi 1.2.
        for (int p = 0; p < points; ++p) {
            const double value = observed.number(p);
            if (value > range.hi)
                range.hi = value;
            if (value < range.lo)
                range.lo = value;
        }
    }

    // Where every point lies on the strata grid; points off the grid, or
    // without coordinates, are sampled as missing.
    const GridHeader strata = headerOf(props[0]);
    // onGrid starts false and xs, ys at 0, so a point without numeric Xnew and Ynew stays off the
    // grid.
    std::vector<char> onGrid(asIndex(points), 0);
    std::vector<double> xs(asIndex(points)), ys(asIndex(points));
    for (int p = 0; p < points && set.colCount() >= 2; ++p) {
        if (!set.column(0).isNumber(p) || !set.column(1).isNumber(p))
            continue;
        const double x = set.column(0).number(p), y = set.column(1).number(p);
        const double cs = strata.cellsize;
        // The same 1-based col and row as the ASCII lookup but with half-even rounding; the point
        // is on the grid when both fall within 1..ncols and 1..nrows.
        const double col = roundHalfEven((x - strata.xllcorner + cs / 2) / cs);
        const double row = roundHalfEven((cs / 2 + strata.yllcorner - y) / cs + static_cast<double>(strata.nrows));
        onGrid[asIndex(p)] = col >= 1 && col <= static_cast<double>(strata.ncols) && row >= 1 &&
                        row <= static_cast<double>(strata.nrows);
        xs[asIndex(p)] = x;
        ys[asIndex(p)] = y;
    }

    // Slots 0..AuxVarCount inclusive, slot 0 the strata grid; kKind 0 selects the library, any
    // other value an ASCII grid with its own header.
    for (int r = 0; r <= registry.AuxVarCount; ++r) {
        feedback.progress(r, registry.AuxVarCount, Stage::titled(kSearching));
        const std::string& title = registry.labelCaption(r);
        const std::string& name = registry.HulpVarRecs[asIndex(r)].PFileName;
        SampleColumn column =
            props[asIndex(r)][kKind] == 0.0
                ? sampleLibraryGrid(dir, title, name, props[asIndex(r)][kNodata], library, points, onGrid, xs, ys,
                                    feedback)
                : sampleAsciiGrid(dir, title, name, headerOf(props[asIndex(r)]), points, onGrid, xs, ys);
        // Each non-missing strata text is added once per point, so a code repeats as often as
        // points carry it; sorting keeps the repeats.
        if (r == 0)
            for (int p = 0; p < points; ++p)
                if (!column.isMissing(p))
                    set.StrataCodes.push_back(column.text(p));
        set.columns.push_back(std::move(column));
    }
    std::sort(set.StrataCodes.begin(), set.StrataCodes.end());

    // Both files come from the finished set; complete is set last, after both writes return.
    set.writeTable(dir.scratchForWriting("data.csv"));
    writeScatterdat(dir.scratchForWriting("scatterdat.txt"), set, registry);
    set.complete = true;
}

}  // namespace tolvar
