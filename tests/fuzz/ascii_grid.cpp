// An ASCII grid: the header reader, the value reader, the sampler at points
// and the row source of the mapping.
#include "fuzz_support.h"

#include "grids/ascii_grid.h"
#include "grids/sampling.h"
#include "mapping/row_source.h"

#include <algorithm>
#include <sstream>

using namespace tolvar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The same text feeds the stream readers here and, once written to disk, the file readers
    // below.
    const std::string text(fuzz::asText(data, size));
    fuzz::expectOnlyIoError([&] {
        std::istringstream in(text);
        const GridHeader header = readGridHeader(in, "grid.asc");
        (void)formatHeaderLines(header);
        // A second stream, because reading the header consumed the first.
        std::istringstream values(text);
        GridValueReader reader(values, "grid.asc");
        reader.skipHeader();
        (void)reader.scanLine();
        // Takes values until readValue reports that none are left.
        while (reader.readValue()) {
        }
    });

    const auto dir = fuzz::freshWorkDir();
    const auto file = fuzz::writeInput(dir, "grid.asc", text);
    fuzz::expectOnlyIoError([&] {
        const GridHeader header = readGridHeaderFile(file);
        // Points from the north-west corner to the south-east, in file order.
        AsciiGridSampler sampler(file, header);
        (void)sampler.cellType();
        const double cs = header.cellsize;
        // The top edge of the grid: the y of the lower-left corner plus nrows cells.
        const double top = header.yllcorner + cs * static_cast<double>(header.nrows);
        // Eight cell centres down the diagonal, with x growing and y shrinking by one cell each
        // step.
        for (int i = 0; i < 8; ++i) {
            const double x = header.xllcorner + cs * (0.5 + i);
            const double y = top - cs * (0.5 + i);
            (void)isMissingSample(sampler.lookup(x, y), header.nodata);
        }
    });
    fuzz::expectOnlyIoError([&] {
        const GridHeader header = readGridHeaderFile(file);
        AsciiRowSource rows(file, header.ncols, header.nrows);
        // Rows and columns are capped at 64, which bounds the work when a header declares a huge
        // grid.
        const std::int64_t nrows = std::min<std::int64_t>(header.nrows, 64);
        const std::int64_t ncols = std::min<std::int64_t>(header.ncols, 64);
        for (std::int64_t r = 0; r < nrows; ++r) {
            for (std::int64_t c = 0; c < ncols; ++c)
                (void)rows.next();
            // Moves on to the next row once its cells have been taken.
            rows.nextRow();
        }
    });
    return 0;
}
