#pragma once

#include "common/work_dir.h"
#include "grids/registry.h"

#include <string>
#include <vector>

namespace tolvar {

// The grids of slots 0..AuxVarCount as the session log lists them, so a map
// can be traced to what it was made from: per grid its full path, its size
// in bytes and its last modification (local time); an ESRI grid directory
// counts the files in it and its latest change.
std::vector<std::string> inputGridLines(const WorkDir& dir, const Registry& registry);

}  // namespace tolvar
