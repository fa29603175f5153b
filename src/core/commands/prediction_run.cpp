/*
 * Runs the mapping stage after the regressions. Every refusal (overwritten inputs, no model to
 * map, unreadable input grids, a GeoTIFF library that is not usable, output folders that cannot be
 * made) shows its message and returns an outcome whose completed flag is still false. Only after
 * those checks does it load each stratum's best model into model tables. It then opens a value
 * grid and an sd grid for each mapped MxW, writes the maps, the normalized residuals and the
 * optional kriging, and composes the closing message. The tables must be filled before writeMaps,
 * the residuals and the kriging, because all three read them.
 */
#include "commands/prediction_run.h"

#include "app/workflow.h"
#include "commands/regression_run.h"
#include "commands/user_files.h"
#include "kriging/regression_kriging.h"

namespace tolvar {

namespace {
// Stage text the progress bar shows while models are loaded; progress advances once per stratum,
// not once per MxW.
const Stage kStrataBestModel{"strata best model"};
constexpr const char* kBusyMapping = "Busy mapping ...";

// Stage 2: the best model of every stratum and mapped MxW, shown as it was
// chosen, into the model tables.
void loadModels(AppState& state, const MappingSettings& settings, Canvas& fitCanvas, ModelTables& tables,
                std::optional<BestOutcome>& lastShown)
{
    Session& session = state.session;
    Feedback& fb = session.fb();
    tables.clear();
    const auto& strata = state.samples.StrataCodes;
    const int strataCount = static_cast<int>(strata.size());
    // With 3 strata and two mapped MxW, the progress goes 1/3, 2/3, 3/3, whatever the number of
    // MxW.
    for (int i = 0; i < strataCount; ++i) {
        const std::string stratum = toskim2(strata[asIndex(i)]);
        for (Mxw m : kAllMxw) {
            if (!settings.mapped[m])
                continue;
            // Selection ran with the regressions; the display only draws its choice.
            const PairModels* pair = state.models.pair(stratum, m);
            if (pair)
                showSelection(session.workDir, *pair, fb);
            const FittedModel* best = pair ? pair->best() : nullptr;
            ResultChoice choice;
            choice.stratumText = stratum;
            choice.mxw = mxwName(m);
            choice.groupCount = state.grids.registry.GroupCount;
            choice.auxVarCount = state.grids.registry.AuxVarCount;
            choice.weighted = state.models.weighted;
            // Overwritten on each pass, so the outcome ends up holding the result of the last
            // stratum and the last mapped MxW.
            lastShown = showBestResult(session, state.models, choice, fitCanvas, pair);
            // A stratum without a model keeps an entry of its own, so the
            // tables stay aligned with StrataCodes.
            tables.add_structure(stratum, m, best, fb);
        }
        fb.progress(i + 1, strataCount, kStrataBestModel);
    }
}

}  // namespace

MappingOutcome runPrediction(AppState& state, const MappingSettings& settings, Canvas& fitCanvas,
                             Canvas& statusCanvas, Canvas* variogramCanvas)
{
    MappingOutcome outcome;
    Session& session = state.session;
    GridSetup& grids = state.grids;
    Feedback& fb = session.fb();
    const WorkDir& dir = session.workDir;
    // An output that would overwrite an input, another output or an archive
    // is refused before any file is opened.
    if (const std::string refused = mappingOutputRefusal(state, settings); !refused.empty()) {
        fb.message(refused);
        return outcome;
    }
    // Without a single model every map would hold NODATA only.
    if (!state.models.anyFor(state.samples.StrataCodes, settings.mapped)) {
        fb.message(kNoModelToMap);
        return outcome;
    }
    session.ADDLOG("");
    session.ADDLOG("****** " + sessionText(session.SessionNumber) + " PREDICTION MxW ******");
    // The milestone is set before the grid and library checks, so a refusal below still leaves the
    // session marked as past reporting.
    session.setMilestone(Mijlpaal::na_rapporteren, false);
    if (!settings.noMaps) {
        const std::string refused = InputStreams::refusal(grids.registry, grids.GridProps, grids.gridLibrary);
        if (!refused.empty()) {
            fb.message(refused);
            return outcome;
        }
    }
    // Only GeoTIFF output asks for the library here; ASCII grids are written without it.
    if (!settings.noMaps && settings.outputType == TGridFileType::geotiff) {
        grids.gridLibrary.need(dir, fb);
        if (const std::string why = mapTypeRefusal(settings.outputType, grids.gridLibrary); !why.empty()) {
            fb.message(why);
            return outcome;
        }
    }
    if (!makeOutputFolders(dir, settings, fb))
        return outcome;
    ModelTables tables;
    loadModels(state, settings, fitCanvas, tables, outcome.lastShown);

    // The header of grid 0 fixes the extent and cell size of every output map and of the status
    // picture.
    const GridHeader header = headerOf(grids.GridProps[0]);
    const TGridFileType type = settings.outputType;
    OutputStreams outputs(MapWriting{grids.gridSystems.maps, &grids.gridLibrary});
    // Two files per mapped MxW: the values under the name in its value slot and the standard
    // deviations under the name in its sd slot.
    if (!settings.noMaps)
        for (Mxw m : kAllMxw)
            if (settings.mapped[m]) {
                outputs.openbestand(type, outputPath(dir, settings.outputNames[asIndex(valueSlot(m))]),
                                    mxwName(m), header);
                outputs.openbestand(type, outputPath(dir, settings.outputNames[asIndex(sdSlot(m))]),
                                    sdName(m), header);
            }
    fb.statusText(kBusyMapping);
    fb.busy(true);
    StatusPainter painter(statusCanvas, header);

    std::string closing;
    if (!settings.noMaps) {
        // The out-of-order count is set against all cells of grid 0: 12 wrong cells on a 100 by
        // 200 grid give 12 against 20000.
        const long long wrongOrder =
            writeMaps(session, grids, state.samples, tables, settings, header, outputs, painter);
        session.setMilestone(Mijlpaal::na_voorspellen, false);
        outcome.cellsOutOfOrder = wrongOrder;
        if (wrongOrder > 0)
            closing = wrongOrderText(wrongOrder, roundToInteger(grids.GridProps[0][kNrows]) *
                                                     roundToInteger(grids.GridProps[0][kNcols]));
    }

    // Stage 4: residuals at the points; stage 5: the closing message.
    if (settings.residuals)
        outcome.residualFile = normalizedResiduals(session, grids, state.samples, tables, settings.mapped, closing);
    // Kriging needs residuals, maps, and an output type other than avgrid, as
    // Workflow::krigingPossible judges; its text is appended to the closing message.
    if (settings.kriging.on &&
        Workflow::krigingPossible(settings.residuals, settings.noMaps, type != TGridFileType::avgrid))
        closing += krigeResiduals(session, grids, state.samples, tables, settings, header,
                                  variogramCanvas ? *variogramCanvas : fitCanvas, outcome.variogramPictures);

    fb.busy(false);
    fb.idle();
    // The closing text is shown to the user, kept in the outcome and logged, so the batch and the
    // window report the same ending.
    outcome.closingMessage = "Tolvar is ready. You can close this window" + closing + "\r\n\r\n" +
                             "Logfile: " + session.log.fileName();
    fb.message(outcome.closingMessage);
    session.ADDLOG("This session of Tolvar is ready." + closing);
    outcome.completed = true;
    return outcome;
}

}  // namespace tolvar
