#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Release archives, made by CPack into dist/:
#   vossik-<version>-linux-x86_64.tar.gz   the engine and README.md in one folder
#   vossik_<version>_amd64.deb             /usr/games/vossik, /usr/share/doc/vossik/README.md
#   vossik-<version>-windows-x86_64.zip    vossik.exe and README.md in one folder
# from a release build without tests (build-pkg/) and the cross build
# (build-win/). Then it unpacks the tarball and the zip and checks that each
# engine answers uci with uciok, vossik.exe under wine (skipped when wine64
# is not installed). Needs g++-mingw-w64-x86-64, and dpkg-dev for the
# package's dependency list.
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
tarball=dist/vossik-$version-linux-x86_64.tar.gz
deb=dist/vossik_${version}_amd64.deb
zip=dist/vossik-$version-windows-x86_64.zip
for f in "$tarball" "$deb" "$zip"; do
  [ -f "$f" ] || { echo "$f was not made" >&2; exit 1; }
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && tar xzf "$OLDPWD/$tarball" && cmake -E tar xf "$OLDPWD/$zip")
answers_uci() {
  local out
  out=$(printf 'uci\nquit\n' | "$@")
  case "$out" in *$'\nuciok\n'*) ;; *) echo "$* did not answer uci with uciok" >&2; exit 1 ;; esac
}
answers_uci "$unpacked/vossik-$version-linux-x86_64/vossik"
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
ls -l "$tarball" "$deb" "$zip"
