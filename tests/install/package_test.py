"""cpack -G DEB: one package with its library dependencies found by
dpkg-shlibdeps, the program stripped in /usr/games, the desktop entry,
icons, metadata, manual pages, copyright and changelog, all owned by root
with the usual modes; lintian reports no error."""

import gzip
import os
import shutil
import subprocess

from install_support import (APP_ID, DATA_FILES, check, install_manifest_kept, license_text, run, run_command,
                             temporary_folder)


def entries(deb):
    """{path: (mode text, owner)} from dpkg-deb --contents."""
    listing = {}
    for line in run_command(["dpkg-deb", "--contents", deb]).stdout.splitlines():
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        listing[path.removeprefix("./").rstrip("/")] = (mode, owner)
    return listing


def test(build_dir, source_dir):
    with temporary_folder("tirzelya-package-") as out:
        with install_manifest_kept(build_dir):
            run_command(["cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-G", "DEB", "-B", out])
        debs = [name for name in os.listdir(out) if name.endswith(".deb")]
        check(len(debs) == 1 and debs[0].startswith("tirzelya_1.0.0-1_"), f"packages made: {debs}")
        deb = os.path.join(out, debs[0])

        fields = {}
        for field in ("Package", "Version", "Section", "Priority", "Maintainer", "Depends", "Recommends",
                      "Homepage", "Description"):
            fields[field] = run_command(["dpkg-deb", "--field", deb, field]).stdout.strip()
        check(fields["Package"] == "tirzelya" and fields["Version"] == "1.0.0-1", f"{fields}")
        check(fields["Section"] == "games" and fields["Priority"] == "optional", f"{fields}")
        check("<" in fields["Maintainer"] and fields["Maintainer"].endswith(">"), f"Maintainer: {fields['Maintainer']}")
        depends = [d.split()[0] for d in fields["Depends"].split(", ")]
        for library in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6"):
            check(library in depends, f"Depends lacks {library}: {fields['Depends']}")
        recommends = [d.split()[0] for d in fields["Recommends"].split(", ")]
        check(recommends == ["qt6-wayland", "qt6-translations-l10n"], f"Recommends: {fields['Recommends']}")
        # The project has no web site to name.
        check(fields["Homepage"] == "", f"Homepage: {fields['Homepage']}")
        check(len(fields["Description"].splitlines()) > 2, "no long description")

        listing = entries(deb)
        files = {path for path, (mode, _) in listing.items() if not mode.startswith("d")}
        wanted = {"usr/" + p for p in DATA_FILES} | {"usr/games/tirzelya"}
        check(wanted <= files, f"missing: {sorted(wanted - files)}")
        stray = sorted(p for p in files - wanted if not p.startswith("usr/games/"))
        check(not stray, f"unexpected files: {stray}")
        for path, (mode, owner) in sorted(listing.items()):
            if mode.startswith("d"):
                wanted_mode = "drwxr-xr-x"
            elif path.startswith("usr/games/"):
                wanted_mode = "-rwxr-xr-x"
            else:
                wanted_mode = "-rw-r--r--"
            check((mode, owner) == (wanted_mode, "root/root"), f"{path}: {mode} {owner}")

        unpacked = os.path.join(out, "unpacked")
        run_command(["dpkg-deb", "--extract", deb, unpacked])
        described = run_command(["file", "-b", os.path.join(unpacked, "usr/games/tirzelya")]).stdout
        check("ELF" in described and ", stripped" in described, f"the program is {described}")
        with open(os.path.join(unpacked, "usr/share/doc/tirzelya/copyright"), encoding="utf-8") as f:
            copyright_text = f.read()
        check(copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"),
              "the copyright file is not machine-readable")
        words = " ".join(" ".join(line.strip() for line in copyright_text.splitlines() if line.strip() != ".").split())
        check(license_text(source_dir) in words, "the copyright file does not hold the LICENSE's text")
        with open(os.path.join(unpacked, "usr/share/metainfo", APP_ID + ".metainfo.xml"), encoding="utf-8") as f:
            check("<project_license>MIT</project_license>" in f.read(), "the metadata names no MIT licence")
        changelog = os.path.join(out, "changelog")
        with gzip.open(os.path.join(unpacked, "usr/share/doc/tirzelya/changelog.Debian.gz")) as f, \
                open(changelog, "wb") as plain:
            plain.write(f.read())
        parsed = run_command(["dpkg-parsechangelog", "-l", changelog, "-S", "Version"]).stdout.strip()
        check(parsed == fields["Version"], f"the changelog's version is {parsed}")
        shutil.rmtree(unpacked)

        # Lintian's own verdict: errors fail; the rest is shown.
        verdict = subprocess.run(["lintian", "--pedantic", "--display-info", deb], capture_output=True, text=True)
        print(verdict.stdout + verdict.stderr)
        errors = [line for line in verdict.stdout.splitlines() if line.startswith("E:")]
        check(not errors and verdict.returncode == 0, "lintian reports errors:\n" + "\n".join(errors))


if __name__ == "__main__":
    run(test)
