#pragma once

#include "common/feedback.h"
#include "common/mxw.h"
#include "selection/model_set.h"

#include <string>
#include <vector>

namespace tolvar {

inline constexpr int kMaxModelsPerTable = 500;

// The record a map cell is evaluated with: the best model of its pair.
using Tmodel = FittedModel;

// One entry of a best-model table: a stratum and its best model, or none.
struct ModelTableEntry {
    std::string Stratum;              // without blanks
    const Tmodel* model = nullptr;    // null when the stratum has no model
};

// The three tables of best models of a mapping run, one per MxW, each in the
// order of StrataCodes; they point into the session's model set.
class ModelTables {
public:
    // add_structure: appends the stratum's best model (or its lack) to the
    // table of the MxW; a table of 500 entries takes no more and says so.
    void add_structure(const std::string& stratstr, Mxw mxw, const Tmodel* model, Feedback& feedback);
    // The model of a stratum (the last entry that names it), or null when
    // there is no entry or the entry has no model.
    const Tmodel* lookup(Mxw mxw, const std::string& stratum) const;
    const std::vector<ModelTableEntry>& table(Mxw mxw) const { return tables_[mxw]; }
    void clear();

private:
    PerMxw<std::vector<ModelTableEntry>> tables_;
};

}  // namespace tolvar
