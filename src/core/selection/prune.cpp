#include "selection/prune.h"

#include "common/index.h"
#include "common/text_file.h"

namespace tolvar {

namespace {
const Stage kStrataBestModel{"strata best model"};
}

bool rejectBest(const WorkDir& dir, ModelSet& models, const std::string& stratum, Mxw mxw,
                const std::string& bestName, SessionLog& log)
{
    if (bestName.empty())
        return false;
    // The pair is selected again among the others; a model that no longer
    // qualifies leaves it and its file goes, as the next selection would
    // have deleted it.
    std::vector<std::string> others;
    if (const FittedModel* best = models.best(stratum, mxw); best && best->fileName() == bestName) {
        others = models.reject(stratum, mxw);
        others.erase(others.begin());
    }
    dir.removeFile(bestName);
    log.add(bestName + " best regression rejected by user.");
    const std::string base = baseName(bestName);
    dir.removeFile(base + ".wmf");
    dir.removeFile(base + ".dat");
    // The best-mode picture of the pair: stratum + "-" + MxW + ".wmf". The MxW
    // part is found whole, so a stratum such as -3 keeps its own "-".
    for (Mxw m : kAllMxw) {
        const auto pos = bestName.find("-" + std::string(mxwName(m)) + "-", 1);
        if (pos != std::string::npos) {
            dir.removeFile(bestName.substr(0, pos + 4) + ".wmf");
            break;
        }
    }
    for (const std::string& name : others)
        dir.removeFile(name);
    return true;
}

void DeleteNonBest(const WorkDir& dir, ModelSet& models, const std::vector<std::string>& strata, Feedback& feedback)
{
    feedback.busy(true);
    // One reading of the directory serves every pair: tens of thousands of
    // result files are not looked up on disk one by one.
    DirListing listing = dir.listing();
    const int count = static_cast<int>(strata.size());
    for (int i = 0; i < count; ++i) {
        const std::string stratum = toskim2(strata[asIndex(i)]);
        for (Mxw m : kAllMxw) {
            PairModels* pair = models.regressed[m] ? models.pair(stratum, m) : nullptr;
            if (!pair)
                continue;
            showSelection(dir, *pair, feedback);
            feedback.busy(true);
            for (const std::string& name : models.keepOnlyBest(stratum, m)) {
                const std::string base = baseName(name);
                for (const char* ext : {".dat", ".out", ".wmf"})
                    dir.removeFile(listing, base + ext);
            }
        }
        feedback.progress(i + 1, count, kStrataBestModel);
    }
    feedback.busy(false);
}

}  // namespace tolvar
