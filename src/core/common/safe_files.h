#pragma once

#include <filesystem>
#include <string>

namespace tolvar {

// A working directory comes from someone else: a name in it may be a link to
// a file elsewhere, a device or a second name of a file outside. Every file
// the program writes or removes passes these checks first, so nothing is
// written or removed through such a name.

// Throws IoError naming the file when writing there would go through a
// symbolic link, into something that is not a regular file, or into a file
// that has other names (hard links). A name that does not exist passes.
void checkWritable(const std::filesystem::path& path);

// Removes a regular file; a symbolic link or anything else of that name is
// left alone (false), as is a name that does not exist.
bool removeRegularFile(const std::filesystem::path& path);

// A regular file itself, not through a link.
bool isRegularFile(const std::filesystem::path& path);
bool isSymlink(const std::filesystem::path& path);

// Files the program writes carry a mark (the extended attribute
// user.xdg.creator = "Tolvar"), so a later run knows a leftover of its own
// from a user's file of the same name. Marking fails quietly where the file
// system keeps no such attributes.
void markAsWritten(const std::filesystem::path& path);
// False only when the file system keeps marks and this file has none: then
// it is the user's (a copy from elsewhere, or a file saved by another program).
bool mayBeOurs(const std::filesystem::path& path);

}  // namespace tolvar
