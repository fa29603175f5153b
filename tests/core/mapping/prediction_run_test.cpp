/*
 * Tests the prediction run end to end over small 7 x 5 ASCII grids. The Mapping fixture writes the
 * strata, dem and soil grids and the points, then runs the regression. Each test calls
 * runPrediction with MappingSettings and inspects the maps, log, feedback and canvases. readBack
 * parses a regression result file named by bestFiles from the log, so each map cell is checked
 * against coefficients, variance-covariance and residual error taken from the files themselves.
 * The last test calls normalizedResiduals directly and checks the residual texts it writes into
 * the sample set.
 */
#include "commands/prediction_run.h"
#include "commands/regression_run.h"
#include "support/model_fixtures.h"
#include "support/recording_canvas.h"
#include "support/recording_feedback.h"
#include "support/sample_rows.h"
#include "support/workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

namespace tolvar {
namespace {

namespace fs = std::filesystem;


// Splits on whitespace, so runs of spaces and tabs give no empty tokens.
std::vector<std::string> tokens(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string t;
    while (in >> t)
        out.push_back(t);
    return out;
}

// A model read back from a result file by the test itself.
struct FileModel {
    std::vector<double> b;
    std::vector<std::vector<double>> v;
    double msres = 0;
    std::vector<int> variables;  // in group order
};

// A coefficient line starts with "   b" and a digit, and its second token is the value. The
// "Residual error" line's last token is squared, so 2.0 gives msres 4.0. Matrix rows start three
// lines below the Variance-Covariance title, one per coefficient, so the b lines must come earlier
// in the file.
FileModel readBack(const fs::path& path)
{
    FileModel m;
    const auto lines = test::readLines(path);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto t = tokens(lines[i]);
        if (!t.empty() && t[0].size() >= 2 && t[0][0] == 'b' && std::isdigit(t[0][1]) && t.size() >= 2 &&
            lines[i].rfind("   b", 0) == 0)
            m.b.push_back(std::stod(t[1]));
        if (lines[i].rfind("Residual error", 0) == 0)
            m.msres = std::pow(std::stod(t.back()), 2);
        if (lines[i].rfind("Variance-Covariance", 0) == 0)
            for (std::size_t r = 0; r < m.b.size(); ++r) {
                std::vector<double> row;
                for (const auto& x : tokens(lines[i + 3 + r]))
                    row.push_back(std::stod(x));
                m.v.push_back(row);
            }
    }
    const std::string name = path.filename().string();
    // After each "-g" followed by a digit, the two characters 5 on are read as the variable
    // number; for example, "-g01h02" gives 2.
    for (std::size_t at = name.find("-g"); at != std::string::npos; at = name.find("-g", at + 1))
        if (at + 2 < name.size() && std::isdigit(static_cast<unsigned char>(name[at + 2])))
            m.variables.push_back(std::stoi(name.substr(at + 5, 2)));
    return m;
}

std::vector<std::vector<std::string>> gridCells(const fs::path& path)
{
    const auto lines = test::readLines(path);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 6; i < lines.size(); ++i)
        rows.push_back(tokens(lines[i]));
    return rows;
}

std::string whole(double v)
{
    return std::to_string(static_cast<long long>(std::nearbyint(v)));
}

struct Mapping {
    test::TempDir tmp;
    test::RecordingFeedback fb;
    AppState state{WorkDir(tmp.path()), fb};
    test::RecordingCanvas fit{350, 250}, status{350, 350};

    Mapping()
    {
        std::tm t{};
        state.session.log.open(tmp.path(), t);
        // 7 x 5 cells: stratum 1 west, 2 east, a missing stratum cell; two
        // auxiliary grids each with a NODATA cell.
        test::writeGrid(tmp, "strata.asc", 7, 5, 0, 0, 10, "-9999", [](int r, int c) {
            return r == 3 && c == 4 ? std::string("-9999") : std::string(c <= 3 ? "1" : "2");
        });
        test::writeGrid(tmp, "dem.asc", 7, 5, 0, 0, 10, "-9999", [](int r, int c) {
            return r == 5 && c == 7 ? std::string("-9999") : std::to_string(r * 3.5 + c * 1.25);
        });
        test::writeGrid(tmp, "soil.asc", 7, 5, 0, 0, 10, "-9999", [](int r, int c) {
            return r == 1 && c == 2 ? std::string("-9999") : std::to_string((r * 7 + c * 3) % 11);
        });
        std::vector<test::TestPoint> points;
        for (int r = 1; r <= 5; ++r)
            for (int c = 1; c <= 7; ++c) {
                if ((r == 3 && c == 4) || (r == 5 && c == 7) || (r == 1 && c == 2))
                    continue;
                // Two points per cell with MHW linear in dem and soil plus noise from -4 to 4, and
                // MSW at mhw + 22 or + 28.
                for (int k = 0; k < 2; ++k) {
                    const double dem = r * 3.5 + c * 1.25, soil = (r * 7 + c * 3) % 11;
                    const double mhw = 40 + 2.5 * dem + 1.5 * soil + ((r * 5 + c * 3 + k * 7) % 9) - 4;
                    points.push_back({"P", c * 10 - 5.0 + k, 55.0 - r * 10 + k, std::to_string(mhw), "2",
                                      std::to_string(mhw + 25 + (k ? 3 : -3)), "3"});
                }
            }
        test::writePointFiles(tmp, points);
        const RegressionOutcome out = test::regressOnThreeGrids(state, "strata.asc", "dem.asc", "soil.asc");
        EXPECT_TRUE(out.completed);
    }

    // MHW and MSW are mapped into a maps folder, with the order check off and residuals on. The
    // name slots are value and SD for MHW, MSW and MLW in turn.
    MappingSettings settings() const
    {
        MappingSettings m;
        m.mapped = {true, true, false};
        const std::string dir = (tmp / "maps").string() + "/";
        m.outputNames = {dir + "MHW_R.asc", dir + "SDMHW_R.asc", dir + "MSW_R.asc",
                         dir + "SDMSW_R.asc", dir + "MLW_R.asc", dir + "SDMLW_R.asc"};
        m.orderCheck = false;
        m.residuals = true;
        return m;
    }

    // The best file of each pair, as the display logged it.
    std::map<std::string, std::string> bestFiles()
    {
        std::map<std::string, std::string> best;
        for (const std::string& line : test::readLines(tmp / state.session.log.fileName())) {
            const std::string head = "best regression file <";
            if (line.rfind(head, 0) != 0)
                continue;
            const std::string name = line.substr(head.size(), line.find('>') - head.size());
            best[name.substr(0, name.find('-', name.find('-') + 1))] = name;
        }
        return best;
    }
};

TEST(PredictionRun, MapsMatchTheModelsCellByCell)
{
    Mapping m;
    const MappingOutcome out = runPrediction(m.state, m.settings(), m.fit, m.status);
    ASSERT_TRUE(out.completed);
    const auto best = m.bestFiles();
    // Two strata times MHW and MSW gives four.
    ASSERT_EQ(best.size(), 4u);  // 2 strata x MHW, MSW

    const char* mxw[2] = {"MHW", "MSW"};
    for (int k = 0; k < 2; ++k) {
        const auto values = gridCells(m.tmp / "maps" / (std::string(mxw[k]) + "_R.asc"));
        const auto sds = gridCells(m.tmp / "maps" / ("SD" + std::string(mxw[k]) + "_R.asc"));
        ASSERT_EQ(values.size(), 5u);
        for (int r = 1; r <= 5; ++r) {
            ASSERT_EQ(values[r - 1].size(), 7u);
            for (int c = 1; c <= 7; ++c) {
                SCOPED_TRACE(std::string(mxw[k]) + " row " + std::to_string(r) + " col " + std::to_string(c));
                const std::string& got = values[r - 1][c - 1];
                // Plain maps write NODATA without a decimal.
                if (r == 3 && c == 4) {
                    EXPECT_EQ(got, "-9999");
                    continue;
                }
                const std::string stratum = c <= 3 ? "1" : "2";
                const FileModel fm = readBack(m.tmp / best.at(stratum + "-" + mxw[k]));
                // aux[0] is only a placeholder, so a variable number indexes its value directly: 1
                // is dem and 2 is soil.
                const double aux[3] = {0, r * 3.5 + c * 1.25, static_cast<double>((r * 7 + c * 3) % 11)};
                const bool demMissing = r == 5 && c == 7, soilMissing = r == 1 && c == 2;
                double value = fm.b[0];
                std::vector<double> z{1.0};
                bool lacking = false;
                // The prediction is b0 plus each coefficient times its grid value, and z = (1,
                // values) is the design row. Only a missing grid the model uses makes the cell
                // NODATA.
                for (std::size_t j = 0; j < fm.variables.size(); ++j) {
                    const int v = fm.variables[j];
                    lacking = lacking || (v == 1 && demMissing) || (v == 2 && soilMissing);
                    value += fm.b[j + 1] * aux[v];
                    z.push_back(aux[v]);
                }
                if (lacking) {
                    EXPECT_EQ(got, "-9999");
                    EXPECT_EQ(sds[r - 1][c - 1], "-9999");
                    continue;
                }
                // q = z' V z is the prediction's variance, so the SD map holds its ratio to the
                // residual error, sqrt(q / msres), rounded to a whole number.
                double q = 0;
                for (std::size_t i = 0; i < z.size(); ++i)
                    for (std::size_t j = 0; j < z.size(); ++j)
                        q += z[i] * fm.v[i][j] * z[j];
                EXPECT_EQ(got, whole(value));
                EXPECT_EQ(sds[r - 1][c - 1], whole(std::sqrt(q / fm.msres)));
            }
        }
    }
    EXPECT_FALSE(fs::exists(m.tmp / "maps" / "MLW_R.asc"));  // not mapped: never opened
    // The fit picture of stratum 1, MHW is saved in the work directory.
    EXPECT_NE(std::find(m.fit.savedTo.begin(), m.fit.savedTo.end(), m.tmp / "1-MHW.wmf"),
              m.fit.savedTo.end());
    EXPECT_TRUE(fs::exists(m.tmp / "Session 1 normres.csv"));

    const std::string closing = m.fb.messages.back();
    EXPECT_EQ(closing.rfind("Tolvar is ready. You can close this window", 0), 0u);
    EXPECT_NE(closing.find("\r\n\r\nResidues at observation locations were calculated and normalized.\r\n"
                           "These were written to Session 1 normres.csv\r\n\r\nLogfile: " +
                           m.state.session.log.fileName()),
              std::string::npos);
    const std::string log = test::readFile(m.tmp / m.state.session.log.fileName());
    EXPECT_NE(log.find("\r\n\r\n****** Session  1 PREDICTION MxW ******\r\n"), std::string::npos);
    EXPECT_NE(log.find("MxW Stratum     S\r\nMHW       1 "), std::string::npos);
    EXPECT_NE(log.find("This session of Tolvar is ready.\r\n\r\nResidues at observation locations"),
              std::string::npos);
    // The run ends with the progress text "Idle" and the na_kriging milestone.
    EXPECT_EQ(m.fb.progressCalls.back().txt, "Idle");
    EXPECT_EQ(m.fb.milestones.back(), Mijlpaal::na_kriging);
    // The status canvas must have drawn filled rectangles.
    EXPECT_FALSE(m.status.of(test::RecordingCanvas::Op::FillRect).empty());
}

// In MxW units the sd maps hold sqrt((sd^2 + 1) MSRes) with one decimal; the
// predictions stay as they were. Kriging on adds the kriged maps beside them
// and leaves the described maps as they were.
TEST(PredictionRun, SdInMxwUnitsAndKrigingLeaveThePredictionsAlone)
{
    Mapping plain;
    ASSERT_TRUE(runPrediction(plain.state, plain.settings(), plain.fit, plain.status).completed);
    Mapping units;
    MappingSettings s = units.settings();
    s.sdInMxwUnits = true;
    s.kriging.on = true;
    ASSERT_TRUE(runPrediction(units.state, s, units.fit, units.status).completed);
    const auto best = units.bestFiles();
    for (const char* mxw : {"MHW", "MSW"}) {
        SCOPED_TRACE(mxw);
        EXPECT_EQ(test::readFile(plain.tmp / "maps" / (std::string(mxw) + "_R.asc")),
                  test::readFile(units.tmp / "maps" / (std::string(mxw) + "_R.asc")));
        const auto ratio = gridCells(plain.tmp / "maps" / ("SD" + std::string(mxw) + "_R.asc"));
        const auto cm = gridCells(units.tmp / "maps" / ("SD" + std::string(mxw) + "_R.asc"));
        ASSERT_EQ(cm.size(), 5u);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 7; ++c) {
                // In MxW units NODATA carries one decimal.
                if (ratio[r][c] == "-9999") {
                    EXPECT_EQ(cm[r][c], "-9999.0");
                    continue;
                }
                // Zero-based c < 3 is columns 1 to 3, which is stratum 1.
                const double msres = readBack(units.tmp / best.at(std::string(c < 3 ? "1" : "2") + "-" + mxw)).msres;
                const double sd = std::stod(cm[r][c]);
                EXPECT_NE(cm[r][c].find('.'), std::string::npos);
                // The rounded ratio of the plain map is the same sd, seen the other way.
                // (0.5 for its rounding, the rest for the one decimal of sd)
                EXPECT_NEAR(std::sqrt(std::max(0.0, sd * sd / msres - 1)), std::stod(ratio[r][c]), 0.8);
                // ratio^2 is never negative, so sd is at least sqrt(msres), less 0.05 for its
                // one-decimal rounding.
                EXPECT_GE(sd, std::sqrt(msres) - 0.05);
            }
    }
    const std::string log = test::readFile(units.tmp / units.state.session.log.fileName());
    EXPECT_NE(log.find("Regression kriging: the normalized residuals of all strata together are kriged."),
              std::string::npos);
    EXPECT_NE(log.find("MHW: "), std::string::npos);
}

// With every model gone (all rejected, or none fitted) the run is refused
// before it opens a map; a model of an MxW that is not mapped does not count.
TEST(PredictionRun, RefusedWithoutAModelForAnyStratum)
{
    Mapping m;
    for (const std::string& stratum : m.state.samples.StrataCodes)
        while (!m.state.models.reject(stratum, Mxw::MHW).empty()) {
        }
    MappingSettings s = m.settings();
    // Only MHW is mapped, so the remaining MSW models do not count and the single message is
    // kNoModelToMap.
    s.mapped = {true, false, false};
    m.fb.messages.clear();
    const MappingOutcome out = runPrediction(m.state, s, m.fit, m.status);
    EXPECT_FALSE(out.completed);
    EXPECT_EQ(m.fb.messages, std::vector<std::string>{kNoModelToMap});
    EXPECT_FALSE(fs::exists(m.tmp / "maps"));
    s.mapped = {true, true, false};
    // The MSW models remain, so mapping MHW and MSW together completes.
    EXPECT_TRUE(runPrediction(m.state, s, m.fit, m.status).completed);
}

TEST(PredictionRun, NoMapsStillShowsTheModelsAndWritesResiduals)
{
    Mapping m;
    MappingSettings s = m.settings();
    s.noMaps = true;
    const MappingOutcome out = runPrediction(m.state, s, m.fit, m.status);
    ASSERT_TRUE(out.completed);
    EXPECT_FALSE(fs::exists(m.tmp / "maps" / "MHW_R.asc"));
    // Even without maps, all four best files are logged.
    EXPECT_EQ(m.bestFiles().size(), 4u);
    EXPECT_EQ(out.residualFile, "Session 1 normres.csv");
    const std::string log = test::readFile(m.tmp / m.state.session.log.fileName());
    EXPECT_NE(log.find("MxW Stratum     S\r\nMHW       1 "), std::string::npos);
    EXPECT_NE(log.find("\r\nMSW       2 "), std::string::npos);

    // Residual columns: six new titles; MLW is not mapped.
    const auto lines = test::readLines(m.tmp / "Session 1 normres.csv");
    EXPECT_NE(lines[0].find(";ResidueMHW;NormResMHW;ResidueMSW;NormResMSW;ResidueMLW;NormResMLW;"),
              std::string::npos);
    const auto cells = tokens(lines[1]);
    // The first data row holds a pair of "missing" cells and ends with a separator.
    EXPECT_NE(lines[1].find(";missing;missing;"), std::string::npos);
    EXPECT_EQ(lines[1].back(), ';');
}

TEST(PredictionRun, UncreatableDirectoryStopsTheRun)
{
    Mapping m;
    MappingSettings s = m.settings();
    // A plain file stands where the folder blocker/sub would be made, so creating it fails.
    m.tmp.write("blocker", "a file where a directory should be");
    s.outputNames[0] = (m.tmp / "blocker" / "sub" / "MHW_R.asc").string();
    EXPECT_FALSE(runPrediction(m.state, s, m.fit, m.status).completed);
    EXPECT_EQ(m.fb.messages.back(), "Kan " + (m.tmp / "blocker" / "sub").string() + " niet aanmaken!");
    s = m.settings();
    // A name without a directory gives an empty path in the message.
    s.outputNames[3] = "SDMSW_R.asc";  // no directory part
    EXPECT_FALSE(runPrediction(m.state, s, m.fit, m.status).completed);
    EXPECT_EQ(m.fb.messages.back(), "Cannot create !");
}

TEST(Residuals, ResidualAndNormalizedResidualTexts)
{
    test::TempDir tmp;
    test::RecordingFeedback fb;
    AppState state(WorkDir(tmp.path()), fb);
    std::tm t{};
    state.session.log.open(tmp.path(), t);
    state.grids.registry.startUp();
    state.grids.registry.attachBatchGrid(0, "strata.asc");
    state.grids.registry.attachBatchGrid(1, "dem.asc");
    InitGridProps(state.grids.GridProps);
    state.grids.GridProps[0][kNodata] = state.grids.GridProps[1][kNodata] = -9999;
    state.samples = test::sampleSetOf({{"Xnew", "Ynew", "MHW", "strata.asc", "dem.asc"},
                                        {"1", "1", "52.34", "         3", "     2.000"},
                                        {"1", "1", "missing", "         3", "     2.000"},
                                        {"1", "1", "50", "missing", "     2.000"}});
    state.samples.roles[kMHW] = 2;
    // Predicted 30 + 5 * 2 = 40: residual 12.34; s = 5.
    FittedModel model = test::figuresModel("3", Mxw::MHW, "g01h01", 10, 5.0);
    model.Coef[0] = 30;
    model.Coef[1] = 5;
    ModelTables tables;
    tables.add_structure("3", Mxw::MHW, &model, fb);
    std::string closing;
    // Writes the residual columns into the sample set and a session file, returns that file's name
    // and fills closing.
    const std::string file =
        normalizedResiduals(state.session, state.grids, state.samples, tables, {true, false, false}, closing);
    const SampleSet& rows = state.samples;
    // Column 5 is ResidueMHW and 6 NormResMHW. 52.34 - 40 = 12.34 is written with one decimal in
    // width 10, and 12.34 / 5 = 2.468 with six decimals.
    EXPECT_EQ(rows.cell(5, 1), "      12.3");
    EXPECT_EQ(rows.cell(6, 1), "  2.468000");
    // Column 7, ResidueMSW, says missing because MSW is not mapped.
    EXPECT_EQ(rows.cell(7, 1), "missing");
    EXPECT_EQ(rows.cell(5, 2), "   -9999.0");  // observed value not a number
    EXPECT_EQ(rows.cell(6, 2), "-9999.000000");
    EXPECT_EQ(rows.cell(5, 3), "   -9999.0");  // stratum missing
    // Column 6 is recorded for MHW and -1 for unmapped MSW, which is the column the kriging step
    // reads.
    EXPECT_EQ(rows.normalizedResidualColumn[Mxw::MHW], 6);
    EXPECT_EQ(rows.normalizedResidualColumn[Mxw::MSW], -1);
    const std::string log = test::readFile(tmp / state.session.log.fileName());
    EXPECT_NE(log.find("MxW Stratum     S\r\nMHW       3    5.0000\r\n"), std::string::npos);
    EXPECT_EQ(file, "Session 1 normres.csv");
    EXPECT_EQ(test::readFile(tmp / file).substr(0, 80),
              "Xnew;Ynew;MHW;strata.asc;dem.asc;ResidueMHW;NormResMHW;ResidueMSW;NormResMSW;Res");
}

}  // namespace
}  // namespace tolvar
