#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// A file of the user's that the program reads: an input of the session.
struct UserFile {
    std::filesystem::path path;
    std::string what;  // how a message names it: "the point file", "the strata grid", ...
};

// One reading of a directory, for an operation over many of its files (the
// closure): every name is then looked up here, not on disk again.
class DirListing {
public:
    enum class Kind { File, Link, Directory, Other };

    // Regular files (not links) that match the wildcard pattern, sorted as
    // WorkDir::list sorts them.
    std::vector<std::string> files(std::string_view pattern) const;
    // Symbolic links that match the pattern.
    std::vector<std::string> links(std::string_view pattern) const;
    // The name as it stands of an entry named `name` without regard to letter
    // case, or nothing.
    std::optional<std::string> entry(std::string_view name) const;
    std::optional<std::string> file(std::string_view name) const;
    bool contains(std::string_view name) const { return entry(name).has_value(); }
    // The entry is gone (moved or removed).
    void forget(std::string_view name);

private:
    friend class WorkDir;
    struct Entry {
        std::string name;
        Kind kind;
    };
    std::vector<std::string> matching(std::string_view pattern, Kind kind) const;
    std::map<std::string, Entry> byLowerName_;
};

// The working directory, captured once. Every file name the program uses is
// relative to it and, as on the system the files come from, compared without
// regard to letter case: "*.OUT" finds "a.out" and "WendBat.txt" finds
// "wendbat.txt". This is the only place that lists a directory.
//
// Copies of one WorkDir share what it knows of the program run: the inputs
// of the session, which the program never writes, moves or removes, and the
// working files it wrote.
class WorkDir {
public:
    explicit WorkDir(std::filesystem::path directory);

    const std::filesystem::path& path() const { return dir_; }

    // Names (not paths) of the regular files that match the wildcard pattern
    // ('*' any run, '?' one character), letter case ignored, sorted the same
    // way. Symbolic links are not listed.
    std::vector<std::string> list(std::string_view pattern) const;
    bool anyMatch(std::string_view pattern) const;
    DirListing listing() const;

    // The path of an existing entry whose name equals `name` without regard to
    // letter case; the plain path in the directory when there is none.
    std::filesystem::path resolve(std::string_view name) const;

    bool fileExists(std::string_view name) const;
    bool dirExists(std::string_view name) const;

    // File operations that report success instead of throwing, for the steps
    // (archiving, pruning) that go on past a failed copy or removal. Neither
    // copies from nor writes through a symbolic link.
    bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to) const;
    // Moves a file (a rename, or a copy first and the removal after); false,
    // with the original in place, when it cannot.
    bool moveFile(const std::filesystem::path& from, const std::filesystem::path& to) const;
    // Removes a regular file; never a link, never an input of the session.
    bool removeFile(std::string_view name) const;
    // The same for a file looked up in a listing of this directory (in any
    // letter case), which then forgets it; false when it is not listed.
    bool removeFile(DirListing& listing, std::string_view name) const;
    bool makeDir(std::string_view name) const;
    bool removeDir(std::string_view name) const;

    // --- the inputs of the session --------------------------------------------
    // These files stay as they are for the rest of the program run.
    void protect(const std::vector<UserFile>& inputs) const;
    std::vector<UserFile> inputs() const;
    // The input at `path` (a name in this directory matches in any letter case).
    std::optional<UserFile> inputAt(const std::filesystem::path& path) const;

    // --- the program's working files (temp.txt, data.csv, Selectie.txt, ...) --
    // Where to write the working file `name`: under its own name here, unless
    // that name holds an input of the session or a file of the user's (one the
    // program did not write); then in the folder .tolvar of this directory, so
    // the user's file stays as it is. Throws IoError when .tolvar cannot be made.
    std::filesystem::path scratchForWriting(std::string_view name) const;
    // Where this program run wrote the working file `name`, or where it is
    // described to be when the run did not write it.
    std::filesystem::path scratchPath(std::string_view name) const;
    // Removes the working file `name` where this run wrote it; with
    // `onlyWrittenThisRun` false also a leftover of an earlier run. A file of
    // the user's of that name, an input and a link stay.
    bool removeScratch(std::string_view name, bool onlyWrittenThisRun) const;
    // Removes the program's files from .tolvar (also those of a run that was
    // killed), and the folder when nothing else is in it.
    void tidyScratchFolder() const;
    // Where a line for the session log goes (the log of the program run).
    void setNoteSink(std::function<void(const std::string&)> sink) const;

private:
    struct Guard {
        std::vector<UserFile> inputs;
        std::vector<std::string> inputKeys;  // comparable paths of the inputs
        std::string dirKey;                   // of the directory itself
        std::map<std::string, std::filesystem::path> scratchWritten;  // by lower-case name
        std::function<void(const std::string&)> note;
    };
    bool isInput(const std::filesystem::path& path) const;
    // A path as inputs are compared: canonical, without regard to letter case.
    std::string keyOf(const std::filesystem::path& path) const;

    std::filesystem::path dir_;
    std::shared_ptr<Guard> guard_;
};

// The folder of a working directory where working files go whose described
// name holds a user's file.
inline constexpr const char* kScratchFolder = ".tolvar";

// The text of a file name before its first ".".
std::string baseName(const std::string& fileName);
// Wildcard match without regard to letter case.
bool wildcardMatch(std::string_view pattern, std::string_view name);
// Equality without regard to (ASCII) letter case.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);

}  // namespace tolvar
