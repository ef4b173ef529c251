"""Standard error that takes no line: closed (2>&-), or a pipe whose reader
has gone (2>&1 | true). Either way the program starts, takes a name, plays a
round whose history lines cannot be written, so that it reports on standard
error, keeps running, and Alt+F4 ends it with status 0 within the fade."""

import os

from harness import (CLOSED_STDERR, DEFAULT_SETTINGS, HISTORY_NAME, SETTINGS_NAME, Session, TestFailure,
                     answer_name_prompt, check, end_run, lose_round, run)


def reader_gone():
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


CASES = (("closed", lambda: CLOSED_STDERR), ("a pipe whose reader has gone", reader_gone))


def running(s):
    check(s.process.poll() is None, f"the program ended with status {s.process.returncode}")


def play(binary, standard_error):
    with Session(binary, {SETTINGS_NAME: DEFAULT_SETTINGS}) as s:
        # A folder where the history belongs: every line for it is reported lost.
        os.mkdir(os.path.join(s.folder, HISTORY_NAME))
        stderr = standard_error()
        s.start(stderr=stderr)
        if stderr is not CLOSED_STDERR:
            os.close(stderr)
        game = s.wait_game_window()
        # The name line is the first to be reported lost, the round's the next.
        answer_name_prompt(s, "")
        running(s)
        lose_round(s, game)
        running(s)
        end_run(s, game)


def test(binary):
    for what, standard_error in CASES:
        try:
            play(binary, standard_error)
        except TestFailure as failure:
            raise TestFailure(f"standard error {what}: {failure}") from None


if __name__ == "__main__":
    run(test)
