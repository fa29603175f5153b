#pragma once

// The stages of the mapping run ("Settings OK; start mapping"): the folders
// of the output names, the prediction of one cell, the map-status picture,
// the grids read a few rows ahead on a thread of their own, the cell loop
// with its maps, and the normalized residuals at the points. The run itself
// (commands/prediction_run) puts them in order.

#include "app/session.h"
#include "common/bounded_queue.h"
#include "common/canvas.h"
#include "common/index.h"
#include "common/io_error.h"
#include "common/mxw.h"
#include "common/number_format.h"
#include "common/text_file.h"
#include "grids/grid_setup.h"
#include "grids/sample_set.h"
#include "mapping/cell_streams.h"
#include "mapping/map_status.h"
#include "mapping/prediction.h"
#include "selection/model_table.h"

#include <array>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tolvar {

// How the normalized residuals are kriged after the maps.
struct KrigingSettings {
    bool on = false;
    std::optional<double> lagWidth, cutoff;  // map units; default from the points
    int neighbours = 32;
};

// What "Settings OK; start mapping" reads from the windows.
struct MappingSettings {
    PerMxw<bool> mapped{};  // MHW, MSW, MLW
    // MHW, SDMHW, MSW, SDMSW, MLW, SDMLW.
    std::array<std::string, 6> outputNames{};
    TGridFileType outputType = TGridFileType::asciigrid;
    bool orderCheck = true;
    bool residuals = true;
    bool noMaps = false;
    // The sd maps as the standard error of a new observation in MxW units,
    // sqrt((sd^2 + 1) * MSRes) with one decimal, instead of the rounded ratio.
    bool sdInMxwUnits = false;
    // Regression kriging of the normalized residuals after them (needs the
    // residuals and the maps).
    KrigingSettings kriging;
};

// The predicted value of one place, or nullopt when a regressor is missing;
// fills the regressor vector z for the standard deviation.
struct Prediction {
    bool ok = false;
    double value = 0.0;
    std::array<double, 17> z{};
};
// aux[i] is the value of auxiliary slot i (1..15); missing[i] tells whether it
// is missing.
Prediction predict(const Tmodel& model, const std::array<double, 16>& aux,
                   const std::array<bool, 16>& missing);

// The closing-text part for cells found in the wrong order.
std::string wrongOrderText(long long wrongCells, long long allCells);

// An output name as a path: relative names lie in the working directory.
std::filesystem::path outputPath(const WorkDir& dir, const std::string& name);

// Stage 1: the folders of the output names; false (with the message shown)
// when one cannot be made.
bool makeOutputFolders(const WorkDir& dir, const MappingSettings& settings, Feedback& fb);

// What one cell gives: per MxW its prediction and sd (the missing code when
// there is none), and whether the order check corrected it.
struct CellOutcome {
    PerMxw<double> values{}, sds{};
    PerMxw<double> msres{};  // of the models used
    bool stratumMissing = false;
    bool outOfOrder = false;
};

// The prediction of one cell from its grid values: the stratum's models, the
// sd, the order check. It reads nothing and writes nothing.
class CellPredictor {
public:
    CellPredictor(const GridSetup& grids, const SampleSet& samples, const ModelTables& tables,
                  const MappingSettings& settings, double nodata)
        : settings_(settings), nodata_(nodata), n_(grids.registry.AuxVarCount)
    {
        const auto& strata = samples.StrataCodes;
        const int strataCount = static_cast<int>(strata.size());
        // Strata by value: an exact match first (also for strata written with
        // decimals), then the stratum of the rounded value.
        for (int i = 0; i < strataCount; ++i)
            if (const auto v = parseReal(strata[asIndex(i)]))
                strataByValue_.emplace(*v, i);
        models_.resize(asIndex(strataCount));
        sdForms_.resize(asIndex(strataCount));
        for (int i = 0; i < strataCount; ++i)
            for (Mxw m : kAllMxw) {
                const Tmodel* model = tables.lookup(m, toskim2(strata[asIndex(i)]));
                models_[asIndex(i)][m] = model;
                if (models_[asIndex(i)][m])
                    sdForms_[asIndex(i)][m].emplace(*model);
            }
        for (int i = 1; i <= n_; ++i)
            auxNodata_[asIndex(i)] = grids.GridProps[asIndex(i)][kNodata];
    }

    // cell[0] the stratum, cell[1..n] the auxiliary values.
    CellOutcome predict(const double* cell)
    {
        CellOutcome out;
        out.values.fill(nodata_);
        out.sds.fill(nodata_);
        const double s = cell[0];
        for (int i = 1; i <= n_; ++i) {
            aux_[asIndex(i)] = cell[i];
            missing_[asIndex(i)] = aux_[asIndex(i)] == auxNodata_[asIndex(i)];
        }
        out.stratumMissing = s == nodata_;
        const int stratumIndex = out.stratumMissing ? -1 : stratumOf(s);
        PerMxw<double> msres{nodata_, nodata_, nodata_};
        Presence present{};
        for (Mxw m : kAllMxw) {
            if (!settings_.mapped[m] || stratumIndex < 0)
                continue;
            const Tmodel* model = models_[asIndex(stratumIndex)][m];
            if (!model)
                continue;
            msres[m] = model->MSRes;
            const Prediction p = tolvar::predict(*model, aux_, missing_);
            if (!p.ok)
                continue;
            out.values[m] = p.value;
            out.sds[m] = bepaalsd(*sdForms_[asIndex(stratumIndex)][m], p.z, nodata_);
            present[m] = true;
        }
        if (settings_.orderCheck) {
            PerMxw<double> bands{};
            for (Mxw m : kAllMxw)
                bands[m] = present[m] && out.sds[m] != nodata_ && msres[m] > 0
                                   ? newObservationError(out.sds[m], msres[m])
                                   : 0.0;
            out.outOfOrder = orderCheck(out.values, bands, present);
        }
        if (settings_.sdInMxwUnits)
            for (Mxw m : kAllMxw)
                if (present[m] && out.sds[m] != nodata_ && msres[m] > 0)
                    out.sds[m] = newObservationError(out.sds[m], msres[m]);
        out.msres = msres;
        return out;
    }

private:
    int stratumOf(double s)
    {
        // Neighbouring cells mostly share their stratum.
        if (s == lastStratumValue_)
            return lastStratumIndex_;
        auto it = strataByValue_.find(s);
        if (it == strataByValue_.end())
            it = strataByValue_.find(roundHalfEven(s));
        lastStratumValue_ = s;
        lastStratumIndex_ = it != strataByValue_.end() ? it->second : -1;
        return lastStratumIndex_;
    }

    const MappingSettings& settings_;
    double nodata_;
    int n_;
    std::map<double, int> strataByValue_;
    std::vector<PerMxw<const Tmodel*>> models_;
    std::vector<PerMxw<std::optional<SdForm>>> sdForms_;
    std::array<double, 16> auxNodata_{}, aux_{};
    std::array<bool, 16> missing_{};
    double lastStratumValue_ = std::nan("");
    int lastStratumIndex_ = -1;
};

// The map-status picture, painted cell by cell: the last cell painted on a
// pixel is the one that shows, so a cell whose square the next cell covers
// again is skipped.
class StatusPainter {
public:
    StatusPainter(Canvas& canvas, const GridHeader& header) : picture_(canvas)
    {
        picture_.blank();
        picture_.param(header);
    }

    void cell(long long c, long long r, Rgb color)
    {
        const int px = picture_.pixelX(static_cast<double>(c));
        const int py = picture_.pixelY(static_cast<double>(r));
        if (pending_ && (px != pendingX_ || py != pendingY_))
            picture_.pixel(pendingColor_, static_cast<double>(c - 1), static_cast<double>(r));
        pending_ = true;
        pendingX_ = px;
        pendingY_ = py;
        pendingColor_ = color;
    }

    void endRow(long long ncols, long long r)
    {
        if (pending_) {
            picture_.pixel(pendingColor_, static_cast<double>(ncols), static_cast<double>(r));
            pending_ = false;
        }
    }

private:
    MapStatusPicture picture_;
    int pendingX_ = 0, pendingY_ = 0;
    Rgb pendingColor_;
    bool pending_ = false;
};

// One row of cell values of every grid, or the failure that ended the reading.
struct InRow {
    std::vector<double> cells;  // [column * slots + slot]
    std::exception_ptr error;
};
// The grids, parsed row by row on a thread of their own, a few rows ahead.
class RowReader {
public:
    RowReader(InputStreams& inputs, int n, long long nrows, long long ncols, bool rowEnds)
        : rows_(4), thread_([&inputs, this, n, nrows, ncols, rowEnds] {
              const std::size_t slots = asIndex(n + 1);
              const auto width = static_cast<std::size_t>(ncols);
              for (long long r = 1; r <= nrows; ++r) {
                  InRow row;
                  try {
                      row.cells.resize(slots * width);
                      for (std::size_t c = 0; c < width; ++c)
                          for (std::size_t i = 0; i < slots; ++i)
                              row.cells[c * slots + i] = inputs.leeswaarde(static_cast<int>(i));
                      if (rowEnds)
                          for (int i = 0; i <= n; ++i)
                              inputs.leesregel(i);
                  } catch (...) {
                      row.error = std::current_exception();
                      rows_.push(std::move(row));
                      break;
                  }
                  if (!rows_.push(std::move(row)))
                      break;
              }
              rows_.close();
          })
    {
    }
    ~RowReader()
    {
        rows_.close();
        thread_.join();
    }

    // The next row; its reading failure is thrown here, on the caller's thread.
    InRow next()
    {
        std::optional<InRow> row = rows_.pop();
        if (!row)
            throw IoError("", "the grids could not be read");
        if (row->error)
            std::rethrow_exception(row->error);
        return std::move(*row);
    }

private:
    BoundedQueue<InRow> rows_;
    std::thread thread_;
};

// Stage 3: every cell of the strata grid, read, predicted, painted and
// written. Three stages overlap: the reading thread, this thread, the
// writing thread; a few rows in flight keep memory flat. Gives the number of
// cells the order check corrected.
long long writeMaps(Session& session, GridSetup& grids, const SampleSet& samples, const ModelTables& tables,
                    const MappingSettings& settings, const GridHeader& header, OutputStreams& outputs,
                    StatusPainter& painter);

// "Session N normres.csv": the file of the normalized residuals.
std::string residualFileName(int sessionNumber);

// Stage 4: the residual step; appends its text to `closing`. Returns the file name.
std::string normalizedResiduals(Session& session, const GridSetup& grids, SampleSet& samples,
                                const ModelTables& tables, const PerMxw<bool>& mapped, std::string& closing);

}  // namespace tolvar
