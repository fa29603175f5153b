/*
 * Builds the session log's list of input grids, one line per slot 0..AuxVarCount. Each grid's path
 * is resolved and normalised; its size is that of the file, or the sum of the regular files
 * directly inside a grid directory, and its time is the latest modification among them. Filesystem
 * errors never throw: a file that cannot be measured is skipped, and a path with nothing
 * measurable is listed as not found.
 */
#include "grids/grid_listing.h"
#include "common/index.h"

#include "grids/grid_checks.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
struct FileFacts {
    std::uintmax_t bytes = 0;
    fs::file_time_type modified = fs::file_time_type::min();
    bool found = false;
};

// A file counts only when both its size and its time can be read; on either error it adds nothing,
// so an unreadable path leaves found false.
void add(FileFacts& facts, const fs::path& file)
{
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec)
        return;
    const auto time = fs::last_write_time(file, ec);
    if (ec)
        return;
    facts.found = true;
    facts.bytes += size;
    facts.modified = std::max(facts.modified, time);
}

FileFacts factsOf(const fs::path& path)
{
    FileFacts facts;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        // Only the directory's own entries are visited, not subfolders; an iteration error ends
        // the loop, keeping what was gathered so far.
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec))
                add(facts, it->path());
    } else {
        add(facts, path);
    }
    return facts;
}

std::string localTime(fs::file_time_type t)
{
    const auto system = std::chrono::file_clock::to_sys(t);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    // localtime_r is the thread-safe POSIX form; the formatted text is 19 characters, well within
    // the buffer.
    localtime_r(&seconds, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d-%m-%Y %H:%M:%S", &local);
    return buffer;
}
}  // namespace

std::vector<std::string> inputGridLines(const WorkDir& dir, const Registry& registry)
{
    std::vector<std::string> lines{"Input grids:"};
    for (int r = 0; r <= registry.AuxVarCount; ++r) {
        const THulpvarRec& rec = registry.HulpVarRecs[asIndex(r)];
        // ASCII grids resolve against the working directory and library grids through libraryPath;
        // lexically_normal drops "." and ".." segments, so the log shows one plain path.
        const fs::path path = fs::absolute(rec.kind == TGridFileType::asciigrid ? dir.resolve(rec.PFileName)
                                                                                : fs::path(libraryPath(dir, rec.PFileName)))
                                  .lexically_normal();
        // The padding keeps the colons aligned: slots 1..9 get " : ", and slots 10..15, one digit
        // longer, get ": ".
        const std::string slot = r == 0 ? "strata         : " : "aux.variable " + std::to_string(r) + (r < 10 ? " : " : ": ");
        const FileFacts facts = factsOf(path);
        lines.push_back("  " + slot + path.string() +
                        (facts.found ? " (" + std::to_string(facts.bytes) + " bytes, modified " +
                                           localTime(facts.modified) + ")"
                                     : " (not found)"));
    }
    return lines;
}

}  // namespace tolvar
