# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run vossik.exe under wine: finds wine64 (Debian
# keeps it in /usr/lib/wine, off the PATH), makes a throw-away wine prefix
# that the EXIT trap removes again, and keeps one wine server running, so that
# each start of the engine costs about a tenth of a second instead of one.
# Sets VOSSIK_RUNNER to wine64.

wine_runner=$(command -v wine64 || true)
[ -n "$wine_runner" ] || wine_runner=/usr/lib/wine/wine64
if [ ! -x "$wine_runner" ]; then
  echo "wine64 not found: install the Debian package wine64" >&2
  exit 2
fi
wine_server=$(dirname "$wine_runner")/wineserver
[ -x "$wine_server" ] || wine_server=$(command -v wineserver)

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vossik-wine-XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export VOSSIK_RUNNER=$wine_runner
wine_cleanup() {
  "$wine_server" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap wine_cleanup EXIT
"$wine_server" -p
# A new prefix reports itself on standard error; the engine's sessions must
# not see that, so the prefix is made here.
"$wine_runner" wineboot -i >/dev/null 2>&1
