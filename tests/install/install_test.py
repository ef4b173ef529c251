"""cmake --install into a temporary prefix: the program, the desktop entry,
the icons, the AppStream metadata, the manual pages and the licence land
where desktops and man look for them, and the freedesktop validators accept
what was installed."""

import configparser
import gzip
import os
import stat
import subprocess

from install_support import (APP_ID, DATA_FILES, check, files_under, install, license_text, png_size, run,
                             run_command, temporary_folder)


def test(build_dir, source_dir):
    with temporary_folder("tirzelya-install-") as prefix:
        install(build_dir, prefix)
        installed = files_under(prefix)
        check(DATA_FILES <= installed, f"missing: {sorted(DATA_FILES - installed)}")
        check({"bin/tirzelya", "bin/tirzelya-stats"} <= installed, "no bin/tirzelya or bin/tirzelya-stats")
        stray = sorted(p for p in installed - DATA_FILES if not p.startswith("bin/"))
        check(not stray, f"unexpected files: {stray}")
        for path in installed:
            mode = stat.S_IMODE(os.lstat(os.path.join(prefix, path)).st_mode)
            wanted = 0o755 if path.startswith("bin/") else 0o644
            check(mode == wanted, f"{path} has mode {mode:o}, not {wanted:o}")

        # The validators, as a distribution or software centre runs them.
        desktop = os.path.join(prefix, "share/applications", APP_ID + ".desktop")
        run_command(["desktop-file-validate", desktop])
        metainfo = os.path.join(prefix, "share/metainfo", APP_ID + ".metainfo.xml")
        result = run_command(["appstreamcli", "validate", "--no-net", "--pedantic", "--strict", metainfo])
        print(result.stdout)
        # The tree as a whole: the metadata's launchable, its desktop entry and the icon it names.
        print(run_command(["appstreamcli", "validate-tree", "--no-net", "--strict", prefix]).stdout)

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(desktop, encoding="utf-8")
        fields = entry["Desktop Entry"]
        check(fields.get("Name") == "Кварлонная тирзеля", f"Name={fields.get('Name')}")
        for key in ("GenericName", "GenericName[ru]", "Comment", "Comment[ru]"):
            check(fields.get(key), f"no {key}")
        check(fields.get("Icon") == APP_ID, f"Icon={fields.get('Icon')}")
        check(os.access(os.path.join(prefix, "bin", fields.get("Exec", "").split()[0]), os.X_OK),
              f"Exec={fields.get('Exec')} names no installed program")
        check("Game" in fields.get("Categories", "").split(";"), f"Categories={fields.get('Categories')}")
        check(fields.get("StartupNotify") == "true", f"StartupNotify={fields.get('StartupNotify')}")

        for path in installed:
            if path.endswith(".png"):
                size = int(path.split("/")[3].split("x")[0])
                check(png_size(os.path.join(prefix, path)) == (size, size), f"{path} is not {size}x{size}")

        with open(metainfo, encoding="utf-8") as f:
            metadata = f.read()
        for needed in ("<project_license>MIT</project_license>", '<release version="1.0.0"',
                       f'<launchable type="desktop-id">{APP_ID}.desktop</launchable>',
                       '<content_rating type="oars-', 'xml:lang="ru"', "<binary>tirzelya-stats</binary>"):
            check(needed in metadata, f"the metadata lacks {needed}")
        # The project has no web site: an address there would lead nowhere.
        check("://" not in metadata, "the metadata names an address")

        # The manual pages format without a warning and tell where the files are.
        for page in ("share/man/man6/tirzelya.6.gz", "share/man/ru/man6/tirzelya.6.gz",
                     "share/man/man6/tirzelya-stats.6.gz", "share/man/ru/man6/tirzelya-stats.6.gz"):
            shown = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", os.path.join(prefix, page)],
                                   capture_output=True, text=True, env=dict(os.environ, MANWIDTH="80"))
            check(shown.returncode == 0 and not shown.stderr.strip(), f"{page}: {shown.stderr}")
            with gzip.open(os.path.join(prefix, page)) as f:
                source = f.read().decode("utf-8")
            needed_words = ["История.txt", "XDG_DATA_HOME", ".B HOME", APP_ID, "iconv \\-f cp1251 \\-t utf\\-8", "MIT"]
            if "stats" in page:
                needed_words += ["\\-\\-csv", "\\-\\-version", "tirzelya (6)"]
            else:
                needed_words += ["Программа.ini", "F2", "F5", "share/applications", "tirzelya\\-stats (6)", "\\-\\-help",
                                 "\\-\\-version"]
                # The statistics window reads the history back; the page says so.
                check("(F3)" in source and "never reads" not in source and "игра его не читает" not in source,
                      f"{page} does not say that the statistics window reads the history")
            for needed in needed_words:
                check(needed in source, f"{page} does not mention {needed}")

        with open(os.path.join(prefix, "share/doc/tirzelya/copyright"), encoding="utf-8") as f:
            copyright_words = " ".join(line.strip() for line in f if line.strip() != ".")
        check(license_text(source_dir) in " ".join(copyright_words.split()),
              "the copyright file does not hold the LICENSE's text")


if __name__ == "__main__":
    run(test)
