/*
 * Turns what the grid dialog needs and returns into session state: the folder the dialog opens in,
 * the file type that a list position stands for, and the attaching of a chosen file to a grid
 * slot.
 */
#include "commands/grid_choice.h"

#include "commands/session_commands.h"
#include "grids/grid_library.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace tolvar {

std::string gridDialogStart(const Session& session, const Registry& registry)
{
    const std::string& directory = registry.dialog.directory;
    const fs::path workDir = session.workDir.path();
    if (directory.empty())
        return workDir.string();
    // A relative remembered directory is resolved under the working directory; when it names a
    // file, the dialog opens in that file's folder.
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
    // Positions from AsciiGrid to AllFiles map to themselves by enum value, so -1 or one past
    // AllFiles both read any file.
    return index >= static_cast<int>(GridFileChoice::AsciiGrid) && index <= static_cast<int>(GridFileChoice::AllFiles)
               ? static_cast<GridFileChoice>(index)
               : GridFileChoice::AllFiles;
}

bool chooseGrid(Session& session, GridSetup& grids, SampleSet& samples, int slot, const std::string& path,
                GridFileChoice fileType)
{
    const bool attached =
        attachGridChoice(grids.registry, slot, path, fileType, grids.gridLibrary, session.workDir, session.fb());
    // The library report is logged before the result is checked, so a failed attach still leaves
    // its report in the log.
    logLibraryReport(session, grids);
    if (!attached)
        return false;
    if (slot == 0)
        samples.StrataCodes.clear();
    return true;
}

}  // namespace tolvar
