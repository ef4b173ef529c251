/*
 * Recognises a key sequence from successive polls of the keyboard. HeldKeysFrom wraps a key lookup
 * into the HeldKeys that Step reads. Step keeps its progress in m_flags, where a position counts
 * only once all before it are set, and clears them on timeout or completion.
 */
#include "common/key_sequence.h"

#include <algorithm>

#include "platform/keyboard_state.h"

namespace common {

HeldKeys HeldKeysFrom(std::function<bool(int virtualKey)> isDown)
{
    HeldKeys held;
    held.ArmingChord = isDown(ArmingKey) && isDown(platform::VK_SHIFT);
    held.PositionHeld = [isDown = std::move(isDown)](int position) {
        const int key = SequenceKeys[static_cast<std::size_t>(position - 1)];
        if (position < FirstDigitPosition)
            return isDown(key);
        // Position 8 is '3', so VK_NUMPAD0 + 3 counts too.
        return isDown(key) || isDown(platform::VK_NUMPAD0 + (key - '0'));
    };
    return held;
}

bool KeySequence::Step(const HeldKeys& held, platform::TDateTime now)
{
    if (held.ArmingChord) {
        m_flags[0] = true;
        m_lastKeyMoment = now;
    }

    if (now >= m_lastKeyMoment + platform::MsSpan(SequenceTimeoutMs)) {
        m_flags.fill(false);
        return false;
    }

    // Each position sees the flags set before it in the same poll.
    for (int k = 1; k <= SequenceLength; ++k) {
        const bool earlierAccepted = std::all_of(m_flags.begin(), m_flags.begin() + k, [](bool f) { return f; });
        if (earlierAccepted && held.PositionHeld && held.PositionHeld(k)) {
            m_flags[static_cast<std::size_t>(k)] = true;
            // A key still held renews the moment at each poll, which puts off the timeout.
            m_lastKeyMoment = now;
        }
    }

    if (!std::all_of(m_flags.begin(), m_flags.end(), [](bool f) { return f; }))
        return false;
    m_flags.fill(false);
    return true;
}

}  // namespace common
