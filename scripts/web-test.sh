#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the site, type-checks the page and runs its unit tests, then tests it in headless Chromium;
# screenshots land in build-site/screenshots/, the engine lines it sent in build-site/engine-commands.txt.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# The native engine checks the page's attack overlay.
if [ ! -x "$top/build/vossik" ]; then
    cmake -S "$top" -B "$top/build" >/dev/null
    cmake --build "$top/build" -j --target vossik >/dev/null
fi
"$top/scripts/build-site.sh"
cd "$top/web"
[ -x node_modules/.bin/tsc ] || npm ci --no-audit --no-fund
node_modules/.bin/tsc -p tsconfig.json
echo "web type check passed"
node --test --test-reporter=dot test/unit.test.mjs test/serve.test.mjs test/game.test.mjs test/engine.test.mjs test/level.test.mjs test/variations.test.mjs test/review.test.mjs test/unavailable.test.mjs
echo "web unit tests passed"
node test/page.test.mjs "$top/build-site" "$top/build/vossik"
# The site on a plain static server: isolated by its service worker, offline, updated, refused.
node test/site.mjs "$top/build-site"
