#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the site and tests the page in headless Chromium; screenshots land in build-site/screenshots/.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# The native engine checks the page's attack overlay.
if [ ! -x "$top/build/vossik" ]; then
    cmake -S "$top" -B "$top/build" >/dev/null
    cmake --build "$top/build" -j --target vossik >/dev/null
fi
"$top/scripts/build-site.sh"
cd "$top/web"
node --test --test-reporter=dot test/unit.test.mjs test/serve.test.mjs
echo "web unit tests passed"
node test/page.test.mjs "$top/build-site" "$top/build/vossik"
