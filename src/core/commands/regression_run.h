#pragma once

#include "commands/app_state.h"
#include "pointdata/point_editor.h"

#include <array>
#include <string>

namespace tolvar {

// What "Start regression" reads from the windows.
struct RegressionSettings {
    PerMxw<bool> mxwChecked{};
    bool weighted = false;
    // The point-data editor's record of this import, for the log.
    std::string usedFile;
    PointEditState edits;
    std::array<std::string, kPointRoleCount> roleTexts{};
    // The session header's time stamp; the current local time when empty.
    std::string dateTimeText;
};

// What the window does when the run is over.
struct RegressionOutcome {
    bool completed = false;
    // The grids were sampled at the points (scatterdat.txt is written): the
    // imported points are used up, and the scatterplots can be looked at.
    bool sampled = false;
    // The order check is offered (enabled and checked) when more than one MxW
    // is regressed, otherwise disabled and unchecked.
    bool orderCheckOffered = false;
    std::array<OutputName, 6> outputNames{};
    long long regressionsDone = 0;
};

// btbttnFILESOKClick without its widgets: log header and settings, grid checks,
// sampling, model structures, every regression, and the best model per
// stratum and MxW.
RegressionOutcome runRegression(AppState& state, const RegressionSettings& settings);

// "Session" + the number right-aligned in 2.
std::string sessionText(int sessionNumber);

// The name of an auxiliary variable in a data file: its label without the
// directories.
std::string variableName(const std::string& labelCaption);

}  // namespace tolvar
