#include "selection/prune.h"

#include "pointdata/point_columns.h"
#include "selection/select_best.h"

#include <map>
#include <set>

namespace tolvar {

namespace {
const Stage kStrataBestModel{"strata best model"};
}

std::string baseName(const std::string& fileName)
{
    return fileName.substr(0, fileName.find('.'));
}

bool rejectBest(const WorkDir& dir, const std::string& bestName, SessionLog& log)
{
    if (bestName.empty())
        return false;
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
    return true;
}

void DeleteNonBest(const WorkDir& dir, int groupCount, const std::vector<std::string>& strata,
                   const PerMxw<bool>& mxwChecked, Feedback& feedback)
{
    DirListing listing = dir.listing();
    DeleteNonBest(dir, listing, groupCount, strata, mxwChecked, feedback);
}

void DeleteNonBest(const WorkDir& dir, DirListing& listing, int groupCount, const std::vector<std::string>& strataCodes,
                   const PerMxw<bool>& mxwChecked, Feedback& feedback)
{
    feedback.busy(true);
    std::vector<std::string> strata;
    for (const std::string& s : strataCodes)
        strata.push_back(toskim2(s));
    const std::set<std::string> strataSet(strata.begin(), strata.end());
    // Every result file under each stratum it may belong to: a name begins
    // with its stratum and "-", so only the texts before its hyphens are tried.
    std::map<std::string, std::vector<std::string>> byStratum;
    for (const std::string& name : listing.files("*.out"))
        for (std::size_t cut = name.find('-'); cut != std::string::npos; cut = name.find('-', cut + 1))
            if (strataSet.count(name.substr(0, cut)))
                byStratum[name.substr(0, cut)].push_back(name);
    const int count = static_cast<int>(strata.size());
    for (int i = 0; i < count; ++i) {
        const std::string& stratum = strata[asIndex(i)];
        for (Mxw m : kAllMxw) {
            if (!mxwChecked[m])
                continue;
            const std::string gxg = mxwName(m);
            // The pair's files still there, judged as SelectBest judges them.
            std::vector<SelectionModel> models;
            for (const std::string& name : byStratum[stratum])
                if (listing.file(name) && belongsToPair(name, stratum, gxg))
                    models.push_back({name, readResultFiguresFrom(dir.path() / name)});
            const SelectionResult chosen = selectAmong(models, groupCount, stratum);
            const std::string bestBase = chosen.found ? baseName(chosen.bestName) : std::string();
            for (const SelectionModel& model : models) {
                const std::string base = baseName(model.name);
                if (base == bestBase)
                    continue;
                for (const char* ext : {".dat", ".out", ".wmf"})
                    dir.removeFile(listing, base + ext);
            }
        }
        feedback.progress(i + 1, count, kStrataBestModel);
    }
    feedback.busy(false);
}

}  // namespace tolvar
