/*
 * Keeps an exclusive advisory lock on a lock file in a working directory so two programs do not
 * work there at once. acquire opens or creates the file without following links and locks it
 * without waiting. It then checks that the locked file still bears the name and writes a line
 * naming the holder. A lock held elsewhere gives a refusal text, and a file system without flock
 * gives an unsupported lock. The object owns the descriptor: moves hand it over, and release, used
 * by the destructor and move assignment, unlinks the name before closing.
 */
#include "app/dir_lock.h"

#include "common/io_error.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvar {

namespace {
// This bounds the retries when the name turns out to point at another file after locking.
constexpr int kAttempts = 20;

std::string holderText(const std::string& program)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%d-%m-%Y %H:%M:%S", &local);
    char host[256] = {};
    // The size minus one keeps a terminating zero, since gethostname need not add one when it
    // truncates.
    gethostname(host, sizeof host - 1);
    return program + ", process " + std::to_string(getpid()) + " on " + host + ", started " + when;
}

std::string readHolder(int fd)
{
    // Reads at most 512 bytes from the start. An empty result means the holder has locked the file
    // but has not written its line yet.
    std::string text(512, '\0');
    const ssize_t n = pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? "another Tolvar (it has not yet written who it is)" : text;
}
}  // namespace

DirectoryLock DirectoryLock::acquire(const std::filesystem::path& dir, const std::string& program)
{
    DirectoryLock lock;
    lock.path_ = dir / kLockFileName;
    const char* path = lock.path_.c_str();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // With O_NOFOLLOW a symbolic link fails with ELOOP, which is reported on its own below.
        const int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd < 0) {
            const int err = errno;
            if (err == ELOOP)
                throw IoError(lock.path_.string(), "is a symbolic link; Tolvar does not lock through it");
            throw IoError(lock.path_.string(), std::string("cannot make the lock file (") + std::strerror(err) + ")");
        }
        struct stat own {};
        if (fstat(fd, &own) != 0 || !S_ISREG(own.st_mode)) {
            ::close(fd);
            throw IoError(lock.path_.string(), "is not a regular file; Tolvar cannot lock the directory with it");
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            // EWOULDBLOCK means another process holds the lock: the refusal text names it, and the
            // lock returned holds no descriptor.
            if (err == EWOULDBLOCK) {
                lock.refusal_ = "Another program works in this working directory: " + readHolder(fd) +
                                ". Two programs in one directory would store and delete each other's files; "
                                "wait until it has ended (the lock file " + std::string(kLockFileName) +
                                " names it).";
                ::close(fd);
                return lock;
            }
            // A file system without locks (some network shares): nothing to hold.
            ::close(fd);
            // Any other flock failure counts as a file system without lock support.
            lock.unsupported_ = true;
            return lock;
        }
        // The holder before us may have removed the file between our open and
        // our lock: the lock counts only on the file that still bears the name.
        struct stat named {};
        if (::lstat(path, &named) != 0 || named.st_dev != own.st_dev || named.st_ino != own.st_ino) {
            ::close(fd);
            continue;
        }
        const std::string holder = holderText(program) + "\n";
        // The file is truncated first so that a shorter holder line leaves no tail of the previous
        // one.
        if (ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written = pwrite(fd, holder.data(), holder.size(), 0);
        }
        lock.fd_ = fd;
        return lock;
    }
    throw IoError(lock.path_.string(), "the lock file keeps changing; another program may be starting here");
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : fd_(other.fd_), unsupported_(other.unsupported_), path_(std::move(other.path_)),
      refusal_(std::move(other.refusal_))
{
    // The moved-from object keeps no descriptor, so its destructor neither unlinks nor closes
    // anything.
    other.fd_ = -1;
    other.unsupported_ = false;
}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = other.fd_;
        unsupported_ = other.unsupported_;
        path_ = std::move(other.path_);
        refusal_ = std::move(other.refusal_);
        other.fd_ = -1;
        other.unsupported_ = false;
    }
    return *this;
}

DirectoryLock::~DirectoryLock()
{
    release();
}

void DirectoryLock::release()
{
    if (fd_ >= 0) {
        // The name goes while the lock is still held, so whoever opened the
        // file meanwhile finds it gone and tries again on a new one.
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
    unsupported_ = false;
}

}  // namespace tolvar
