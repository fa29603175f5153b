#pragma once

#include "common/work_dir.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// What Mallows' Cp selection judges a model by: its figures as its result
// file prints them and reads them back.
struct ModelFigures {
    std::string name;   // the result file name
    int variables = 0;  // k
    int p = 0;          // coefficients, b0 included
    int N = 0;          // observations
    double s = 0.0;     // residual standard error
};

// The outcome of selection among the models of one stratum and MxW.
struct CpSelection {
    std::vector<double> cp;                   // per model, in the order given
    std::vector<bool> kept;                   // per model: a candidate (Cp small enough)
    std::vector<std::string> candidateLines;  // Selectie.txt, in text order
    std::vector<std::string> shortlistLines;  // subsel.txt
    std::optional<std::size_t> best;          // the chosen model
    double bestCp = 0.0;                      // its Cp as its candidate line gives it
};

// SelectBest's rule on figures alone. Cp is computed against the smallest
// residual variance among the models with the most variables present
// (searched from groupCount variables down); the models whose Cp is at most
// p + 1.7 are the candidates. Their lines are sorted as text and read back, so
// the choice rests on the rounded figures: the fewest coefficients, then the
// smallest residual variance to three decimals, then the line sorting first.
CpSelection selectByCp(const std::vector<ModelFigures>& models, int groupCount);

// Selectie.txt (the candidates) and subsel.txt (the shortlist) of a selection.
void writeSelectionFiles(const WorkDir& dir, const CpSelection& selection);

}  // namespace tolvar
