/*
 * Decides which files a mapping run may not write. It gathers the session's inputs as UserFile
 * entries and lists the files a run's settings will write as PlannedOutput entries. It then
 * compares the two by canonical, lower-cased path. outputNameRefusal returns the first reason an
 * output is refused as a whole message, or an empty string. mappingOutputRefusal runs that check
 * for the state's session, and protectSessionInputs hands the same inputs to the working directory
 * instead.
 */
#include "commands/user_files.h"

#include "commands/app_state.h"
#include "common/index.h"
#include "common/safe_files.h"
#include "grids/batch_start.h"
#include "grids/grid_checks.h"
#include "grids/grid_library.h"
#include "kriging/regression_kriging.h"
#include "mapping/map_stages.h"

#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
constexpr const char* kBatchStartWhat = "the batch start file";
constexpr const char* kLocationWhat = "the library location file";
// The files the program writes under fixed names while it works; an output of
// the same name would be taken for one of them.
constexpr const char* kWorkingFileNames[] = {
    "temp.txt",   "temp.csv", "data.csv", "scatterdat.txt", "Sorted.csv", "combi.txt", "combigroups.txt",
    "hulpvargroups.txt", "Selectie.txt", "subsel.txt", "XY.txt", "AddXY.txt", "PointMxW Saved.csv",
};

std::string gridWhat(int slot)
{
    return slot == 0 ? std::string("the strata grid") : "auxiliary grid " + std::to_string(slot);
}

fs::path canonicalOf(const fs::path& path)
{
    // weakly_canonical resolves the part of the path that exists, links included, and keeps the
    // rest; on an error the path is only normalized lexically, so a comparison still has something
    // to work with.
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : p;
}

std::string key(const fs::path& path)
{
    // Lower-casing makes every comparison ignore ASCII case: "Data/MHW.asc" and "data/mhw.asc"
    // give one key.
    return toLowerAscii(canonicalOf(path).string());
}

// Whether `inner` lies inside the folder `outer`; both canonical.
bool inside(const fs::path& inner, const fs::path& outer)
{
    // The relative path is empty when the two share no root, starts with ".." when inner lies
    // outside, and is "." for the folder itself: with outer /w, /w/a/b is inside, while /w and /x
    // are not.
    const fs::path rel = inner.lexically_relative(outer);
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// How a message names a file: by its path in the working directory, else by
// its whole path.
std::string shown(const WorkDir& dir, const fs::path& path)
{
    const fs::path p = canonicalOf(path);
    return inside(p, canonicalOf(dir.path())) ? p.lexically_relative(canonicalOf(dir.path())).string() : p.string();
}
}  // namespace

std::vector<UserFile> sessionInputs(const WorkDir& dir, const Registry& registry, const std::string& pointFile)
{
    std::vector<UserFile> inputs;
    if (!pointFile.empty())
        inputs.push_back({fs::path(pointFile).is_absolute() ? fs::path(pointFile) : dir.path() / pointFile,
                          "the point file"});
    // The bound is inclusive: slot 0 is the strata grid and slots 1 to AuxVarCount the auxiliary
    // grids, so AuxVarCount 3 gives four grid entries.
    for (int slot = 0; slot <= registry.AuxVarCount; ++slot)
        inputs.push_back({libraryPath(dir, registry.HulpVarRecs[asIndex(slot)].PFileName), gridWhat(slot)});
    inputs.push_back({dir.resolve(kBatchStartFileName), kBatchStartWhat});
    inputs.push_back({dir.resolve(kLocationFileName), kLocationWhat});
    return inputs;
}

std::vector<UserFile> batchStartInputs(const WorkDir& dir, const fs::path& file)
{
    std::vector<UserFile> inputs;
    // When readBatchStart throws, no entry has been pushed and the list stays empty.
    try {
        const BatchStart start = readBatchStart(file);
        inputs.push_back({libraryPath(dir, start.strataGrid), gridWhat(0)});
        for (std::size_t i = 0; i < start.variables.size(); ++i)
            inputs.push_back({libraryPath(dir, start.variables[i].path), gridWhat(static_cast<int>(i) + 1)});
    } catch (const std::exception&) {
        // A file that cannot be read protects nothing; loading it says why.
    }
    return inputs;
}

void protectSessionInputs(AppState& state)
{
    Session& session = state.session;
    session.workDir.protect(sessionInputs(session.workDir, state.grids.registry, session.pointDataSourceFile));
}

std::vector<PlannedOutput> plannedOutputs(const WorkDir& dir, const MappingSettings& settings, int sessionNumber)
{
    std::vector<PlannedOutput> outputs;
    const auto pathOf = [&](const std::string& name) {
        const fs::path p(name);
        return p.is_absolute() ? p : dir.path() / p;
    };
    if (!settings.noMaps)
        for (Mxw m : kAllMxw) {
            if (!settings.mapped[m])
                continue;
            // Each mapped MxW plans two outputs, labelled for example "MHW" and "sdMHW".
            for (const int slot : {valueSlot(m), sdSlot(m)}) {
                const std::string& name = settings.outputNames[asIndex(slot)];
                const std::string label = slot == sdSlot(m) ? std::string("sd") + mxwName(m) : mxwName(m);
                outputs.push_back({label, name, pathOf(name)});
            }
            // Kriged twins come only with kriging and residuals on; both take their file name from
            // krigedMapPath and the value map's name.
            if (settings.kriging.on && settings.residuals)
                for (const int slot : {valueSlot(m), sdSlot(m)}) {
                    const fs::path p = krigedMapPath(dir, settings.outputNames[asIndex(valueSlot(m))], slot, settings.outputType);
                    outputs.push_back({std::string("kriged ") + slotName(slot), p.filename().string(), p});
                }
        }
    // A negative session number leaves the residuals file out.
    if (settings.residuals && sessionNumber >= 0) {
        const std::string name = residualFileName(sessionNumber);
        outputs.push_back({"the normalized residuals", name, dir.path() / name});
    }
    return outputs;
}

std::string outputNameRefusal(const WorkDir& dir, const std::vector<PlannedOutput>& outputs,
                              const std::vector<UserFile>& inputs)
{
    const fs::path home = canonicalOf(dir.path());
    std::map<std::string, const PlannedOutput*> taken;
    for (const PlannedOutput& out : outputs) {
        if (out.name.empty())
            continue;  // the folder check of the run names it
        const std::string head = "The output " + out.label + " (" + shown(dir, out.path) + ") ";
        const std::string tail = ". Choose another name: nothing has been written.";
        const fs::path where = canonicalOf(out.path);
        // The order of checks is inputs, earlier outputs, the program's own folders and files,
        // then what already stands at the path; the first hit ends the check.
        for (const UserFile& input : inputs) {
            const fs::path in = canonicalOf(input.path);
            if (key(in) == key(where))
                return head + "is " + input.what + " (" + shown(dir, in) + ")" + tail;
            struct stat st {};
            // An input that is a folder protects everything under it.
            if (::stat(in.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && inside(where, in))
                return head + "lies in the folder of " + input.what + " (" + shown(dir, in) + ")" + tail;
        }
        // emplace keeps the first output with a key, so a later duplicate is refused and the
        // message names the earlier one.
        if (const auto [it, fresh] = taken.emplace(key(where), &out); !fresh)
            return head + "is also the output " + it->second->label + " (" + shown(dir, it->second->path) + ")" + tail;
        if (inside(where, home)) {
            const fs::path rel = where.lexically_relative(home);
            const std::string first = rel.begin()->string();
            // With home /w, /w/session4/MHW.asc has two parts and a first part matching
            // "session*", so it lies in an archive folder.
            if (std::next(rel.begin()) != rel.end() && wildcardMatch("session*", first))
                return head + "lies in the archive folder " + first + tail;
            // Only a file directly in the working directory can clash with a working file; case is
            // ignored, so "DATA.CSV" is refused.
            if (std::next(rel.begin()) == rel.end())
                for (const char* working : kWorkingFileNames)
                    if (equalsIgnoreCase(first, working))
                        return head + "is the program's working file " + working + tail;
        }
        struct stat st {};
        // lstat sees a link itself rather than its target, on the path as given, since `where` may
        // already have resolved it. A path where nothing stands yet passes.
        if (::lstat(out.path.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                return head + "is a symbolic link; Tolvar does not write through it" + tail;
            if (!S_ISREG(st.st_mode))
                return head + "is not a regular file" + tail;
        }
    }
    return {};
}

std::string mappingOutputRefusal(const AppState& state, const MappingSettings& settings)
{
    const Session& session = state.session;
    std::vector<UserFile> inputs = sessionInputs(session.workDir, state.grids.registry, session.pointDataSourceFile);
    // The working directory's own list of inputs joins the session's inputs, so the check covers
    // both.
    for (UserFile& input : session.workDir.inputs())
        inputs.push_back(std::move(input));
    return outputNameRefusal(session.workDir, plannedOutputs(session.workDir, settings, session.SessionNumber),
                             inputs);
}

}  // namespace tolvar
