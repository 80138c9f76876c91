#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release engine and starts it. Build messages go to standard
# error so that standard output carries only what the engine prints.
#
# GoogleTest is needed only for the tests: on a machine without it the first
# build leaves the tests out, so the engine still builds and starts
# (scripts/test.sh turns them back on).
set -euo pipefail
cd "$(dirname "$0")/.."

configure=(-S . -B build -DCMAKE_BUILD_TYPE=Release)
if [ ! -f build/CMakeCache.txt ] && [ ! -f /usr/include/gtest/gtest.h ] &&
   [ ! -f /usr/local/include/gtest/gtest.h ]; then
  echo "GoogleTest not found: building the engine without its tests" >&2
  configure+=(-DVOSSIK_TESTS=OFF)
fi
cmake "${configure[@]}" >&2
cmake --build build -j"$(nproc)" --target vossik >&2
exec build/vossik
