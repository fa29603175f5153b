#pragma once

#include "commands/app_state.h"
#include "common/canvas.h"
#include "mapping/map_stages.h"
#include "presentation/result_display.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvar {

inline constexpr const char* kNoModelToMap =
    "No map can be made: no stratum has a regression model for the MxW to map. Run \"Start regression\" "
    "with point data that give at least one regression first.";

struct MappingOutcome {
    bool completed = false;
    std::string closingMessage;  // the text of the closing message box
    long long cellsOutOfOrder = 0;
    std::string residualFile;
    std::vector<std::string> variogramPictures;  // of the kriging, when on
    // The best model shown last (each pair's is shown as it is loaded), for
    // the results tab to show with its selectors and ticks.
    std::optional<BestOutcome> lastShown;
};

// btbttnPredictClick without its widgets: best models per stratum and MxW
// (shown, pictured and loaded), the maps cell by cell with their standard
// deviations and the optional order check, and the normalized residuals.
// `fitCanvas` receives the result pictures, `statusCanvas` the map status.
// The variogram pictures of the kriging go to `variogramCanvas`, or to
// `fitCanvas` when there is none.
MappingOutcome runPrediction(AppState& state, const MappingSettings& settings, Canvas& fitCanvas,
                             Canvas& statusCanvas, Canvas* variogramCanvas = nullptr);

}  // namespace tolvar
