/*
 * Keeps one list of stratum and best-model entries per MxW: add_structure appends to it up to a
 * fixed cap, lookup searches it, and clear empties every list.
 */
#include "selection/model_table.h"

#include "common/index.h"

namespace tolvar {

namespace {
constexpr const char* kTooManyStrata = "Number of strata too large; new are ignored";
}

void ModelTables::add_structure(const std::string& stratstr, Mxw mxw, const Tmodel* model, Feedback& feedback)
{
    auto& table = tables_[mxw];
    if (table.size() >= asIndex(kMaxModelsPerTable)) {
        feedback.message(kTooManyStrata);
        return;
    }
    table.push_back({stratstr, model});
}

const Tmodel* ModelTables::lookup(Mxw mxw, const std::string& stratum) const
{
    const ModelTableEntry* found = nullptr;
    // The scan runs to the end, so a stratum entered twice resolves to its later entry, and a null
    // model there gives null.
    for (const ModelTableEntry& e : tables_[mxw])
        if (e.Stratum == stratum)
            found = &e;
    return found ? found->model : nullptr;
}

void ModelTables::clear()
{
    for (auto& t : tables_)
        t.clear();
}

}  // namespace tolvar
