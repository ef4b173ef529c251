"""Two copies of the program from the same binary in the same folder, side by
side on one X server, started together and playing rounds at the same
moments: every line of both lands whole in the one history file, the old
lines stay as they were, the settings file both rebuilt is whole, and both
end with status 0."""

import os

from harness import (DEFAULT_SETTINGS, HISTORY_NAME, LOSS_LINE, NAME_LINE, OLD_NAME_LINE, SETTINGS_NAME, Session,
                     added_lines, answer_name_prompt, check, end_run, field_origin, lose_round, run)

ROUNDS = 200
PER_COMMAND = 25
HISTORY = OLD_NAME_LINE + "   Победа! 287 миллисекунд!\r\n".encode("cp1251")
SETTINGS = DEFAULT_SETTINGS
# Long enough for the rounds of both copies on a busy machine.
LINES_TIMEOUT = 120


def test(binary):
    with Session(binary, {HISTORY_NAME: HISTORY, SETTINGS_NAME: SETTINGS}, screen="1900x600x24") as s:
        copies = [s.start(), s.start()]
        games = [s.wait_game_window(p) for p in copies]
        for process in copies:
            answer_name_prompt(s, "", process)
        for game, x in zip(games, (0, 950)):
            s.xdotool("windowmove", "--sync", str(game), str(x), "0")
        fields = [field_origin(s, game) for game in games]

        # Each step starts a round in both, then clicks in both, so the
        # two copies append their loss lines at about the same moment.
        step = []
        for game in games:
            step += ["windowfocus", "--sync", str(game), "key", "--delay", "0", "F2"]
        for fx, fy in fields:
            step += ["mousemove", str(fx + 200), str(fy + 300), "click", "--delay", "0", "1"]
        # Each burst waits for the lines of the one before.
        for burst in range(ROUNDS // PER_COMMAND):
            s.xdotool(*step * PER_COMMAND)
            added_lines(s, HISTORY_NAME, HISTORY, 2 + 2 * (burst + 1) * PER_COMMAND, timeout=LINES_TIMEOUT)

        lines = added_lines(s, HISTORY_NAME, HISTORY, 2 + 2 * ROUNDS, timeout=LINES_TIMEOUT)
        names = [line for line in lines if NAME_LINE.fullmatch(line)]
        losses = [line for line in lines if LOSS_LINE.fullmatch(line)]
        check(len(names) == 2 and len(losses) == 2 * ROUNDS and len(lines) == len(names) + len(losses),
              f"{len(names)} name and {len(losses)} loss lines of {len(lines)}; "
              f"others: {[l for l in lines if l not in names and l not in losses][:3]!r}")

        for game, process in zip(games, copies):
            lose_round(s, game)
            end_run(s, game, process)
        check(len(added_lines(s, HISTORY_NAME, HISTORY, 4 + 2 * ROUNDS)) == 4 + 2 * ROUNDS,
              "the last rounds left no lines")
        check(s.read_file(SETTINGS_NAME) == SETTINGS, f"settings file is {s.read_file(SETTINGS_NAME)!r}")
        check(sorted(os.listdir(s.folder)) == sorted(["tirzelya", SETTINGS_NAME, HISTORY_NAME]),
              f"the folder holds {sorted(os.listdir(s.folder))}")


if __name__ == "__main__":
    run(test)
