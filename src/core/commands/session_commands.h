#pragma once

#include "commands/app_state.h"

#include <string>

namespace tolvar {

// AfsluitInstructie: ends the session (asks what to archive when there are
// two or more strata), removes what the choice leaves out, archives the rest
// and moves to the next session number. Gives the archive it made; not
// complete when some file could not be archived.
ArchiveOutcome AfsluitInstructie(AppState& state, const std::string& caption);

// FormClose without its widgets: the last session ends, the working files
// this run wrote go, the log is closed. Gives the archive it made; not
// complete when some file could not be archived.
ArchiveOutcome closeProgram(AppState& state);

// "Again" without its widgets: the session ends and a new one starts. When
// some file could not be archived the session goes on instead (its files
// still in the working directory would be overwritten by the next one) and
// the result is false; "Again" may be tried once the fault is mended.
bool again(AppState& state);

// Writes what the grid-access library binding did (which files it loaded, or
// why it loaded none) into the session log.
void logLibraryReport(Session& session, GridSetup& grids);

// Binds the grid-access library when a slot in use names a library grid
// (the first need of a program run); true when no library is needed or it is
// bound.
bool bindForRegistry(Session& session, GridSetup& grids);

// The start-up sequence, run once: log, session number, archive of leftovers,
// registry, grid properties and the batch start file when present.
void startUp(AppState& state);

}  // namespace tolvar
