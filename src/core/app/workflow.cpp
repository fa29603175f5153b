/*
 * Maps each milestone to the controls it opens and decides two mapping options.
 */
#include "app/workflow.h"

namespace tolvar {

Controls Workflow::controlsFor(Mijlpaal milestone)
{
    Controls c;
    switch (milestone) {
    case Mijlpaal::na_start:
    case Mijlpaal::na_instellen:
        c.registry = true;
        c.startRegression = true;
        c.mxwChoice = true;
        break;
    case Mijlpaal::na_uitvoeren:
    case Mijlpaal::na_rapporteren:
    case Mijlpaal::na_voorspellen:
    case Mijlpaal::na_kriging:
        c.resultsTab = true;
        c.predictTab = true;
        c.again = true;
        break;
    // At the end every control stays closed.
    case Mijlpaal::bij_einde:
        break;
    }
    return c;
}

bool Workflow::orderCheckOffered(const PerMxw<bool>& regressed)
{
    // Counts the regressed MxW: {true, false, true} gives 2, so the check is offered.
    return int{regressed[0]} + int{regressed[1]} + int{regressed[2]} > 1;
}

bool Workflow::krigingPossible(bool residuals, bool noMaps, bool mapFiles)
{
    return residuals && !noMaps && mapFiles;
}

}  // namespace tolvar
