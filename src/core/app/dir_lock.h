#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tolvar {

// One program per working directory: two programs in one folder would
// archive, select and delete each other's files. The lock is an advisory
// lock (flock) on the file .tolvar.lock in the directory, held for the
// program's whole life; the kernel releases it when the holder ends, also
// when it is killed, so a crashed program never blocks the next one. The file
// names its holder and goes when the holder lets go.
class DirectoryLock {
public:
    // Takes the lock of `dir` for `program` ("tolvar", "tolvar-batch"). When
    // another program holds it, the result holds nothing and refusal() names
    // that program. Throws IoError when the lock file cannot be made or is
    // not a file of its own (a link, a folder).
    static DirectoryLock acquire(const std::filesystem::path& dir, const std::string& program);

    DirectoryLock() = default;
    DirectoryLock(DirectoryLock&& other) noexcept;
    DirectoryLock& operator=(DirectoryLock&& other) noexcept;
    ~DirectoryLock();

    bool held() const { return fd_ >= 0 || unsupported_; }
    // The message for a program that did not get the lock, naming its holder.
    const std::string& refusal() const { return refusal_; }
    // Gives the lock back (also done when the object goes).
    void release();

private:
    int fd_ = -1;
    bool unsupported_ = false;  // the file system keeps no locks: nothing to hold
    std::filesystem::path path_;
    std::string refusal_;
};

inline constexpr const char* kLockFileName = ".tolvar.lock";

}  // namespace tolvar
