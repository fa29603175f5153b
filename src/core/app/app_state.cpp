#include "app/app_state.h"

namespace tolvar {

AppState::AppState(WorkDir dir, Feedback& fb) : workDir(std::move(dir)), feedback(&fb)
{
    // What the working directory has to say (a working file written aside)
    // goes into the session log.
    workDir.setNoteSink([this](const std::string& line) { ADDLOG(line); });
}

AppState::~AppState()
{
    workDir.setNoteSink({});
}

void AppState::setMilestone(Mijlpaal m, bool store)
{
    if (store)
        milestone = m;
    feedback->milestone(m);
}

}  // namespace tolvar
