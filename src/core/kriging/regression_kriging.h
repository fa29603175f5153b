#pragma once

#include "app/session.h"
#include "common/mxw.h"
#include "grids/grid_setup.h"
#include "grids/sample_set.h"
#include "mapping/map_stages.h"
#include "common/canvas.h"
#include "grids/ascii_grid.h"
#include "kriging/ordinary_kriging.h"
#include "mapping/map_file.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// The kriging of one MxW: its points, variogram and model.
struct MxwKriging {
    Mxw mxw = Mxw::MHW;
    std::vector<KrigingPoint> points;
    ExperimentalVariogram variogram;
    VariogramFit fit;
    std::unique_ptr<OrdinaryKriging> kriging;  // when a model was fitted
};

// The kriged map of an output slot (MHW_RK, SDMHW_RK, ...) of the output
// type, in the folder of the MxW's prediction map.
std::filesystem::path krigedMapPath(const WorkDir& dir, const std::string& predictionName, int slot,
                                    TGridFileType type);

// The normalized residuals of the last residual step for one MxW with the
// snapped point coordinates; points without one are left out.
std::vector<KrigingPoint> normalizedResidualPoints(const SampleSet& samples, double nodata, Mxw mxw);

// The variogram picture: the classes with their pair counts, the fitted
// curve and its parameters.
void drawVariogram(Canvas& canvas, const MxwKriging& k);

// Regression kriging over the strata grid, fed the cells of the prediction
// run row by row: per mapped MxW the kriged normalized residual e and its
// kriging variance v give
//   MxW_RK   = prediction + S e
//   SDMxW_RK = S sqrt(v + sd^2)
// with S = sqrt(MSRes) of the cell's model and sd the regression part of
// bepaalsd; both are written with one decimal to MxW_RK and SDMxW_RK (.asc
// or .tif, as the maps) in the folder of the MxW's prediction map, in the
// maps' coordinate system. Rows are gathered in bands of one block's height
// and kriged on every core.
class RegressionKriging {
public:
    // Variograms, fits, their log lines and pictures (saved as
    // "<MxW>-variogram.wmf"); opens the maps of every MxW that has a model.
    RegressionKriging(Session& session, const SampleSet& samples, const PerMxw<bool>& mapped,
                      const std::array<std::string, 6>& outputNames, const KrigingSettings& settings,
                      bool orderCheck, const GridHeader& header, Canvas& picture,
                      TGridFileType outputType = TGridFileType::asciigrid, const MapWriting& writing = {});
    ~RegressionKriging();

    // Whether any MxW is kriged.
    bool any() const;
    // One cell, in file order: the unrounded predictions, the sd ratios and
    // the MSRes of the three MxW (the missing code where there is none).
    void cell(const PerMxw<double>& values, const PerMxw<double>& sds, const PerMxw<double>& msres);
    void endRow();
    // Kriges and writes what is left and closes the maps.
    void finish();
    // The text for the closing message, with what could not be kriged.
    const std::string& closingText() const { return closing_; }
    // The variogram pictures saved, as file names in the working directory.
    const std::vector<std::string>& pictures() const { return pictures_; }

private:
    void flushBand();

    Session& state_;
    GridHeader header_;
    bool orderCheck_;
    int threads_;
    PerMxw<std::optional<MxwKriging>> kriged_;
    TGridFileType outputType_;
    std::array<std::unique_ptr<MapFile>, 6> maps_;  // MHW_RK, SDMHW_RK, ...
    std::array<std::filesystem::path, 6> paths_;
    // The band: per MxW per cell value, sd and msres.
    PerMxw<std::vector<double>> values_, sds_, msres_;
    long long bandFirstRow_ = 0, rowsInBand_ = 0, column_ = 0;
    long long wrongOrder_ = 0;
    std::string closing_;
    std::vector<std::string> pictures_;
};

// Stage 4b of the mapping run: the normalized residuals kriged (regression
// kriging). A second pass over the grids gives the unrounded predictions with
// their sd ratios and residual variances, which the kriging adds to and
// writes. Returns the text for the closing message; the variogram pictures
// saved go to `pictures`.
std::string krigeResiduals(Session& session, GridSetup& grids, const SampleSet& samples, const ModelTables& tables,
                           const MappingSettings& settings, const GridHeader& header, Canvas& picture,
                           std::vector<std::string>& pictures);

}  // namespace tolvar
