#include "common/safe_files.h"

#include "common/io_error.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
constexpr const char* kMarkName = "user.xdg.creator";
constexpr char kMarkValue[] = "Tolvar";
}  // namespace

void checkWritable(const fs::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return;  // nothing there yet (or nothing we can see): the open reports its own failure
    if (S_ISLNK(st.st_mode))
        throw IoError(path.string(), "is a symbolic link; Tolvar does not write through it (the link is left as it is)");
    if (!S_ISREG(st.st_mode))
        throw IoError(path.string(), "is not a regular file; Tolvar does not write into it");
    if (st.st_nlink > 1)
        throw IoError(path.string(),
                      "has other names (hard links); writing it would change them too, so Tolvar leaves it alone");
}

bool removeRegularFile(const fs::path& path)
{
    if (!isRegularFile(path))
        return false;
    std::error_code ec;
    return fs::remove(path, ec);
}

bool isRegularFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

bool isSymlink(const fs::path& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

void markAsWritten(const fs::path& path)
{
    ::setxattr(path.c_str(), kMarkName, kMarkValue, sizeof kMarkValue - 1, 0);
}

bool mayBeOurs(const fs::path& path)
{
    char value[sizeof kMarkValue] = {};
    const ssize_t n = ::lgetxattr(path.c_str(), kMarkName, value, sizeof value);
    if (n >= 0)
        return n == static_cast<ssize_t>(sizeof kMarkValue - 1) &&
               std::memcmp(value, kMarkValue, sizeof kMarkValue - 1) == 0;
    // A mark of another program, or none at all where the file system keeps
    // marks, makes it the user's. Without marks on this file system (or
    // without access to them) nothing tells the files apart.
    return errno != ENODATA && errno != ERANGE;
}

}  // namespace tolvar
