#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The WebAssembly engine, tested against what the Linux build is checked with:
#   - it is built (scripts/build-wasm.sh);
#   - every end-to-end session (tests/e2e) through `node web/engine/vossik.mjs`,
#     except the two that start the Linux engine through polyglot: the same
#     bytes and exit status as on Linux, the command line (--help, --version)
#     included;
#   - the fixed-depth search signature at depths 8 and 10;
#   - a UCI dialogue with the engine in headless Chromium, on a page served by
#     web/serve.mjs (web/test/engine-dialogue.mjs): Linux's bytes once the
#     clock's fields are masked, and exit status 0 after quit.
#   - what a page gets from createEngine() beyond the bytes: held lines for
#     the first subscriber, unsubscribing, the exit status, terminate()
#     (web/test/engine-api.mjs), and what a script under node gets from it
#     with no options, the package imported by its name (engine-node.mjs).
#
#   scripts/wasm-test.sh
#
# Needs emscripten, node and chromium, GoogleTest for the end-to-end tests
# (built in build/), and puppeteer-core from web/package-lock.json (`npm ci`
# in web/, run here when it is missing). Takes about two minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== wasm build (build-wasm/)"
scripts/build-wasm.sh >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVOSSIK_TESTS=ON >/dev/null
cmake --build build -j"$jobs" --target vossik vossik_e2e >/dev/null

export VOSSIK_RUNNER VOSSIK_ENGINE=$PWD/web/engine/vossik.mjs
VOSSIK_RUNNER=$(command -v node)

source scripts/engine-checks.sh
check_like_linux

echo "== a UCI dialogue in headless Chromium"
[ -d web/node_modules/puppeteer-core ] || (cd web && npm ci --no-audit --no-fund)
node web/test/engine-dialogue.mjs
node web/test/engine-api.mjs
node web/test/engine-node.mjs

echo "== the WebAssembly engine passed"
