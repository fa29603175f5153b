/*
 * Injects faults for tests: a kill at a counted rename, a cap on file growth, a read-only
 * directory, and root's file-permission overrides switched off and on. Each guard class saves the
 * prior state when built and puts it back when destroyed.
 */
#include "support/faults.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolvar::test {

namespace fs = std::filesystem;

namespace {
// Renames left before the kill; zero means none is armed. It is atomic because any thread may
// rename.
std::atomic<int> renamesBeforeKill{0};
}

void killAtRename(int k)
{
    renamesBeforeKill = k;
}

}  // namespace tolvar::test

// Every rename of the test process passes here (the executable's definition
// comes before the C library's), so a test can kill it between two moves.
extern "C" int rename(const char* from, const char* to)
{
    // Counts down only while armed. killAtRename(2) lets one rename pass and kills at the second,
    // after which the counter rests at zero.
    if (tolvar::test::renamesBeforeKill > 0 && --tolvar::test::renamesBeforeKill == 0)
        raise(SIGKILL);
    // renameat relative to the working directory does the move itself, since calling rename here
    // would re-enter this function.
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace tolvar::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // limit back.
    const rlimit limit{bytes, previous_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

bool setFileOverrides(bool on)
{
    constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int cap : kOverrides) {
        // cap / 32 picks the 32-bit word and cap % 32 the bit. Switching on sets a bit only where
        // the permitted set has it, so no capability is gained.
        const unsigned bit = 1u << (cap % 32);
        if (on)
            data[cap / 32].effective |= data[cap / 32].permitted & bit;
        else
            data[cap / 32].effective &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

ReadOnlyDirectory::ReadOnlyDirectory(fs::path dir)
    : dir_(std::move(dir)), previous_(fs::status(dir_).permissions())
{
    // Only root needs its overrides dropped. overrideDropped_ stays false when capset fails, and
    // the destructor then leaves them alone.
    if (geteuid() == 0)
        overrideDropped_ = setFileOverrides(false);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
}

ReadOnlyDirectory::~ReadOnlyDirectory()
{
    if (overrideDropped_)
        setFileOverrides(true);
    std::error_code ec;
    fs::permissions(dir_, previous_, ec);
}

bool ReadOnlyDirectory::holds() const
{
    const fs::path probe = dir_ / "probe.tmp";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    // Any failure to create counts as read-only, including a probe.tmp that already exists.
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

}  // namespace tolvar::test
