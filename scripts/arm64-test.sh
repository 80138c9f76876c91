#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The arm64 (aarch64) Linux build, tested under qemu-user: cross-builds the
# engine in build-arm64/ with Debian's aarch64 g++ (cmake/aarch64-linux-gnu.cmake)
# and runs it through qemu-aarch64 with the cross C library, checking
#   - the unit tests, cross-built in build-arm64-tests/ against GoogleTest
#     built from Debian's sources (/usr/src/googletest), all but the one that
#     starts the test program again (qemu-user does not follow that exec);
#   - every end-to-end session (tests/e2e) except the two that start the Linux
#     engine through polyglot: the same bytes and exit status as on x86-64;
#   - the fixed-depth search signature at depths 8 and 10, the same node
#     counts as on x86-64;
#   - short timed games through scripts/soak.py, one set pondering;
#   - a session at a terminal (scripts/console_session.py).
#
#   scripts/arm64-test.sh
#
# Needs the Debian packages g++-aarch64-linux-gnu, libc6-dev-arm64-cross and
# qemu-user, and GoogleTest (libgtest-dev, also for build/'s end-to-end
# tests). Takes two to three minutes. Under qemu the engine's speed
# says nothing of a real board's: its node counts are what is compared.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
toolchain=$PWD/cmake/aarch64-linux-gnu.cmake
sysroot=/usr/aarch64-linux-gnu

qemu=$(command -v qemu-aarch64 || true)
[ -n "$qemu" ] || { echo "qemu-aarch64 not found: install the Debian package qemu-user" >&2; exit 2; }
[ -e "$sysroot/lib/ld-linux-aarch64.so.1" ] ||
  { echo "no aarch64 C library in $sysroot: install the Debian package libc6-dev-arm64-cross" >&2; exit 2; }
# qemu-aarch64 finds the cross C library's loader and libraries there, and
# runs everything on a model of the Raspberry Pi 3's Cortex-A53, of the base
# ARMv8-A set: an instruction of a later set would stop the program.
export QEMU_LD_PREFIX=$sysroot QEMU_CPU=cortex-a53

echo "== cross build (build-arm64/)"
[ -f build-arm64/CMakeCache.txt ] ||
  cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
cmake --build build-arm64 -j"$jobs" --target vossik >/dev/null
file_of=$(od -An -tx1 -j18 -N2 build-arm64/vossik | tr -d ' ')
[ "$file_of" = b700 ] || { echo "build-arm64/vossik is not an aarch64 program" >&2; exit 1; }

echo "== unit tests under qemu (build-arm64-tests/)"
gtest=build-arm64-tests/googletest
if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$gtest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PWD/$gtest/install" >/dev/null
  cmake --build "$gtest" -j"$jobs" >/dev/null
  cmake --install "$gtest" >/dev/null
fi
cmake -S . -B build-arm64-tests -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVOSSIK_TESTS=ON -DVOSSIK_BENCH=OFF \
  -DGTest_DIR="$PWD/$gtest/install/lib/cmake/GTest" >/dev/null
cmake --build build-arm64-tests -j"$jobs" --target vossik_tests >/dev/null
"$qemu" build-arm64-tests/tests/vossik_tests --gtest_brief=1 \
  --gtest_filter='-ResetEngine.SessionAfterResetsPrintsWhatAFreshProcessPrints'

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVOSSIK_TESTS=ON >/dev/null
cmake --build build -j"$jobs" --target vossik_e2e >/dev/null
export VOSSIK_RUNNER=$qemu VOSSIK_ENGINE=$PWD/build-arm64/vossik
source scripts/engine-checks.sh
check_sessions_like_linux

# The bench gives each position 10 s of the engine's clock, and under qemu the
# deepest position at depth 10 takes some 8 s here: the signature runs with a
# clock five times slower (tests/support/slow_clock.cpp), so that a slower
# machine searches the same tree too.
aarch64-linux-gnu-g++ -O2 -Wall -Wextra -Werror -shared -fPIC -o build-arm64/slow_clock.so \
  tests/support/slow_clock.cpp -ldl
QEMU_SET_ENV=LD_PRELOAD=$PWD/build-arm64/slow_clock.so check_signature_like_linux
check_play_like_linux

echo "== the arm64 build passed"
