#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the engine under valgrind memcheck over a long console and UCI
# session (every console command, bad input, a 90-ply game through UCI,
# timed, ponder and infinite searches, a resized hash table), and over two
# sessions that end by end of input during a search and during the wait
# after one. Fails on any memory error or definite leak.
#
#   scripts/memcheck.sh            builds build-memcheck/ (release with debug info)
#   MEMCHECK_BUILD=dir scripts/memcheck.sh
#   MEMCHECK_KEEP=1 keeps the sessions, the engine output and the valgrind logs
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MEMCHECK_BUILD:-build-memcheck}
command -v valgrind >/dev/null || { echo "memcheck.sh: valgrind is needed" >&2; exit 2; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSSIK_TESTS=OFF -DVOSSIK_BENCH=OFF >/dev/null
cmake --build "$build" --target vossik -j"$(nproc)" >/dev/null
engine="$build/vossik"
work=$(mktemp -d)
if [ -n "${MEMCHECK_KEEP:-}" ]; then
    echo "memcheck.sh: sessions, output and valgrind logs kept in $work"
else
    trap 'rm -rf "$work"' EXIT
fi

shuffle=(g1f3 g8f6 f3g1 f6g8)
game=(g1f3 g8f6 b1c3 b8c6 d2d4 d7d5 c1f4 c8f5 e2e3 e7e6 f1b5 f8d6 b5c6 b7c6 e1g1 a8b8 a1b1 e8g8 f3e5 d6e5
      f4e5 d8e7 d1e2 f6g4 e3e4 g4e5 e4f5 e5c4 b2b3 c4a3 b1e1 e7b4 e2d3 e6f5 e1e5 f5f4 e5f5 b4d6 c3e2 f8e8
      f1e1 g7g6 f5g5 d6d7 g5e5 f7f6 e5e8 b8e8 c2c4 a7a5 d3c3 d5c4 b3c4 d7d6 c4c5 a3b5 c3a5 d6d7 e2f4 e8e1
      a5e1 b5d4 a2a4 g6g5 f4h5 d7f7 e1d1 f7e7 d1b1 f6f5 b1b4 d4e6 b4b7 e7c5 b7b8 c5f8 b8f8 g8f8 a4a5 e6c5
      f2f4 h7h6 h5g3 g5f4 g3f5 h6h5 f5d4 f8e7 d4c6 e7d6)

session() {
    # Console commands on ordinary and odd positions.
    printf '%s\n' board lists eval attacks hung moves evasions captures "perft 3" \
        "move e2e4" e7e5 g1f3 undo undo undo undo \
        "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" \
        "perft 2" captures evasions attacks hung e1g1 board undo e1c1 undo \
        "setboard rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3" evasions moves \
        "setboard 8/P6k/8/8/8/8/p6K/8 w - - 0 1" "move a7a8q" a2a1n board undo undo \
        "position startpos moves e2e4 a7a6 e4e5 d7d5" e5d6 board undo
    for fen in "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" "9/8/8/8/8/8/8/8 w" \
               "8/8/8/8/8/8/8/8/8 w" "rnbqkbnr/pppppppp" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ" \
               "8/8/8/8/8/8/8/4K3 w - -" "4k3/8/8/8/8/N7/PPPPPPPP/PPPPPPPK w - -" "4k3/4R3/8/8/8/8/8/4K3 w - -" \
               "4k3/8/8/8/8/8/8/R3K2R w KQkq e6" ""; do
        printf '%s\n' "setboard $fen" board moves "perft 2" hint "#wait max hist:|illegal position" \
            captures e1e2 "go depth 2" "#wait bestmove"
    done
    printf '%s\n' "position fen" board "setoption name hash" "perft -1" "perft 99" "perft x" undo
    printf 'foo %5000s\n' x
    printf 'isready\0 junk\n\xff\xfe\x80 high bytes\n\n \t\r\n'
    echo "position startpos"
    for i in $(seq 0 69); do echo "${shuffle[$((i % 4))]}"; done
    echo board
    for i in $(seq 0 64); do echo undo; done
    local list
    list=$(for i in $(seq 0 799); do printf '%s ' "${shuffle[$((i % 4))]}"; done)
    printf 'position startpos moves %s\nposition moves %s\nposition moves %s\nboard\n' "$list" "$list" "$list"
    # Console searches.
    printf '%s\n' "position startpos" "go movetime 200 depth 50" "#wait bestmove" \
        "think 1" "#wait max hist:" hint "#wait max hist:" \
        "go depth 3" "#wait bestmove" bench "#wait   nps:" "go movetime 300" "#wait bestmove"
    # UCI: options, a whole game, then the search modes.
    printf '%s\n' uci isready "setoption name Hash value 16" "setoption name Hash value 1" \
        "setoption name Ponder value true" ucinewgame isready
    local moves=""
    for m in "${game[@]}"; do
        printf 'position startpos%s\ngo depth 4\n#wait bestmove\n' "${moves:+ moves$moves}"
        moves="$moves $m"
    done
    printf '%s\n' "position startpos moves e2e4 c7c5" \
        "go wtime 2000 btime 2000 winc 20 binc 20 depth 50" "#wait bestmove" \
        "go movestogo 10 wtime 3000 btime 3000" "#wait bestmove" "go movetime 300" "#wait bestmove" \
        "go ponder wtime 1000 btime 1000" "#pause" ponderhit "#wait bestmove" \
        "go infinite" "#pause" isready "#wait readyok" foo "#wait Unexpected" stop "#wait bestmove" \
        "go ponder depth 2" "#pause" isready "#wait readyok" ponderhit "#wait bestmove" stop \
        "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1" "go wtime 1000 btime 1000" "#wait bestmove" \
        "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1" "go depth 5" "#wait bestmove" \
        "setoption name Hash value 4" isready quit
}

# Feeds a session as a front end would. A line "#wait A|B" after a command
# makes the driver first synchronise with isready/readyok, then send the
# command and wait until the engine prints a line containing A or B, so
# that the lines after a search are not read by the search itself.
# "#pause" waits half a second. Standard input is closed at the end.
drive() {
    python3 - "$@" <<'PY'
import subprocess, sys, time
session, out_path, cmd = sys.argv[1], sys.argv[2], sys.argv[3:]
p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=open(out_path, "wb"), bufsize=0)
lines = open(session, "rb").read().split(b"\n")[:-1]

def output():
    return open(out_path, "rb").read().split(b"\n")[:-1]

def wait_for(markers, since):
    deadline = time.monotonic() + 600
    while not any(m in l for l in output()[since:] for m in markers):
        if p.poll() is not None or time.monotonic() > deadline:
            sys.exit(f"memcheck: gave up waiting for {markers!r}")
        time.sleep(0.02)

try:
    for i, line in enumerate(lines):
        if line.startswith(b"#wait ") or line == b"#pause":
            if line == b"#pause":
                time.sleep(0.5)
            continue
        follow = lines[i + 1] if i + 1 < len(lines) else b""
        if follow.startswith(b"#wait "):
            mark = len(output())
            p.stdin.write(b"isready\n")
            wait_for([b"readyok"], mark)
            mark = len(output())
            p.stdin.write(line + b"\n")
            wait_for(follow[6:].split(b"|"), mark)
        else:
            p.stdin.write(line + b"\n")
    p.stdin.close()
except BrokenPipeError:
    pass
sys.exit(p.wait())
PY
}

run() {
    local name=$1 expect=$2 input=$3
    local status=0
    drive "$input" "$work/$name.out" valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
        --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect --track-origins=yes \
        --log-file="$work/$name.vg" "$engine" || status=$?
    local summary
    summary=$(grep -E "ERROR SUMMARY|definitely lost|in use at exit" "$work/$name.vg" | sed 's/^==[0-9]*== //')
    echo "== $name: exit status $status (expected $expect), $(grep -cv '^#' "$input") input lines," \
         "$(wc -l <"$work/$name.out") output lines"
    echo "$summary"
    if [ "$status" -ne "$expect" ]; then
        cat "$work/$name.vg"
        tail -n 20 "$work/$name.out"
        failed=1
    fi
}

failed=0
session >"$work/long.in"
run long-session 0 "$work/long.in"
printf 'uci\nposition startpos moves e2e4\ngo infinite\n' >"$work/eof-search.in"
run end-during-search 1 "$work/eof-search.in"
printf 'uci\nposition startpos moves d2d4\ngo ponder depth 3\n' >"$work/eof-wait.in"
run end-during-wait 1 "$work/eof-wait.in"
if [ "$failed" -ne 0 ]; then
    echo "memcheck.sh: FAILED"
    exit 1
fi
echo "memcheck.sh: no memory errors, no leaks"
