"""The installed program run by a user who cannot write beside it: nobody,
through runuser, with XDG_DATA_HOME pointing to a temporary folder. It
answers the name prompt and plays a round; the settings and history files
appear in the user's data folder and nowhere else, and its windows carry
the game's icon and the desktop entry's class."""

import os
import pwd
import re
import shutil
import signal
import subprocess
import tempfile
import time

from install_support import APP_ID, files_under, install, run  # also makes the e2e harness importable

from harness import (BLUE, GAME_TITLE, HISTORY_NAME, LIME, NAME_PROMPT_TITLE, RED, SETTINGS_NAME, SPLASH_TITLE, Session,  # noqa: E402
                     Skipped, answer_name_prompt, exactly, check, end_run, field_origin, wait_until)

DEFAULT_SETTINGS = ("[Программа: Кварлонная тирзеля]\r\n\r\n[Настройки пользователя программы]\r\n"
                    "dlinax=600\r\ndlinay=500\r\ntim=7000\r\nms=350\r\n").encode("cp1251")
USER = "nobody"


class NobodySession(Session):
    """A Session whose program is the installed binary, started as USER in
    a home of its own; the binary is not copied anywhere."""

    def __init__(self, binary, home, data_home, runtime):
        self.own_folder = False
        self.folder = home
        self.private = tempfile.mkdtemp(prefix="tirzelya-e2e-run-")
        self.binary = binary
        self.xvfb = None
        self.window_manager = None
        self.process = None
        self.processes = []
        self.env = dict(os.environ)
        self._start_xvfb("1024x768x24")
        self.env.update(XDG_DATA_HOME=data_home, XDG_RUNTIME_DIR=runtime,
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_CONFIG_HOME=os.path.join(home, ".config"))

    def start(self):
        self.started_at = time.monotonic()
        log = open(os.path.join(self.private, "output-0.txt"), "w+b")
        # runuser sets HOME to the account's own, which nobody has not.
        self.process = subprocess.Popen(["runuser", "-u", USER, "--", "env", "HOME=" + self.folder, self.binary],
                                        cwd=self.folder, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        self.process.log = log
        self.processes.append(self.process)
        return self.process

    def visible_windows(self, pattern, process=None):
        # The program is runuser's child, so its windows carry another pid;
        # it is the only copy.
        return super().visible_windows(pattern)

    def close(self):
        # runuser waits for the program as its child: end them both.
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        super().close()

    def xprop(self, window, *names):
        return subprocess.run(["xprop", "-len", "10000000", "-id", str(window), *names], env=self.env,
                              capture_output=True, text=True).stdout


def check_identity(session, window, what):
    sizes = {(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", session.xprop(window, "_NET_WM_ICON"))}
    check({(16, 16), (32, 32), (48, 48)} <= sizes, f"the {what} has icons of the sizes {sorted(sizes)}")
    wm_class = session.xprop(window, "WM_CLASS")
    check(wm_class.rstrip().endswith(f'"{APP_ID}"'), f"the {what} has {wm_class.strip()}")


def play_round(s, game):
    """F2, then a click once the square has turned red; the result screen follows."""
    fx, fy = field_origin(s, game)
    s.focus(game)
    s.key("F2")
    check(wait_until(lambda: s.screenshot().count(BLUE, fx, fy, fx + 600, fy + 500, step=4) > 40, 3),
          "no blue square after F2")
    check(wait_until(lambda: s.screenshot().count(RED, fx, fy, fx + 600, fy + 500, step=4) > 40, 12, interval=0.02),
          "the square never turned red")
    s.click(fx + 300, fy + 400)

    def result_shown():
        image = s.screenshot()
        return (image.count(LIME, fx + 5, fy + 35, fx + 60, fy + 100) > 1000
                or image.count(RED, fx + 5, fy + 35, fx + 60, fy + 100) > 1000)

    check(wait_until(result_shown, 3), "no result screen after the click")


def test(build_dir):
    if os.geteuid() != 0:
        raise Skipped("running the program as another user needs root")
    try:
        account = pwd.getpwnam(USER)
    except KeyError:
        raise Skipped(f"no user {USER}")

    top = tempfile.mkdtemp(prefix="tirzelya-nobody-")
    try:
        os.chmod(top, 0o755)
        prefix = os.path.join(top, "prefix")
        install(build_dir, prefix)
        binary = os.path.join(prefix, "bin", "tirzelya")
        check(subprocess.run(["runuser", "-u", USER, "--", "test", "-w", os.path.dirname(binary)]).returncode != 0,
              f"{USER} can write beside the installed program")
        installed = files_under(prefix)

        folders = {}
        for name in ("home", "data", "runtime"):
            folders[name] = os.path.join(top, name)
            os.mkdir(folders[name], 0o700)
            os.chown(folders[name], account.pw_uid, account.pw_gid)

        with NobodySession(binary, folders["home"], folders["data"], folders["runtime"]) as s:
            s.start()
            splash = s.wait_window(exactly(SPLASH_TITLE), timeout=8)
            check_identity(s, splash, "splash window")
            game = s.wait_window("^" + GAME_TITLE + "$", timeout=8)
            check_identity(s, game, "game window")
            prompt = s.wait_window("^" + NAME_PROMPT_TITLE + "$", timeout=5)
            check_identity(s, prompt, "name prompt")
            answer_name_prompt(s, "")
            play_round(s, game)
            end_run(s, game)
            output = s.output()

        check("не записать" not in output, f"the program said: {output}")
        files = os.path.join(folders["data"], APP_ID)
        check(sorted(os.listdir(files)) == sorted([SETTINGS_NAME, HISTORY_NAME]),
              f"the data folder holds {sorted(os.listdir(files))}")
        for name in (SETTINGS_NAME, HISTORY_NAME):
            check(os.stat(os.path.join(files, name)).st_uid == account.pw_uid, f"{name} is not {USER}'s")
        with open(os.path.join(files, SETTINGS_NAME), "rb") as f:
            check(f.read() == DEFAULT_SETTINGS, "settings file not built with the defaults")
        with open(os.path.join(files, HISTORY_NAME), "rb") as f:
            lines = f.read().decode("cp1251").split("\r\n")
        check(len(lines) == 3 and lines[2] == "", f"history holds {lines}")
        check(re.fullmatch(r"Игрок :> \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d", lines[0]), f"name line {lines[0]!r}")
        check(re.fullmatch(r"   (Победа|Поражение)! \d+ миллисекунд!", lines[1]), f"result line {lines[1]!r}")

        check(files_under(prefix) == installed, "the installed tree changed")
        elsewhere = sorted(path for path in files_under(top)
                           if os.path.basename(path) in (SETTINGS_NAME, HISTORY_NAME)
                           and os.path.dirname(os.path.join(top, path)) != files)
        check(not elsewhere, f"the game's files also appeared at {elsewhere}")
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    run(test)
