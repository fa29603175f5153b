/*
 * Carries the choices made in the windows into the session and into the settings of a run.
 * acceptImport stores the import's file and sd columns in the session, and weightingOffered reads
 * those stored columns back, so it reflects the import accepted last. regressionSettings and
 * mappingSettings only copy fields into the structures the regression and mapping runs take.
 */
#include "commands/run_settings.h"

namespace tolvar {

PerMxw<bool> acceptImport(Session& session, const std::string& sourceFile, const PointColumns& columns)
{
    session.pointDataSourceFile = sourceFile;
    PerMxw<bool> offered{};
    for (Mxw m : kAllMxw) {
        session.sdColumns[m] = columns[sdRole(m)];
        // A column index below zero means the file has no column for that role, so that MxW is not
        // offered.
        offered[m] = columns[mxwRole(m)] >= 0;
    }
    return offered;
}

bool weightingOffered(const Session& session, const PerMxw<bool>& mxwChecked)
{
    return ReCheck(mxwChecked, session.sdColumns);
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

MappingSettings mappingSettings(const ModelSet& models, const PerSlot<std::string>& outputNames,
                                const MappingChoices& choices)
{
    MappingSettings settings;
    settings.mapped = models.regressed;
    settings.outputNames = outputNames;
    settings.orderCheck = choices.orderCheck;
    settings.residuals = choices.residuals;
    settings.noMaps = choices.noMaps;
    settings.sdInMxwUnits = choices.sdInMxwUnits;
    settings.kriging = choices.kriging;
    settings.outputType = choices.outputType;
    return settings;
}

}  // namespace tolvar
