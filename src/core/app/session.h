#pragma once

#include "app/session_log.h"
#include "common/feedback.h"
#include "common/mxw.h"
#include "common/work_dir.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// The session: the working directory and the one way to the user, the log,
// the session number and the milestone, and the point data accepted last.
class Session {
public:
    Session(WorkDir dir, Feedback& feedback);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    WorkDir workDir;
    Feedback* feedback;
    SessionLog log;

    int SessionNumber = 1;
    Mijlpaal milestone = Mijlpaal::na_start;

    // The point-data file chosen last in the editor's open dialog.
    std::string pointDataSourceFile;
    // The sd columns (sdMHW, sdMSW, sdMLW) of the point data accepted last;
    // -1 for none. They decide whether weighted regression is offered.
    PerMxw<int> sdColumns{-1, -1, -1};

    void ADDLOG(std::string_view txt) { log.add(txt); }
    Feedback& fb() { return *feedback; }

    // status: the milestone shown (and, with store, kept as the current one).
    void setMilestone(Mijlpaal m, bool store = true);
};

// bepaalsessie: the first session number from SessionNumber on whose archive
// ("session" + N + ".zip", or a directory "session" + N) does not exist yet,
// so no earlier archive is ever replaced.
void bepaalsessie(Session& session);

// The archive directory of the current session: "session" + N, or the first
// free "session" + N + "-" + k when that already exists (existing archives are
// never emptied).
std::string archiveDirectoryName(const Session& session);

// What an archive operation stored: its directory, and the files it could not
// copy or move there (they stay in the working directory).
struct ArchiveOutcome {
    std::string directory;
    bool made = false;  // whether the directory could be made
    std::vector<std::string> notStored;
    bool complete() const { return notStored.empty(); }
};

// zipit: copies the session's files into its archive directory and removes the
// result files from the working directory. A file that cannot be stored stays
// where it is; the user is told which (one message). The inputs the working
// directory protects are copied, never moved, whatever their names; links are
// skipped (and logged). The directory is read once, and the result files move
// last, so a kill at any moment leaves each file in the archive or in the
// working directory with a result file beside it, which the next start-up
// stores. What "Only the best" removes beforehand its caller removes; with
// `removeResults` ("No file") the regressions' files go instead of being
// archived, the result files last.
ArchiveOutcome zipit(Session& session, bool removeResults = false);

// DeleteAllReg: removes the data, result and picture files of every result.
void DeleteAllReg(Session& session);

}  // namespace tolvar
