/*
 * Support for tests that run the batch program in a forked child and inspect the files it leaves.
 * runBatchChild forks, sends the child's error and output streams line by line through TriggerBuf
 * into files in a side directory, and runs a test's action at the first error line a Trigger
 * accepts; the parent waits, then reads back exit status, signal and both files. Snapshot and
 * treeSnapshot turn directories into name-to-content maps for before-and-after comparisons.
 * ExampleRun copies the example inputs and an earlier session archive into a work directory, runs
 * the batch there, and checks that inputs and archive survive and that the next start-up stores
 * what the run left.
 */
#include "support/batch_child.h"

#include "commands/app_state.h"
#include "commands/session_commands.h"
#include "commands/batch_run.h"
#include "common/text_file.h"
#include "support/recording_canvas.h"
#include "support/recording_feedback.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tolvar::test {

// Only regular files directly in dir are kept; the symlink check is needed because is_regular_file
// follows links.
Snapshot snapshot(const fs::path& dir)
{
    Snapshot files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && !entry.is_symlink())
            files[entry.path().filename().string()] = readFile(entry.path());
    return files;
}

// Unlike snapshot, this walks the whole tree with names relative to dir: a symlink records its
// target after "-> " instead of being read, and a directory gets a trailing "/" with empty
// content, so new empty folders and changed links also show as differences.
Snapshot treeSnapshot(const fs::path& dir)
{
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        if (entry.is_symlink())
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[name] = readFile(entry.path());
        else if (entry.is_directory())
            files[name + "/"] = "";
    }
    return files;
}

Trigger holding(std::string text)
{
    return [text](const std::string& line) { return line.find(text) != std::string::npos; };
}

// Accepts a line whose number before the first '%' is at least percent and whose label follows
// that sign; e.g. progressAt(50, "grid") accepts "60% grid" but not "40% grid" or "grid 60%". A
// prefix stoi cannot parse counts as no match.
Trigger progressAt(int percent, std::string label)
{
    return [percent, label](const std::string& line) {
        const auto sign = line.find('%');
        if (sign == std::string::npos || line.find(label, sign) == std::string::npos)
            return false;
        try {
            return std::stoi(line.substr(0, sign)) >= percent;
        } catch (const std::exception&) {
            return false;
        }
    };
}

namespace {
// The pictures as small files, written by the program's own writer, so the
// closure has pictures to store as it has in a real run.
class PictureFileCanvas : public RecordingCanvas {
public:
    using RecordingCanvas::RecordingCanvas;
    void saveBmp(const fs::path& path) override { writeTextFile(path, std::string_view("a picture\r\n")); }
};

// Passes the batch's messages line by line to a file (written at once, so a
// killed child loses none) and runs `action` once at the first line the
// trigger accepts.
class TriggerBuf : public std::streambuf {
public:
    TriggerBuf(int fd, Trigger trigger, std::function<void()> action)
        : fd_(fd), trigger_(std::move(trigger)), action_(std::move(action))
    {
    }

protected:
    // With no put area set, every character arrives here; a newline hands the collected line on.
    int overflow(int c) override
    {
        if (c == EOF)
            return 0;
        line_ += static_cast<char>(c);
        if (c == '\n')
            endLine();
        return c;
    }
    // Flushing the stream lands here, so a last line without a newline is still written.
    int sync() override
    {
        endLine();
        return 0;
    }

private:
    void endLine()
    {
        if (line_.empty())
            return;
        // The line is written before the trigger runs, so it is in the file even if the action
        // kills the process.
        [[maybe_unused]] const auto written = ::write(fd_, line_.data(), line_.size());
        // fired_ limits the action to one run; an empty trigger, as the output buffer gets, never
        // fires.
        const bool fire = !fired_ && trigger_ && trigger_(line_);
        line_.clear();
        if (fire) {
            fired_ = true;
            action_();
        }
    }

    int fd_;
    Trigger trigger_;
    std::function<void()> action_;
    std::string line_;
    bool fired_ = false;
};
}  // namespace

ChildOutcome runBatchChild(const fs::path& dir, const std::vector<std::string>& args,
                           const std::function<void()>& prepare, const Trigger& trigger,
                           const std::function<void()>& action)
{
    TempDir side;
    const fs::path errPath = side / "stderr.txt";
    const fs::path outPath = side / "stdout.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // prepare runs inside the child only, after the files are opened and before the batch
        // starts.
        if (prepare)
            prepare();
        TriggerBuf buf(fd, trigger, action);
        TriggerBuf outBuf(outFd, {}, {});
        std::ostream err(&buf);
        std::ostream out(&outBuf);
        // The canvas factory makes saveBmp write small files, so the run stores real picture
        // files.
        const int status = runBatch(parseBatchArguments(args), dir, out, err, false,
                                    [](int w, int h) -> std::unique_ptr<Canvas> {
                                        return std::make_unique<PictureFileCanvas>(w, h);
                                    });
        err.flush();
        out.flush();
        ::close(fd);
        ::close(outFd);
        // _exit ends the forked copy of the test process without running its exit handlers or
        // static destructors; the exit code is the batch's own.
        _exit(status);
    }
    ChildOutcome outcome;
    int raw = 0;
    waitpid(pid, &raw, 0);
    outcome.exited = WIFEXITED(raw);
    // status is -1 when the child did not exit normally; signal stays 0 unless a signal ended it.
    outcome.status = outcome.exited ? WEXITSTATUS(raw) : -1;
    outcome.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    // Read only after waitpid, so every line written before an exit or a kill is seen.
    outcome.err = readFile(errPath);
    outcome.out = readFile(outPath);
    return outcome;
}

ExampleRun::ExampleRun()
{
    fs::create_directory(work);
    for (const auto& entry : fs::directory_iterator(fs::path(TOLVAR_EXAMPLE_DIR)))
        fs::copy_file(entry.path(), work / entry.path().filename());
    // session1 holds one earlier result file; every later check requires this archive unchanged.
    fs::create_directory(work / "session1");
    std::ofstream(work / "session1" / "1-MHW-g01h01-gew.out") << "an earlier session\r\n";
    inputs = snapshot(work);
    earlierArchive = snapshot(work / "session1");
}

ChildOutcome ExampleRun::run(const std::function<void()>& prepare, const Trigger& trigger,
                             const std::function<void()>& action, std::vector<std::string> extra,
                             const std::string& pointFile)
{
    // Not quiet: the progress lines are what faults are timed by.
    std::vector<std::string> args = {"--missing", "-9999"};
    args.insert(args.end(), extra.begin(), extra.end());
    // The point file comes last, after the fixed missing code and any extra options.
    args.push_back(pointFile);
    return runBatchChild(work, args, prepare, trigger, action);
}

void ExampleRun::expectInputsKept(const std::set<std::string>& changedOnPurpose) const
{
    const Snapshot now = snapshot(work);
    // Only files present before the run are checked; files it created are ignored, as are names in
    // changedOnPurpose.
    for (const auto& [name, content] : inputs) {
        if (changedOnPurpose.count(name))
            continue;
        ASSERT_TRUE(now.count(name)) << name << " is gone";
        EXPECT_TRUE(now.at(name) == content) << name << " was changed";
    }
    EXPECT_EQ(snapshot(work / "session1"), earlierArchive);
}

void ExampleRun::expectNextStartUpStoresTheRest() const
{
    // Mode 0755 lets start-up write into the work directory and create session0 there.
    chmod(work.c_str(), 0755);
    const Snapshot left = snapshot(work);
    ASSERT_FALSE(WorkDir(work).list("*.out").empty()) << "the run left no result file";
    RecordingFeedback fb;
    {
        AppState state(WorkDir(work), fb);
        startUp(state);
        state.session.log.close();
    }
    EXPECT_TRUE(fb.messages.empty()) << fb.messages.front();
    const Snapshot after = snapshot(work);
    const Snapshot stored = snapshot(work / "session0");
    // Each file the run left must either stay unchanged in place or appear with the same content
    // in session0.
    for (const auto& [name, content] : left) {
        const bool kept = after.count(name) && after.at(name) == content;
        const bool archived = stored.count(name) && stored.at(name) == content;
        EXPECT_TRUE(kept || archived) << name << " was lost";
    }
    EXPECT_TRUE(WorkDir(work).list("*.out").empty());
    EXPECT_EQ(snapshot(work / "session1"), earlierArchive);
}

}  // namespace tolvar::test
