/*
 * Checks the rules in Workflow that decide which controls each milestone opens, when the order
 * check is offered and when kriging is possible. Each milestone case is a row in a table run as a
 * parameterised test named after the row. controlsFor is checked one field at a time against that
 * row.
 */
#include "app/workflow.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// One row: a milestone and the six expected flags of Controls, in the order they are compared.
struct ControlsCase {
    const char* name;
    Mijlpaal milestone;
    bool registry, startRegression, mxwChoice, resultsTab, predictTab, again;
};

// Lets Google Test print a failing case by its name instead of by its bytes.
void PrintTo(const ControlsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ControlsFor : public ::testing::TestWithParam<ControlsCase> {};

// Before a run has models the first tab is open; once it has them the first
// tab is locked and the results, the mapping and "Again" are open.
TEST_P(ControlsFor, EachMilestoneOpensItsControls)
{
    const ControlsCase& c = GetParam();
    const Controls got = Workflow::controlsFor(c.milestone);
    EXPECT_EQ(got.registry, c.registry);
    EXPECT_EQ(got.startRegression, c.startRegression);
    EXPECT_EQ(got.mxwChoice, c.mxwChoice);
    EXPECT_EQ(got.resultsTab, c.resultsTab);
    EXPECT_EQ(got.predictTab, c.predictTab);
    EXPECT_EQ(got.again, c.again);
}

// The last argument names each instantiated test after its case name, such as ControlsFor/Mapped.
INSTANTIATE_TEST_SUITE_P(
    Milestones, ControlsFor,
    ::testing::Values(ControlsCase{"StartedUpOrAgain", Mijlpaal::na_start, true, true, true, false, false, false},
                      ControlsCase{"RunStoppedWithoutModels", Mijlpaal::na_instellen, true, true, true, false, false,
                                   false},
                      ControlsCase{"Regressed", Mijlpaal::na_uitvoeren, false, false, false, true, true, true},
                      ControlsCase{"ResultsShown", Mijlpaal::na_rapporteren, false, false, false, true, true, true},
                      ControlsCase{"Mapped", Mijlpaal::na_voorspellen, false, false, false, true, true, true},
                      ControlsCase{"ResidualsWritten", Mijlpaal::na_kriging, false, false, false, true, true, true},
                      ControlsCase{"Closing", Mijlpaal::bij_einde, false, false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Workflow, OrderCheckAndKrigingRules)
{
    // In these four calls, the order check is offered exactly when the first flag is true,
    // whatever the second flag.
    EXPECT_FALSE(Workflow::orderCheckOffered({false, false, false}));
    EXPECT_FALSE(Workflow::orderCheckOffered({false, true, false}));
    EXPECT_TRUE(Workflow::orderCheckOffered({true, false, true}));
    EXPECT_TRUE(Workflow::orderCheckOffered({true, true, true}));
    // With residuals present and maps present, kriging is possible; each of the three calls below
    // takes one condition away.
    EXPECT_TRUE(Workflow::krigingPossible(true, false));
    EXPECT_FALSE(Workflow::krigingPossible(false, false));     // no residuals
    EXPECT_FALSE(Workflow::krigingPossible(true, true));       // no maps
    EXPECT_FALSE(Workflow::krigingPossible(true, false, false));  // maps that are no ASCII grids
}

}  // namespace
}  // namespace tolvar
