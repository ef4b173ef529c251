#pragma once
// How the red square's moments of this run's rounds were known, counted
// for the statistics window's one line about them.

#include <cstdint>
#include <string>

#include "history/history_lines.h"

namespace history {

class RedMomentCounts {
public:
    void add(RedMoment moment);

    // One Russian line: from which frame the red moments came, with the
    // rounds whose moment was known to the frame out of those whose red
    // square showed; empty while none showed.
    std::string line() const;

private:
    std::int64_t m_compositorFrame = 0;
    std::int64_t m_serverDrawing = 0;
    std::int64_t m_estimated = 0;
};

}  // namespace history
