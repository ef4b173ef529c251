#pragma once
// The hidden key sequence that opens the maker window: Shift with the arming
// letter, then fourteen keys (six letters, then eight digits, main row or
// keypad alike), with less than five seconds between accepted keys. Plain
// code, stepped by key presses and releases with their moments.
//
// A key counts as seen at every moment while it is held, as if the keys
// were looked at all the time: a held key keeps the sequence alive, and
// keys held together advance every position they can, in order.

#include <array>
#include <cstdint>
#include <map>

namespace ui {

// What a key stands for to the sequence, whatever the layout: a letter
// 'A' ... 'Z', a digit '0' ... '9' (main row, or keypad with NumLock on),
// Shift (either one), or nothing it knows.
using KeySymbol = char;
inline constexpr KeySymbol NoSymbol = 0;
inline constexpr KeySymbol ShiftSymbol = 1;

// The team's choices: the chord and the sequence.
inline constexpr KeySymbol ArmingKey = 'K';
inline constexpr int SequenceLength = 14;
inline constexpr std::array<KeySymbol, SequenceLength> SequenceKeys = {
    'T', 'I', 'R', 'Z', 'E', 'L', '7', '3', '5', '1', '9', '0', '2', '4',
};

inline constexpr std::uint32_t SequenceTimeoutMs = 5000;

// The symbol of an X keycode of the evdev table (the physical key of the US
// layout): letters, main-row digits and the two Shift keys. Keypad keys are
// not in it: they are digits only with NumLock on, which the key event tells.
KeySymbol symbolOfXkbKeycode(std::uint32_t keycode);

// Moments are milliseconds of a 32-bit counter that wraps (the X server's),
// so they are compared by their unsigned difference.
class KeySequence {
public:
    // A physical key (any number that tells it from the other keys) went
    // down or up at a moment. A release finds its press by the physical key
    // alone, whatever it stands for by then; a press of a key already held
    // or a release of a key not held changes nothing, so one event may be
    // handed over more than once. True when the step completed the
    // sequence: the flags are then clear and the sequence is suspended.
    bool press(std::uint64_t physicalKey, KeySymbol symbol, std::uint32_t atMs);
    bool release(std::uint64_t physicalKey, std::uint32_t atMs);
    // Every key counts as released at that moment (their releases go to
    // another program).
    bool releaseAll(std::uint32_t atMs);

    // While suspended the keys are followed but advance nothing; resuming
    // starts from clear flags.
    bool suspended() const { return m_suspended; }
    void resume() { m_suspended = false; }

    // Index 0: the arming chord was seen; index k: the k-th key was accepted.
    const std::array<bool, SequenceLength + 1>& flags() const { return m_flags; }
    // When the last key was accepted (meaningful once a flag is set).
    std::uint32_t lastKeyMoment() const { return m_lastKeyMoment; }

private:
    bool held(KeySymbol symbol) const;
    // Applies the keys held now at a moment: the arming chord, the time-out,
    // then each position in order, seeing the flags set before it. True
    // when it completed the sequence.
    bool lookAt(std::uint32_t atMs);
    // The keys held since the last event were seen at every moment until
    // now: an accepted one among them was accepted again just now.
    void keepHeldKeysSeen(std::uint32_t atMs);
    // The keys held until now, at a moment: they have kept the sequence
    // alive, or the quiet spell has timed it out.
    bool lookAgainAt(std::uint32_t atMs);

    std::map<std::uint64_t, KeySymbol> m_held;
    std::array<bool, SequenceLength + 1> m_flags{};
    std::uint32_t m_lastKeyMoment = 0;
    bool m_suspended = false;
};

}  // namespace ui
