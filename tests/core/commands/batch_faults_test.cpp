// Faults injected into a real batch run of the example: a full disk, a
// working directory that turns read-only, a grid truncated between the check
// and the mapping, an archive directory that cannot be made, and a kill in
// the middle of the regression run and of the mapping. The batch runs in a
// child process, so limits and kills stay there. Every fault must end with a
// message and exit status 2, change no input and no earlier archive, and leave
// what the next start-up stores in session0 without losing a byte.
#include "commands/app_state.h"
#include "commands/batch_run.h"
#include "commands/session_commands.h"
#include "support/batch_child.h"
#include "support/faults.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

using test::ChildOutcome;
using test::holding;
using test::kCannotInject;
using test::progressAt;
using test::runBatchChild;
using test::snapshot;
using test::Snapshot;
using test::Trigger;

// A file-size limit as a full disk shows it: writes past it fail with EFBIG.
// The child keeps it until it ends.
std::function<void()> diskFullAt(rlim_t bytes)
{
    return [bytes] {
        static std::optional<test::FileSizeLimit> limit;
        limit.emplace(bytes);
    };
}

// Root is bound by a read-only directory only without its file-permission
// override; the child gives it up before the run, so every thread it starts
// is bound too.
void dropFileOverride()
{
    if (geteuid() == 0)
        test::setFileOverrides(false);
}

// Makes the directory read-only; a child that still can write there cannot
// take part in the test and says so by its exit status.
std::function<void()> makeReadOnly(const fs::path& dir)
{
    return [dir] {
        static std::optional<test::ReadOnlyDirectory> readOnly;
        readOnly.emplace(dir);
        if (!readOnly->holds())
            _exit(kCannotInject);
    };
}

using FaultRun = test::ExampleRun;

// A full disk while writing: the disk fills (the limit is set) at a point of
// the run, and the first file that reaches the limit ends it with its name.
TEST(BatchFaults, DiskFullEndsTheRunWithStatus2AndLosesNothing)
{
    struct Case {
        const char* what;
        Trigger when;  // none: full from the start
        rlim_t limit;
        std::vector<std::string> extra;
        const char* named;        // the message names this file
        const char* notArchived;  // no copy, not even a part, in the archive
    };
    const Case cases[] = {
        {"a result file", progressAt(50, "regressions"), 5000, {}, ".out", nullptr},
        {"a map", holding("strata best model"), 100000, {}, "_R.asc", nullptr},
        {"the archive's copy of a grid", {}, 160000, {"--no-maps"}, "ditchdist.asc", "ditchdist.asc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultRun f;
        const ChildOutcome outcome = c.when ? f.run({}, c.when, diskFullAt(c.limit), c.extra)
                                            : f.run(diskFullAt(c.limit), {}, {}, c.extra);
        ASSERT_TRUE(outcome.exited) << outcome.err;
        EXPECT_EQ(outcome.status, 2) << outcome.err;
        EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
        if (c.notArchived) {
            EXPECT_FALSE(fs::exists(f.work / "session2" / c.notArchived));
        }
        f.expectInputsKept();
        if (WorkDir(f.work).anyMatch("*.out"))
            f.expectNextStartUpStoresTheRest();
    }
}

TEST(BatchFaults, WorkingDirectoryTurnedReadOnlyMidRun)
{
    FaultRun f;
    const ChildOutcome outcome = f.run(dropFileOverride, progressAt(50, "regressions"), makeReadOnly(f.work));
    if (outcome.exited && outcome.status == kCannotInject)
        GTEST_SKIP() << "this process cannot make a directory read-only for itself";
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find("cannot open the file for writing"), std::string::npos) << outcome.err;
    f.expectInputsKept();
    f.expectNextStartUpStoresTheRest();
}

TEST(BatchFaults, ArchiveDirectoryThatCannotBeMade)
{
    FaultRun f;
    // The closing message of the mapping comes just before the closure.
    const ChildOutcome outcome = f.run(dropFileOverride, holding("Tolvar is ready"), makeReadOnly(f.work));
    if (outcome.exited && outcome.status == kCannotInject)
        GTEST_SKIP() << "this process cannot make a directory read-only for itself";
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find("The archive directory session2 could not be made; these files stay "
                               "where they are:"),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("MHW_R.asc"), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(f.work / "session2"));
    f.expectInputsKept();
    f.expectNextStartUpStoresTheRest();
}

TEST(BatchFaults, GridTruncatedBetweenTheCheckAndTheMapping)
{
    FaultRun f;
    const fs::path grid = f.work / "elevation.asc";
    const std::string whole = test::readFile(grid);
    // After the regression run (the grids were checked and sampled), before
    // the maps are read.
    const ChildOutcome outcome = f.run({}, holding("strata best model"), [&] {
        fs::resize_file(grid, whole.size() / 3);
    });
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find("elevation.asc"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("fewer values than its header declares"), std::string::npos) << outcome.err;
    EXPECT_EQ(test::readFile(grid), whole.substr(0, whole.size() / 3));  // as the fault left it
    f.expectInputsKept({"elevation.asc"});
    f.expectNextStartUpStoresTheRest();
}

// A kill (power cut, killed job) in the middle of each long command; the next
// start-up stores what it left.
TEST(BatchFaults, KilledMidRunThenStartedAgain)
{
    for (const char* stage : {"regressions", "mapping"}) {
        SCOPED_TRACE(stage);
        FaultRun f;
        const ChildOutcome outcome = f.run({}, progressAt(50, stage), [] { raise(SIGKILL); });
        ASSERT_FALSE(outcome.exited) << outcome.err;
        EXPECT_EQ(outcome.signal, SIGKILL);
        f.expectInputsKept();
        f.expectNextStartUpStoresTheRest();
    }
}

}  // namespace
}  // namespace tolvar
