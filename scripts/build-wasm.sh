#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The WebAssembly engine: a release build with emscripten (emcmake cmake) in
# build-wasm/, giving build-wasm/vossik.js (the loader) and vossik.wasm, which
# are copied into web/engine/ beside the hosts that run them (with COPYING,
# for the npm package made there, and emscripten-LICENSE.txt, the notices of
# what emscripten builds into the two files).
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

# What emscripten links in with these options: its JavaScript runtime in
# vossik.js; in vossik.wasm its own system code, musl (printf, strings,
# strtol), dlmalloc, and parts of LLVM's libc++, libc++abi and compiler-rt.
# emscripten's licences (MIT or NCSA) and musl's (MIT) ask a binary to carry
# their notices: they come from Debian's copyright file and musl's COPYRIGHT.
copyright=/usr/share/doc/emscripten/copyright
musl=/usr/share/emscripten/system/lib/libc/musl/COPYRIGHT
# The paragraph of the copyright file that starts with $1 (\n for a new line).
paragraph() {
  awk -v head="$1" 'BEGIN { RS = "" } index($0, head) == 1 { print; found = 1; exit } END { exit !found }' "$copyright" ||
    { echo "$copyright has no paragraph starting ${1//\\n/ }" >&2; exit 1; }
}
[ -f "$musl" ] || { echo "$musl not found: the notice of the C library is missing" >&2; exit 1; }
emscripten_files=$(paragraph 'Files:\n *\n')
mit=$(paragraph 'License: Expat\n')
ncsa=$(paragraph 'License: NCSA~Mozilla\n')
emscripten_version=$(cat /usr/share/emscripten/emscripten-version.txt)
package_version=$(dpkg-query -W -f='${Version}' emscripten)
cat >web/engine/emscripten-LICENSE.txt <<EOF
vossik.js and vossik.wasm are built with emscripten $emscripten_version (Debian's package
$package_version), which puts into them:

  - in vossik.js, emscripten's JavaScript runtime, and in vossik.wasm its own
    system code: under the MIT licence or the University of Illinois/NCSA Open
    Source License, at your choice (1 below);
  - in vossik.wasm, the C library musl: under the MIT licence (2 below);
  - in vossik.wasm, dlmalloc, the memory allocator: in the public domain (CC0);
  - in vossik.wasm, parts of LLVM's libc++, libc++abi and compiler-rt: under the
    Apache License 2.0 with LLVM Exceptions, which asks no notice for code
    compiled into a program.

emscripten's source: https://github.com/emscripten-core/emscripten


1. emscripten, from the copyright file of Debian's package ($copyright),
   which has the texts of the two licences in place of the LICENSE file

$emscripten_files

$mit

$ncsa


2. musl, its COPYRIGHT file ($musl)

$(cat "$musl")
EOF
ls -l web/engine/vossik.js web/engine/vossik.wasm web/engine/emscripten-LICENSE.txt
