#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace tolvar {

// A received working directory may hold a location file (avgridio.txt) that
// names libraries to load: loading a library runs its code. A path is loaded
// without asking when it is one of the program's defaults, or a file owned by
// root or the user that no other user can change, outside the working
// directory and in no folder where other users could put another file in its
// place (a folder such as /tmp whose sticky bit keeps others from replacing
// what is ours counts as safe). Why a path fails that test; empty when it
// passes (a path that names no file passes: there is nothing to load).
std::string untrustedLibraryReason(const std::string& path, const std::string& defaultName,
                                   const std::filesystem::path& workDir);

// The question the window asks (and the batch refuses by) when a location
// file names libraries that fail the test.
struct LibraryConsent {
    std::string locationFile;                // its full path
    std::array<std::string, 3> paths;        // grid-access library, GDAL, PROJ
    std::array<std::string, 3> reasons;      // empty for a path that passes
    std::array<std::string, 3> canonical;    // the files that would be loaded

    // The window's question (answered "No" by default).
    std::string question() const;
    // The batch's message without --trust-library-paths.
    std::string refusal() const;
};

}  // namespace tolvar
