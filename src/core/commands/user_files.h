#pragma once

#include "common/work_dir.h"
#include "grids/registry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tolvar {

struct AppState;
struct MappingSettings;

// The inputs of a session: the point file, the grids of the registry in use,
// the batch start file and the library location file. The program never
// writes, moves or removes them.
std::vector<UserFile> sessionInputs(const WorkDir& dir, const Registry& registry, const std::string& pointFile);
// The grids a batch start file names, read without loading it (for the
// start-up, which stores an earlier run's files before it loads the file).
// Nothing when it cannot be read.
std::vector<UserFile> batchStartInputs(const WorkDir& dir, const std::filesystem::path& file);

// Protects the inputs of the state's session for the rest of the program run.
void protectSessionInputs(AppState& state);

// A file a mapping run is to write, named as a message names it.
struct PlannedOutput {
    std::string label;  // "MHW", "sdMHW", "the normalized residuals", ...
    std::string name;   // as given
    std::filesystem::path path;
};

// The maps of the mapped MxW (unless there are none), their kriged twins and
// the residuals file (with sessionNumber >= 0) of these settings.
std::vector<PlannedOutput> plannedOutputs(const WorkDir& dir, const MappingSettings& settings, int sessionNumber);

// Why these outputs cannot be written, naming both files: an output that is
// an input (or lies in an input's grid folder), two outputs of one name, an
// output in an archive folder, or a link or other non-file at an output's
// name. Empty when every output may be written.
std::string outputNameRefusal(const WorkDir& dir, const std::vector<PlannedOutput>& outputs,
                              const std::vector<UserFile>& inputs);

// The check of a mapping run in the state's session; empty when it may start.
std::string mappingOutputRefusal(const AppState& state, const MappingSettings& settings);

}  // namespace tolvar
