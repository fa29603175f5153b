/*
 * Applies to ResultsTabState the same rules as for a result selection. A ResultChoice is built
 * from the tab, and a structure click goes through CheckBox1Click and blanks the tab when a box
 * changed. A shown best model is copied into both tab and checks.
 */
#include "presentation/results_tab.h"

#include "common/text_file.h"

namespace tolvar {

ResultChoice resultChoice(const ResultsTabState& tab, const Registry& registry, const ModelSet& models)
{
    ResultChoice choice;
    choice.stratumText = tab.stratumText;
    choice.mxw = tab.mxw;
    choice.ticked = tab.ticked;
    choice.groupCount = registry.GroupCount;
    choice.auxVarCount = registry.AuxVarCount;
    choice.weighted = models.weighted;
    return choice;
}

bool clickStructure(ResultsTabState& tab, StructureChecks& checks)
{
    const bool changed = CheckBox1Click(tab.ticked, checks.state);
    if (changed)
        blankResultsTab(tab);
    checks.checked = tab.ticked;
    return changed;
}

void showBestOnTab(ResultsTabState& tab, StructureChecks& checks, const BestOutcome& best)
{
    tab.stratumText = best.choice.stratumText;
    tab.mxw = best.choice.mxw;
    tab.ticked = best.choice.ticked;
    // An empty name means no model to reject, as rejectOffered tests.
    tab.bestName = best.found ? best.bestName : std::string();
    checks.checked = best.choice.ticked;
    checks.state = best.choice.ticked;
}

void blankResultsTab(ResultsTabState& tab)
{
    tab.bestName.clear();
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
