#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays vossik against itself through polyglot, the adapter that puts a UCI
# engine behind xboard: this script's test plays xboard's part for both
# sides, relays the moves, keeps the clocks and fails on an illegal move, a
# move polyglot refuses, a lost time or a hang.
#
#   scripts/polyglot-game.sh [GAMES [BASE_MS [INC_MS]]]
#
# Defaults: 3 games at 3 seconds plus 0.05 seconds a move; pondering on
# (PONDER=0 turns it off). Game logs of polyglot are kept in LOGS when it is
# set. Needs polyglot (Debian package polyglot, installed in /usr/games);
# without it the script says so and exits with status 77.
set -euo pipefail
cd "$(dirname "$0")/.."

games=${1:-3}
base_ms=${2:-3000}
inc_ms=${3:-50}

polyglot=$(command -v polyglot || true)
[ -n "$polyglot" ] || { [ -x /usr/games/polyglot ] && polyglot=/usr/games/polyglot; } || true
if [ -z "$polyglot" ]; then
    echo "polyglot is not installed (apt-get install polyglot): no game played" >&2
    exit 77
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVOSSIK_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)" --target vossik vossik_e2e >/dev/null

VOSSIK_POLYGLOT="$polyglot" \
VOSSIK_POLYGLOT_GAMES="$games" \
VOSSIK_POLYGLOT_BASE_MS="$base_ms" \
VOSSIK_POLYGLOT_INC_MS="$inc_ms" \
VOSSIK_POLYGLOT_PONDER="${PONDER:-1}" \
VOSSIK_POLYGLOT_LOGS="${LOGS:-}" \
    build/tests/vossik_e2e --gtest_filter='E2ePlayPolyglot.*'
