#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A front end's ponder miss, many times over, against one engine process.

Each try sends `position A` and `go ponder`, waits a random 0 to 30 ms, then
sends `stop`, `position B` and `go` right behind it, without waiting for the
ponder search's bestmove. B is A with its last move taken back, so the side to
move differs: a move for the wrong position is always illegal in B. Half the
tries write the three lines at once, the other half in three writes (with no
pause, or a random 0 to 4 ms between them). The script counts bestmoves for the wrong
position, missing bestmoves and `Unexpected command` lines.

    scripts/stop_race.py --tries 2000 [--engine build/vossik] [--seed 1]

Exit status 0 when no try went wrong.
"""

import argparse
import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from soak import Position, random_line, startpos  # noqa: E402
from uci_client import Engine, EngineGone, NoAnswer  # noqa: E402

CLOCK = "wtime 1000 btime 1000"  # 25 ms a move


def position_after(moves):
    pos = Position()
    for m in moves:
        pos = pos.legal_moves()[m]
    return pos


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tries", type=int, default=2000)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--engine", default=os.path.join(root, "build", "vossik"))
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = random.Random(args.seed)

    engine = Engine(args.engine)
    engine.send("uci")
    engine.wait_for("uciok", time.monotonic() + 10)
    wrong = missing = unexpected = bad_ponder = 0
    for i in range(args.tries):
        moves, _ = random_line(rng, rng.randint(1, 30))
        a, b = moves, moves[:-1]
        pos_a, pos_b = position_after(a), position_after(b)
        engine.write(startpos(a) + "\ngo ponder " + CLOCK + "\n")
        time.sleep(rng.uniform(0, 0.03))
        behind = ["stop\n", startpos(b) + "\n", "go " + CLOCK + "\n"]
        if i % 2 == 0:
            engine.write("".join(behind))
        else:
            gap = rng.uniform(0, 0.004) if i % 4 == 1 else 0
            for k, text in enumerate(behind):
                if k and gap:
                    time.sleep(gap)
                engine.write(text)
        answers = []
        deadline = time.monotonic() + 3
        try:
            while len(answers) < 2:
                line = engine.read_line(deadline)
                if line.startswith("Unexpected command"):
                    unexpected += 1
                if line.startswith("bestmove"):
                    answers.append(line.split())
        except NoAnswer:
            missing += 2 - len(answers)
            engine.write("stop\nisready\n")  # whatever still runs, and back to a known state
            engine.wait_for("readyok", time.monotonic() + 10)
        except EngineGone:
            print(f"try {i}: the engine is gone", file=sys.stderr)
            return 2
        if answers and answers[0][1] not in pos_a.legal_moves() and pos_a.legal_moves():
            bad_ponder += 1
            print(f"try {i}: {' '.join(answers[0])} after {startpos(a)} (go ponder)", file=sys.stderr)
        if len(answers) == 2 and answers[1][1] not in pos_b.legal_moves():
            wrong += 1
            print(f"try {i}: {' '.join(answers[1])} after {startpos(b)}", file=sys.stderr)
    status, err = engine.close()
    print(f"tries {args.tries}: wrong position {wrong}, missing bestmove {missing}, "
          f"Unexpected command {unexpected}, ponder search answer illegal {bad_ponder}, exit status {status}")
    return 0 if wrong == missing == unexpected == bad_ponder == 0 and status == 0 and not err else 1


if __name__ == "__main__":
    sys.exit(main())
