/*
 * Turns a regression result into what the results tab shows: a 21-by-4 text table and a
 * scatterplot of observed against predicted values, plus log lines and a milestone. The ticks of a
 * ResultChoice name a structure, which structureOf and resultFileNameOf turn into a result file
 * name. showResult looks that model up in the ModelSet, cuts values from fixed columns of its
 * printed lines into the table, then draws and saves the plot. showBestResult ticks the best
 * structure of a stratum-MxW pair and goes through showResult in best mode. CheckBox1Click unticks
 * the other variables of a group when one of its boxes is newly ticked.
 */
#include "presentation/result_display.h"

#include "common/index.h"
#include "common/number_format.h"
#include "common/text_file.h"
#include "regression/regression_files.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace tolvar {

namespace {
constexpr const char* kTooPoor =
    "The regression results is too poor, or:\r\npossibly the regression is not performed because "
    "of \r\ntoo few data points.";
constexpr const char* kTwoInOneGroup =
    "The ticked structure has more than one variable in a group: a model takes at most one variable "
    "per group.";
constexpr const char* kNotInRun = "This structure was not part of the run: no regression was done for it.";
constexpr const char* kMissing = "missing";

// Columns are 1-based and inclusive, as in the printed file: cut("abcdef", 2, 4) gives "bcd". A
// start before 1 or past the end gives an empty text, and substr stops at the line's end, so a
// short line yields only what it has.
std::string cut(const std::string& line, std::size_t first, std::size_t last)
{
    if (first < 1 || first > line.size())
        return {};
    return line.substr(first - 1, last - first + 1);
}

// A value cut from a line of the result file; a line that holds "missing"
// (a line the file lacks, or a value it could not give) shows the word whole.
std::string valueAt(const std::string& line, std::size_t first, std::size_t last)
{
    if (line.find(kMissing) != std::string::npos)
        return kMissing;
    return toskim(cut(line, first, last));
}

// Why the ticked structure has no result file.
const char* whyNotFound(const ResultChoice& choice, const std::vector<ModelStructure>& structures)
{
    // Ticks are counted per group, only within the registry's group and variable counts. This
    // check comes before the structure is sought among the run's structures, so a group with two
    // ticks is never reported as not in the run.
    for (int g = 1; g <= choice.groupCount; ++g) {
        int ticks = 0;
        for (int v = 1; v <= choice.auxVarCount; ++v)
            ticks += choice.ticked[asIndex(v)][asIndex(g)];
        if (ticks > 1)
            return kTwoInOneGroup;
    }
    if (std::find(structures.begin(), structures.end(), structureOf(choice)) == structures.end())
        return kNotInRun;
    return kTooPoor;
}

// Draws the two strokes of an arrow head, each from the tip out to one of the two given points.
void arrowHead(Canvas& canvas, int tipX, int tipY, int x1, int y1, int x2, int y2)
{
    canvas.line(tipX, tipY, x1, y1);
    canvas.line(tipX, tipY, x2, y2);
}
}  // namespace

// Clears every cell, then lays out the fixed labels. Rows 0 to 3 hold n, SQRT(MSres), r2 and
// r2-adj with "missing" in column 1, and row 4 heads the coefficient columns. Row 5 is the
// intercept and rows 6 to 20 hold one coefficient per group 1 to 15, all "missing" until
// showResult fills them. Columns 2 and 3 of rows 0 to 3 stay empty.
void BLANKSTRGRDFIT(ResultTable& table)
{
    for (auto& row : table)
        row.fill(std::string());
    const char* labels[] = {"n", "SQRT(MSres)", "r2", "r2-adj"};
    for (int r = 0; r < 4; ++r) {
        table[asIndex(r)][0] = labels[r];
        table[asIndex(r)][1] = "missing";
    }
    table[4] = {"Mallow's Cp", "nb", "Std=", "t-Student="};
    table[5] = {"Intercept", "missing", "missing", "missing"};
    for (int g = 1; g <= 15; ++g)
        table[asIndex(5 + g)] = {"coeff. (group" + std::to_string(g) + ")", "missing", "missing", "missing"};
}

// Example: "  0.8734521" loses its blanks and keeps 8 characters, "0.873452"; a shorter text comes
// back whole.
std::string toskim(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '=')
            out += c;
    return out.substr(0, 8);
}

// Both bounds are inclusive: 24 and 326 pass, 23 and 327 do not. drawScatterplot uses it to drop
// grid cells and axis labels that fall outside.
bool binnen(int x1, int y1)
{
    return x1 >= 24 && x1 <= 326 && y1 >= 24 && y1 <= 326;
}

// Far beyond the picture on either side; keeps 24 + x and 224 - y in range.
constexpr int kFarOff = 1'000'000'000;

// Maps lo to pixel 24 and hi to 224 linearly: with lo = -100 and hi = 100, w = 0 gives 24 + 100 =
// 124. The clamp keeps the int addition from overflowing for values far outside the range. Any
// range from plotRange has hi - lo of at least 50.
int PlotRange::px(double w) const
{
    return 24 + std::clamp(roundToInt(200.0 * (w - lo) / (hi - lo)), -kFarOff, kFarOff);
}

// Same scale as px, flipped because pixel rows grow downward: lo lands on row 224 and hi on row
// 24, so px and py of one value lie on the diagonal from (24, 224) to (224, 24).
int PlotRange::py(double w) const
{
    return 224 - std::clamp(roundToInt(200.0 * (w - lo) / (hi - lo)), -kFarOff, kFarOff);
}

PlotRange plotRange(const std::vector<Observation>& observations)
{
    // Any value overtakes these starting extremes; with no observations they are reset to 0 below,
    // which gives the range 0 to 50.
    double hi = -10000.0, lo = 10000.0;
    for (const Observation& o : observations)
        for (double v : {o.observed, o.predicted}) {
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
    // Zero is forced into the range so that the axes through zero fall inside it.
    if (hi < 0)
        hi = 0;
    if (lo > 0)
        lo = 0;
    // Values no file of depths holds; the bounds stay whole numbers of 50.
    constexpr double kFarthest = 1e15;
    const auto l = roundToInteger(std::max(lo, -kFarthest));
    const auto h = roundToInteger(std::min(hi, kFarthest));
    PlotRange range;
    // Integer division truncates toward zero, so a negative bound steps down one more 50: lo = -73
    // gives l / 50 = -1 and a bound of -100, while hi = 412 gives 50 * 9 = 450. Exact multiples
    // still get a margin: hi = 400 gives 450 and lo = -100 gives -150.
    range.lo = static_cast<double>(lo < 0 ? 50 * (l / 50 - 1) : 50 * (l / 50));
    range.hi = static_cast<double>(50 * (h / 50 + 1));
    return range;
}

std::vector<std::string> titleLines(const std::string& name)
{
    if (name.size() <= 50)
        return {name};
    std::vector<std::string> lines;
    std::string first;
    // The first line ends after the last '-' at index 39 to 49. Without such a '-' the first line
    // is empty and the loop below breaks the whole name.
    for (std::size_t i = 39; i < 50 && i < name.size(); ++i)
        if (name[i] == '-')
            first = name.substr(0, i + 1);
    lines.push_back(first);
    std::string rest = name.substr(first.size());
    // Each following line ends after the last '-' among the next 10 characters, or takes all that
    // is left when there is none. A rest of "g05h01-g06h02.out" gives "g05h01-" and then
    // "g06h02.out".
    while (!rest.empty()) {
        std::size_t take = 0;
        for (std::size_t i = 0; i < 10 && i < rest.size(); ++i)
            if (rest[i] == '-')
                take = i + 1;
        if (take == 0)
            take = rest.size();
        lines.push_back(rest.substr(0, take));
        rest.erase(0, take);
    }
    return lines;
}

// Paints a white page with a one-pixel black border over the whole picture. It clears the canvas
// before a plot and when no result is shown.
void blankimgFIT(Canvas& canvas)
{
    canvas.setPen(colors::kBlack, 1);
    canvas.setBrush(colors::kWhite);
    canvas.rectangle(1, 1, kPlotWidth, kPlotHeight);
}

void drawScatterplot(Canvas& canvas, const std::string& title,
                     const std::vector<Observation>& observations)
{
    // Both axes share one range, so the diagonal is where predicted equals observed.
    const PlotRange range = plotRange(observations);
    blankimgFIT(canvas);
    canvas.setPen(colors::kSilver, 1);
    canvas.setBrush(colors::kWhite);
    // Draws silver grid cells every 25 units from -500 to 525. A cell is drawn only when both of
    // its corners pass binnen. The range bounds are multiples of 50, so the cells line up with
    // them.
    for (int i = -20; i <= 20; ++i)
        for (int j = -20; j <= 20; ++j) {
            const int x1 = range.px(25.0 * i), y1 = range.py(25.0 * j);
            const int x2 = range.px(25.0 * (i + 1)), y2 = range.py(25.0 * (j + 1));
            if (binnen(x1, y1) && binnen(x2, y2))
                canvas.rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                 std::max(y1, y2));
        }
    // The 1:1 line, from (lo, lo) to (hi, hi).
    canvas.line(24, 224, 224, 24);

    canvas.setPen(colors::kBlack, 2);
    // Thick black axes through zero, then the top and right edges of the frame.
    canvas.line(25, range.py(0), 225, range.py(0));
    canvas.line(range.px(0), 25, range.px(0), 225);
    canvas.line(225, 25, 225, 225);
    canvas.line(25, 25, 225, 25);

    canvas.setFont(FontStyle{});
    // Labels every 50 units on both axes, leaving out a label whose 20-pixel box around its tick
    // leaves the binnen square. Horizontal labels sit under the plot at row 226; vertical ones are
    // right-aligned to x = 250.
    for (int i = -20; i <= 20; ++i) {
        const double w = 50.0 * i;
        const int x = range.px(w), y = range.py(w);
        if (!(binnen(x - 10, y - 10) && binnen(x + 10, y + 10)))
            continue;
        const std::string text = std::to_string(50 * i);
        const int tw = canvas.textWidth(text), th = canvas.textHeight(text);
        canvas.text(x - tw / 2, 226, text);
        canvas.text(250 - tw, y - th / 2, text);
    }

    canvas.setPen(colors::kBlack, 1);
    canvas.setBrush(colors::kBlack);
    // Observed runs along x and predicted along y, so a perfect model puts every point on the
    // diagonal.
    for (const Observation& o : observations) {
        const int x = range.px(o.observed), y = range.py(o.predicted);
        canvas.fillRect(x, y, x + 2, y + 2);
    }

    canvas.setBrush(colors::kWhite);
    canvas.setPen(colors::kBlack, 1);
    canvas.setFont(FontStyle{8, true, false, colors::kBlack});
    const std::vector<std::string> lines = titleLines(title);
    // A broken title is right-aligned against x = 349, at 15 pixels per line from the top.
    if (lines.size() == 1) {
        canvas.text(1, 1, lines.front());
    } else {
        for (std::size_t i = 0; i < lines.size(); ++i)
            canvas.text(349 - canvas.textWidth(lines[i]), 15 * static_cast<int>(i), lines[i]);
    }

    canvas.setFont(FontStyle{8, false, true, colors::kRed});
    canvas.setPen(colors::kRed, 1);
    // "Meting" is centred on top with an arrow pointing right toward it, marking the horizontal
    // axis of observed values. "Voorspelling" at the left gets an upward arrow at x = 6 for the
    // vertical axis.
    const std::string meting = "Meting";
    int w2 = canvas.textWidth(meting) / 2, h2 = canvas.textHeight(meting) / 2;
    canvas.text(125 - canvas.textWidth(meting) / 2, 12, meting);
    const int tipX = 125 - w2 - 5, y = 12 + h2;
    canvas.line(125 - w2 - 40, y, tipX, y);
    arrowHead(canvas, tipX, y, 125 - w2 - 10, y - 5, 125 - w2 - 10, y + 5);

    const std::string voorspelling = "Voorspelling";
    h2 = canvas.textHeight(voorspelling) / 2;
    canvas.text(1, 125 - h2, voorspelling);
    const int tipY = 125 - h2 - 45;
    canvas.line(6, 125 - h2 - 10, 6, tipY);
    arrowHead(canvas, 6, tipY, 1, 125 - h2 - 40, 11, 125 - h2 - 40);
    // Font and pen go back to their defaults so later drawing starts plain.
    canvas.setFont(FontStyle{});
    canvas.setPen(colors::kBlack, 1);
}

// Members are collected group by group and only within the registry's counts: ticks [3][1] and
// [7][2] give the members (1, 3) and (2, 7) in that order.
ModelStructure structureOf(const ResultChoice& choice)
{
    std::vector<StructureMember> members;
    for (int g = 1; g <= choice.groupCount; ++g)
        for (int v = 1; v <= choice.auxVarCount; ++v)
            if (choice.ticked[asIndex(v)][asIndex(g)])
                members.push_back({g, v});
    return ModelStructure(std::move(members));
}

std::string resultFileNameOf(const ResultChoice& choice)
{
    // showResult relies on the ".out" suffix: it strips these four characters to name the picture.
    return regressionBaseName(choice.stratumText, choice.mxw, structureOf(choice), choice.weighted) + ".out";
}

DisplayOutcome showResult(Session& state, const ModelSet& models, const ResultChoice& choice, Canvas& canvas,
                          bool bestMode, double cp)
{
    DisplayOutcome out;
    // The banner goes into the log once; after that the log remembers it, so later results add
    // only their own lines.
    if (!state.log.resultBannerWritten()) {
        state.ADDLOG("");
        state.ADDLOG("****** " + std::to_string(state.SessionNumber) +
                     " PRESENTED REGRESSION RESULTS ******");
        state.log.markResultBannerWritten();
    }
    // Blanked first, so a result that is not found leaves the labelled empty table and a blank
    // picture.
    BLANKSTRGRDFIT(out.table);
    blankimgFIT(canvas);
    out.fileName = resultFileNameOf(choice);
    const std::string& name = out.fileName;

    // Runs on both the not-found and the found path. It moves the milestone to na_rapporteren
    // unless it is na_voorspellen, which is kept, and passes it to setMilestone either way.
    auto finish = [&]() {
        if (state.milestone != Mijlpaal::na_voorspellen)
            state.milestone = Mijlpaal::na_rapporteren;
        state.setMilestone(state.milestone);
    };

    const std::optional<Mxw> mxw = parseMxw(choice.mxw);
    // An MxW text that does not parse counts as a model not found, with the same message and log
    // line.
    const FittedModel* model = mxw ? models.find(choice.stratumText, *mxw, name) : nullptr;
    if (!model) {
        const std::string text =
            "Regression file <" + name + "> not found!\r\n" + whyNotFound(choice, models.structures);
        state.fb().message(text);
        state.ADDLOG(text);
        finish();
        return out;
    }
    out.found = true;
    const ResultFile& r = model->printed;
    // Values come from fixed columns of the printed lines; r2-adj is read one column further left
    // than the others.
    out.table[0][1] = valueAt(r.observationsLine, 42, 47);
    out.table[1][1] = valueAt(r.residualErrorLine, 42, 52);
    out.table[2][1] = valueAt(r.r2Line, 42, 52);
    out.table[3][1] = valueAt(r.r2aLine, 41, 51);

    // Only coefficients the fitted function names are filled. b0 goes to the intercept row, and bk
    // for k > 0 to row 5 + groupOf(k); a group of 0 leaves it out. Columns 1 to 3 take the values
    // under nb, Std= and t-Student= from columns 7-22, 24-39 and 41-56 of its parameter line.
    for (int k = 0; k <= 15; ++k) {
        if (r.function.find("b" + std::to_string(k)) == std::string::npos)
            continue;
        const int row = k == 0 ? 5 : 5 + model->structure.groupOf(k);
        if (k > 0 && row == 5)
            continue;  // a coefficient beyond the structure names no row
        const std::string line = r.parameterLines[asIndex(k)].value_or(kNotFoundLine);
        out.table[asIndex(row)][1] = valueAt(line, 7, 22);
        out.table[asIndex(row)][2] = valueAt(line, 24, 39);
        out.table[asIndex(row)][3] = valueAt(line, 41, 56);
    }
    // In best mode the pair's Cp replaces the "nb" heading in row 4, column 1.
    if (bestMode && cp != kNoCp)
        out.table[4][1] = fixed(cp, 10, 3);

    // The observation listing: index, observed and predicted of n lines.
    const std::size_t wanted = r.N > 0 ? static_cast<std::size_t>(r.N) : 0;
    // A negative or zero N lists nothing. Beyond kMaxListedObservations only the first 40000 are
    // plotted, and the status text says so: N = 52000 names 52000 held and 40000 shown.
    if (wanted > kMaxListedObservations)
        out.statusText = "The result holds " + std::to_string(wanted) +
                         " observations; the scatterplot shows the first " +
                         std::to_string(kMaxListedObservations) + ".";
    drawScatterplot(canvas, name, model->observations(std::min(wanted, kMaxListedObservations)));
    // Drops ".out" from the name: "x.out" gives "x", and the picture is saved as "x.wmf".
    const std::string base = name.substr(0, name.size() - 4);
    canvas.saveBmp(state.workDir.path() / (base + ".wmf"));
    if (!bestMode) {
        state.ADDLOG("Regression file <" + name + "> presented. Scatterplot <" + base +
                     ".wmf> written to file");
    } else {
        // Best mode also saves the same picture under a name built only from the stratum and the
        // MxW, not from the structure.
        const std::string pair = toskim2(choice.stratumText + "-") + choice.mxw;
        canvas.saveBmp(state.workDir.path() / (pair + ".wmf"));
        state.ADDLOG("best regression file <" + name + "> presented. Scatterplot <" + pair +
                     ".wmf> written to file");
    }
    // Written in both modes, after that mode's own line.
    state.ADDLOG("Regression file <" + name + "> presented. Scatterplot <*.wmf> written to file");
    if (!out.statusText.empty())
        state.fb().statusText(out.statusText);
    finish();
    return out;
}

BestOutcome showBestResult(Session& state, const ModelSet& models, const ResultChoice& choice, Canvas& canvas)
{
    // Without a parsable MxW or a pair in the model set, no selection is shown and the overload
    // below reports no result.
    const std::optional<Mxw> mxw = parseMxw(choice.mxw);
    const PairModels* pair = mxw ? models.pair(choice.stratumText, *mxw) : nullptr;
    if (pair)
        showSelection(state.workDir, *pair, state.fb());
    return showBestResult(state, models, choice, canvas, pair);
}

BestOutcome showBestResult(Session& state, const ModelSet& models, const ResultChoice& choice, Canvas& canvas,
                           const PairModels* pair)
{
    const FittedModel* best = pair ? pair->best() : nullptr;
    BestOutcome out;
    out.choice = choice;
    // The returned choice keeps the stratum, MxW and counts of the given one but loses every tick.
    // Ticks come back only from the best model's structure, so a not-found outcome has none
    // ticked.
    for (auto& row : out.choice.ticked)
        row.fill(false);
    const std::string stratum = toskim2(choice.stratumText);
    if (!best) {
        ResultTable blank;
        BLANKSTRGRDFIT(blank);
        out.display.table = blank;
        blankimgFIT(canvas);
        state.fb().message("No regression result found for stratum " + stratum + " and " +
                           choice.mxw +
                           ": the regressions were too poor, or not performed because of too few "
                           "data points.");
        return out;
    }
    out.found = true;
    out.bestName = best->fileName();
    for (const StructureMember& m : best->structure.members())
        if (m.group >= 1 && m.group <= 15 && m.variable >= 1 && m.variable <= 15)
            out.choice.ticked[asIndex(m.variable)][asIndex(m.group)] = true;
    // showResult finds the model again through the file name these ticks give. A member beyond the
    // choice's group or variable count is therefore not part of that name.
    out.display = showResult(state, models, out.choice, canvas, true, pair->selection.bestCp);
    return out;
}

bool CheckBox1Click(std::array<std::array<bool, 16>, 16>& ticked,
                    std::array<std::array<bool, 16>, 16>& state)
{
    // Scans every box and keeps the last difference found, the one with the largest variable and
    // then the largest group. Several changes at once are handled as that one. Example: the state
    // has [5][2] ticked and the user ticks [3][2]; [5][2] is unticked and column 2 of the state
    // becomes just [3][2].
    int changedV = 0, changedG = 0;
    for (int v = 1; v <= 15; ++v)
        for (int g = 1; g <= 15; ++g)
            if (ticked[asIndex(v)][asIndex(g)] != state[asIndex(v)][asIndex(g)]) {
                changedV = v;
                changedG = g;
            }
    if (changedV == 0)
        return false;
    if (ticked[asIndex(changedV)][asIndex(changedG)])
        for (int w = 1; w <= 15; ++w)
            if (w != changedV)
                ticked[asIndex(w)][asIndex(changedG)] = false;
    // Unticking changes no other box. Only the changed group's column is copied into the state, so
    // differences in other groups remain for a later call.
    for (int w = 1; w <= 15; ++w)
        state[asIndex(w)][asIndex(changedG)] = ticked[asIndex(w)][asIndex(changedG)];
    return true;
}

// Names come in the order of kAllMxw, with unchecked ones skipped; with none checked the list is
// empty.
std::vector<std::string> mxwSelectorItems(const PerMxw<bool>& mxwChecked)
{
    std::vector<std::string> items;
    for (Mxw m : kAllMxw)
        if (mxwChecked[m])
            items.push_back(mxwName(m));
    return items;
}

}  // namespace tolvar
