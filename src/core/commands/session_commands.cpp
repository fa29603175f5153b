#include "commands/session_commands.h"

#include "common/io_error.h"
#include "grids/batch_start.h"
#include "selection/prune.h"

namespace tolvar {

namespace {
const Stage kInitializing = Stage::titled("Initializing", false);
constexpr const char* kOldFilesFound = "Please wait; old files found; storing ...";
constexpr const char* kScratchFiles[] = {"data.csv",   "hulpvargroups.txt", "selectie.txt",
                                         "subsel.txt", "XY.txt",            "scatterdat.txt"};
}  // namespace

bool AfsluitInstructie(AppState& state, const std::string& caption)
{
    Session& session = state.session;
    const ArchiveChoice choice = state.samples.StrataCodes.size() < 2
                                     ? ArchiveChoice::AllFiles
                                     : session.fb().askArchiveChoice(caption, ArchiveChoice::OnlyBest);
    if (choice == ArchiveChoice::OnlyBest)
        DeleteNonBest(session.workDir, state.models, state.samples.StrataCodes, session.fb());
    else if (choice == ArchiveChoice::NoFile)
        DeleteAllReg(session);
    const bool complete = zipit(session).complete();
    session.SessionNumber += 1;
    bepaalsessie(session);
    return complete;
}

bool closeProgram(AppState& state)
{
    Session& session = state.session;
    session.setMilestone(Mijlpaal::bij_einde, false);
    state.grids.gridLibrary.release();
    const bool complete = AfsluitInstructie(state, "Closure instruction");
    for (const char* name : kScratchFiles)
        session.workDir.removeFile(name);
    session.log.close();
    return complete;
}

bool again(AppState& state)
{
    Session& session = state.session;
    const int number = session.SessionNumber;
    if (!AfsluitInstructie(state, "Storing results previous session")) {
        session.SessionNumber = number;
        return false;
    }
    // The session's models are in its archive now.
    state.models.clear();
    session.setMilestone(Mijlpaal::na_start);
    return true;
}

bool bindForRegistry(Session& session, GridSetup& grids)
{
    if (!grids.registry.anyLibraryGrid())
        return true;
    return grids.gridLibrary.need(session.workDir, session.fb());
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
    if (session.workDir.anyMatch("*.out")) {
        fb.busy(true);
        fb.statusText(kOldFilesFound);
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
        try {
            kikstart(session.workDir.resolve(kBatchStartFileName), grids.registry);
            bindForRegistry(session, grids);
        } catch (const IoError& e) {
            fb.message(e.what());
        }
    }
    fb.idle();
}

}  // namespace tolvar
