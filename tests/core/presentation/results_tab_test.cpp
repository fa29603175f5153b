#include "commands/app_state.h"
#include "presentation/results_tab.h"
#include "support/app_workspace.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

struct Tab : test::AppWorkspace {
    ResultsTabState tab;
    StructureChecks& checks = state.grids.registry.checks;
};

// A click on a structure box: one variable per group, the registry's checks
// follow the boxes, and the best model is no longer on screen.
TEST(ResultsTabState, AClickKeepsOneVariablePerGroupAndLeavesNothingToReject)
{
    Tab s;
    s.checks.checked[1][2] = s.checks.state[1][2] = true;
    s.checks.checked[4][1] = s.checks.state[4][1] = true;
    s.tab.ticked = s.checks.checked;
    s.tab.bestName = "1-MHW-g01h04-g02h01-gew.out";

    s.tab.ticked[3][2] = true;  // the user ticks variable 3 in group 2
    EXPECT_TRUE(clickStructure(s.tab, s.checks));
    EXPECT_FALSE(s.tab.ticked[1][2]);
    EXPECT_TRUE(s.tab.ticked[3][2]);
    EXPECT_TRUE(s.tab.ticked[4][1]);  // another group is left alone
    EXPECT_EQ(s.checks.checked, s.tab.ticked);
    EXPECT_EQ(s.checks.state, s.tab.ticked);
    EXPECT_FALSE(s.tab.rejectOffered());

    s.tab.bestName = "1-MHW-g01h04-g02h03-gew.out";
    EXPECT_FALSE(clickStructure(s.tab, s.checks));  // nothing changed
    EXPECT_TRUE(s.tab.rejectOffered());
}

// The best model shown names the pair and the structure; only a model found
// can be rejected.
TEST(ResultsTabState, TheBestModelShownIsTheOneToReject)
{
    Tab s;
    s.checks.checked[2][1] = s.checks.state[2][1] = true;
    BestOutcome best;
    best.found = true;
    best.bestName = "2-MSW-g01h03-gew.out";
    best.choice.stratumText = "         2";
    best.choice.mxw = "MSW";
    best.choice.ticked[3][1] = true;
    showBestOnTab(s.tab, s.checks, best);
    EXPECT_EQ(s.tab.stratumText, "         2");
    EXPECT_EQ(s.tab.mxw, "MSW");
    EXPECT_EQ(s.tab.bestName, best.bestName);
    EXPECT_EQ(s.checks.checked, best.choice.ticked);
    EXPECT_EQ(s.checks.state, best.choice.ticked);

    // What the selection names is the file shown.
    s.state.models.weighted = true;
    s.state.grids.registry.AuxVarCount = 3;
    EXPECT_EQ(resultFileNameOf(resultChoice(s.tab, s.state.grids.registry, s.state.models)), best.bestName);

    best.found = false;
    best.choice.ticked = {};
    showBestOnTab(s.tab, s.checks, best);
    EXPECT_FALSE(s.tab.rejectOffered());
    EXPECT_EQ(s.checks.checked, StructureTicks{});

    s.tab.bestName = best.bestName;
    blankResultsTab(s.tab);
    EXPECT_FALSE(s.tab.rejectOffered());
}

TEST(ResultsTabState, TheStratumItemMatchesWithoutBlanks)
{
    const std::vector<std::string> items{"         1", "        12", "12"};
    EXPECT_EQ(stratumItem(items, "1"), 0);
    EXPECT_EQ(stratumItem(items, "12"), 2);  // the last such item
    EXPECT_EQ(stratumItem(items, "  12"), 2);
    EXPECT_EQ(stratumItem(items, "3"), -1);
    EXPECT_EQ(stratumItem({}, "1"), -1);
}

}  // namespace
}  // namespace tolvar
