#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The WebAssembly engine: a release build with emscripten (emcmake cmake) in
# build-wasm/, giving build-wasm/vossik.js (the loader) and vossik.wasm, which
# are copied into web/engine/ beside the hosts that run them (with COPYING,
# for the npm package made there).
#
#   scripts/build-wasm.sh
#
# Needs the Debian package emscripten (and node). The build is always a
# release build: with the debug checks the engine is about 30 times slower,
# and the script fails if one of them is found in the .wasm.
set -euo pipefail
cd "$(dirname "$0")/.."

# NodeSource's node does not look in Debian's module folder, where the tools
# that emscripten runs under node find their modules.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
command -v emcmake >/dev/null || { echo "emcmake not found: install the Debian package emscripten" >&2; exit 2; }

# emcmake reports its command line; only a failure's messages are shown.
if ! out=$(emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release -DVOSSIK_TESTS=OFF -DVOSSIK_BENCH=OFF 2>&1); then
  printf '%s\n' "$out" >&2
  exit 1
fi
cmake --build build-wasm -j"$(nproc)" --target vossik >/dev/null
# An assertion's text is in the .wasm only when the checks were compiled in.
if grep -aq 'board_consistent()' build-wasm/vossik.wasm; then
  echo "build-wasm/vossik.wasm holds the debug checks: it must be built with -DNDEBUG" >&2
  exit 1
fi
cp build-wasm/vossik.js build-wasm/vossik.wasm COPYING web/engine/
ls -l web/engine/vossik.js web/engine/vossik.wasm
