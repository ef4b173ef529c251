"""Fails on a name that breaks the naming rules of .clang-tidy, in every C
and C++ source file of ours and the headers of ours they include, and on a
source file of ours the build does not compile (so that none goes
unchecked). clang-tidy reads how each file is compiled from the build's
compile_commands.json, less GCC's precompiled headers, which clang cannot
read; so it needs the build configured, not built.

    naming_test.py SOURCE_DIR BUILD_DIR [--jobs N] [--leave-out FOLDER]... [FILE...]

--leave-out names a folder of ours this build does not configure (bench/
without TIRZELYA_BENCH); FILE checks only those files.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

SOURCE_SUFFIXES = (".cpp", ".c")

# A diagnostic's first line: file:line:column: error: text [check].
DIAGNOSTIC = re.compile(r"^([^\s:][^:\n]*):(\d+):(\d+): (?:error|warning): (.*)$", re.M)


def without_precompiled_headers(args):
    """The compiler's arguments less CMake's `-include .../cmake_pch.hxx`."""
    out = []
    skip = False
    for index, arg in enumerate(args):
        if skip:
            skip = False
        elif arg == "-include" and index + 1 < len(args) and args[index + 1].endswith("cmake_pch.hxx"):
            skip = True
        elif arg != "-Winvalid-pch":
            out.append(arg)
    return out


def our_sources(source_dir):
    """Absolute paths of our C and C++ sources, as scripts/cpp-sources.sh lists them."""
    listing = subprocess.run(["bash", os.path.join(source_dir, "scripts", "cpp-sources.sh"), source_dir],
                             capture_output=True, check=True).stdout.decode()
    return {os.path.join(source_dir, name) for name in listing.split("\0") if name.endswith(SOURCE_SUFFIXES)}


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("source_dir")
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--leave-out", action="append", default=[])
    parser.add_argument("files", nargs="*")
    options = parser.parse_args(argv[1:])
    source_dir = os.path.realpath(options.source_dir)
    build_dir = os.path.realpath(options.build_dir)
    jobs = options.jobs
    wanted = {os.path.realpath(path) for path in options.files} or our_sources(source_dir)
    for folder in options.leave_out:
        print(f"{folder}/ is not configured in this build, so not checked")
        wanted = {path for path in wanted if not path.startswith(os.path.join(source_dir, folder) + os.sep)}
    clang_tidy = shutil.which("clang-tidy")
    if not clang_tidy:
        print("clang-tidy is missing (scripts/debian-packages-tests.txt)")
        return 1

    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        database = json.load(f)
    # One entry a file: a source built into several targets is checked once.
    entries = {}
    for entry in database:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if path in wanted and path not in entries:
            args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            entries[path] = {"directory": entry["directory"], "file": path,
                             "arguments": without_precompiled_headers(args)}

    missing = sorted(wanted - set(entries))
    if missing:
        print("Compiled by no target of this build, so not checked:")
        print("\n".join("  " + os.path.relpath(path, source_dir) for path in missing))
        return 1

    with tempfile.TemporaryDirectory() as database_dir:
        with open(os.path.join(database_dir, "compile_commands.json"), "w", encoding="utf-8") as f:
            json.dump(list(entries.values()), f)

        def check(path):
            return subprocess.run([clang_tidy, "--quiet", "-p", database_dir, path],
                                  capture_output=True, text=True, cwd=source_dir)

        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            results = list(zip(entries, pool.map(check, entries)))

    # A header's names are reported by every file that includes it: once here.
    faults = {}
    failed = []
    for path, result in results:
        found = False
        for match in DIAGNOSTIC.finditer(result.stdout):
            found = True
            where = os.path.relpath(os.path.realpath(match.group(1)), source_dir)
            faults.setdefault((where, int(match.group(2)), int(match.group(3))), match.group(4))
        if result.returncode != 0 and not found:
            failed.append((path, result.stdout + result.stderr))

    for (path, line, column), text in sorted(faults.items()):
        print(f"{path}:{line}:{column}: {text}")
    for path, output in failed:
        print(f"clang-tidy failed on {os.path.relpath(path, source_dir)}:\n{output}")
    print(f"{len(entries)} files checked, {len(faults)} names to fix")
    return 1 if faults or failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
