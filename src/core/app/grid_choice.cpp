/*
 * Picks the folder the grid dialog opens in, turns the dialog's filter index into a file type, and
 * attaches a chosen grid file to a slot through the grid library, logging the library's report.
 */
#include "app/grid_choice.h"

#include "app/session.h"
#include "grids/grid_library.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace tolvar {

std::string gridDialogStart(const AppState& state)
{
    const std::string& directory = state.registry.dialog.directory;
    const fs::path workDir = state.workDir.path();
    if (directory.empty())
        return workDir.string();
    // A relative remembered directory is taken under the working directory, so "grids" becomes
    // workDir/grids; a remembered file gives its folder, and a missing path falls back to the
    // working directory.
    const fs::path last = fs::path(directory).is_absolute() ? fs::path(directory) : workDir / directory;
    std::error_code ec;
    if (fs::is_directory(last, ec))
        return last.string();
    if (fs::is_regular_file(last, ec))
        return last.parent_path().string();
    return workDir.string();
}

GridFileChoice gridFileChoiceAt(int index)
{
    // Any index outside AsciiGrid..AllFiles, such as -1, becomes AllFiles.
    return index >= static_cast<int>(GridFileChoice::AsciiGrid) && index <= static_cast<int>(GridFileChoice::AllFiles)
               ? static_cast<GridFileChoice>(index)
               : GridFileChoice::AllFiles;
}

bool chooseGrid(AppState& state, int slot, const std::string& path, GridFileChoice fileType)
{
    const bool attached =
        attachGridChoice(state.registry, slot, path, fileType, state.gridLibrary, state.workDir, state.fb());
    // The library report is logged even when attaching failed.
    logLibraryReport(state);
    if (!attached)
        return false;
    // Only slot 0 clears the sampling's strata codes; a grid in another slot leaves them.
    if (slot == 0)
        state.sampling.StrataCodes.clear();
    return true;
}

}  // namespace tolvar
