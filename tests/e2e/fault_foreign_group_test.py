"""A portable copy in the player's folder whose two files belong to the
player and a group the player is not in, mode 664: what `sudo cp` and then
`chown user file` leave. The copy, run as that player, keeps its files
beside itself: its name and a round land there, each file keeps its
owner, group and mode, no data folder is made, and nothing is said."""

import os
import pwd

from harness import (HISTORY_NAME, SETTINGS_NAME, Session, Skipped, check,
                     check_name_and_loss_added, end_run, enter_game, lose_round, run, settings_file)

PLAYER = "nobody"
FOREIGN_GROUP = 0
SETTINGS = settings_file()


def test(binary):
    if os.getuid() != 0:
        raise Skipped("only root can give the files a group their player is not in")
    player = pwd.getpwnam(PLAYER)
    with Session(binary, {SETTINGS_NAME: SETTINGS, HISTORY_NAME: b""}) as s:
        # The player's folder and session; the files the player's with a foreign group.
        for folder in (s.folder, s.private):
            for top, dirs, files in os.walk(folder):
                for name in [top] + [os.path.join(top, n) for n in dirs + files]:
                    os.chown(name, player.pw_uid, player.pw_gid)
        for name in (SETTINGS_NAME, HISTORY_NAME):
            path = os.path.join(s.folder, name)
            os.chown(path, player.pw_uid, FOREIGN_GROUP)
            os.chmod(path, 0o664)
        check(player.pw_gid != FOREIGN_GROUP and FOREIGN_GROUP not in os.getgrouplist(PLAYER, player.pw_gid),
              f"{PLAYER} is in group {FOREIGN_GROUP}")
        s.command_prefix = ["setpriv", f"--reuid={player.pw_uid}", f"--regid={player.pw_gid}", "--clear-groups"]
        s.program_env["HOME"] = s.private

        game, _, _ = enter_game(s)
        lose_round(s, game)
        end_run(s, game)

        check_name_and_loss_added(s, b"")
        check(not os.path.exists(s.data_folder), f"the files moved to {s.data_folder}")
        for name in (SETTINGS_NAME, HISTORY_NAME):
            status = os.stat(os.path.join(s.folder, name))
            check((status.st_uid, status.st_gid, status.st_mode & 0o777) == (player.pw_uid, FOREIGN_GROUP, 0o664),
                  f"{name} is now {status.st_uid}:{status.st_gid} {oct(status.st_mode & 0o777)}")
        check(sorted(os.listdir(s.folder)) == sorted(["tirzelya", SETTINGS_NAME, HISTORY_NAME]),
              f"the folder holds {sorted(os.listdir(s.folder))}")
        check(s.reports() == [], f"standard error told {s.reports()}")


if __name__ == "__main__":
    run(test)
