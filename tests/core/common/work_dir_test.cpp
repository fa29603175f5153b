/*
 * Checks WorkDir, a view of one working directory. It covers matching wildcards without regard to
 * letter case, listing and resolving names, and copying, moving and removing files. It also covers
 * the scratch rules: a working file whose name is held by a protected input, or by a file the
 * program did not write, is written into .tolvar instead. Protection, notes and the names set
 * aside are shared between a WorkDir and its copies. Symbolic links are left out of lists and file
 * operations and are reported through listing().links.
 */
#include "common/io_error.h"
#include "common/text_file.h"
#include "common/work_dir.h"
#include "support/temp_dir.h"

#include <sys/xattr.h>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

TEST(WildcardMatch, IgnoresLetterCase)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A pattern must match the whole name, so "a.outx" fails "*.out". The dot is literal, so
    // "aout" fails too, and "?" takes exactly one character, so "ab.asc" fails "?.asc".
    const Case cases[] = {
        {"*.OUT", "a.out", true},
        {"*.out", "3-MHW-g01h01-gew.OUT", true},
        {"*.out", "a.outx", false},
        {"*.out", "aout", false},
        {"session*.csv", "Session 1 normres.csv", true},
        {"session*.csv", "data.csv", false},
        {"*", "anything", true},
        {"?.asc", "a.ASC", true},
        {"?.asc", "ab.asc", false},
        {"*MHW*", "pred_mhw.asc", true},
        {"*.log", "Tolvar at 08-12-2026 09h05m07s.log", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(WorkDir, ListsAndResolvesWithoutRegardToLetterCase)
{
    test::TempDir tmp;
    tmp.write("a.out", "1");
    tmp.write("B.Out", "2");
    tmp.write("c.dat", "3");
    tmp.write("wendbat.txt", "4");
    std::filesystem::create_directory(tmp / "x.out");  // a directory is not listed
    const WorkDir dir(tmp.path());

    // Only regular files are listed, each with its letter case as stored on disk, whatever case
    // the pattern uses.
    EXPECT_EQ(dir.list("*.OUT"), (std::vector<std::string>{"a.out", "B.Out"}));
    EXPECT_TRUE(dir.anyMatch("*.dat"));
    EXPECT_FALSE(dir.anyMatch("*.wmf"));
    // resolve returns the spelling stored on disk; for a name that does not exist it joins the
    // given name to the directory unchanged.
    EXPECT_EQ(dir.resolve("WendBat.txt"), tmp / "wendbat.txt");
    EXPECT_TRUE(dir.fileExists("WENDBAT.TXT"));
    // fileExists is false for a directory, while dirExists finds it under any letter case.
    EXPECT_FALSE(dir.fileExists("x.out"));
    EXPECT_TRUE(dir.dirExists("X.OUT"));
    EXPECT_EQ(dir.resolve("absent.txt"), tmp / "absent.txt");
}

TEST(WorkDir, CopiesOverRemovesAndMakesDirectories)
{
    test::TempDir tmp;
    tmp.write("a.txt", "new");
    const WorkDir dir(tmp.path());
    ASSERT_TRUE(dir.makeDir("session1"));
    tmp.write("session1/a.txt", "old");

    EXPECT_TRUE(dir.copyFile("a.txt", tmp / "session1" / "a.txt"));
    EXPECT_EQ(test::readFile(tmp / "session1" / "a.txt"), "new");
    // copyFile reports failure by returning false rather than throwing.
    EXPECT_FALSE(dir.copyFile("absent.txt", "b.txt"));

    EXPECT_TRUE(dir.removeFile("A.TXT"));
    EXPECT_FALSE(dir.fileExists("a.txt"));
    // A second remove of the same file fails, and removeDir refuses a directory that still holds a
    // file.
    EXPECT_FALSE(dir.removeFile("a.txt"));
    EXPECT_FALSE(dir.removeDir("session1"));  // not empty
    std::filesystem::remove(tmp / "session1" / "a.txt");
    EXPECT_TRUE(dir.removeDir("Session1"));
}

// A move replaces what the target held; one that cannot be made leaves the
// original where it was.
TEST(WorkDir, MovesOverOrLeavesTheOriginal)
{
    test::TempDir tmp;
    tmp.write("r.out", "result");
    const WorkDir dir(tmp.path());
    ASSERT_TRUE(dir.makeDir("session1"));
    tmp.write("session1/r.out", "old");
    // moveFile replaces a target that already exists.
    EXPECT_TRUE(dir.moveFile("r.out", tmp / "session1" / "r.out"));
    EXPECT_FALSE(dir.fileExists("r.out"));
    EXPECT_EQ(test::readFile(tmp / "session1" / "r.out"), "result");

    tmp.write("s.out", "kept");
    // A move into a directory that does not exist fails and leaves the source in place.
    EXPECT_FALSE(dir.moveFile("s.out", tmp / "no-such-dir" / "s.out"));
    EXPECT_EQ(test::readFile(tmp / "s.out"), "kept");
}

// A working file whose name holds an input, or a file the program did not
// write, is written in .tolvar instead; the user's file is never written,
// moved or removed, and copies of the directory know where the file went.
TEST(WorkDir, WorkingFilesGoAsideWhenTheirNameIsAUsersFile)
{
    test::TempDir tmp;
    tmp.write("data.csv", "ID;X;Y\r\n");
    writeTextFile(tmp / "Selectie.txt", std::string_view("an earlier run's\r\n"));
    const WorkDir dir(tmp.path());
    std::vector<std::string> notes;
    // Notes about files set aside are delivered to this sink, one line each.
    dir.setNoteSink([&](const std::string& line) { notes.push_back(line); });
    // Protection ignores letter case: DATA.CSV covers data.csv.
    dir.protect({{tmp / "DATA.CSV", "the point file"}});

    // The copy shares its state with dir: the name it sets aside is seen through dir.scratchPath,
    // and its note reaches dir's sink.
    const WorkDir copy = dir;
    const fs::path aside = copy.scratchForWriting("data.csv");
    EXPECT_EQ(aside, tmp / ".tolvar" / "data.csv");
    writeTextFile(aside, std::string_view("Xnew;Ynew;\r\n"));
    EXPECT_EQ(dir.scratchPath("data.csv"), aside);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "data.csv in the working directory is the point file: Tolvar writes its own data.csv in "
                        ".tolvar and leaves data.csv as it is.");
    // A leftover of the program's own is written over as it always was.
    EXPECT_EQ(dir.scratchForWriting("Selectie.txt"), tmp / "Selectie.txt");

    // removeFile refuses the protected user file, while removeScratch removes only the copy this
    // run wrote in .tolvar.
    EXPECT_FALSE(dir.removeFile("data.csv"));
    EXPECT_TRUE(dir.removeScratch("data.csv", true));
    EXPECT_FALSE(dir.removeScratch("subsel.txt", true));  // not written in this run
    EXPECT_EQ(test::readFile(tmp / "data.csv"), "ID;X;Y\r\n");
    // With its last file gone, the .tolvar folder itself is removed.
    dir.tidyScratchFolder();
    EXPECT_FALSE(fs::exists(tmp / ".tolvar"));

    tmp.write("XY.txt", "the user's\r\n");
    // Extended attributes are only checked where setxattr succeeds. There the user's XY.txt
    // carries no mark of the program's, so it is set aside like a protected file.
    if (::setxattr((tmp / "XY.txt").c_str(), "user.probe", "1", 1, 0) == 0) {
        EXPECT_EQ(dir.scratchForWriting("XY.txt"), tmp / ".tolvar" / "XY.txt");
        EXPECT_FALSE(dir.removeScratch("XY.txt", false));
        // The user's XY.txt is never touched.
        EXPECT_EQ(test::readFile(tmp / "XY.txt"), "the user's\r\n");
    }
}

// A link is not listed, copied from or moved; a link at .tolvar is no folder
// of the program's.
TEST(WorkDir, LinksAreNotFilesOfTheDirectory)
{
    test::TempDir tmp;
    const test::TempDir outside;
    outside.write("secret.asc", "secret");
    fs::create_symlink(outside / "secret.asc", tmp / "readme.asc");
    tmp.write("dem.asc", "dem");
    const WorkDir dir(tmp.path());
    EXPECT_EQ(dir.list("*.asc"), (std::vector<std::string>{"dem.asc"}));
    // Links are listed only through listing().links, never as files.
    EXPECT_EQ(dir.listing().links("*.asc"), (std::vector<std::string>{"readme.asc"}));
    ASSERT_TRUE(dir.makeDir("session1"));
    EXPECT_FALSE(dir.copyFile("readme.asc", tmp / "session1" / "readme.asc"));
    EXPECT_FALSE(dir.moveFile("readme.asc", tmp / "session1" / "readme.asc"));
    EXPECT_FALSE(dir.removeFile("readme.asc"));
    EXPECT_TRUE(fs::is_symlink(tmp / "readme.asc"));

    // When .tolvar is a link to another directory, setting a file aside there throws IoError
    // instead of writing through the link.
    fs::create_symlink(outside.path(), tmp / ".tolvar");
    dir.protect({{tmp / "dem.asc", "the strata grid"}});
    tmp.write("temp.txt", "");
    dir.protect({{tmp / "temp.txt", "the point file"}});
    EXPECT_THROW(dir.scratchForWriting("temp.txt"), IoError);
}

}  // namespace
}  // namespace tolvar
