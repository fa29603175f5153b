/*
 * Writes and reads scatterdat.txt: the count of auxiliary variables, one name line per variable,
 * then one line per point. The writer takes the sampled columns whose titles equal an auxiliary
 * label; the reader parses that layout back into numbers.
 */
#include "grids/scatterdat.h"

#include "common/index.h"
#include "common/io_error.h"
#include "common/number_format.h"
#include "common/text_file.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
constexpr double kMissing = -999.0;
}

void writeScatterdat(const fs::path& path, const SampleSet& set, const Registry& registry)
{
    std::ofstream out = openForWriting(path);
    TextWriter w(out);
    w.line(std::to_string(registry.AuxVarCount));
    std::vector<int> marked;
    for (int c = 0; c < set.colCount(); ++c) {
        bool mark = false;
        // Labels 1..AuxVarCount only, so the strata slot is never written; names follow the column
        // order of the set.
        for (int r = 1; r <= registry.AuxVarCount; ++r)
            if (set.column(c).title() == registry.labelCaption(r)) {
                mark = true;
                w.line(registry.labelCaption(r));
            }
        if (mark)
            marked.push_back(c);
    }
    std::string line;
    for (int p = 0; p < set.NoXY; ++p) {
        line.clear();
        for (int c : marked) {
            const SampleColumn& column = set.column(c);
            // Every non-number cell, missing or unreadable, becomes -999, the value the reader
            // keeps for an absent token.
            if (column.isNumber(p)) {
                line += column.text(p);
                line += ' ';
            } else {
                line += " -999 ";
            }
        }
        w.line(line);
    }
    out.flush();
    checkWritten(out, path);
}

ScatterData readScatterData(const std::filesystem::path& path)
{
    std::ifstream in = openForReading(path);
    const std::vector<std::string> lines = readAllLines(in);
    ScatterData data;
    if (lines.empty())
        throw IoError(path.string(), "the file is empty");
    // n must be a non-negative leading integer; above kMaxScatterVariables neither names nor data
    // are read.
    const auto n = leadingInteger(lines[0]);
    if (!n || *n < 0)
        throw IoError(path.string(), "the first line holds no number of variables");
    if (*n > kMaxScatterVariables) {
        data.n = kMaxScatterVariables + 1;  // refused by the drawing
        return data;
    }
    data.n = static_cast<int>(*n);
    for (int k = 1; k <= data.n; ++k)
        data.names.push_back(asIndex(k) < lines.size() ? lines[asIndex(k)] : std::string());
    for (std::size_t i = asIndex(data.n) + 1; i < lines.size(); ++i) {
        std::istringstream values(lines[i]);
        std::vector<double> row(asIndex(data.n), kMissing);
        std::string token;
        // Only the first n tokens are read: fewer leave -999 in the rest, more are ignored.
        for (int k = 0; k < data.n && values >> token; ++k) {
            const auto v = parseReal(token);
            if (!v)
                throw IoError(path.string(), "Invalid numeric format");
            row[asIndex(k)] = *v;
        }
        data.lines.push_back(std::move(row));
    }
    return data;
}

}  // namespace tolvar
