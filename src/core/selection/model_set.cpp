/*
 * Holds the fitted models of a regression run, keyed by stratum and MxW, and keeps the Cp
 * selection among them consistent. fittedModel builds each model from the figures read back out of
 * its printed result head. ModelSet stores one PairModels per pair. selectPair, reject and
 * keepOnlyBest shrink a pair's candidates so that the selection's best index, Cp list and kept
 * flags always line up with the candidates that remain. These functions return the result file
 * names of the models that leave.
 */
#include "selection/model_set.h"

#include "common/index.h"
#include "common/text_file.h"

#include <algorithm>

namespace tolvar {

std::string FittedModel::dataFileName() const
{
    // Both names share one base name, so a data file and its result file always differ only in
    // their extension.
    return regressionBaseName(stratum, mxwName(mxw), structure, weighted) + ".dat";
}

std::string FittedModel::fileName() const
{
    return regressionBaseName(stratum, mxwName(mxw), structure, weighted) + ".out";
}

std::vector<ResultObservation> FittedModel::observations(std::size_t max) const
{
    if (!design || max == 0)
        return {};
    // The listing is rebuilt from the stored design and fit, then turned into printed lines and
    // parsed back. The values returned therefore carry the rounding of the printed file.
    ResultContent content = structureResult(*design, structure.variables(), fit);
    content.studyName = studyName;
    content.names = names;
    content.yName = mxwName(mxw);
    return readResultFile(resultLines(dataFileName(), content), max).observations;
}

FittedModel fittedModel(const ModelStructure& structure, const std::string& stratum, Mxw mxw, bool weighted,
                        std::shared_ptr<const ReducedDesign> design, StructureFit fit, std::string studyName,
                        std::vector<std::string> names, const std::vector<std::string>& head)
{
    FittedModel m;
    m.structure = structure;
    m.stratum = stratum;
    m.mxw = mxw;
    m.weighted = weighted;
    // P, N, s, the estimates and the covariances are all taken from the parsed head, not from the
    // fit's own doubles.
    m.printed = readResultFile(head);
    m.P = m.printed.p;
    m.N = m.printed.N;
    m.s = m.printed.s;
    m.MSRes = m.s * m.s;
    m.Coef = m.printed.estimates;
    m.VarCov = m.printed.varCov;
    m.WelkeAhnplus.fill(-1);
    // Groups without a member stay at -1, and groups outside 1..15 are skipped. If two members
    // share a group, the later one is the one recorded.
    for (const StructureMember& member : structure.members())
        if (member.group >= 1 && member.group <= 15)
            m.WelkeAhnplus[asIndex(member.group)] = member.variable;
    m.design = std::move(design);
    m.fit = std::move(fit);
    m.studyName = std::move(studyName);
    m.names = std::move(names);
    return m;
}

const FittedModel* PairModels::best() const
{
    return selection.best ? &candidates[*selection.best] : nullptr;
}

std::vector<ModelFigures> PairModels::figures() const
{
    std::vector<ModelFigures> figures;
    figures.reserve(candidates.size());
    for (const FittedModel& m : candidates)
        figures.push_back({m.fileName(), m.structure.size(), m.P, m.N, m.s});
    return figures;
}

void ModelSet::start(const PerMxw<bool>& mxw, bool weightedRun)
{
    clear();
    regressed = mxw;
    weighted = weightedRun;
}

void ModelSet::add(PairModels pair)
{
    // The key uses pair.stratum exactly as given. Lookups strip blanks with toskim2, so a stratum
    // added with blanks would not be found.
    const auto key = std::make_pair(pair.stratum, index(pair.mxw));
    pairs_[key] = std::move(pair);
}

void ModelSet::clear()
{
    pairs_.clear();
    structures.clear();
}

const PairModels* ModelSet::pair(const std::string& stratum, Mxw mxw) const
{
    const auto it = pairs_.find({toskim2(stratum), index(mxw)});
    return it == pairs_.end() ? nullptr : &it->second;
}

PairModels* ModelSet::pair(const std::string& stratum, Mxw mxw)
{
    const auto it = pairs_.find({toskim2(stratum), index(mxw)});
    return it == pairs_.end() ? nullptr : &it->second;
}

const FittedModel* ModelSet::best(const std::string& stratum, Mxw mxw) const
{
    const PairModels* p = pair(stratum, mxw);
    return p ? p->best() : nullptr;
}

const FittedModel* ModelSet::find(const std::string& stratum, Mxw mxw, const std::string& fileName) const
{
    const PairModels* p = pair(stratum, mxw);
    if (!p)
        return nullptr;
    for (const FittedModel& m : p->candidates)
        if (m.fileName() == fileName)
            return &m;
    return nullptr;
}

bool ModelSet::any() const
{
    // A pair only counts when it still has a best model. A pair whose candidates all left does
    // not.
    return std::any_of(pairs_.begin(), pairs_.end(), [](const auto& p) { return p.second.best() != nullptr; });
}

bool ModelSet::anyFor(const std::vector<std::string>& strata, const PerMxw<bool>& mxw) const
{
    for (const std::string& stratum : strata)
        for (Mxw m : kAllMxw)
            if (mxw[m] && best(stratum, m))
                return true;
    return false;
}

std::vector<std::string> selectPair(PairModels& p, int groupCount)
{
    std::vector<std::string> left;
    p.selection = selectByCp(p.figures(), groupCount);
    std::vector<FittedModel> kept;
    std::vector<double> cp;
    std::optional<std::size_t> best;
    // Candidates that are not kept are dropped, and the best index is remapped into the compacted
    // list. For example, with kept {false, true, true} and best 2, the result has two candidates
    // and best 1.
    for (std::size_t i = 0; i < p.candidates.size(); ++i) {
        if (!p.selection.kept[i]) {
            left.push_back(p.candidates[i].fileName());
            continue;
        }
        if (p.selection.best == i)
            best = kept.size();
        kept.push_back(std::move(p.candidates[i]));
        cp.push_back(p.selection.cp[i]);
    }
    p.candidates = std::move(kept);
    p.cp = std::move(cp);
    p.selection.best = best;
    // After compaction, every remaining candidate is marked kept, and the Cp values sit at the
    // same positions as the candidates.
    p.selection.cp = p.cp;
    p.selection.kept.assign(p.candidates.size(), true);
    return left;
}

std::vector<std::string> ModelSet::reject(const std::string& stratum, Mxw mxw)
{
    PairModels* p = pair(stratum, mxw);
    if (!p || !p->selection.best)
        return {};
    std::vector<std::string> left{p->best()->fileName()};
    // The best index is used here before selectPair replaces it, because after the erase it no
    // longer points at the same model.
    p->candidates.erase(p->candidates.begin() + static_cast<std::ptrdiff_t>(*p->selection.best));
    for (std::string& name : selectPair(*p, groupCount))
        left.push_back(std::move(name));
    return left;
}

std::vector<std::string> ModelSet::keepOnlyBest(const std::string& stratum, Mxw mxw)
{
    std::vector<std::string> others;
    PairModels* p = pair(stratum, mxw);
    if (!p)
        return others;
    std::vector<FittedModel> kept;
    for (std::size_t i = 0; i < p->candidates.size(); ++i) {
        // When the pair has no best, nothing is kept and every candidate's name is returned.
        if (p->selection.best == i)
            kept.push_back(std::move(p->candidates[i]));
        else
            others.push_back(p->candidates[i].fileName());
    }
    p->candidates = std::move(kept);
    // Selection then runs again on what is left, so any name it drops is appended after the
    // others.
    for (std::string& name : selectPair(*p, groupCount))
        others.push_back(std::move(name));
    return others;
}

void showSelection(const WorkDir& dir, const PairModels& pair, Feedback& feedback)
{
    // The busy state is switched on before the selection files are written and off once they are
    // written.
    feedback.busy(true);
    feedback.statusText("searching the best regression model for stratum " + pair.stratum + " en " +
                        mxwName(pair.mxw));
    writeSelectionFiles(dir, pair.selection);
    feedback.busy(false);
}

}  // namespace tolvar
