#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed figures of the release engine; run through scripts/bench.sh.

Sections:
  1. fixed-depth search of the ten benchmark positions (console `bench`):
     total nodes, time and nodes per second, median of several runs;
  2. perft of the start position to depth 5 and of Kiwipete to depth 4;
  3. microbenchmarks of the hot routines (Google Benchmark), when built;
  4. start-up time to the first answered command, and peak resident memory;
  5. with --peers: single-thread nodes per second of other UCI engines and of
     this one on the same positions at `go movetime`, with the ratios;
  6. with --against OTHER: this build and another one searching the ten
     positions to the same fixed depth through UCI (Hash 16, or --hash),
     position by position in turn; the nodes must agree and the times give
     the ratio.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from uci_client import Engine  # noqa: E402

# The ten benchmark positions, as the engine's console `bench` lists them (read in main).
POSITIONS = []
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
PEERS = ["glaurung", "toga2", "ethereal-chess"]


def bench_positions(engine_path):
    """The positions of the engine's console `bench`, from its output at depth 1."""
    e = Engine(engine_path)
    try:
        e.write("go depth 1\nbench\n")
        lines = e.read_until("  nps:", timeout=60)
    finally:
        e.close()
    return [line[len("position"):].strip() for line in lines if line.startswith("position ")]


def fixed_depth_run(engine_path, depth):
    """One console bench at a fixed depth: (nodes, ms, peak RSS KiB)."""
    e = Engine(engine_path)
    try:
        # One write: the short search of `go` ends at its first input check
        # (no clock given), and `bench` then runs to the set depth.
        e.write("go depth %d\nbench\n" % depth)
        lines = e.read_until("  nps:", timeout=600)
        rss = e.peak_rss_kib()
    finally:
        e.close()
    nodes = ms = 0
    started = False
    count = 0
    for line in lines:
        if line.startswith("position "):
            started = True
        elif started and line.startswith("Time:"):
            w = line.split()
            sec, milli = w[1].split(".")
            ms += int(sec) * 1000 + int(milli)
            nodes += int(w[3])
            count += 1
    if count != len(POSITIONS):
        raise RuntimeError("bench printed %d results" % count)
    return nodes, ms, rss


def perft_run(engine_path):
    e = Engine(engine_path)
    try:
        e.write("perft 5\nsetboard %s\nperft 4\n" % KIWIPETE)
        lines = [l for l in e.read_until("Nodes:") if l.startswith("Nodes:")]
        lines += [l for l in e.read_until("Nodes:") if l.startswith("Nodes:")]
    finally:
        e.close()
    out = []
    for line in lines:
        w = line.split()
        out.append((int(w[1]), int(w[5])))  # nodes, nodes/sec
    return out


def startup_ms(engine_path):
    t0 = time.perf_counter()
    e = Engine(engine_path)
    try:
        e.write("isready\n")
        e.read_until("readyok", timeout=10)
        elapsed = (time.perf_counter() - t0) * 1000.0
        rss = e.peak_rss_kib()
    finally:
        e.close()
    return elapsed, rss


def spawn_ms():
    """Cost of starting a trivial process that answers one line."""
    t0 = time.perf_counter()
    p = subprocess.Popen(["head", "-n", "1"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    p.stdin.write(b"x\n")
    p.stdin.flush()
    p.stdout.readline()
    elapsed = (time.perf_counter() - t0) * 1000.0
    p.wait()
    return elapsed


def field(words, name):
    if name in words:
        i = words.index(name)
        if i + 1 < len(words):
            try:
                return int(words[i + 1])
            except ValueError:
                return None
    return None


def uci_open(engine_path, hash_mb):
    """A UCI engine set to one thread and the given table size, ready."""
    e = Engine(engine_path)
    e.write("uci\n")
    names = " ".join(e.read_until("uciok"))
    if "name Threads" in names:
        e.write("setoption name Threads value 1\n")
    e.write("setoption name Hash value %d\nisready\n" % hash_mb)
    e.read_until("readyok")
    return e


def uci_new_position(e, fen):
    """A new game from the FEN, the engine ready."""
    e.write("ucinewgame\nposition fen %s\nisready\n" % fen)
    e.read_until("readyok")


def uci_search(e, fen, movetime):
    """Nodes and milliseconds of the engine's last report at go movetime."""
    uci_new_position(e, fen)
    e.write("go movetime %d\n" % movetime)
    nodes = ms = None
    for line in e.read_until("bestmove", timeout=movetime / 1000.0 + 30):
        w = line.split()
        if w and w[0] == "info":
            n, t = field(w, "nodes"), field(w, "time")
            if n is not None and t is not None:
                nodes, ms = n, t
    if nodes is None:
        raise RuntimeError("no report with nodes and time")
    return nodes, max(ms, 1)


def uci_depth_search(e, fen, depth):
    """Nodes and seconds of a fixed-depth search through UCI, from a cleared game."""
    uci_new_position(e, fen)
    t0 = time.perf_counter()
    # Without a clock `go depth` ends at the first input check: the movetime
    # only keeps the clock out of the way.
    e.write("go depth %d movetime 100000000\n" % depth)
    lines = e.read_until("bestmove", timeout=3600)
    seconds = time.perf_counter() - t0
    nodes = None
    for line in lines:
        w = line.split()
        if w and w[0] == "info" and field(w, "nodes") is not None:
            nodes = field(w, "nodes")
    if nodes is None:
        raise RuntimeError("no report with nodes")
    return nodes, seconds


def depth_round(paths, depth, first, hash_mb):
    """Nodes and seconds of each engine over the ten positions. Fresh
    processes, so that no table carries over from an earlier round; the
    engines take turns position by position, `first` going first at even
    positions."""
    engines = []
    nodes = [0] * len(paths)
    seconds = [0.0] * len(paths)
    try:
        for p in paths:
            engines.append(uci_open(p, hash_mb))
        for i, fen in enumerate(POSITIONS):
            order = list(range(len(paths)))
            if (i + first) % 2:
                order.reverse()
            for k in order:
                n, t = uci_depth_search(engines[k], fen, depth)
                nodes[k] += n
                seconds[k] += t
    finally:
        for e in engines:
            e.close()
    return nodes, seconds


def uci_round(engines, movetime):
    """Nodes per second of each (name, path) over the ten positions. The
    engines take turns position by position, so that a slow spell of the
    machine falls on all of them alike."""
    open_engines = []
    try:
        for name, path in engines:
            open_engines.append((name, uci_open(path, 16)))
        totals = {name: [0, 0] for name, _ in engines}
        for fen in POSITIONS:
            for name, e in open_engines:
                n, t = uci_search(e, fen, movetime)
                totals[name][0] += n
                totals[name][1] += t
    finally:
        for _, e in open_engines:
            e.close()
    return {name: n * 1000 // t for name, (n, t) in totals.items()}


def find_peer(name):
    for d in ("/usr/games", "/usr/bin", "/usr/local/bin"):
        p = os.path.join(d, name)
        if os.access(p, os.X_OK):
            return p
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--micro")
    ap.add_argument("--depth", type=int, default=9)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--peers", action="store_true")
    ap.add_argument("--movetime", type=int, default=1000)
    ap.add_argument("--only", default="123456", help="sections to run, e.g. 15")
    ap.add_argument("--peer-rounds", type=int, help="rounds of the peer comparison (default: --runs, at most 3)")
    ap.add_argument("--against", help="another build of the engine to time against this one (section 6)")
    ap.add_argument("--hash", type=int, default=16, help="table size in MB of both builds in section 6")
    args = ap.parse_args()
    if args.against and not os.access(args.against, os.X_OK):
        print("error: %s is not an executable" % args.against, file=sys.stderr)
        sys.exit(2)

    POSITIONS[:] = bench_positions(args.engine)
    if len(POSITIONS) != 10:
        print("error: the engine's bench listed %d positions" % len(POSITIONS), file=sys.stderr)
        sys.exit(2)
    print("machine: %d CPUs, %s" % (os.cpu_count(), cpu_model()))

    if "1" in args.only:
        print("\n1. fixed-depth search, ten positions, depth %d, %d runs" % (args.depth, args.runs))
        results = [fixed_depth_run(args.engine, args.depth) for _ in range(args.runs)]
        node_counts = {r[0] for r in results}
        times = sorted(r[1] for r in results)
        nodes = results[0][0]
        ms = statistics.median(times)
        print("   nodes %d%s" % (nodes, "" if len(node_counts) == 1 else "  (DIFFER between runs: %s)" % node_counts))
        print("   time  %.3f s median (%s)" % (ms / 1000.0, ", ".join("%.3f" % (t / 1000.0) for t in times)))
        print("   nps   %d" % (nodes * 1000 // max(ms, 1)))
        bench_rss = max(r[2] for r in results)

    if "2" in args.only:
        print("\n2. perft, %d runs" % args.runs)
        runs = [perft_run(args.engine) for _ in range(args.runs)]
        for i, label in enumerate(("start position depth 5", "Kiwipete depth 4")):
            nodes = runs[0][i][0]
            nps = statistics.median(r[i][1] for r in runs)
            print("   %-24s nodes %9d  nps %d" % (label, nodes, nps))

    if "3" in args.only:
        print("\n3. microbenchmarks, mean over the ten positions")
        if args.micro and os.access(args.micro, os.X_OK):
            out = subprocess.run([args.micro, "--benchmark_format=json"], capture_output=True, text=True,
                                 check=True).stdout
            groups = {}
            for b in json.loads(out)["benchmarks"]:
                name = b["name"].split("/")[0]
                scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[b.get("time_unit", "ns")]
                groups.setdefault(name, []).append(b["cpu_time"] * scale)
            for name, values in groups.items():
                print("   %-24s %8.1f ns  (min %.1f, max %.1f)" % (name, statistics.mean(values), min(values),
                                                                    max(values)))
        else:
            print("   not built (needs Google Benchmark)")

    if "4" in args.only:
        print("\n4. start-up and memory")
        samples = [startup_ms(args.engine) for _ in range(21)]
        spawn = statistics.median(spawn_ms() for _ in range(21))
        print("   start-up to first answer  %.2f ms median (starting a trivial process: %.2f ms)" %
              (statistics.median(s[0] for s in samples), spawn))
        print("   peak RSS after start-up   %.2f MiB" % (max(s[1] for s in samples) / 1024.0))
        if "1" in args.only:
            print("   peak RSS after the search %.2f MiB (default table)" % (bench_rss / 1024.0))

    if "5" in args.only and args.peers:
        # Rounds of all engines, each round in a rotated order; the machine's
        # speed drifts, so each ratio is taken within its round and the median
        # of the rounds' ratios is printed.
        rounds = max(1, min(args.runs, 3) if args.peer_rounds is None else args.peer_rounds)
        print("\n5. nodes per second at go movetime %d, one thread, Hash 16, %d round(s)" % (args.movetime, rounds))
        engines = [("vossik", args.engine)]
        for name in PEERS:
            path = find_peer(name)
            if path:
                engines.append((name, path))
            else:
                print("   %-16s not installed" % name)
        speeds = {name: [] for name, _ in engines}
        ratios = {name: [] for name, _ in engines[1:]}
        best_ratios = []
        for r in range(rounds):
            order = engines[r % len(engines):] + engines[:r % len(engines)]
            nps = uci_round(order, args.movetime)
            for name in nps:
                speeds[name].append(nps[name])
            for name in ratios:
                ratios[name].append(nps["vossik"] / nps[name])
            if ratios:
                best_ratios.append(nps["vossik"] / max(nps[name] for name in ratios))
        print("   %-16s %9d nps  %s" % ("vossik", statistics.median(speeds["vossik"]),
                                        " ".join(str(v) for v in speeds["vossik"])))
        for name in ratios:
            print("   %-16s %9d nps  vossik / %s = %.2f  (rounds: %s)" %
                  (name, statistics.median(speeds[name]), name, statistics.median(ratios[name]),
                   " ".join("%.2f" % v for v in ratios[name])))
        if best_ratios:
            print("   against the fastest peer of each round: %.2f median (rounds: %s; goal 1.6)" %
                  (statistics.median(best_ratios), " ".join("%.2f" % v for v in best_ratios)))

    if "6" in args.only and args.against:
        # Both builds search the same tree when only their speed differs, so
        # the node counts are compared and the ratio is one of times.
        rounds = max(1, args.runs)
        print("\n6. against %s: depth %d, Hash %d, %d round(s)" % (args.against, args.depth, args.hash, rounds))
        ratios = []
        for r in range(rounds):
            nodes, seconds = depth_round([args.engine, args.against], args.depth, r % 2, args.hash)
            ratios.append(seconds[1] / max(seconds[0], 1e-9))
            print("   round %d  this %.3f s  other %.3f s  other / this %.3f  nodes %d%s" %
                  (r + 1, seconds[0], seconds[1], ratios[-1], nodes[0],
                   "" if nodes[0] == nodes[1] else "  (other: %d, the searches DIFFER)" % nodes[1]))
        print("   other / this time: %.3f median (rounds: %s; above 1 means this build is faster)" %
              (statistics.median(ratios), " ".join("%.3f" % v for v in ratios)))


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown CPU"


if __name__ == "__main__":
    try:
        main()
    except RuntimeError as err:
        print("error: %s" % err, file=sys.stderr)
        sys.exit(1)
