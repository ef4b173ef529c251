#include "ui/key_sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ui::KeySymbol;

// Physical keys of the scripts: a symbol's own code for its main key, and
// these for the second key of a symbol.
constexpr std::uint64_t KeypadKey = 1000;
constexpr std::uint64_t RightShiftKey = 2000;

// One key event of a script, and how many leading flags are set after it
// (-1: not checked).
struct KeyStep {
    std::uint32_t atMs;
    bool down;
    KeySymbol symbol;
    int leading = -1;
    std::uint64_t physical = 0;  // 0: the symbol's main key
};

KeyStep down(std::uint32_t atMs, KeySymbol symbol, int leading = -1) { return {atMs, true, symbol, leading}; }
KeyStep up(std::uint32_t atMs, KeySymbol symbol, int leading = -1) { return {atMs, false, symbol, leading}; }
KeyStep keypadDown(std::uint32_t atMs, KeySymbol digit, int leading = -1)
{
    return {atMs, true, digit, leading, KeypadKey + static_cast<std::uint64_t>(digit)};
}
KeyStep keypadUp(std::uint32_t atMs, KeySymbol digit, int leading = -1)
{
    return {atMs, false, digit, leading, KeypadKey + static_cast<std::uint64_t>(digit)};
}

KeySymbol key(int position) { return ui::SequenceKeys[static_cast<std::size_t>(position - 1)]; }

using Script = std::vector<KeyStep>;

Script join(std::initializer_list<Script> parts)
{
    Script all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The arming chord at `startMs` (Shift, then the letter, each held 50 ms),
// then positions first..last tapped `stepMs` apart, each held 50 ms.
Script typed(std::uint32_t startMs, std::uint32_t stepMs, int first = 1, int last = ui::SequenceLength,
             bool keypadDigits = false)
{
    Script steps{down(startMs, ui::ShiftSymbol), down(startMs, ui::ArmingKey, first), up(startMs + 50, ui::ArmingKey),
                 up(startMs + 50, ui::ShiftSymbol)};
    for (int k = first; k <= last; ++k) {
        const std::uint32_t at = startMs + stepMs * static_cast<std::uint32_t>(k - first + 1);
        const int leading = k == ui::SequenceLength ? 0 : k + 1;
        if (keypadDigits && k >= 7) {
            steps.push_back(keypadDown(at, key(k), leading));
            steps.push_back(keypadUp(at + 50, key(k)));
        } else {
            steps.push_back(down(at, key(k), leading));
            steps.push_back(up(at + 50, key(k)));
        }
    }
    return steps;
}

// Shift held from before the first step to after the last.
Script withShift(const Script& inner)
{
    Script steps{{inner.front().atMs, true, ui::ShiftSymbol, -1, RightShiftKey}};
    for (const KeyStep& s : inner) {
        if (s.symbol != ui::ShiftSymbol)
            steps.push_back(s);
    }
    steps.push_back({inner.back().atMs, false, ui::ShiftSymbol, -1, RightShiftKey});
    return steps;
}

Script unchecked(Script steps)
{
    for (KeyStep& s : steps)
        s.leading = -1;
    return steps;
}

struct SequenceCase {
    std::string name;
    Script steps;
    int openings;
};

// Names the case in test listings.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// Steps a key sequence through a script; a completed sequence counts as an
// opening of the maker window, which closes at once.
class SequenceFixture : public testing::Test {
protected:
    void Run(const KeyStep& s)
    {
        const std::uint64_t physical = s.physical != 0 ? s.physical : static_cast<std::uint64_t>(s.symbol);
        const bool completed =
            s.down ? m_sequence.press(physical, s.symbol, s.atMs) : m_sequence.release(physical, s.atMs);
        if (completed) {
            ++m_openings;
            EXPECT_TRUE(m_sequence.suspended());
            EXPECT_EQ(leading(), 0);
            if (m_closeAtOnce)
                m_sequence.resume();
        }
    }

    // The count of leading true flags; fails when a flag stands after a gap.
    int leading() const
    {
        const auto& f = m_sequence.flags();
        int n = 0;
        while (n < static_cast<int>(f.size()) && f[static_cast<std::size_t>(n)])
            ++n;
        for (std::size_t i = static_cast<std::size_t>(n); i < f.size(); ++i)
            EXPECT_FALSE(f[i]) << "flag " << i << " set after a gap";
        return n;
    }

    void runScript(const Script& steps, int deliveries = 1)
    {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const KeyStep& s = steps[i];
            for (int d = 0; d < deliveries; ++d)
                Run(s);
            if (s.leading >= 0) {
                EXPECT_EQ(leading(), s.leading) << "step " << i << " at " << s.atMs << " ms";
            }
        }
    }

    ui::KeySequence m_sequence;
    int m_openings = 0;
    bool m_closeAtOnce = true;
};

// Every script once with each event handed over once, and once with each
// handed over twice, as an application-wide filter sees it (window, then widget).
class KeySequenceScript : public SequenceFixture, public testing::WithParamInterface<std::tuple<SequenceCase, int>> {};

TEST_P(KeySequenceScript, FollowsTheScript)
{
    const auto& [c, deliveries] = GetParam();
    runScript(c.steps, deliveries);
    EXPECT_EQ(m_openings, c.openings);
}

std::vector<SequenceCase> cases()
{
    Script withoutChord;
    for (std::uint32_t k = 1; k <= ui::SequenceLength; ++k) {
        withoutChord.push_back(down(100 * k, key(static_cast<int>(k)), 0));
        withoutChord.push_back(up(100 * k + 50, key(static_cast<int>(k)), 0));
    }

    // Shift and every key held, the arming letter last.
    Script everyKeyHeld{down(0, ui::ShiftSymbol)};
    for (int k = 1; k <= ui::SequenceLength; ++k)
        everyKeyHeld.push_back(down(10, key(k), 0));
    everyKeyHeld.push_back(down(20, ui::ArmingKey, 0));

    Script mixedDigits = typed(0, 300);
    for (KeyStep& s : mixedDigits) {
        if (s.symbol >= '0' && s.symbol <= '9' && (s.atMs / 300) % 2 == 0)
            s.physical = KeypadKey + static_cast<std::uint64_t>(s.symbol);
    }

    // The X server's counter wraps about every 49.7 days.
    constexpr std::uint32_t BeforeWrap = 0xFFFFF800;

    return {
        {"WholeSequenceOpensOnce", typed(0, 400), 1},
        {"FourteenKeysWithoutTheChordOpenNothing", withoutChord, 0},
        {"ShiftOrLetterAloneDoNotArm",
         {down(0, ui::ShiftSymbol, 0), up(50, ui::ShiftSymbol), down(100, ui::ArmingKey, 0), up(150, ui::ArmingKey),
          down(200, key(1), 0)},
         0},
        {"LetterFirstThenShiftArms", {down(0, ui::ArmingKey, 0), down(30, ui::ShiftSymbol, 1)}, 0},
        {"ShiftHeldThroughTheSequenceMakesNoDifference", withShift(typed(0, 100)), 1},
        {"KeypadDigitsCountAsMainRowDigits", typed(0, 300, 1, ui::SequenceLength, true), 1},
        {"MainRowAndKeypadDigitsMixed", mixedDigits, 1},
        {"LongPauseClearsEveryFlag",
         {down(0, ui::ShiftSymbol), down(0, ui::ArmingKey, 1), up(50, ui::ArmingKey), up(50, ui::ShiftSymbol),
          down(1000, key(1), 2), up(1050, key(1), 2), down(6100, key(2), 0), up(6150, key(2), 0),
          down(6700, ui::ShiftSymbol), down(6700, ui::ArmingKey, 1)},
         0},
        {"LongPauseAfterTheChordClears",
         {down(0, ui::ShiftSymbol), down(0, ui::ArmingKey, 1), up(50, ui::ArmingKey), up(50, ui::ShiftSymbol),
          down(5200, key(1), 0)},
         0},
        // The five seconds run from the release of the last accepted key.
        {"JustUnderFiveSecondsAfterTheReleaseGoesOn", join({typed(0, 100, 1, 1), {down(150 + 4999, key(2), 3)}}), 0},
        {"FiveSecondsAfterTheReleaseClear", join({typed(0, 100, 1, 1), {down(150 + 5000, key(2), 0)}}), 0},
        {"WrongKeysNeitherAdvanceNorReset",
         join({typed(0, 100, 1, 2),
               {down(300, 'Q', 3), up(350, 'Q', 3), down(400, 'X', 3), down(400, '8', 3), down(400, '6', 3),
                up(450, 'X'), up(450, '8'), up(450, '6'), keypadDown(500, '8', 3), keypadUp(550, '8', 3),
                down(600, key(4), 3), up(650, key(4), 3), down(700, key(3), 4)}}),
         0},
        {"WrongKeysDoNotRefreshTheTime",
         join({typed(0, 1000, 1, 1), {down(4000, 'Q', 2), up(5900, 'Q', 2), down(6100, key(2), 0)}}), 0},
        {"KeyHeldPastFiveSecondsKeepsTheSequenceAlive",
         {down(0, ui::ShiftSymbol), down(0, ui::ArmingKey, 1), up(50, ui::ArmingKey), up(50, ui::ShiftSymbol),
          down(1000, key(1), 2), up(12000, key(1), 2), down(16500, key(2), 3)},
         0},
        {"ChordHeldPastFiveSecondsKeepsTheSequenceAlive",
         join({typed(0, 100, 1, 2),
               {down(300, ui::ShiftSymbol, 3), down(310, ui::ArmingKey, 3), up(9000, ui::ArmingKey, 3),
                up(9000, ui::ShiftSymbol, 3), down(13900, key(3), 4)}}),
         0},
        // Each position sees the flags set before it at the same moment.
        {"OverlappingPressesAdvanceEveryPositionTheyCan",
         {down(0, ui::ShiftSymbol), down(0, ui::ArmingKey, 1), up(50, ui::ArmingKey), up(50, ui::ShiftSymbol),
          down(100, key(3), 1), down(110, key(2), 1), down(120, key(1), 4), up(150, key(1), 4), up(150, key(2), 4),
          up(150, key(3), 4), down(200, key(5), 4), down(300, key(4), 6), down(310, key(6), 7)},
         0},
        {"ChordWithEveryKeyHeldCompletesAtOnce", everyKeyHeld, 1},
        {"RepeatedChordRefreshesTheTimeWithoutClearing",
         join({typed(0, 1000, 1, 2),
               {down(6500, ui::ShiftSymbol), down(6500, ui::ArmingKey, 3), up(6550, ui::ArmingKey),
                up(6550, ui::ShiftSymbol), down(11000, key(3), 4)}}),
         0},
        {"AfterACompletedSequenceItStartsOver",
         join({typed(0, 100),
               {down(1600, key(ui::SequenceLength), 0), up(1650, key(ui::SequenceLength), 0)},
               typed(2000, 100)}),
         2},
        {"TypedAcrossTheWrapOfTheCounter", typed(BeforeWrap, 150), 1},
        // The first key is released 106 ms before the counter wraps.
        {"PauseAcrossTheWrapUnderFiveSecondsGoesOn", join({typed(0xFFFFFF00, 100, 1, 1), {down(4800, key(2), 3)}}), 0},
        {"PauseAcrossTheWrapOfFiveSecondsClears", join({typed(0xFFFFFF00, 100, 1, 1), {down(4900, key(2), 0)}}), 0},
        // Shift+Q: the release carries q, and a keypad key released after
        // NumLock went off carries no digit; the physical key finds its press.
        {"ReleaseFindsItsPressByThePhysicalKey",
         join({typed(0, 100, 1, 1),
               {down(1000, key(2), 3),
                {1050, false, ui::NoSymbol, 3, static_cast<std::uint64_t>(key(2))},
                down(7000, key(3), 0)}}),
         0},
    };
}

std::string caseName(const testing::TestParamInfo<std::tuple<SequenceCase, int>>& info)
{
    const auto& [c, deliveries] = info.param;
    return c.name + (deliveries == 1 ? "" : "_DeliveredTwice");
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeySequenceScript,
                         testing::Combine(testing::ValuesIn(cases()), testing::Values(1, 2)), caseName);

TEST_F(SequenceFixture, ANewSequenceStartsIdle)
{
    EXPECT_EQ(leading(), 0);
    EXPECT_FALSE(m_sequence.suspended());
}

TEST_F(SequenceFixture, TheLastKeyMomentIsWhenTheAcceptedKeyWasLastHeld)
{
    runScript(typed(0, 700, 1, 1));
    EXPECT_EQ(leading(), 2);
    EXPECT_EQ(m_sequence.lastKeyMoment(), 750u);
}

// While the maker window is open no key advances the sequence; the keys
// are still followed, so a key held over the closing counts from then on.
TEST_F(SequenceFixture, SuspendedUntilTheWindowClosed)
{
    m_closeAtOnce = false;
    runScript(typed(0, 100));
    ASSERT_EQ(m_openings, 1);
    runScript(unchecked(typed(2000, 100)));
    EXPECT_EQ(m_openings, 1);
    EXPECT_EQ(leading(), 0);

    runScript({down(4000, ui::ShiftSymbol), down(4000, ui::ArmingKey, 0)});
    m_sequence.resume();
    runScript({down(4100, key(1), 2)});
}

TEST_F(SequenceFixture, ReleasingEveryKeyStopsTheirRefresh)
{
    runScript(join({typed(0, 100, 1, 1), {down(1000, key(2), 3)}}));
    EXPECT_FALSE(m_sequence.releaseAll(2000));
    runScript({down(7100, key(3), 0)});
}

struct KeycodeCase {
    std::uint32_t keycode;
    KeySymbol symbol;
};

void PrintTo(const KeycodeCase& c, std::ostream* os) { *os << "keycode " << c.keycode; }

class KeycodeSymbols : public testing::TestWithParam<KeycodeCase> {};

TEST_P(KeycodeSymbols, PhysicalKeyOfTheUsLayout)
{
    EXPECT_EQ(ui::symbolOfXkbKeycode(GetParam().keycode), GetParam().symbol);
}

INSTANTIATE_TEST_SUITE_P(EvdevKeycodes, KeycodeSymbols,
                         testing::Values(KeycodeCase{10, '1'}, KeycodeCase{18, '9'}, KeycodeCase{19, '0'},
                                         KeycodeCase{24, 'Q'}, KeycodeCase{33, 'P'}, KeycodeCase{38, 'A'},
                                         KeycodeCase{45, 'K'}, KeycodeCase{46, 'L'}, KeycodeCase{52, 'Z'},
                                         KeycodeCase{58, 'M'}, KeycodeCase{50, ui::ShiftSymbol},
                                         KeycodeCase{62, ui::ShiftSymbol},
                                         // Escape, brackets, semicolon, KP7, KP minus, KP0, F2, none.
                                         KeycodeCase{9, ui::NoSymbol}, KeycodeCase{34, ui::NoSymbol},
                                         KeycodeCase{47, ui::NoSymbol}, KeycodeCase{79, ui::NoSymbol},
                                         KeycodeCase{82, ui::NoSymbol}, KeycodeCase{90, ui::NoSymbol},
                                         KeycodeCase{68, ui::NoSymbol}, KeycodeCase{0, ui::NoSymbol}));

}  // namespace
