// How exactly the game measures a reaction under an X11 compositing manager:
// Debian's picom in three configurations, and a bare X server beside them.
// The true reaction runs from the first frame the compositor drew with the
// red square to the click, as reaction_bench measures it, but read from the
// compositor's overlay window (bench/x_client.h): what the compositor drew
// onto it, each drawing reported by a Damage object on it. A read-back of
// the root window would paint the redirected windows in before the
// compositor composed them. Before its rounds each compositor is stopped
// (SIGSTOP) while a round turns its square red: nothing may reach the
// overlay window meanwhile, or we would read something else than the
// compositor's frames.
//
// Each configuration in a game of its own, started once the compositor
// runs: rounds idle, then with two busy loops. The game's
// TIRZELYA_TIMING_REPORT lines say where it took each round's moments.
// Then the compositor leaves while the game runs, and its overlay window
// must go with it: a client still holding it would hide the desktop.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <X11/keysym.h>

#include "bench/game_process.h"
#include "bench/load.h"
#include "bench/player.h"
#include "bench/stats.h"
#include "bench/x_client.h"

namespace {

using namespace bench;

// The load: two busy loops, whatever the cores.
constexpr int BusyLoops = 2;
// How long the overlay window may outlive the compositor.
constexpr auto OverlayReleaseWait = std::chrono::seconds(2);

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

struct Setup {
    std::string name;  // in the summary's keys
    std::string title;
    // picom's options; none: a bare X server.
    std::vector<std::string> options;
};

// picom, started without the user's configuration file, until the end of
// its scope. The overlay window is released before picom leaves.
class Compositor {
public:
    Compositor(XClient& x, const std::vector<std::string>& options, const std::string& logPath) : m_x(x)
    {
        std::vector<std::string> arguments{"picom", "--config", "/dev/null"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        m_logPath = logPath;
        m_pid = fork();
        if (m_pid < 0)
            fail("fork failed");
        if (m_pid == 0) {
            const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
            }
            std::vector<char*> argv;
            for (std::string& a : arguments)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!m_x.compositorRunning()) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                fail("picom ended at start: " + log());
            }
            if (Clock::now() > deadline)
                fail("picom did not take the compositing manager's selection: " + log());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Compositor()
    {
        m_x.readScreen();
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (waitpid(m_pid, nullptr, WNOHANG) != m_pid) {
            if (Clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The next one must not find this one's selection.
        const auto gone = Clock::now() + std::chrono::seconds(5);
        while (m_x.compositorRunning() && Clock::now() < gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Stops picom and returns once the kernel says it is stopped.
    void pause()
    {
        kill(m_pid, SIGSTOP);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (state() != 'T') {
            if (Clock::now() > deadline)
                fail("picom did not stop");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void resume() { kill(m_pid, SIGCONT); }

    std::string log() const
    {
        std::ifstream in(m_logPath);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // The state letter of /proc/<pid>/stat, after the command in parentheses.
    char state() const
    {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
        std::string stat;
        std::getline(in, stat);
        const auto close = stat.rfind(')');
        return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
    }

    XClient& m_x;
    pid_t m_pid = -1;
    std::string m_logPath;
};

struct StoppedCheck {
    std::size_t overlayDrawings = 0;
    bool overlayUnchanged = false;
    bool rootShowedRed = false;
};

// While picom is stopped, F2 starts a round and the game turns its square
// red in its own window; nothing of that may reach the overlay window. The
// root window's read-back is looked at too, for the record. Then picom
// goes on, shows the red square, and a late click ends the round.
StoppedCheck checkStopped(XClient& x, Compositor& compositor, GameProcess& game, const GameScreen& screen)
{
    const std::size_t known = game.historyLines().size();
    compositor.pause();
    // What picom drew before it stopped is no part of the check.
    x.roundTrip();
    x.takeDrawn();
    const std::vector<std::uint32_t> before = x.grab(screen.field);
    x.key(XK_F2);
    // The red square comes after the delay, the loss after the limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(RoundsRecolorDelayMs + RoundsReactionLimitMs / 3));
    x.roundTrip();
    StoppedCheck check;
    check.overlayDrawings = x.takeDrawn().size();
    check.overlayUnchanged = x.grab(screen.field) == before;
    check.rootShowedRed = x.countOnRoot(screen.field).red >= SquarePixels;
    compositor.resume();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    waitRedSquare(x, screen, deadline);
    x.button(true);
    x.roundTrip();
    x.button(false);
    game.waitHistoryLine(known, deadline);
    return check;
}

// The game's timing lines ("timing: press X, red Y") written so far.
std::vector<std::string> timingLines(const GameProcess& game)
{
    std::istringstream output(game.output());
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);)
        if (line.rfind("timing: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// How often each timing line came, from line `from` on: "red drawn × 20".
std::string sources(const std::vector<std::string>& lines, std::size_t from)
{
    std::map<std::string, int> counts;
    for (std::size_t i = from; i < lines.size(); ++i)
        ++counts[lines[i].substr(std::string("timing: ").size())];
    if (counts.empty())
        return "no timing lines";
    std::string text;
    for (const auto& [line, count] : counts)
        text += (text.empty() ? "" : ", ") + line + " x " + std::to_string(count);
    return text;
}

struct Played {
    Rounds rounds;
    std::string sources;
};

void print(const std::string& title, const Played& p)
{
    Table table(title);
    table.add("true reaction at least (red seen -> click sent)", p.rounds.lowest, "ms");
    table.add("true reaction at most (no red yet -> click taken)", p.rounds.highest, "ms");
    table.add("game's reaction (history file)", p.rounds.reported, "ms");
    std::vector<double> late;
    for (std::size_t i = 0; i < p.rounds.reported.size(); ++i)
        late.push_back(p.rounds.reported[i] - p.rounds.highest[i]);
    table.add("game's - at most (above 0: too long)", late, "ms");
    table.add("error: outside those bounds", p.rounds.outside, "ms");
    table.print();
    std::printf("  timing reported: %s\n", p.sources.c_str());
    // The game's red moment against our timeline, in the rounds it missed.
    for (std::size_t i = 0; i < p.rounds.outside.size(); ++i)
        if (p.rounds.outside[i] > 0)
            std::printf("  round %zu: %.1f ms outside; the game's red moment lies %.1f ms before the grab that showed"
                        " red, the last drawing over the field without red %.1f ms before it\n",
                        i + 1, p.rounds.outside[i], p.rounds.reported[i] - p.rounds.seenToTaken[i],
                        p.rounds.drawnWithoutRed[i]);
    std::fflush(stdout);
}

std::string figures(const Rounds& r)
{
    const Distribution d = summarise(r.outside);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f ms", d.median, d.p95, d.max);
    return text;
}

std::string commandOf(const Setup& s)
{
    if (s.options.empty())
        return "bare X (no compositor)";
    std::string command = "`picom";
    for (const std::string& o : s.options)
        command += " " + o;
    return command + "`";
}

int run(const std::string& summaryPath, const std::string& binary, int rounds)
{
    setenv("TIRZELYA_TIMING_REPORT", "1", 1);
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    XClient x;
    if (x.compositorRunning())
        fail("a compositing manager runs already on this display");

    const Setup setups[] = {
        {"bare", "Bare X server, no compositor", {}},
        {"xrender", "picom --backend xrender", {"--backend", "xrender"}},
        {"xrender_vsync",
         "picom --experimental-backends --backend xrender --vsync",
         {"--experimental-backends", "--backend", "xrender", "--vsync"}},
        {"glx", "picom --backend glx (Mesa's software GL)", {"--backend", "glx"}},
    };
    const std::string what = " (" + std::to_string(rounds) + " rounds, click 0-" + std::to_string(LongestClickMs)
                             + " ms after red on screen)";
    // The same delays in every configuration, in fractions of a millisecond.
    std::mt19937 random(20261218);
    const Summary summary(summaryPath);
    std::vector<std::string> overview;
    for (const Setup& s : setups) {
        std::optional<Compositor> compositor;
        if (!s.options.empty()) {
            compositor.emplace(x, s.options, folder + "/picom-" + s.name + ".log");
            x.readComposed();
        }
        GameProcess game(binary, {{SettingsName, roundsSettingsFile()}});
        game.start();
        const GameScreen screen = enterGameForRounds(x, game);
        if (compositor) {
            const StoppedCheck check = checkStopped(x, *compositor, game, screen);
            std::printf("\n%s: stopped while the square turned red, the overlay window had %zu drawings and %s;"
                        " the root window's read-back %s the red square\n",
                        s.title.c_str(), check.overlayDrawings,
                        check.overlayUnchanged ? "the same pixels" : "other pixels",
                        check.rootShowedRed ? "showed" : "did not show");
            if (check.overlayDrawings || !check.overlayUnchanged)
                fail("the overlay window changed while " + s.title + " was stopped: we would not read its frames");
        }

        const std::size_t first = timingLines(game).size();
        Played idle;
        idle.rounds = playRounds(x, game, screen, rounds, random);
        const std::size_t middle = timingLines(game).size();
        idle.sources = sources(timingLines(game), first);
        Played loaded;
        {
            const Load load(BusyLoops);
            loaded.rounds = playRounds(x, game, screen, rounds, random);
        }
        loaded.sources = sources(timingLines(game), middle);
        print(s.title + ", idle" + what, idle);
        print(s.title + ", " + std::to_string(BusyLoops) + " busy loops" + what, loaded);

        for (const auto& [load, played] : {std::pair{"idle", &idle}, std::pair{"loaded", &loaded}}) {
            const Distribution d = summarise(played->rounds.outside);
            const std::string prefix = "compositor_reaction_error_" + s.name + "_" + load + "_";
            summary.add(prefix + "median_ms", d.median, "ms", 2);
            summary.add(prefix + "p95_ms", d.p95, "ms", 2);
            summary.add(prefix + "max_ms", d.max, "ms", 2);
        }
        overview.push_back("| " + commandOf(s) + " | " + figures(idle.rounds) + " | " + figures(loaded.rounds) + " | "
                           + idle.sources + "; " + loaded.sources + " |");

        if (compositor) {
            // picom leaves while the game runs: whoever held the overlay
            // window must let it go, or it hides the desktop.
            const Window overlay = x.overlay();
            compositor.reset();
            const Clock::time_point left = Clock::now();
            bool gone = false;
            while (!(gone = !x.windowExists(overlay)) && Clock::now() < left + OverlayReleaseWait)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (gone)
                std::printf("\n%s left while the game ran: its overlay window was gone %.0f ms later\n",
                            s.title.c_str(), msBetween(left, Clock::now()));
            else
                std::printf("\n%s left while the game ran: its overlay window was still there %.0f ms later, hiding"
                            " the desktop\n",
                            s.title.c_str(), msBetween(left, Clock::now()));
            std::fflush(stdout);
            summary.add("compositor_overlay_released_" + s.name, gone ? 1 : 0, "(1: gone, 0: stayed)", 0);
        }
    }

    std::printf("\nHow far the reported reaction lies outside the true one, median / p95 / max, %d rounds each\n\n",
                rounds);
    std::printf("| compositor | idle | %d busy loops | timing reported (idle; busy) |\n|---|---|---|---|\n", BusyLoops);
    for (const std::string& row : overview)
        std::printf("%s\n", row.c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    return bench::gameBenchMain(argc, argv, "compositor_reaction_bench", "ROUNDS", 20, run);
}
