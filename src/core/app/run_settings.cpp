/*
 * Turns accepted point data and the user's choices into what later steps read. acceptImport must
 * come first: it records the source file and the sd columns in the state, which weightingOffered
 * then checks against the MxW boxes. The two builders copy choices into the settings records.
 */
#include "app/run_settings.h"

namespace tolvar {

PerMxw<bool> acceptImport(AppState& state, const std::string& sourceFile, const PointColumns& columns)
{
    state.pointDataSourceFile = sourceFile;
    PerMxw<bool> offered{};
    for (Mxw m : kAllMxw) {
        // A column index of -1 means the role has no column; an MxW is offered only when its own
        // column index is 0 or more.
        state.sdColumns[m] = columns[sdRole(m)];
        offered[m] = columns[mxwRole(m)] >= 0;
    }
    return offered;
}

bool weightingOffered(const AppState& state, const PerMxw<bool>& mxwChecked)
{
    // Rests on the sd columns stored by the last acceptImport.
    return ReCheck(mxwChecked, state.sdColumns);
}

RegressionSettings regressionSettings(const PerMxw<bool>& mxwChecked, bool weighted, const PointEditor& editor)
{
    RegressionSettings settings;
    settings.mxwChecked = mxwChecked;
    settings.weighted = weighted;
    settings.usedFile = editor.sourceFile;
    settings.edits = editor.state;
    settings.roleTexts = editor.roleTexts;
    return settings;
}

MappingSettings mappingSettings(const AppState& state, const PerSlot<std::string>& outputNames,
                                const MappingChoices& choices)
{
    MappingSettings settings;
    // The mapped MxW come from what the last run regressed, not from the check boxes.
    settings.mapped = state.models.regressed;
    settings.outputNames = outputNames;
    settings.orderCheck = choices.orderCheck;
    settings.residuals = choices.residuals;
    settings.noMaps = choices.noMaps;
    settings.sdInMxwUnits = choices.sdInMxwUnits;
    settings.kriging = choices.kriging;
    return settings;
}

}  // namespace tolvar
