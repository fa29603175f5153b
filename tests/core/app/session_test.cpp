/*
 * Drives whole sessions through startUp, closeProgram, again, zipit, protectSessionInputs and
 * DeleteAllReg. Each test uses a fresh temporary working directory and a RecordingFeedback that
 * captures status texts, progress, messages, milestones and archive questions. startUp numbers the
 * session after the archives already present and moves leftovers into session0 or a free
 * session0-N. The closing commands move results, maps and pictures into the session's archive
 * directory and remove the run's working files. A user's own files, and input grids, stay where
 * they are.
 */
#include "commands/session_commands.h"
#include "commands/user_files.h"
#include "common/text_file.h"
#include "support/faults.h"
#include "support/model_fixtures.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// Builds the text of a result file in CRLF lines. It has a formula with one predictor, or two when
// k is 2, a fixed count of 19 observations, and the residual error s as given. The two-strata test
// writes s values equal to its model figures (1.0, 1.01, 1.02).
std::string resultText(int k, const std::string& s)
{
    std::string formula = "Function   : y = b0 + b1.x1";
    if (k == 2)
        formula += " + b2.x2";
    return formula + "\r\nNumber of observations            : n   =    19\r\n"
                     "Residual error                    : s   = " + s + "\r\n";
}

// Members are constructed in declaration order, so tmp and fb exist before state is built from
// tmp's path and fb.
struct Session {
    test::TempDir tmp;
    test::RecordingFeedback fb;
    AppState state{WorkDir(tmp.path()), fb};

    bool has(const std::string& path) const { return fs::exists(tmp / path); }
    // Lists every name in a subdirectory of the working directory. The expectations below compare
    // against names in case-insensitive order.
    std::vector<std::string> archived(const std::string& dir) const
    {
        return WorkDir(tmp / dir).list("*");
    }
};

TEST(StartUp, CleanDirectoryGivesOneVariableInOneGroup)
{
    Session s;
    // With no earlier files there are no leftovers, so no session0 is created.
    startUp(s.state);
    EXPECT_EQ(s.state.session.SessionNumber, 1);
    EXPECT_FALSE(s.has("session0"));
    EXPECT_EQ(s.state.grids.registry.AuxVarCount, 1);
    EXPECT_EQ(s.state.grids.registry.GroupCount, 1);
    EXPECT_EQ(s.fb.progressCalls.back().txt, "Idle");
    EXPECT_EQ(s.fb.statusTexts.back(), "New session = session1.zip");
    EXPECT_EQ(s.fb.milestones.back(), Mijlpaal::na_start);
    const std::string log = test::readFile(s.tmp / s.state.session.log.fileName());
    // The log holds only its header, whose text is the file name with its last four characters
    // (".log") removed.
    EXPECT_EQ(log, "Logfile of " + s.state.session.log.fileName().substr(0, s.state.session.log.fileName().size() - 4) +
                       "\r\n\r\n");
    // A fresh start gives the first sample range a lower bound of 999.0.
    EXPECT_EQ(s.state.samples.ranges[0].lo, 999.0);
}

// Leftovers of an earlier run go to session0. Input grids are copied there and also kept in place.
// temp.txt and data.csv are neither archived nor removed.
TEST(StartUp, LeftoversGoToSessionZeroAndInputGridsStay)
{
    Session s;
    for (const char* name : {"1-MHW-g01h01-gew.out", "x.DAT", "1-MHW.wmf", "Tolvar at old.log",
                             "Session 1 normres.csv", "dem.asc", "MHW_R.asc", "SDMHW_R.asc",
                             "pred_mhw.asc", "temp.txt", "data.csv"})
        s.tmp.write(name, name);
    startUp(s.state);
    // The running log is copied too, as far as it has been written.
    std::vector<std::string> archived = s.archived("session0");
    // The running log's name depends on the start time, so it is found and taken out of the list
    // before the fixed names are compared.
    const auto running = std::find(archived.begin(), archived.end(), s.state.session.log.fileName());
    ASSERT_NE(running, archived.end());
    archived.erase(running);
    EXPECT_EQ(archived,
              (std::vector<std::string>{"1-MHW-g01h01-gew.out", "1-MHW.wmf", "dem.asc", "MHW_R.asc",
                                        "pred_mhw.asc", "SDMHW_R.asc", "Session 1 normres.csv",
                                        "Tolvar at old.log", "x.DAT"}));
    for (const char* gone : {"1-MHW-g01h01-gew.out", "x.DAT", "1-MHW.wmf", "Tolvar at old.log",
                             "Session 1 normres.csv", "MHW_R.asc", "SDMHW_R.asc"})
        EXPECT_FALSE(s.has(gone)) << gone;
    // Input grids are copied and kept; the containment test is case-sensitive.
    for (const char* kept : {"dem.asc", "pred_mhw.asc", "temp.txt", "data.csv"})
        EXPECT_TRUE(s.has(kept)) << kept;
    EXPECT_TRUE(s.has(s.state.session.log.fileName()));  // the running log stays
    EXPECT_EQ(s.state.session.SessionNumber, 1);
    EXPECT_NE(std::find(s.fb.statusTexts.begin(), s.fb.statusTexts.end(),
                        "Please wait; old files found; storing ..."),
              s.fb.statusTexts.end());
}

// An existing session0 is never written into: leftovers go to the next free name, session0-1, then
// session0-2. Existing archives session1 and session2.zip make this session number 3.
TEST(StartUp, LaterRunsNeverReplaceEarlierArchives)
{
    Session s;
    fs::create_directory(s.tmp / "session0");
    s.tmp.write("session0/old.out", "first run");
    fs::create_directory(s.tmp / "session1");
    s.tmp.write("session2.zip", "marker");
    s.tmp.write("a.out", "second run");
    startUp(s.state);
    EXPECT_EQ(test::readFile(s.tmp / "session0" / "old.out"), "first run");
    EXPECT_TRUE(s.has("session0-1/a.out"));
    EXPECT_EQ(s.state.session.SessionNumber, 3);
    EXPECT_EQ(s.fb.statusTexts.back(), "New session = session3.zip");

    s.tmp.write("b.out", "third run");
    Session third;
    // A second fixture is filled with a copy of the first directory, minus the first run's log, to
    // act as a later start on the same folder.
    fs::remove_all(third.tmp.path());
    fs::copy(s.tmp.path(), third.tmp.path(), fs::copy_options::recursive);
    fs::remove(third.tmp / s.state.session.log.fileName());
    startUp(third.state);
    // session0 and session0-1 are both taken, so the third run's leftovers go to session0-2 and
    // the earlier archive is left alone.
    EXPECT_TRUE(third.has("session0-2/b.out"));
    EXPECT_TRUE(third.has("session0-1/a.out"));
}

// With a single stratum the closure asks nothing. It archives results, the point data source file
// and the log into session1, removes the run's working files, closes the log, raises the session
// number and reaches milestone bij_einde.
TEST(Closure, OneStratumArchivesEverythingWithoutAsking)
{
    Session s;
    startUp(s.state);
    s.state.samples.StrataCodes = {"         1"};
    s.state.session.pointDataSourceFile = (s.tmp / "source" / "points.csv").string();
    fs::create_directory(s.tmp / "source");
    s.tmp.write("source/points.csv", "ID;X;Y\r\n");
    s.tmp.write("1-MHW-g01h01-gew.out", "result");
    // The working files this run wrote go; a user's file of such a name
    // (XY.txt, which no run writes now) stays.
    for (const char* name : {"data.csv", "Selectie.txt", "hulpvargroups.txt", "subsel.txt", "scatterdat.txt"})
        writeTextFile(s.state.session.workDir.scratchForWriting(name), std::vector<std::string>{name});
    s.tmp.write("XY.txt", "the user's");
    s.tmp.write("sorted.csv", "sorted.csv");
    closeProgram(s.state);
    EXPECT_TRUE(s.fb.archiveQuestions.empty());
    EXPECT_TRUE(s.has("session1/1-MHW-g01h01-gew.out"));
    // The point file lies in a subfolder, yet a copy of it still goes into the archive.
    EXPECT_TRUE(s.has("session1/points.csv"));
    EXPECT_TRUE(s.has("session1/" + s.state.session.log.fileName()));
    for (const char* gone : {"data.csv", "Selectie.txt", "hulpvargroups.txt", "subsel.txt", "scatterdat.txt",
                             "1-MHW-g01h01-gew.out"})
        EXPECT_FALSE(s.has(gone)) << gone;
    EXPECT_EQ(test::readFile(s.tmp / "XY.txt"), "the user's");
    EXPECT_TRUE(s.has("sorted.csv"));
    // A copy of the log is archived and the log itself also stays in the working directory.
    EXPECT_TRUE(s.has(s.state.session.log.fileName()));
    EXPECT_FALSE(s.state.session.log.isOpen());
    EXPECT_EQ(s.state.session.SessionNumber, 2);
    EXPECT_EQ(s.fb.milestones.back(), Mijlpaal::bij_einde);
}

// A grid's .prj goes where the grid goes: moved with a map, copied with an
// input grid, and left where it is with a map that cannot be moved. GeoTIFF
// maps move like ASCII maps; a GeoTIFF the registry reads stays.
TEST(Closure, SidecarsGoWithTheirGridsAndGeoTiffMapsAreArchived)
{
    // A .prj is matched to its grid without regard to case, as sdmhw_rk.PRJ with SDMHW_RK.asc and
    // Elevation.prj with elevation.asc. MSW_R.tif moves like an ASCII map, while MLW_obs.tif,
    // attached as batch grid 1, is read by the registry and stays. orphan.prj has no grid and
    // stays.
    Session s;
    startUp(s.state);
    for (const char* name : {"MHW_R.asc", "MHW_R.prj", "SDMHW_RK.asc", "sdmhw_rk.PRJ", "elevation.asc",
                             "Elevation.prj", "MSW_R.tif", "MLW_obs.tif", "orphan.prj"})
        s.tmp.write(name, name);
    s.state.grids.registry.attachBatchGrid(1, "MLW_obs.tif");
    // Called before zipit in this test, so the archive sees which grids count as session inputs.
    protectSessionInputs(s.state);
    const ArchiveOutcome out = zipit(s.state.session);
    EXPECT_TRUE(out.complete());
    EXPECT_EQ(s.archived("session1"),
              (std::vector<std::string>{"elevation.asc", "Elevation.prj", "MHW_R.asc", "MHW_R.prj", "MSW_R.tif",
                                        "SDMHW_RK.asc", "sdmhw_rk.PRJ", s.state.session.log.fileName()}));
    EXPECT_EQ(WorkDir(s.tmp.path()).list("*.*"),
              (std::vector<std::string>{"elevation.asc", "Elevation.prj", "MLW_obs.tif", "orphan.prj",
                                        s.state.session.log.fileName()}));
}

TEST(Closure, TwoStrataAskAndFollowTheChoice)
{
    struct Case {
        ArchiveChoice answer;
        std::vector<std::string> archivedOut;
        bool pictureArchived;
    };
    // AllFiles archives every result file and the picture. OnlyBest archives one result per
    // stratum and no picture. NoFile archives no result.
    const Case cases[] = {
        {ArchiveChoice::AllFiles,
         {"1-MHW-g01h01-g02h02-gew.out", "1-MHW-g01h01-gew.out", "1-MHW-g02h02-gew.out",
          "2-MHW-g01h01-gew.out"},
         true},
        {ArchiveChoice::OnlyBest, {"1-MHW-g01h01-gew.out", "2-MHW-g01h01-gew.out"}, false},
        {ArchiveChoice::NoFile, {}, false},
    };
    for (const Case& c : cases) {
        Session s;
        startUp(s.state);
        s.state.grids.registry.addVariable(s.fb);
        s.state.samples.StrataCodes = {"         1", "         2"};
        // The session is given two groups and two strata. Stratum 1 gets three models and stratum
        // 2 gets one, each matching a result file written below.
        s.state.models.start({true, false, false}, true);
        s.state.models.groupCount = 2;
        s.state.models.add(test::selectedPair({test::figuresModel("1", Mxw::MHW, "g01h01-g02h02", 19, 1.0),
                                               test::figuresModel("1", Mxw::MHW, "g01h01", 19, 1.01),
                                               test::figuresModel("1", Mxw::MHW, "g02h02", 19, 1.02)},
                                              2));
        s.state.models.add(test::selectedPair({test::figuresModel("2", Mxw::MHW, "g01h01", 19, 1.0)}, 2));
        s.tmp.write("1-MHW-g01h01-g02h02-gew.out", resultText(2, "1.00000000"));
        s.tmp.write("1-MHW-g01h01-gew.out", resultText(1, "1.01000000"));
        s.tmp.write("1-MHW-g02h02-gew.out", resultText(1, "1.02000000"));
        s.tmp.write("1-MHW-g02h02-gew.wmf", "picture");
        s.tmp.write("2-MHW-g01h01-gew.out", resultText(1, "1.00000000"));
        s.fb.archiveAnswers.push_back(c.answer);
        again(s.state);
        // Two strata lead to exactly one question, whose offered default is OnlyBest.
        ASSERT_EQ(s.fb.archiveQuestions.size(), 1u);
        EXPECT_EQ(s.fb.archiveQuestions[0].first, "Storing results previous session");
        EXPECT_EQ(s.fb.archiveQuestions[0].second, ArchiveChoice::OnlyBest);
        EXPECT_EQ(WorkDir(s.tmp / "session1").list("*.out"), c.archivedOut);
        EXPECT_EQ(s.has("session1/1-MHW-g02h02-gew.wmf"), c.pictureArchived);
        // Whatever the choice, no result file stays in the working directory.
        EXPECT_TRUE(s.state.session.workDir.list("*.out").empty());
        EXPECT_EQ(s.state.session.SessionNumber, 2);
        // Again starts a new session, so the milestone returns to na_start and the session number
        // goes up by one.
        EXPECT_EQ(s.state.session.milestone, Mijlpaal::na_start);
    }
}

// "Again" that cannot archive keeps the session: a new one would write over
// the files that stayed. Tried again once the directory is writable, it ends.
TEST(Closure, AgainThatCannotArchiveKeepsTheSession)
{
    // While the directory is read-only, again returns false. The files stay, the message lists
    // them with MHW_R.prj indented after CRLF, and the session number and milestone do not change.
    Session s;
    startUp(s.state);
    s.state.samples.StrataCodes = {"         1"};
    s.tmp.write("1-MHW-g01h01-gew.out", resultText(1, "1.00000000"));
    s.tmp.write("MHW_R.asc", "map");
    s.tmp.write("MHW_R.prj", "its system");
    s.state.session.setMilestone(Mijlpaal::na_voorspellen);
    {
        test::ReadOnlyDirectory readOnly(s.tmp.path());
        // The test is skipped rather than failed when the process still can write in a read-only
        // directory.
        if (!readOnly.holds())
            GTEST_SKIP() << "this process cannot make a directory read-only for itself";
        EXPECT_FALSE(again(s.state));
    }
    ASSERT_FALSE(s.fb.messages.empty());
    EXPECT_EQ(s.fb.messages.back().rfind("The archive directory session1 could not be made; these files "
                                         "stay where they are:",
                                         0),
              0u)
        << s.fb.messages.back();
    EXPECT_TRUE(s.has("1-MHW-g01h01-gew.out"));
    // A map that stays keeps its .prj beside it.
    EXPECT_TRUE(s.has("MHW_R.asc"));
    EXPECT_TRUE(s.has("MHW_R.prj"));
    EXPECT_NE(s.fb.messages.back().find("\r\n  MHW_R.prj"), std::string::npos);
    EXPECT_EQ(s.state.session.SessionNumber, 1);
    EXPECT_EQ(s.state.session.milestone, Mijlpaal::na_voorspellen);

    // Once the directory is writable again, the same call archives the result and the .prj and
    // starts session 2.
    EXPECT_TRUE(again(s.state));
    EXPECT_TRUE(s.has("session1/1-MHW-g01h01-gew.out"));
    EXPECT_FALSE(s.has("1-MHW-g01h01-gew.out"));
    EXPECT_TRUE(s.has("session1/MHW_R.prj"));
    EXPECT_FALSE(s.has("MHW_R.prj"));
    EXPECT_EQ(s.state.session.SessionNumber, 2);
    EXPECT_EQ(s.state.session.milestone, Mijlpaal::na_start);
}

// Each .out file is removed with the .dat and .wmf of the same stem, matched without regard to
// case (B.OUT takes b.dat). keep.dat has no result file, so it stays.
TEST(Closure, DeleteAllRegRemovesEveryResultWithItsFiles)
{
    Session s;
    for (const char* name : {"a-MHW.out", "a-MHW.dat", "a-MHW.wmf", "B.OUT", "b.dat", "keep.dat"})
        s.tmp.write(name, "x");
    DeleteAllReg(s.state.session);
    EXPECT_EQ(s.state.session.workDir.list("*"), (std::vector<std::string>{"keep.dat"}));
    EXPECT_EQ(s.fb.statusTexts.back(), "deleting regression models ");
}

}  // namespace
}  // namespace tolvar

namespace tolvar {
namespace {

// The batch start file is the first need of the grid-access library when it
// names a raster; a start file of ASCII grids binds nothing.
TEST(StartUp, ABatchStartFileWithARasterBindsTheLibrary)
{
    // The start file names either a GeoTIFF or an ASCII elevation grid, and avgridio.txt points at
    // the test build's libraries. Only the GeoTIFF case makes startUp try to load the library and
    // leaves it usable, and neither case produces a message.
    for (const bool raster : {true, false}) {
        SCOPED_TRACE(raster);
        test::TempDir tmp;
        test::RecordingFeedback fb;
        AppState state{WorkDir(tmp.path()), fb};
        tmp.write("WendBat.txt", std::string("1\r\n1\r\nstrata.asc\r\n") + (raster ? "dem.tif" : "dem.asc") + "\r\n1\r\n");
        std::ofstream(tmp / "avgridio.txt", std::ios::binary)
            << TOLVAR_TEST_GRIDIO << "\r\n" << TOLVAR_TEST_GDAL << "\r\n" << TOLVAR_TEST_PROJ << "\r\n";
        startUp(state);
        EXPECT_EQ(state.grids.gridLibrary.attempted(), raster);
        EXPECT_EQ(state.grids.gridLibrary.usable(), raster);
        EXPECT_TRUE(fb.messages.empty());
        closeProgram(state);
    }
}

}  // namespace
}  // namespace tolvar
