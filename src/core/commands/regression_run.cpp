/*
 * Runs the regression stage of a session. It logs the session header and the settings, refuses
 * point data without the needed columns, checks the grids, samples them at the points and builds
 * the model structures from the variable groups. Then, for every stratum and checked MxW, a
 * PairRun fits every structure. PairRun groups structures by the records they leave out, builds
 * one reduced design per record set, fits the jobs in parallel, selects by Cp on figures read back
 * from result lines, and writes result files only for the models it keeps, which it adds to
 * state.models. The outcome is completed only when at least one model exists.
 */
#include "commands/regression_run.h"
#include "commands/session_commands.h"
#include "commands/user_files.h"
#include "app/workflow.h"
#include "common/index.h"

#include "common/io_error.h"
#include "common/number_format.h"
#include "common/parallel.h"
#include "common/text_file.h"
#include "grids/grid_listing.h"
#include "grids/sampling.h"
#include "regression/no_regression.h"
#include "regression/regression_files.h"
#include "regression/structure_fits.h"
#include "selection/model_set.h"
#include "structures/combinations.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
// Twenty spaces that indent the detail lines under each log heading.
constexpr const char* kIndent = "                    ";
constexpr const char* kTooManyStrata = "Too many strata to make predictions";

// Local time as day-month-year hour:minute:second, used only when the settings carry no date text;
// localtime_r is the POSIX reentrant form.
std::string nowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%d-%m-%Y %H:%M:%S", &local);
    return buffer;
}

// Writes two log blocks, the data read with the user's edits and then the regression settings with
// the group of each variable; its last line opens the results block that the pair runs' log lines
// follow.
void writeSettings(AppState& state, const RegressionSettings& s, const PointColumns& columns)
{
    const std::string session = sessionText(state.session.SessionNumber);
    state.session.ADDLOG("****** " + session + " READ DATA FROM PIEZOMETER REGRESSIONS ******");
    state.session.ADDLOG("Used file  : " + s.usedFile);
    const std::string ind = kIndent;
    if (s.edits.missingCode.empty())
        state.session.ADDLOG(ind + "Missing data were marked by user in this file.");
    for (const MissingCodeApplied& applied : s.edits.missingApplied) {
        const std::string code = "code \"" + applied.code + "\"";
        // A code that matched no cell still gets its own line, so each applied code leaves at
        // least one line in the log.
        if (applied.columns.empty())
            state.session.ADDLOG(ind + "No cell held the missing-data " + code + ".");
        for (const auto& [title, count] : applied.columns)
            state.session.ADDLOG(ind + "Column " + title + ": " + std::to_string(count) +
                                 (count == 1 ? " cell" : " cells") + " with " + code + " replaced by \"missing\".");
    }
    if (s.edits.RecordsDeleted)
        state.session.ADDLOG(ind + "Lines (records) were deleted from file by user!");
    if (s.edits.RecordsAdded)
        state.session.ADDLOG(ind + "Lines (records) were added to file by user!");
    if (s.edits.ColumnsDeleted)
        state.session.ADDLOG(ind + "Columns (variables) were removed from file by user!");
    if (s.edits.ColumnsAdded)
        state.session.ADDLOG(ind + "Collumns (variables) were addded to file by user!");
    for (Mxw m : kAllMxw)
        if (columns[mxwRole(m)] >= 0)
            state.session.ADDLOG(ind + "Title column " + mxwName(m) + "   : " +
                         s.roleTexts[asIndex(mxwRole(m))]);
    for (Mxw m : kAllMxw) {
        if (columns[sdRole(m)] < 0)
            continue;
        const std::string sd = std::string("sd") + mxwName(m);
        state.session.ADDLOG(ind + "Title column " + sd + " : " + s.roleTexts[asIndex(sdRole(m))]);
        // A line is written only when exactly one of the two flags is set; with both or neither
        // set, the sd column is logged without a note.
        if (s.edits.sqrtEnabled[m] != s.edits.squareEnabled[m]) {
            if (s.edits.sqrtEnabled[m])
                state.session.ADDLOG(ind + ">> " + sd + " replaced by its square.");
            else
                state.session.ADDLOG(ind + ">> " + sd + " replaced by its square root.");
        }
    }
    if (!s.roleTexts[kSTRATA].empty())
        state.session.ADDLOG(ind + "Title column strata: " + s.roleTexts[kSTRATA]);
    else
        state.session.ADDLOG(ind + "No column with strata given.");
    state.session.ADDLOG("");

    state.session.ADDLOG("****** " + session + " SETTINGS REGRESSIONS WITH AUXILIARY DATA ******");
    for (Mxw m : kAllMxw)
        if (s.mxwChecked[m])
            state.session.ADDLOG(std::string("To predict    : ") + mxwName(m));
    state.session.ADDLOG(ind + "Regression with constant");
    state.session.ADDLOG(ind + "Type regression   : " +
                 (s.weighted ? "weighted regression" : "unweighted regression"));
    state.session.ADDLOG("");
    state.session.ADDLOG("Distribution aux.variables in groups: ");
    // Auxiliary variables are numbered from 1 to AuxVarCount; the same numbering indexes x_ and
    // the group members below.
    for (int v = 1; v <= state.grids.registry.AuxVarCount; ++v)
        state.session.ADDLOG("Aux.variable in " + state.grids.registry.labelCaption(v) + " assigned to group " +
                     std::to_string(state.grids.registry.groupOf(v)));
    state.session.ADDLOG("");
    state.session.ADDLOG("****** " + session + " RESULTS REGRESSIONS ******");
}

// The refusals of a run that cannot start; empty when it can.
std::string refusal(const RegressionSettings& s, const PointColumns& columns)
{
    if (columns[kX] < 0)
        return "The point data have no X column: assign one in the point-data editor "
               "(\"import\") and start the regression again.";
    if (columns[kY] < 0)
        return "The point data have no Y column: assign one in the point-data editor "
               "(\"import\") and start the regression again.";
    if (!s.mxwChecked[Mxw::MHW] && !s.mxwChecked[Mxw::MSW] && !s.mxwChecked[Mxw::MLW])
        return "No MxW is checked: check MHW, MSW or MLW and start the regression again.";
    for (Mxw m : kAllMxw)
        if (s.mxwChecked[m] && columns[mxwRole(m)] < 0)
            return std::string("The point data have no ") + mxwName(m) +
                   " column: assign one in the point-data editor (\"import\") or uncheck " +
                   mxwName(m) + ".";
    return {};
}

// Built once per run and shared read-only by every PairRun; it refers to the sample set, so that
// set must outlive the pair runs. stratumKey is indexed by point.
struct RunContext {
    const SampleSet& table;
    const PointColumns& columns;
    int strataColumn;
    std::vector<int> xColumns, yColumns;
    std::vector<std::string> stratumKey;  // per point, blanks removed
};

// The coordinate columns as X1, Y1, X2, Y2, ...; pairs that do not exist are skipped.
std::vector<int> coordinateColumns(const RunContext& ctx)
{
    // Columns are interleaved by position: X columns {3, 5} and Y columns {4} give {3, 4, 5}.
    std::vector<int> xyCols;
    for (std::size_t i = 0; i < std::max(ctx.xColumns.size(), ctx.yColumns.size()); ++i) {
        if (i < ctx.xColumns.size())
            xyCols.push_back(ctx.xColumns[i]);
        if (i < ctx.yColumns.size())
            xyCols.push_back(ctx.yColumns[i]);
    }
    return xyCols;
}

// Each cell is followed by one space, so the line ends with a space.
std::string cellsLine(const SampleSet& table, const std::vector<int>& columns, int row)
{
    std::string line;
    for (int c : columns) {
        line += table.cell(c, row);
        line += ' ';
    }
    return line;
}

std::vector<std::string> variableNames(const ModelStructure& structure, const Registry& registry)
{
    std::vector<std::string> names;
    for (const StructureMember& member : structure.members())
        names.push_back(variableName(registry.labelCaption(member.variable)));
    return names;
}

// Names a and b, stratum 2, MHW, weighted give "from: a + b to: MHW (area:2, weighted)".
std::string studyTitle(const std::vector<std::string>& names, const std::string& stratum, Mxw mxw,
                       bool weighted)
{
    std::string title = "from: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            title += " + ";
        title += names[i];
    }
    title += std::string(" to: ") + mxwName(mxw) + " (area:" + stratum + ", " +
             (weighted ? "weighted)" : "unweighted)");
    return title;
}

// One cell of a used column as the regression takes it.
struct CellValue {
    double value = 0.0;
    SampleKind kind = SampleKind::notANumber;
    bool missing() const { return kind == SampleKind::missing; }
    bool number() const { return kind == SampleKind::number; }
};

// The kind decides whether the value counts; a cell that is not a number carries a value the
// design never reads.
CellValue cellValue(const SampleColumn& column, int point)
{
    return {column.number(point), column.kind(point)};
}

// Every regression of one stratum and MxW, fitted in memory: selection runs
// on their figures, the models it keeps are the pair's in the model set, and
// only their result files are written.
class PairRun {
public:
    // sdCol_ is -1 when unweighted, so the sd column then neither drops points in prepare nor
    // enters the design.
    PairRun(AppState& state, const RunContext& ctx, const std::vector<ModelStructure>& structures,
            const std::string& stratum, Mxw mxw, bool weighted)
        : state_(state), ctx_(ctx), structures_(structures), stratum_(stratum), mxw_(mxw),
          weighted_(weighted), V_(state.grids.registry.AuxVarCount),
          mxwCol_(ctx.columns[mxwRole(mxw)]), sdCol_(weighted ? ctx.columns[sdRole(mxw)] : -1)
    {
    }

    // Adds the regressions it handles (run or skipped) to `done`; the pair's
    // models go into the session's model set.
    void run(long long& done, long long total, const Stage& progressText);

private:
    // One structure fitted on one stratum and MxW; skipped and design are fixed in prepare, fit
    // and figures in fit.
    struct Job {
        const ModelStructure* structure = nullptr;
        std::vector<int> vars;
        int count = 0;          // records
        int set = -1;           // index into sets_: which records
        int design = -1;        // index into designs_, -1 when a used cell is not a number
        bool skipped = false;   // too few records
        StructureFit fit;
        std::string dataName;   // the regression file name (".dat"), as the texts name it
        std::string fileName;   // the result file name
        std::vector<std::string> names;  // of its variables
        ModelFigures figures;
    };

    void prepare();
    void fit(Job& job) const;
    FittedModel model(const Job& job, std::string& text) const;

    AppState& state_;
    const RunContext& ctx_;
    const std::vector<ModelStructure>& structures_;
    std::string stratum_;
    Mxw mxw_;
    bool weighted_;
    int V_;
    int mxwCol_, sdCol_;

    // y_, s_ and each row of x_ run parallel to base_; a base position b means point base_[b] of
    // the table.
    std::vector<int> base_;                             // points of the stratum
    std::vector<CellValue> y_, s_;                      // per base record
    std::vector<std::vector<CellValue>> x_;             // [v][base record]
    std::vector<std::vector<int>> missingOf_;           // [v]: base positions
    // The records of one or more structures (base positions) and their design.
    struct RecordSet {
        std::vector<int> positions;
        std::vector<bool> plain;  // [0] the MxW (and sd), [v] the variables: numbers on every record
        int design = -1;
        std::vector<std::string> xy;  // coordinate lines, heads first
    };
    std::vector<RecordSet> sets_;
    std::vector<std::shared_ptr<const ReducedDesign>> designs_;
    std::vector<int> rowsOf(const Job& job) const;
    std::vector<Job> jobs_;
};

// Fills the per-point values, then builds a job for each structure. A point takes part when it
// lies in the stratum and its MxW, stratum and sd cells are not missing. Auxiliary variable v is
// read from column strataColumn + v; a column beyond the table reads as the number 0.
void PairRun::prepare()
{
    const SampleSet& table = ctx_.table;
    const auto missingAt = [&](int c, int p) {
        return c >= 0 && c < table.colCount() && table.column(c).isMissing(p);
    };
    for (int p = 0; p < table.NoXY; ++p) {
        if (ctx_.stratumKey[asIndex(p)] != stratum_)
            continue;
        if (missingAt(mxwCol_, p) || missingAt(ctx_.strataColumn, p) || missingAt(sdCol_, p))
            continue;
        base_.push_back(p);
        y_.push_back(cellValue(table.column(mxwCol_), p));
        s_.push_back(sdCol_ >= 0 ? cellValue(table.column(sdCol_), p) : CellValue{0.0, SampleKind::number});
    }
    x_.assign(asIndex(V_ + 1), {});
    missingOf_.assign(asIndex(V_ + 1), {});
    for (int v = 1; v <= V_; ++v) {
        const int c = ctx_.strataColumn + v;
        for (std::size_t b = 0; b < base_.size(); ++b) {
            const CellValue cell = c < table.colCount() ? cellValue(table.column(c), base_[b])
                                                        : CellValue{0.0, SampleKind::number};
            if (cell.missing())
                missingOf_[asIndex(v)].push_back(static_cast<int>(b));
            x_[asIndex(v)].push_back(cell);
        }
    }

    // The key is the sorted, deduplicated list of left-out positions, so two structures whose
    // variables miss the same records get the same set.
    std::map<std::vector<int>, int> designOf;  // left-out base positions -> record set
    jobs_.resize(structures_.size());
    for (std::size_t j = 0; j < structures_.size(); ++j) {
        Job& job = jobs_[j];
        job.structure = &structures_[j];
        const std::string base = regressionBaseName(stratum_, mxwName(mxw_), *job.structure, weighted_);
        job.dataName = base + ".dat";
        job.fileName = base + ".out";
        std::vector<int> out;
        for (const StructureMember& member : job.structure->members()) {
            job.vars.push_back(member.variable);
            if (member.variable >= 1 && member.variable <= V_)
                out.insert(out.end(), missingOf_[asIndex(member.variable)].begin(),
                           missingOf_[asIndex(member.variable)].end());
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        const int k = static_cast<int>(job.vars.size());
        // A structure with k variables needs more records than k plus the constant: with 2
        // variables, 3 records skip it and 4 fit it.
        job.count = static_cast<int>(base_.size() - out.size());
        if (!(1 + k < job.count)) {
            job.skipped = true;
            continue;
        }
        auto found = designOf.find(out);
        if (found == designOf.end()) {
            RecordSet set;
            for (std::size_t b = 0, o = 0; b < base_.size(); ++b) {
                if (o < out.size() && out[o] == static_cast<int>(b)) {
                    ++o;
                    continue;
                }
                set.positions.push_back(static_cast<int>(b));
            }
            // Which columns hold numbers on every record of the set.
            set.plain.assign(asIndex(V_ + 1), true);
            for (int p : set.positions) {
                set.plain[0] = set.plain[0] && y_[asIndex(p)].number() && (sdCol_ < 0 || s_[asIndex(p)].number());
                for (int v = 1; v <= V_; ++v)
                    set.plain[asIndex(v)] = set.plain[asIndex(v)] && x_[asIndex(v)][asIndex(p)].number();
            }
            found = designOf.emplace(out, static_cast<int>(sets_.size())).first;
            sets_.push_back(std::move(set));
        }
        job.set = found->second;
        RecordSet& set = sets_[asIndex(job.set)];
        // A job whose set has a non-number in a column it uses keeps design -1, which run turns
        // into an error.
        bool plain = set.plain[0];
        for (int v : job.vars)
            plain = plain && v >= 1 && v <= V_ && set.plain[asIndex(v)];
        if (!plain)
            continue;
        if (set.design >= 0) {
            job.design = set.design;
            continue;
        }
        // The variables a structure on these records may use are those with a
        // value on every one of them; the others enter the design as zeros.
        std::vector<std::vector<double>> x(asIndex(V_ + 1));
        std::vector<double> y, s;
        for (int p : set.positions) {
            y.push_back(y_[asIndex(p)].value);
            s.push_back(s_[asIndex(p)].value);
            for (int v = 1; v <= V_; ++v)
                x[asIndex(v)].push_back(x_[asIndex(v)][asIndex(p)].number() ? x_[asIndex(v)][asIndex(p)].value : 0.0);
        }
        // The design is built once per record set; later jobs on the same set take its index
        // above.
        set.design = job.design = static_cast<int>(designs_.size());
        designs_.push_back(std::make_shared<const ReducedDesign>(std::move(x), std::move(y), s, weighted_));
    }
}

// Converts the set's base positions back to point indices of the table.
std::vector<int> PairRun::rowsOf(const Job& job) const
{
    std::vector<int> rows;
    for (int p : sets_[asIndex(job.set)].positions)
        rows.push_back(base_[asIndex(p)]);
    return rows;
}

// A nonzero status leaves names and figures empty, and run then keeps the job out of selection.
void PairRun::fit(Job& job) const
{
    job.fit = fitStructure(*designs_[asIndex(job.design)], job.vars);
    if (job.fit.status != 0)
        return;
    // Selection decides on the figures as the result file prints them and
    // reads them back, so the choice is the one the files would give.
    job.names = variableNames(*job.structure, state_.grids.registry);
    std::vector<std::string> lines =
        resultHeaderLines(job.dataName, studyTitle(job.names, stratum_, mxw_, weighted_), job.names, mxwName(mxw_));
    lines.push_back(observationsLine(designs_[asIndex(job.design)]->observations()));
    lines.push_back(residualErrorLine(job.fit.Vr));
    const ResultFigures f = readResultFigures(lines);
    job.figures = {job.fileName, job.structure->size(), f.p, f.N, f.s};
}

// The text uses the set's coordinate lines, so run must fill set.xy before calling this.
FittedModel PairRun::model(const Job& job, std::string& text) const
{
    const std::shared_ptr<const ReducedDesign>& design = designs_[asIndex(job.design)];
    ResultContent content = structureResult(*design, job.vars, job.fit);
    content.studyName = studyTitle(job.names, stratum_, mxw_, weighted_);
    content.names = job.names;
    content.yName = mxwName(mxw_);
    const std::vector<std::string> head = resultHead(job.dataName, content);
    text = resultText(head, content, sets_[asIndex(job.set)].xy);
    return fittedModel(*job.structure, stratum_, mxw_, weighted_, design, job.fit, content.studyName, job.names,
                       head);
}

void PairRun::run(long long& done, long long total, const Stage& progressText)
{
    Feedback& fb = state_.session.fb();
    prepare();
    for (const Job& job : jobs_)
        if (job.skipped)
            state_.session.ADDLOG("No regression on " + job.dataName + (mxw_ == Mxw::MHW ? " (too few datapoints)." : " (too few data points)."));

    // A record set whose used cell is not a number cannot be fitted: the run
    // stops there, in list order, as the reader of its data file would stop it.
    // (The run refuses such cells before it starts; this is the last guard.)
    const WorkDir& dir = state_.session.workDir;
    // This check comes after the skipped-job lines are logged and before any fitting.
    for (const Job& job : jobs_)
        if (!job.skipped && job.design < 0)
            throw IoError((dir.path() / job.dataName).string(), "Invalid numeric format");

    const long long before = done;
    ProgressThrottle progress(fb, static_cast<double>(total), progressText);
    // Each call writes only its own job and reads the shared designs, so jobs can be fitted in
    // parallel; the second callback reports progress relative to done on entry.
    parallelFor(
        jobs_.size(),
        [&](std::size_t j) {
            if (!jobs_[j].skipped)
                fit(jobs_[j]);
        },
        [&](std::size_t sofar) {
            done = before + static_cast<long long>(sofar);
            progress.update(static_cast<double>(done));
        });

    // Selection, once, on the figures of every fit.
    std::vector<const Job*> fitted;
    std::vector<ModelFigures> figures;
    for (const Job& job : jobs_)
        if (!job.skipped && job.fit.status == 0) {
            fitted.push_back(&job);
            figures.push_back(job.figures);
        }
    PairModels pair;
    pair.stratum = stratum_;
    pair.mxw = mxw_;
    // selection.best indexes fitted; it is renumbered among the survivors. With 5 fitted, kept {0,
    // 2, 4} and best 2, the pair's best is 1.
    const CpSelection selection = selectByCp(figures, state_.models.groupCount);
    std::vector<const Job*> survivors;
    // Holds the skipped, the failed and the dropped models, so that no file of theirs survives in
    // the directory.
    std::set<std::string> noResult;  // a result of this name would be a stale one
    for (const Job& job : jobs_)
        if (job.skipped || job.fit.status != 0)
            noResult.insert(job.fileName);
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        if (selection.kept[i]) {
            if (selection.best == i)
                pair.selection.best = survivors.size();
            survivors.push_back(fitted[i]);
            pair.cp.push_back(selection.cp[i]);
        } else {
            noResult.insert(fitted[i]->fileName);
        }
    }
    pair.selection.candidateLines = selection.candidateLines;
    pair.selection.shortlistLines = selection.shortlistLines;
    pair.selection.bestCp = selection.bestCp;
    pair.selection.cp = pair.cp;
    pair.selection.kept.assign(survivors.size(), true);

    // A result file left by an earlier run under the name of a model that has
    // none now would pass for one of this run: it goes.
    for (const std::string& name : dir.list("*.out"))
        if (noResult.count(name))
            dir.removeFile(name);
    showSelection(dir, pair, fb);

    // The coordinates of a record set serve every survivor on it.
    const std::vector<int> xyCols = coordinateColumns(ctx_);
    // The first line is the title row 0; a point p is on table row p + 1, because its row 0 holds
    // the titles.
    for (const Job* job : survivors) {
        RecordSet& set = sets_[asIndex(job->set)];
        if (!set.xy.empty())
            continue;
        set.xy.push_back(cellsLine(ctx_.table, xyCols, 0));
        for (int p : rowsOf(*job))
            set.xy.push_back(cellsLine(ctx_.table, xyCols, p + 1));
    }
    pair.candidates.resize(survivors.size());
    // Each call fills its own candidate slot and its own file; the sets' coordinate lines were
    // built above, so sets_ is only read here.
    parallelFor(survivors.size(), [&](std::size_t i) {
        std::string text;
        pair.candidates[i] = model(*survivors[i], text);
        writeTextFile(dir.path() / survivors[i]->fileName, text);
    });
    state_.models.add(std::move(pair));
}

}  // namespace

std::string sessionText(int sessionNumber)
{
    return "Session " + integerText(sessionNumber, 2);
}

// Keeps what follows the last slash or backslash: "grids\\dem.asc" gives "dem.asc", and a caption
// without either comes back whole.
std::string variableName(const std::string& labelCaption)
{
    const auto cut = labelCaption.find_last_of("\\/");
    return cut == std::string::npos ? labelCaption : labelCaption.substr(cut + 1);
}

// Returns early, with completed false, on a column refusal, on grids that do not fit, when no
// regression is possible or when no model results.
RegressionOutcome runRegression(AppState& state, const RegressionSettings& settings)
{
    RegressionOutcome outcome;
    Feedback& fb = state.session.fb();
    const WorkDir& dir = state.session.workDir;
    protectSessionInputs(state);
    // The models of an earlier run of the session go: its result files no
    // longer take part in any selection.
    state.models.start(settings.mxwChecked, settings.weighted);

    // The points of an earlier run go; what this run samples replaces them.
    state.samples.clearPoints();
    fb.progress(0, 100, Stage{"regressions"});
    state.session.setMilestone(Mijlpaal::na_instellen);
    int checkedCount = 0;
    // The number of checked MxW, one factor of the regression total below.
    for (bool c : settings.mxwChecked)
        checkedCount += c;
    outcome.orderCheckOffered = Workflow::orderCheckOffered(settings.mxwChecked);

    const std::string session = sessionText(state.session.SessionNumber);
    state.session.ADDLOG("***************************");
    state.session.ADDLOG("****** NEW SESSION ******");
    state.session.ADDLOG("******** " + session + " ********");
    state.session.ADDLOG("*** " + (settings.dateTimeText.empty() ? nowText() : settings.dateTimeText) +
                 " ***");
    state.session.ADDLOG("***************************");
    state.session.ADDLOG("");
    for (const std::string& line : inputGridLines(dir, state.grids.registry))
        state.session.ADDLOG(line);
    state.session.ADDLOG("");

    // Column roles are read before the settings are logged, so a refused run leaves only the
    // header and the grid lines in the log.
    const PointColumns columns = readTempTxt(dir);
    if (const std::string why = refusal(settings, columns); !why.empty()) {
        fb.message(why);
        return outcome;
    }
    writeSettings(state, settings, columns);

    // Grid checks, sampling and structures.
    const bool gridsFit = checkGrids(dir, state.grids.registry, state.grids.GridProps, state.grids.GroupMembership, fb,
                                     &state.grids.gridLibrary, &state.grids.gridSystems);
    logLibraryReport(state.session, state.grids);
    if (!gridsFit)
        return outcome;
    for (const std::string& line : state.grids.gridSystems.logLines)
        state.session.ADDLOG(line);
    SampleSet& sampling = state.samples;
    // Points are placed against the lower-left corner and cell size of grid 0.
    SORTXY(dir, columns, state.grids.GridProps[0][kXll], state.grids.GridProps[0][kYll], state.grids.GridProps[0][kCellsize],
           sampling);
    sampleGrids(dir, state.grids.registry, state.grids.GridProps, sampling, fb, &state.grids.gridLibrary);
    // The imported points are used up once sampled; until then a run that
    // stopped can be started again from them.
    dir.removeScratch("temp.csv", false);
    dir.removeScratch("temp.txt", false);
    outcome.sampled = true;

    // Indexed by group from 1 to GroupCount, slot 0 stays empty; a variable with a group outside
    // that range belongs to none.
    GroupMembers members(asIndex(state.grids.registry.GroupCount + 1));
    for (int v = 1; v <= state.grids.registry.AuxVarCount; ++v) {
        const int g = state.grids.registry.groupOf(v);
        if (g >= 1 && g <= state.grids.registry.GroupCount)
            members[asIndex(g)].push_back(v);
    }
    state.models.structures = permutaties(dir, members);
    state.models.groupCount = state.grids.registry.GroupCount;

    auto& strata = sampling.StrataCodes;
    // std::unique drops only adjacent duplicates, so a code repeats here when its copies are not
    // next to each other.
    strata.erase(std::unique(strata.begin(), strata.end()), strata.end());
    // More than 500 strata give a message and a log warning, but the run goes on.
    if (strata.size() > 500) {
        fb.message(kTooManyStrata);
        state.session.ADDLOG(std::string("Warning: ") + kTooManyStrata);
    }

    if (const std::string why = whyNoRegression(sampling, settings.mxwChecked, settings.weighted); !why.empty()) {
        reportNoRegression(state.session, why);
        return outcome;
    }

    // Checked MxW times strata times structures: 2 MxW, 3 strata and 15 structures give 90.
    const long long total = static_cast<long long>(checkedCount) *
                            static_cast<long long>(strata.size()) *
                            static_cast<long long>(state.models.structures.size());
    const Stage progressText{"van " + std::to_string(total) + " regressions"};
    fb.busy(true);
    state.session.ADDLOG(std::to_string(total) + " Regressions are done.");
    state.session.ADDLOG("Below an overview of regression that were NOT done:");
    fb.progress(0, 100, progressText);

    // Up to 10 columns each whose title contains X or x, or Y or y, serve as coordinate columns; a
    // title with both counts for both.
    RunContext ctx{sampling, sampling.roles, sampling.FirstSampledColumn, {}, {}, {}};
    for (int c = 0; c < sampling.colCount(); ++c) {
        const std::string& title = sampling.column(c).title();
        if (title.find_first_of("Xx") != std::string::npos && ctx.xColumns.size() < 10)
            ctx.xColumns.push_back(c);
        if (title.find_first_of("Yy") != std::string::npos && ctx.yColumns.size() < 10)
            ctx.yColumns.push_back(c);
    }
    // Keys are made with the same toskim2 as the loop's stratum, so prepare compares like with
    // like.
    ctx.stratumKey.resize(asIndex(sampling.NoXY));
    for (int p = 0; p < sampling.NoXY; ++p)
        ctx.stratumKey[asIndex(p)] = toskim2(sampling.column(ctx.strataColumn).text(p));

    long long done = 0;
    for (const std::string& stratumText : strata) {
        const std::string stratum = toskim2(stratumText);
        for (Mxw m : kAllMxw) {
            if (!settings.mxwChecked[m])
                continue;
            fb.busy(true);
            fb.statusText(std::string("Doing regressions ") + mxwName(m) + " in stratum " +
                          stratum);
            // A temporary per pair: its structures and context are borrowed, and only the models
            // it adds to state.models outlast it.
            PairRun(state, ctx, state.models.structures, stratum, m, settings.weighted)
                .run(done, total, progressText);
            fb.progress(static_cast<double>(done), static_cast<double>(total), progressText);
        }
    }

    fb.busy(false);
    // Without a single model there is nothing to inspect or map: say why and
    // leave the run open to a corrected import.
    if (!state.models.any()) {
        reportNoRegression(state.session, std::string(kNoRegressionDone) + kTooFewEverywhere);
        return outcome;
    }
    state.session.setMilestone(Mijlpaal::na_uitvoeren);
    // The maps go to the working directory, where the closure archives them.
    outcome.outputNames = defaultOutputNames(dir.path().string(), settings.mxwChecked);
    fb.idle();
    outcome.completed = true;
    // done holds the count the pair runs reported to progress, skipped regressions included.
    outcome.regressionsDone = done;
    return outcome;
}

}  // namespace tolvar
