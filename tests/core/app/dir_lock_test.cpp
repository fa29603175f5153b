/*
 * Tests DirectoryLock on a temporary directory. While one lock is held, a second acquire returns a
 * lock that is not held, and its refusal text names the holder's tag and process id. The lock file
 * disappears when the holder goes out of scope. A symbolic link at the lock file's name makes
 * acquire throw IoError and leaves both the link and its target as they were.
 */
#include "app/dir_lock.h"
#include "common/io_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

TEST(DirectoryLock, ASecondHolderIsRefusedAndTheFileGoesWithTheLock)
{
    test::TempDir tmp;
    {
        const DirectoryLock first = DirectoryLock::acquire(tmp.path(), "tolvar");
        ASSERT_TRUE(first.held());
        // rfind with position 0 returns 0 only if the lock file starts with the tag and this
        // process id, so text found elsewhere in the file would fail.
        EXPECT_EQ(test::readFile(tmp / kLockFileName).rfind("tolvar, process " + std::to_string(getpid()), 0), 0u);
        const DirectoryLock second = DirectoryLock::acquire(tmp.path(), "tolvar-batch");
        EXPECT_FALSE(second.held());
        EXPECT_NE(second.refusal().find("tolvar, process " + std::to_string(getpid())), std::string::npos)
            << second.refusal();
    }
    // The inner scope has ended and destroyed both locks, so a fresh acquire below must succeed.
    EXPECT_FALSE(fs::exists(tmp / kLockFileName));
    EXPECT_TRUE(DirectoryLock::acquire(tmp.path(), "tolvar").held());
}

TEST(DirectoryLock, ALinkAtTheLockFilesNameIsRefused)
{
    test::TempDir tmp;
    const test::TempDir outside;
    outside.write("target", "outside");
    fs::create_symlink(outside / "target", tmp / kLockFileName);
    EXPECT_THROW(DirectoryLock::acquire(tmp.path(), "tolvar"), IoError);
    EXPECT_EQ(test::readFile(outside / "target"), "outside");
    EXPECT_TRUE(fs::is_symlink(tmp / kLockFileName));
}

}  // namespace
}  // namespace tolvar
