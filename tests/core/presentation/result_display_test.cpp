/*
 * Exercises showResult and showBestResult against a session whose model set holds one weighted
 * fit. It also covers the plot range and scatterplot drawing, title line breaking, structure tick
 * rules and small helpers. Display builds an AppState in a temporary work directory, with an open
 * log and session number 2. The models are given three structures and one fitted pair, so each
 * case controls which model a choice names. A RecordingCanvas records fills, lines, texts and
 * saved pictures, and these are checked in pixel positions.
 */
#include "commands/app_state.h"
#include "presentation/result_display.h"
#include "common/text_file.h"
#include "regression/regression_files.h"
#include "support/model_fixtures.h"
#include "support/recording_canvas.h"
#include "support/recording_feedback.h"
#include "support/regression_oracle.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tolvar {
namespace {

namespace fs = std::filesystem;
using test::RecordingCanvas;

// Per-case fixture: members are built in declaration order, so tmp and fb exist before state takes
// them.
struct Display {
    test::TempDir tmp;
    test::RecordingFeedback fb;
    AppState state{WorkDir(tmp.path()), fb};
    // The canvas has the real plot size, so the pixel positions checked below match
    // drawScatterplot's layout.
    RecordingCanvas canvas{kPlotWidth, kPlotHeight};

    Display()
    {
        std::tm t{};
        state.session.log.open(tmp.path(), t);
        // The session number is the "2" in the log banner.
        state.session.SessionNumber = 2;
        state.grids.registry.startUp();
        state.grids.registry.addVariable(fb);
        state.grids.registry.addVariable(fb);
        // A weighted fit with two variables from groups 1 and 3, the only
        // model of its pair.
        state.models.start({true, false, false}, true);
        state.models.groupCount = 3;
        for (const char* structure : {"g01h03", "g01h03-g03h07", "g03h07"})
            state.models.structures.push_back(ModelStructure::parse(structure));
        state.models.add(test::selectedPair({model()}, 3));
    }
    // One weighted MHW fit for stratum "2" with structure g01h03-g03h07, read from a stored
    // regression data file.
    static FittedModel model()
    {
        return test::modelOfDataFile(test::dataFile("regression_k2_weighted.dat"), "2", Mxw::MHW,
                                     "g01h03-g03h07", true);
    }
    // ticked is indexed [variable][group], so ticks 3/1 and 7/3 name structure g01h03-g03h07. With
    // stratum 2, MHW and weighting, the file name is "2-MHW-g01h03-g03h07-gew.out". The stratum
    // text is padded to 10 characters as in the selector list.
    ResultChoice choice() const
    {
        ResultChoice c;
        c.stratumText = "         2";
        c.mxw = "MHW";
        c.groupCount = 3;
        c.auxVarCount = 7;
        c.weighted = true;
        c.ticked[3][1] = true;
        c.ticked[7][3] = true;
        return c;
    }
    std::string log() { return test::readFile(tmp / state.session.log.fileName()); }
};

// The table is row by row: n, SQRT(MSres), r2, r2-adj, then the Cp row ("nb" outside best mode),
// the intercept with value, std and t, and from row 6 one coefficient per group. Row 6 is group 1
// and row 20 is group 15.
TEST(ResultDisplay, TableTextsForGroupsOneAndThree)
{
    Display d;
    const DisplayOutcome out = showResult(d.state.session, d.state.models, d.choice(), d.canvas);
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.fileName, "2-MHW-g01h03-g03h07-gew.out");
    const ResultTable& t = out.table;
    EXPECT_EQ(t[0][0], "n");
    EXPECT_EQ(t[0][1], "6");
    EXPECT_EQ(t[1][1], "2.949939");
    EXPECT_EQ(t[2][1], "0.987822");
    EXPECT_EQ(t[3][1], "0.979703");
    EXPECT_EQ(t[4][1], "nb");
    EXPECT_EQ(t[4][2], "Std=");
    EXPECT_EQ(t[5][0], "Intercept");
    EXPECT_EQ(t[5][1], "22.75431");
    EXPECT_EQ(t[5][2], "9.334891");
    EXPECT_EQ(t[5][3], "2.44");
    EXPECT_EQ(t[6][0], "coeff. (group1)");
    EXPECT_EQ(t[6][1], "10.32284");
    EXPECT_EQ(t[7][1], "missing");  // group 2 has no variable in this model
    EXPECT_EQ(t[8][1], "0.876304");
    EXPECT_EQ(t[8][3], "1.08");
    EXPECT_EQ(t[20][0], "coeff. (group15)");

    EXPECT_TRUE(fs::exists(d.tmp / "2-MHW-g01h03-g03h07-gew.wmf") ||
                !d.canvas.savedTo.empty());
    ASSERT_EQ(d.canvas.savedTo.size(), 1u);
    EXPECT_EQ(d.canvas.savedTo[0], d.tmp / "2-MHW-g01h03-g03h07-gew.wmf");
    const std::string log = d.log();
    // Both lines must follow the banner, in this order, in the log.
    EXPECT_NE(log.find("\r\n\r\n****** 2 PRESENTED REGRESSION RESULTS ******\r\n"
                       "Regression file <2-MHW-g01h03-g03h07-gew.out> presented. Scatterplot "
                       "<2-MHW-g01h03-g03h07-gew.wmf> written to file\r\n"
                       "Regression file <2-MHW-g01h03-g03h07-gew.out> presented. Scatterplot "
                       "<*.wmf> written to file\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(d.state.session.milestone, Mijlpaal::na_rapporteren);

    // The six observations are drawn as 2 x 2 squares where the range puts them.
    const auto squares = d.canvas.of(RecordingCanvas::Op::FillRect);
    ASSERT_EQ(squares.size(), 6u);
    const PlotRange range{0, 100};  // values between 42 and 91.4
    EXPECT_EQ(squares[0].x1, range.px(42.0));
    EXPECT_EQ(squares[0].y1, range.py(42.2784));
    EXPECT_EQ(squares[0].x2, squares[0].x1 + 2);
    EXPECT_EQ(squares[0].brush, colors::kBlack);
}

// The display shows the model from the model set: its result file, an
// output, is not read (a file by that name that is no model of the set
// shows nothing).
TEST(ResultDisplay, TheModelSetNotTheFileIsShown)
{
    Display d;
    const DisplayOutcome shown = showResult(d.state.session, d.state.models, d.choice(), d.canvas);
    EXPECT_FALSE(fs::exists(d.tmp / "2-MHW-g01h03-g03h07-gew.out"));
    EXPECT_TRUE(shown.found);
    EXPECT_EQ(shown.table[0][1], "6");

    // Without tick 7/3 the choice names "2-MHW-g01h03-gew.out". A file by that name is put in
    // place, but since the set has no such model the result is still not found.
    ResultChoice stale = d.choice();
    stale.ticked[7][3] = false;
    d.tmp.write("2-MHW-g01h03-gew.out", test::readFile(test::dataFile("result_k2_weighted.out")));
    EXPECT_FALSE(showResult(d.state.session, d.state.models, stale, d.canvas).found);
}

TEST(ResultDisplay, BestModeShowsCpAndSavesThePairPicture)
{
    Display d;
    showResult(d.state.session, d.state.models, d.choice(), d.canvas);  // the banner comes once per run
    // In best mode the given Cp is shown 10 wide with 3 decimals. This second call saves two
    // pictures, the structure's and the pair's "2-MHW.wmf", so three pictures have been saved in
    // all.
    const DisplayOutcome out = showResult(d.state.session, d.state.models, d.choice(), d.canvas, true, 3.25);
    EXPECT_EQ(out.table[4][1], "     3.250");
    ASSERT_EQ(d.canvas.savedTo.size(), 3u);
    EXPECT_EQ(d.canvas.savedTo[2], d.tmp / "2-MHW.wmf");
    const std::string log = d.log();
    // The first and last occurrences coincide only if the banner was written once.
    EXPECT_EQ(log.find("PRESENTED REGRESSION RESULTS"), log.rfind("PRESENTED REGRESSION RESULTS"));
    EXPECT_NE(log.find("best regression file <2-MHW-g01h03-g03h07-gew.out> presented. Scatterplot "
                       "<2-MHW.wmf> written to file\r\n"),
              std::string::npos);
}

TEST(ResultDisplay, MissingResultIsReportedAndLogged)
{
    Display d;
    ResultChoice c = d.choice();
    // g01h03 alone is one of the run's three structures but has no fitted model, so the message
    // says the result was too poor or had too few points.
    c.ticked[7][3] = false;
    const DisplayOutcome out = showResult(d.state.session, d.state.models, c, d.canvas);
    EXPECT_FALSE(out.found);
    const std::string text = "Regression file <2-MHW-g01h03-gew.out> not found!\r\n"
                             "The regression results is too poor, or:\r\n"
                             "possibly the regression is not performed because of \r\n"
                             "too few data points.";
    EXPECT_EQ(d.fb.messages, (std::vector<std::string>{text}));
    // The same message is also written to the log.
    EXPECT_NE(d.log().find(text + "\r\n"), std::string::npos);
    EXPECT_EQ(out.table[0][1], "missing");
    EXPECT_TRUE(d.canvas.savedTo.empty());
}

// A structure without a result file is reported for what it is: no model at
// all (two variables in one group, or left out of the run), or a regression
// that was too poor or had too few points.
TEST(ResultDisplay, MissingResultSaysWhyThereIsNone)
{
    // A case gives its ticks, the file name they produce, and the reason the message must give.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> ticks;  // variable, group
        const char* file;
        const char* why;
    };
    // g02h05 and the empty structure are not among the run's structures; g03h07 is, but no model
    // was fitted for it.
    const Case cases[] = {
        {"two in one group", {{3, 1}, {4, 1}}, "2-MHW-g01h03-g01h04-gew.out",
         "The ticked structure has more than one variable in a group: a model takes at most one "
         "variable per group."},
        {"not in the run", {{3, 1}, {5, 2}}, "2-MHW-g01h03-g02h05-gew.out",
         "This structure was not part of the run: no regression was done for it."},
        {"nothing ticked", {}, "2-MHW-gew.out",
         "This structure was not part of the run: no regression was done for it."},
        {"in the run", {{7, 3}}, "2-MHW-g03h07-gew.out",
         "The regression results is too poor, or:\r\npossibly the regression is not performed because "
         "of \r\ntoo few data points."},
    };
    for (const Case& c : cases) {
        Display d;
        ResultChoice choice = d.choice();
        // All ticks are cleared first, so only the case's own ticks count.
        choice.ticked = {};
        for (const auto& [v, g] : c.ticks)
            choice.ticked[static_cast<std::size_t>(v)][static_cast<std::size_t>(g)] = true;
        EXPECT_FALSE(showResult(d.state.session, d.state.models, choice, d.canvas).found) << c.name;
        EXPECT_EQ(d.fb.messages,
                  (std::vector<std::string>{std::string("Regression file <") + c.file + "> not found!\r\n" + c.why}))
            << c.name;
    }
}

// A statistic the result file lacks (an r2 outside 0..1 is not printed)
// reads "missing", not a cut of that word.
TEST(ResultDisplay, LackingStatisticShowsMissing)
{
    Display d;
    FittedModel model = Display::model();
    // Marks both r2 lines as not found in the printed output; the table must then show "missing"
    // for them.
    model.printed.r2Line = model.printed.r2aLine = kNotFoundLine;
    d.state.models.add(test::selectedPair({model}, 3));
    const DisplayOutcome shown = showResult(d.state.session, d.state.models, d.choice(), d.canvas);
    EXPECT_EQ(shown.table[2][1], "missing");
    EXPECT_EQ(shown.table[3][1], "missing");
    EXPECT_EQ(shown.table[1][1], "2.949939");
}

TEST(ResultDisplay, ShowTheBestResultTicksItsStructure)
{
    Display d;
    ResultChoice c = d.choice();
    c.ticked = {};
    // The registry's group count is set to 3 to match the model set.
    d.state.grids.registry.GroupCount = 3;
    const BestOutcome best = showBestResult(d.state.session, d.state.models, c, d.canvas);
    ASSERT_TRUE(best.found);
    EXPECT_EQ(best.bestName, "2-MHW-g01h03-g03h07-gew.out");
    EXPECT_TRUE(best.choice.ticked[3][1]);
    EXPECT_TRUE(best.choice.ticked[7][3]);
    int ticks = 0;
    for (const auto& row : best.choice.ticked)
        for (bool b : row)
            ticks += b;
    EXPECT_EQ(ticks, 2);
    // Here p is 3: the intercept plus two coefficients.
    EXPECT_EQ(best.display.table[4][1], "     3.000");  // the only model: Cp = p

    ResultChoice other = c;
    // No model exists for stratum 9, so nothing is found and a message starting with that stratum
    // is given.
    other.stratumText = "9";
    const BestOutcome none = showBestResult(d.state.session, d.state.models, other, d.canvas);
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.bestName.empty());
    EXPECT_EQ(d.fb.messages.back().substr(0, 43), "No regression result found for stratum 9 an");
}

// The range reaches out to multiples of 50 and always includes zero. A top that is already a
// multiple still gets 50 more (0..150 becomes 0..200), and -20 gives a top of 50. An empty point
// list gives 0..50.
TEST(PlotRange, MultiplesOfFiftyAroundTheValuesAndZero)
{
    struct Case {
        double lo, hi, rangeLo, rangeHi;
    };
    const Case cases[] = {
        {35, 140, 0, 150}, {-130, -20, -150, 50}, {0, 150, 0, 200}, {-50, 10, -100, 50}, {10, 49.4, 0, 50},
    };
    for (const Case& c : cases) {
        const PlotRange r = plotRange({{1, c.lo, c.hi}});
        EXPECT_EQ(r.lo, c.rangeLo) << c.lo << ".." << c.hi;
        EXPECT_EQ(r.hi, c.rangeHi) << c.lo << ".." << c.hi;
    }
    const PlotRange empty = plotRange({});
    EXPECT_EQ(empty.lo, 0);
    EXPECT_EQ(empty.hi, 50);
    // px maps 0..150 onto pixels 24..224, so 75 lands midway at 124. py runs the other way, with
    // 150 at pixel 24.
    const PlotRange r{0, 150};
    EXPECT_EQ(r.px(0), 24);
    EXPECT_EQ(r.px(150), 224);
    EXPECT_EQ(r.py(150), 24);
    EXPECT_EQ(r.px(75), 124);
}

TEST(Scatterplot, TickLabelsAxesAndTitle)
{
    RecordingCanvas canvas(kPlotWidth, kPlotHeight);
    // Both points fall in 0..150, so the axes are labelled at 50 and 100.
    drawScatterplot(canvas, "1-MHW-g01h01-gew.out", {{1, 35, 40}, {2, 140, 132}});
    std::vector<std::string> labels;
    for (const auto& c : canvas.of(RecordingCanvas::Op::Text))
        labels.push_back(c.text);
    // 0 is the lower end of the range and gets no label.
    EXPECT_EQ(labels, (std::vector<std::string>{"50", "50", "100", "100", "1-MHW-g01h01-gew.out",
                                                "Meting", "Voorspelling"}));
    const auto texts = canvas.of(RecordingCanvas::Op::Text);
    const PlotRange range{0, 150};
    // Texts are 6 pixels per character wide: "50" is 12 wide and is centred with 6 on each side;
    // "Meting" is centred on 125 with 18. The y-axis labels end at x 250.
    EXPECT_EQ(texts[0].x1, range.px(50) - 6);  // centred: width 12 div 2
    EXPECT_EQ(texts[0].y1, 226);
    EXPECT_EQ(texts[1].x1, 250 - 12);
    EXPECT_EQ(texts[1].y1, range.py(50) - 6);
    EXPECT_TRUE(texts[4].font.bold);
    EXPECT_EQ(texts[4].x1, 1);
    EXPECT_EQ(texts[5].font.color, colors::kRed);
    EXPECT_TRUE(texts[5].font.italic);
    EXPECT_EQ(texts[5].x1, 125 - 18);
    EXPECT_EQ(texts[6].x1, 1);
    EXPECT_EQ(texts[6].y1, 125 - 6);

    // The first line is the grey 1:1 diagonal running up to pixel 24. The second is the zero line,
    // drawn 2 wide at py(0).
    const auto lines = canvas.of(RecordingCanvas::Op::Line);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].x1, 24);  // the 1:1 line
    EXPECT_EQ(lines[0].y2, 24);
    EXPECT_EQ(lines[0].pen, colors::kSilver);
    EXPECT_EQ(lines[1].penWidth, 2);  // the zero line
    EXPECT_EQ(lines[1].y1, range.py(0));
}

TEST(Scatterplot, LongTitlesBreakAfterAHyphen)
{
    // A title of exactly 50 characters stays on one line.
    const std::string fifty = "1-MHW-g01h01-g02h02-g03h03-g04h04-g05h05-g06h0-gew";  // 50
    ASSERT_EQ(fifty.size(), 50u);
    EXPECT_EQ(titleLines(fifty), (std::vector<std::string>{fifty}));
    // The last hyphen here is character 50, so the first line is 49 characters long and ends with
    // the hyphen.
    const std::string name = "12-MHW-g01h01-g02h02-g03h03-g04h04-g05h05-g06h06-gew.out";
    EXPECT_EQ(titleLines(name),
              (std::vector<std::string>{"12-MHW-g01h01-g02h02-g03h03-g04h04-g05h05-g06h06-", "gew.out"}));
    const std::string noHyphen(60, 'a');
    EXPECT_EQ(titleLines(noHyphen), (std::vector<std::string>{"", noHyphen}));
    // No "-" among characters 40 to 50: an empty first line; a rest without
    // "-" in its first 10 characters is the last line whole.
    EXPECT_EQ(titleLines("1-MSW-" + std::string(44, 'x') + "-g01h01-gew.out"),
              (std::vector<std::string>{"", "1-MSW-", std::string(44, 'x') + "-g01h01-gew.out"}));
    RecordingCanvas canvas(kPlotWidth, kPlotHeight);
    drawScatterplot(canvas, name, {});
    const auto texts = canvas.of(RecordingCanvas::Op::Text);
    const auto title = std::find_if(texts.begin(), texts.end(), [](const auto& c) { return c.font.bold; });
    ASSERT_NE(title, texts.end());
    EXPECT_EQ(title->x1, 349 - 6 * 49);
    EXPECT_EQ(title->y1, 0);
    EXPECT_EQ((title + 1)->text, "gew.out");
    EXPECT_EQ((title + 1)->y1, 15);
    EXPECT_EQ((title + 1)->x1, 349 - 6 * 7);
}

TEST(StructureSelection, OneVariablePerGroup)
{
    // ticked is what the boxes show and state is what was last accepted, both indexed
    // [variable][group]. A click returns true when something changed. It clears the group's
    // earlier tick and copies ticked into state.
    std::array<std::array<bool, 16>, 16> ticked{}, state{};
    ticked[1][2] = state[1][2] = true;
    ticked[2][1] = state[2][1] = true;
    ticked[3][2] = true;  // the user ticks variable 3 in group 2
    EXPECT_TRUE(CheckBox1Click(ticked, state));
    EXPECT_FALSE(ticked[1][2]);
    EXPECT_TRUE(ticked[3][2]);
    EXPECT_TRUE(ticked[2][1]);  // other groups keep their ticks
    EXPECT_EQ(ticked, state);
    ticked[3][2] = false;  // unticking leaves the group empty
    EXPECT_TRUE(CheckBox1Click(ticked, state));
    EXPECT_FALSE(state[3][2]);
    EXPECT_FALSE(CheckBox1Click(ticked, state));  // nothing changed
    // Only the checked MxW appear in the selector items, in MHW, MSW, MLW order.
    EXPECT_EQ(mxwSelectorItems({false, true, false}), (std::vector<std::string>{"MSW"}));
}

TEST(ResultDisplay, HelperRules)
{
    // toskim drops blanks and keeps at most 8 characters: "   123456789012" gives "12345678".
    // binnen accepts 24 and rejects 23 as a first argument.
    EXPECT_EQ(toskim(" n =    25"), "n25");
    EXPECT_EQ(toskim("   123456789012"), "12345678");
    EXPECT_TRUE(binnen(24, 326));
    EXPECT_FALSE(binnen(23, 100));
    ResultTable t;
    // BLANKSTRGRDFIT fills in the row and column labels and leaves the value cells empty.
    BLANKSTRGRDFIT(t);
    EXPECT_EQ(t[1][0], "SQRT(MSres)");
    EXPECT_EQ(t[3][0], "r2-adj");
    EXPECT_EQ(t[4][0], "Mallow's Cp");
    EXPECT_EQ(t[4][3], "t-Student=");
    EXPECT_EQ(t[0][2], "");
}

}  // namespace
}  // namespace tolvar
