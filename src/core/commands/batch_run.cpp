#include "commands/batch_run.h"
#include "common/index.h"

#include "app/dir_lock.h"
#include "commands/app_state.h"
#include "commands/batch_feedback.h"
#include "commands/run_settings.h"
#include "commands/session_commands.h"
#include "commands/user_files.h"
#include "common/io_error.h"
#include "common/number_format.h"
#include "common/text_encoding.h"
#include "grids/batch_start.h"
#include "commands/prediction_run.h"
#include "mapping/map_file.h"
#include "pointdata/point_editor.h"
#include "commands/regression_run.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace tolvar {

namespace {

struct BatchFailure {
    std::string text;
};

// The column whose title is `title`, or -1 (also for an empty title).
int columnTitled(const PointDataSet& data, const std::string& title)
{
    if (title.empty())
        return -1;
    for (int c = 0; c < data.colCount(); ++c)
        if (data.cell(c, 0) == title)
            return c;
    return -1;
}

fs::path absoluteIn(const fs::path& workDir, const std::string& name)
{
    const fs::path p(name);
    return p.is_absolute() ? p : workDir / p;
}

TGridFileType outputTypeOf(const BatchRequest& request)
{
    return request.geotiffMaps ? TGridFileType::geotiff : TGridFileType::asciigrid;
}

// The output names of the request: the defaults of the MxW (with the
// extension of the output type), then --output.
PerSlot<std::string> outputNamesOf(const BatchRequest& request, const fs::path& workDir, const PerMxw<bool>& mxw)
{
    PerSlot<std::string> names;
    const std::array<OutputName, 6> defaults = defaultOutputNames(workDir.string(), mxw);
    for (int i = 0; i < kSlotCount; ++i)
        names[asIndex(i)] = withMapExtension(defaults[asIndex(i)].text, outputTypeOf(request));
    for (const auto& [key, path] : request.outputs)
        names[asIndex(key)] = absoluteIn(workDir, path).string();
    return names;
}

// Everything that can be checked before the working directory is touched:
// the point file read into the editor with its column roles, and the output
// names against the inputs. `inputs` receives the inputs of the run.
void prepareImport(const BatchRequest& request, const fs::path& workDir, PointEditor& editor,
                   PerMxw<bool>& mxw, bool& needsLibrary, std::vector<UserFile>& inputs)
{
    const fs::path pointFile = absoluteIn(workDir, request.pointFile);
    std::error_code ec;
    if (!fs::is_regular_file(pointFile, ec))
        throw BatchFailure{"the point file " + pointFile.string() + " does not exist"};
    const std::string gridsFile =
        request.gridsFile.empty() ? std::string() : absoluteIn(workDir, request.gridsFile).string();
    if (!gridsFile.empty() && !fs::is_regular_file(gridsFile, ec))
        throw BatchFailure{"the grids file " + gridsFile + " does not exist"};
    if (gridsFile.empty() && !WorkDir(workDir).fileExists(kBatchStartFileName))
        throw BatchFailure{"no grids: give --grids FILE or put wendbat.txt in the working directory"};
    // A grids file that would be refused at start-up stops the run here, before
    // the working directory is touched.
    Registry probe;
    try {
        probe.startUp();
        kikstart(gridsFile.empty() ? WorkDir(workDir).resolve(kBatchStartFileName) : fs::path(gridsFile), probe);
        needsLibrary = probe.anyLibraryGrid();
    } catch (const IoError& e) {
        throw BatchFailure{e.what()};
    }
    inputs = sessionInputs(WorkDir(workDir), probe, pointFile.string());
    if (!gridsFile.empty())
        inputs.push_back({gridsFile, "the grids file"});

    editor.open();
    editor.sourceFile = pointFile.string();
    try {
        const char delimiter = request.delimiter.value_or(bepaalsepFile(pointFile).preselectedDelimiter());
        editor.read(pointFile, delimiter, request.collapse);
    } catch (const IoError& e) {
        throw BatchFailure{e.what()};
    }
    if (request.decimalComma) {
        editor.replaceCommas();
        editor.vulboxen();
    }
    for (const auto& [role, title] : request.columns) {
        if (columnTitled(editor.data, title) < 0 && !title.empty())
            throw BatchFailure{"the point file has no column titled \"" + title + "\" (--column " +
                               kPointRoleNames[asIndex(role)] + "=" + title + ")"};
        editor.roleTexts[asIndex(role)] = title;
    }
    if (request.missingCode) {
        editor.state.missingCode = *request.missingCode;
        editor.applyMissingCode();
    }
    // The MxW that have a column; --mxw must not ask for others.
    for (Mxw m : kAllMxw) {
        const std::string& text = editor.roleTexts[asIndex(mxwRole(m))];
        const bool has = columnTitled(editor.data, text) >= 0;
        const bool wanted = request.mxw ? (*request.mxw)[m] : has;
        if (wanted && !has)
            throw BatchFailure{std::string("the point file has no ") + mxwName(m) +
                               " column: name it with --column " + mxwName(m) +
                               "=TITLE or leave it out of --mxw"};
        mxw[m] = wanted;
    }
    if (!mxw[0] && !mxw[1] && !mxw[2])
        throw BatchFailure{"the point file has no MHW, MSW or MLW column: name one with --column"};

    // Without a record that has numeric coordinates every map would be empty:
    // most often a wrong delimiter, which the editor's table would have shown.
    const int xColumn = columnTitled(editor.data, editor.roleTexts[kX]);
    const int yColumn = columnTitled(editor.data, editor.roleTexts[kY]);
    if (xColumn < 0 || yColumn < 0)
        throw BatchFailure{std::string("the point file has no ") + (xColumn < 0 ? "X" : "Y") +
                           " column: name it with --column " + (xColumn < 0 ? "X" : "Y") + "=TITLE"};
    const auto number = [](std::string cell, bool commas) {
        if (commas)
            std::replace(cell.begin(), cell.end(), ',', '.');
        return parseReal(cell).has_value();
    };
    const auto locatedRecord = [&](bool commas) {
        for (int r = 1; r < editor.data.rowCount(); ++r)
            if (number(editor.data.cell(xColumn, r), commas) && number(editor.data.cell(yColumn, r), commas))
                return true;
        return false;
    };
    if (!locatedRecord(false)) {
        const std::string columns = " (columns \"" + editor.data.cell(xColumn, 0) + "\" and \"" +
                                    editor.data.cell(yColumn, 0) + "\")";
        if (locatedRecord(true))
            throw BatchFailure{"the X and Y values of the point file are written with decimal commas" + columns +
                               ": give --decimal-comma"};
        throw BatchFailure{"no record of the point file has numeric X and Y values" + columns +
                           ": check the delimiter (--delimiter) and the column roles (--column)"};
    }

    // The maps must not overwrite an input, each other or an archive; the
    // residuals file, named after the session, is checked when it is known.
    MappingSettings planned;
    planned.mapped = mxw;
    planned.outputNames = outputNamesOf(request, workDir, mxw);
    planned.outputType = outputTypeOf(request);
    planned.noMaps = request.noMaps;
    planned.residuals = !request.noResiduals;
    planned.kriging.on = request.krige;
    const WorkDir dir(workDir);
    if (const std::string refused = outputNameRefusal(dir, plannedOutputs(dir, planned, -1), inputs); !refused.empty())
        throw BatchFailure{refused};
}

// After a failed run: where its files are, and what becomes of them.
std::string leftoverNote(const fs::path& workDir)
{
    try {
        if (!WorkDir(workDir).anyMatch("*.out"))
            return {};
    } catch (const std::exception&) {
        return {};
    }
    return "tolvar-batch: the files of this run stay in " + workDir.string() +
           "; the next run there stores them in session0 first\n";
}

int runSession(const BatchRequest& request, const fs::path& workDir, BatchFeedback& fb,
               const CanvasFactory& canvases, std::ostream& out)
{
    PointEditor editor;
    PerMxw<bool> mxw{};
    bool needsLibrary = false;
    std::vector<UserFile> inputs;
    prepareImport(request, workDir, editor, mxw, needsLibrary, inputs);

    // One program per working directory, for the whole run.
    const DirectoryLock lock = DirectoryLock::acquire(workDir, "tolvar-batch");
    if (!lock.held())
        throw BatchFailure{lock.refusal()};

    AppState state(WorkDir(workDir), fb);
    state.session.workDir.protect(inputs);
    // Without dialogs a library that does not bind ends the run, before the
    // working directory is touched; its message has been shown. So does a
    // location file whose libraries the batch may not load.
    state.grids.gridLibrary.offerManualAttach = false;
    state.grids.gridLibrary.refuseUntrusted = true;
    if (needsLibrary && (!state.grids.gridLibrary.need(state.session.workDir, fb) || !state.grids.gridLibrary.usable()))
        return 1;
    // GeoTIFF maps need the library too: refused now, not after the regressions.
    if (request.geotiffMaps && !request.noMaps) {
        state.grids.gridLibrary.need(state.session.workDir, fb);
        if (const std::string why = mapTypeRefusal(TGridFileType::geotiff, state.grids.gridLibrary); !why.empty()) {
            fb.message(why);
            return 1;
        }
    }
    startUp(state);
    if (!request.gridsFile.empty())
        kikstart(absoluteIn(workDir, request.gridsFile), state.grids.registry);

    // "Ready!" and what the main window takes over from it.
    acceptImport(state.session, editor.sourceFile, editor.ready(state.session.workDir, fb));
    const RegressionSettings settings =
        regressionSettings(mxw, !request.unweighted && weightingOffered(state.session, mxw), editor);

    int status = 0;
    const RegressionOutcome regression = runRegression(state, settings);
    if (!regression.completed) {
        status = 1;
    } else {
        const PerSlot<std::string> names = outputNamesOf(request, workDir, mxw);
        MappingChoices choices;
        choices.orderCheck = regression.orderCheckOffered && !request.noOrderCheck;
        choices.residuals = !request.noResiduals;
        choices.noMaps = request.noMaps;
        choices.sdInMxwUnits = request.sdInMxwUnits;
        choices.kriging.on = request.krige;
        choices.kriging.lagWidth = request.lagWidth;
        choices.kriging.cutoff = request.cutoff;
        choices.kriging.neighbours = request.neighbours.value_or(choices.kriging.neighbours);
        choices.outputType = outputTypeOf(request);
        const MappingSettings mapping = mappingSettings(state.models, names, choices);
        const auto fit = canvases(350, 250);
        const auto status350 = canvases(350, 350);
        const MappingOutcome mapped = runPrediction(state, mapping, *fit, *status350);
        if (!mapped.completed) {
            status = 1;
        } else if (!request.quiet) {
            if (!mapping.noMaps)
                for (Mxw m : kAllMxw)
                    if (mxw[m])
                        out << "maps: " << displayUtf8(mapping.outputNames[asIndex(valueSlot(m))]) << " "
                            << displayUtf8(mapping.outputNames[asIndex(sdSlot(m))]) << "\n";
            if (!mapped.residualFile.empty())
                out << "residuals: " << displayUtf8((workDir / mapped.residualFile).string()) << "\n";
        }
    }
    if (!request.quiet)
        out << "log: " << displayUtf8((workDir / state.session.log.fileName()).string()) << "\n";
    if (request.keep) {
        state.session.log.close();
    } else {
        // Files that could not be archived stay in the directory, named in a
        // message; the next start-up stores them.
        const ArchiveOutcome archived = closeProgram(state);
        if (!archived.complete())
            status = 2;
        if (!request.quiet && archived.made)
            out << "archive: " << displayUtf8((workDir / archived.directory).string()) << "\n";
    }
    return status;
}

}  // namespace

int runBatch(const BatchRequest& request, const fs::path& workDir, std::ostream& out,
             std::ostream& err, bool terminal, const CanvasFactory& canvases)
{
    switch (request.kind) {
    case BatchRequest::Kind::Help:
        out << batchUsage();
        return 0;
    case BatchRequest::Kind::Version:
        out << batchVersion();
        return 0;
    case BatchRequest::Kind::Error:
        err << "tolvar-batch: " << displayUtf8(request.error) << "\n(tolvar-batch --help shows the options)\n";
        return 1;
    case BatchRequest::Kind::Run:
        break;
    }
    BatchFeedback fb(err, terminal, request.quiet, request.archive);
    fb.trustLibraryPaths = request.trustLibraryPaths;
    try {
        return runSession(request, workDir, fb, canvases, out);
    } catch (const BatchFailure& f) {
        err << "tolvar-batch: " << displayUtf8(f.text) << "\n";
        return 1;
    } catch (const IoError& e) {
        err << "tolvar-batch: " << displayUtf8(e.what()) << "\n" << displayUtf8(leftoverNote(workDir));
        return 2;
    } catch (const std::exception& e) {
        // A failure of the file system or the memory that no step foresaw.
        err << "tolvar-batch: " << displayUtf8(e.what()) << "\n" << displayUtf8(leftoverNote(workDir));
        return 2;
    }
}

}  // namespace tolvar
