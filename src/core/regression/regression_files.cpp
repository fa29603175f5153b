/*
 * Writes the fixed-width text report of one fit and reads figures back from such reports.
 * resultHead builds the header, the coefficient table, the test lines, the covariance matrix and
 * the listing header. resultLines or resultText add one residual line per observation and a
 * closing row of equals signs. resultText joins everything into text with line ends and can append
 * a coordinate string to the listing header and to each later line. The readers find lines by
 * label texts and read fixed column offsets, so the labels and field widths here must stay matched
 * between writer and reader.
 */
#include "regression/regression_files.h"

#include "common/index.h"
#include "common/io_error.h"
#include "common/number_format.h"
#include "common/text_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tolvar {

namespace {

const std::string kEquals(73, '=');
const std::string kDashes(73, '-');
constexpr const char* kParameterHeader =
    "Parameter    Est.value         Std.dev.        t Student       Prob(>|t|)";
constexpr const char* kListingHeader =
    "  i        Y obs.       Y calc.      Residual      Std.dev.      Std.res.";
constexpr const char* kLabelN = "Number of observations            : n   = ";
constexpr const char* kLabelS = "Residual error                    : s   = ";
constexpr const char* kLabelR2 = "Coefficient of determination      : r2  = ";
constexpr const char* kLabelR2a = "Adjusted coeff. of determination  : r2a = ";
constexpr const char* kLabelF = "Variance ratio (explained/resid.) : F   = ";
constexpr const char* kCovarianceTitle = "Variance-Covariance Matrix of estimated parameters";

// F of a perfect fit is LargestReal; past ten integer digits the fixed form
// would be unreadable, so such values are written in scientific form.
std::string varianceRatioText(double f)
{
    if (std::isfinite(f) && std::fabs(f) < 1e10)
        return fixed(f, 10, 4);
    if (!std::isfinite(f))
        return fixed(f, 10, 4);
    // For example, F = 1.5e12 becomes 1.5000E+12, padded on the left to ten characters.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f,
                                      std::chars_format::scientific, 4);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e')
            c = 'E';
    return padLeft(text, 10);
}

// "b" + j; built by appending (GCC 12 warns falsely about "literal" + string).
std::string indexedName(char letter, int j)
{
    std::string name(1, letter);
    name += std::to_string(j);
    return name;
}

}  // namespace

std::vector<std::string> resultHeaderLines(const std::string& dataFileName,
                                           const std::string& studyName,
                                           const std::vector<std::string>& names,
                                           const std::string& yName)
{
    std::vector<std::string> lines;
    lines.reserve(names.size() + 8);
    lines.push_back(kEquals);
    lines.push_back("Data file  : " + dataFileName);
    lines.push_back("Study name : " + studyName);
    // Names are numbered from 1, so the header lists x1..xk in the order of names.
    for (std::size_t j = 1; j <= names.size(); ++j)
        lines.push_back(indexedName('x', static_cast<int>(j)) + "         : " + names[j - 1]);
    lines.push_back("y          : " + yName);
    lines.push_back("Function   : " + FormulaText(static_cast<int>(names.size()), true));
    return lines;
}

std::string observationsLine(int N)
{
    return kLabelN + integerText(N, 5);
}

std::string residualErrorLine(double Vr)
{
    return kLabelS + fixed(std::sqrt(Vr), 10, 8);
}

std::vector<std::string> resultHead(const std::string& dataFileName, const ResultContent& r)
{
    const int k = r.k;
    const int N = r.N;
    std::vector<std::string> out = resultHeaderLines(dataFileName, r.studyName, r.names, r.yName);
    out.reserve(out.size() + asIndex(2 * k) + 20);
    out.push_back(kDashes);
    out.push_back(kParameterHeader);
    out.push_back(kDashes);
    // Coefficients b0..bk. The error columns appear only when SB[j] > 0, so a coefficient without
    // a standard error shows only its estimate.
    for (int j = 0; j <= k; ++j) {
        std::string line = padLeft(indexedName('b', j), 5) + fixed(r.B[asIndex(j)], 17, 8);
        if (r.SB[asIndex(j)] > 0.0)
            line += fixed(r.SB[asIndex(j)], 17, 8) + fixed(r.T[asIndex(j)], 17, 2) +
                    fixed(r.ProbT[asIndex(j)], 17, 4);
        out.push_back(std::move(line));
    }
    out.push_back(kDashes);
    const TRegTest& t = r.test;
    out.push_back(observationsLine(N));
    out.push_back(residualErrorLine(t.Vr));
    // R2 and R2a outside [0, 1] are left out, and readers then get the not-found line for them.
    if (t.R2 >= 0.0 && t.R2 <= 1.0)
        out.push_back(kLabelR2 + fixed(t.R2, 10, 8));
    if (t.R2a >= 0.0 && t.R2a <= 1.0)
        out.push_back(kLabelR2a + fixed(t.R2a, 10, 8));
    out.push_back(kLabelF + varianceRatioText(t.F) + "    Prob(>F) = " + fixed(t.ProbF, 6, 4));
    out.push_back(kDashes);
    out.push_back(kCovarianceTitle);
    std::string heads;
    for (int j = 0; j <= k; ++j)
        heads += std::string(11, ' ') + padLeft(indexedName('b', j), 5);
    out.push_back(std::move(heads));
    out.push_back(kDashes);
    // V is read as a flat (k+1) x (k+1) array, row after row; for example, with k = 2, entry
    // [1][2] is at index 5.
    for (int j = 0; j <= k; ++j) {
        std::string row;
        for (int l = 0; l <= k; ++l) {
            row += "  ";
            appendFixed(row, r.V[asIndex(j * (k + 1) + l)], 14, 7);
        }
        out.push_back(std::move(row));
    }
    out.push_back(kDashes);
    out.push_back(kListingHeader);
    out.push_back(kDashes);
    return out;
}

namespace {

// One line of the residual listing, observation i (0-based).
void appendListingLine(std::string& line, const ResultContent& r, int i)
{
    const auto ii = asIndex(i);
    const double y = r.Y[ii];
    const double yc = r.Ycalc[ii];
    const double sd = r.S[ii];
    const double residual = y - yc;
    char index[16];
    const auto end = std::to_chars(index, index + sizeof index, i + 1).ptr;
    const auto digits = static_cast<std::size_t>(end - index);
    // The index is right-aligned in three characters; from 1000 upward it widens the line.
    if (digits < 3)
        line.append(3 - digits, ' ');
    line.append(index, end);
    appendFixed(line, y, 14, 4);
    appendFixed(line, yc, 14, 4);
    appendFixed(line, residual, 14, 4);
    appendFixed(line, sd, 14, 4);
    // A perfect fit leaves no spread to standardise by.
    if (sd > 0.0)
        appendFixed(line, residual / sd, 14, 4);
    else
        line += "       missing";
}

}  // namespace

std::vector<std::string> resultLines(const std::string& dataFileName, const ResultContent& r)
{
    return resultLines(resultHead(dataFileName, r), r);
}

std::vector<std::string> resultLines(std::vector<std::string> head, const ResultContent& r)
{
    std::vector<std::string> out = std::move(head);
    out.reserve(out.size() + static_cast<std::size_t>(r.N) + 1);
    for (int i = 0; i < r.N; ++i) {
        std::string line;
        line.reserve(80);
        appendListingLine(line, r, i);
        out.push_back(std::move(line));
    }
    out.push_back(kEquals);
    return out;
}

std::string resultTextWithCoordinates(const std::string& dataFileName, const ResultContent& r,
                                      const std::vector<std::string>& xy)
{
    return resultText(resultHead(dataFileName, r), r, xy);
}

std::string resultText(const std::vector<std::string>& head, const ResultContent& r,
                       const std::vector<std::string>& xy)
{
    // The coordinates go after the first line that holds "Y obs.": the
    // listing header, unless a name before it holds those words.
    const std::size_t header = head.size() - 2;
    // If an earlier line, such as a variable name, contains "Y obs.", the line-based path is used
    // instead; it attaches the coordinates to that first match, as appendCoordinates finds it.
    for (std::size_t i = 0; i < header; ++i)
        if (head[i].find("Y obs.") != std::string::npos)
            return crlfText(appendCoordinates(resultLines(head, r), xy));
    std::size_t nextXy = 0;
    // Each suffixed line gets a space and the next coordinate string while any remain, then the
    // line end.
    auto suffix = [&](std::string& text) {
        text += ' ';
        if (nextXy < xy.size())
            text += xy[nextXy++];
        text += kLineEnd;
    };
    std::string text;
    text.reserve(static_cast<std::size_t>(r.N + 1) * (80 + (xy.empty() ? 0 : xy.back().size())) + 4096);
    for (std::size_t i = 0; i < head.size(); ++i) {
        text += head[i];
        // Of the head lines, only the listing header gets a suffix; the separator after it does
        // not.
        if (i == header)
            suffix(text);
        else
            text += kLineEnd;
    }
    for (int i = 0; i < r.N; ++i) {
        appendListingLine(text, r, i);
        suffix(text);
    }
    text += kEquals;
    suffix(text);
    return text;
}

std::vector<std::string> appendCoordinates(std::vector<std::string> result,
                                           const std::vector<std::string>& xy)
{
    std::size_t nextXy = 0;
    auto suffix = [&](std::string& line) {
        line += ' ';
        if (nextXy < xy.size())
            line += xy[nextXy++];
    };
    std::size_t i = 0;
    // Up to and including the listing header, which gets the column heads.
    for (; i < result.size(); ++i) {
        if (result[i].find("Y obs.") != std::string::npos) {
            suffix(result[i]);
            ++i;
            break;
        }
    }
    if (i < result.size())
        ++i;  // the separator stays as it is
    // Residual lines, up to and including the closing line of equals signs.
    for (; i < result.size(); ++i) {
        const bool closing = result[i].find('=') != std::string::npos;
        suffix(result[i]);
        if (closing)
            break;
    }
    return result;
}

std::string resultFileName(const std::string& dataFileName)
{
    // A dot inside a directory name is not an extension: dir.v1/data gives dir.v1/data.out, while
    // dir/data.txt gives dir/data.out.
    const auto dot = dataFileName.rfind('.');
    const auto slash = dataFileName.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return dataFileName + ".out";
    return dataFileName.substr(0, dot) + ".out";
}

namespace {

// The number after the parameter name, read whole even when it fills its field.
double estimateIn(const std::string& line)
{
    // Skips the five-character name field. Missing or unreadable text gives 0.
    const auto start = line.find_first_not_of(' ', 5);
    if (start == std::string::npos)
        return 0.0;
    const auto stop = line.find(' ', start);
    return parseReal(line.substr(start, stop == std::string::npos ? std::string::npos : stop - start))
        .value_or(0.0);
}

// The first line holding `text`, or the not-found line.
const std::string& lineWith(const std::vector<std::string>& lines, const char* text)
{
    // The static keeps the not-found line alive, because the result is returned by reference.
    static const std::string notFound = kNotFoundLine;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return line;
    return notFound;
}

const std::string* parameterLineOf(const std::vector<std::string>& lines, const std::string& name)
{
    // Parameter lines begin with the name right-aligned in five characters, as resultHead writes
    // them.
    const std::string field = padLeft(name, 5);
    for (const std::string& line : lines)
        if (line.size() > 5 && line.compare(0, 5, field) == 0)
            return &line;
    return nullptr;
}

}  // namespace

ResultFigures readResultFigures(const std::vector<std::string>& lines)
{
    ResultFigures f;
    const std::string& function = lineWith(lines, "Function  ");
    // The coefficient count is the number of 'b' letters in the function line.
    f.p = static_cast<int>(std::count(function.begin(), function.end(), 'b'));
    const double n = numberAt(lineWith(lines, "Number of observations"), 43, 5);
    // A count of 1e9 or more reads as 0 observations.
    f.N = std::fabs(n) < 1e9 ? static_cast<int>(n) : 0;
    f.s = numberAt(lineWith(lines, "Residual error"), 43, 10);
    return f;
}

ResultFile readResultFile(const std::vector<std::string>& lines, std::size_t maxObservations)
{
    ResultFile r;
    const ResultFigures figures = readResultFigures(lines);
    r.p = figures.p;
    r.N = figures.N;
    r.s = figures.s;
    r.function = lineWith(lines, "Function  ");
    r.observationsLine = lineWith(lines, "Number of observations");
    r.residualErrorLine = lineWith(lines, "Residual error");
    r.r2Line = lineWith(lines, "Coefficient of determination");
    r.r2aLine = lineWith(lines, "Adjusted coeff. of determination");

    // Only b0..b15 are read, and only those named in the function line; parameterLines and
    // estimates are indexed by k.
    for (int k = 0; k <= 15; ++k) {
        const std::string name = indexedName('b', k);
        if (r.function.find(name) == std::string::npos)
            continue;
        if (const std::string* line = parameterLineOf(lines, name)) {
            r.parameterLines[asIndex(k)] = *line;
            r.estimates[asIndex(k)] = estimateIn(*line);
        }
    }

    // The covariance block is read at most 16 x 16 and stored from index 1 in varCov; short rows
    // stop early.
    const int P = std::min(r.p, 16);
    auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Variance-Covariance ") != std::string::npos;
    });
    if (it != lines.end() && lines.end() - it > 3) {
        auto row = it + 3;  // past the title, the coefficient names and the separator
        for (int i = 1; i <= P && row != lines.end(); ++i, ++row) {
            std::istringstream values(*row);
            for (int j = 1; j <= P; ++j) {
                std::string token;
                if (!(values >> token))
                    break;
                // An unreadable token is stored as 0.
                r.varCov[asIndex(i)][asIndex(j)] = parseReal(token).value_or(0.0);
            }
        }
    }

    // At most min(N, maxObservations) listing lines are read, starting two lines past the
    // "Std.res." header. Their first three tokens are the index, Y obs. and Y calc.
    const std::size_t wanted = std::min(r.N > 0 ? static_cast<std::size_t>(r.N) : 0, maxObservations);
    auto listing = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Std.res.") != std::string::npos;
    });
    if (wanted > 0 && lines.end() - listing > 2) {
        for (auto line = listing + 2; line != lines.end() && r.observations.size() < wanted; ++line) {
            std::istringstream values(*line);
            std::string a, b, c;
            values >> a >> b >> c;
            r.observations.push_back({parseReal(a).value_or(0.0), parseReal(b).value_or(0.0),
                                      parseReal(c).value_or(0.0)});
        }
    }
    return r;
}

}  // namespace tolvar
