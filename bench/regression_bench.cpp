// BM_FitAndWrite: the fit of one structure of k regressors on a reduced
// design of N observations plus its result-file text.
// BM_StartRegression: the whole "Start regression" run in memory with 15
// grids in 15 groups (32767 structures), one stratum, MHW weighted, for 1000
// and 8000 points: sampling, every fit, selection and the surviving files.
// BM_Closure: closing the program after such a run over three strata and all
// three MxW, with its default archive choice (only the best regressions):
// pruning the result files of every stratum and MxW, the archive, the
// scratch files.
// The inputs are generated once into a temporary directory.
#include "bench_support.h"
#include "common/text_file.h"
#include "common/feedback.h"
#include "regression/regression_files.h"
#include "regression/structure_fits.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace {

// One record set of n observations and k regressors, reduced once.
tolvar::ReducedDesign makeDesign(int n, int k)
{
    // Fixed seeds make every run fit the same data for a given n and k.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    std::normal_distribution<double> noise(0.0, 8.0);
    // The design has k + 1 columns and column 0 stays empty, so the regressors are indexed 1
    // through k.
    std::vector<std::vector<double>> x(static_cast<std::size_t>(k + 1));
    std::vector<double> y, s;
    for (int i = 0; i < n; ++i) {
        double yi = 40.0;
        for (int j = 1; j <= k; ++j) {
            x[static_cast<std::size_t>(j)].push_back(value(rng));
            // Odd regressors add 0.4 times their value and even ones subtract 0.3 times it; for k
            // = 2, y = 40 + 0.4·x1 − 0.3·x2 plus noise with standard deviation 8.
            yi += (j % 2 ? 0.4 : -0.3) * x[static_cast<std::size_t>(j)].back();
        }
        y.push_back(yi + noise(rng));
        // s takes a value from 0 to 10 for each observation and is passed with y to ReducedDesign.
        s.push_back(value(rng) / 10.0);
    }
    return tolvar::ReducedDesign(std::move(x), std::move(y), s, true);
}

// The design is built before the loop, so only the fit and the result text are timed.
void BM_FitAndWrite(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int k = static_cast<int>(state.range(1));
    const tolvar::ReducedDesign design = makeDesign(n, k);
    std::vector<int> vars;
    std::vector<std::string> names;
    for (int j = 1; j <= k; ++j) {
        vars.push_back(j);
        names.push_back("aux" + std::to_string(j));
    }
    for (auto _ : state) {
        const tolvar::StructureFit fit = tolvar::fitStructure(design, vars);
        tolvar::ResultContent content = tolvar::structureResult(design, vars, fit);
        content.studyName = "from: benchmark to: MHW (area:1, weighted)";
        content.names = names;
        content.yName = "MHW";
        const std::string text = tolvar::resultTextWithCoordinates("bench.dat", content, {});
        benchmark::DoNotOptimize(text.size());
    }
    // A rate counter, so the report shows fits per second of real work.
    state.counters["fits/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

namespace fs = std::filesystem;

constexpr int kGroups = 15;
// The grids are 120 × 120 cells of size 10, covering 0 to 1200 in both x and y.
constexpr int kSide = 120;

double auxValue(int g, int r, int c)
{
    // Smooth in both directions: a sine across rows, a cosine across columns, and a row trend that
    // grows with g.
    return std::sin(r / (5.0 + g) + g) * 10 + std::cos(c / (8.0 + g) + 2 * g) * 7 + r * 0.05 * g;
}

// 15 smooth grids, `strata` strata in bands from west to east, `points`
// piezometers with MHW from five grids (and with more than one stratum also
// MSW and MLW, each from the same grids with noise of its own).
fs::path regressionInputs(int points, int strata = 1)
{
    // The directory name carries the point count and, above one stratum, the strata count; 1000
    // points in 3 strata gives "tolvar-bench-regression-1000-3".
    const fs::path dir = fs::temp_directory_path() / ("tolvar-bench-regression-" + std::to_string(points) +
                                                      (strata > 1 ? "-" + std::to_string(strata) : ""));
    // The "complete" marker is written last, so a generation that was cut off is made again from
    // scratch.
    if (fs::exists(dir / "complete"))
        return dir;
    fs::create_directories(dir);
    auto grid = [&](const std::string& name, auto value, const char* format = "%.3f ") {
        std::ofstream out(dir / name, std::ios::binary);
        out << "ncols " << kSide << "\r\nnrows " << kSide
            << "\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 10\r\nNODATA_value -9999\r\n";
        char buf[32];
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c) {
                std::snprintf(buf, sizeof buf, format, value(r, c));
                out << buf;
            }
            out << "\r\n";
        }
    };
    // The bands are 1 + c·strata/120; with 3 strata, columns 0–39 give 1, 40–79 give 2 and 80–119
    // give 3. The int values go with "%d"; the single stratum returns 1.0 to match the default
    // "%.3f".
    if (strata > 1)
        grid("strata.asc", [strata](int, int c) { return 1 + c * strata / kSide; }, "%d ");
    else
        grid("strata.asc", [](int, int) { return 1.0; });
    // Each auxiliary grid g is put into its own group g.
    tolvar::BatchStart start{"strata.asc", kGroups, {}};
    for (int g = 1; g <= kGroups; ++g) {
        const std::string name = "aux" + std::to_string(g) + ".asc";
        grid(name, [g](int r, int c) { return auxValue(g, r, c); });
        start.variables.push_back({name, g});
    }
    tolvar::writeTextFile(dir / tolvar::kBatchStartFileName, tolvar::batchStartLines(start));
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> cell(0, kSide - 1);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::ofstream csv(dir / "points.csv", std::ios::binary);
    const bool allMxw = strata > 1;
    csv << (allMxw ? "Name;X;Y;MHW;sdMHW;MSW;sdMSW;MLW;sdMLW\r\n" : "Name;X;Y;MHW;sdMHW\r\n");
    char line[256];
    for (int i = 0; i < points; ++i) {
        const int r = cell(rng), c = cell(rng);
        // MHW depends on grids 1, 3, 5 and 8 only, so the regression has a known set of regressors
        // to find among the 15.
        const double mhw = 80 + 2 * auxValue(1, r, c) - 1.5 * auxValue(3, r, c) + auxValue(5, r, c) +
                           0.5 * auxValue(8, r, c) + noise(rng);
        // X and Y are cell centres with row 0 at the top: r = 0, c = 0 gives (5, 1195). The sd
        // column is at least 1.
        int n = std::snprintf(line, sizeof line, "P%05d;%.2f;%.2f;%.1f;%.1f", i + 1, c * 10 + 5.0,
                              (kSide - r) * 10 - 5.0, mhw, 1 + std::fabs(noise(rng)) / 3);
        // The optional columns are appended at offset n within what is left of the buffer. MSW and
        // MLW lie 40 and 80 above MHW, each with fresh noise.
        if (allMxw)
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ";%.1f;%.1f;%.1f;%.1f",
                               mhw + 40 + noise(rng), 1 + std::fabs(noise(rng)) / 3, mhw + 80 + noise(rng),
                               1 + std::fabs(noise(rng)) / 3);
        csv << line << "\r\n";
    }
    std::ofstream(dir / "complete") << "";
    return dir;
}

// Copying the inputs and preparing the session are untimed; only runRegression is measured, with
// MHW alone.
void BM_StartRegression(benchmark::State& bench)
{
    const fs::path inputs = regressionInputs(static_cast<int>(bench.range(0)));
    const fs::path work = fs::temp_directory_path() / "tolvar-bench-regression-run";
    long long regressions = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        fs::remove_all(work);
        fs::create_directories(work);
        for (const auto& entry : fs::directory_iterator(inputs))
            fs::copy_file(entry.path(), work / entry.path().filename());
        tolvar::SilentFeedback feedback;
        tolvar::AppState state(tolvar::WorkDir(work), feedback);
        const tolvar::RegressionSettings settings =
            tolvar::bench::prepareSession(state, work, "points.csv", ';', {true, false, false}, feedback);
        bench.ResumeTiming();

        const tolvar::RegressionOutcome outcome = tolvar::runRegression(state, settings);

        bench.PauseTiming();
        if (!outcome.completed)
            throw std::runtime_error("the regression run did not complete");
        // The counter reports the regressions of the last iteration.
        regressions = outcome.regressionsDone;
        // The log is closed while timing is paused, so its cost stays out of the measurement.
        state.session.log.close();
        bench.ResumeTiming();
    }
    bench.counters["regressions"] = static_cast<double>(regressions);
    bench.counters["peak_rss_mib"] = tolvar::bench::peakRssMiB();
    fs::remove_all(work);
}

// A copy of the inputs in a fresh working directory, started and regressed.
struct RegressedSession {
    // feedback is declared before state because AppState keeps a pointer to it; members are
    // destroyed in reverse order, so state goes first.
    tolvar::SilentFeedback feedback;
    std::unique_ptr<tolvar::AppState> state;
    long long results = 0;

    RegressedSession(const fs::path& inputs, const fs::path& work)
    {
        fs::remove_all(work);
        fs::create_directories(work);
        for (const auto& entry : fs::directory_iterator(inputs))
            fs::copy_file(entry.path(), work / entry.path().filename());
        state = std::make_unique<tolvar::AppState>(tolvar::WorkDir(work), feedback);
        const tolvar::RegressionSettings settings =
            tolvar::bench::prepareSession(*state, work, "points.csv", ';', {true, true, true}, feedback);
        if (!tolvar::runRegression(*state, settings).completed)
            throw std::runtime_error("the regression run did not complete");
        // results counts the .out files the regression left in the working directory.
        results = static_cast<long long>(state->session.workDir.list("*.out").size());
    }
};

// Each iteration first runs a full regression over three strata and all three MxW outside the
// timing. Only closeProgram is timed, but the session's destruction at the end of the loop body
// also falls inside the timed part.
void BM_Closure(benchmark::State& bench)
{
    const fs::path inputs = regressionInputs(static_cast<int>(bench.range(0)), 3);
    const fs::path work = fs::temp_directory_path() / "tolvar-bench-closure-run";
    long long results = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        RegressedSession session(inputs, work);
        results = session.results;
        bench.ResumeTiming();

        tolvar::closeProgram(*session.state);
    }
    bench.counters["result_files"] = static_cast<double>(results);
    fs::remove_all(work);
}

}  // namespace

// One iteration each, since every setup is a full regression run.
BENCHMARK(BM_Closure)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK(BM_StartRegression)->Arg(1000)->Arg(8000)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// Every pair of N and k is run: 3 × 3 = 9 cases.
BENCHMARK(BM_FitAndWrite)
    ->ArgsProduct({{100, 1000, 8000}, {1, 5, 15}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
