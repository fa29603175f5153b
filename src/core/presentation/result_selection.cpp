/*
 * Keeps a ResultSelection and its structure checks in step with result_display. It builds the
 * ResultChoice to show, applies a structure click, takes over a shown best model and finds a
 * stratum among selector items.
 */
#include "presentation/result_selection.h"

#include "common/text_file.h"

namespace tolvar {

ResultChoice resultChoice(const ResultSelection& selection, const Registry& registry, const ModelSet& models)
{
    ResultChoice choice;
    choice.stratumText = selection.stratumText;
    choice.mxw = selection.mxw;
    choice.ticked = selection.ticked;
    choice.groupCount = registry.GroupCount;
    choice.auxVarCount = registry.AuxVarCount;
    choice.weighted = models.weighted;
    return choice;
}

bool clickStructure(ResultSelection& selection, StructureChecks& checks)
{
    const bool changed = CheckBox1Click(selection.ticked, checks.state);
    if (changed)
        blankSelection(selection);
    // Copied on every call, changed or not, so the checks mirror the boxes.
    checks.checked = selection.ticked;
    return changed;
}

void showBestSelection(ResultSelection& selection, StructureChecks& checks, const BestOutcome& best)
{
    selection.stratumText = best.choice.stratumText;
    selection.mxw = best.choice.mxw;
    selection.ticked = best.choice.ticked;
    selection.bestName = best.found ? best.bestName : std::string();
    checks.checked = best.choice.ticked;
    // The state is set too, so the next click is compared against the ticks now shown.
    checks.state = best.choice.ticked;
}

void blankSelection(ResultSelection& selection)
{
    selection.bestName.clear();
}

int stratumItem(const std::vector<std::string>& items, const std::string& stratumText)
{
    int found = -1;
    const std::string wanted = toskim2(stratumText);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (toskim2(items[i]) == wanted)
            found = static_cast<int>(i);
    return found;
}

}  // namespace tolvar
