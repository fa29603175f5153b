/*
 * Tests the listing of group combinations and of model structures, the texts such as g01h03-g04h07
 * that pair each chosen group with one of its member variables. combinations gives the r-of-n
 * group codes in lexicographic order. modelStructures expands them into structures sorted by text,
 * and permutaties does the same while also writing hulpvargroups.txt. byReplacement, a slower
 * builder, checks modelStructures on random groupings.
 */
#include "structures/combinations.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tolvar {
namespace {

TEST(Combinations, LexicographicOrderAndExactCounts)
{
    EXPECT_EQ(combinations(4, 2), (std::vector<std::string>{"g01-g02", "g01-g03", "g01-g04",
                                                            "g02-g03", "g02-g04", "g03-g04"}));
    EXPECT_EQ(combinations(1, 1), (std::vector<std::string>{"g01"}));
    EXPECT_EQ(combinations(3, 3), (std::vector<std::string>{"g01-g02-g03"}));
    // Asking for more groups than exist (5 of 3) gives the single full combination.
    EXPECT_EQ(combinations(3, 5), (std::vector<std::string>{"g01-g02-g03"}));
    const auto big = combinations(15, 7);
    EXPECT_EQ(big.size(), 6435u);
    EXPECT_EQ(big.back(), "g09-g10-g11-g12-g13-g14-g15");
    EXPECT_EQ(combinationCount(15, 7), 6435u);
    EXPECT_EQ(combinationCount(60, 30), 118264581564861424ull);  // exact in 64 bits

    test::TempDir tmp;
    WriteCombinations(WorkDir(tmp.path()), 3, 2);
    // One combination per line, each ending in CRLF.
    EXPECT_EQ(test::readFile(tmp / "combi.txt"), "g01-g02\r\ng01-g03\r\ng02-g03\r\n");
}

// The structure list built the long way: group combinations, then every
// group code replaced by each of its members in turn, sorted, duplicates out.
std::vector<std::string> byReplacement(const GroupMembers& members)
{
    // Index 0 of members is unused, so the groups run from 1 to size - 1.
    const int g = static_cast<int>(members.size()) - 1;
    std::vector<std::string> list;
    for (int r = 1; r <= g; ++r)
        for (const std::string& c : combinations(g, r))
            list.push_back(c);
    for (int group = 1; group <= g; ++group) {
        std::vector<std::string> next;
        const std::string code = groupCode(group);
        // A line without the group is copied once per member, which makes the duplicates removed
        // at the end.
        for (int v : members[static_cast<std::size_t>(group)])
            for (const std::string& line : list) {
                // Takes the first match of the three-character code gNN; the hNN parts added for
                // earlier groups contain no "g", so they cannot match.
                const auto at = line.find(code);
                if (at == std::string::npos) {
                    next.push_back(line);
                } else {
                    // Two-digit variable number: v = 3 gives "103", and dropping its first
                    // character leaves "03"; this holds for 1 to 99.
                    std::string h = "h" + std::to_string(v + 100).substr(1);
                    // at + 3 skips the code itself, so its hNN is placed right after it.
                    next.push_back(line.substr(0, at) + code + h + line.substr(at + 3));
                }
            }
        list = next;
    }
    std::sort(list.begin(), list.end());
    // For members {{}, {1, 3}, {2}} the three combinations grow to six lines, with two copies of
    // g02h02 in the end; sorting and unique leave the five of the worked example.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

std::vector<std::string> texts(const std::vector<ModelStructure>& structures)
{
    std::vector<std::string> out;
    for (const ModelStructure& s : structures)
        out.push_back(s.text());
    return out;
}

TEST(ModelStructure, OneTextOneParse)
{
    const ModelStructure s = ModelStructure::parse("g01h03-g04h07-g15h12");
    EXPECT_EQ(s.members(), (std::vector<StructureMember>{{1, 3}, {4, 7}, {15, 12}}));
    EXPECT_EQ(s.text(), "g01h03-g04h07-g15h12");
    EXPECT_EQ(s.size(), 3);
    EXPECT_EQ(s.variables(), (std::vector<int>{3, 7, 12}));
    // groupOf takes a 1-based position in the structure and gives the group at that position, or 0
    // outside the structure.
    EXPECT_EQ(s.groupOf(1), 1);
    EXPECT_EQ(s.groupOf(2), 4);
    EXPECT_EQ(s.groupOf(4), 0);
    EXPECT_EQ(s.groupOf(0), 0);
    EXPECT_TRUE(ModelStructure::parse("").empty());
    // A group number that cannot be read parses as group 0, and the variable is kept.
    EXPECT_EQ(ModelStructure::parse("gxxh02").members(), (std::vector<StructureMember>{{0, 2}}));
    // The order of the structures is the order of their texts.
    const std::vector<std::string> sorted{"g01h01", "g01h01-g02h02", "g01h01-g03h01", "g01h02", "g02h01",
                                          "g10h01", "g10h01-g11h02"};
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        // Both directions are checked, so the order is strict and agrees with the order of the
        // sorted texts.
        EXPECT_LT(ModelStructure::parse(sorted[i]), ModelStructure::parse(sorted[i + 1])) << sorted[i];
        EXPECT_FALSE(ModelStructure::parse(sorted[i + 1]) < ModelStructure::parse(sorted[i])) << sorted[i];
    }
}

TEST(ModelStructures, WorkedExampleAndOrderByGroup)
{
    // Group 1 holds variables 1 and 3 and group 2 holds variable 2; index 0 stays empty.
    GroupMembers members{{}, {1, 3}, {2}};
    test::TempDir tmp;
    const auto list = texts(permutaties(WorkDir(tmp.path()), members));
    EXPECT_EQ(list, (std::vector<std::string>{"g01h01", "g01h01-g02h02", "g01h03", "g01h03-g02h02",
                                              "g02h02"}));
    EXPECT_EQ(test::readFile(tmp / "hulpvargroups.txt"),
              "g01h01\r\ng01h01-g02h02\r\ng01h03\r\ng01h03-g02h02\r\ng02h02\r\n");

    EXPECT_EQ(texts(modelStructures({{}, {1, 2, 3}})),
              (std::vector<std::string>{"g01h01", "g01h02", "g01h03"}));
    EXPECT_EQ(texts(modelStructures({{}, {5}, {2}})),
              (std::vector<std::string>{"g01h05", "g01h05-g02h02", "g02h02"}));
}

TEST(ModelStructures, FifteenGroupsOfOne)
{
    // 16 slots: index 0 is unused, and groups 1 to 15 each get their own variable.
    GroupMembers members(16);
    for (int g = 1; g <= 15; ++g)
        members[static_cast<std::size_t>(g)] = {g};
    const auto list = texts(modelStructures(members));
    // Each group is either in or out, minus the empty structure: 2^15 - 1 = 32767.
    ASSERT_EQ(list.size(), 32767u);
    EXPECT_EQ(list.front(), "g01h01");
    EXPECT_EQ(list.back(), "g15h15");
    // Every structure beginning with g01h01 sorts before any beginning with g02, and the smallest
    // of them with a second member is g01h01-g02h02.
    EXPECT_EQ(list[1], "g01h01-g02h02");
}

TEST(ModelStructures, SameListAsTheReplacementAlgorithm)
{
    // A fixed seed makes the twenty trials the same on every run.
    std::mt19937 rng(3);
    for (int trial = 0; trial < 20; ++trial) {
        const int g = 1 + static_cast<int>(rng() % 5);
        // 1 to 5 groups, and from g to g + 3 variables.
        const int n = g + static_cast<int>(rng() % 4);
        GroupMembers members(static_cast<std::size_t>(g) + 1);
        std::vector<int> vars(static_cast<std::size_t>(n));
        for (int v = 1; v <= n; ++v)
            vars[static_cast<std::size_t>(v - 1)] = v;
        std::shuffle(vars.begin(), vars.end(), rng);
        for (int i = 0; i < n; ++i)  // every group gets at least one member
            members[static_cast<std::size_t>(i < g ? i + 1 : 1 + rng() % g)].push_back(
                vars[static_cast<std::size_t>(i)]);
        // Members are sorted within each group before either builder sees them.
        for (auto& m : members)
            std::sort(m.begin(), m.end());
        // Each group is absent or gives one of its members, so the count is the product of (size +
        // 1) minus the empty structure; sizes 2 and 1 give 3 * 2 - 1 = 5.
        std::size_t expected = 1;
        for (int i = 1; i <= g; ++i)
            expected *= members[static_cast<std::size_t>(i)].size() + 1;
        const auto list = texts(modelStructures(members));
        EXPECT_EQ(list.size(), expected - 1);
        EXPECT_EQ(list, byReplacement(members)) << "trial " << trial;
    }
}

}  // namespace
}  // namespace tolvar
