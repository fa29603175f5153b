#include "app/session.h"

#include "common/mxw.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
constexpr const char* kDeterminingSession = "Session number determination...";
constexpr const char* kDeletingModels = "deleting regression models ";
constexpr const char* kArchivedPatterns[] = {"*.dat", "*.OUT", "*.wmf", "*.log", "session*.csv"};

std::string sessionName(int n)
{
    return "session" + std::to_string(n);
}

bool sessionTaken(const WorkDir& dir, int n)
{
    return dir.fileExists(sessionName(n) + ".zip") || dir.dirExists(sessionName(n));
}

bool isPredictionGrid(const std::string& name)
{
    // An sd name holds its MxW name, so the three MxW names find every map.
    for (Mxw m : kAllMxw)
        if (name.find(mxwName(m)) != std::string::npos)
            return true;
    return false;
}
}  // namespace

void bepaalsessie(Session& state)
{
    int n = state.SessionNumber;
    if (sessionTaken(state.workDir, n))
        state.fb().statusText(kDeterminingSession);
    while (sessionTaken(state.workDir, n))
        ++n;
    state.SessionNumber = n;
    state.fb().statusText("New session = " + sessionName(n) + ".zip");
}

std::string archiveDirectoryName(const Session& state)
{
    const std::string base = sessionName(state.SessionNumber);
    if (!state.workDir.dirExists(base) && !state.workDir.fileExists(base))
        return base;
    for (int k = 1;; ++k) {
        const std::string name = base + "-" + std::to_string(k);
        if (!state.workDir.dirExists(name) && !state.workDir.fileExists(name))
            return name;
    }
}

ArchiveOutcome zipit(Session& state)
{
    const WorkDir& dir = state.workDir;
    ArchiveOutcome outcome;
    const std::string archive = archiveDirectoryName(state);
    outcome.directory = archive;
    const bool made = dir.makeDir(archive);
    const fs::path target = dir.path() / archive;
    // Every file that did not reach the archive is named to the user; it stays
    // where it was.
    auto store = [&](bool stored, const std::string& name) {
        if (!stored)
            outcome.notStored.push_back(name);
    };

    if (!state.pointDataSourceFile.empty()) {
        const fs::path source(state.pointDataSourceFile);
        std::error_code ec;
        if (fs::is_regular_file(source, ec))
            store(made && dir.copyFile(source, target / source.filename()), source.string());
    }
    // The session's own files move into the archive (a rename where it can,
    // otherwise a copy, and the original goes only once the copy is made);
    // input grids and the running log are copied and stay.
    for (const std::string& name : dir.list("*.asc")) {
        if (isPredictionGrid(name))
            store(made && dir.moveFile(name, target / name), name);
        else
            store(made && dir.copyFile(name, target / name), name);
    }
    // The running log is copied as far as it has been written and stays.
    state.log.flush();
    const std::string runningLog = state.log.isOpen() ? state.log.fileName() : std::string();
    for (const char* pattern : kArchivedPatterns)
        for (const std::string& name : dir.list(pattern)) {
            if (name != runningLog)
                store(made && dir.moveFile(name, target / name), name);
            else
                store(made && dir.copyFile(name, target / name), name);
        }
    state.fb().busy(false);
    if (!outcome.complete()) {
        std::string text = made ? "Not every file could be stored in the archive directory " + archive
                                : "The archive directory " + archive + " could not be made";
        text += "; these files stay where they are:";
        for (const std::string& name : outcome.notStored)
            text += "\r\n  " + name;
        state.fb().message(text);
        state.ADDLOG(text);
    }
    state.fb().idle("idle");
    return outcome;
}

void DeleteAllReg(Session& state)
{
    state.fb().busy(true);
    state.fb().statusText(kDeletingModels);
    for (const std::string& name : state.workDir.list("*.out")) {
        const std::string base = name.substr(0, name.find('.'));
        for (const char* ext : {".dat", ".out", ".wmf"})
            state.workDir.removeFile(base + ext);
    }
    state.fb().busy(false);
}

void Session::setMilestone(Mijlpaal m, bool store)
{
    if (store)
        milestone = m;
    feedback->milestone(m);
}

}  // namespace tolvar
