#pragma once

#include "common/mxw.h"
#include "pointdata/point_columns.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tolvar {

// What the text of a sampled table cell says: a number (all of it, after
// leading blanks, is one), the word "missing", or neither. A record whose used
// cell is missing is left out of a regression; one that is neither stops the
// regression run with "Invalid numeric format", as a data file's reader would.
enum class SampleKind : std::uint8_t { number, missing, notANumber };

// One column of the sampled table: its title and, per point, the text exactly
// as data.csv and the residual file show it, with what that text says and the
// number it shows. The texts are kept because the written bytes depend on them;
// the numbers, so no consumer parses a text again.
class SampleColumn {
public:
    SampleColumn() = default;
    explicit SampleColumn(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    int size() const { return static_cast<int>(texts_.size()); }
    void reserve(int points);
    // Appends the value of the next point.
    void push(std::string text);
    // Point i from 0.
    const std::string& text(int i) const { return texts_[static_cast<std::size_t>(i)]; }
    SampleKind kind(int i) const { return kinds_[static_cast<std::size_t>(i)]; }
    bool isNumber(int i) const { return kind(i) == SampleKind::number; }
    bool isMissing(int i) const { return kind(i) == SampleKind::missing; }
    // The number of a number cell; 0 for any other.
    double number(int i) const { return numbers_[static_cast<std::size_t>(i)]; }

private:
    std::string title_;
    std::vector<std::string> texts_;
    std::vector<double> numbers_;
    std::vector<SampleKind> kinds_;
};

// What a text says as a sampled cell.
SampleKind sampleKind(const std::string& text, double& number);

// The running lowest and highest observed MHW, MSW, MLW (for the map-status
// grey scale); they are only ever widened.
struct MxwRange {
    double lo = 999.0;
    double hi = -999.0;
};
using MxwRanges = PerMxw<MxwRange>;

// SampleTable as typed columns: the observation points sorted north to south
// (cell centres Xnew and Ynew first, then the columns of the accepted point
// data), one column per grid slot (the strata first), and the six residual
// columns of every residual step of the mapping.
struct SampleSet {
    std::vector<SampleColumn> columns;
    // The roles of the point data, moved to these columns (X and Y on the cell centres).
    PointColumns roles;
    int NoXY = 0;
    // The column of the strata grid, the first sampled one.
    int FirstSampledColumn = 0;
    // The sorted stratum texts found at the points.
    std::vector<std::string> StrataCodes;
    MxwRanges ranges;
    // Per MxW the normalized residuals of the last residual step; -1 before
    // one, and for an MxW that was not mapped.
    PerMxw<int> normalizedResidualColumn{-1, -1, -1};

    int colCount() const { return static_cast<int>(columns.size()); }
    // The text of a cell as the table lays it out: row 0 the title, rows
    // 1..NoXY the points.
    const std::string& cell(int col, int row) const;
    const SampleColumn& column(int col) const { return columns[static_cast<std::size_t>(col)]; }
    // Whether the grids were sampled at every point (data.csv and
    // scatterdat.txt written): the imported points are used up.
    bool sampled() const { return complete; }
    bool complete = false;
    // Forgets the points; the MxW ranges stay (they widen over the program run).
    void clearPoints();
    // The table as data.csv and the residual file hold it: the titles, then
    // one line per point, every cell followed by ";".
    void writeTable(const std::filesystem::path& path) const;
};

}  // namespace tolvar
