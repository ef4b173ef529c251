#pragma once
// The history file: a log that only grows, one line for each name given,
// each round's result and each applied change of the settings
// (history_lines.h). Every line is appended at once, or, when another copy
// holds the file, as soon as it lets go, on a thread of its own and in the
// order given: the window never waits. A line that cannot be written is
// lost, and the game goes on.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "history/date_time_text.h"
#include "history/history_lines.h"
#include "storage/game_parameters.h"

namespace storage {
class LineAppender;
}

namespace history {

// Copies share one queue of lines.
class HistoryWriter {
public:
    // The wall clock read for the name line; tests give their own.
    using WallClock = std::function<WallTime()>;

    // An empty path writes nothing: the history file's place is not known.
    explicit HistoryWriter(
        std::string path, WallClock wallClock = [] { return std::chrono::system_clock::now(); });

    const std::string& path() const { return m_path; }

    // Creates the file empty when no entry of its name exists and no file of
    // its name in other letter case; whatever has the name is left alone.
    void createFileIfMissing() const;

    // The player's name with the local date and time at this moment.
    void appendName(std::string_view player) const;
    void appendResult(RoundResult result, std::int32_t reactionMs) const;
    // A decided round. With the fixed delay its result line alone, as it
    // always was; with the random delay the drawn delay's line first, and an
    // early press's loss with the minus sign.
    void appendRound(const DecidedRound& round) const;
    // The mode switched, or in force after a name line: the random delay
    // from delayMs to twice it, or the fixed delayMs.
    void appendDelayMode(DelayMode mode, std::int32_t delayMs) const;
    void appendSettings(const storage::GameParameters& parameters) const;

    // Returns once every line appended so far is in the file, or lost.
    void waitUntilWritten() const;

private:
    void append(const std::string& line) const;

    std::string m_path;
    WallClock m_wallClock;
    std::shared_ptr<storage::LineAppender> m_lines;
};

}  // namespace history
