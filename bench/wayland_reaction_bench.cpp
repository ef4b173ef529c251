// How exactly the game measures a reaction under a Wayland compositor. Run
// inside a headless sway (bench/run.sh starts one), with a client of our own
// (bench/wayland_client.*): it copies the output's frames through
// wlr-screencopy, takes the first frame that shows the red square, and
// answers a human-like delay later with an event whose time is the
// CLOCK_MONOTONIC millisecond it is sent in. The true reaction is that time
// minus the red frame's presentation time; the error is how far the game's
// figure in its history file lies from it, half a millisecond allowed for
// its rounding to whole milliseconds.
//
// A frame's `ready` time is the moment the output showed it. In wlroots
// 0.15 the screencopy frame is copied in the output's commit handler and
// `ready` carries the commit event's `when`, the CLOCK_MONOTONIC moment
// wlr_output_commit read just before handing the buffer to the backend
// (types/wlr_screencopy_v1.c frame_handle_output_commit,
// types/output/output.c wlr_output_commit). The headless backend presents
// a committed buffer at once, with no scan-out after it (its output_commit
// sends the present event in the commit itself,
// backend/headless/output.c): on it the commit is the presentation. Its
// frame clock is a timer of 1000000 / refresh-in-mHz whole milliseconds,
// armed again after each frame is handled: some 16.7 ms at "60 Hz". The
// next copy is asked the moment one is ready, so none is missed while we
// keep up; the table counts the rounds where the copy after the frame
// before the red one went out later than a refresh after it.
//
// Input times: wlroots passes the `time` of a virtual keyboard's key and
// a virtual pointer's button on as the event's time_msec
// (types/wlr_virtual_keyboard_v1.c, types/wlr_virtual_pointer_v1.c), and
// sway hands that to wlr_seat_keyboard_notify_key and
// wlr_seat_pointer_notify_button, which send it to the focused client in
// wl_keyboard.key and wl_pointer.button (sway/input/keyboard.c, seat.c).
// Space answers the even rounds, a click the odd ones.
//
// Two ways of driving the compositor, each idle and with a busy loop on
// every core: a copy asked again the moment one is ready, so sway renders
// on every tick of its frame clock as on a real display; and copies that
// wait for damage, so the output commits when the game's buffer arrives.

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <stdexcept>

#include "bench/game_process.h"
#include "bench/load.h"
#include "bench/screen.h"
#include "bench/stats.h"
#include "bench/wayland_client.h"

namespace {

using namespace bench;

// The game's words, in its TIRZELYA_TIMING_REPORT lines ("timing: press
// stamp, red presented"), for a red square timed by the compositor: by its
// presentation feedback, or by the frame callback where the feedback stays
// silent (wlroots 0.15's headless backend). Any other source, the game's
// own clock, is a fallback.
const std::string PresentedSource = "presented";
const std::string FrameSource = "frame";
const std::string StampedPress = "stamp";

constexpr int FieldWidth = 600;
constexpr int FieldHeight = 500;
// The shortest recolour delay the settings dialog allows; the widest limit.
constexpr int RecolorDelayMs = 3000;
constexpr int ReactionLimitMs = 500;
// A person's answer: never under 150 ms after the red frame.
constexpr double ShortestDelayMs = 200;
constexpr double LongestDelayMs = 400;
constexpr double QuickestHumanMs = 150;
// The square's filled middle alone has 45 x 45 pixels.
constexpr int SquarePixels = 1500;

// The headless output's frame clock: commits come no closer on it.
constexpr auto RefreshPeriod = std::chrono::milliseconds(16);

struct Round {
    double trueMs = 0;
    int reportedMs = 0;
    double errorMs = 0;
    // From the red frame's presentation to its copy reaching us, and since
    // the frame before it.
    double copyLatencyMs = 0;
    double frameGapMs = 0;
    // The copy after the frame before the red one was asked more than a
    // refresh after that frame: a commit between them may have gone unseen.
    bool frameMaybeMissed = false;
};

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

ColorCounts count(const OutputFrame& f, const Rect& r)
{
    ColorCounts c;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            c.add(f.rgb(x, y));
    return c;
}

// The field on the welcome screen: its lime texts lie on white ground that
// reaches the field's left and top edges.
bool locateField(const OutputFrame& f, Rect& field)
{
    int top = f.height;
    int left = f.width;
    for (int y = 0; y < f.height; y += 2)
        for (int x = 0; x < f.width; x += 2)
            if (f.rgb(x, y) == Lime) {
                top = std::min(top, y);
                left = std::min(left, x);
            }
    if (top == f.height)
        return false;
    // A white row above the texts, followed left to the field's edge, then up.
    const int row = std::max(0, top - 4);
    int x = 0;
    while (x < f.width && f.rgb(x, row) != White)
        ++x;
    if (x >= left)
        return false;
    int y = row;
    while (y > 0 && f.rgb(x, y - 1) == White)
        --y;
    field = {x, y, std::min(FieldWidth, f.width - x), std::min(FieldHeight, f.height - y)};
    return count(f, field).lime >= SquarePixels;
}

// Answers the name prompt with Return until the name line is written, then
// waits for the welcome screen. The pointer then rests on the field, which
// gives the game window the keyboard too.
Rect enterGame(WaylandClient& wl, GameProcess& game, Clock::time_point deadline)
{
    Clock::time_point nextReturn = Clock::now() + std::chrono::seconds(2);
    while (game.historyLines().empty()) {
        if (game.waitExit(Clock::now()))
            fail("the game ended at start: " + game.output());
        if (Clock::now() >= deadline)
            fail("no name line in the history file: the name prompt did not take Return");
        if (Clock::now() >= nextReturn) {
            wl.tap(KeyReturn);
            nextReturn = Clock::now() + std::chrono::milliseconds(1500);
        }
        wl.keepWatching(std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
    }
    Rect field;
    if (!wl.watchUntil(deadline, [&field](const OutputFrame& f) { return locateField(f, field); }))
        fail("no welcome screen on the output (is the game window alone on it?)");
    wl.movePointer(field.x + 2, field.y + field.height - 2);
    wl.keepWatching(Clock::now() + std::chrono::milliseconds(300));
    return field;
}

// F2, then the first frame with the new blue square alone on the field.
void startRound(WaylandClient& wl, const Rect& field, Clock::time_point deadline)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        wl.tap(KeyF2);
        const auto blueSquare = [&field](const OutputFrame& f) {
            const ColorCounts c = count(f, field);
            return c.lime == 0 && c.red == 0 && c.blue >= SquarePixels;
        };
        if (wl.watchUntil(std::min(deadline, Clock::now() + std::chrono::seconds(2)), blueSquare))
            return;
    }
    fail("no new round after F2 (has the game window the keyboard?)");
}

struct RedFrame {
    Clock::time_point presented;
    Clock::time_point received;
    // The frame before it: shown, and its copy with us (the next one asked).
    Clock::time_point previous;
    Clock::time_point previousReceived;
};

RedFrame waitRedFrame(WaylandClient& wl, const Rect& field, Clock::time_point deadline)
{
    RedFrame red;
    Clock::time_point last = Clock::now();
    Clock::time_point lastReceived = last;
    const auto isRed = [&](const OutputFrame& f) {
        if (count(f, field).red >= SquarePixels) {
            red = {f.presented, f.received, last, lastReceived};
            return true;
        }
        last = f.presented;
        lastReceived = f.received;
        return false;
    };
    if (!wl.watchUntil(deadline, isRed))
        fail("the square did not turn red");
    return red;
}

// Sleeps to the start of the millisecond `at` lies in or after, so the
// press goes out early in the millisecond its time names.
void sleepToMillisecond(Clock::time_point at)
{
    const auto ns = std::chrono::ceil<std::chrono::milliseconds>(at.time_since_epoch()).count() * 1000000LL;
    const timespec wake{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
}

// Space on even rounds, a click on odd ones: the game takes both events'
// times. Returns the press's time: the millisecond it was sent in.
Clock::time_point press(WaylandClient& wl, int round, Clock::time_point notBefore)
{
    wl.keepWatching(notBefore - std::chrono::milliseconds(2));
    sleepToMillisecond(notBefore);
    const Clock::time_point stamp = std::chrono::floor<std::chrono::milliseconds>(Clock::now());
    if (round % 2 == 0)
        wl.key(KeySpace, true, eventTimeMs(stamp));
    else
        wl.button(true, eventTimeMs(stamp));
    wl.keepWatching(Clock::now() + std::chrono::milliseconds(60));
    const std::uint32_t up = eventTimeMs(Clock::now());
    if (round % 2 == 0)
        wl.key(KeySpace, false, up);
    else
        wl.button(false, up);
    return stamp;
}

std::vector<Round> play(WaylandClient& wl, GameProcess& game, const Rect& field, int rounds, std::mt19937& random)
{
    std::uniform_real_distribution<double> delayOf(ShortestDelayMs, LongestDelayMs);
    std::vector<Round> result;
    for (int round = 0; round < rounds; ++round) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(RecolorDelayMs) + std::chrono::seconds(10);
        const std::size_t known = game.historyLines().size();
        startRound(wl, field, deadline);
        const RedFrame red = waitRedFrame(wl, field, deadline);
        const double delayMs = std::max(QuickestHumanMs, delayOf(random));
        const Clock::time_point pressAt =
            red.presented
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(delayMs));
        const Clock::time_point pressed = press(wl, round, std::max(pressAt, Clock::now()));

        const std::optional<int> reported = reactionOfLine(game.waitHistoryLine(
            known, deadline, [&wl] { wl.keepWatching(Clock::now() + std::chrono::milliseconds(2)); }));
        if (!reported)
            fail("the history file's last line is no result");
        Round r;
        r.trueMs = msBetween(red.presented, pressed);
        r.reportedMs = *reported;
        r.errorMs = std::max(0.0, std::abs(r.reportedMs - r.trueMs) - 0.5);
        r.copyLatencyMs = msBetween(red.presented, red.received);
        r.frameGapMs = msBetween(red.previous, red.presented);
        r.frameMaybeMissed = red.previousReceived - red.previous > RefreshPeriod;
        result.push_back(r);
    }
    return result;
}

// The timing lines the game wrote so far ("timing: press X, red Y").
std::vector<std::string> timingLines(const GameProcess& game)
{
    std::istringstream output(game.output());
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);)
        if (line.rfind("timing: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// Rounds whose red square was timed by `source` with the press by its event time.
int timedBy(const std::vector<std::string>& lines, std::size_t from, const std::string& source)
{
    int count = 0;
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i] == "timing: press " + StampedPress + ", red " + source)
            ++count;
    return count;
}

// Rounds whose red square the compositor did not time or whose press not its event.
int fallbacks(const std::vector<std::string>& lines, std::size_t from)
{
    const int total = static_cast<int>(lines.size() - from);
    return total - timedBy(lines, from, PresentedSource) - timedBy(lines, from, FrameSource);
}

struct Run {
    std::string name;  // frameclock_idle ...
    std::string title;
    CaptureMode mode;
    bool loaded;
};

void print(const Run& run, const std::vector<Round>& rounds, const std::vector<std::string>& lines, std::size_t from,
           int fallbackCount)
{
    std::vector<double> trueMs, reported, late, error, latency, gap;
    int maybeMissed = 0;
    for (const Round& r : rounds) {
        maybeMissed += r.frameMaybeMissed;
        trueMs.push_back(r.trueMs);
        reported.push_back(r.reportedMs);
        late.push_back(r.reportedMs - r.trueMs);
        error.push_back(r.errorMs);
        latency.push_back(r.copyLatencyMs);
        gap.push_back(r.frameGapMs);
    }
    Table table(run.title + " (" + std::to_string(rounds.size()) + " rounds, press "
                + std::to_string(static_cast<int>(ShortestDelayMs)) + "-"
                + std::to_string(static_cast<int>(LongestDelayMs)) + " ms after the red frame)");
    table.add("true reaction (press - red frame shown)", trueMs, "ms");
    table.add("game's reaction (history file)", reported, "ms");
    table.add("game's - true (above 0: too long)", late, "ms");
    table.add("error: |game's - true| - 0.5", error, "ms");
    table.add("red frame shown -> its copy with us", latency, "ms");
    table.add("frame before the red one -> red frame", gap, "ms");
    table.add("rounds a red frame may have gone unseen", maybeMissed, "rounds");
    table.add("rounds timed by the presentation feedback", timedBy(lines, from, PresentedSource), "rounds");
    table.add("rounds timed by the frame callback", timedBy(lines, from, FrameSource), "rounds");
    table.add("rounds timed otherwise (fallbacks)", fallbackCount, "rounds");
    table.print();
    for (std::size_t i = from; i < lines.size(); ++i)
        std::printf("    %s\n", lines[i].c_str());
    std::fflush(stdout);
}

int run(const std::string& summaryPath, const std::string& binary, int rounds)
{
    // The game says where each round's two moments came from.
    setenv("TIRZELYA_TIMING_REPORT", "1", 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    // Our keyboard first: a client given a new keyboard misses the press
    // that brought it.
    WaylandClient wl;
    wl.watch(CaptureMode::EveryRefresh);
    GameProcess game(binary, {{SettingsName, settingsFile(FieldWidth, FieldHeight, RecolorDelayMs, ReactionLimitMs)}});
    game.start();
    const Rect field = enterGame(wl, game, Clock::now() + std::chrono::seconds(30));

    const int cores = coresOnline();
    const std::string busy = ", a busy loop on each of " + std::to_string(cores) + " cores";
    const Run runs[] = {
        {"frameclock_idle", "Wayland, a frame copied every refresh, idle", CaptureMode::EveryRefresh, false},
        {"frameclock_loaded", "Wayland, a frame copied every refresh" + busy, CaptureMode::EveryRefresh, true},
        {"damage_idle", "Wayland, frames copied on damage, idle", CaptureMode::OnDamage, false},
        {"damage_loaded", "Wayland, frames copied on damage" + busy, CaptureMode::OnDamage, true},
    };
    // A fixed seed: the same delays on every run, in fractions of a
    // millisecond, so the game's whole milliseconds do not line up with ours.
    std::mt19937 random(20261216);
    const Summary summary(summaryPath);
    for (const Run& r : runs) {
        wl.watch(r.mode);
        const std::size_t before = timingLines(game).size();
        std::vector<Round> played;
        if (r.loaded) {
            const Load load(cores);
            played = play(wl, game, field, rounds, random);
        } else {
            played = play(wl, game, field, rounds, random);
        }
        const std::vector<std::string> lines = timingLines(game);
        if (lines.size() != before + played.size())
            fail("the game wrote " + std::to_string(lines.size() - before) + " timing lines for "
                 + std::to_string(played.size()) + " rounds: is TIRZELYA_TIMING_REPORT known to it?");
        const int fallbackCount = fallbacks(lines, before);
        print(r, played, lines, before, fallbackCount);

        std::vector<double> error;
        for (const Round& round : played)
            error.push_back(round.errorMs);
        const Distribution d = summarise(error);
        summary.add("wayland_reaction_error_" + r.name + "_median_ms", d.median, "ms", 2);
        summary.add("wayland_reaction_error_" + r.name + "_p95_ms", d.p95, "ms", 2);
        summary.add("wayland_reaction_error_" + r.name + "_max_ms", d.max, "ms", 2);
        summary.add("wayland_reaction_fallbacks_" + r.name, fallbackCount, "rounds", 0);
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    return bench::gameBenchMain(argc, argv, "wayland_reaction_bench", "ROUNDS", 15, run);
}
