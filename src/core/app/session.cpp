#include "app/session.h"

#include "common/mxw.h"
#include "common/safe_files.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
constexpr const char* kDeterminingSession = "Session number determination...";
constexpr const char* kDeletingModels = "deleting regression models ";
// Moved into the archive in this order; the result files ("*.OUT") after them.
constexpr const char* kArchivedPatterns[] = {"*.dat", "*.wmf", "*.log", "session*.csv"};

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
// The name of a grid's .prj sidecar (any letter case) in the closure's
// listing; empty when it has none, or only a link of that name.
std::string sidecarName(const DirListing& listing, const std::string& grid)
{
    return listing.file(fs::path(grid).stem().string() + ".prj").value_or(std::string());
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

namespace {
std::string archiveNameIn(int sessionNumber, const DirListing& listing)
{
    const std::string base = sessionName(sessionNumber);
    if (!listing.contains(base))
        return base;
    for (int k = 1;; ++k) {
        const std::string name = base + "-" + std::to_string(k);
        if (!listing.contains(name))
            return name;
    }
}

// DeleteAllReg on the closure's listing: the data and picture files of every
// result go at once; the result files themselves are given back, to go last.
std::vector<std::string> removeRegressionCompanions(const WorkDir& dir, DirListing& listing)
{
    std::vector<std::string> results;
    for (const std::string& name : listing.files("*.out")) {
        const std::string base = baseName(name);
        dir.removeFile(listing, base + ".dat");
        dir.removeFile(listing, base + ".wmf");
        results.push_back(base + ".out");
    }
    return results;
}

}  // namespace

std::string archiveDirectoryName(const Session& state)
{
    return archiveNameIn(state.SessionNumber, state.workDir.listing());
}

ArchiveOutcome zipit(Session& state, bool removeResults)
{
    const WorkDir& dir = state.workDir;
    // One reading of the directory serves the whole closure: a directory of
    // tens of thousands of results is not read again for every file.
    DirListing listing = dir.listing();
    ArchiveOutcome outcome;
    std::vector<std::string> resultsToRemove;
    if (removeResults) {
        state.fb().busy(true);
        state.fb().statusText(kDeletingModels);
        resultsToRemove = removeRegressionCompanions(dir, listing);
        state.fb().busy(false);
    }

    const std::string archive = archiveNameIn(state.SessionNumber, listing);
    outcome.directory = archive;
    const bool made = dir.makeDir(archive);
    outcome.made = made;
    const fs::path target = dir.path() / archive;
    // Every file that did not reach the archive is named to the user; it stays
    // where it was.
    auto store = [&](bool stored, const std::string& name) {
        if (!stored)
            outcome.notStored.push_back(name);
    };
    const auto moveListed = [&](const std::string& name) {
        const bool moved = made && dir.moveFile(name, target / name);
        if (moved)
            listing.forget(name);
        store(moved, name);
        return moved;
    };
    const auto isInput = [&](const std::string& name) { return dir.inputAt(dir.path() / name).has_value(); };
    // A link is no file of the session: nothing is copied through it.
    for (const char* pattern : {"*.asc", "*.prj", "*.tif", "*.dat", "*.wmf", "*.log", "session*.csv", "*.OUT"})
        for (const std::string& name : listing.links(pattern))
            state.ADDLOG(name + " is a symbolic link; it is not archived.");

    if (!state.pointDataSourceFile.empty()) {
        const fs::path source(state.pointDataSourceFile);
        if (isSymlink(source))
            state.ADDLOG(source.string() + " is a symbolic link; it is not archived.");
        else if (isRegularFile(source))
            store(made && dir.copyFile(source, target / source.filename()), source.string());
    }
    // The session's own files move into the archive (a rename where it can,
    // otherwise a copy, and the original goes only once the copy is made);
    // input grids, every other input and the running log are copied and stay.
    // A grid's .prj goes wherever its grid goes, and only with it. The result
    // files go last: while any file of the session is left, so is a result
    // file, and the next start-up stores the rest in session0.
    state.log.flush();
    const std::string runningLog = state.log.isOpen() ? state.log.fileName() : std::string();
    for (const std::string& name : listing.files("*.asc")) {
        const std::string prj = sidecarName(listing, name);
        if (isPredictionGrid(name) && !isInput(name)) {
            const bool moved = moveListed(name);
            if (!prj.empty()) {
                if (moved)
                    moveListed(prj);
                else
                    store(false, prj);
            }
        } else {
            const bool copied = made && dir.copyFile(name, target / name);
            store(copied, name);
            if (!prj.empty())
                store(copied && dir.copyFile(prj, target / prj), prj);
        }
    }
    // GeoTIFF maps are the session's files as their ASCII twins are; a
    // GeoTIFF the registry reads is an input and stays.
    for (const std::string& name : listing.files("*.tif"))
        if (isPredictionGrid(name) && !isInput(name))
            moveListed(name);
    for (const char* pattern : kArchivedPatterns)
        for (const std::string& name : listing.files(pattern)) {
            if (name == runningLog || isInput(name))
                store(made && dir.copyFile(name, target / name), name);
            else
                moveListed(name);
        }
    for (const std::string& name : resultsToRemove)
        dir.removeFile(listing, name);
    for (const std::string& name : listing.files("*.OUT")) {
        if (isInput(name))
            store(made && dir.copyFile(name, target / name), name);
        else
            moveListed(name);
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
    DirListing listing = state.workDir.listing();
    for (const std::string& name : removeRegressionCompanions(state.workDir, listing))
        state.workDir.removeFile(listing, name);
    state.fb().busy(false);
}

Session::Session(WorkDir dir, Feedback& fb) : workDir(std::move(dir)), feedback(&fb)
{
    // What the working directory has to say (a working file written aside)
    // goes into the session log.
    workDir.setNoteSink([this](const std::string& line) { ADDLOG(line); });
}

Session::~Session()
{
    workDir.setNoteSink({});
}

void Session::setMilestone(Mijlpaal m, bool store)
{
    if (store)
        milestone = m;
    feedback->milestone(m);
}

}  // namespace tolvar
