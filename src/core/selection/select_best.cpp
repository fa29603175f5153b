/*
 * Applies Mallows' Cp selection to the models of one stratum and MxW. selectByCp works in three
 * steps: it finds the reference variance, scores each model and keeps the candidates, then reads
 * the sorted candidate lines back to build the shortlist and pick the best. writeSelectionFiles
 * writes the two line lists to scratch files.
 */
#include "selection/select_best.h"

#include "common/number_format.h"
#include "common/text_file.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tolvar {

namespace {
constexpr double kStartFullVariance = 10'000'000.0;
constexpr double kStartBestVariance = 1'000'000.0;

std::string figuresText(int p, double s2, double cp, int n, double rss)
{
    return integerText(p, 2) + " " + fixed(s2, 10, 3) + " " + fixed(cp, 10, 3) + " " + integerText(n, 5) + " " +
           fixed(rss, 12, 3);
}
}  // namespace

CpSelection selectByCp(const std::vector<ModelFigures>& models, int groupCount)
{
    CpSelection result;
    double fullVariance = kStartFullVariance;
    int c = groupCount + 1;
    // The count of variables goes down from groupCount and stops at the first count some model
    // has. The reference is the smallest s² at that count, so with groupCount 3 the counts 3, 2, 1
    // are tried in turn. If no model matches, the start value stays.
    for (bool last = false; !last;) {
        if (c <= 1)
            last = true;
        else
            --c;
        for (const ModelFigures& m : models) {
            if (m.variables != c)
                continue;
            fullVariance = std::min(fullVariance, m.s * m.s);
            last = true;
        }
    }

    for (const ModelFigures& m : models) {
        const double s2 = m.s * m.s;
        // Worked case: N 20, p 3, s 2 gives rss 17·4 = 68. With a reference of 4, Cp = 68/4 − 20 +
        // 6 = 3, which is below the limit 4.7, so the model is kept.
        const double rss = (m.N - m.p) * s2;
        double cp = 0.0;
        bool candidate = false;
        if (fullVariance > 0.0) {
            cp = rss / fullVariance - m.N + 2.0 * m.p;
            // Cp comes from figures printed to 8 decimals: equality with the
            // limit must survive their rounding.
            const double limit = m.p + 1.7;
            candidate = cp <= limit + 1e-9 * std::max(1.0, std::fabs(limit));
        } else {
            // The full model fits exactly: only exact fits qualify, with Cp = p.
            cp = m.p;
            candidate = s2 == 0.0;
        }
        result.cp.push_back(cp);
        result.kept.push_back(candidate);
        if (candidate)
            result.candidateLines.push_back(figuresText(m.p, s2, cp, m.N, rss) + "  " + m.name);
    }
    std::sort(result.candidateLines.begin(), result.candidateLines.end());

    // The shortlist is read back from the candidate lines as written, so the
    // choice rests on the rounded figures of Selectie.txt.
    int pmin = 9999;
    double bestVariance = kStartBestVariance;
    std::string bestName;
    for (const std::string& line : result.candidateLines) {
        std::istringstream fields(line);
        double p = 0, s2 = 0, cp = 0, n = 0, rss = 0;
        fields >> p >> s2 >> cp >> n >> rss;
        std::string rest;
        std::getline(fields, rest);
        const std::string name = toskim2(rest);
        // A line joins the shortlist only if its p is no greater than the smallest p seen so far.
        // Only a strictly smaller s² replaces the best, so on a tie the earlier line keeps it.
        if (p > pmin)
            continue;
        pmin = static_cast<int>(p);
        result.shortlistLines.push_back(figuresText(static_cast<int>(p), s2, cp, static_cast<int>(n), rss) + " " +
                                        name);
        if (s2 < bestVariance) {
            bestVariance = s2;
            result.bestCp = cp;
            bestName = name;
        }
    }
    // The best is found again by name among the kept models. With duplicate names the last index
    // wins, and without candidates best stays empty.
    for (std::size_t i = 0; i < models.size() && !bestName.empty(); ++i)
        if (result.kept[i] && models[i].name == bestName)
            result.best = i;
    return result;
}

void writeSelectionFiles(const WorkDir& dir, const CpSelection& selection)
{
    writeTextFile(dir.scratchForWriting("Selectie.txt"), selection.candidateLines);
    writeTextFile(dir.scratchForWriting("subsel.txt"), selection.shortlistLines);
}

}  // namespace tolvar
