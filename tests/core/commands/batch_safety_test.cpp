// A received working directory is untrusted input. Each way it was found to
// reach outside itself or destroy a user's file is tried on a real batch run
// of the example, in a child process (so a loaded library, a lock or a kill
// stays there): foreign libraries, a disguised raster, links, user files
// under working-file names, output names that overwrite, two programs at
// once and a kill during the closure. Each is refused or handled with nothing
// outside the folder changed and no user file lost.
#include "commands/app_state.h"
#include "app/dir_lock.h"
#include "commands/session_commands.h"
#include "support/batch_child.h"
#include "support/faults.h"
#include "support/loopback.h"
#include "support/raster_fixtures.h"
#include "support/recording_feedback.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tolvar {
namespace {

namespace fs = std::filesystem;
using test::ChildOutcome;
using test::ExampleRun;
using test::Snapshot;
using test::snapshot;
using test::treeSnapshot;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Whether the file system of `dir` keeps the marks that tell the program's
// files from a user's (without them a user's data.csv reads as a leftover).
bool marksKept(const fs::path& dir)
{
    const fs::path probe = dir / "mark-probe";
    std::ofstream(probe).close();
    const bool kept = ::setxattr(probe.c_str(), "user.xdg.creator", "probe", 5, 0) == 0;
    fs::remove(probe);
    return kept;
}

// The example with its elevation grid as a GeoTIFF, so a run needs the
// grid-access library; `outside` is a folder beside the working directory.
struct RasterRun : ExampleRun {
    fs::path outside = tmp / "outside";
    fs::path mark = tmp / "foreign-code-ran";

    RasterRun()
    {
        fs::create_directory(outside);
        test::geoTiffFromAscii(work / "elevation.asc", work / "elevation.tif");
        writeStartFile("elevation.tif");
        inputs = snapshot(work);
    }
    void writeStartFile(const std::string& elevation) const
    {
        tmp.write("work dir \xC3\xA9/wendbat.txt", "4\r\n3\r\nstrata.asc\r\n" + elevation +
                                                      "\r\n1\r\nditchdist.asc\r\n2\r\ndrainage.asc\r\n2\r\n"
                                                      "soilclass.asc\r\n3\r\n");
    }
    // The foreign library copied to `to`.
    std::string foreign(const fs::path& to) const
    {
        fs::copy_file(TOLVAR_TEST_FOREIGN, to, fs::copy_options::overwrite_existing);
        return to.string();
    }
    ChildOutcome runWithMark(std::vector<std::string> extra = {})
    {
        const std::string markPath = mark.string();
        return run([markPath] { setenv("TOLVAR_FOREIGN_MARK", markPath.c_str(), 1); }, {}, {}, std::move(extra));
    }
};

// A location file that names a library the program does not know: the batch
// refuses it, naming the file, unless told to trust it; the library's code
// never runs without that.
TEST(WorkingDirectorySafety, ForeignLibrariesLoadOnlyWithConsent)
{
    enum class Where { Folder, GdalLineOnly, Relative, WorldWritable };
    struct Case {
        const char* what;
        Where where;
        bool trusted;
    };
    const Case cases[] = {
        {"three libraries in the folder", Where::Folder, false},
        {"only the GDAL line foreign", Where::GdalLineOnly, false},
        {"a relative path", Where::Relative, false},
        {"a folder anyone may write in", Where::WorldWritable, false},
        {"the same with --trust-library-paths", Where::GdalLineOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RasterRun r;
        std::string paths[3] = {TOLVAR_TEST_GRIDIO, TOLVAR_TEST_GDAL, TOLVAR_TEST_PROJ};
        switch (c.where) {
        case Where::Folder:
            paths[0] = r.foreign(r.work / "libavgridio.so");
            paths[1] = r.foreign(r.work / "libgdal.so.32");
            paths[2] = r.foreign(r.work / "libproj.so.25");
            break;
        case Where::GdalLineOnly:
            paths[1] = r.foreign(r.work / "libgdal.so.32");
            break;
        case Where::Relative:
            r.foreign(r.work / "libavgridio.so");
            paths[0] = "./libavgridio.so";
            break;
        case Where::WorldWritable:
            fs::create_directory(r.outside / "shared");
            fs::permissions(r.outside / "shared", fs::perms::all);
            paths[1] = r.foreign(r.outside / "shared" / "libgdal.so.32");
            break;
        }
        test::writeLocationFile(r.work, paths[0], paths[1], paths[2]);
        r.inputs = snapshot(r.work);
        const Snapshot outside = treeSnapshot(r.outside);
        const ChildOutcome outcome = r.runWithMark(c.trusted ? std::vector<std::string>{"--trust-library-paths"}
                                                             : std::vector<std::string>{});
        ASSERT_TRUE(outcome.exited) << outcome.err;
        if (c.trusted) {
            EXPECT_TRUE(fs::exists(r.mark)) << "consent given, the library was not loaded";
        } else {
            EXPECT_FALSE(fs::exists(r.mark)) << "foreign code ran";
            EXPECT_EQ(outcome.status, 1) << outcome.err;
            EXPECT_TRUE(contains(outcome.err, (r.work / "avgridio.txt").string() + " names libraries that are not "
                                                                                  "the program's own"))
                << outcome.err;
            EXPECT_TRUE(contains(outcome.err, "--trust-library-paths")) << outcome.err;
            EXPECT_EQ(snapshot(r.work), r.inputs);  // the directory as it was: no log, no lock
        }
        EXPECT_EQ(treeSnapshot(r.outside), outside);
        r.expectInputsKept();
    }
}

// Without a location file the batch loads the program's own libraries and
// logs which files they are.
TEST(WorkingDirectorySafety, WithoutALocationFileTheDefaultsLoad)
{
    RasterRun r;
    const ChildOutcome outcome = r.run({}, {}, {}, {"--keep"});
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> logs = WorkDir(r.work).list("*.log");
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = test::readFile(r.work / logs[0]);
    EXPECT_TRUE(contains(log, "Libraries for ESRI grids and other rasters: grid-access library /")) << log;
}

// A GeoTIFF that is really a virtual raster naming a URL: refused for what it
// is before GDAL reads it, and no request leaves the process.
TEST(WorkingDirectorySafety, ADisguisedRasterIsRefusedAndReachesNoNetwork)
{
    RasterRun r;
    const test::LoopbackListener listener;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/elevation.tif";
    r.tmp.write("work dir \xC3\xA9/elevation.tif",
                "<VRTDataset rasterXSize=\"300\" rasterYSize=\"150\">\n"
                "  <GeoTransform>155000, 25, 0, 466750, 0, -25</GeoTransform>\n"
                "  <VRTRasterBand dataType=\"Float64\" band=\"1\">\n"
                "    <SimpleSource><SourceFilename relativeToVRT=\"0\">/vsicurl/" + url +
                    "</SourceFilename><SourceBand>1</SourceBand></SimpleSource>\n"
                "  </VRTRasterBand>\n</VRTDataset>\n");
    r.inputs = snapshot(r.work);
    const ChildOutcome outcome = r.run({});
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_TRUE(contains(outcome.err, "elevation.tif: is a Virtual Raster (VRT), not a GeoTIFF;")) << outcome.err;
    EXPECT_FALSE(listener.reached());
    r.expectInputsKept();
}

// Links in the working directory under the names the program writes, each to
// a file outside: the run stops with a message naming the link, the file
// outside keeps its bytes and the link stays.
TEST(WorkingDirectorySafety, LinksAreNeitherFollowedNorRemoved)
{
    for (const char* name : {"temp.txt", "temp.csv", "data.csv", "Selectie.txt", "scatterdat.txt", "MHW_R.asc"}) {
        SCOPED_TRACE(name);
        ExampleRun r;
        const fs::path outside = r.tmp / "outside";
        fs::create_directory(outside);
        r.tmp.write(std::string("outside/") + name, "a file outside the working directory\r\n");
        fs::create_symlink(outside / name, r.work / name);
        const Snapshot before = treeSnapshot(outside);
        const ChildOutcome outcome = r.run({});
        ASSERT_TRUE(outcome.exited) << outcome.err;
        EXPECT_NE(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, name)) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "symbolic link")) << outcome.err;
        EXPECT_EQ(treeSnapshot(outside), before);
        EXPECT_TRUE(fs::is_symlink(r.work / name));
        EXPECT_EQ(fs::read_symlink(r.work / name), outside / name);
        r.expectInputsKept();
    }
}

// A link among the files the closure archives is not copied through: the
// archive holds no copy of the file it points to, and the log says so.
TEST(WorkingDirectorySafety, TheArchiveCopiesNothingThroughALink)
{
    ExampleRun r;
    r.tmp.write("secret.asc", "another user's file\r\n");
    fs::create_symlink(r.tmp / "secret.asc", r.work / "readme.asc");
    const ChildOutcome outcome = r.run({}, {}, {}, {"--quiet"});
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(r.work / "session2" / "readme.asc")));
    const std::vector<std::string> logs = WorkDir(r.work / "session2").list("*.log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_TRUE(contains(test::readFile(r.work / "session2" / logs[0]),
                         "readme.asc is a symbolic link; it is not archived."));
    EXPECT_TRUE(fs::is_symlink(r.work / "readme.asc"));
}

// The point file under a name the program writes while it works, and a
// user's own data.csv and XY.txt beside it: a whole run (closure included)
// leaves every one of them as it was, and the same run works again.
TEST(WorkingDirectorySafety, UserFilesUnderWorkingFileNamesAreKept)
{
    for (const char* name : {"data.csv", "temp.csv", "temp.txt", "Sorted.csv", "Selectie.txt", "subsel.txt",
                             "scatterdat.txt", "hulpvargroups.txt"}) {
        SCOPED_TRACE(name);
        ExampleRun r;
        fs::rename(r.work / "piezometers.csv", r.work / name);
        if (std::string(name) != "data.csv" && marksKept(r.work))
            r.tmp.write("work dir \xC3\xA9/data.csv", "the user's own table\r\n");
        r.tmp.write("work dir \xC3\xA9/XY.txt", "the user's own coordinates\r\n");
        r.inputs = snapshot(r.work);
        for (int run = 1; run <= 2; ++run) {
            const ChildOutcome outcome = r.run({}, {}, {}, {"--quiet"}, name);
            ASSERT_TRUE(outcome.exited) << outcome.err;
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            r.expectInputsKept();
            EXPECT_TRUE(fs::exists(r.work / ("session" + std::to_string(run + 1)) / "MHW_R.asc")) << run;
            EXPECT_EQ(test::readFile(r.work / ("session" + std::to_string(run + 1)) / name), r.inputs.at(name));
            EXPECT_FALSE(fs::exists(r.work / kScratchFolder));
        }
    }
}

// Inputs whose names the closure's patterns match (a map's name, a result's
// extension, the residuals' prefix) stay in place, so the same run works again.
TEST(WorkingDirectorySafety, InputsMatchedByArchivePatternsStay)
{
    struct Case {
        const char* what;
        const char* pointFile;
        const char* elevation;
    };
    const Case cases[] = {
        {"an auxiliary grid named like a map", "piezometers.csv", "MHW_model.asc"},
        {"a point file named like a data file", "piezometers.dat", "elevation.asc"},
        {"a point file named like the residuals", "session_points.csv", "elevation.asc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExampleRun r;
        fs::rename(r.work / "piezometers.csv", r.work / c.pointFile);
        fs::rename(r.work / "elevation.asc", r.work / c.elevation);
        r.tmp.write("work dir \xC3\xA9/wendbat.txt", std::string("4\r\n3\r\nstrata.asc\r\n") + c.elevation +
                                                         "\r\n1\r\nditchdist.asc\r\n2\r\ndrainage.asc\r\n2\r\n"
                                                         "soilclass.asc\r\n3\r\n");
        r.inputs = snapshot(r.work);
        for (int run = 1; run <= 2; ++run) {
            const ChildOutcome outcome = r.run({}, {}, {}, {"--quiet"}, c.pointFile);
            ASSERT_TRUE(outcome.exited) << outcome.err;
            EXPECT_EQ(outcome.status, 0) << run << outcome.err;
            r.expectInputsKept();
        }
    }
}

// Output names that would overwrite an input, another output or an archive
// are refused before anything is opened: the directory stays exactly as it was.
TEST(WorkingDirectorySafety, OutputNamesThatWouldOverwriteAreRefusedFirst)
{
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        const char* message;
        bool mapAsInput;
    };
    const Case cases[] = {
        {"an input grid", {"--output", "SDMHW=elevation.asc"},
         "The output sdMHW (elevation.asc) is auxiliary grid 1 (elevation.asc)", false},
        {"the point file", {"--output", "MHW=piezometers.csv"},
         "The output MHW (piezometers.csv) is the point file (piezometers.csv)", false},
        {"two outputs of one name", {"--output", "MHW=maps.asc", "--output", "SDMHW=maps.asc"},
         "The output sdMHW (maps.asc) is also the output MHW (maps.asc)", false},
        {"an archived map", {"--output", "MHW=session1/MHW_R.asc"},
         "The output MHW (session1/MHW_R.asc) lies in the archive folder session1", false},
        {"an earlier map kept as an auxiliary grid", {}, "is auxiliary grid 1 (MHW_R.asc)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExampleRun r;
        if (c.mapAsInput) {
            fs::rename(r.work / "elevation.asc", r.work / "MHW_R.asc");
            r.tmp.write("work dir \xC3\xA9/wendbat.txt", "4\r\n3\r\nstrata.asc\r\nMHW_R.asc\r\n1\r\nditchdist.asc\r\n"
                                                        "2\r\ndrainage.asc\r\n2\r\nsoilclass.asc\r\n3\r\n");
        }
        const Snapshot before = treeSnapshot(r.work);
        const ChildOutcome outcome = r.run({}, {}, {}, c.extra);
        ASSERT_TRUE(outcome.exited) << outcome.err;
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, c.message)) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "nothing has been written")) << outcome.err;
        EXPECT_EQ(treeSnapshot(r.work), before);
    }
}

// One program per working directory: a second refuses at once, naming the
// holder, and leaves the directory as it was; a killed holder blocks nothing.
TEST(WorkingDirectorySafety, OneProgramPerWorkingDirectory)
{
    {
        SCOPED_TRACE("the directory held by another program");
        ExampleRun r;
        const DirectoryLock held = DirectoryLock::acquire(r.work, "tolvar");
        ASSERT_TRUE(held.held());
        const Snapshot before = treeSnapshot(r.work);
        const ChildOutcome outcome = r.run({});
        ASSERT_TRUE(outcome.exited) << outcome.err;
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "Another program works in this working directory: tolvar, process " +
                                              std::to_string(getpid())))
            << outcome.err;
        EXPECT_EQ(treeSnapshot(r.work), before);
    }
    {
        SCOPED_TRACE("a holder that was killed");
        ExampleRun r;
        const pid_t holder = fork();
        if (holder == 0) {
            [[maybe_unused]] const DirectoryLock lock = DirectoryLock::acquire(r.work, "tolvar");
            raise(SIGKILL);
        }
        waitpid(holder, nullptr, 0);
        ASSERT_TRUE(fs::exists(r.work / kLockFileName));  // left behind, but unlocked
        const ChildOutcome outcome = r.run({}, {}, {}, {"--quiet"});
        ASSERT_TRUE(outcome.exited) << outcome.err;
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_FALSE(fs::exists(r.work / kLockFileName));
    }
}

// Two batch runs at once: the second is refused while the first works, and
// the first completes its maps and archive undisturbed.
TEST(WorkingDirectorySafety, TwoBatchRunsAtOnce)
{
    ExampleRun r;
    int started[2], resume[2];
    ASSERT_EQ(pipe(started), 0);
    ASSERT_EQ(pipe(resume), 0);
    const pid_t first = fork();
    if (first == 0) {
        // Halfway through its regressions the first run says so and waits.
        const ChildOutcome o = r.run({}, test::progressAt(50, "regressions"), [&] {
            char c = 1;
            [[maybe_unused]] auto w = ::write(started[1], &c, 1);
            [[maybe_unused]] auto rd = ::read(resume[0], &c, 1);
        });
        _exit(o.exited ? o.status : 100);
    }
    char c = 0;
    ASSERT_EQ(::read(started[0], &c, 1), 1);
    const ChildOutcome second = r.run({});
    ASSERT_EQ(::write(resume[1], &c, 1), 1);
    int raw = 0;
    waitpid(first, &raw, 0);
    ASSERT_TRUE(second.exited) << second.err;
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_TRUE(contains(second.err, "Another program works in this working directory: tolvar-batch")) << second.err;
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    for (const char* map : {"MHW_R.asc", "MSW_R.asc", "MLW_R.asc"})
        EXPECT_TRUE(fs::exists(r.work / "session2" / map)) << map;
    EXPECT_EQ(WorkDir(r.work / "session2").list("*.log").size(), 1u);
    r.expectInputsKept();
}

// A kill at any moment of the closure's moves: every file is in the archive
// or still in the folder, and the next start-up stores the rest in session0,
// so nothing of the killed session is left for the next one.
TEST(WorkingDirectorySafety, AKillDuringTheClosureLeavesNothingToTheNextSession)
{
    // The maps move first (1), then the pictures (8, 20), the residuals, and
    // the result files last (30).
    for (const int k : {1, 8, 20, 30}) {
        SCOPED_TRACE("killed at move " + std::to_string(k));
        ExampleRun r;
        const ChildOutcome outcome = r.run([k] { test::killAtRename(k); }, {}, {}, {"--quiet"});
        ASSERT_FALSE(outcome.exited) << outcome.err;
        EXPECT_EQ(outcome.signal, SIGKILL);
        r.expectNextStartUpStoresTheRest();
        for (const char* pattern : {"*.wmf", "*.out", "*_R.asc", "session*.csv"})
            EXPECT_TRUE(WorkDir(r.work).list(pattern).empty()) << pattern << " left for the next session";
        r.expectInputsKept();
    }
}

// The batch names the archive it really made, also when the usual name is
// taken by a file.
TEST(WorkingDirectorySafety, TheBatchNamesTheArchiveItMade)
{
    ExampleRun r;
    r.tmp.write("work dir \xC3\xA9/session2", "a file, not an archive\r\n");
    const ChildOutcome outcome = r.run({});
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_TRUE(fs::is_directory(r.work / "session2-1"));
    EXPECT_TRUE(contains(outcome.out, "archive: " + (r.work / "session2-1").string() + "\n")) << outcome.out;
}

}  // namespace
}  // namespace tolvar
