/*
 * Classifies each cell text once, as it is pushed, keeping text, kind and number in three parallel
 * vectors of equal length; SampleSet reads these columns as a table with the titles on row 0 and
 * writes it with ';'.
 */
#include "grids/sample_set.h"

#include "common/index.h"
#include "common/number_format.h"
#include "common/text_table.h"

namespace tolvar {

SampleKind sampleKind(const std::string& text, double& number)
{
    if (const auto value = parseReal(text)) {
        number = *value;
        return SampleKind::number;
    }
    number = 0.0;
    return text == "missing" ? SampleKind::missing : SampleKind::notANumber;
}

void SampleColumn::reserve(int points)
{
    texts_.reserve(asIndex(points));
    numbers_.reserve(asIndex(points));
    kinds_.reserve(asIndex(points));
}

void SampleColumn::push(std::string text)
{
    double number = 0.0;
    kinds_.push_back(sampleKind(text, number));
    numbers_.push_back(number);
    texts_.push_back(std::move(text));
}

const std::string& SampleSet::cell(int col, int row) const
{
    const SampleColumn& c = column(col);
    return row == 0 ? c.title() : c.text(row - 1);
}

void SampleSet::clearPoints()
{
    // Copied out first because assigning a fresh set resets every member, the ranges included.
    const MxwRanges kept = ranges;
    *this = SampleSet{};
    ranges = kept;
}

void SampleSet::writeTable(const std::filesystem::path& path) const
{
    // NoXY + 1 rows: the title row, then one row per point, each cell fetched through cell().
    writeDelimitedTable(path, colCount(), NoXY + 1, ';',
                        [this](int col, int row) -> const std::string& { return cell(col, row); });
}

}  // namespace tolvar
