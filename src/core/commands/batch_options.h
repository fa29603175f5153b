#pragma once

#include "common/feedback.h"
#include "pointdata/point_columns.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

inline constexpr const char* kProgramVersion = TOLVAR_VERSION;

// What the command line of tolvar-batch asks for.
struct BatchRequest {
    enum class Kind { Help, Version, Run, Error };
    Kind kind = Kind::Help;
    std::string error;  // for Kind::Error

    std::string pointFile;
    std::optional<char> delimiter;
    bool collapse = false;
    bool decimalComma = false;  // --decimal-comma: every comma of the point data becomes a point
    std::vector<std::pair<int, std::string>> columns;  // role, title
    std::optional<std::string> missingCode;
    std::optional<PerMxw<bool>> mxw;
    bool unweighted = false;
    std::string gridsFile;
    std::vector<std::pair<int, std::string>> outputs;  // MHW, SDMHW, ... index, path
    bool noMaps = false;
    bool noOrderCheck = false;
    bool noResiduals = false;
    bool sdInMxwUnits = false;              // --sd-units mxw
    bool krige = false;                     // --krige
    bool geotiffMaps = false;               // --output-format gtiff
    std::optional<double> lagWidth, cutoff;  // --lag-width, --cutoff (map units)
    std::optional<int> neighbours;          // --neighbours
    std::optional<ArchiveChoice> archive;
    bool keep = false;
    bool quiet = false;
    // Load the libraries avgridio.txt names even where they are not the
    // program's own or the system's.
    bool trustLibraryPaths = false;
};

// The command line as a request: every option is a row of one table.
BatchRequest parseBatchArguments(const std::vector<std::string>& args);
std::string batchUsage();
std::string batchVersion();

}  // namespace tolvar
