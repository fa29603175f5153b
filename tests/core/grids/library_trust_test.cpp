/*
 * Checks which library paths named by a location file may be loaded without asking. Each case
 * builds a path from two fresh folders and passes it to untrustedLibraryReason, with one folder as
 * the working directory. The expected result is either an empty reason or a reason holding a given
 * phrase. The refused cases are: a bare name other than the default, a relative path, a file in or
 * linked into the working folder, a file other users may write, and a file in a folder anyone may
 * write in.
 */
#include "grids/library_trust.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// Where a library named by a location file lies, and whether it loads unasked.
struct TrustCase {
    const char* name;
    // Builds the path under test from two fresh folders: work, which is handed to
    // untrustedLibraryReason as the working directory, and elsewhere, a separate folder owned by
    // the test.
    std::function<std::string(const test::TempDir& work, const test::TempDir& elsewhere)> path;
    const char* reason;  // nullptr: loaded without asking
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const TrustCase& c, std::ostream* os)
{
    *os << c.name;
}

class LibraryPath : public ::testing::TestWithParam<TrustCase> {};

TEST_P(LibraryPath, LoadsUnaskedOnlyWhereNoOtherUserCouldHavePutIt)
{
    const TrustCase& c = GetParam();
    const test::TempDir work, elsewhere;
    const std::string path = c.path(work, elsewhere);
    // The second argument is the default library name, so a bare name equal to it passes while any
    // other bare name is refused.
    const std::string reason = untrustedLibraryReason(path, "libgdal.so.32", work.path());
    // An expected reason is matched as a substring of the returned text, and the whole text is
    // printed when it is missing.
    if (!c.reason)
        EXPECT_EQ(reason, "");
    else
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    LibraryTrust, LibraryPath,
    ::testing::Values(
        TrustCase{"TheDefault", [](auto&, auto&) { return std::string("libgdal.so.32"); }, nullptr},
        TrustCase{"ASystemLibrary", [](auto&, auto&) { return std::string(TOLVAR_TEST_GDAL); }, nullptr},
        TrustCase{"OursInAPrivateFolder",
                  [](auto&, const test::TempDir& e) { return e.write("lib.so", "x").string(); }, nullptr},
        TrustCase{"NoFileThere", [](auto&, const test::TempDir& e) { return (e / "gone.so").string(); }, nullptr},
        TrustCase{"ABareName", [](auto&, auto&) { return std::string("libevil.so"); }, "bare name"},
        TrustCase{"ARelativePath", [](auto&, auto&) { return std::string("./lib.so"); }, "relative path"},
        TrustCase{"InTheWorkingDirectory",
                  [](const test::TempDir& w, auto&) { return w.write("lib.so", "x").string(); },
                  "lies in the working directory"},
        TrustCase{"ALinkIntoTheWorkingDirectory",
                  [](const test::TempDir& w, const test::TempDir& e) {
                      w.write("lib.so", "x");
                      // The link itself lies outside the working folder, so the expected refusal
                      // shows that its target is what gets judged.
                      fs::create_symlink(w / "lib.so", e / "link.so");
                      return (e / "link.so").string();
                  },
                  "lies in the working directory"},
        TrustCase{"WritableByOthers",
                  [](auto&, const test::TempDir& e) {
                      const fs::path p = e.write("lib.so", "x");
                      // Only the file gains the write bit for others; the folder holding it keeps
                      // its own permissions.
                      fs::permissions(p, fs::perms::others_write, fs::perm_options::add);
                      return p.string();
                  },
                  "other users may change it"},
        TrustCase{"InAFolderAnyoneMayWriteIn",
                  [](auto&, const test::TempDir& e) {
                      fs::create_directory(e / "shared");
                      // perms::all replaces the folder's mode with 0777, so the folder, not the
                      // file's own bits, is what other users may write in.
                      fs::permissions(e / "shared", fs::perms::all);
                      return e.write("shared/lib.so", "x").string();
                  },
                  "lies in a folder other users may write in"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvar
