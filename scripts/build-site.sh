#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the page into build-site/ (or OUT), one static folder that any static
# host serves as it is: the bundled page, the board's styles, the WebAssembly
# engine's files (built here first), the manifest and icons, the service
# worker with the release's list of files, the licences and notices, the
# source and a README.txt on hosting it.
#
#   scripts/build-site.sh [--version V] [OUT]    # V: the engine's version by default
#
# Needs rsvg-convert (Debian's librsvg2-bin) for the PNG icons.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/build-site"
version=$(sed -n 's/^project(vossik VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
while [ $# -gt 0 ]; do
    case "$1" in
        --version) version=$2; shift 2 ;;
        *) out=$(realpath -m "$1"); shift ;;
    esac
done
command -v rsvg-convert >/dev/null || { echo "rsvg-convert not found: install the Debian package librsvg2-bin" >&2; exit 2; }
"$top/scripts/build-wasm.sh" >/dev/null
cd "$top/web"
[ -x node_modules/.bin/esbuild ] || npm ci --no-audit --no-fund
rm -rf "$out"
mkdir -p "$out/engine" "$out/licences"
# The engine's module stays a file of its own: it finds its worker and the
# .wasm beside itself.
node_modules/.bin/esbuild page/main.js --bundle --format=esm --target=es2020 --minify --sourcemap \
    --external:./engine/vossik-engine.js --outfile="$out/app.js" --log-level=warning
sed "s/@VERSION@/$version/g" page/index.html >"$out/index.html"
cp page/style.css page/manifest.webmanifest page/icon.svg "$out/"
for size in 180 192 512; do rsvg-convert -w "$size" -h "$size" page/icon.svg -o "$out/icon-$size.png"; done
cp node_modules/chessground/assets/chessground.{base,brown,cburnett}.css "$out/"
cp engine/vossik-engine.js engine/vossik-worker.js engine/vossik.js engine/vossik.wasm "$out/engine/"
cp ../COPYING "$out/COPYING.txt"
cp node_modules/chessground/LICENSE "$out/licences/chessground-LICENSE.txt"
cp node_modules/chess.js/LICENSE "$out/licences/chess.js-LICENSE.txt"
cp engine/emscripten-LICENSE.txt "$out/licences/"
# Each library's name, version, author, licence and source, from its package.json.
node -e 'for (const name of process.argv.slice(1)) {
    const p = require(`./node_modules/${name}/package.json`);
    const source = typeof p.repository === "string" ? p.repository : p.repository.url;
    console.log(`${p.name} ${p.version}, by ${p.author}, under ${p.license} (${p.name}-LICENSE.txt); its source: ${source}`);
}' chessground chess.js >"$out/licences/README.txt"
echo "emscripten's runtime (MIT or NCSA) and the C library musl (MIT), built into engine/vossik.js and vossik.wasm" \
    "(emscripten-LICENSE.txt); their source: https://github.com/emscripten-core/emscripten" >>"$out/licences/README.txt"
# The source the page is built from, which its About line links to.
source="$out/vossik-$version-source.tar.gz"
git -C "$top" archive --format=tar.gz --prefix="vossik-$version/" -o "$source" HEAD 2>/dev/null ||
    tar czf "$source" -C "$top/.." --exclude='build*' --exclude=dist --exclude=node_modules --exclude=.git \
        --transform "s,^$(basename "$top"),vossik-$version," "$(basename "$top")"
cat >"$out/README.txt" <<EOF
Vossik $version: the chess engine's page, to play it and analyse with it in a browser.

To put it on a site of your own, copy this folder, as it is, to any static web host (a
project's pages site, a folder on a web server, an object store). It needs no server code and
no special configuration, only one of these:

  - HTTPS, or http://localhost, http://127.0.0.1 on your own computer: the page's service
    worker (vossik-service-worker.js) then gives it the cross-origin isolation that the engine
    needs; at the first visit the page reloads itself once for it;
  - or a server that sends Cross-Origin-Opener-Policy: same-origin and
    Cross-Origin-Embedder-Policy: require-corp with every file.

.wasm files must be served as application/wasm (most servers do). To try it on this computer:

    python3 -m http.server 8000      # in this folder; then open http://localhost:8000/

Opened as a file (file://) the page cannot run its engine. After the first visit the browser
keeps the whole page, so it starts with no network. A new version put in the same place is
fetched at the next visit and starts once every page of the old one has been closed, so no
page mixes the files of two versions. Browsers offer to install it as an app.

Vossik is free software under the GNU General Public License, version 3 or later (COPYING.txt);
its source is vossik-$version-source.tar.gz. The page uses chessground (GPL-3.0-or-later) and
chess.js (BSD-2-Clause), bundled in app.js, and its engine (engine/vossik.js and vossik.wasm)
holds emscripten's runtime (MIT or NCSA) and the C library musl (MIT); their notices and
licences are in licences/.
EOF
# The service worker: the release (the version and a digest of its files) and
# the list of the files it keeps for offline use, then the worker itself.
node - "$out" "$version" "$top/web/engine/vossik-service-worker.js" <<'EOF'
const {createHash} = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const [out, version, source] = process.argv.slice(2);
const walk = (dir) => fs.readdirSync(dir, {withFileTypes: true}).flatMap((e) =>
    e.isDirectory() ? walk(path.join(dir, e.name)) : [path.relative(out, path.join(dir, e.name))]);
const files = walk(out).filter((f) => !f.endsWith('.map') && !f.endsWith('-source.tar.gz')).sort();
const digest = createHash('sha256');
for (const f of files) digest.update(f + '\0').update(fs.readFileSync(path.join(out, f)));
const release = `${version}-${digest.digest('hex').slice(0, 12)}`;
const worker = fs.readFileSync(source, 'utf8');
fs.writeFileSync(path.join(out, 'vossik-service-worker.js'),
    `self.vossikRelease = ${JSON.stringify(release)};\nself.vossikFiles = ${JSON.stringify(['./', ...files])};\n${worker}`);
EOF
echo "built $out"
