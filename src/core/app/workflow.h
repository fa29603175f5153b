#pragma once

#include "common/feedback.h"
#include "common/mxw.h"

namespace tolvar {

// What a milestone opens. Within it, "Start regression" also waits for point
// data accepted by "Ready!" and not yet used by a run, an MxW check box for
// point data that offer its MxW, and the weighting choice for sd columns of
// every MxW checked.
struct Controls {
    bool registry = false;         // import, import strata, the slots and groups, +/- variable and group
    bool startRegression = false;  // "Start regression"
    bool mxwChoice = false;        // the MxW check boxes and the weighting choice
    bool resultsTab = false;       // "Results of regression"
    bool predictTab = false;       // "Predict GxG"
    bool again = false;            // "Again"
};

// The order of the workflow: which commands and controls are open after each
// step, and the rules for the options that depend on earlier steps. The
// window, the batch and the mapping ask it.
struct Workflow {
    // Before a run has models (at start-up, after "Again", after a run that
    // stopped) the first tab is open; once a run has them, the first tab is
    // locked and the results, the mapping and "Again" are open.
    static Controls controlsFor(Mijlpaal milestone);
    // The order check is offered (enabled and checked) when more than one MxW
    // is regressed, otherwise disabled and unchecked.
    static bool orderCheckOffered(const PerMxw<bool>& regressed);
    // Regression kriging needs the residuals and the maps, written as files
    // (ASCII grids or GeoTIFFs; the ESRI type writes none).
    static bool krigingPossible(bool residuals, bool noMaps, bool mapFiles = true);
};

}  // namespace tolvar
