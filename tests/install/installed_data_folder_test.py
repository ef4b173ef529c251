"""An installed copy whose own folder could take its files: installed into
temporary prefixes laid out as /usr and ~/.local, and run as the test's
user (root in the usual run), it keeps the settings and history files in
the user's data folder and writes nothing beside its binary, nor in its
working folder under a relative XDG_DATA_HOME. tirzelya-stats then finds
that history by the same rule, and on a data folder that is missing it
says so and creates nothing."""

import os
import signal
import subprocess

from install_support import APP_ID, check, files_under, install, run, temporary_folder

from harness import DEFAULT_SETTINGS, FILE_TIMEOUT, HISTORY_NAME, SETTINGS_NAME, wait_until  # noqa: E402

# Only the environment the rule reads, and what Qt needs to start at all.
BASE_ENV = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8", "QT_QPA_PLATFORM": "offscreen"}


def run_until_files(binary, env, cwd, folder):
    """The game until both of its files are in folder; its name prompt
    waits unanswered, so it is ended. Returns what it printed."""
    process = subprocess.Popen([binary], cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        made = wait_until(lambda: all(os.path.exists(os.path.join(folder, n)) for n in (SETTINGS_NAME, HISTORY_NAME))
                          or process.poll() is not None, FILE_TIMEOUT)
        check(made and process.poll() is None, f"the game ended early or made no files in {folder}")
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        output = process.communicate(timeout=30)[0].decode("utf-8", "replace")
    return output


def stats(binary, env, cwd, *args):
    return subprocess.run([binary, *args], cwd=cwd, env=env, capture_output=True)


def test(build_dir):
    with temporary_folder("tirzelya-installed-") as top:
        home = os.path.join(top, "home")
        work = os.path.join(top, "work")
        os.makedirs(home)
        os.makedirs(work)
        usr = os.path.join(top, "usr")
        install(build_dir, usr)
        local = os.path.join(home, ".local")
        install(build_dir, local)
        installed = files_under(top)

        rows = [
            ("under /usr, with XDG_DATA_HOME", usr, {"XDG_DATA_HOME": os.path.join(top, "data")},
             os.path.join(top, "data", APP_ID)),
            ("under /usr, with a relative XDG_DATA_HOME", usr, {"XDG_DATA_HOME": "rel"},
             os.path.join(home, ".local/share", APP_ID)),
            ("under ~/.local", local, {}, os.path.join(home, ".local/share", APP_ID)),
        ]
        for name, prefix, extra, folder in rows:
            print(f"-- installed {name}")
            env = dict(BASE_ENV, HOME=home, **extra)
            binary = os.path.join(prefix, "bin", "tirzelya")
            check(os.access(os.path.dirname(binary), os.W_OK), f"{name}: the prefix is not writable")
            output = run_until_files(binary, env, work, folder)
            check("не записать" not in output and "не сохраняются" not in output, f"{name}: the game said {output}")
            check(sorted(os.listdir(folder)) == sorted([SETTINGS_NAME, HISTORY_NAME]),
                  f"{name}: the data folder holds {sorted(os.listdir(folder))}")
            with open(os.path.join(folder, SETTINGS_NAME), "rb") as f:
                check(f.read() == DEFAULT_SETTINGS, f"{name}: the settings file is not the default one")
            check(os.stat(folder).st_mode & 0o777 == 0o700, f"{name}: the data folder is not the user's alone")
            made = files_under(top) - installed
            check(made == {os.path.relpath(os.path.join(folder, n), top) for n in (SETTINGS_NAME, HISTORY_NAME)},
                  f"{name}: files made: {sorted(made)}")
            check(os.listdir(work) == [], f"{name}: the working folder holds {os.listdir(work)}")

            # tirzelya-stats reads that history without being told where.
            shown = stats(os.path.join(prefix, "bin", "tirzelya-stats"), env, work)
            check(shown.returncode == 0, f"{name}: tirzelya-stats said {shown.stderr.decode()}")
            history = os.path.join(folder, HISTORY_NAME)
            check(shown.stdout.decode().startswith(f"История: {history}\n"), f"{name}: {shown.stdout.decode()}")
            for made_file in (SETTINGS_NAME, HISTORY_NAME):
                os.remove(os.path.join(folder, made_file))

        # Missing data folders: tirzelya-stats says where it looked and makes nothing.
        before = {folder for folder, _, _ in os.walk(top)}
        files_before = files_under(top)
        missing_rows = [
            ("XDG_DATA_HOME", {"XDG_DATA_HOME": os.path.join(top, "missing-data"), "HOME": home},
             os.path.join(top, "missing-data", APP_ID)),
            ("HOME", {"HOME": os.path.join(top, "missing-home")},
             os.path.join(top, "missing-home/.local/share", APP_ID)),
        ]
        for name, extra, folder in missing_rows:
            for prefix in (usr, local):
                for args in ((), ("--csv",)):
                    result = stats(os.path.join(prefix, "bin", "tirzelya-stats"), dict(BASE_ENV, **extra), work, *args)
                    message = result.stderr.decode()
                    check(result.returncode == 1 and "не найден" in message
                          and os.path.join(folder, HISTORY_NAME) in message,
                          f"missing {name}, {args}: status {result.returncode}, {message}")
        check({folder for folder, _, _ in os.walk(top)} == before, "tirzelya-stats made a folder")
        check(files_under(top) == files_before, "tirzelya-stats made a file")


if __name__ == "__main__":
    run(test)
