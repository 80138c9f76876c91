#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs every test: a release build with the unit and end-to-end
# tests, then the same suite built with the address and undefined-behaviour
# sanitizers; last, the README's start and install commands (the README and
# doc/ installed beside it).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== release build (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVOSSIK_TESTS=ON
cmake --build build -j"$jobs"
# Games through polyglot keep real clocks: they run on their own, after the rest.
ctest --test-dir build --output-on-failure -j"$jobs" -E Polyglot
ctest --test-dir build --output-on-failure -R Polyglot

echo "== sanitizer build (build-asan/)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVOSSIK_SANITIZE=ON -DVOSSIK_TESTS=ON
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== start and install, as the README shows them"
# scripts/run.sh prints only the engine's own output on standard output, and
# the installed engine answers in the same way.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
started=$(printf 'quit\n' | scripts/run.sh 2>/dev/null)
cmake --install build --prefix "$prefix"
installed=$(printf 'quit\n' | "$prefix/bin/vossik")
[ "${started##*$'\n'}" = Bye ] || { echo "scripts/run.sh did not answer quit with Bye" >&2; exit 1; }
[ "$installed" = "$started" ] || { echo "the installed engine answers differently" >&2; exit 1; }
for f in share/man/man6/vossik.6.gz share/doc/vossik/README.md share/doc/vossik/CHANGELOG.md share/doc/vossik/COPYING \
  $(cd doc && find . -type f \( -name '*.md' -o -name '*.png' -o -name '*.jpg' -o -name '*.svg' \) |
    sed 's,^\./,share/doc/vossik/doc/,'); do
  [ -f "$prefix/$f" ] || { echo "cmake --install did not install $f" >&2; exit 1; }
done

echo "== all tests passed"
