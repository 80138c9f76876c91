#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build, tested under wine: cross-builds vossik.exe in build-win/
# and runs against it what the Linux build is checked with:
#   - every end-to-end session (tests/e2e) except the two that start the Linux
#     engine through polyglot: the same bytes and exit status as on Linux;
#   - the fixed-depth search signature at depths 8 and 10;
#   - short timed games through scripts/soak.py, one set pondering, every
#     move checked;
#   - a session at a terminal (scripts/console_session.py): wine gives the
#     engine a console there, whose input takes another path than a pipe's.
#
#   scripts/wine-test.sh [--exe FILE]     # another vossik.exe than build-win's
#
# Needs the Debian packages g++-mingw-w64-x86-64 and wine64, and GoogleTest
# for the end-to-end tests (built in build/). Takes about two minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

exe=
case "${1:-}" in
  --exe) exe=$(realpath "$2") ;;
  "") ;;
  *) echo "usage: $0 [--exe FILE]" >&2; exit 2 ;;
esac

jobs=$(nproc)
if [ -z "$exe" ]; then
  echo "== cross build (build-win/)"
  [ -f build-win/CMakeCache.txt ] ||
    cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
  cmake --build build-win -j"$jobs" --target vossik >/dev/null
  exe=$PWD/build-win/vossik.exe
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVOSSIK_TESTS=ON >/dev/null
cmake --build build -j"$jobs" --target vossik_e2e >/dev/null

source scripts/wine-env.sh
export VOSSIK_ENGINE=$exe

source scripts/engine-checks.sh
check_like_linux
check_play_like_linux

echo "== the Windows build passed"
