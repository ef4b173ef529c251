// The history reader on any bytes: every line is either recognised once or
// counted as skipped, the same whatever the pieces the bytes come in, and
// the CSV has one record a round.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_reader.h"
#include "history/rounds_csv.h"

namespace {

// Turns each callback into one string appended in call order, so comparing two vectors compares
// what was recognised, with its values and its order. Each callback must append exactly one entry,
// because the size of events is checked against the count of recognised lines.
class Recorder : public history::HistoryVisitor {
public:
    std::vector<std::string> events;
    // Counted apart from events, where rounds are mixed with other kinds; it gives the number of
    // CSV records to expect.
    std::uint64_t rounds = 0;
    void onSession(const history::HistorySession& s) override
    {
        events.push_back("s" + std::to_string(s.number) + s.player + (s.started ? s.started->isoText() : ""));
    }
    void onSettings(const history::HistorySettings& s) override
    {
        events.push_back("p" + std::to_string(s.reactionLimitMs) + "," + std::to_string(s.fieldWidth));
    }
    void onDelayMode(storage::DelayMode mode, std::int32_t setDelayMs) override
    {
        events.push_back((mode == storage::DelayMode::Random ? "dr" : "df") + std::to_string(setDelayMs));
    }
    void onDrawnDelay(std::int64_t delayMs) override { events.push_back("dd" + std::to_string(delayMs)); }
    void onRound(const history::HistorySession& s, const std::optional<history::HistorySettings>&,
                 const history::HistoryRound& r) override
    {
        ++rounds;
        // A win of 250 ms in session 3 with loss kind value 0 and no delay becomes "r3w250k0d-";
        // the "-" keeps an absent delay distinct from a delay of 0.
        events.push_back("r" + std::to_string(s.number) + (r.result == history::RoundResult::Win ? "w" : "l")
                         + std::to_string(r.reactionMs) + "k" + std::to_string(static_cast<int>(r.lossKind)) + "d"
                         + (r.delayMs ? std::to_string(*r.delayMs) : "-"));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Recorder whole;
    history::HistoryParser wholeParser(whole);
    wholeParser.feed(bytes);
    wholeParser.finish();
    // The first test also keeps the unsigned subtraction in the second from wrapping round.
    if (wholeParser.skippedLines() > wholeParser.lines()
        || whole.events.size() != wholeParser.lines() - wholeParser.skippedLines())
        std::abort();

    // Cut where the first byte says, and the rest byte by byte.
    const std::size_t cut = size ? data[0] % (size + 1) : 0;
    Recorder pieces;
    history::HistoryParser piecesParser(pieces);
    // The cut lies between 0 and size, both included: with 5 bytes and a first byte of 8 it is 8 %
    // 6 = 2, giving pieces of 2, 1, 1 and 1 bytes.
    piecesParser.feed(bytes.substr(0, cut));
    for (std::size_t i = cut; i < size; ++i)
        piecesParser.feed(bytes.substr(i, 1));
    piecesParser.finish();
    if (pieces.events != whole.events || piecesParser.lines() != wholeParser.lines()
        || piecesParser.skippedLines() != wholeParser.skippedLines())
        std::abort();

    std::string csv;
    history::RoundsCsvWriter writer([&](std::string_view block) {
        csv += block;
        return true;
    });
    history::HistoryParser csvParser(writer);
    csvParser.feed(bytes);
    csvParser.finish();
    if (!writer.finish())
        std::abort();
    std::uint64_t records = 0;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2))
        ++records;
    // The one extra record is there even without rounds, so empty input must still yield one line
    // end.
    if (records != whole.rounds + 1)
        std::abort();
    return 0;
}
