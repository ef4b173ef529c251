/*
 * Recognizes a sequence of keys from presses and releases with millisecond times. Flag 0 is set by
 * Shift held with the arming key, and flag k by the k-th sequence key once the flags before it are
 * set. press, release and releaseAll first judge the keys held so far and then change the held
 * set, so a key counts until the moment it goes up. A pause of SequenceTimeoutMs clears the flags;
 * completing the sequence clears them too and suspends the looking.
 */
#include "ui/key_sequence.h"

#include <algorithm>
#include <string_view>

namespace ui {
namespace {

// Letter rows of the US layout by evdev keycode, left to right.
constexpr struct {
    std::uint32_t first;
    std::string_view letters;
} LetterRows[] = {
    {24, "QWERTYUIOP"},
    {38, "ASDFGHJKL"},
    {52, "ZXCVBNM"},
};

constexpr std::uint32_t FirstDigitKeycode = 10;  // '1' ... '9' then '0'
constexpr std::uint32_t LeftShiftKeycode = 50;
constexpr std::uint32_t RightShiftKeycode = 62;

}  // namespace

KeySymbol symbolOfXkbKeycode(std::uint32_t keycode)
{
    if (keycode == LeftShiftKeycode || keycode == RightShiftKeycode)
        return ShiftSymbol;
    if (keycode >= FirstDigitKeycode && keycode < FirstDigitKeycode + 10) {
        const std::uint32_t i = keycode - FirstDigitKeycode;
        return i == 9 ? '0' : static_cast<KeySymbol>('1' + i);
    }
    // Keycode 40 misses the first row (24 to 33) and gives 'D', index 2 of the second.
    for (const auto& row : LetterRows) {
        if (keycode >= row.first && keycode < row.first + row.letters.size())
            return row.letters[keycode - row.first];
    }
    return NoSymbol;
}

bool KeySequence::held(KeySymbol symbol) const
{
    // Keys are stored by physical key, so with both Shifts down the symbol stays held after one
    // goes up.
    return std::any_of(m_held.begin(), m_held.end(), [symbol](const auto& key) { return key.second == symbol; });
}

void KeySequence::keepHeldKeysSeen(std::uint32_t atMs)
{
    // Holding is no pause: a key accepted at 1000 and released at 5000 lets the timeout run from
    // 5000.
    bool seen = held(ShiftSymbol) && held(ArmingKey);
    for (int k = 1; k <= SequenceLength && !seen; ++k)
        seen = m_flags[static_cast<std::size_t>(k)] && held(SequenceKeys[static_cast<std::size_t>(k - 1)]);
    if (seen)
        m_lastKeyMoment = atMs;
}

bool KeySequence::lookAt(std::uint32_t atMs)
{
    if (held(ShiftSymbol) && held(ArmingKey)) {
        m_flags[0] = true;
        m_lastKeyMoment = atMs;
    }

    // Unsigned: the difference is right across a wrap of the counter.
    if (static_cast<std::uint32_t>(atMs - m_lastKeyMoment) >= SequenceTimeoutMs) {
        m_flags.fill(false);
        return false;
    }

    for (int k = 1; k <= SequenceLength; ++k) {
        // A flag set in this pass counts for the next k, so keys held together can be accepted in
        // one look.
        const bool earlierAccepted = std::all_of(m_flags.begin(), m_flags.begin() + k, [](bool f) { return f; });
        const KeySymbol key = SequenceKeys[static_cast<std::size_t>(k - 1)];
        if (earlierAccepted && held(key)) {
            m_flags[static_cast<std::size_t>(k)] = true;
            m_lastKeyMoment = atMs;
        }
    }

    if (!std::all_of(m_flags.begin(), m_flags.end(), [](bool f) { return f; }))
        return false;
    m_flags.fill(false);
    m_suspended = true;
    return true;
}

bool KeySequence::lookAgainAt(std::uint32_t atMs)
{
    // The moment is renewed first, or lookAt would time out after a long hold.
    keepHeldKeysSeen(atMs);
    return lookAt(atMs);
}

bool KeySequence::press(std::uint64_t physicalKey, KeySymbol symbol, std::uint32_t atMs)
{
    if (symbol == NoSymbol || m_held.count(physicalKey) > 0)
        return false;
    const bool completed = !m_suspended && lookAgainAt(atMs);
    // Recorded even while suspended, so the held set stays true.
    m_held.emplace(physicalKey, symbol);
    if (completed || m_suspended)
        return completed;
    return lookAt(atMs);
}

bool KeySequence::release(std::uint64_t physicalKey, std::uint32_t atMs)
{
    const auto key = m_held.find(physicalKey);
    if (key == m_held.end())
        return false;
    const bool completed = !m_suspended && lookAgainAt(atMs);
    m_held.erase(key);
    return completed;
}

bool KeySequence::releaseAll(std::uint32_t atMs)
{
    if (m_held.empty())
        return false;
    const bool completed = !m_suspended && lookAgainAt(atMs);
    m_held.clear();
    return completed;
}

}  // namespace ui
