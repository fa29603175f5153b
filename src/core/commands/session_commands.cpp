/*
 * Drives the session life cycle. startUp opens the log, archives leftover .out files as session 0,
 * initialises the grid registry and loads a batch start file if one exists. again and closeProgram
 * both go through AfsluitInstructie, which lets the user choose what to archive, prunes non-best
 * files, zips, and advances the session number. closeProgram also releases the grid library,
 * removes this run's scratch files and closes the log.
 */
#include "commands/session_commands.h"

#include "commands/user_files.h"
#include "common/io_error.h"
#include "grids/batch_start.h"
#include "selection/prune.h"

namespace fs = std::filesystem;

namespace tolvar {

namespace {
const Stage kInitializing = Stage::titled("Initializing", false);
constexpr const char* kOldFilesFound = "Please wait; old files found; storing ...";
constexpr const char* kScratchFiles[] = {"data.csv",   "hulpvargroups.txt", "selectie.txt",
                                         "subsel.txt", "XY.txt",            "scatterdat.txt"};
}  // namespace

ArchiveOutcome AfsluitInstructie(AppState& state, const std::string& caption)
{
    Session& session = state.session;
    // The session's inputs are copied, never moved or removed, whatever their names.
    protectSessionInputs(state);
    // With fewer than two strata the user is not asked and all files are archived; otherwise the
    // user picks the choice.
    const ArchiveChoice choice = state.samples.StrataCodes.size() < 2
                                     ? ArchiveChoice::AllFiles
                                     : session.fb().askArchiveChoice(caption, ArchiveChoice::OnlyBest);
    if (choice == ArchiveChoice::OnlyBest)
        DeleteNonBest(session.workDir, state.models, state.samples.StrataCodes, session.fb());
    const ArchiveOutcome outcome = zipit(session, choice == ArchiveChoice::NoFile);
    // The number advances whatever the outcome, so a caller that keeps the old session must put
    // the number back itself.
    session.SessionNumber += 1;
    bepaalsessie(session);
    return outcome;
}

ArchiveOutcome closeProgram(AppState& state)
{
    Session& session = state.session;
    session.setMilestone(Mijlpaal::bij_einde, false);
    state.grids.gridLibrary.release();
    const ArchiveOutcome outcome = AfsluitInstructie(state, "Closure instruction");
    // Only the working files this run wrote go: a user's data.csv or XY.txt stays.
    for (const char* name : kScratchFiles)
        session.workDir.removeScratch(name, true);
    session.workDir.tidyScratchFolder();
    session.log.close();
    return outcome;
}

bool again(AppState& state)
{
    Session& session = state.session;
    const int number = session.SessionNumber;
    if (!AfsluitInstructie(state, "Storing results previous session").complete()) {
        // An incomplete archive restores the previous number and leaves the models and milestone
        // untouched.
        session.SessionNumber = number;
        return false;
    }
    // The session's models are in its archive now.
    state.models.clear();
    session.setMilestone(Mijlpaal::na_start);
    return true;
}

void logLibraryReport(Session& session, GridSetup& grids)
{
    for (const std::string& line : grids.gridLibrary.logLines)
        session.ADDLOG(line);
    // Clearing the lines keeps a report from being logged twice, since startUp calls this again
    // after bindForRegistry.
    grids.gridLibrary.logLines.clear();
}

bool bindForRegistry(Session& session, GridSetup& grids)
{
    // With no library grid in the registry there is nothing to bind, and that counts as success.
    if (!grids.registry.anyLibraryGrid())
        return true;
    const bool bound = grids.gridLibrary.need(session.workDir, session.fb());
    logLibraryReport(session, grids);
    return bound;
}

void startUp(AppState& state)
{
    Session& session = state.session;
    GridSetup& grids = state.grids;
    Feedback& fb = session.fb();
    for (MxwRange& range : state.samples.ranges)
        range = MxwRange{};
    session.log.open(session.workDir.path());
    session.SessionNumber = 1;
    bepaalsessie(session);
    // The grids the batch start file names are inputs before it is loaded.
    const fs::path startFile = session.workDir.resolve(kBatchStartFileName);
    session.workDir.protect(batchStartInputs(session.workDir, startFile));
    if (session.workDir.anyMatch("*.out")) {
        fb.busy(true);
        fb.statusText(kOldFilesFound);
        // Leftover .out files are zipped as session 0, and then the session number is set back to
        // 1 for this run.
        session.SessionNumber = 0;
        zipit(session);
        session.SessionNumber = 1;
        bepaalsessie(session);
    }
    fb.busy(false);
    session.setMilestone(Mijlpaal::na_start);
    fb.progress(0, 100, kInitializing);
    grids.registry.InitHulpVarRec();
    clearGroupMembership(grids.GroupMembership);
    fb.progress(50, 100, kInitializing);
    InitGridProps(grids.GridProps);
    fb.progress(100, 100, kInitializing);
    grids.registry.startUp();
    if (session.workDir.fileExists(kBatchStartFileName)) {
        // A start file that fails with an IoError is shown as a message, and start-up carries on
        // without it.
        try {
            kikstart(session.workDir.resolve(kBatchStartFileName), grids.registry);
            bindForRegistry(session, grids);
        } catch (const IoError& e) {
            fb.message(e.what());
        }
    }
    // A library bound before the log was open (the batch binds first) is
    // logged now.
    logLibraryReport(session, grids);
    fb.idle();
}

}  // namespace tolvar
