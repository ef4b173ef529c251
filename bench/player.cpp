#include "bench/player.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include <X11/keysym.h>

namespace bench {
namespace {

constexpr int SplashWidth = 400;
constexpr int SplashHeight = 300;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// The field's top-left pixel: the first row under the menu bar that is
// white at the window's left edge.
bool locateField(XClient& x, Window w, int width, int height, Rect& field)
{
    const Rect window = x.geometry(w);
    if (window.width < width || window.height < height)
        return false;
    x.grab({window.x, window.y, 2, window.height - height + 1});
    for (int dy = 0; dy <= window.height - height; ++dy) {
        if (x.pixel(0, dy) == 0xFFFFFF && x.pixel(1, dy) == 0xFFFFFF) {
            field = {window.x, window.y + dy, width, height};
            return true;
        }
    }
    return false;
}

// The game's whole milliseconds may round half a millisecond away.
double outside(double reported, double lowest, double highest)
{
    return std::max({0.0, lowest - 0.5 - reported, reported - highest - 0.5});
}

}  // namespace

Clock::time_point waitSplashPainted(XClient& x, Clock::time_point deadline)
{
    for (;;) {
        for (Window w : x.topLevels()) {
            if (x.name(w) != SplashTitle)
                continue;
            // Watched before the first look, so drawing after it is reported
            // and drawing before it is in the grab.
            x.watchDrawing(w);
            const Rect r = x.geometry(w);
            if (r.width != SplashWidth || r.height != SplashHeight)
                continue;
            const ColorCounts c = x.count(r);
            if (c.red >= SquarePixels && c.blue >= SquarePixels && c.white >= r.width * r.height / 4)
                return Clock::now();
        }
        if (!x.waitForChange(deadline))
            fail("the splash picture did not appear");
    }
}

std::string roundsSettingsFile()
{
    return settingsFile(RoundsFieldWidth, RoundsFieldHeight, RoundsRecolorDelayMs, RoundsReactionLimitMs);
}

GameScreen enterGameForRounds(XClient& x, const GameProcess& game)
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        const GameScreen screen = enterGame(x, RoundsFieldWidth, RoundsFieldHeight, deadline);
        // A prompt that comes now is answered by the next EnterGame.
        const auto named = std::min(deadline, Clock::now() + std::chrono::seconds(2));
        while (game.historyLines().empty() && Clock::now() < named)
            x.waitForChange(std::min(named, Clock::now() + std::chrono::milliseconds(50)));
        if (!game.historyLines().empty()) {
            x.movePointer(screen.field.x + 2, screen.field.y + screen.field.height - 2);
            return screen;
        }
        if (Clock::now() >= deadline)
            fail("no name line in the history file");
    }
}

GameScreen enterGame(XClient& x, int fieldWidth, int fieldHeight, Clock::time_point deadline)
{
    GameScreen game;
    for (;;) {
        // The game window is the largest window with the title; the name
        // prompt may carry the title too.
        if (!game.window) {
            int area = 0;
            for (Window w : x.topLevels()) {
                const Rect r = x.geometry(w);
                if (x.name(w) == GameTitle && r.width * r.height > area) {
                    area = r.width * r.height;
                    game.window = w;
                }
            }
            if (game.window)
                x.watchDrawing(game.window);
        }
        if (game.window && !game.field.width)
            locateField(x, game.window, fieldWidth, fieldHeight, game.field);
        if (game.field.width) {
            Window prompt = 0;
            for (Window w : x.topLevels())
                if (w != game.window && x.name(w) != SplashTitle)
                    prompt = w;
            if (prompt) {
                x.watchDrawing(prompt);
                if (x.focus(prompt, deadline)) {
                    x.key(XK_Return);
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            } else if (x.count(game.field).lime >= SquarePixels) {
                if (!x.focus(game.window, deadline))
                    fail("the game window did not take the keyboard");
                return game;
            }
        }
        if (!x.waitForChange(deadline))
            fail(game.window ? "no welcome screen in the game window" : "the game window did not appear");
    }
}

GameScreen enterGameUnseen(XClient& x, const GameProcess& game, int fieldWidth, int fieldHeight,
                           Clock::time_point deadline)
{
    // The game window is the largest window with the title; any other but
    // the splash is the name prompt.
    const auto gameWindow = [&x] {
        Window found = 0;
        int area = 0;
        for (Window w : x.topLevels()) {
            const Rect r = x.geometry(w);
            if (x.name(w) == GameTitle && r.width * r.height > area) {
                area = r.width * r.height;
                found = w;
            }
        }
        return found;
    };
    while (game.historyLines().empty()) {
        const Window window = gameWindow();
        for (Window w : x.topLevels()) {
            if (!window || w == window || x.name(w) == SplashTitle)
                continue;
            x.watchDrawing(w);
            if (x.focus(w, deadline)) {
                x.key(XK_Return);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        // The history file is written without a sign on the screen: looked at
        // every 50 ms.
        if (!x.waitForChange(std::min(deadline, Clock::now() + std::chrono::milliseconds(50)))
            && Clock::now() >= deadline)
            fail("no name line in the history file");
    }
    GameScreen screen;
    screen.window = gameWindow();
    if (!screen.window)
        fail("the game window is gone");
    x.watchDrawing(screen.window);
    if (!locateField(x, screen.window, 2, 2, screen.field))
        fail("no field in the game window");
    const Rect window = x.geometry(screen.window);
    screen.field.width = std::min(fieldWidth, window.x + window.width - screen.field.x);
    screen.field.height = std::min(fieldHeight, window.y + window.height - screen.field.y);
    if (!x.focus(screen.window, deadline))
        fail("the game window did not take the keyboard");
    return screen;
}

void startRound(XClient& x, const GameScreen& game, Clock::time_point deadline)
{
    x.key(XK_F2);
    for (;;) {
        const ColorCounts c = x.count(game.field);
        if (c.lime == 0 && c.red == 0 && c.blue >= SquarePixels)
            return;
        if (!x.waitForChange(deadline))
            fail("no new round after F2");
    }
}

Clock::time_point waitRedSquare(XClient& x, const GameScreen& game, Clock::time_point deadline,
                                Clock::time_point* notYet, Clock::time_point* drawnWithoutRed)
{
    // A look at the screen asked at `asked` proves the red not there yet when
    // it grabbed the whole field, or when no drawing was reported before its
    // answer: drawing reported meanwhile may be the red square, outside the
    // part looked at.
    const auto noRedYet = [&x, notYet](Clock::time_point asked, bool wholeField) {
        if (notYet && (wholeField || !x.eventsCameBeforeLastAnswer()))
            *notYet = asked;
    };
    const auto redSquareIn = [&x, &game, &noRedYet](const Rect& r) {
        const Clock::time_point asked = Clock::now();
        const bool red = x.count(r).red >= SquarePixels;
        if (!red)
            noRedYet(asked, r.width == game.field.width && r.height == game.field.height);
        return red;
    };
    // Drawing reported before now is in the first look at the whole field.
    x.takeDrawn();
    if (redSquareIn(game.field))
        return Clock::now();
    Rect drawn;
    for (;;) {
        // Between drawings, a round trip each millisecond keeps `notYet`
        // close behind the red square.
        const Clock::time_point wakeBy =
            notYet ? std::min(deadline, Clock::now() + std::chrono::milliseconds(1)) : deadline;
        if (!x.waitForChange(wakeBy)) {
            if (Clock::now() >= deadline)
                fail("the square did not turn red");
            const Clock::time_point asked = Clock::now();
            x.roundTrip();
            noRedYet(asked, false);
            continue;
        }
        // Only the part drawn on is read: a small grab sees the red sooner.
        // It keeps what was drawn before, as a drawing may come in pieces
        // (the square in bands beside the status texts) too small to tell.
        bool drawnNow = false;
        for (const Rect& r : x.takeDrawn()) {
            const Rect part = r.intersected(game.field);
            if (part.empty())
                continue;
            drawn = drawn.empty() ? part : drawn.united(part);
            drawnNow = true;
        }
        if (!drawn.empty()) {
            const Clock::time_point asked = Clock::now();
            if (redSquareIn(drawn))
                return Clock::now();
            if (drawnWithoutRed && drawnNow)
                *drawnWithoutRed = asked;
        }
    }
}

Rounds playRounds(XClient& x, GameProcess& game, const GameScreen& screen, int rounds, std::mt19937& random,
                  double shortestClickMs, std::size_t linesPerRound)
{
    std::uniform_real_distribution<double> delayOf(shortestClickMs, LongestClickMs);
    Rounds result;
    for (int round = 0; round < rounds; ++round) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        const std::size_t known = game.historyLines().size();
        Clock::time_point notYet = Clock::now();
        startRound(x, screen, deadline);
        Clock::time_point drawnWithoutRed{};
        const Clock::time_point seen = waitRedSquare(x, screen, deadline, &notYet, &drawnWithoutRed);
        std::this_thread::sleep_until(
            seen
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(delayOf(random))));
        const Clock::time_point sending = Clock::now();
        x.button(true);
        x.roundTrip();
        const Clock::time_point taken = Clock::now();
        x.button(false);

        const std::string line = game.waitHistoryLine(known + linesPerRound - 1, deadline);
        const std::optional<int> ms = reactionOfLine(line);
        if (!ms)
            fail("the history file's last line is no result");
        const double lowest = msBetween(seen, sending);
        const double highest = msBetween(notYet, taken);
        result.lowest.push_back(lowest);
        result.highest.push_back(highest);
        result.reported.push_back(*ms);
        result.outside.push_back(outside(*ms, lowest, highest));
        result.seenToTaken.push_back(msBetween(seen, taken));
        result.drawnWithoutRed.push_back(drawnWithoutRed == Clock::time_point{} ? 0 : msBetween(drawnWithoutRed, seen));
    }
    return result;
}

}  // namespace bench
