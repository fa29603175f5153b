/*
 * Tests the whole regression run on a small made-up study area. RunCase writes three ASCII grids
 * into a temporary work directory, opens the session log and attaches the grids to the registry.
 * Its run() then writes the point files and calls runRegression. The tests check what a run leaves
 * behind: the exact log text, which files stay in the work directory, and a model set whose
 * figures match its result files byte for byte. They also check the message a run gives when no
 * model fits or a needed column is missing. The name and text helpers are checked last.
 */
#include "common/io_error.h"
#include "commands/regression_run.h"
#include "regression/no_regression.h"
#include "selection/select_best.h"
#include "common/text_file.h"
#include "common/text_table.h"
#include "support/recording_feedback.h"
#include "support/regression_oracle.h"
#include "support/workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolvar {
namespace {

namespace fs = std::filesystem;


// A 10 x 10 area: stratum 1 in the west half, 2 in the east; two auxiliary
// grids; points at the centres of many cells.
struct RunCase {
    // Members are built in the order they are declared, and state needs both tmp's path and fb, so
    // these two must come first.
    test::TempDir tmp;
    test::RecordingFeedback fb;
    // The run's messages, progress calls and status texts go to fb, where the tests read them
    // after runRegression returns.
    AppState state{WorkDir(tmp.path()), fb};
    // The records go to disk only when run() is called, so a test may change or replace them after
    // construction.
    std::vector<test::TestPoint> points;

    RunCase()
    {
        // The log opens with a fixed time so its first line can be predicted. Hour, minute and
        // second stay zero, so the header shows 00h00m00s.
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = 8;
        state.session.log.open(tmp.path(), t);
        // The grid is 10 columns by 10 rows of cell size 10 with its lower left at 0,0. Columns 1
        // to 5 (x below 50) are stratum 1 and the rest are stratum 2.
        test::writeGrid(tmp, "strata.asc", 10, 10, 0, 0, 10, "-9999",
                        [](int, int c) { return c <= 5 ? "1" : "2"; });
        // The dem value r * 1.5 + c grows along both rows and columns. std::to_string writes it
        // with six decimals, which is why this grid's file is larger than the other two.
        test::writeGrid(tmp, "dem.asc", 10, 10, 0, 0, 10, "-9999", [](int r, int c) {
            return std::to_string(r * 1.5 + c) + (r == 1 && c == 1 ? "" : "");
        });
        // The soil values are whole numbers 0 to 6, so the second auxiliary variable carries
        // information the dem does not.
        test::writeGrid(tmp, "soil.asc", 10, 10, 0, 0, 10, "-9999",
                        [](int r, int c) { return std::to_string((r * c) % 7); });
        // A point sits in every other column (1, 3, 5, 7, 9) of every row: 50 points, 30 in
        // stratum 1 and 20 in stratum 2.
        for (int r = 1; r <= 10; ++r)
            for (int c = 1; c <= 10; c += 2) {
                // Each point is at its cell's centre, with rows counted from the top. For example,
                // row 1, column 1 gives x 5, y 95.
                const double x = c * 10 - 5, y = 105 - r * 10;
                // MHW follows dem and soil linearly plus a (r + c) % 3 term, so the fits are not
                // exact. Row 1, column 1: 20 + 2 * 2.5 + 1 + 2 * 0.7 = 27.4.
                const double mhw = 20 + 2 * (r * 1.5 + c) + ((r * c) % 7) + ((r + c) % 3) * 0.7;
                // The fifth field, 1 + r % 3, cycles through 1, 2 and 3 by row. MSW is MHW plus
                // 30.
                points.push_back({"P" + std::to_string(r) + "_" + std::to_string(c), x, y,
                                  std::to_string(mhw), std::to_string(1 + (r % 3)),
                                  std::to_string(mhw + 30), "2"});
            }
        // startUp resets the registry before anything is attached. With the added variable, slots
        // 0, 1 and 2 exist for the three grids below.
        state.grids.registry.startUp();
        state.grids.registry.addVariable(fb);  // two variables in two groups
        // Slot 0 is the strata grid and slots 1 and 2 are the auxiliary variables, matching the
        // log's "strata" and "aux.variable" lines. The names are relative, and the log prints them
        // as full paths.
        state.grids.registry.attachBatchGrid(0, "strata.asc");
        state.grids.registry.attachBatchGrid(1, "dem.asc");
        state.grids.registry.attachBatchGrid(2, "soil.asc");
        InitGridProps(state.grids.GridProps);
    }

    // Builds settings for the checked MHW and MSW (never MLW), with the file name and date text
    // that the expected log prints.
    RegressionSettings settings(bool mhw, bool msw, bool weighted)
    {
        RegressionSettings s;
        s.mxwChecked = {mhw, msw, false};
        s.weighted = weighted;
        s.usedFile = "/data/points.csv";
        // The role texts are positional: the first four title the MHW, sdMHW, MSW and sdMSW
        // columns, and the last two the coordinates. XCOORD and YCOORD show up again as column
        // headers in the result files.
        s.roleTexts = {"MHW", "sdMHW", "MSW", "sdMSW", "", "", "", "XCOORD", "YCOORD"};
        s.dateTimeText = "08-12-2026 09:05:07";
        return s;
    }

    // The points are written here rather than in the constructor, so changes a test makes to them
    // take effect.
    RegressionOutcome run(const RegressionSettings& s)
    {
        test::writePointFiles(tmp, points);
        return runRegression(state, s);
    }

    std::string log() { return test::readFile(tmp / state.session.log.fileName()); }
    // Reads only N, the observation count, from a result file in the work directory.
    int observationsOf(const std::string& name)
    {
        return readResultFigures(test::readLines(tmp / name)).N;
    }
};

TEST(RunRegression, WholeRunLogsSettingsAndLeavesTheBestModels)
{
    RunCase run;
    // Session 3 shows in the log as "Session  3", padded to two places as sessionText does.
    run.state.session.SessionNumber = 3;
    RegressionSettings s = run.settings(true, true, true);
    // With missingApplied set, the log counts replaced cells per column and code, in singular or
    // plural ("1 cell", "12 cells"). A code with an empty list logs that no cell held it.
    s.edits.missingCode.clear();
    s.edits.missingApplied = {{"-9999", {{"MHW", 1}, {"sdMHW", 12}}}, {"n.a.", {}}};
    s.edits.ColumnsAdded = true;
    // This logs ">> sdMHW replaced by its square root." under the sdMHW title line.
    s.edits.sqrtEnabled[0] = false;  // the square root was applied to sdMHW
    // The grids' modification time, as the log lists it (local time).
    std::tm modified{};
    modified.tm_year = 126;
    modified.tm_mon = 11;
    modified.tm_mday = 7;
    modified.tm_hour = 14;
    modified.tm_min = 30;
    modified.tm_sec = 5;
    // A tm_isdst of -1 lets mktime decide on daylight saving, so the stamp reads back as the same
    // local time the log prints.
    modified.tm_isdst = -1;
    const auto stamp = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&modified)));
    for (const char* grid : {"strata.asc", "dem.asc", "soil.asc"})
        fs::last_write_time(run.tmp / grid, stamp);
    const RegressionOutcome out = run.run(s);
    ASSERT_TRUE(out.completed);
    EXPECT_TRUE(out.orderCheckOffered);
    EXPECT_EQ(out.regressionsDone, 12);  // 2 strata x 2 MxW x 3 structures
    // na_uitvoeren is reached only by a completed run; the failure tests check that it is not.
    EXPECT_EQ(run.state.session.milestone, Mijlpaal::na_uitvoeren);
    std::vector<std::string> structures;
    for (const ModelStructure& st : run.state.models.structures)
        structures.push_back(st.text());
    EXPECT_EQ(structures, (std::vector<std::string>{"g01h01", "g01h01-g02h02", "g02h02"}));
    // Strata codes keep the right-aligned, blank-padded form read from the grid; file names use
    // them trimmed (see regressionBaseName).
    EXPECT_EQ(run.state.samples.StrataCodes,
              (std::vector<std::string>{"         1", "         2"}));

    // The whole log is compared byte for byte with CRLF line ends. Because all 12 regressions fit,
    // nothing follows the heading of regressions not done.
    const std::string expectedLog =
        "Logfile of Tolvar at 08-12-2026 00h00m00s\r\n\r\n"
        "***************************\r\n"
        "****** NEW SESSION ******\r\n"
        "******** Session  3 ********\r\n"
        "*** 08-12-2026 09:05:07 ***\r\n"
        "***************************\r\n"
        "\r\n"
        "Input grids:\r\n"
        "  strata         : " + (run.tmp / "strata.asc").string() + " (299 bytes, modified 07-12-2026 14:30:05)\r\n"
        "  aux.variable 1 : " + (run.tmp / "dem.asc").string() + " (1075 bytes, modified 07-12-2026 14:30:05)\r\n"
        "  aux.variable 2 : " + (run.tmp / "soil.asc").string() + " (299 bytes, modified 07-12-2026 14:30:05)\r\n"
        "\r\n"
        "****** Session  3 READ DATA FROM PIEZOMETER REGRESSIONS ******\r\n"
        "Used file  : /data/points.csv\r\n"
        "                    Missing data were marked by user in this file.\r\n"
        "                    Column MHW: 1 cell with code \"-9999\" replaced by \"missing\".\r\n"
        "                    Column sdMHW: 12 cells with code \"-9999\" replaced by \"missing\".\r\n"
        "                    No cell held the missing-data code \"n.a.\".\r\n"
        "                    Collumns (variables) were addded to file by user!\r\n"
        "                    Title column MHW   : MHW\r\n"
        "                    Title column MSW   : MSW\r\n"
        "                    Title column sdMHW : sdMHW\r\n"
        "                    >> sdMHW replaced by its square root.\r\n"
        "                    Title column sdMSW : sdMSW\r\n"
        "                    No column with strata given.\r\n"
        "\r\n"
        "****** Session  3 SETTINGS REGRESSIONS WITH AUXILIARY DATA ******\r\n"
        "To predict    : MHW\r\n"
        "To predict    : MSW\r\n"
        "                    Regression with constant\r\n"
        "                    Type regression   : weighted regression\r\n"
        "\r\n"
        "Distribution aux.variables in groups: \r\n"
        "Aux.variable in dem.asc assigned to group 1\r\n"
        "Aux.variable in soil.asc assigned to group 2\r\n"
        "\r\n"
        "****** Session  3 RESULTS REGRESSIONS ******\r\n"
        "12 Regressions are done.\r\n"
        "Below an overview of regression that were NOT done:\r\n";
    EXPECT_EQ(run.log(), expectedLog);

    const WorkDir& dir = run.state.session.workDir;
    // The .dat files and XY.txt used during the run are gone, while data.csv, scatterdat.txt,
    // hulpvargroups.txt and Selectie.txt stay.
    EXPECT_TRUE(dir.list("*.dat").empty());
    EXPECT_FALSE(dir.fileExists("XY.txt"));
    EXPECT_TRUE(dir.fileExists("data.csv"));
    EXPECT_TRUE(dir.fileExists("scatterdat.txt"));
    EXPECT_TRUE(dir.fileExists("hulpvargroups.txt"));
    EXPECT_TRUE(dir.fileExists("Selectie.txt"));
    // Every stratum and MxW pair needs at least one .out file starting with its prefix;
    // rfind(pair, 0) == 0 tests that a name starts with pair.
    for (const char* pair : {"1-MHW-", "1-MSW-", "2-MHW-", "2-MSW-"}) {
        int count = 0;
        for (const std::string& name : dir.list("*.out"))
            count += name.rfind(pair, 0) == 0;
        EXPECT_GE(count, 1) << pair;
    }
    // The data file's title, variables and coordinates reached the result file.
    const auto full = test::readLines(run.tmp / "1-MHW-g01h01-g02h02-gew.out");
    EXPECT_EQ(full[2], "Study name : from: dem.asc + soil.asc to: MHW (area:1, weighted)");
    EXPECT_EQ(full[3], "x1         : dem.asc");
    // Index 27 is the header of the observation listing, and the coordinate columns from the data
    // are appended to it.
    EXPECT_NE(full[27].find("Y calc."), std::string::npos);
    EXPECT_NE(full[27].find(" Xnew Ynew XCOORD YCOORD "), std::string::npos);
    // A regressed MxW gets its map path in the work directory; an entry for something not
    // regressed reads "is not predicted".
    EXPECT_EQ(out.outputNames[0].text, run.tmp.path().string() + "/MHW_R.asc");
    EXPECT_EQ(out.outputNames[4].text, "is not predicted");
    // A finished run leaves the progress at "Idle"; its last status text is the search for the
    // best models.
    EXPECT_EQ(run.fb.progressCalls.back().txt, "Idle");
    EXPECT_EQ(run.fb.statusTexts.back().substr(0, 19), "searching the best ");
}

// A stratum fits whatever its number of records; the residual listing simply
// grows (the text data file once held at most 8190).
// Every model the run keeps is in the model set with its figures exactly as
// its result file prints them and reads them back; the best is selection's
// choice, whose lines Selectie.txt shows for the last pair.
TEST(RunRegression, TheModelSetHoldsTheFiguresAsPrinted)
{
    RunCase run;
    ASSERT_TRUE(run.run(run.settings(true, true, true)).completed);
    const ModelSet& models = run.state.models;
    // regressed holds one flag per MxW: MHW and MSW were run, MLW was not.
    EXPECT_EQ(models.regressed, (PerMxw<bool>{true, true, false}));
    EXPECT_TRUE(models.weighted);
    std::size_t files = 0;
    for (const char* stratum : {"1", "2"})
        for (Mxw m : {Mxw::MHW, Mxw::MSW}) {
            // pair looks up a stratum by its trimmed code; best() is the model selection chose.
            const PairModels* pair = models.pair(stratum, m);
            ASSERT_NE(pair, nullptr);
            ASSERT_NE(pair->best(), nullptr);
            // Candidates are counted over all pairs and later compared with the number of .out
            // files, so the set and the directory hold the same models.
            files += pair->candidates.size();
            for (const FittedModel& model : pair->candidates) {
                SCOPED_TRACE(model.fileName());
                const ResultFile r = readResultFile(test::readLines(run.tmp / model.fileName()));
                // Exact equality on doubles: the set must hold the figures as printed and read
                // back, not unrounded ones from the fit.
                EXPECT_EQ(model.P, r.p);
                EXPECT_EQ(model.N, r.N);
                EXPECT_EQ(model.s, r.s);
                EXPECT_EQ(model.MSRes, r.s * r.s);
                EXPECT_EQ(model.Coef, r.estimates);
                EXPECT_EQ(model.VarCov, r.varCov);
                EXPECT_EQ(model.printed.parameterLines, r.parameterLines);
                EXPECT_EQ(model.printed.r2aLine, r.r2aLine);
                // The listing the display draws is the file's.
                const ResultFile listed = readResultFile(test::readLines(run.tmp / model.fileName()), 100);
                const auto observations = model.observations(100);
                ASSERT_EQ(observations.size(), listed.observations.size());
                for (std::size_t i = 0; i < observations.size(); ++i) {
                    EXPECT_EQ(observations[i].observed, listed.observations[i].observed);
                    EXPECT_EQ(observations[i].predicted, listed.observations[i].predicted);
                }
            }
        }
    EXPECT_EQ(run.state.session.workDir.list("*.out").size(), files);
    // Selectie.txt is rewritten for each pair, so after the run it holds the lines of the last
    // pair, stratum 2 MSW, joined by CRLF.
    const PairModels& last = *models.pair("2", Mxw::MSW);
    std::string selectie;
    for (const std::string& line : last.selection.candidateLines)
        selectie += line + "\r\n";
    EXPECT_EQ(test::readFile(run.tmp / "Selectie.txt"), selectie);
}

// The run's engine and the route of a data file (its text read back, a fit
// of its own design, the result file written and the coordinates appended)
// write the same result file, byte for byte.
TEST(RunRegression, ResultFilesEqualTheDataFileRoute)
{
    RunCase run;
    // MHW only, weighted, so each record carries MHW and its sd.
    ASSERT_TRUE(run.run(run.settings(true, false, true)).completed);
    TextTable data;
    // The table is read with row 0 as the titles; cell takes the column first, then the row.
    readSemicolonTable(run.tmp / "data.csv", 0, data);
    // Returns the index of the column whose title in row 0 matches, or -1 when none does.
    const auto column = [&](const std::string& title) {
        for (int c = 0; c < data.colCount(); ++c)
            if (data.cell(c, 0) == title)
                return c;
        return -1;
    };
    const int dem = column("dem.asc"), soil = column("soil.asc"), mhw = column("MHW"), sd = column("sdMHW"),
              strata = column("strata.asc");
    const std::vector<int> xy{column("Xnew"), column("Ynew"), column("XCOORD"), column("YCOORD")};
    // Each stratum-1 MHW candidate is rebuilt by hand from data.csv in a separate directory.
    for (const FittedModel& model : run.state.models.pair("1", Mxw::MHW)->candidates) {
        SCOPED_TRACE(model.fileName());
        std::vector<int> used;
        std::string names;
        for (const StructureMember& m : model.structure.members()) {
            // Member variable 1 is the dem column and any other is the soil column, in the
            // structure's order.
            used.push_back(m.variable == 1 ? dem : soil);
            names += (names.empty() ? "" : " + ") + std::string(m.variable == 1 ? "dem.asc" : "soil.asc");
        }
        std::string records, coordinates = "Xnew Ynew XCOORD YCOORD \r\n";
        int n = 0;
        for (int r = 1; r < data.rowCount(); ++r) {
            // Rows whose strata cell, after toskim2, is not "1" belong to stratum 2 and are
            // skipped.
            if (toskim2(data.cell(strata, r)) != "1")
                continue;
            ++n;
            for (int c : used)
                records += data.cell(c, r) + " ";
            // A record lists the used variables, then MHW and its sd, each followed by a blank,
            // and ends in CRLF.
            records += data.cell(mhw, r) + " " + data.cell(sd, r) + " \r\n";
            for (int c : xy)
                coordinates += data.cell(c, r) + " ";
            coordinates += "\r\n";
        }
        test::TempDir route;
        // The count covers the auxiliaries plus MHW: a two-member model writes "3 variables".
        std::string text = "from: " + names + " to: MHW (area:1, weighted)\r\n" + std::to_string(used.size() + 1) +
                           " variables\r\n";
        for (const std::string& name : model.names)
            text += name + "\r\n";
        text += "MHW\r\n" + std::to_string(n) + " observations\r\n" + records;
        route.write(model.dataFileName(), text);
        route.write("XY.txt", coordinates);
        // The hand-made data file is fitted, the coordinates from XY.txt are appended, and the
        // result must equal the run's file byte for byte.
        ASSERT_TRUE(test::RunRegressionFile(route.path(), model.dataFileName(), true));
        test::AddXY2OUTFILE(route.path(), model.dataFileName());
        EXPECT_EQ(test::readFile(route / model.fileName()), test::readFile(run.tmp / model.fileName()));
    }
}

// A result file an earlier run of the session left behind takes no part in
// the selection of a new run: it is no model of the set, Selectie.txt does not
// list it, and a model of this run is chosen.
TEST(RunRegression, AnEarlierRunsResultFileTakesNoPart)
{
    RunCase run;
    // A model of a variable this run does not have, with a tiny residual error.
    run.tmp.write("1-MHW-g01h03-gew.out", "Function   : y = b0 + b1.x1\r\n"
                                          "Number of observations            : n   =    30\r\n"
                                          "Residual error                    : s   = 0.00100000\r\n");
    // The stray file is already in the directory when the run starts.
    ASSERT_TRUE(run.run(run.settings(true, false, true)).completed);
    const PairModels& pair = *run.state.models.pair("1", Mxw::MHW);
    ASSERT_NE(pair.best(), nullptr);
    EXPECT_NE(pair.best()->fileName(), "1-MHW-g01h03-gew.out");
    // find returns null: the set has no entry under the stray file's name.
    EXPECT_EQ(run.state.models.find("1", Mxw::MHW, "1-MHW-g01h03-gew.out"), nullptr);
    EXPECT_EQ(test::readFile(run.tmp / "Selectie.txt").find("g01h03"), std::string::npos);
    // Stratum 1 is not the last pair: its lines are the ones the set keeps.
    for (const std::string& line : pair.selection.candidateLines)
        EXPECT_EQ(line.find("g01h03"), std::string::npos);
    EXPECT_TRUE(run.state.session.workDir.fileExists("1-MHW-g01h03-gew.out"));  // not this run's to remove
}

TEST(RunRegression, AStratumOfManyRecordsFitsLikeAnyOther)
{
    // cells keeps the 50 base points; they are repeated until there are 9000 records.
    RunCase run;
    const std::vector<test::TestPoint> cells = run.points;
    run.points.clear();
    for (int i = 0; i < 9000; ++i) {
        test::TestPoint p = cells[static_cast<std::size_t>(i) % cells.size()];
        p.id = "Q" + std::to_string(i);
        // Each copy's MHW is shifted by (i % 13) * 0.37, so records on the same cell differ.
        p.mhw = std::to_string(std::stod(p.mhw) + (i % 13) * 0.37);
        run.points.push_back(p);
    }
    // MHW only and unweighted, so the file names end in "ong".
    ASSERT_TRUE(run.run(run.settings(true, false, false)).completed);
    const auto lines = test::readLines(run.tmp / "1-MHW-g01h01-g02h02-ong.out");
    EXPECT_EQ(readResultFigures(lines).N, 5400);  // three fifths of the points lie in stratum 1
    // The listing adds one line per observation to 30 other lines: 30 + 5400.
    EXPECT_EQ(lines.size(), 30u + 5400u);
    // The line before the last starts with the count of the last listed record, 5400.
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 4), "5400");
}

// A run that fits no model says why, in a message and the log, and leaves
// the results tab and the mapping closed.
TEST(RunRegression, NoModelAtAllEndsWithTheReason)
{
    struct Case {
        const char* name;
        void (*spoil)(std::vector<test::TestPoint>&);
        std::string expected;
        // Only the weights case runs weighted, because sd cells are read only when weighting.
        bool weighted = false;
    };
    const Case cases[] = {
        {"decimal commas",
         [](std::vector<test::TestPoint>& points) {
             for (auto& p : points)
                 std::replace(p.mhw.begin(), p.mhw.end(), '.', ',');
         },
         std::string(kNoRegressionDone) + kNoNumericMxw + "MHW. " + kDecimalCommaAdvice},
        {"off the strata grid",
         [](std::vector<test::TestPoint>& points) {
             for (auto& p : points)
                 p.x += 1000;
         },
         std::string(kNoRegressionDone) + kNoPointOnStrata + kDecimalCommaAdvice},
        {"too few records", [](std::vector<test::TestPoint>& points) { points.resize(2); },
         std::string(kNoRegressionDone) + kTooFewEverywhere},
        // One cell would stop the run in its data file, so none is started.
        {"one decimal comma", [](std::vector<test::TestPoint>& points) { points[0].mhw = "24,5"; },
         std::string(kNoRegressionDone) + "the MHW column holds \"24,5\"" + kNotANumber +
             kDecimalCommaAdvice},
        {"weights read", [](std::vector<test::TestPoint>& points) { points[0].sdmhw = "1,5"; },
         std::string(kNoRegressionDone) + "the sdMHW column holds \"1,5\"" + kNotANumber +
             kDecimalCommaAdvice,
         true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh RunCase, so the spoiled points never carry over.
        RunCase run;
        c.spoil(run.points);
        const RegressionOutcome out = run.run(run.settings(true, false, c.weighted));
        EXPECT_FALSE(out.completed) << c.name;
        // Exactly one message, and its text also appears as a whole line in the log.
        ASSERT_EQ(run.fb.messages.size(), 1u) << c.name;
        EXPECT_EQ(run.fb.messages[0], c.expected) << c.name;
        EXPECT_NE(run.log().find(c.expected + "\r\n"), std::string::npos) << c.name;
        EXPECT_NE(run.state.session.milestone, Mijlpaal::na_uitvoeren) << c.name;
        EXPECT_EQ(run.fb.progressCalls.back().txt, "Idle") << c.name;
    }
}

// Weights that are never read do not stop an unweighted run; a point off the
// strata grid does not stop it either.
TEST(RunRegression, UnreadCellsDoNotStopTheRun)
{
    RunCase run;
    // An unweighted run never reads sd, so the comma in this weight is never seen.
    run.points[0].sdmhw = "1,5";
    run.points[1].mhw = "24,5";
    // The point with the bad MHW lies off the strata grid, so its MHW is never read.
    run.points[1].x += 1000;
    EXPECT_TRUE(run.run(run.settings(true, false, false)).completed);
    EXPECT_TRUE(run.fb.messages.empty());
}

TEST(RunRegression, TooFewRecordsAreLoggedInListOrder)
{
    RunCase run;
    // Both kept points are in row 1, columns 1 and 3, so both lie in stratum 1.
    run.points.resize(2);  // two records, both in stratum 1
    run.run(run.settings(true, true, false));
    const std::string log = run.log();
    // Matched as a substring: the three MHW structures in list order, then the first MSW line.
    const std::string expected =
        "Below an overview of regression that were NOT done:\r\n"
        "No regression on 1-MHW-g01h01-ong.dat (too few datapoints).\r\n"
        "No regression on 1-MHW-g01h01-g02h02-ong.dat (too few datapoints).\r\n"
        "No regression on 1-MHW-g02h02-ong.dat (too few datapoints).\r\n"
        "No regression on 1-MSW-g01h01-ong.dat (too few data points).\r\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    // No result files exist, and the .dat files made for the failed fits are removed.
    EXPECT_TRUE(run.state.session.workDir.list("*.out").empty());
    EXPECT_TRUE(run.state.session.workDir.list("*.dat").empty());
}

TEST(RunRegression, MissingValuesLeaveRecordsOutOnlyWhereUsed)
{
    RunCase run;
    // dem is missing at the first point's cell (row 1, column 1).
    test::writeGrid(run.tmp, "dem.asc", 10, 10, 0, 0, 10, "-9999", [](int r, int c) {
        return r == 1 && c == 1 ? std::string("-9999") : std::to_string(r * 1.5 + c);
    });
    run.points[1].sdmhw = "missing";  // a stratum-1 point without its sd
    // The full model uses dem, so point 0 drops for its missing dem and point 1 drops for its
    // missing weight: 30 - 2.
    run.run(run.settings(true, false, true));
    const int n = 30;  // points of stratum 1
    // Survivors of selection may vary; the full model always survives.
    EXPECT_EQ(run.observationsOf("1-MHW-g01h01-g02h02-gew.out"), n - 2);

    // A fresh case has dem intact, and an unweighted run ignores sd, so all 30 records stay.
    RunCase unweighted;
    unweighted.points[1].sdmhw = "missing";
    unweighted.run(unweighted.settings(true, false, false));
    EXPECT_EQ(unweighted.observationsOf("1-MHW-g01h01-g02h02-ong.out"), n);
}

TEST(RunRegression, RefusesToStartWithoutItsColumns)
{
    struct Case {
        const char* name;
        PerMxw<bool> mxw;
        // Nine lines, one per role in the order of roleTexts, with -1 where a role has no column;
        // the eighth and ninth are X and Y.
        const char* tempTxt;
        const char* start;
    };
    const Case cases[] = {
        {"no X", {true, false, false},
         "3\r\n4\r\n5\r\n6\r\n-1\r\n-1\r\n-1\r\n-1\r\n2\r\n", "The point data have no X column"},
        {"no Y", {true, false, false},
         "3\r\n4\r\n5\r\n6\r\n-1\r\n-1\r\n-1\r\n1\r\n-1\r\n", "The point data have no Y column"},
        {"no MxW checked", {false, false, false},
         "3\r\n4\r\n5\r\n6\r\n-1\r\n-1\r\n-1\r\n1\r\n2\r\n", "No MxW is checked"},
        {"no MLW column", {true, false, true},
         "3\r\n4\r\n5\r\n6\r\n-1\r\n-1\r\n-1\r\n1\r\n2\r\n", "The point data have no MLW column"},
    };
    for (const Case& c : cases) {
        RunCase run;
        test::writePointFiles(run.tmp, run.points);
        // temp.txt is written after the point files, so these roles are the ones the run finds.
        run.tmp.write("temp.txt", c.tempTxt);
        RegressionSettings s = run.settings(c.mxw[0], c.mxw[1], false);
        s.mxwChecked = c.mxw;
        // runRegression is called directly instead of run(), which would rewrite the point files
        // over temp.txt.
        const RegressionOutcome out = runRegression(run.state, s);
        EXPECT_FALSE(out.completed) << c.name;
        ASSERT_EQ(run.fb.messages.size(), 1u) << c.name;
        EXPECT_EQ(run.fb.messages[0].rfind(c.start, 0), 0u) << run.fb.messages[0];
        // The banner and the grids it was to use, nothing more.
        const std::string log = run.log();
        // The tail starts at the last grid line and must end with it: nothing is logged after the
        // grids.
        const std::string tail = log.substr(log.rfind("\r\n  aux.variable 2 : ") + 2);
        EXPECT_EQ(tail.rfind("  aux.variable 2 : " + (run.tmp / "soil.asc").string() + " (299 bytes", 0), 0u) << c.name;
        EXPECT_EQ(tail.substr(tail.size() - 5), ")\r\n\r\n") << c.name;
        // temp.csv stays after the refused start.
        EXPECT_TRUE(run.state.session.workDir.fileExists("temp.csv")) << c.name;
    }
}

TEST(RunRegression, MoreThanFiveHundredStrataWarnOnce)
{
    test::TempDir tmp;
    test::RecordingFeedback fb;
    AppState state(WorkDir(tmp.path()), fb);
    std::tm t{};
    state.session.log.open(tmp.path(), t);
    // 501 columns by 1 row of cell size 1, with strata codes equal to the column number: 501
    // strata.
    test::writeGrid(tmp, "strata.asc", 501, 1, 0, 0, 1, "-9999",
                    [](int, int c) { return std::to_string(c); });
    test::writeGrid(tmp, "a.asc", 501, 1, 0, 0, 1, "-9999", [](int, int c) { return std::to_string(c % 5); });
    std::vector<test::TestPoint> points;
    // One point at each cell's centre, alone in its stratum.
    for (int c = 1; c <= 501; ++c)
        points.push_back({"p", c - 0.5, 0.5, "50", "1", "60", "1"});
    test::writePointFiles(tmp, points);
    state.grids.registry.startUp();
    state.grids.registry.attachBatchGrid(0, "strata.asc");
    state.grids.registry.attachBatchGrid(1, "a.asc");
    RegressionSettings s;
    s.mxwChecked = {true, false, false};
    const RegressionOutcome out = runRegression(state, s);
    // One point per stratum fits no model: the run goes through every stratum
    // and then says so.
    EXPECT_FALSE(out.completed);
    // The warning comes first, then the no-regression message after all strata are tried.
    EXPECT_EQ(fb.messages, (std::vector<std::string>{"Too many strata to make predictions",
                                                     std::string(kNoRegressionDone) + kTooFewEverywhere}));
    const std::string log = test::readFile(tmp / state.session.log.fileName());
    // In the log the warning comes right before the results count; the last stratum's failure is
    // logged too.
    EXPECT_NE(log.find("Warning: Too many strata to make predictions\r\n501 Regressions are done."),
              std::string::npos);
    EXPECT_NE(log.find("No regression on 501-MHW-g01h01-ong.dat"), std::string::npos);
}

TEST(RunRegression, NamesAndTexts)
{
    // The strata code is trimmed, "gew" marks weighted and "ong" unweighted, and an empty
    // structure leaves its part out.
    EXPECT_EQ(regressionBaseName("         3", "MHW", ModelStructure::parse("g01h03-g02h07"), true),
              "3-MHW-g01h03-g02h07-gew");
    EXPECT_EQ(regressionBaseName("5", "MSW", ModelStructure::parse("g01h01"), false), "5-MSW-g01h01-ong");
    EXPECT_EQ(regressionBaseName("5", "MSW", ModelStructure(), false), "5-MSW-ong");
    // The session number is padded to two places.
    EXPECT_EQ(sessionText(3), "Session  3");
    EXPECT_EQ(sessionText(12), "Session 12");
    // Only what follows the last backslash is kept; a bare name stays as it is.
    EXPECT_EQ(variableName("c:\\...\\elevation.asc"), "elevation.asc");
    EXPECT_EQ(variableName("dem.asc"), "dem.asc");
}

}  // namespace
}  // namespace tolvar
