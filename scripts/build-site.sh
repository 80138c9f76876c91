#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the page into build-site/, one static folder: the bundled page, the
# board's styles and the WebAssembly engine's files (built here first).
#
#   scripts/build-site.sh
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/build-site"
"$top/scripts/build-wasm.sh" >/dev/null
cd "$top/web"
[ -x node_modules/.bin/esbuild ] || npm ci --no-audit --no-fund
rm -rf "$out"
mkdir -p "$out/engine"
# The engine's module stays a file of its own: it finds its worker and the
# .wasm beside itself.
node_modules/.bin/esbuild page/main.js --bundle --format=esm --target=es2020 --minify --sourcemap \
    --external:./engine/vossik-engine.js --outfile="$out/app.js" --log-level=warning
cp page/index.html page/style.css "$out/"
cp node_modules/chessground/assets/chessground.{base,brown,cburnett}.css "$out/"
cp engine/vossik-engine.js engine/vossik-worker.js engine/vossik.js engine/vossik.wasm "$out/engine/"
echo "built $out"
