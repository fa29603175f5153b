#include "common/io_error.h"
#include "common/safe_files.h"
#include "common/text_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// What stands at the name the program is about to write, and what it says.
struct WriteCase {
    const char* name;
    std::function<void(const test::TempDir&, const fs::path& at)> make;
    const char* refusal;  // nullptr: the write may go ahead
    bool removable = false;  // removing one name of a file changes nothing else
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class WritingAt : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WritingAt, IsRefusedUnlessItIsAPlainFile)
{
    const WriteCase& c = GetParam();
    test::TempDir tmp;
    tmp.write("outside.txt", "outside");
    const fs::path at = tmp / "data.csv";
    c.make(tmp, at);
    if (!c.refusal) {
        EXPECT_NO_THROW(writeTextFile(at, std::string_view("new\r\n")));
        EXPECT_EQ(test::readFile(at), "new\r\n");
        return;
    }
    try {
        writeTextFile(at, std::string_view("new\r\n"));
        FAIL() << "written";
    } catch (const IoError& e) {
        EXPECT_EQ(e.fileName(), at.string());
        EXPECT_NE(e.reason().find(c.refusal), std::string::npos) << e.reason();
    }
    EXPECT_EQ(test::readFile(tmp / "outside.txt"), "outside");
    EXPECT_EQ(removeRegularFile(at), c.removable);  // a link or a device is not removed either
    EXPECT_EQ(test::readFile(tmp / "outside.txt"), "outside");
}

INSTANTIATE_TEST_SUITE_P(
    SafeFiles, WritingAt,
    ::testing::Values(
        WriteCase{"Nothing", [](const test::TempDir&, const fs::path&) {}, nullptr},
        WriteCase{"PlainFile", [](const test::TempDir& t, const fs::path&) { t.write("data.csv", "old"); }, nullptr},
        WriteCase{"LinkToAFile",
                  [](const test::TempDir& t, const fs::path& at) { fs::create_symlink(t / "outside.txt", at); },
                  "is a symbolic link"},
        WriteCase{"LinkToNowhere",
                  [](const test::TempDir& t, const fs::path& at) { fs::create_symlink(t / "gone" / "x", at); },
                  "is a symbolic link"},
        WriteCase{"Folder", [](const test::TempDir&, const fs::path& at) { fs::create_directory(at); },
                  "is not a regular file"},
        WriteCase{"Fifo", [](const test::TempDir&, const fs::path& at) { ::mkfifo(at.c_str(), 0644); },
                  "is not a regular file"},
        WriteCase{"SecondNameOfAFile",
                  [](const test::TempDir& t, const fs::path& at) { fs::create_hard_link(t / "outside.txt", at); },
                  "has other names (hard links)", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's files carry its mark; a file another program wrote does not
// (where the file system keeps marks at all).
TEST(SafeFiles, WrittenFilesCarryTheProgramsMark)
{
    test::TempDir tmp;
    writeTextFile(tmp / "ours.txt", std::string_view("x"));
    tmp.write("theirs.txt", "x");
    EXPECT_TRUE(mayBeOurs(tmp / "ours.txt"));
    if (::setxattr((tmp / "theirs.txt").c_str(), "user.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "this file system keeps no marks";
    EXPECT_FALSE(mayBeOurs(tmp / "theirs.txt"));
    ::setxattr((tmp / "theirs.txt").c_str(), "user.xdg.creator", "LibreOffice", 11, 0);
    EXPECT_FALSE(mayBeOurs(tmp / "theirs.txt"));
}

}  // namespace
}  // namespace tolvar
