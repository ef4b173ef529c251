#pragma once
// The two moments of a reaction as the display server saw them: the press
// from its event's own stamp, the red square from the server's clock once
// it has taken the paint. Both stay right when the program itself is kept
// waiting by a busy machine.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace ui {

// Where the red square's moment came from, best first.
enum class ShownSource {
    ServerTime,  // the X server's SERVERTIME counter, queried after the paint
    RoundTrip,   // the steady clock after a round trip to the X server
    Handed,      // the steady clock once the paint was handed over
};

// The id of the X SYNC system counter called `name` in the `count` entries
// of a ListSystemCounters reply (`size` bytes after its header), or nothing.
std::optional<std::uint32_t> SystemCounterNamed(const std::uint8_t* entries, std::size_t size, std::uint32_t count,
                                                std::string_view name);

class DisplayTime {
public:
    // The moment the paint just handed to the window system is on the
    // screen, as near as the platform tells; never before `notBefore`
    // unless read from the steady clock.
    platform::SteadyTime shown(platform::SteadyTime notBefore);
    // The moment of a press whose event carries `stamp` (QInputEvent's
    // milliseconds), or the moment of handling when the stamp fails the
    // checks of platform/event_time.h.
    platform::SteadyTime pressed(std::uint64_t stamp, platform::SteadyTime notBefore);

    // With TIRZELYA_TIMING_REPORT in the environment, one line on stderr for
    // a decided round: where its two moments came from. The benchmark counts
    // the fallbacks in them.
    void report() const;

private:
    ShownSource m_shownSource = ShownSource::Handed;
    bool m_pressStamped = false;
    // The SERVERTIME counter, once looked for; empty when there is none.
    std::optional<std::optional<std::uint32_t>> m_serverTimeCounter;
};

}  // namespace ui
