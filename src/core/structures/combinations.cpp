/*
 * Enumerates choices of groups. combinationCount gives C(g, r), and combinations lists the
 * r-subsets of groups 1..g as joined group codes. modelStructures builds every non-empty structure
 * with at most one variable per group, sorted. WriteCombinations and permutaties write these lists
 * to scratch files.
 */
#include "structures/combinations.h"
#include "common/index.h"

#include "common/number_format.h"
#include "common/text_file.h"

#include <algorithm>
#include <fstream>

namespace tolvar {

std::uint64_t combinationCount(int g, int r)
{
    if (r > g)
        r = g;
    // Multiplying and dividing in turn keeps every step a whole binomial
    // coefficient, so nothing overflows before the result would.
    std::uint64_t count = 1;
    // Example C(5, 2): 1·5/1 = 5, then 5·4/2 = 10.
    for (int i = 0; i < r; ++i)
        count = count * static_cast<std::uint64_t>(g - i) / static_cast<std::uint64_t>(i + 1);
    return count;
}

std::string groupCode(int group)
{
    // Adding 100 and dropping the first digit pads 0..99 to two digits: group 3 gives "103", which
    // becomes "03".
    return "g" + std::to_string(group + 100).substr(1);
}

namespace {
std::string combinationText(const std::vector<int>& a)
{
    std::string text;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i > 0)
            text += '-';
        text += groupCode(a[i]);
    }
    return text;
}
}  // namespace

std::vector<std::string> combinations(int g, int r)
{
    if (r > g)
        r = g;
    std::vector<std::string> lines;
    if (r < 1)
        return lines;
    const std::uint64_t count = combinationCount(g, r);
    std::vector<int> a(asIndex(r));
    for (int i = 0; i < r; ++i)
        a[asIndex(i)] = i + 1;
    lines.push_back(combinationText(a));
    // Each step finds the rightmost position below its maximum g − r + i + 1, raises it, and
    // refills the positions after it consecutively. With g 4 and r 2, {1,4} becomes {2,3}. The
    // loop runs count − 1 times, so i never falls below 0.
    for (std::uint64_t n = 1; n < count; ++n) {
        int i = r - 1;
        while (i >= 0 && a[asIndex(i)] >= g - r + i + 1)
            --i;
        ++a[asIndex(i)];
        for (int j = i + 1; j < r; ++j)
            a[asIndex(j)] = a[asIndex(j - 1)] + 1;
        lines.push_back(combinationText(a));
    }
    return lines;
}

void WriteCombinations(const WorkDir& dir, int g, int r)
{
    writeTextFile(dir.scratchForWriting("combi.txt"), combinations(g, r));
}

std::vector<ModelStructure> modelStructures(const GroupMembers& members)
{
    // Every non-empty set of groups, with every choice of one member per
    // chosen group; each structure arises once, so no duplicates.
    const int g = static_cast<int>(members.size()) - 1;
    // The list starts with one empty structure, and each group multiplies it by its member count +
    // 1: the group is skipped or one member is added. Groups are taken in ascending order and
    // members[0] is never read. Two groups of 2 and 1 members give 3·2 = 6 partial structures, of
    // which 5 are non-empty. An empty members list gives none.
    std::vector<std::vector<StructureMember>> partial{{}};
    for (int group = 1; group <= g; ++group) {
        std::vector<std::vector<StructureMember>> next;
        next.reserve(partial.size() * (members[asIndex(group)].size() + 1));
        for (const auto& p : partial) {
            next.push_back(p);
            for (int v : members[asIndex(group)]) {
                next.push_back(p);
                next.back().push_back({group, v});
            }
        }
        partial = std::move(next);
    }
    std::vector<ModelStructure> structures;
    structures.reserve(partial.size());
    for (auto& p : partial)
        if (!p.empty())
            structures.emplace_back(std::move(p));
    std::sort(structures.begin(), structures.end());
    return structures;
}

std::vector<ModelStructure> permutaties(const WorkDir& dir, const GroupMembers& members)
{
    std::vector<ModelStructure> structures = modelStructures(members);
    std::vector<std::string> lines;
    lines.reserve(structures.size());
    for (const ModelStructure& s : structures)
        lines.push_back(s.text());
    writeTextFile(dir.scratchForWriting("hulpvargroups.txt"), lines);
    return structures;
}

}  // namespace tolvar
