#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace smetko {

// Where a deletion counts its outcome, as the file-system objects walk a tree. What stays inside
// a folder being deleted is counted unless the caller said it was counted before (see
// FileSystem::countLeftInside).
struct TallyCounter {
    Tally* tally;
    bool countLeft = true;   // what stays here is counted
    bool leftInside = true;  // and what stays inside a folder being deleted here

    // The counter for the content of a folder being deleted.
    TallyCounter inside() const { return {tally, countLeft && leftInside, leftInside}; }
    void removed(std::uint64_t bytes) const {
        ++tally->removed;
        tally->bytes += bytes;
    }
    void left(std::uint64_t Tally::*reason) const {
        if (countLeft) ++(tally->*reason);
    }
};

}  // namespace smetko
