/*
 * Reads the tolvar-batch command line into a BatchRequest and holds the usage and version texts. A
 * first pass looks only for help and version, which win over anything else. A second pass looks
 * each argument up in two tables: flags set a bool member, and value options hand the next
 * argument to a reader that checks and stores it. The result is Run, Help, Version or Error, with
 * the error's text.
 */
#include "commands/batch_options.h"

#include "common/number_format.h"
#include "common/work_dir.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

namespace tolvar {

namespace {


// Upper-cases the given name before comparing it to each entry, so "strata" matches an entry
// "STRATA"; -1 when none matches.
int indexOf(const char* const* names, int count, const std::string& name)
{
    for (int i = 0; i < count; ++i)
        if (toUpperAscii(name) == names[i])
            return i;
    return -1;
}

}  // namespace

std::string batchUsage()
{
    // Exit statuses listed here are set by the caller, not by this parser.
    return "Usage: tolvar-batch [options] POINTFILE\n"
           "\n"
           "Runs one Tolvar session in the current directory, as the program's window\n"
           "would: start-up, import of POINTFILE, \"Ready!\", \"Start regression\",\n"
           "\"Settings OK; start mapping\" and the closure of the session.\n"
           "\n"
           "Point data:\n"
           "  --delimiter C        the field delimiter: a character, \"tab\" or \"space\"\n"
           "                       (default: the one the title row suggests)\n"
           "  --collapse           treat consecutive delimiters as one\n"
           "  --column ROLE=TITLE  the column of a role (MHW SDMHW MSW SDMSW MLW SDMLW\n"
           "                       STRATA X Y); repeatable; overrides the proposal\n"
           "  --decimal-comma      replace each comma by a decimal point (after the\n"
           "                       fields are split; titles too)\n"
           "  --missing CODE       replace this missing-data code by \"missing\" (a number\n"
           "                       matches however it is written: -9999.0, -9.999E+03)\n"
           "Regression:\n"
           "  --mxw LIST           comma-separated subset of MHW,MSW,MLW (default: every\n"
           "                       MxW that has a column)\n"
           "  --unweighted         unweighted regression (default: weighted when every\n"
           "                       chosen MxW has its sd column)\n"
           "  --grids FILE         batch start file with the grids and groups (default:\n"
           "                       wendbat.txt in the current directory)\n"
           "  --trust-library-paths  load the libraries avgridio.txt names even where they\n"
           "                       are not the program's own or the system's (without it\n"
           "                       such a file stops the run)\n"
           "Mapping:\n"
           "  --output KEY=PATH    output map for KEY (MHW SDMHW MSW SDMSW MLW SDMLW)\n"
           "  --output-format asc|gtiff  the maps as ASCII grids (default) or as\n"
           "                       cloud-optimized GeoTIFFs (default names end in .tif)\n"
           "  --no-maps            no maps; only normalized residuals at the points\n"
           "  --no-order-check     do not correct MHW < MSW < MLW in the maps\n"
           "  --no-residuals       no normalized residuals\n"
           "  --sd-units ratio|mxw the sd maps as the rounded ratio (default) or as the\n"
           "                       error of a new observation in MxW units, one decimal\n"
           "  --krige              krige the normalized residuals (regression kriging):\n"
           "                       MxW_RK and SDMxW_RK maps beside the maps\n"
           "  --lag-width W        lag width of the variogram, in map units (default:\n"
           "                       the mean distance of a point to its nearest neighbour)\n"
           "  --cutoff D           largest distance of the variogram (default: a third\n"
           "                       of the diagonal of the points' extent)\n"
           "  --neighbours N       points in each kriging neighbourhood (default 32)\n"
           "Session:\n"
           "  --archive all|best|none  what to archive at closure (default: best with\n"
           "                       two or more strata, otherwise all)\n"
           "  --keep               leave the session's files in the directory\n"
           "  --quiet              no progress output\n"
           "  --help, --version\n"
           "\n"
           "Messages go to standard error. Exit status: 0 done, 1 the run stopped with a\n"
           "message (or a bad command line, or another program works in the directory),\n"
           "2 a file could not be read or written.\n";
}

std::string batchVersion()
{
    return std::string("tolvar-batch ") + kProgramVersion + "\n";
}

namespace {

// An option without a value sets its field.
struct FlagOption {
    const char* name;
    // A pointer to a bool member of the request; the parser sets the named member of r to true
    // through it.
    bool BatchRequest::*field;
};
// Flags can only switch a member on; giving one twice does the same as once.
constexpr FlagOption kFlagOptions[] = {
    {"--collapse", &BatchRequest::collapse},       {"--decimal-comma", &BatchRequest::decimalComma},
    {"--unweighted", &BatchRequest::unweighted},
    {"--no-maps", &BatchRequest::noMaps},          {"--no-order-check", &BatchRequest::noOrderCheck},
    {"--no-residuals", &BatchRequest::noResiduals}, {"--keep", &BatchRequest::keep},
    {"--quiet", &BatchRequest::quiet},             {"--krige", &BatchRequest::krige},
    {"--trust-library-paths", &BatchRequest::trustLibraryPaths},
};

// An option with a value reads it into the request; the text of a bad value
// comes back, empty when it is good.
using ValueReader = std::string (*)(BatchRequest&, const std::string&);

std::string readDelimiter(BatchRequest& r, const std::string& v)
{
    // The words are checked before the single-character rule; a lone "t" is taken literally, and
    // an empty value fails.
    if (v == "tab")
        r.delimiter = '\t';
    else if (v == "space")
        r.delimiter = ' ';
    else if (v.size() == 1)
        r.delimiter = v[0];
    else
        return "bad delimiter \"" + v + "\": give one character, tab or space";
    return {};
}

std::string readColumn(BatchRequest& r, const std::string& v)
{
    const auto eq = v.find('=');
    // The role is the text before the first '='; the title is everything after it, so "X=RD=x"
    // gives role X, title "RD=x". No '=' gives -1.
    const int role = eq == std::string::npos ? -1 : indexOf(kPointRoleNames.data(), kPointRoleCount, v.substr(0, eq));
    if (role < 0)
        return "unknown role in --column " + v +
               ": use ROLE=TITLE with ROLE one of MHW SDMHW MSW SDMSW MLW SDMLW STRATA X Y";
    // Every --column is kept in order; an empty title is accepted here.
    r.columns.emplace_back(role, v.substr(eq + 1));
    return {};
}

std::string readOutput(BatchRequest& r, const std::string& v)
{
    const auto eq = v.find('=');
    // The same split as --column, with parseSlot naming the key.
    const int key = eq == std::string::npos ? -1 : parseSlot(v.substr(0, eq));
    if (key < 0)
        return "unknown key in --output " + v +
               ": use KEY=PATH with KEY one of MHW SDMHW MSW SDMSW MLW SDMLW";
    r.outputs.emplace_back(key, v.substr(eq + 1));
    return {};
}

std::string readMissing(BatchRequest& r, const std::string& v)
{
    // Kept as given; a later --missing replaces it.
    r.missingCode = v;
    return {};
}

std::string readMxw(BatchRequest& r, const std::string& v)
{
    PerMxw<bool> mxw{};
    std::istringstream list(v);
    std::string item;
    // Items are split at commas and each must parse; repeats just set the same box.
    while (std::getline(list, item, ',')) {
        const std::optional<Mxw> m = parseMxw(item);
        if (!m)
            return "unknown MxW \"" + item + "\" in --mxw: use MHW, MSW and MLW";
        mxw[*m] = true;
    }
    // An empty value yields no items and ends here.
    if (!mxw[Mxw::MHW] && !mxw[Mxw::MSW] && !mxw[Mxw::MLW])
        return "--mxw names no MxW";
    // The whole set is replaced, so a second --mxw does not add to the first.
    r.mxw = mxw;
    return {};
}

std::string readGrids(BatchRequest& r, const std::string& v)
{
    r.gridsFile = v;
    return {};
}

std::string readArchive(BatchRequest& r, const std::string& v)
{
    // Only these lower-case words are accepted.
    if (v == "all")
        r.archive = ArchiveChoice::AllFiles;
    else if (v == "best")
        r.archive = ArchiveChoice::OnlyBest;
    else if (v == "none")
        r.archive = ArchiveChoice::NoFile;
    else
        return "bad --archive \"" + v + "\": use all, best or none";
    return {};
}

std::string readOutputFormat(BatchRequest& r, const std::string& v)
{
    if (v != "asc" && v != "gtiff")
        return "bad --output-format \"" + v + "\": use asc or gtiff";
    r.geotiffMaps = v == "gtiff";
    return {};
}

std::string readSdUnits(BatchRequest& r, const std::string& v)
{
    if (v != "ratio" && v != "mxw")
        return "bad --sd-units \"" + v + "\": use ratio or mxw";
    r.sdInMxwUnits = v == "mxw";
    return {};
}

// A positive distance in map units.
std::string readDistance(const std::string& option, std::optional<double>& into, const std::string& v)
{
    // !(*d > 0) also rejects a NaN, and isfinite rejects infinity: "0", "-3" and "inf" all fail.
    const auto d = parseReal(v);
    if (!d || !(*d > 0) || !std::isfinite(*d))
        return "bad " + option + " \"" + v + "\": give a positive distance in map units";
    into = *d;
    return {};
}

std::string readLagWidth(BatchRequest& r, const std::string& v)
{
    return readDistance("--lag-width", r.lagWidth, v);
}

std::string readCutoff(BatchRequest& r, const std::string& v)
{
    return readDistance("--cutoff", r.cutoff, v);
}

std::string readNeighbours(BatchRequest& r, const std::string& v)
{
    const auto n = parseReal(v);
    // Parsed as a real so "32.0" gives 32; "32.5", 0 and 1001 fail, and a NaN fails the first
    // comparison.
    if (!n || *n != std::floor(*n) || *n < 1 || *n > 1000)
        return "bad --neighbours \"" + v + "\": give a whole number from 1 to 1000";
    r.neighbours = static_cast<int>(*n);
    return {};
}

struct ValueOption {
    const char* name;
    ValueReader read;
};
// Each name must be followed by its value as the next argument.
constexpr ValueOption kValueOptions[] = {
    {"--delimiter", readDelimiter}, {"--column", readColumn}, {"--missing", readMissing},
    {"--mxw", readMxw},             {"--grids", readGrids},   {"--output", readOutput},
    {"--archive", readArchive},     {"--sd-units", readSdUnits}, {"--lag-width", readLagWidth},
    {"--cutoff", readCutoff},       {"--neighbours", readNeighbours},
    {"--output-format", readOutputFormat},
};

}  // namespace

BatchRequest parseBatchArguments(const std::vector<std::string>& args)
{
    BatchRequest r;
    r.kind = BatchRequest::Kind::Run;
    // Builds a new request so nothing the loop already stored comes back with an error.
    auto fail = [&](std::string text) {
        BatchRequest e;
        e.kind = BatchRequest::Kind::Error;
        e.error = std::move(text);
        return e;
    };
    // Help and version are found anywhere on the line, also after a bad option: "--bogus --help"
    // gives Help.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            r.kind = BatchRequest::Kind::Help;
            return r;
        }
        if (arg == "--version") {
            r.kind = BatchRequest::Kind::Version;
            return r;
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto flag = std::find_if(std::begin(kFlagOptions), std::end(kFlagOptions),
                                       [&](const FlagOption& o) { return arg == o.name; });
        if (flag != std::end(kFlagOptions)) {
            // Flags are tried before value options, and both before the point file.
            r.*(flag->field) = true;
            continue;
        }
        const auto option = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                         [&](const ValueOption& o) { return arg == o.name; });
        if (option != std::end(kValueOptions)) {
            // A value option as the last argument has nothing to read.
            if (i + 1 >= args.size())
                return fail("option " + arg + " needs a value");
            // The ++i consumes the value, so a value starting with '-' such as "--missing -9999"
            // is not read as an option or as the point file.
            if (const std::string bad = option->read(r, args[++i]); !bad.empty())
                return fail(bad);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Reached only for text of two or more characters starting with '-'; a lone "-" is
            // taken as the point file.
            return fail("unknown option " + arg);
        } else if (!r.pointFile.empty()) {
            // Exactly one point file is allowed.
            return fail("more than one point file given");
        } else {
            r.pointFile = arg;
        }
    }
    // These checks run after the whole line is read, so option order does not matter; with both
    // --no-residuals and --no-maps the kriging message names --no-residuals.
    if (r.pointFile.empty())
        return fail("no point file given");
    // Kriging works on the residuals and adds to the maps.
    if (r.krige && (r.noResiduals || r.noMaps))
        return fail(std::string("--krige needs the normalized residuals and the maps: leave out ") +
                    (r.noResiduals ? "--no-residuals" : "--no-maps"));
    return r;
}

}  // namespace tolvar
