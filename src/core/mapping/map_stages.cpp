/*
 * Runs the stages of a mapping run: the folders of the output names, the linear prediction of one
 * place, the closing text for cells found in the wrong order, and the cell loop that writes the
 * maps. writeMaps overlaps three threads. A RowReader parses input rows ahead, the calling thread
 * predicts each cell with CellPredictor and paints the status picture, and a MapWriter sends
 * finished rows to the OutputStreams; bounded queues of four rows link them. Only after the writer
 * has finished are the maps closed (GeoTIFFs two at a time) and then the input streams.
 */
#include "mapping/map_stages.h"

#include <fstream>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
// The stage names under which progress is shown.
const Stage kMapping{"mapping"};
const Stage kGeoTiffMaps{"GeoTIFF maps"};

// Creates the directory of an output name (one level); false when it cannot.
bool ensureDirectory(const WorkDir& dir, const std::string& name, std::string& directory)
{
    const auto cut = name.find_last_of("\\/");
    directory = cut == std::string::npos ? std::string() : name.substr(0, cut);
    if (directory.empty())
        return false;
    // A relative folder lies in the working directory.
    const fs::path path = fs::path(directory).is_absolute() ? fs::path(directory)
                                                            : dir.path() / directory;
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    // Only the last level is created. When create_directory makes nothing, the folder still counts
    // when it exists by then.
    return fs::create_directory(path, ec) || fs::is_directory(path, ec);
}
}  // namespace

fs::path outputPath(const WorkDir& dir, const std::string& name)
{
    const fs::path p(name);
    // Absolute names are kept; relative ones are joined to the working directory.
    return p.is_absolute() ? p : dir.path() / p;
}

Prediction predict(const Tmodel& model, const std::array<double, 16>& aux,
                   const std::array<bool, 16>& missing)
{
    Prediction p;
    // The intercept starts the sum, with 1 as its regressor in z[1].
    p.value = model.Coef[0];
    p.z[1] = 1.0;
    int k = 0;
    // WelkeAhnplus[g] names the auxiliary slot of regressor g; entries outside 1..15 are skipped.
    // With entries 3, 0, 7, regressor k=1 is slot 3 (Coef[1], z[2]) and k=2 is slot 7 (Coef[2],
    // z[3]).
    for (int g = 1; g <= 15; ++g) {
        const int variable = model.WelkeAhnplus[asIndex(g)];
        if (variable < 1 || variable > 15)
            continue;
        ++k;
        // Any missing regressor gives up at once, leaving ok false.
        if (missing[asIndex(variable)])
            return p;
        const double v = aux[asIndex(variable)];
        if (k <= 15)
            p.value += model.Coef[asIndex(k)] * v;
        p.z[asIndex(k + 1)] = v;
    }
    p.ok = true;
    return p;
}

std::string wrongOrderText(long long wrongCells, long long allCells)
{
    return "\r\n\r\nMxW were found in the wrong order\r\nin " +
           fixed(100.0 * static_cast<double>(wrongCells) / static_cast<double>(allCells), 7, 3) +
           "% of the area. These are corrected.";
}

bool makeOutputFolders(const WorkDir& dir, const MappingSettings& settings, Feedback& fb)
{
    for (Mxw m : kAllMxw) {
        if (!settings.mapped[m])
            continue;
        // k = 0 is the value map, k = 1 its sd map, the next name in outputNames.
        for (int k = 0; k < 2; ++k) {
            std::string directory;
            if (!ensureDirectory(dir, settings.outputNames[asIndex(valueSlot(m) + k)], directory)) {
                fb.message(m == Mxw::MHW && k == 0 ? "Kan " + directory + " niet aanmaken!"
                                            : "Cannot create " + directory + "!");
                return false;
            }
        }
    }
    return true;
}

namespace {

// One row of every map, by output key.
struct OutRow {
    // Indexed by keyIndex; only the keys of mapped MxW get values.
    std::array<std::vector<double>, 6> values;
};

// The maps, formatted and written on a thread of their own.
class MapWriter {
public:
    MapWriter(OutputStreams& outputs, const MappingSettings& settings, TGridFileType type)
        : rows_(4), thread_([&outputs, &settings, this, type] {
              try {
                  while (auto row = rows_.pop()) {
                      for (Mxw m : kAllMxw) {
                          if (!settings.mapped[m])
                              continue;
                          for (const int key : {valueKey(m), sdKey(m)}) {
                              // Only the sd maps in MxW units get one decimal; every other value
                              // is written with none.
                              const int decimals = key == sdKey(m) && settings.sdInMxwUnits ? 1 : 0;
                              for (double v : row->values[asIndex(key)])
                                  outputs.schrijfwaarde(type, key, v, decimals);
                          }
                          if (type != TGridFileType::avgrid) {
                              outputs.schrijfregel(mxwName(m));
                              outputs.schrijfregel(sdName(m));
                          }
                      }
                  }
              } catch (...) {
                  // Closing the queue makes the next push return false, which stops the cell loop.
                  error_ = std::current_exception();
                  rows_.close();
              }
          })
    {
    }
    ~MapWriter()
    {
        // Closing before the join lets the thread leave its pop loop when the block is left by an
        // exception and finish never ran.
        rows_.close();
        if (thread_.joinable())
            thread_.join();
    }

    static int valueKey(Mxw m) { return OutputStreams::keyIndex(mxwName(m)); }
    static int sdKey(Mxw m) { return OutputStreams::keyIndex(sdName(m)); }

    // False when the writer has failed; finish() then throws its error.
    bool push(OutRow row) { return rows_.push(std::move(row)); }

    // Waits for every row to be written; a writing failure is thrown here.
    void finish()
    {
        rows_.close();
        thread_.join();
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    // rows_ and error_ are declared before thread_, so both exist before the thread's lambda
    // starts.
    BoundedQueue<OutRow> rows_;
    std::exception_ptr error_;
    std::thread thread_;
};

// Closes the maps of the mapped MxW; GeoTIFFs, whose copy into their final
// form takes a while, two at a time.
void closeMaps(Feedback& fb, OutputStreams& outputs, const PerMxw<bool>& mapped, TGridFileType type)
{
    std::vector<std::string> keys;
    for (Mxw m : kAllMxw)
        if (mapped[m]) {
            keys.emplace_back(mxwName(m));
            keys.emplace_back(sdName(m));
        }
    // GeoTIFFs are closed in parallel; other types are closed one by one in key order.
    if (type == TGridFileType::geotiff) {
        outputs.sluitbestanden(type, keys, fb, kGeoTiffMaps);
        return;
    }
    for (const std::string& key : keys)
        outputs.sluitbestand(type, key);
}

}  // namespace

long long writeMaps(Session& session, GridSetup& grids, const SampleSet& samples, const ModelTables& tables,
                    const MappingSettings& settings, const GridHeader& header, OutputStreams& outputs,
                    StatusPainter& painter)
{
    Feedback& fb = session.fb();
    const GridPropsRow& strataRow = grids.GridProps[0];
    // The grid's size is taken from the strata grid, slot 0.
    const long long nrows = roundToInteger(strataRow[kNrows]);
    const long long ncols = roundToInteger(strataRow[kNcols]);
    const int n = grids.registry.AuxVarCount;
    // Each cell carries n + 1 values: the stratum and the n auxiliary values.
    const std::size_t slots = asIndex(n + 1);
    const TGridFileType type = settings.outputType;
    std::optional<Mxw> lastMapped;
    // kAllMxw order decides: the last mapped MxW is the one that colours the picture.
    for (Mxw m : kAllMxw)
        if (settings.mapped[m])
            lastMapped = m;

    CellPredictor predictor(grids, samples, tables, settings, header.nodata);
    InputStreams inputs;
    inputs.openlees(session.workDir, grids.registry, grids.GridProps, &grids.gridLibrary);
    long long wrongOrder = 0;
    {
        // Leaving this block stops the reader, then the writer, before the streams close.
        MapWriter writer(outputs, settings, type);
        // ESRI grids have no row ends to skip.
        RowReader reader(inputs, n, nrows, ncols, type != TGridFileType::avgrid);
        ProgressThrottle progress(fb, static_cast<double>(nrows), kMapping);
        for (long long r = 1; r <= nrows; ++r) {
            const InRow in = reader.next();
            OutRow out;
            for (Mxw m : kAllMxw)
                if (settings.mapped[m]) {
                    out.values[asIndex(MapWriter::valueKey(m))].reserve(static_cast<std::size_t>(ncols));
                    out.values[asIndex(MapWriter::sdKey(m))].reserve(static_cast<std::size_t>(ncols));
                }
            for (long long c = 1; c <= ncols; ++c) {
                const CellOutcome cell =
                    predictor.predict(in.cells.data() + static_cast<std::size_t>(c - 1) * slots);
                wrongOrder += cell.outOfOrder;
                Rgb color = colors::kWhite;
                for (Mxw m : kAllMxw) {
                    if (!settings.mapped[m])
                        continue;
                    if (m == lastMapped)  // the last mapped MxW colours the picture
                        color = greyLevel(cell.values[m], samples.ranges[m]);
                    out.values[asIndex(MapWriter::valueKey(m))].push_back(cell.values[m]);
                    out.values[asIndex(MapWriter::sdKey(m))].push_back(cell.sds[m]);
                }
                // A missing stratum, or no mapped MxW, leaves the pixel white.
                if (cell.stratumMissing || !lastMapped)
                    color = colors::kWhite;
                painter.cell(c, r, color);
            }
            painter.endRow(ncols, r);
            if (!writer.push(std::move(out)))
                break;  // the writer failed: finish() throws its error
            progress.update(static_cast<double>(r));
        }
        writer.finish();
    }
    // Closing waits until every row has been written, so no map is completed short of rows.
    closeMaps(fb, outputs, settings.mapped, type);
    inputs.close();
    return wrongOrder;
}

}  // namespace tolvar
