/*
 * Kriges the normalized regression residuals of each mapped MxW and adds them to the cell
 * predictions. The constructor fits a variogram per MxW, logs it and draws it, and opens a value
 * map and an sd map for each MxW that got a model. Cells then arrive through cell() and endRow()
 * in file order and are held in a band of kBlockSide rows. flushBand() kriges that band on all
 * threads, combines it with the predictions, applies the order check if asked and appends the rows
 * to the maps. finish() must come last, since it writes the last partial band and closes the maps.
 */
#include "kriging/regression_kriging.h"

#include "common/io_error.h"
#include "common/number_format.h"
#include "common/text_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
std::string general(double v)
{
    // %.6g gives six significant digits (1234567 becomes 1.23457e+06), so even the longest double
    // fits well within 40 characters.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

fs::path krigedMapPath(const WorkDir& dir, const std::string& predictionName, int slot, TGridFileType type)
{
    const auto cut = predictionName.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : predictionName.substr(0, cut);
    const fs::path p = fs::path(folder) / (std::string(slotName(slot)) + "_RK" + mapExtension(type));
    return p.is_absolute() ? p : dir.path() / p;
}

std::vector<KrigingPoint> normalizedResidualPoints(const SampleSet& set, double nodata, Mxw mxw)
{
    const int column = set.normalizedResidualColumn[mxw];
    const int xc = set.roles[kX], yc = set.roles[kY];
    std::vector<KrigingPoint> points;
    // Without a residual column for this MxW, or without x and y roles, no points are returned.
    if (column < 0 || xc < 0 || yc < 0)
        return points;
    const SampleColumn &x = set.column(xc), &y = set.column(yc), &v = set.column(column);
    // A sample is used only when x, y and the residual are numbers and the residual is neither the
    // missing code nor infinite or NaN.
    for (int p = 0; p < set.NoXY; ++p)
        if (x.isNumber(p) && y.isNumber(p) && v.isNumber(p) && v.number(p) != nodata &&
            std::isfinite(v.number(p)))
            points.push_back({x.number(p), y.number(p), v.number(p)});
    return points;
}

// MxW not in `mapped` get no entry in kriged_. Those whose fit yields no model get only a log line
// and a sentence in closing_, so any() and flushBand() skip both. threads_ is at least 1, also
// when hardware_concurrency() reports 0.
RegressionKriging::RegressionKriging(Session& state, const SampleSet& samples, const PerMxw<bool>& mapped,
                                     const std::array<std::string, 6>& outputNames,
                                     const KrigingSettings& settings, bool orderCheck, const GridHeader& header,
                                     Canvas& picture, TGridFileType outputType, const MapWriting& writing)
    : state_(state), header_(header), orderCheck_(orderCheck),
      threads_(static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))), outputType_(outputType)
{
    state.ADDLOG("");
    state.ADDLOG("Regression kriging: the normalized residuals of all strata together are kriged.");
    for (Mxw m : kAllMxw) {
        if (!mapped[m])
            continue;
        const std::string name = mxwName(m);
        MxwKriging k;
        k.mxw = m;
        k.points = normalizedResidualPoints(samples, header.nodata, m);
        const LagClasses classes = lagClassesFor(k.points, settings.lagWidth, settings.cutoff);
        k.variogram = experimentalVariogram(k.points, classes);
        k.fit = fitVariogram(k.variogram, static_cast<int>(k.points.size()));
        state.ADDLOG(name + ": " + std::to_string(k.points.size()) + " points, lag width " +
                     general(classes.width) + ", cutoff " + general(classes.cutoff) + ", " +
                     std::to_string(k.variogram.pairs.size()) + " classes with pairs");
        // Every shape the fit tried is logged with its weighted squared error, before it is known
        // whether a model was accepted.
        for (std::size_t s = 0; s < k.fit.tried.size(); ++s) {
            const VariogramModel& v = k.fit.tried[s];
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.4e", k.fit.errors[s]);
            state.ADDLOG(name + ": nugget + " + v.shapeName() + ": nugget " + general(v.nugget) +
                         ", partial sill " + general(v.psill) + ", range " + general(v.range) +
                         ", weighted squared error " + buf);
        }
        // A picture is drawn only when some lag class has pairs; it is saved in the working
        // directory and its name is kept for pictures().
        if (k.variogram.pairs.size() > 0) {
            drawVariogram(picture, k);
            const std::string file = name + "-variogram.wmf";
            picture.saveBmp(state.workDir.path() / file);
            pictures_.push_back(file);
            state.ADDLOG("Variogram picture <" + file + "> written to file");
        }
        if (!k.fit.model) {
            state.ADDLOG(name + ": not kriged: " + k.fit.problem);
            closing_ += "\r\n\r\n" + name + " was not kriged: " + k.fit.problem + ".";
            continue;
        }
        k.kriging = std::make_unique<OrdinaryKriging>(k.points, *k.fit.model, settings.neighbours);
        // There are two maps per MxW, the value slot and the one after it. Both are placed by the
        // name of the value slot's prediction map, so the sd map sits beside it.
        for (int j = 0; j < 2; ++j) {
            const int key = valueSlot(m) + j;
            paths_[asIndex(key)] = krigedMapPath(state.workDir, outputNames[asIndex(valueSlot(m))], key, outputType);
            maps_[asIndex(key)] = createMapFile(outputType, paths_[asIndex(key)], header,
                                           writing);
        }
        state.ADDLOG(name + ": kriged with nugget + " + k.fit.model->shapeName() + ", the nearest " +
                     std::to_string(settings.neighbours) + " points, into <" + paths_[asIndex(valueSlot(m))].string() +
                     "> and <" + paths_[asIndex(sdSlot(m))].string() + ">");
        kriged_[m].emplace(std::move(k));
    }
}

RegressionKriging::~RegressionKriging() = default;

bool RegressionKriging::any() const
{
    return std::any_of(kriged_.begin(), kriged_.end(), [](const auto& k) { return k.has_value(); });
}

// The three MxW buffers grow in step, so cell k of the band is row k / ncols, column k % ncols,
// provided each row brings ncols cells.
void RegressionKriging::cell(const PerMxw<double>& values, const PerMxw<double>& sds,
                             const PerMxw<double>& msres)
{
    for (Mxw m : kAllMxw) {
        values_[m].push_back(values[m]);
        sds_[m].push_back(sds[m]);
        msres_[m].push_back(msres[m]);
    }
    ++column_;
}

void RegressionKriging::endRow()
{
    column_ = 0;
    // A band is as tall as the kriging's blocks; the grid's last, shorter band is left for
    // finish().
    if (++rowsInBand_ == OrdinaryKriging::kBlockSide)
        flushBand();
}

void RegressionKriging::flushBand()
{
    // An empty band, as after a final full band, is skipped, so finish() can call this without
    // checking.
    if (rowsInBand_ == 0)
        return;
    const double nodata = header_.nodata;
    const auto cells = static_cast<std::size_t>(rowsInBand_ * header_.ncols);
    // The window's top is the northern edge of the band's first row. For example, with yll 0,
    // cellsize 25, 100 rows and bandFirstRow_ 16 it is 84 × 25 = 2100.
    const CellWindow window{header_.xllcorner,
                            header_.yllcorner + static_cast<double>(header_.nrows - bandFirstRow_) * header_.cellsize,
                            header_.cellsize, header_.ncols, rowsInBand_};
    PerMxw<std::vector<double>> finals, errors;
    for (Mxw m : kAllMxw) {
        // Every cell starts as the missing code, so MxW without a model and cells that are not
        // kriged are written as missing.
        finals[m].assign(cells, nodata);
        errors[m].assign(cells, nodata);
        if (!kriged_[m])
            continue;
        std::vector<char> need(cells);
        for (std::size_t k = 0; k < cells; ++k)
            need[k] = values_[m][k] != nodata && sds_[m][k] != nodata && msres_[m][k] > 0;
        std::vector<KrigingEstimate> e(cells);
        kriged_[m]->kriging->krige(window, need, e, threads_);
        for (std::size_t k = 0; k < cells; ++k) {
            // Cells not asked for keep default estimates with ok false; these and failed estimates
            // stay missing.
            if (!need[k] || !e[k].ok)
                continue;
            // For example, MSRes 4 gives S = 2. Prediction 1.5 with e = 0.3 gives 2.1, and kriging
            // variance 0.5 with sd 0.5 gives 2 × sqrt(0.75) ≈ 1.73.
            const double s = std::sqrt(msres_[m][k]), sd = sds_[m][k];
            finals[m][k] = values_[m][k] + s * e[k].value;
            errors[m][k] = s * std::sqrt(e[k].variance + sd * sd);
        }
    }
    // The order check sees only the kriged values, and MxW without a model or a value count as
    // absent. When it returns true, its adjusted values replace the finals, while the sd grids
    // stay as they were.
    if (orderCheck_)
        for (std::size_t k = 0; k < cells; ++k) {
            PerMxw<double> v{}, band{};
            Presence present{};
            for (Mxw m : kAllMxw) {
                v[m] = finals[m][k];
                band[m] = errors[m][k];
                present[m] = kriged_[m].has_value() && v[m] != nodata;
            }
            if (orderCheck(v, band, present)) {
                ++wrongOrder_;
                for (Mxw m : kAllMxw)
                    finals[m][k] = v[m];
            }
        }
    for (Mxw m : kAllMxw) {
        if (!kriged_[m])
            continue;
        for (int j = 0; j < 2; ++j) {
            const std::vector<double>& grid = j == 0 ? finals[m] : errors[m];
            MapFile* map = maps_[asIndex(valueSlot(m) + j)].get();
            if (!map)
                continue;
            // Rows go out in band order, each followed by endRow(), so the files keep the input's
            // row order.
            for (long long r = 0; r < rowsInBand_; ++r) {
                for (long long c = 0; c < header_.ncols; ++c)
                    map->value(grid[static_cast<std::size_t>(r * header_.ncols + c)], 1);
                map->endRow();
            }
        }
    }
    // The buffers are emptied for the next band, which starts rowsInBand_ rows further south.
    for (Mxw m : kAllMxw) {
        values_[m].clear();
        sds_[m].clear();
        msres_[m].clear();
    }
    bandFirstRow_ += rowsInBand_;
    rowsInBand_ = 0;
}

void RegressionKriging::finish()
{
    // The last band may hold fewer than kBlockSide rows.
    flushBand();
    // GeoTIFFs take a while to close: two at a time.
    std::vector<MapFile*> open;
    for (const auto& map : maps_)
        if (map)
            open.push_back(map.get());
    if (outputType_ == TGridFileType::geotiff)
        closeMapFiles(open, state_.fb(), Stage{"kriged maps"});
    else
        for (MapFile* map : open)
            map->close();
    for (auto& map : maps_)
        map.reset();
    long long systems = 0;
    std::string names;
    for (const auto& k : kriged_)
        if (k) {
            systems += k->kriging->factorizations();
            names += std::string(names.empty() ? "" : ", ") + mxwName(k->mxw);
        }
    state_.ADDLOG("Kriged maps written (" + names + "); kriging systems factorized: " + std::to_string(systems));
    // The summary goes in front of the not-kriged notes that the constructor gathered.
    closing_ = "\r\n\r\nThe normalized residuals were kriged; the kriged maps (" + names +
               ") and their standard deviations in MxW units were written beside the maps." + closing_;
    if (wrongOrder_ > 0) {
        // The share is of all grid cells, not only the kriged ones; for example, 50 cells in a 100
        // × 100 grid give 0.5%.
        const std::string share =
            fixed(100.0 * static_cast<double>(wrongOrder_) / static_cast<double>(header_.ncols * header_.nrows), 7, 3);
        closing_ += "\r\n\r\nKriged MxW were found in the wrong order\r\nin " + share +
                    "% of the area. These are corrected.";
        state_.ADDLOG("Kriged MxW in the wrong order, corrected, in " + share + "% of the area");
    }
}

std::string krigeResiduals(Session& session, GridSetup& grids, const SampleSet& samples, const ModelTables& tables,
                           const MappingSettings& settings, const GridHeader& header, Canvas& picture,
                           std::vector<std::string>& pictures)
{
    Feedback& fb = session.fb();
    fb.statusText("Kriging the normalized residuals ...");
    RegressionKriging kriging(session, samples, settings.mapped, settings.outputNames, settings.kriging,
                              settings.orderCheck, header, picture, settings.outputType,
                              MapWriting{grids.gridSystems.maps, &grids.gridLibrary});
    // The pictures are handed back before the early return, so they are kept even when no MxW
    // could be kriged.
    pictures = kriging.pictures();
    if (!kriging.any())
        return kriging.closingText();
    // The predictor runs without the order check and without sd in MxW units. The order check is
    // applied after kriging, on the kriged values.
    MappingSettings raw = settings;
    raw.orderCheck = false;
    raw.sdInMxwUnits = false;
    const long long nrows = header.nrows, ncols = header.ncols;
    const int n = grids.registry.AuxVarCount;
    // Each cell of a row carries n + 1 values, one per grid slot, so cell c starts at (c - 1) ×
    // slots.
    const std::size_t slots = asIndex(n + 1);
    CellPredictor predictor(grids, samples, tables, raw, header.nodata);
    InputStreams inputs;
    inputs.openlees(session.workDir, grids.registry, grids.GridProps, &grids.gridLibrary);
    {
        RowReader reader(inputs, n, nrows, ncols, true);
        ProgressThrottle progress(fb, static_cast<double>(nrows), Stage{"kriging"});
        for (long long r = 1; r <= nrows; ++r) {
            const InRow in = reader.next();
            for (long long c = 1; c <= ncols; ++c) {
                const CellOutcome cell =
                    predictor.predict(in.cells.data() + static_cast<std::size_t>(c - 1) * slots);
                kriging.cell(cell.values, cell.sds, cell.msres);
            }
            kriging.endRow();
            progress.update(static_cast<double>(r));
        }
        // The last band is written and the maps closed before the input grids are closed.
        kriging.finish();
    }
    inputs.close();
    return kriging.closingText();
}

}  // namespace tolvar
