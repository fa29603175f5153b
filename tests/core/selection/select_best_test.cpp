/*
 * Tests the Cp rule that picks one best regression model for each stratum and Mxw pair. The rule
 * is checked first on figures alone through selectByCp, then through ModelSet, which holds the
 * pairs, answers lookups by stratum code and selects a pair again after each rejection. The
 * candidate lines are what showSelection writes to Selectie.txt, and the shortlist lines are what
 * it writes to subsel.txt. ModelTables is checked for its cap per table and for its lookup. The
 * prune tests run rejectBest and DeleteNonBest over result and picture files in a temporary
 * directory, with a session log that records each rejection.
 */
#include "selection/model_table.h"
#include "selection/prune.h"
#include "selection/select_best.h"
#include "support/model_fixtures.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// --- the rule on figures alone ------------------------------------------------

struct SelectionCase {
    const char* name;
    // Passed to selectByCp with the models, but the case of four groups shows that the reference
    // variance comes from the largest structure present, not from this count.
    int groupCount;
    std::vector<ModelFigures> models;
    std::vector<std::string> candidates;  // Selectie.txt
    std::vector<std::string> shortlist;   // subsel.txt
    std::string best;                     // empty: none chosen
    // Checked only when a best is expected, and compared with EXPECT_EQ, so it must match exactly.
    double bestCp = 0.0;
};

// gtest prints a parameter through this overload, so a failing case shows its name and not a dump
// of its bytes.
void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectByCp : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectByCp, CandidatesShortlistAndChoice)
{
    const SelectionCase& c = GetParam();
    const CpSelection s = selectByCp(c.models, c.groupCount);
    EXPECT_EQ(s.candidateLines, c.candidates);
    EXPECT_EQ(s.shortlistLines, c.shortlist);
    // Checked first because kept is indexed by model below; kept holds one flag per input model,
    // in the order the models were given.
    ASSERT_EQ(s.kept.size(), c.models.size());
    // An empty expected name stands for no choice, so best must be empty exactly then.
    ASSERT_EQ(s.best.has_value(), !c.best.empty());
    if (s.best) {
        // best is an index into the input models, not into the candidate lines.
        EXPECT_EQ(c.models[*s.best].name, c.best);
        EXPECT_TRUE(s.kept[*s.best]);
        EXPECT_EQ(s.bestCp, c.bestCp);
    }
    // Every candidate line names a kept model, and only those.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < c.models.size(); ++i)
        kept += s.kept[i];
    // In the first case the third model has s^2 about 1.1000003 and misses the limit by about 5e-6
    // in Cp, so it has no line and no kept flag.
    EXPECT_EQ(kept, c.candidates.size());
}

// Each model is given as name, variable count, coefficient count p, N and residual standard
// deviation s. A line shows p, s^2, Cp, N and (N - p) s^2 to three decimals, and shortlist lines
// have one blank fewer before the name. Cp is (N - p) s^2 / sref^2 - N + 2p. In the case of four
// groups sref^2 = 4: g01h01-g03h03 gets 17 * 4 / 4 - 14 = 3, g02h02-g03h03 gets 17 * 9 / 4 - 14 =
// 24.25 and drops out, and g03h03 gets 2 and wins with the fewest coefficients. The lambda names
// each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectByCp,
    ::testing::Values(
        // Full model (2 variables): s = 1, N = 19, p = 3, Cp = 3; a model of
        // p = 2 has Cp = 17 (s^2 - 1) + 2, against the limit 3.7.
        SelectionCase{"FewestCoefficientsWithinTheLimitWin",
                      2,
                      {{"1-MHW-g01h01-g02h02-gew.out", 2, 3, 19, 1.0},
                       {"1-MHW-g01h01-gew.out", 1, 2, 19, 1.04880884},
                       {"1-MHW-g02h02-gew.out", 1, 2, 19, 1.04880900}},
                      {" 2      1.100      3.700    19       18.700  1-MHW-g01h01-gew.out",
                       " 3      1.000      3.000    19       16.000  1-MHW-g01h01-g02h02-gew.out"},
                      {" 2      1.100      3.700    19       18.700 1-MHW-g01h01-gew.out"},
                      "1-MHW-g01h01-gew.out",
                      3.7},
        // The same p and s^2 to three decimals: the line that sorts first.
        SelectionCase{"TiesGoToTheLineThatSortsFirst",
                      2,
                      {{"2-MLW-g01h02-g02h03-ong.out", 2, 3, 12, 2.0000001},
                       {"2-MLW-g01h01-g02h03-ong.out", 2, 3, 12, 2.0}},
                      {" 3      4.000      3.000    12       36.000  2-MLW-g01h01-g02h03-ong.out",
                       " 3      4.000      3.000    12       36.000  2-MLW-g01h02-g02h03-ong.out"},
                      {" 3      4.000      3.000    12       36.000 2-MLW-g01h01-g02h03-ong.out",
                       " 3      4.000      3.000    12       36.000 2-MLW-g01h02-g02h03-ong.out"},
                      "2-MLW-g01h01-g02h03-ong.out",
                      3.0},
        SelectionCase{"NoModelChoosesNothing", 3, {}, {}, {}, ""},
        // The full model fits exactly: only exact fits qualify, with Cp = p.
        SelectionCase{"AnExactFullModelKeepsOnlyExactFits",
                      2,
                      {{"1-MHW-g01h01-g02h02-gew.out", 2, 3, 10, 0.0},
                       {"1-MHW-g01h01-gew.out", 1, 2, 10, 0.0},
                       {"1-MHW-g02h02-gew.out", 1, 2, 10, 0.5}},
                      {" 2      0.000      2.000    10        0.000  1-MHW-g01h01-gew.out",
                       " 3      0.000      3.000    10        0.000  1-MHW-g01h01-g02h02-gew.out"},
                      {" 2      0.000      2.000    10        0.000 1-MHW-g01h01-gew.out"},
                      "1-MHW-g01h01-gew.out",
                      2.0},
        // Four groups, but no model uses more than two variables: the reference
        // variance is the smallest of the two-variable models.
        SelectionCase{"TheReferenceIsTheLargestStructurePresent",
                      4,
                      {{"7-MSW-g01h01-g03h03-ong.out", 2, 3, 20, 2.0},
                       {"7-MSW-g02h02-g03h03-ong.out", 2, 3, 20, 3.0},
                       {"7-MSW-g03h03-ong.out", 1, 2, 20, 2.0}},
                      {" 2      4.000      2.000    20       72.000  7-MSW-g03h03-ong.out",
                       " 3      4.000      3.000    20       68.000  7-MSW-g01h01-g03h03-ong.out"},
                      {" 2      4.000      2.000    20       72.000 7-MSW-g03h03-ong.out"},
                      "7-MSW-g03h03-ong.out",
                      2.0},
        // A residual variance of a million or more is never chosen.
        SelectionCase{"AHugeVarianceIsNeverChosen",
                      1,
                      {{"1-MHW-g01h01-gew.out", 1, 2, 30, 1000.0}},
                      {" 2 1000000.000      2.000    30 28000000.000  1-MHW-g01h01-gew.out"},
                      {" 2 1000000.000      2.000    30 28000000.000 1-MHW-g01h01-gew.out"},
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the model set --------------------------------------------------------------

// A pair of stratum 1, MHW: the full model and two of one variable.
ModelSet pairSet()
{
    ModelSet set;
    set.start({true, false, false}, true);
    set.groupCount = 2;
    // The full model sets sref^2 = 1, so g01h01 (s^2 = 1.0201, Cp = 17 * 1.0201 - 15 = 2.34) beats
    // g02h02 (Cp = 2.69), and all three models stay candidates.
    set.add(test::selectedPair({test::figuresModel("1", Mxw::MHW, "g01h01-g02h02", 19, 1.0),
                                test::figuresModel("1", Mxw::MHW, "g01h01", 19, 1.01),
                                test::figuresModel("1", Mxw::MHW, "g02h02", 19, 1.02)},
                               2));
    // Stratum 11 has a single model, which is its own reference; it is a pair of its own even
    // though "1" begins "11".
    set.add(test::selectedPair({test::figuresModel("11", Mxw::MHW, "g01h01", 19, 9.0)}, 2));
    return set;
}

TEST(ModelSet, PairsByStratumAndMxwTheBestAndItsCandidates)
{
    const ModelSet set = pairSet();
    ASSERT_NE(set.best(" 1", Mxw::MHW), nullptr);  // blanks are no part of the key
    EXPECT_EQ(set.best("1", Mxw::MHW)->fileName(), "1-MHW-g01h01-gew.out");
    EXPECT_EQ(set.best("11", Mxw::MHW)->fileName(), "11-MHW-g01h01-gew.out");
    EXPECT_EQ(set.best("1", Mxw::MSW), nullptr);
    EXPECT_EQ(set.pair("1", Mxw::MHW)->candidates.size(), 3u);
    EXPECT_EQ(set.find("1", Mxw::MHW, "1-MHW-g02h02-gew.out")->structure.text(), "g02h02");
    // find searches only the named pair, so a file of stratum 11 is not found under stratum 1.
    EXPECT_EQ(set.find("1", Mxw::MHW, "11-MHW-g01h01-gew.out"), nullptr);
    EXPECT_TRUE(set.any());
    EXPECT_TRUE(set.anyFor({"1"}, {true, false, false}));
    // With only MHW pairs in the set, flags whose first entry is false find nothing, whatever
    // strata are named.
    EXPECT_FALSE(set.anyFor({"1", "11"}, {false, true, true}));
    // A stratum with no pair finds nothing, even with every flag set.
    EXPECT_FALSE(set.anyFor({"2"}, {true, true, true}));
    // The data file name is the result file name with .dat in place of .out.
    EXPECT_EQ(set.best("1", Mxw::MHW)->dataFileName(), "1-MHW-g01h01-gew.dat");
}

// A rejection selects the pair again among the rest; when the model that set
// the reference variance goes, the next of the largest structures sets it.
TEST(ModelSet, RejectSelectsThePairAgainAmongTheRest)
{
    ModelSet set;
    set.start({true, false, false}, true);
    set.groupCount = 2;
    // sref^2 = 1.0 comes from the smaller of the two p = 3 models; g01h01-g02h03 has Cp = 16 *
    // 1.0404 - 13 = 3.65, so all four models stay candidates.
    set.add(test::selectedPair({test::figuresModel("1", Mxw::MHW, "g01h01-g02h02", 19, 1.0),
                                test::figuresModel("1", Mxw::MHW, "g01h01-g02h03", 19, 1.02),
                                test::figuresModel("1", Mxw::MHW, "g01h01", 19, 0.9),
                                test::figuresModel("1", Mxw::MHW, "g02h02", 19, 1.04)},
                               2));
    // g01h01 has Cp = 17 * 0.81 - 15 = -1.23, g02h02 17 * 1.0816 - 15 = 3.39.
    ASSERT_EQ(set.pair("1", Mxw::MHW)->candidates.size(), 4u);
    EXPECT_EQ(set.best("1", Mxw::MHW)->fileName(), "1-MHW-g01h01-gew.out");
    // reject returns the file names it took out of the pair, here only the best.
    EXPECT_EQ(set.reject("1", Mxw::MHW), std::vector<std::string>{"1-MHW-g01h01-gew.out"});
    // The pair is selected again, and g02h02 wins as the only p = 2 model left.
    EXPECT_EQ(set.best("1", Mxw::MHW)->fileName(), "1-MHW-g02h02-gew.out");
    EXPECT_EQ(set.reject("1", Mxw::MHW), std::vector<std::string>{"1-MHW-g02h02-gew.out"});
    // Among p = 3 the smaller residual variance; then the other, which now
    // sets the reference itself (Cp = p).
    EXPECT_EQ(set.best("1", Mxw::MHW)->fileName(), "1-MHW-g01h01-g02h02-gew.out");
    EXPECT_EQ(set.reject("1", Mxw::MHW), std::vector<std::string>{"1-MHW-g01h01-g02h02-gew.out"});
    EXPECT_EQ(set.best("1", Mxw::MHW)->fileName(), "1-MHW-g01h01-g02h03-gew.out");
    EXPECT_EQ(set.pair("1", Mxw::MHW)->selection.bestCp, 3.0);
    // Rejecting the last model leaves the pair with no best, and a further reject returns an empty
    // list.
    EXPECT_EQ(set.reject("1", Mxw::MHW).size(), 1u);
    EXPECT_EQ(set.best("1", Mxw::MHW), nullptr);
    EXPECT_TRUE(set.reject("1", Mxw::MHW).empty());
    EXPECT_FALSE(set.any());
}

// Each use of a pair's selection shows it again: the status bar names the
// pair and Selectie.txt and subsel.txt hold its lines.
TEST(ModelSet, ShowingASelectionWritesItsFiles)
{
    test::TempDir tmp;
    const WorkDir dir(tmp.path());
    test::RecordingFeedback fb;
    // g02h02 has s^2 = 1.100401 and Cp = 17 * 1.100401 - 15 = 3.707, which is over the limit, so
    // only two candidates remain.
    const PairModels pair = test::selectedPair({test::figuresModel("1", Mxw::MSW, "g01h01-g02h02", 19, 1.0),
                                                test::figuresModel("1", Mxw::MSW, "g01h01", 19, 1.04880884),
                                                test::figuresModel("1", Mxw::MSW, "g02h02", 19, 1.049)},
                                               2);
    ASSERT_EQ(pair.candidates.size(), 2u);
    // Writes the pair's candidate and shortlist lines into the work directory, each ending in
    // CRLF.
    showSelection(dir, pair, fb);
    EXPECT_EQ(test::readFile(tmp / "Selectie.txt"),
              " 2      1.100      3.700    19       18.700  1-MSW-g01h01-gew.out\r\n"
              " 3      1.000      3.000    19       16.000  1-MSW-g01h01-g02h02-gew.out\r\n");
    EXPECT_EQ(test::readFile(tmp / "subsel.txt"), " 2      1.100      3.700    19       18.700 1-MSW-g01h01-gew.out\r\n");
    EXPECT_EQ(fb.statusTexts.back(), "searching the best regression model for stratum 1 en MSW");
    // Fails if busy was never signalled; otherwise the last busy call must have switched it off.
    EXPECT_FALSE(fb.busyCalls.empty() ? true : fb.busyCalls.back());
}

TEST(ModelTables, FiveHundredEntriesPerTableAndLastMatchWins)
{
    test::RecordingFeedback fb;
    const FittedModel model = test::figuresModel("7", Mxw::MLW, "g01h01", 10, 1.0);
    ModelTables tables;
    // 499 entries without a model, one of them for "7".
    for (int i = 0; i < 499; ++i)
        tables.add_structure(std::to_string(i), Mxw::MLW, nullptr, fb);
    // The 500th entry is a second one for "7", this time with a model, and it fills the table
    // without any message.
    tables.add_structure("7", Mxw::MLW, &model, fb);
    EXPECT_TRUE(fb.messages.empty());
    // The 501st entry is refused with a message and is not stored.
    tables.add_structure("extra", Mxw::MLW, &model, fb);
    EXPECT_EQ(fb.messages, (std::vector<std::string>{"Number of strata too large; new are ignored"}));
    EXPECT_EQ(tables.table(Mxw::MLW).size(), 500u);
    EXPECT_EQ(tables.lookup(Mxw::MLW, "extra"), nullptr);
    EXPECT_EQ(tables.lookup(Mxw::MLW, "7"), &model);  // the last entry of 7
    // "8" has an entry, but its model pointer is null.
    EXPECT_EQ(tables.lookup(Mxw::MLW, "8"), nullptr);  // an entry without a model
    EXPECT_EQ(tables.lookup(Mxw::MHW, "7"), nullptr);
    tables.clear();
    EXPECT_TRUE(tables.table(Mxw::MLW).empty());
}

// --- reject and prune ------------------------------------------------------------

struct PruneCase {
    // Holds the result and picture files; dir wraps this path for the code under test.
    test::TempDir tmp;
    WorkDir dir{tmp.path()};
    test::RecordingFeedback fb;
    // The log goes to a directory of its own, so it stays out of the file listings of tmp.
    test::TempDir logDir;
    SessionLog log;
    ModelSet set;

    PruneCase()
    {
        // A zeroed std::tm has day 0, which is outside its range of 1 to 31, so a day is set along
        // with the year.
        std::tm t{};
        t.tm_year = 126;
        t.tm_mday = 1;
        log.open(logDir.path(), t);
        set.start({true, true, false}, true);
        set.groupCount = 2;
    }
    void add(std::vector<FittedModel> models)
    {
        // Each model gets a real result file, so its deletion can be checked on disk.
        for (const FittedModel& m : models)
            tmp.write(m.fileName(), "result");
        set.add(test::selectedPair(std::move(models), 2));
    }
    bool exists(const std::string& name) const { return fs::exists(tmp / name); }
};

TEST(Prune, RejectAndDeleteNonBestLeaveOneFilePerPair)
{
    PruneCase p;
    EXPECT_FALSE(rejectBest(p.dir, p.set, "1", Mxw::MHW, "", p.log));  // nothing shown: nothing deleted

    // In stratum 1 g01h01 (Cp 2.34) beats g02h02 (2.69); in stratum 2 g01h01 with s = 1.02 is
    // measured against its full model's s = 1.0.
    p.add({test::figuresModel("1", Mxw::MHW, "g01h01-g02h02", 19, 1.0),
           test::figuresModel("1", Mxw::MHW, "g01h01", 19, 1.01),
           test::figuresModel("1", Mxw::MHW, "g02h02", 19, 1.02)});
    p.add({test::figuresModel("2", Mxw::MHW, "g01h01", 19, 1.02),
           test::figuresModel("2", Mxw::MHW, "g01h01-g02h02", 19, 1.0)});
    // The pictures of the best model, of the pair and of the full model; reject should take only
    // the first two.
    p.tmp.write("1-MHW-g01h01-gew.wmf", "picture");
    p.tmp.write("1-MHW.wmf", "best picture");
    p.tmp.write("1-MHW-g01h01-g02h02-gew.wmf", "picture");
    const std::string best = p.set.best("1", Mxw::MHW)->fileName();
    ASSERT_EQ(best, "1-MHW-g01h01-gew.out");
    // Deletes the named model's .out and .wmf and the pair picture, writes the rejection to the
    // log and selects the pair again.
    EXPECT_TRUE(rejectBest(p.dir, p.set, "1", Mxw::MHW, best, p.log));
    EXPECT_FALSE(p.exists("1-MHW-g01h01-gew.out"));
    EXPECT_FALSE(p.exists("1-MHW-g01h01-gew.wmf"));
    EXPECT_FALSE(p.exists("1-MHW.wmf"));
    EXPECT_NE(test::readFile(p.logDir / p.log.fileName()).find("1-MHW-g01h01-gew.out best regression rejected by user.\r\n"),
              std::string::npos);
    EXPECT_EQ(p.set.best("1", Mxw::MHW)->fileName(), "1-MHW-g02h02-gew.out");

    // Stratum codes with leading blanks still match the pairs "1" and "2".
    DeleteNonBest(p.dir, p.set, {"         1", "         2"}, p.fb);
    // Only the best result file of each pair is left.
    EXPECT_EQ(p.dir.list("*.out"), (std::vector<std::string>{"1-MHW-g02h02-gew.out", "2-MHW-g01h01-gew.out"}));
    EXPECT_FALSE(p.exists("1-MHW-g01h01-g02h02-gew.wmf"));
    EXPECT_EQ(p.set.pair("1", Mxw::MHW)->candidates.size(), 1u);
    EXPECT_EQ(p.set.best("1", Mxw::MHW)->fileName(), "1-MHW-g02h02-gew.out");
    EXPECT_EQ(p.fb.progressCalls.back().txt, "% strata best model");
    // The last progress call reports a count of 2, one for each stratum listed.
    EXPECT_EQ(p.fb.progressCalls.back().actueel, 2);
    // Selectie.txt shows the last pair pruned, as its selection chose.
    EXPECT_EQ(test::readFile(p.tmp / "subsel.txt"),
              " 2      1.040      2.687    19       17.687 2-MHW-g01h01-gew.out\r\n");
}

// A negative stratum code: reject removes the pictures of that pair only,
// and pruning keeps the best of each pair; a result file that is no model of
// the set (an earlier run's) takes no part and stays.
TEST(Prune, NegativeStratumKeepsItsPictureNames)
{
    PruneCase p;
    // sref^2 = 1.0404 comes from the full model, so g01h01 gets Cp = 17 / 1.0404 - 15 = 1.34 and
    // wins over g02h02 at 1.67.
    p.add({test::figuresModel("-3", Mxw::MSW, "g01h01", 19, 1.0),
           test::figuresModel("-3", Mxw::MSW, "g02h02", 19, 1.01),
           test::figuresModel("-3", Mxw::MSW, "g01h01-g02h02", 19, 1.02)});
    p.add({test::figuresModel("3", Mxw::MSW, "g01h01", 19, 1.0)});
    p.tmp.write("-3-MSW-g02h03-gew.out", "an earlier run's");
    for (const char* picture : {"-3-MSW-g01h01-gew.wmf", "-3-MSW.wmf", "3-MSW.wmf"})
        p.tmp.write(picture, "picture");
    const std::string best = p.set.best("-3", Mxw::MSW)->fileName();
    ASSERT_EQ(best, "-3-MSW-g01h01-gew.out");
    EXPECT_TRUE(rejectBest(p.dir, p.set, "-3", Mxw::MSW, best, p.log));
    EXPECT_FALSE(p.exists("-3-MSW-g01h01-gew.wmf"));
    EXPECT_FALSE(p.exists("-3-MSW.wmf"));
    // "3-MSW.wmf" ends the name "-3-MSW.wmf", so this checks that the picture of stratum 3
    // survives the rejection in stratum -3.
    EXPECT_TRUE(p.exists("3-MSW.wmf"));

    p.tmp.write("-3-MSW-g01h01-g02h02-gew.wmf", "picture");
    // After the reject the best of -3 is g02h02, so the full model's result file and its new
    // picture are deleted.
    DeleteNonBest(p.dir, p.set, {"-3", "3"}, p.fb);
    EXPECT_EQ(p.dir.list("*.out"), (std::vector<std::string>{"-3-MSW-g02h02-gew.out", "-3-MSW-g02h03-gew.out",
                                                             "3-MSW-g01h01-gew.out"}));
    EXPECT_FALSE(p.exists("-3-MSW-g01h01-g02h02-gew.wmf"));
}

}  // namespace
}  // namespace tolvar
