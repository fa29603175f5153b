#pragma once

#include "common/mxw.h"
#include "app/session_log.h"
#include "common/feedback.h"
#include "common/work_dir.h"

#include <array>
#include <string>
#include <vector>

namespace tolvar {

// "Reject the best result": deletes the result file shown as best, its
// pictures and data file, and logs it. With no best model shown it deletes
// nothing and returns false.
bool rejectBest(const WorkDir& dir, const std::string& bestName, SessionLog& log);

// DeleteNonBest: keeps only the best result file of every stratum and checked
// MxW (with its data and picture files); every other result file of the pair
// goes with its own. Pairs in stratum order, then MxW order.
void DeleteNonBest(const WorkDir& dir, int groupCount, const std::vector<std::string>& strata,
                   const PerMxw<bool>& mxwChecked, Feedback& feedback);
// The same on a listing of the directory, read once for all pairs (the
// closure's); the listing forgets what goes.
void DeleteNonBest(const WorkDir& dir, DirListing& listing, int groupCount, const std::vector<std::string>& strata,
                   const PerMxw<bool>& mxwChecked, Feedback& feedback);

// The text of a file name before its first ".".
std::string baseName(const std::string& fileName);

}  // namespace tolvar
