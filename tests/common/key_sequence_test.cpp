/*
 * Runs common::KeySequence through scripted ticks with made-up moments, so that its timeout is
 * tested without waiting. Typed, WithShift and Join build the scripts, RunTick turns one tick into
 * a Step call and counts the openings, and Leading reads the flags back. The arming chord sets the
 * first flag and each accepted key the next one, so 3 leading flags mean the chord and two keys.
 * Completing the sequence clears them all.
 */
#include "common/key_sequence.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard_state.h"

namespace {

constexpr platform::TDateTime Base = 45000.5;

// Takes the character of a digit, '0' to '9': '7' gives VK_NUMPAD0 + 7.
int Numpad(int digitKey) { return platform::VK_NUMPAD0 + (digitKey - '0'); }

// One watcher tick: the moment, the keys held, and how many leading flags
// are set afterwards.
struct Tick {
    // Counted from Base, not from the tick before.
    double atMs;
    std::vector<int> held;
    int leading;
};

struct WatcherCase {
    std::string name;
    std::vector<Tick> ticks;
    int openings;
};

std::vector<int> Chord() { return {platform::VK_SHIFT, common::ArmingKey}; }
// Positions count from 1, as FirstDigitPosition does, so Key(1) is SequenceKeys[0]; 0 is out of
// range.
int Key(int position) { return common::SequenceKeys[static_cast<std::size_t>(position - 1)]; }

// The arming chord at `startMs`, then positions first..last one per tick,
// `stepMs` apart.
std::vector<Tick> Typed(double startMs, double stepMs, int first = 1, int last = common::SequenceLength,
                        bool keypadDigits = false)
{
    std::vector<Tick> ticks{{startMs, Chord(), first}};
    for (int k = first; k <= last; ++k) {
        int key = Key(k);
        if (keypadDigits && k >= common::FirstDigitPosition)
            key = Numpad(key);
        // The last key expects 0 flags because completion clears them. Typed(0, 100, 1, 2) gives
        // ticks at 0, 100 and 200 ms with 1, 2 and 3 flags.
        ticks.push_back({startMs + stepMs * (k - first + 1), {key}, k == common::SequenceLength ? 0 : k + 1});
    }
    return ticks;
}

std::vector<Tick> WithShift(std::vector<Tick> ticks)
{
    // The chord's tick then lists Shift twice, which does no harm: RunTick puts the keys in a set.
    for (Tick& t : ticks)
        t.held.push_back(platform::VK_SHIFT);
    return ticks;
}

std::vector<Tick> Join(std::initializer_list<std::vector<Tick>> parts)
{
    std::vector<Tick> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Steps a key sequence as the watcher's polls would, with the keys of each
// tick held and nothing else.
class SequenceFixture : public testing::Test {
protected:
    void RunTick(double atMs, const std::vector<int>& held)
    {
        const std::set<int> down(held.begin(), held.end());
        const common::HeldKeys keys = common::HeldKeysFrom([&](int vk) { return down.count(vk) > 0; });
        if (m_sequence.Step(keys, Base + platform::MsSpan(atMs)))
            ++m_openings;
    }

    // The count of leading true flags; fails when a flag stands after a gap.
    int Leading() const
    {
        const auto& f = m_sequence.Flags();
        int n = 0;
        while (n < static_cast<int>(f.size()) && f[static_cast<std::size_t>(n)])
            ++n;
        // A count alone would miss a flag set out of order: with true, false, true it would be 1
        // and look right.
        for (std::size_t i = static_cast<std::size_t>(n); i < f.size(); ++i)
            EXPECT_FALSE(f[i]) << "flag " << i << " set after a gap";
        return n;
    }

    common::KeySequence m_sequence{Base};
    int m_openings = 0;
};

// Names the case in test listings.
void PrintTo(const WatcherCase& c, std::ostream* os) { *os << c.name; }

class KeySequenceScript : public SequenceFixture, public testing::WithParamInterface<WatcherCase> {};

TEST_P(KeySequenceScript, FollowsTheScript)
{
    const WatcherCase& c = GetParam();
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
        const Tick& t = c.ticks[i];
        RunTick(t.atMs, t.held);
        EXPECT_EQ(Leading(), t.leading) << "tick " << i << " at " << t.atMs << " ms";
    }
    EXPECT_EQ(m_openings, c.openings);
}

std::vector<WatcherCase> Cases()
{
    std::vector<Tick> withoutChord;
    // The right keys in the right order, each expected to leave no flag set, since nothing armed
    // the sequence.
    for (int k = 1; k <= common::SequenceLength; ++k)
        withoutChord.push_back({100.0 * k, {Key(k)}, 0});

    std::vector<int> allKeys = Chord();
    allKeys.insert(allKeys.end(), common::SequenceKeys.begin(), common::SequenceKeys.end());

    std::vector<Tick> mixedDigits = Typed(0, 300);
    // Tick 0 is the chord, so the index of a tick equals the position of its key. Steps of 2 from
    // the first digit turn every other digit into its keypad key.
    for (std::size_t i = common::FirstDigitPosition; i < mixedDigits.size(); i += 2)
        mixedDigits[i].held = {Numpad(mixedDigits[i].held[0])};

    // The moments are chosen around the timeout, which runs from the last accepted key. In
    // LongPauseClearsEveryFlag 6500 is 5500 ms after the key at 1000, so the flags go, and the
    // second key at 6600 does nothing without a new chord. In WrongKeysDoNotRefreshTheTime 'Q' at
    // 5900 does not count, and 6100 is 5100 ms after that key. In HeldKeyKeepsTheSequenceAlive and
    // RepeatedChordRefreshesTheTimeWithoutClearing each gap is at most 4500 ms, though the whole
    // script takes far longer.
    return {
        {"WholeSequenceOpensOnce", Typed(0, 400), 1},
        {"FourteenKeysWithoutTheChordOpenNothing", withoutChord, 0},
        {"ShiftOrLetterAloneDoNotArm",
         {{0, {platform::VK_SHIFT}, 0}, {100, {common::ArmingKey}, 0}, {200, {Key(1)}, 0}},
         0},
        {"ShiftHeldThroughTheSequenceMakesNoDifference", WithShift(Typed(0, 100)), 1},
        {"KeypadDigitsCountAsMainRowDigits", Typed(0, 300, 1, common::SequenceLength, true), 1},
        {"MainRowAndKeypadDigitsMixed", mixedDigits, 1},
        {"LongPauseClearsEveryFlag",
         {{0, Chord(), 1}, {1000, {Key(1)}, 2}, {6500, {}, 0}, {6600, {Key(2)}, 0}, {6700, Chord(), 1}},
         0},
        {"LongPauseAfterTheChordClears", {{0, Chord(), 1}, {5200, {Key(1)}, 0}}, 0},
        {"WrongKeysNeitherAdvanceNorReset",
         Join({Typed(0, 100, 1, 2),
               {{300, {'Q'}, 3},
                {400, {'X', '8', '6'}, 3},
                {500, {Numpad('8')}, 3},
                {600, {Key(4)}, 3},
                {700, {Key(3)}, 4}}}),
         0},
        {"WrongKeysDoNotRefreshTheTime",
         {{0, Chord(), 1}, {1000, {Key(1)}, 2}, {4000, {'Q'}, 2}, {5900, {'Q'}, 2}, {6100, {Key(2)}, 0}},
         0},
        {"HeldKeyKeepsTheSequenceAlive",
         {{0, Chord(), 1},
          {1000, {Key(1)}, 2},
          {4000, {Key(1)}, 2},
          {8000, {Key(1)}, 2},
          {12000, {Key(1)}, 2},
          {16500, {Key(2)}, 3}},
         0},
        {"SeveralHeldKeysAdvanceSeveralPositionsInOneTick",
         {{0, Chord(), 1}, {100, {Key(3), Key(2), Key(1)}, 4}, {200, {Key(5)}, 4}, {300, {Key(4), Key(5), Key(6)}, 7}},
         0},
        {"ChordWithEveryKeyHeldCompletesInOneTick", {{0, allKeys, 0}}, 1},
        {"RepeatedChordRefreshesTheTimeWithoutClearing",
         {{0, Chord(), 1},
          {1000, {Key(1)}, 2},
          {2000, {Key(2)}, 3},
          {6500, Chord(), 3},
          {11000, {Key(3)}, 4}},
         0},
        {"AfterACompletedSequenceItStartsOver",
         Join({Typed(0, 100), {{1600, {Key(common::SequenceLength)}, 0}}, Typed(2000, 100)}), 2},
    };
}

// The name becomes part of the test's name, so GoogleTest needs it unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, KeySequenceScript, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<WatcherCase>& info) { return info.param.name; });

TEST_F(SequenceFixture, FiveSecondsFromTheLastAcceptedKeyClear)
{
    RunTick(0, Chord());
    RunTick(700, {Key(1)});
    ASSERT_EQ(Leading(), 2);
    const platform::TDateTime accepted = m_sequence.LastKeyMoment();
    EXPECT_EQ(accepted, Base + platform::MsSpan(700));

    // Step is called directly, to measure from the accepted key. At 4999 ms the flags stay, and at
    // SequenceTimeoutMs itself they go, so the limit is inclusive. The first of these calls must
    // not refresh the time, or the second would clear nothing.
    m_sequence.Step({}, accepted + platform::MsSpan(4999));
    EXPECT_EQ(Leading(), 2);
    m_sequence.Step({}, accepted + platform::MsSpan(common::SequenceTimeoutMs));
    EXPECT_EQ(Leading(), 0);
}

TEST_F(SequenceFixture, ANewSequenceStartsIdleWithItsCreationMoment)
{
    EXPECT_EQ(Leading(), 0);
    // The creation moment stands in for a last key until one is accepted.
    EXPECT_EQ(m_sequence.LastKeyMoment(), Base);
}

}  // namespace
