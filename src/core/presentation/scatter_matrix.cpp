/*
 * Draws a triangular matrix of scatterplots, one cell per pair of variables, from rows of values
 * where -999 marks a missing one. Each variable is scaled into the pixel width of a cell; cells
 * with i >= j are framed and numbered, and points are set pixel by pixel. showMultiScatter reads
 * scatterdat.txt and draws it. saveMultiScatter writes whatever the canvas holds, so it belongs
 * after the drawing.
 */
#include "presentation/scatter_matrix.h"
#include "common/index.h"

#include "common/io_error.h"
#include "common/number_format.h"
#include "common/text_file.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace tolvar {

namespace {
constexpr double kMissing = -999.0;
constexpr const char* kTooMany = "Too many scatterplots for 1 screen; MultiScatter stops.";

}  // namespace

bool drawMultiScatter(const ScatterData& data, Canvas& canvas, Feedback& feedback)
{
    const int n = data.n;
    if (n > kMaxScatterVariables) {
        feedback.message(kTooMany);
        return false;
    }
    if (n <= 0)
        return true;
    // Cell size in pixels: n = 5 gives 525 / 5 = 105.
    const int s = kMultiScatWidth / n;

    // Scale every variable into its cell: valid values from 1 to s - 1.
    std::vector<double> smallest(asIndex(n), 999999.0), largest(asIndex(n), -999999.0);
    // Missing values are kept out of the smallest value.
    for (const auto& row : data.lines)
        for (int k = 0; k < n; ++k) {
            const double v = row[asIndex(k)];
            if (v > largest[asIndex(k)])
                largest[asIndex(k)] = v;
            if (v < smallest[asIndex(k)] && v != kMissing)
                smallest[asIndex(k)] = v;
        }
    std::vector<std::vector<double>> scaled = data.lines;
    for (int k = 0; k < n; ++k) {
        double range = largest[asIndex(k)] - smallest[asIndex(k)];
        // A constant variable gets range 1, so all its values land at 1 instead of dividing by
        // zero.
        if (range == 0)
            range = 1;
        // With s = 105 and values from 0 to 50, the value 25 maps to 25 * 103 / 50 + 1 = 52.5; the
        // extremes land at 1 and 104.
        for (auto& row : scaled) {
            // A missing value stays off the plot even where valid values lie below -999.
            row[asIndex(k)] = row[asIndex(k)] == kMissing
                             ? -1.0
                             : (row[asIndex(k)] - smallest[asIndex(k)]) * (s - 2) / range + 1;
        }
    }

    canvas.setPen(colors::kSilver, 1);
    canvas.setBrush(colors::kWhite);
    canvas.setFont(FontStyle{});
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            if (i >= j) {
                canvas.rectangle((i - 1) * s, (j - 1) * s + 10, i * s, j * s + 10);
                canvas.text(1, s - 12, "1");
                if (i < n) {
                    const std::string label = std::to_string(i + 1);
                    canvas.text(i * s - canvas.textWidth(label) - 2, j * s + 24, label);
                }
            }
            const std::string head = std::to_string(i);
            canvas.text((i - 1) * s + (s - canvas.textWidth(head)) / 2, 0, head);
        }
    for (int k = 1; k <= n; ++k)
        canvas.text(0, kMultiScatHeight - 250 + 15 * (k - 1),
                    std::to_string(k) + ": " + data.names[asIndex(k - 1)]);
    for (const auto& row : scaled)
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= i; ++j) {
                const double vi = row[asIndex(i - 1)], vj = row[asIndex(j - 1)];
                // Valid values lie from 1 to s - 1; a range too wide for a
                // double puts them nowhere.
                if (vi > 0 && vj > 0 && vi < s && vj < s)
                    canvas.setPixel(static_cast<int>(roundHalfEven(vi)) + (i - 1) * s,
                                    static_cast<int>(roundHalfEven(s - vj)) + (j - 1) * s + 10,
                                    colors::kBlack);
            }
    return true;
}

bool showMultiScatter(const WorkDir& dir, Canvas& canvas, Feedback& feedback)
{
    return drawMultiScatter(readScatterData(dir.scratchPath("scatterdat.txt")), canvas, feedback);
}

void saveMultiScatter(const WorkDir& dir, Canvas& canvas)
{
    canvas.saveBmp(dir.path() / kMultiScatFile);
}

}  // namespace tolvar
