/*
 * Checks the reading of history text, from single lines to whole files. Recorder turns each call
 * of the visitor into a short string, so a test compares one list of events in order, along with
 * the counts of lines and of skipped lines. The parser tests feed bytes from memory through
 * parseInPieces, while the HistoryFile tests write real files and go through readHistoryFile. Text
 * is written here as UTF-8 and passes through cp() to become code page 1251 before it is parsed.
 * Names come back in the events as UTF-8.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "history/history_lines.h"
#include "history/history_reader.h"
#include "platform/cp1251.h"

namespace {

using namespace std::string_literals;
using Events = std::vector<std::string>;

// History text as the file holds it: the test writes UTF-8.
std::string cp(const std::string& utf8) { return platform::utf8ToCp1251(utf8); }

// Everything the reader reports, one short text an event.
class Recorder : public history::HistoryVisitor {
public:
    Events events;

    void onSession(const history::HistorySession& s) override
    {
        // A session without a start time shows "-" where the date would stand.
        events.push_back("session " + std::to_string(s.number) + " [" + s.player + "] "
                         + (s.started ? s.started->isoText() : "-"));
    }
    void onSettings(const history::HistorySettings& s) override
    {
        events.push_back("settings " + std::to_string(s.fieldWidth) + "x" + std::to_string(s.fieldHeight) + " "
                         + std::to_string(s.recolorDelayMs) + " " + std::to_string(s.reactionLimitMs));
    }
    void onDelayMode(storage::DelayMode mode, std::int32_t setDelayMs) override
    {
        events.push_back(std::string(mode == storage::DelayMode::Random ? "random " : "fixed ")
                         + std::to_string(setDelayMs));
    }
    void onDrawnDelay(std::int64_t delayMs) override { events.push_back("drawn " + std::to_string(delayMs)); }
    // A round with the random delay says so, with its drawn delay and the loss's kind.
    void onRound(const history::HistorySession& s, const std::optional<history::HistorySettings>& settings,
                 const history::HistoryRound& r) override
    {
        // The texts are picked by the numeric value of the loss's kind, so their order has to
        // follow the order of the enumerators in LossKind. A new kind needs its text at the
        // matching place, or the lookup runs past the array.
        static const char* const kinds[] = {"", " early", " false start", " slow", " unclear"};
        // Rounds before any name line carry session 0 and an empty name, and read "in 0 []". The
        // limit is "-" until a settings line has been seen.
        std::string event = std::string(r.result == history::RoundResult::Win ? "win " : "loss ")
                            + std::to_string(r.reactionMs) + " in " + std::to_string(s.number) + " [" + s.player
                            + "] limit " + (settings ? std::to_string(settings->reactionLimitMs) : "-");
        // A round with the fixed delay adds nothing here, so its loss kind does not show in the
        // events. Those kinds are covered by the direct calls of lossKindOf further down.
        if (r.delayMode == storage::DelayMode::Random)
            event += " random " + (r.delayMs ? std::to_string(*r.delayMs) : "-") + kinds[static_cast<int>(r.lossKind)];
        events.push_back(event);
    }
};

struct Parsed {
    Events events;
    std::uint64_t lines = 0;
    std::uint64_t skipped = 0;
};

// The bytes fed in pieces cut at the given places.
Parsed parseInPieces(const std::string& bytes, const std::vector<std::size_t>& cuts)
{
    // The cuts are offsets into the bytes in ascending order. An empty list feeds everything in
    // one call, and the last piece is whatever follows the final cut.
    Recorder recorder;
    history::HistoryParser parser(recorder);
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        parser.feed(std::string_view(bytes).substr(from, cut - from));
        from = cut;
    }
    parser.feed(std::string_view(bytes).substr(from));
    // A last line without a line end is held back until finish(), so without this call its event
    // and its place in the count would be lost.
    parser.finish();
    return {recorder.events, parser.lines(), parser.skippedLines()};
}

// lines counts every line, the skipped ones included, and an empty line counts as skipped. When
// the two numbers are equal, the case expects no events at all.
struct Case {
    const char* what;
    std::string bytes;  // code page 1251
    Events events;
    std::uint64_t lines;
    std::uint64_t skipped;
};

const std::string Win287 = cp("   Победа! 287 миллисекунд!");
const std::string Loss512 = cp("   Поражение! 512 миллисекунд!");
const std::string Settings = cp("   Параметры: dlinax = 800; dlinay = 600; tim = 5000; ms = 300");
const std::string Vasya = cp("Вася :> 01.02.2024 10:15:07");

// Line ends may be CR LF, a lone CR or a lone LF, and CR CR LF holds an empty line between two
// ends. The text " :> " with its date and time takes 23 bytes, so a name of MaxLineBytes - 23 just
// fits and one byte more makes the line skipped. The round after the skipped name then stays with
// the session before it.
std::vector<Case> cases()
{
    // Numbers may have leading zeros, as 0007 does, but eleven digits are refused and so is a
    // value above 2147483647. The upper bound of a random delay must be exactly twice the lower:
    // 3000 to 6000 is read, 3000 to 6001 is not. A drawn delay can thus reach 4294967294, which
    // needs more than 32 signed bits. A minus is accepted on a loss with the random delay but not
    // on a win. A name line resets the delay mode to fixed, while the settings stay in effect.
    return {
        {"empty file", "", {}, 0, 0},
        {"each line kind",
         Vasya + "\r\n" + Win287 + "\r\n" + Loss512 + "\r\n" + Settings + "\r\n",
         {"session 1 [Вася] 2024-02-01T10:15:07", "win 287 in 1 [Вася] limit -", "loss 512 in 1 [Вася] limit -",
          "settings 800x600 5000 300"},
         4,
         0},
        {"settings line between rounds, in effect across a new name",
         Win287 + "\r\n" + Settings + "\r\n" + Loss512 + "\r\n" + cp("Петя :> 02.02.2024 09:00:00") + "\r\n" + Win287
             + "\r\n",
         {"win 287 in 0 [] limit -", "settings 800x600 5000 300", "loss 512 in 0 [] limit 300",
          "session 1 [Петя] 2024-02-02T09:00:00", "win 287 in 1 [Петя] limit 300"},
         5,
         0},
        {"results before any name, then two sessions of one player",
         Loss512 + "\r\n" + Vasya + "\r\n" + Win287 + "\r\n" + Vasya + "\r\n" + Loss512 + "\r\n",
         {"loss 512 in 0 [] limit -", "session 1 [Вася] 2024-02-01T10:15:07", "win 287 in 1 [Вася] limit -",
          "session 2 [Вася] 2024-02-01T10:15:07", "loss 512 in 2 [Вася] limit -"},
         5,
         0},
        {"no final line end", Win287 + "\r\n" + Loss512, {"win 287 in 0 [] limit -", "loss 512 in 0 [] limit -"}, 2, 0},
        {"lone CR, lone LF and CR CR LF (an empty line between)",
         Win287 + "\r" + Loss512 + "\n" + Win287 + "\r\r\n" + Loss512 + "\n\n",
         {"win 287 in 0 [] limit -", "loss 512 in 0 [] limit -", "win 287 in 0 [] limit -", "loss 512 in 0 [] limit -"},
         6,
         2},
        {"NUL bytes make their line unknown, the next lines are read",
         cp("   Победа! 2\0"
            "87 миллисекунд!"s)
             + "\r\n" + "\0\0\0\0"s + "\r\n" + cp("Ва\0ся :> 01.02.2024 10:15:07"s) + "\r\n" + Win287 + "\r\n",
         {"win 287 in 0 [] limit -"},
         4,
         3},
        {"garbage of every sort",
         cp("мусор\r\n"
            "   Победа! abc миллисекунд!\r\n"
            "   Победа! -5 миллисекунд!\r\n"
            "   Победа! +5 миллисекунд!\r\n"
            "   Победа! 2147483648 миллисекунд!\r\n"
            "   Победа! 00000000001 миллисекунд!\r\n"
            "   Победа!  5 миллисекунд!\r\n"
            "   Победа! 5 миллисекунд! \r\n"
            "  Победа! 5 миллисекунд!\r\n"
            "   Победа! 5 миллисекунды!\r\n"
            "   Победа! миллисекунд!\r\n"
            "   Поражение! 5\r\n"
            "   Параметры: dlinax = 800; dlinay = 600; tim = 5000\r\n"
            "   Параметры: dlinax = 800; dlinay = 600; tim = 5000; ms = -1\r\n"
            "   параметры: dlinax = 800; dlinay = 600; tim = 5000; ms = 300\r\n"
            "Вася :> 30.02.2024 10:15:07\r\n"
            "Вася :> 29.02.2023 10:15:07\r\n"
            "Вася :> 29.02.1900 10:15:07\r\n"
            "Вася :> 01.13.2024 10:15:07\r\n"
            "Вася :> 00.01.2024 10:15:07\r\n"
            "Вася :> 01.02.0000 10:15:07\r\n"
            "Вася :> 01.02.2024 24:00:00\r\n"
            "Вася :> 01.02.2024 10:60:00\r\n"
            "Вася :> 01.02.2024 10:15:60\r\n"
            "Вася :> 1.02.2024 10:15:07\r\n"
            "Вася :> 01.02.2024 10:15:07 \r\n"
            "Вася :>01.02.2024 10:15:07\r\n"
            "Вася :> 01-02-2024 10:15:07\r\n"),
         {},
         28,
         28},
        {"odd but well-formed values",
         cp("   Победа! 2147483647 миллисекунд!\r\n"
            "   Поражение! 0007 миллисекунд!\r\n"
            "   Победа! 0 миллисекунд!\r\n"
            "   Параметры: dlinax = 0; dlinay = 99999; tim = 2147483647; ms = 007\r\n"
            "Вася :> 29.02.2000 00:00:00\r\n"
            "Вася :> 31.12.9999 23:59:59\r\n"),
         {"win 2147483647 in 0 [] limit -", "loss 7 in 0 [] limit -", "win 0 in 0 [] limit -",
          "settings 0x99999 2147483647 7", "session 1 [Вася] 2000-02-29T00:00:00",
          "session 2 [Вася] 9999-12-31T23:59:59"},
         6,
         0},
        {"names: empty, holding ' :> ' and a date, looking like a result, Cyrillic ё",
         cp(" :> 01.02.2024 10:15:07\r\n"
            "a :> 01.01.2020 00:00:00 :> 02.02.2024 10:00:00\r\n"
            "   Победа! 5 миллисекунд! :> 03.02.2024 10:00:00\r\n"
            "Пётр Ёлкин :> 04.02.2024 10:00:00\r\n"),
         {"session 1 [] 2024-02-01T10:15:07", "session 2 [a :> 01.01.2020 00:00:00] 2024-02-02T10:00:00",
          "session 3 [   Победа! 5 миллисекунд!] 2024-02-03T10:00:00", "session 4 [Пётр Ёлкин] 2024-02-04T10:00:00"},
         4,
         0},
        {"a line of MaxLineBytes is read, a longer one skipped",
         std::string(history::HistoryParser::MaxLineBytes - 23, 'x') + " :> 01.02.2024 10:15:07\r\n"
             + std::string(history::HistoryParser::MaxLineBytes - 22, 'y') + " :> 01.02.2024 10:15:07\r\n" + Win287,
         {"session 1 [" + std::string(history::HistoryParser::MaxLineBytes - 23, 'x') + "] 2024-02-01T10:15:07",
          "win 287 in 1 [" + std::string(history::HistoryParser::MaxLineBytes - 23, 'x') + "] limit -"},
         3,
         1},
        {"a very long line without an end", std::string(100000, 'z'), {}, 1, 1},
        {"the random delay: drawn delays, an early press with its minus, a false start, a slow press",
         cp("   Задержка случайная: от 3000 до 6000 миллисекунд\r\n"
            "   Перекраска через 4321 миллисекунд\r\n"
            "   Поражение! -523 миллисекунд!\r\n"
            "   Перекраска через 6000 миллисекунд\r\n"
            "   Поражение! 99 миллисекунд!\r\n"
            "   Поражение! 100 миллисекунд!\r\n"
            "   Перекраска через 3000 миллисекунд\r\n"
            "   Победа! 287 миллисекунд!\r\n")
             + Settings + "\r\n"
             + cp("   Поражение! 300 миллисекунд!\r\n"
                  "   Поражение! 301 миллисекунд!\r\n"
                  "   Поражение! -0 миллисекунд!\r\n"
                  "   Задержка постоянная: 3000 миллисекунд\r\n")
             + Loss512 + "\r\n",
         {"random 3000", "drawn 4321", "loss 523 in 0 [] limit - random 4321 early", "drawn 6000",
          "loss 99 in 0 [] limit - random 6000 false start",
          // Past the false starts a later loss can only be slow, whatever the limit was.
          "loss 100 in 0 [] limit - random - slow", "drawn 3000", "win 287 in 0 [] limit - random 3000",
          "settings 800x600 5000 300", "loss 300 in 0 [] limit 300 random - unclear",
          "loss 301 in 0 [] limit 300 random - slow", "loss 0 in 0 [] limit 300 random - early", "fixed 3000",
          "loss 512 in 0 [] limit 300"},
         14,
         0},
        {"a name starts a run with the fixed delay; a drawn delay is for the line right after it",
         cp("   Задержка случайная: от 3000 до 6000 миллисекунд\r\n"
            "   Перекраска через 4000 миллисекунд\r\n")
             + Vasya + "\r\n" + Win287 + "\r\n"
             + cp("   Поражение! -5 миллисекунд!\r\n"
                  "   Задержка случайная: от 3000 до 6000 миллисекунд\r\n"
                  "   Перекраска через 4000 миллисекунд\r\n"
                  "мусор\r\n")
             + Win287 + "\r\n",
         {"random 3000", "drawn 4000", "session 1 [Вася] 2024-02-01T10:15:07", "win 287 in 1 [Вася] limit -",
          "random 3000", "drawn 4000", "win 287 in 1 [Вася] limit - random -"},
         9,
         2},
        {"hand-edited lines of the delay are unknown",
         cp("   Задержка случайная: от 3000 до 6000 миллисекунд\r\n"
            "   Победа! -5 миллисекунд!\r\n"
            "   Поражение! --5 миллисекунд!\r\n"
            "   Поражение! - 5 миллисекунд!\r\n"
            "   Поражение! +5 миллисекунд!\r\n"
            "   Поражение! -2147483648 миллисекунд!\r\n"
            "   Задержка случайная: от 3000 до 6001 миллисекунд\r\n"
            "   Задержка случайная: от 3000 до 6000 миллисекунд!\r\n"
            "   Задержка случайная: от 3000 миллисекунд\r\n"
            "   Задержка случайная: от -3000 до -6000 миллисекунд\r\n"
            "   Задержка случайная: от 2147483648 до 4294967296 миллисекунд\r\n"
            "   Задержка постоянная: 3000\r\n"
            "   Задержка постоянная: 3000 миллисекунд!\r\n"
            "   Задержка постоянная:  3000 миллисекунд\r\n"
            "   Задержка постоянная: 2147483648 миллисекунд\r\n"
            "   Перекраска через 4294967295 миллисекунд\r\n"
            "   Перекраска через 12x миллисекунд\r\n"
            "   Перекраска через миллисекунд\r\n"
            "   Перекраска через 00000000001 миллисекунд\r\n"
            "   Перекраска через 4000\r\n"
            "   Задержка постоянная: 3000 миллисекунд\r\n"
            "   Поражение! -5 миллисекунд!\r\n"),
         {"random 3000", "fixed 3000"},
         22,
         20},
        {"the largest delays",
         cp("   Задержка случайная: от 2147483647 до 4294967294 миллисекунд\r\n"
            "   Перекраска через 4294967294 миллисекунд\r\n"
            "   Поражение! -2147483647 миллисекунд!\r\n"
            "   Задержка постоянная: 0 миллисекунд\r\n"),
         {"random 2147483647", "drawn 4294967294", "loss 2147483647 in 0 [] limit - random 4294967294 early",
          "fixed 0"},
         4,
         0},
    };
}

TEST(HistoryParser, RecognisesEachCaseWhereverThePiecesAreCut)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // The uncut reading is compared first, so a wrong expectation shows up here before the
        // cuts come into it.
        const Parsed whole = parseInPieces(c.bytes, {});
        EXPECT_EQ(whole.events, c.events);
        EXPECT_EQ(whole.lines, c.lines);
        EXPECT_EQ(whole.skipped, c.skipped);

        // Every cut into two pieces, and byte by byte, reads the same.
        std::vector<std::size_t> everyByte;
        // Cutting at each offset from 1 feeds single bytes, which also parts each CR from its LF.
        // An LF at the start of a piece must not count as a second line end.
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
            everyByte.push_back(cut);
        const Parsed bytewise = parseInPieces(c.bytes, everyByte);
        EXPECT_EQ(bytewise.events, c.events);
        EXPECT_EQ(bytewise.lines, c.lines);
        EXPECT_EQ(bytewise.skipped, c.skipped);
        // Each cut parses the whole text again, so the work grows with the square of the size. For
        // the line of 100000 bytes that would be some ten thousand million bytes.
        if (c.bytes.size() > 20000)
            continue;
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            const Parsed two = parseInPieces(c.bytes, {cut});
            // Asserting stops at the first bad cut instead of repeating the same failure for each
            // offset after it.
            ASSERT_EQ(two.events, c.events) << "cut at " << cut;
            ASSERT_EQ(two.skipped, c.skipped) << "cut at " << cut;
        }
    }
}

// Where the file leaves a loss's kind open, and where the game knows it.
TEST(HistoryParser, LossKindsAtTheirEdges)
{
    using history::LossKind;
    using storage::DelayMode;
    // With the fixed delay a loss within the limit cannot have been slow, so 300 against 300 is
    // Early, while 301 or an unknown limit leaves it Unclear. With the random delay a minus means
    // Early, and a time below 100 is a FalseStart even when the limit is only 50. From 100 on, a
    // time above the limit, or without one, is Slow, and one within the limit is Unclear.
    const struct {
        DelayMode mode;
        std::int32_t ms;
        bool minus;
        std::optional<std::int32_t> limit;
        LossKind kind;
    } fromTheFile[] = {
        {DelayMode::Fixed, 300, false, 300, LossKind::Early},
        {DelayMode::Fixed, 0, false, 300, LossKind::Early},
        {DelayMode::Fixed, 301, false, 300, LossKind::Unclear},
        {DelayMode::Fixed, 50, false, std::nullopt, LossKind::Unclear},
        {DelayMode::Random, 5000, true, 300, LossKind::Early},
        {DelayMode::Random, 0, true, std::nullopt, LossKind::Early},
        {DelayMode::Random, 99, false, 300, LossKind::FalseStart},
        {DelayMode::Random, 99, false, 50, LossKind::FalseStart},
        {DelayMode::Random, 100, false, std::nullopt, LossKind::Slow},
        {DelayMode::Random, 100, false, 99, LossKind::Slow},
        {DelayMode::Random, 100, false, 100, LossKind::Unclear},
    };
    for (const auto& c : fromTheFile) {
        // The -1 only stands for an unknown limit in the failure message. The call below gets the
        // empty optional itself.
        SCOPED_TRACE(testing::Message() << (c.mode == DelayMode::Random ? "random " : "fixed ") << (c.minus ? "-" : "")
                                        << c.ms << " limit " << c.limit.value_or(-1));
        EXPECT_EQ(history::lossKindOf(c.mode, c.ms, c.minus, c.limit), c.kind);
    }

    // A round just played carries its own early flag, so no kind is left Unclear: 5000 with the
    // fixed delay is Early or Slow by the flag alone. The flag also goes before the threshold of
    // 100, as 99 with it set is Early and not a FalseStart. A win has no kind, however short its
    // time.
    const struct {
        history::DecidedRound round;
        LossKind kind;
    } played[] = {
        {{history::RoundResult::Win, 50, false, 300, DelayMode::Random, 4000}, LossKind::None},
        {{history::RoundResult::Loss, 5000, true, 300, DelayMode::Fixed, 3000}, LossKind::Early},
        {{history::RoundResult::Loss, 5000, false, 300, DelayMode::Fixed, 3000}, LossKind::Slow},
        {{history::RoundResult::Loss, 99, false, 300, DelayMode::Random, 4000}, LossKind::FalseStart},
        {{history::RoundResult::Loss, 99, true, 300, DelayMode::Random, 4000}, LossKind::Early},
        {{history::RoundResult::Loss, 100, false, 300, DelayMode::Random, 4000}, LossKind::Slow},
    };
    for (const auto& c : played) {
        SCOPED_TRACE(testing::Message() << "played " << c.round.reactionMs << (c.round.early ? " early" : ""));
        EXPECT_EQ(history::lossKindOf(c.round), c.kind);
    }
}

TEST(HistoryParser, ReadsBackEveryLineTheGameWrites)
{
    // The values differ from those of the other tests, so a field read into the wrong place shows
    // in the event.
    const history::HistorySettings settings{1200, 400, 20000, 100};
    std::string bytes;
    // The order of the lines decides what is read back. The first two results stand before the
    // settings line and so have no limit. Each drawn delay stands directly before its loss, since
    // it applies to the next line only. 39999 lies just below twice the delay of 20000.
    for (const std::string& line :
         {history::nameLine("Игрок", "31.12.2023 23:59:59"), history::resultLine(history::RoundResult::Win, 100),
          history::resultLine(history::RoundResult::Loss, 523), history::settingsLine(settings),
          history::randomDelayLine(20000), history::drawnDelayLine(39999),
          history::resultLine(history::RoundResult::Loss, -523), history::drawnDelayLine(20000),
          history::resultLine(history::RoundResult::Loss, 99), history::fixedDelayLine(20000)})
        bytes += cp(line) + "\r\n";
    // The loss written as -523 comes back as 523 with the kind early: the minus ends up in the
    // kind and not in the time.
    EXPECT_EQ(parseInPieces(bytes, {}).events,
              (Events{"session 1 [Игрок] 2023-12-31T23:59:59", "win 100 in 1 [Игрок] limit -",
                      "loss 523 in 1 [Игрок] limit -", "settings 1200x400 20000 100", "random 20000", "drawn 39999",
                      "loss 523 in 1 [Игрок] limit 100 random 39999 early", "drawn 20000",
                      "loss 99 in 1 [Игрок] limit 100 random 20000 false start", "fixed 20000"}));
}

// Copy A plays with the random delay and copy B with the fixed one, both
// writing to one file, in either order of their delay lines. A's rounds
// carry their drawn delay and are random whatever came last; B's go by
// the last delay line.
TEST(HistoryParser, TwoCopiesInTwoModesInterleaved)
{
    using history::RoundResult;
    // Each round of A is a pair of lines, the drawn delay and then the result. This pair is what
    // marks the round as random when the last delay line was B's.
    const std::vector<std::string> aRounds[] = {
        {history::drawnDelayLine(3500), history::resultLine(RoundResult::Win, 240)},
        {history::drawnDelayLine(4000), history::earlyLossLine(30)},
        {history::drawnDelayLine(3100), history::resultLine(RoundResult::Loss, 50)},
    };
    const std::vector<std::string> bRounds[] = {
        {history::resultLine(RoundResult::Win, 250)},
        {history::resultLine(RoundResult::Loss, 200)},
    };
    // A's three events are the same in both orders. B's change: when A's delay line came last,
    // they read as random with an unknown drawn delay, and the loss of 200 turns unclear because
    // it is past the false starts but within the limit of 300.
    const struct {
        const char* what;
        std::vector<std::string> modeLines;
        Events rounds;
    } orders[] = {
        {"A's delay line last",
         {history::fixedDelayLine(3000), history::randomDelayLine(3000)},
         {"win 240 in 1 [Аня] limit 300 random 3500", "win 250 in 1 [Аня] limit 300 random -",
          "loss 30 in 1 [Аня] limit 300 random 4000 early", "loss 200 in 1 [Аня] limit 300 random - unclear",
          "loss 50 in 1 [Аня] limit 300 random 3100 false start"}},
        {"B's delay line last",
         {history::randomDelayLine(3000), history::fixedDelayLine(3000)},
         {"win 240 in 1 [Аня] limit 300 random 3500", "win 250 in 1 [Аня] limit 300",
          "loss 30 in 1 [Аня] limit 300 random 4000 early", "loss 200 in 1 [Аня] limit 300",
          "loss 50 in 1 [Аня] limit 300 random 3100 false start"}},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.what);
        std::vector<std::string> lines = {history::nameLine("Аня", "01.03.2025 10:00:00"),
                                          history::settingsLine({800, 600, 3000, 300})};
        lines.insert(lines.end(), order.modeLines.begin(), order.modeLines.end());
        // A, B, A, B, A: each copy's round whole, as each writes it in one append.
        for (std::size_t i = 0; i < 3; ++i) {
            // The two lines of a round go in together. A line of B between them would use up the
            // drawn delay, and A's result would lose it.
            lines.insert(lines.end(), aRounds[i].begin(), aRounds[i].end());
            if (i < 2)
                lines.insert(lines.end(), bRounds[i].begin(), bRounds[i].end());
        }
        std::string bytes;
        for (const std::string& line : lines)
            bytes += cp(line) + "\r\n";
        const Parsed parsed = parseInPieces(bytes, {});
        Events rounds;
        // Session, settings and delay events are dropped, as the delay lines differ between the
        // two orders and only the rounds are compared.
        for (const std::string& event : parsed.events)
            if (event.starts_with("win ") || event.starts_with("loss "))
                rounds.push_back(event);
        EXPECT_EQ(rounds, order.rounds);
        // The events alone would not show a line that was refused, so the count of skipped lines
        // is checked too.
        EXPECT_EQ(parsed.skipped, 0u);
    }
}

class HistoryFile : public testing::Test {
protected:
    // QTemporaryDir makes a fresh folder for each test and removes it with its contents when the
    // fixture is destroyed, so files of the same name in two tests do not meet.
    QTemporaryDir dir;
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary and closes at the end of the statement, so the bytes are in
        // the file before the path is returned. Binary mode keeps CR and LF as given.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
};

TEST_F(HistoryFile, ReadsAFileOfManyPiecesAndReportsProgress)
{
    std::string bytes = Vasya + "\r\n";
    // Lines run across the piece boundaries at different places.
    while (bytes.size() < 3 * history::PieceBytes + 7)
        bytes += Win287 + "\r\n" + Loss512 + "\r";
    // The last line has no end, so the settings event appears only if the file reader also
    // finishes the parser.
    bytes += Settings;
    const std::string path = write("История.txt", bytes);

    Recorder recorder;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    history::HistoryReadOptions options;
    // The callback writes into a local vector by reference, which is fine because the vector
    // outlives the read.
    options.progress = [&](std::uint64_t done, std::uint64_t total) { progress.emplace_back(done, total); };
    const history::HistoryReadStatus status = history::readHistoryFile(path, recorder, options);

    ASSERT_TRUE(status.ok()) << status.message(path);
    EXPECT_EQ(status.bytesRead, bytes.size());
    // The same bytes parsed from memory serve as the reference, so the test checks that reading in
    // pieces changes nothing. What the lines mean is checked by the parser tests.
    const Parsed expected = parseInPieces(bytes, {});
    EXPECT_EQ(recorder.events, expected.events);
    EXPECT_EQ(status.lines, expected.lines);
    EXPECT_EQ(status.skippedLines, 0u);
    EXPECT_EQ(recorder.events.back(), "settings 800x600 5000 300");
    ASSERT_FALSE(progress.empty());
    // The last report must have both numbers at the file's full size. How many reports come before
    // it is left open.
    EXPECT_EQ(progress.back().first, bytes.size());
    EXPECT_EQ(progress.back().second, bytes.size());
}

TEST_F(HistoryFile, MissingFileAndFolderInItsPlaceAreToldApart)
{
    Recorder recorder;
    const history::HistoryReadStatus missing = history::readHistoryFile(path("нет.txt"), recorder);
    EXPECT_EQ(missing.result, history::HistoryReadStatus::Outcome::Missing);
    EXPECT_EQ(missing.message(path("нет.txt")), "Файл истории не найден: " + path("нет.txt"));

    const std::string folder = dir.path().toStdString();
    // The path of the temporary folder itself is given as the file. It exists, so the outcome is
    // NotAFile and not Missing, and the message has to name it.
    const history::HistoryReadStatus notAFile = history::readHistoryFile(folder, recorder);
    EXPECT_EQ(notAFile.result, history::HistoryReadStatus::Outcome::NotAFile);
    EXPECT_NE(notAFile.message(folder).find(folder), std::string::npos);

    // A file inside a folder that does not exist counts as Missing as well.
    const history::HistoryReadStatus inMissingFolder = history::readHistoryFile(path("нет/История.txt"), recorder);
    EXPECT_EQ(inMissingFolder.result, history::HistoryReadStatus::Outcome::Missing);
    // One recorder served all three reads, so this shows that none of them reported anything.
    EXPECT_TRUE(recorder.events.empty());
}

// A pipe would block the open or the first read, a device would run on
// without end: each is refused at once, as a file that does not open.
TEST_F(HistoryFile, OnlyARegularFileIsRead)
{
    const std::string pipe = path("pipe.txt");
    // Opening a pipe for reading normally waits for a writer, and there is none here. A reader
    // that opened it the plain way would hang the test, not fail it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string zero = path("zero.txt");
    // /dev/zero never reaches an end. The link to it must be judged by what it leads to, just as
    // the link to a regular file below is.
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const std::string folder = path("folder.txt");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The file holds a single result line, which is why a successful read is expected to give
    // exactly one event.
    const std::string linkedFile = write("real.txt", cp("   Победа! 287 миллисекунд!\r\n"));
    const std::string link = path("link.txt");
    ASSERT_EQ(::symlink(linkedFile.c_str(), link.c_str()), 0);

    // A refusal names the path and, in brackets, what was found in its place. A successful read
    // has an empty message.
    const struct {
        const char* what;
        std::string path;
        history::HistoryReadStatus::Outcome outcome;
        std::string message;
    } cases[] = {
        {"a named pipe without a writer", pipe, history::HistoryReadStatus::Outcome::NotAFile,
         "Файл истории не открывается: " + pipe + " (именованный канал, а не файл)"},
        {"a link to /dev/zero", zero, history::HistoryReadStatus::Outcome::NotAFile,
         "Файл истории не открывается: " + zero + " (устройство, а не файл)"},
        {"a folder", folder, history::HistoryReadStatus::Outcome::NotAFile,
         "Файл истории не открывается: " + folder + " (папка, а не файл)"},
        {"a link to a regular file stands for it", link, history::HistoryReadStatus::Outcome::Read, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder;
        const history::HistoryReadStatus status = history::readHistoryFile(c.path, recorder);
        EXPECT_EQ(status.result, c.outcome);
        EXPECT_EQ(status.message(c.path), c.message);
        EXPECT_EQ(recorder.events.size(), status.ok() ? 1u : 0u);
    }
}

TEST_F(HistoryFile, CancelStopsBeforeTheNextPiece)
{
    std::string bytes;
    while (bytes.size() < 4 * history::PieceBytes)
        bytes += Win287 + "\r\n";
    const std::string path = write("История.txt", bytes);
    Recorder recorder;
    // The flag is set before the read begins, so it must be noticed before even the first piece:
    // nothing is read and no event is reported, although the file is four pieces long. The options
    // hold only a pointer, so the flag has to live until the read returns.
    std::atomic<bool> cancel = true;
    history::HistoryReadOptions options;
    options.cancel = &cancel;
    const history::HistoryReadStatus status = history::readHistoryFile(path, recorder, options);
    // Cancelled is an outcome of its own, so a caller can tell a stopped read from a file that
    // happened to be empty.
    EXPECT_EQ(status.result, history::HistoryReadStatus::Outcome::Cancelled);
    EXPECT_EQ(status.bytesRead, 0u);
    EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
