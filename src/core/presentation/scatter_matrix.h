#pragma once

#include "common/canvas.h"
#include "common/feedback.h"
#include "common/work_dir.h"
#include "grids/scatterdat.h"

#include <string>
#include <vector>

namespace tolvar {

inline constexpr int kMultiScatWidth = 525;
inline constexpr int kMultiScatHeight = 535;
// Draws the triangular matrix of scatterplots. Returns false (after its
// message) when there are more variables than one screen holds; draws nothing
// for n = 0.
bool drawMultiScatter(const ScatterData& data, Canvas& canvas, Feedback& feedback);

// Reads scatterdat.txt of the working directory and draws it.
bool showMultiScatter(const WorkDir& dir, Canvas& canvas, Feedback& feedback);

inline constexpr const char* kMultiScatFile = "MultiScat.wmf";

// Saves the matrix as drawn to MultiScat.wmf in the working directory, where
// the session archive takes it along.
void saveMultiScatter(const WorkDir& dir, Canvas& canvas);

}  // namespace tolvar
