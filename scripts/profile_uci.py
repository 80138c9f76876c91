#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The ten bench positions searched to a fixed depth through UCI, one after
another in one engine process (Hash 16, a new game before each), for
scripts/profile.sh --uci. Unlike the console `bench` no search has a time
limit, so the node count is the same however slowly the engine runs.

  scripts/profile_uci.py ENGINE DEPTH [--hash MB|startup] [WRAPPER...]

--hash sets another table size; `startup` sets none and keeps the table the
engine starts with. WRAPPER is the command that starts the engine (valgrind
and its options).
Prints the nodes of each position and then `nodes N`, the total."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import bench_positions, field  # noqa: E402
from uci_client import Engine  # noqa: E402


def main():
    engine_path, depth, wrapper = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    hash_mb = "16"
    if wrapper[:1] == ["--hash"]:
        hash_mb, wrapper = wrapper[1], wrapper[2:]
    positions = bench_positions(engine_path)
    e = Engine(wrapper + [engine_path])
    e.send("uci")
    e.read_until("uciok", timeout=600)
    if hash_mb != "startup":
        e.send("setoption name Hash value %d" % int(hash_mb))
    total = 0
    for fen in positions:
        e.write("ucinewgame\nposition fen %s\nisready\n" % fen)
        e.read_until("readyok", timeout=600)
        # Without a clock `go depth` ends at the first input check: the
        # movetime only keeps the clock out of the way.
        e.send("go depth %d movetime 2000000000" % depth)
        nodes = None
        for line in e.read_until("bestmove", timeout=36000):
            w = line.split()
            if w and w[0] == "info" and field(w, "nodes") is not None:
                nodes = field(w, "nodes")
        if nodes is None:
            raise RuntimeError("no report with nodes")
        print("position %s  nodes %d" % (fen, nodes))
        total += nodes
    # The profile is written when the engine ends: give it the time to.
    e.send("quit")
    e.proc.stdin.close()
    e.proc.wait(timeout=600)
    print("nodes %d" % total)


if __name__ == "__main__":
    try:
        main()
    except (RuntimeError, subprocess.TimeoutExpired) as err:
        print("profile_uci.py: %s" % err, file=sys.stderr)
        sys.exit(1)
