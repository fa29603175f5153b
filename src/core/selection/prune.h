#pragma once

#include "app/session_log.h"
#include "common/feedback.h"
#include "common/mxw.h"
#include "common/work_dir.h"
#include "selection/model_set.h"

#include <string>
#include <vector>

namespace tolvar {

// "Reject the best result": `bestName`, the model shown as best for the pair
// of `stratum` and `mxw`, leaves the model set (the pair is selected again
// among the rest), and its result file, its pictures and data file are
// deleted and the rejection logged. With no best model shown it does nothing
// and returns false.
bool rejectBest(const WorkDir& dir, ModelSet& models, const std::string& stratum, Mxw mxw,
                const std::string& bestName, SessionLog& log);

// DeleteNonBest: keeps only the best model of every stratum and regressed
// MxW, in the set and on disk (result, data and picture files of the others go).
void DeleteNonBest(const WorkDir& dir, ModelSet& models, const std::vector<std::string>& strata, Feedback& feedback);

}  // namespace tolvar
