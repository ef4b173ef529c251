#!/usr/bin/env bash
# The packagers' build, as the README gives it: configured without the tests
# and the benchmarks, in a folder of its own where GoogleTest and Qt Test
# cannot be found, built and installed into a staging folder. So a need of
# the tests that creeps into the program's build fails here. Plain flags
# (CMAKE_BUILD_TYPE=None, as Debian's packaging passes it): no optimising and
# no debug information, the cheapest build that proves it.
#
#   packager_build_test.sh SOURCE_DIR FOLDER GENERATOR
set -euo pipefail
source_dir=$1
build=$2
generator=$3
# Not the job server of a make that runs the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL

cmake -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=None \
    -DBUILD_TESTING=OFF -DTIRZELYA_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games
cmake --build "$build" -j "$(nproc)"
staging=$build/staging
rm -rf "$staging"
DESTDIR=$staging cmake --install "$build" >/dev/null
for program in tirzelya tirzelya-stats; do
    [ -x "$staging/usr/games/$program" ] || {
        echo "the install has no $program in /usr/games"
        exit 1
    }
done
