#pragma once
// What a player does with the game window, seen only through the screen:
// wait for the window, answer the name prompt, start rounds, wait for the
// red square. Pure colours tell the screens apart: the welcome screen and
// the win screen have lime, the loss screen red ground, a round only the
// square on white.

#include <random>
#include <vector>

#include "bench/game_process.h"
#include "bench/x_client.h"

namespace bench {

struct GameScreen {
    Window window = 0;
    Rect field;
};

// Pixels of one colour that make a square or a screen, not a stray edge:
// the square's filled middle alone has 45 x 45.
constexpr int SquarePixels = 1500;

// The splash window's title, by which its window is told from the others.
inline constexpr char SplashTitle[] = "Form1";

// Waits for the splash window to show its picture. Returns the
// moment the grab saw it. Throws at the deadline.
Clock::time_point waitSplashPainted(XClient& x, Clock::time_point deadline);

// Waits for the game window, answers the name prompt with Return when one
// appears, waits for the welcome screen and gives the window the keyboard.
// Throws at the deadline.
GameScreen enterGame(XClient& x, int fieldWidth, int fieldHeight, Clock::time_point deadline);

// EnterGame for a field whose welcome texts may lie beyond the screen: the
// name line in the history file tells that the prompt was answered, and the
// same tick draws the welcome screen. The field is the part of it on the
// screen. Throws at the deadline.
GameScreen enterGameUnseen(XClient& x, const GameProcess& game, int fieldWidth, int fieldHeight,
                           Clock::time_point deadline);

// The game the round benchmarks play: the default field, a short delay.
constexpr int RoundsFieldWidth = 600;
constexpr int RoundsFieldHeight = 500;
constexpr int RoundsRecolorDelayMs = 300;
constexpr int RoundsReactionLimitMs = 350;

// The settings file for that game, written before it starts.
std::string roundsSettingsFile();

// EnterGame on that field until the name line is in the history file (the
// welcome screen may show before the name prompt does), then the pointer
// rests on the field, so a click is only the button.
GameScreen enterGameForRounds(XClient& x, const GameProcess& game);

// F2, then waits until the field is cleared and the new blue square is on it.
void startRound(XClient& x, const GameScreen& game, Clock::time_point deadline);

// Waits until the square on the field is red; the moment the grab showed it.
// With `notYet`, the moment before the last look that proved no red square
// on screen yet goes there: the red reached the screen between the two.
// With `drawnWithoutRed`, the moment a drawing over the field was last seen
// without the red square, when one was (else it is left as it is).
Clock::time_point waitRedSquare(XClient& x, const GameScreen& game, Clock::time_point deadline,
                                Clock::time_point* notYet = nullptr, Clock::time_point* drawnWithoutRed = nullptr);

// Each round's true reaction as the screen showed it, between two bounds:
// at least from the grab that showed the red square to sending the click,
// at most from the last look that proved it absent to the server's answer
// after the click. Then the game's figure, and how far it lies outside them.
struct Rounds {
    std::vector<double> lowest, highest, reported, outside;
    // From the grab that showed red to the server's answer after the click.
    std::vector<double> seenToTaken;
    // From the last look after a drawing over the field that found no red to
    // the grab that showed it; 0 when none came between F2's square and it.
    std::vector<double> drawnWithoutRed;
};

// The latest click after the red square a round makes.
constexpr int LongestClickMs = 400;

// Plays rounds: F2, the red square, a click a random delay from
// shortestClickMs to LongestClickMs after the grab that showed it, the
// game's figure from its history file. linesPerRound: the random delay
// writes its drawn delay before the result.
Rounds playRounds(XClient& x, GameProcess& game, const GameScreen& screen, int rounds, std::mt19937& random,
                  double shortestClickMs = 0, std::size_t linesPerRound = 1);

}  // namespace bench
