#pragma once

#include <optional>

namespace tolvar {
struct LibraryConsent;
}

namespace tolvar::gui {

// The user's answers to the question about the libraries of a location file,
// kept in the user's settings per library path and file checksum: the same
// files are not asked about again, a changed file is.
class LibraryConsentMemory {
public:
    // The remembered answer for every library that needs one, or nothing when
    // one of them has no answer for its present content.
    std::optional<bool> answer(const LibraryConsent& consent) const;
    void remember(const LibraryConsent& consent, bool allowed);
};

}  // namespace tolvar::gui
