"""make clean empties the build folders it is given but leaves every
settings and history file in them, byte for byte; a folder without them
goes entirely, and a folder that looks like a source tree is refused."""

import os
import subprocess

from install_support import check, files_under, run, temporary_folder

SETTINGS = "Программа.ini"
HISTORY = "История.txt"

KEPT = {
    SETTINGS: "dlinax=700\r\n".encode("cp1251"),
    HISTORY: "Игрок :> 01.02.2024 10:15:07\r\n".encode("cp1251"),
    # A copy of the program run from a folder of its own inside the build.
    f"tests/copy/{HISTORY}": "   Победа! 287 миллисекунд!\r\n".encode("cp1251"),
}
BUILT = ["CMakeCache.txt", "tirzelya", "app/CMakeFiles/main.cpp.o", "tests/copy/tirzelya",
         "data/man/tirzelya.6.gz", ".hidden", "empty/"]


def fill(folder, files):
    for path, data in files.items():
        full = os.path.join(folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if path.endswith("/"):
            os.makedirs(full, exist_ok=True)
            continue
        with open(full, "wb") as f:
            f.write(data)


def make_clean(source_dir, build, sanitize, fuzz):
    # Not the settings of a make that runs this test (make test BUILD_DIR=...).
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    return subprocess.run(["make", "-s", "-C", source_dir, "clean", f"BUILD_DIR={build}",
                           f"SANITIZE_DIR={sanitize}", f"FUZZ_DIR={fuzz}"], capture_output=True, text=True, env=env)


def test(source_dir):
    with temporary_folder("tirzelya-clean-") as top:
        build, sanitize, fuzz = (os.path.join(top, name) for name in ("build", "build-sanitize", "build-fuzz"))
        fill(build, {**KEPT, **{path: b"x" for path in BUILT}})
        outside = os.path.join(top, "elsewhere.txt")
        with open(outside, "wb") as f:
            f.write(b"not the build's")
        os.symlink(outside, os.path.join(build, "link"))
        fill(sanitize, {path: b"x" for path in BUILT})

        result = make_clean(source_dir, build, sanitize, fuzz)
        check(result.returncode == 0, f"make clean ended with {result.returncode}: {result.stderr}")
        check(files_under(build) == set(KEPT), f"the build folder holds {sorted(files_under(build))}")
        for path, data in KEPT.items():
            with open(os.path.join(build, path), "rb") as f:
                check(f.read() == data, f"{path} changed")
        check(sorted(os.listdir(build)) == sorted([SETTINGS, HISTORY, "tests"]), f"{os.listdir(build)}")
        check(not os.path.exists(sanitize), "a build folder without the game's files was left")
        with open(outside, "rb") as f:
            check(f.read() == b"not the build's", "a file a link pointed to changed")

        # Again on what is left: nothing more goes.
        check(make_clean(source_dir, build, sanitize, fuzz).returncode == 0, "a second make clean failed")
        check(files_under(build) == set(KEPT), f"the build folder holds {sorted(files_under(build))}")

        # A slip that names the sources as the build folder deletes nothing.
        sources = os.path.join(top, "sources")
        fill(sources, {"CMakeLists.txt": b"project(x)\n", "main.cpp": b"int main() {}\n"})
        result = make_clean(source_dir, sources, sanitize, fuzz)
        check(result.returncode != 0, "make clean accepted a source folder")
        check(files_under(sources) == {"CMakeLists.txt", "main.cpp"}, "make clean deleted from a source folder")


if __name__ == "__main__":
    run(test)
