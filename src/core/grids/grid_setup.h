#pragma once

#include "grids/coordinate_system.h"
#include "grids/grid_checks.h"
#include "grids/grid_library.h"
#include "grids/registry.h"

namespace tolvar {

// The grid set-up of a program run: the registry of slots and groups, the
// grid properties the checks found, the group membership, and the binding of
// the grid-access library.
struct GridSetup {
    Registry registry;
    // The grid-access library, bound at the first need of a program run.
    GridLibraryBinding gridLibrary;
    GridPropsTable GridProps{};
    GroupMembershipTable GroupMembership{};
    // The grids' coordinate systems as the last grid check found them.
    GridSystems gridSystems;
};

}  // namespace tolvar
