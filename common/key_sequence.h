#pragma once
// The hidden key sequence that opens the maker window: Shift with the arming
// letter, then fourteen keys (six letters, then eight digits, main row or
// keypad alike), with less than five seconds between accepted keys. Plain
// code, stepped with the keys held at each poll and the moment of the poll.

#include <array>
#include <bitset>
#include <functional>

#include "platform/clock.h"

namespace common {

// The team's choices: the chord and the sequence.
inline constexpr int ArmingKey = 'K';
inline constexpr int SequenceLength = 14;
// Six letters, then eight digits given by their main-row keys; the keypad
// digit counts the same.
inline constexpr std::array<int, SequenceLength> SequenceKeys = {
    'T', 'I', 'R', 'Z', 'E', 'L', '7', '3', '5', '1', '9', '0', '2', '4',
};
inline constexpr int FirstDigitPosition = 7;  // counted from 1

inline constexpr int SequenceTimeoutMs = 5000;

// What one poll sees: whether the arming chord is held, and whether the key
// of a position (1 ... SequenceLength) is held.
struct HeldKeys {
    bool ArmingChord = false;
    std::function<bool(int position)> PositionHeld;
};

// The held keys as the keyboard table gives them: isDown answers for a
// virtual-key code. Shift is asked for only while the arming letter is held,
// since the live modifier state costs a round trip to the display.
HeldKeys HeldKeysFrom(std::function<bool(int virtualKey)> isDown);

class KeySequence {
public:
    explicit KeySequence(platform::TDateTime start) : m_lastKeyMoment(start) {}

    // One poll at the moment now. True when it completed the sequence; the
    // sequence then starts over.
    bool Step(const HeldKeys& held, platform::TDateTime now);

    // Index 0: the arming chord was seen; index k: the k-th key was accepted.
    const std::array<bool, SequenceLength + 1>& Flags() const { return m_flags; }
    platform::TDateTime LastKeyMoment() const { return m_lastKeyMoment; }

private:
    std::array<bool, SequenceLength + 1> m_flags{};
    platform::TDateTime m_lastKeyMoment;
};

}  // namespace common
