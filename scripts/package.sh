#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Release archives in dist/, made by CPack and npm pack:
#   vossik-<version>-linux-x86_64.tar.gz   the engine, vossik.6, README.md, doc/, CHANGELOG.md and COPYING in one folder
#   vossik_<version>-1_amd64.deb           /usr/games/vossik, vossik(6), README with doc/, changelogs, copyright
#   vossik-<version>-windows-x86_64.zip    vossik.exe, README.md, doc/, CHANGELOG.md, COPYING.txt and the MinGW-w64
#                                          runtime's notice COPYING.MinGW-w64-runtime.txt in one folder
#   vossik-wasm-<version>.tgz              the npm package of the WebAssembly engine (npm pack in web/engine/),
#                                          with the notices of what emscripten built into it, emscripten-LICENSE.txt
#   vossik-<version>-linux-aarch64.tar.gz  as the x86-64 tarball and package, for arm64 Linux (the Raspberry
#   vossik_<version>-1_arm64.deb           Pi under a 64-bit system, ARM servers), cross-built in build-arm64/
#   vossik-site-<version>.zip              the page as a static site (scripts/build-site.sh), for any host
# from a release build without tests (build-pkg/), the cross build
# (build-win/) and the WebAssembly build (build-wasm/, scripts/build-wasm.sh).
# Then it checks what each holds, runs lintian on the Debian package (any
# error or warning that its overrides do not cover fails), and unpacks the
# archives and checks that each engine answers uci with uciok, vossik.exe
# under wine (skipped when wine64 is not installed) and the npm package's
# under node. Needs g++-mingw-w64-x86-64, dpkg-dev for the package's
# dependency list, lintian (skipped with a message when it is missing), and
# emscripten and node (with npm).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DVOSSIK_TESTS=OFF -DVOSSIK_BENCH=OFF >/dev/null
cmake --build build-pkg -j"$jobs" >/dev/null
[ -f build-win/CMakeCache.txt ] ||
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build-win -j"$jobs" --target vossik >/dev/null

rm -rf dist
mkdir -p dist
(cd build-pkg && cpack -B "$PWD/../dist" >/dev/null 2>&1) || { echo "cpack failed in build-pkg/" >&2; exit 1; }
(cd build-win && cpack -B "$PWD/../dist" >/dev/null 2>&1) || { echo "cpack failed in build-win/" >&2; exit 1; }
rm -rf dist/_CPack_Packages

version=$(sed -n 's/^project(vossik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
wasm_version=$(node -p 'require("./web/engine/package.json").version')
[ "$wasm_version" = "$version" ] ||
  { echo "web/engine/package.json has version $wasm_version, the engine $version" >&2; exit 1; }
scripts/build-wasm.sh >/dev/null
(cd web/engine && npm pack --silent --pack-destination "$OLDPWD/dist" >/dev/null)
wasm=dist/vossik-wasm-$version.tgz
tarball=dist/vossik-$version-linux-x86_64.tar.gz
deb=dist/vossik_${version}-1_amd64.deb
zip=dist/vossik-$version-windows-x86_64.zip
for f in "$tarball" "$deb" "$zip" "$wasm"; do
  [ -f "$f" ] || { echo "$f was not made" >&2; exit 1; }
done

# What each archive holds.
holds() {
  local archive=$1 listing
  shift
  case "$archive" in
    *.deb) listing=$(dpkg-deb -c "$archive" | awk '{ print $NF }' | sed 's,^\./,/,') ;;
    *.zip) listing=$(cmake -E tar tf "$archive") ;;
    *) listing=$(tar tzf "$archive") ;;
  esac
  for f in "$@"; do
    grep -qxF "$f" <<<"$listing" || { echo "$archive lacks $f" >&2; exit 1; }
  done
}
# The README's links lead into doc/: every document and picture there goes with it.
mapfile -t docs < <(cd doc && find . -type f \( -name '*.md' -o -name '*.png' -o -name '*.jpg' -o -name '*.svg' \) |
  sed 's,^\./,doc/,' | sort)
t=vossik-$version-linux-x86_64
holds "$tarball" "$t/vossik" "$t/vossik.6" "$t/README.md" "$t/CHANGELOG.md" "$t/COPYING" "${docs[@]/#/$t/}"
w=vossik-$version-windows-x86_64
holds "$zip" "$w/vossik.exe" "$w/README.md" "$w/CHANGELOG.md" "$w/COPYING.txt" "$w/COPYING.MinGW-w64-runtime.txt" \
  "${docs[@]/#/$w/}"
holds "$wasm" package/vossik.wasm package/vossik.js package/vossik-worker.js package/vossik-engine.js \
  package/vossik-isolation.js package/vossik-service-worker.js \
  package/vossik.mjs package/package.json package/README.md package/COPYING package/emscripten-LICENSE.txt
d=/usr/share/doc/vossik
holds "$deb" /usr/games/vossik /usr/share/man/man6/vossik.6.gz "$d/README.md" "$d/changelog.gz" \
  "$d/changelog.Debian.gz" "$d/copyright" /usr/share/lintian/overrides/vossik "${docs[@]/#/$d/}"
echo "archives: each holds the engine, the licence and the documents"

if command -v lintian >/dev/null; then
  # Root gets a note that lintian prefers an ordinary user; it checks the same.
  lintian --fail-on error,warning --display-info "$deb" 2> >(grep -v 'running with root privileges' >&2)
  echo "deb: lintian reports no error and no warning without an override"
else
  echo "deb: not checked with lintian (not installed)"
fi

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && tar xzf "$OLDPWD/$tarball" && cmake -E tar xf "$OLDPWD/$zip" && tar xzf "$OLDPWD/$wasm")
answers_uci() {
  local out
  out=$(printf 'uci\nquit\n' | "$@")
  case "$out" in *$'\nuciok\n'*) ;; *) echo "$* did not answer uci with uciok" >&2; exit 1 ;; esac
}
answers_uci "$unpacked/vossik-$version-linux-x86_64/vossik"
[ "$("$unpacked/vossik-$version-linux-x86_64/vossik" --version | head -n 1)" = "Vossik $version" ] ||
  { echo "the tarball's engine does not print Vossik $version for --version" >&2; exit 1; }
echo "tarball: the engine answers uci"
if command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ]; then
  (
    source scripts/wine-env.sh
    answers_uci "$VOSSIK_RUNNER" "$unpacked/vossik-$version-windows-x86_64/vossik.exe"
  )
  echo "zip: vossik.exe answers uci under wine"
else
  echo "zip: not checked (wine64 is not installed)"
fi
# The notices of emscripten's runtime and of musl, each with its copyright line.
notices() {
  grep -q 'The Emscripten Authors' "$1" && grep -q 'Rich Felker' "$1" ||
    { echo "$1 lacks the notice of emscripten or of musl" >&2; exit 1; }
}
notices "$unpacked/package/emscripten-LICENSE.txt"
answers_uci node "$unpacked/package/vossik.mjs"
node web/test/engine-node.mjs "$unpacked/package"
echo "npm package: its engine answers uci under node, as a process and through createEngine()"
ls -l "$tarball" "$deb" "$zip" "$wasm"

# The arm64 archives, from the cross build (cmake/aarch64-linux-gnu.cmake,
# g++-aarch64-linux-gnu): what they hold, an aarch64 engine in each, lintian
# on the package, and the tarball's engine answering under qemu-aarch64
# (qemu-user; skipped when it is not installed).
[ -f build-arm64/CMakeCache.txt ] ||
  cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake >/dev/null
cmake --build build-arm64 -j"$jobs" --target vossik >/dev/null
(cd build-arm64 && cpack -B "$PWD/../dist" >/dev/null 2>&1) || { echo "cpack failed in build-arm64/" >&2; exit 1; }
rm -rf dist/_CPack_Packages
arm_tarball=dist/vossik-$version-linux-aarch64.tar.gz
arm_deb=dist/vossik_${version}-1_arm64.deb
a=vossik-$version-linux-aarch64
holds "$arm_tarball" "$a/vossik" "$a/vossik.6" "$a/README.md" "$a/CHANGELOG.md" "$a/COPYING" "${docs[@]/#/$a/}"
holds "$arm_deb" /usr/games/vossik /usr/share/man/man6/vossik.6.gz "$d/README.md" "$d/changelog.gz" \
  "$d/changelog.Debian.gz" "$d/copyright" /usr/share/lintian/overrides/vossik "${docs[@]/#/$d/}"
[ "$(dpkg-deb -f "$arm_deb" Architecture)" = arm64 ] || { echo "$arm_deb is not for arm64" >&2; exit 1; }
# The ELF header's machine field: 0xb7 for aarch64.
(cd "$unpacked" && tar xzf "$OLDPWD/$arm_tarball" && dpkg-deb -x "$OLDPWD/$arm_deb" arm64-deb)
for f in "$unpacked/$a/vossik" "$unpacked/arm64-deb/usr/games/vossik"; do
  [ "$(od -An -tx1 -j18 -N2 "$f" | tr -d ' \n')" = b700 ] || { echo "$f is no aarch64 program" >&2; exit 1; }
done
echo "arm64 archives: each holds an aarch64 engine, the licence and the documents"
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --display-info "$arm_deb" 2> >(grep -v 'running with root privileges' >&2)
  echo "arm64 deb: lintian reports no error and no warning without an override"
fi
if command -v qemu-aarch64 >/dev/null; then
  export QEMU_LD_PREFIX=/usr/aarch64-linux-gnu QEMU_CPU=cortex-a53  # the Raspberry Pi 3's processor
  answers_uci qemu-aarch64 "$unpacked/$a/vossik"
  [ "$(qemu-aarch64 "$unpacked/$a/vossik" --version | head -n 1)" = "Vossik $version" ] ||
    { echo "the arm64 tarball's engine does not print Vossik $version for --version" >&2; exit 1; }
  echo "arm64 tarball: the engine answers uci under qemu-aarch64"
else
  echo "arm64 tarball: not run (qemu-user is not installed)"
fi
ls -l "$arm_tarball" "$arm_deb"

# The site, built afresh (scripts/build-site.sh) into build-pkg/site/: the page
# in one folder for any static host, with the service worker, the manifest
# and icons, README.txt, the licences of chessground and chess.js and the
# notices of what emscripten built into the engine, and the
# source. scripts/web-test.sh tests the same build in Chromium on a plain
# static server.
s=vossik-site-$version
site=dist/$s.zip
rm -rf build-pkg/site
scripts/build-site.sh "build-pkg/site/$s" >/dev/null
(cd build-pkg/site && cmake -E tar cf "$OLDPWD/$site" --format=zip "$s")
holds "$site" "$s/index.html" "$s/app.js" "$s/vossik-service-worker.js" "$s/manifest.webmanifest" "$s/icon.svg" \
  "$s/icon-192.png" "$s/icon-512.png" "$s/engine/vossik-engine.js" "$s/engine/vossik-worker.js" "$s/engine/vossik.js" \
  "$s/engine/vossik.wasm" "$s/README.txt" "$s/COPYING.txt" "$s/licences/chessground-LICENSE.txt" \
  "$s/licences/chess.js-LICENSE.txt" "$s/licences/emscripten-LICENSE.txt" "$s/vossik-$version-source.tar.gz"
(cd "$unpacked" && cmake -E tar xf "$OLDPWD/$site")
notices "$unpacked/$s/licences/emscripten-LICENSE.txt"
grep -q musl "$unpacked/$s/README.txt" && grep -q emscripten-LICENSE.txt "$unpacked/$s/licences/README.txt" ||
  { echo "$site: README.txt or licences/README.txt does not name the engine's notices" >&2; exit 1; }
grep -q "^self.vossikRelease = \"$version-" "build-pkg/site/$s/vossik-service-worker.js" &&
  grep -q "Vossik $version " "build-pkg/site/$s/index.html" ||
  { echo "$site does not name version $version in its worker and About line" >&2; exit 1; }
echo "site zip: the page, its worker, manifest and icons, README.txt, the licences and the source of $version"
ls -l "$site"
