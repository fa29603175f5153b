/*
 * Decides whether a library path named in a location file may be loaded without asking, and words
 * the window's question and the batch's refusal from the three paths and their reasons.
 * untrustedLibraryReason checks, in order, the default name, the form of the path, whether it
 * exists, whether it lies in the working directory, and then the ownership and write permissions
 * of the file and of each folder up to the root. The first failing check gives the returned
 * reason.
 */
#include "grids/library_trust.h"

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
constexpr const char* kRoles[3] = {"grid-access library", "GDAL", "PROJ"};

bool ownedByUs(const struct stat& st)
{
    // Root or the effective user of this process counts as ours.
    return st.st_uid == 0 || st.st_uid == geteuid();
}

// The list of the three paths, each with why it is not loaded unasked.
std::string pathLines(const LibraryConsent& c)
{
    std::string text;
    for (int i = 0; i < 3; ++i) {
        // A reason line follows only for a path that failed the test, so trusted paths appear
        // without one.
        text += "\r\n  " + std::string(kRoles[i]) + ": " + c.paths[static_cast<std::size_t>(i)];
        if (!c.reasons[static_cast<std::size_t>(i)].empty())
            text += "\r\n      (" + c.reasons[static_cast<std::size_t>(i)] + ")";
    }
    return text;
}
}  // namespace

std::string untrustedLibraryReason(const std::string& path, const std::string& defaultName, const fs::path& workDir)
{
    if (path.empty() || path == defaultName)
        return {};
    // A name without "/" is left to dlopen's library search, so the path alone does not fix which
    // file loads.
    if (path.find('/') == std::string::npos)
        return "a bare name, found by the system's library search";
    const fs::path given(path);
    if (!given.is_absolute())
        return "a relative path, inside the working directory";
    std::error_code ec;
    if (!fs::exists(given, ec))
        return {};  // nothing there to load: loading it fails and says so
    const fs::path file = fs::canonical(given, ec);
    if (ec)
        return "cannot be resolved";
    const fs::path home = fs::weakly_canonical(workDir, ec);
    // A file outside the working directory starts with "..": /usr/lib/x.so against /home/u/w gives
    // ../../../usr/lib/x.so.
    const fs::path rel = file.lexically_relative(home);
    if (!rel.empty() && *rel.begin() != "..")
        return "lies in the working directory";
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    if (!ownedByUs(st))
        return "owned by another user";
    if (st.st_mode & S_IWOTH)
        return "other users may change it";
    // Walks from the file's folder upward, checking each folder like the file; the loop ends only
    // after the root itself has been checked.
    for (fs::path folder = file.parent_path();; folder = folder.parent_path()) {
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) != 0)
            return "lies in a folder that cannot be examined (" + folder.string() + ")";
        if (!ownedByUs(dir))
            return "lies in a folder of another user (" + folder.string() + ")";
        if ((dir.st_mode & S_IWOTH) && !(dir.st_mode & S_ISVTX))
            return "lies in a folder other users may write in (" + folder.string() + ")";
        if (folder == folder.root_path() || folder.parent_path() == folder)
            break;
    }
    return {};
}

std::string LibraryConsent::question() const
{
    return locationFile + " names the libraries Tolvar is to load for ESRI grids and other rasters:" +
           pathLines(*this) +
           "\r\n\r\nLoading a library runs its code with your rights. Load these libraries?"
           "\r\n(\"No\" loads the program's own libraries instead.)";
}

std::string LibraryConsent::refusal() const
{
    return locationFile + " names libraries that are not the program's own or the system's, so tolvar-batch "
                          "does not load them:" +
           pathLines(*this) +
           "\r\nGive --trust-library-paths to load them anyway, or remove the file to use the program's own.";
}

}  // namespace tolvar
