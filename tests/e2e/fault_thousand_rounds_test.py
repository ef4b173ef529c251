"""A thousand rounds in one run, each F2 and a click before the recolour:
a loss line for every round after the old lines, resident memory within
2 MB of what it was before them, and the game still answers and ends with
status 0."""

from harness import (HISTORY_NAME, LOSS_LINE, NAME_LINE, OLD_NAME_LINE, Session, added_lines, answer_name_prompt,
                     check, end_run, field_origin, lose_round, run)

ROUNDS = 1000
PER_COMMAND = 50
GROWTH_LIMIT_KIB = 2 * 1024
HISTORY = OLD_NAME_LINE + "   Победа! 287 миллисекунд!\r\n".encode("cp1251")
# Long enough for a thousand rounds on a busy machine.
LINES_TIMEOUT = 120


def test(binary):
    with Session(binary, {HISTORY_NAME: HISTORY}) as s:
        s.start()
        game = s.wait_game_window()
        answer_name_prompt(s, "")
        check(len(added_lines(s, HISTORY_NAME, HISTORY, 1)) == 1, "no name line")
        fx, fy = field_origin(s, game)
        s.focus(game)
        s.xdotool("mousemove", "--sync", str(fx + 200), str(fy + 300))
        before = s.rss_kib()

        pair = ["key", "--delay", "0", "F2", "click", "--delay", "0", "1"]
        # The program takes the keys and clicks in their order, however busy
        # it is; each burst waits for the lines of the one before, so the
        # loss screen is drawn in between too.
        for burst in range(ROUNDS // PER_COMMAND):
            s.xdotool(*pair * PER_COMMAND)
            added_lines(s, HISTORY_NAME, HISTORY, 1 + (burst + 1) * PER_COMMAND, timeout=LINES_TIMEOUT)
        lines = added_lines(s, HISTORY_NAME, HISTORY, 1 + ROUNDS, timeout=LINES_TIMEOUT)
        after = s.rss_kib()

        check(len(lines) == 1 + ROUNDS, f"{len(lines) - 1} lines for {ROUNDS} rounds")
        check(NAME_LINE.fullmatch(lines[0]), f"name line {lines[0]!r}")
        wrong = [line for line in lines[1:] if not LOSS_LINE.fullmatch(line)]
        check(not wrong, f"not loss lines: {wrong[:3]!r}")
        check(after - before <= GROWTH_LIMIT_KIB, f"resident memory grew from {before} to {after} KiB")

        lose_round(s, game)
        check(len(added_lines(s, HISTORY_NAME, HISTORY, 2 + ROUNDS)) == 2 + ROUNDS, "no line for the last round")
        end_run(s, game)
        print(f"resident memory {before} KiB before {ROUNDS} rounds, {after} KiB after")


if __name__ == "__main__":
    run(test)
