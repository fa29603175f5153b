#pragma once

#include "regression/linear_regression.h"

#include <array>
#include <filesystem>
#include <optional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace tolvar {

// Everything a result file prints: coefficients 0..k, V row after row
// ((k + 1) x (k + 1)), observations 0..N-1.
struct ResultContent {
    std::string studyName, yName;
    std::vector<std::string> names;
    int k = 0;
    int N = 0;
    std::vector<double> B, SB, T, ProbT, V;
    TRegTest test;
    std::vector<double> Y, Ycalc, S;
};

// Every line of a result file before its residual listing.
std::vector<std::string> resultHead(const std::string& dataFileName, const ResultContent& r);
// The lines of a result file, without line ends (from its head).
std::vector<std::string> resultLines(const std::string& dataFileName, const ResultContent& r);
std::vector<std::string> resultLines(std::vector<std::string> head, const ResultContent& r);
// Its first lines, up to the formula, which selection searches as well.
std::vector<std::string> resultHeaderLines(const std::string& dataFileName,
                                           const std::string& studyName,
                                           const std::vector<std::string>& names,
                                           const std::string& yName);
// The statistics lines selection reads N and s from.
std::string observationsLine(int N);
std::string residualErrorLine(double Vr);

// The whole text (CR LF) of a result file with the coordinate lines appended
// as appendCoordinates does, made in one pass.
std::string resultTextWithCoordinates(const std::string& dataFileName, const ResultContent& r,
                                      const std::vector<std::string>& xy);
// The same from the head of the result file.
std::string resultText(const std::vector<std::string>& head, const ResultContent& r,
                       const std::vector<std::string>& xy);

// The residual listing with the coordinate lines appended (the heads to the
// listing header, one line per observation, a blank on the closing line).
std::vector<std::string> appendCoordinates(std::vector<std::string> result,
                                           const std::vector<std::string>& xy);

// The result file name that belongs to a data file: ".dat" becomes ".out".
std::string resultFileName(const std::string& dataFileName);

// One line of a result file's residual listing.
struct ResultObservation {
    double index, observed, predicted;
};

// A result file read back from its lines, by the line-search rule: the
// first line holding a text, the not-found line when none does. The figures
// are read at the positions the writer gives them. The program reads no
// result file: this is how a fitted model takes its figures as printed.
struct ResultFile {
    std::string function;  // the model formula line
    int p = 0;             // coefficients in the formula, b0 included
    int N = 0;             // characters 43-47 of the observations line
    double s = 0;          // characters 43-52 of the residual error line
    // The statistics lines as found: n, s, r2 and r2a.
    std::string observationsLine, residualErrorLine, r2Line, r2aLine;
    // Per coefficient b0..b15 the formula names: its parameter line (the name
    // right-aligned in the first 5 characters) and its estimate, the number
    // after the name read whole.
    std::array<std::optional<std::string>, 16> parameterLines;
    std::array<double, 16> estimates{};
    // The covariance of the estimates as listed, [1..p][1..p].
    std::array<std::array<double, 17>, 17> varCov{};
    // The residual listing: the first min(N, maxObservations) lines.
    std::vector<ResultObservation> observations;
};
ResultFile readResultFile(const std::vector<std::string>& lines, std::size_t maxObservations = 0);
// Only the figures selection judges by: p, N and s, read as readResultFile reads them.
struct ResultFigures {
    int p = 0;     // coefficients, b0 included
    int N = 0;     // observations
    double s = 0;  // residual standard error
};
ResultFigures readResultFigures(const std::vector<std::string>& lines);

}  // namespace tolvar
