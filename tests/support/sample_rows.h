#pragma once

#include "grids/sample_set.h"

#include <string>
#include <vector>

namespace tolvar::test {

// A sampled table from its rows of texts: the titles, then one row per point.
inline SampleSet sampleSetOf(const std::vector<std::vector<std::string>>& rows)
{
    SampleSet set;
    for (std::size_t c = 0; !rows.empty() && c < rows[0].size(); ++c) {
        SampleColumn column(rows[0][c]);
        for (std::size_t r = 1; r < rows.size(); ++r)
            column.push(rows[r][c]);
        set.columns.push_back(std::move(column));
    }
    set.NoXY = rows.empty() ? 0 : static_cast<int>(rows.size()) - 1;
    return set;
}

}  // namespace tolvar::test
