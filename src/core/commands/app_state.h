#pragma once

#include "app/session.h"
#include "grids/grid_setup.h"
#include "grids/sample_set.h"
#include "selection/model_set.h"

namespace tolvar {

// The state of one program run, in the parts a command takes one by one: the
// session, the grid set-up, the sample set and the model set. The window owns
// one, the batch owns one, a test builds one in a temporary directory.
struct AppState {
    AppState(WorkDir dir, Feedback& feedback) : session(std::move(dir), feedback) {}

    Session session;
    GridSetup grids;
    // The sampled points of the last regression run (SampleTable and what
    // goes with it); the MxW ranges widen over the program run.
    SampleSet samples;
    // The models of the last regression run: per stratum and MxW the
    // candidates, their Cp and the best; what the run regressed.
    ModelSet models;
};

}  // namespace tolvar
