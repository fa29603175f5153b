#pragma once

#include "support/temp_dir.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tolvar::test {

// The files directly in a directory with their contents.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::filesystem::path& dir);
// Every file below a directory (folders included) by its relative path.
Snapshot treeSnapshot(const std::filesystem::path& dir);

// Which line of the batch's messages an action is timed by.
using Trigger = std::function<bool(const std::string& line)>;
Trigger holding(std::string text);
// A progress line of at least `percent` whose text holds `label`.
Trigger progressAt(int percent, std::string label);

struct ChildOutcome {
    bool exited = false;
    int status = -1;   // the exit status when exited
    int signal = 0;    // the signal that ended it otherwise
    std::string err;   // what the batch wrote to standard error
    std::string out;   // and to standard output
};

// The exit status of a child that cannot set up its fault.
inline constexpr int kCannotInject = 99;

// Runs tolvar-batch with `args` in `dir` in a child process, so limits, kills
// and loaded libraries stay there: `prepare` first, `action` at the first
// message line the trigger accepts.
ChildOutcome runBatchChild(const std::filesystem::path& dir, const std::vector<std::string>& args,
                           const std::function<void()>& prepare = {}, const Trigger& trigger = {},
                           const std::function<void()>& action = {});

// The example in a fresh directory, whose name holds blanks and a non-ASCII
// letter, beside an earlier session's archive session1.
struct ExampleRun {
    TempDir tmp;
    std::filesystem::path work = tmp / "work dir \xC3\xA9";
    Snapshot inputs;
    Snapshot earlierArchive;

    ExampleRun();

    // The batch on the example's point file, with --missing -9999 and `extra`.
    ChildOutcome run(const std::function<void()>& prepare, const Trigger& trigger = {},
                     const std::function<void()>& action = {}, std::vector<std::string> extra = {},
                     const std::string& pointFile = "piezometers.csv");

    // No input changed and the earlier archive untouched.
    void expectInputsKept(const std::set<std::string>& changedOnPurpose = {}) const;
    // The next start-up: every file the failed run left is either still in
    // place or in session0, byte for byte; the earlier archive is as it was.
    void expectNextStartUpStoresTheRest() const;
};

}  // namespace tolvar::test
