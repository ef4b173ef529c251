"""The packagers' build, as the README gives it: configured without the tests
and the benchmarks, in a folder of its own where GoogleTest and Qt Test
cannot be found, built and installed into a staging folder, which then holds
what an install holds. So a need of the tests that creeps into the program's
build fails here. Plain flags (CMAKE_BUILD_TYPE=None, as Debian's packaging
passes it): no optimising and no debug information, the cheapest build that
proves it. The folder is kept, so the next run builds only what changed.

    packager_build_test.py SOURCE_DIR FOLDER GENERATOR
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "install"))

from install_support import DATA_FILES, check, files_under, run, run_command  # noqa: E402


def test(source_dir, build, generator):
    # Not the job server of a make that runs the tests.
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    run_command(["cmake", "-S", source_dir, "-B", build, "-G", generator, "-DCMAKE_BUILD_TYPE=None",
                 "-DBUILD_TESTING=OFF", "-DTIRZELYA_BENCH=OFF",
                 "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON",
                 "-DCMAKE_INSTALL_PREFIX=/usr", "-DCMAKE_INSTALL_BINDIR=games"], env=env)
    run_command(["cmake", "--build", build, "-j", str(os.cpu_count())], env=env)
    staging = os.path.join(build, "staging")
    shutil.rmtree(staging, ignore_errors=True)
    run_command(["cmake", "--install", build], env=dict(env, DESTDIR=staging))
    installed = files_under(os.path.join(staging, "usr"))
    wanted = DATA_FILES | {"games/tirzelya", "games/tirzelya-stats"}
    check(installed == wanted,
          f"missing: {sorted(wanted - installed)}, unexpected: {sorted(installed - wanted)}")


if __name__ == "__main__":
    run(test)
