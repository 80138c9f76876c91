#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's strength table: scripts/match.py against each opponent in turn, one table row each.
#
#   scripts/strength.sh                                  # the README's opponents, 100 games each at 10+0.1
#   scripts/strength.sh --games 40 --tc 5+0.05 stockfish:0 toga2
#   scripts/strength.sh --engine /tmp/vossik-old --out /tmp/strength glaurung
#
# An opponent is a program in /usr/games (or a path), with :N for stockfish's Skill Level.
# Every game's moves go to OUT/<opponent>.log and the match's output to OUT/<opponent>.out.
# Exit status 1 when a match had a game that ended by a crash, a hang or an illegal move.
set -euo pipefail
cd "$(dirname "$0")/.."

engine=${VOSSIK_ENGINE:-build/vossik}
games=100
tc=10+0.1
concurrency=6
out=""
opponents=()
while [ $# -gt 0 ]; do
    case "$1" in
        --engine) engine=$2; shift 2 ;;
        --games) games=$2; shift 2 ;;
        --tc) tc=$2; shift 2 ;;
        --concurrency) concurrency=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        -*) echo "strength.sh: unknown option $1" >&2; exit 2 ;;
        *) opponents+=("$1"); shift ;;
    esac
done
[ ${#opponents[@]} -gt 0 ] || opponents=(stockfish:3 stockfish:6 stockfish:9 stockfish:12 toga2 glaurung ethereal-chess)
[ -n "$out" ] || out=$(mktemp -d /tmp/strength.XXXXXX)
mkdir -p "$out"

version=$(printf 'uci\nquit\n' | "$engine" | sed -n 's/^id name //p')
echo "$version ($engine), $games games an opponent at $tc s, $concurrency at once, $(date -u +%Y-%m-%d);" \
    "logs in $out"
echo
echo "| Opponent | Games | W/D/L | Score | Elo difference (95%) |"
echo "|---|---|---|---|---|"
status=0
for opponent in "${opponents[@]}"; do
    program=${opponent%%:*}
    [[ $program == */* ]] || program=/usr/games/$program
    options=()
    [[ $opponent != *:* ]] || options=(--option2 "Skill Level=${opponent#*:}")
    name=$(basename "${opponent/:/-skill-}")
    scripts/match.py --engine1 "$engine" --engine2 "$program" "${options[@]}" --games "$games" --tc "$tc" \
        --concurrency "$concurrency" --log "$out/$name.log" >"$out/$name.out" || status=1
    tail -n 1 "$out/$name.out"
done
exit $status
