#pragma once

#include "grids/registry.h"
#include "grids/sample_set.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tolvar {

// scatterdat.txt, the auxiliary values sampled at the points as the
// scatterplot matrix reads them: the number of variables, their names, then
// one line per point with a value per variable (" -999 " for none).

// The writer: the columns of the sampled table titled as the auxiliary
// variables' labels.
void writeScatterdat(const std::filesystem::path& path, const SampleSet& set, const Registry& registry);

inline constexpr int kMaxScatterVariables = 20;

// scatterdat.txt as read for the scatterplot matrix.
struct ScatterData {
    int n = 0;
    std::vector<std::string> names;
    std::vector<std::vector<double>> lines;  // n numbers per data line, -999 missing
};

// The reader: more variables than the matrix draws give n = kMaxScatterVariables
// + 1 and nothing else; a value that is not a number is an IoError.
ScatterData readScatterData(const std::filesystem::path& path);

}  // namespace tolvar
