#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A match between two UCI engines with real clocks, refereed move by move.

Each game starts both engines afresh, plays one of the openings below (each
opening twice, the engines swapping colours), and then keeps a clock per side:
base + increment, sent as wtime/btime/winc/binc, the time of each move measured
from `go` to `bestmove`. The referee (the move generator of scripts/soak.py)
checks every move and ends the game by the rules: checkmate, stalemate,
threefold repetition, the fifty-move rule, insufficient material. A game that
reaches --max-plies is adjudicated a draw. An engine loses on time, by an
illegal move, by crashing, or by hanging (no bestmove within --grace-s past its
clock). The result is W/D/L for the first engine, its score and the Elo
difference with a 95% interval from the per-game scores.

    scripts/match.py --engine2 /usr/games/stockfish --option2 'Skill Level=3' --games 100 --tc 10+0.1
    scripts/match.py --engine2 /usr/games/toga2 --games 40 --tc 5+0.05 --concurrency 4 --log toga.txt
    scripts/match.py --games 2 --tc 2+0.05      # vossik against itself
    scripts/match.py --selftest                 # the openings and the Elo arithmetic

Both engines get Hash (--hash, 16 MB), one thread, no own book and no
pondering, each where it offers the option; --option1/--option2 NAME=VALUE set
more (or override). --engine1 defaults to VOSSIK_ENGINE or build/vossik,
--engine2 to --engine1. An engine is a command line (split as a shell would).

--level1/--level2 N play a side at the page's level N (web/page/levels.json,
scripts/level_rule.py): its depth, and its random moves drawn from a generator
seeded by --seed, the game and the colour, so that a run at fixed depths repeats.

    scripts/match.py --level1 1 --engine2 /usr/games/stockfish --option2 'Skill Level=0' --games 30 --tc 5+0.05
    scripts/match.py --level1 3 --level2 2 --games 30 --tc 5+0.05 --seed 1

The last line is a Markdown table row: opponent, games, W/D/L, score, Elo.
Exit status 0 when no game ended by a crash, a hang or an illegal move.
"""

import argparse
import math
import multiprocessing
import os
import random
import shlex
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_rule  # noqa: E402
from soak import Position, game_end  # noqa: E402
from uci_client import Engine, EngineGone, NoAnswer  # noqa: E402

# Balanced opening lines of 8 to 10 plies from the start position.
OPENINGS = [
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6",
    "e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1 f6e4",
    "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6",
    "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8e7",
    "e2e4 e7e5 g1f3 b8c6 d2d4 e5d4 f3d4 g8f6",
    "e2e4 e7e5 g1f3 g8f6 f3e5 d7d6 e5f3 f6e4",
    "e2e4 e7e5 g1f3 b8c6 b1c3 g8f6 f1b5 f8b4",
    "e2e4 e7e5 b1c3 g8f6 g2g3 d7d5 e4d5 f6d5",
    "e2e4 e7e5 g1f3 d7d6 d2d4 g8f6 b1c3 b8d7",
    "e2e4 e7e5 f2f4 f8c5 g1f3 d7d6 c2c3 g8f6",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 g7g6",
    "e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g8f6 b1c3 e7e5",
    "e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 b8c6 b1c3 d8c7",
    "e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 a7a6 f1d3 g8f6",
    "e2e4 c7c5 c2c3 g8f6 e4e5 f6d5 d2d4 c5d4",
    "e2e4 c7c5 g1f3 b8c6 f1b5 g7g6 e1g1 f8g7",
    "e2e4 c7c5 b1c3 b8c6 g2g3 g7g6 f1g2 f8g7",
    "e2e4 e7e6 d2d4 d7d5 b1c3 f8b4 e4e5 c7c5",
    "e2e4 e7e6 d2d4 d7d5 b1d2 g8f6 e4e5 f6d7",
    "e2e4 e7e6 d2d4 d7d5 e4e5 c7c5 c2c3 b8c6",
    "e2e4 e7e6 d2d4 d7d5 e4d5 e6d5 g1f3 g8f6",
    "e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4 c8f5",
    "e2e4 c7c6 d2d4 d7d5 e4e5 c8f5 g1f3 e7e6",
    "e2e4 c7c6 d2d4 d7d5 e4d5 c6d5 c2c4 g8f6",
    "e2e4 d7d6 d2d4 g8f6 b1c3 g7g6 g1f3 f8g7",
    "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4 g8f6",
    "e2e4 g8f6 e4e5 f6d5 d2d4 d7d6 g1f3 c8g4",
    "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7",
    "d2d4 d7d5 c2c4 d5c4 g1f3 g8f6 e2e3 e7e6",
    "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 d5c4",
    "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 e7e6",
    "d2d4 d7d5 c2c4 c7c6 c4d5 c6d5 b1c3 g8f6",
    "d2d4 d7d5 c2c4 e7e6 b1c3 c7c5 c4d5 e6d5",
    "d2d4 d7d5 c1f4 g8f6 e2e3 c7c5 c2c3 b8c6",
    "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4 e2e3 e8g8",
    "d2d4 g8f6 c2c4 e7e6 g1f3 b7b6 g2g3 c8b7",
    "d2d4 g8f6 c2c4 e7e6 g1f3 f8b4 c1d2 d8e7",
    "d2d4 g8f6 c2c4 e7e6 g2g3 d7d5 f1g2 f8e7",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6",
    "d2d4 g8f6 c2c4 g7g6 b1c3 d7d5 c4d5 f6d5",
    "d2d4 g8f6 c2c4 c7c5 d4d5 e7e6 b1c3 e6d5",
    "d2d4 g8f6 c1g5 e7e6 e2e4 h7h6 g5f6 d8f6",
    "d2d4 g8f6 g1f3 e7e6 c1g5 c7c5 e2e3 h7h6",
    "d2d4 f7f5 g2g3 g8f6 f1g2 e7e6 g1f3 f8e7",
    "c2c4 c7c5 b1c3 b8c6 g2g3 g7g6 f1g2 f8g7",
    "c2c4 e7e5 b1c3 g8f6 g1f3 b8c6 g2g3 d7d5",
    "g1f3 d7d5 c2c4 e7e6 g2g3 g8f6 f1g2 f8e7",
    "g1f3 g8f6 g2g3 g7g6 f1g2 f8g7 e1g1 e8g8",
    "f2f4 d7d5 g1f3 g8f6 e2e3 g7g6 f1e2 f8g7",
]


def opening_position(line):
    """The moves of an opening line and the position they reach; None when a move is illegal."""
    pos, moves = Position(), line.split()
    for move in moves:
        legal = pos.legal_moves()
        if move not in legal:
            return None
        pos = legal[move]
    return moves, pos


# ---- The score and the Elo difference --------------------------------------------------


def elo(score):
    """The Elo difference that expects this score (a fraction in (0, 1))."""
    return -400.0 * math.log10(1.0 / score - 1.0)


def elo_interval(wins, draws, losses):
    """(Elo, low, high) of the 95% interval from the spread of the per-game scores;
    an end that would reach a score of 0 or 1 is -inf or inf."""
    n = wins + draws + losses
    s = (wins + 0.5 * draws) / n
    var = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s**2) / n
    half = 1.959964 * math.sqrt(var / n)

    def at(x):
        return -math.inf if x <= 0 else math.inf if x >= 1 else elo(x)

    return at(s) + 0.0, at(s - half), at(s + half)


def elo_text(wins, draws, losses):
    """The Elo difference as 'E ± H' (H half the interval), or the bounds when one is open."""
    e, lo, hi = elo_interval(wins, draws, losses)
    n = wins + draws + losses
    if math.isinf(e):
        # No point scored (or every point): the spread is nil, so bound the score by the
        # exact binomial end instead, the score p at which n losses in a row have odds 2.5%.
        bound = elo(1 - 0.025 ** (1 / n))
        return f"below {bound:+.0f}" if e < 0 else f"above {-bound:+.0f}"
    if math.isinf(lo) or math.isinf(hi):
        return f"{e:+.0f} ({lo:+.0f} .. {hi:+.0f})"
    return f"{e:+.0f} ± {(hi - lo) / 2:.0f}"


def selftest():
    ok = True
    for line in OPENINGS:
        if opening_position(line) is None:
            print(f"opening BAD: {line}")
            ok = False
    ok &= level_rule.selftest()
    if len(set(OPENINGS)) != len(OPENINGS):
        print("openings BAD: a line is there twice")
        ok = False
    # (W, D, L) -> the Elo difference and the half width of its 95% interval.
    cases = [((10, 0, 10), 0.0, None), ((3, 0, 1), 190.8, None), ((1, 0, 3), -190.8, None),
             ((20, 60, 20), 0.0, 43.3), ((30, 40, 30), 0.0, 53.2)]
    for (w, d, l), want in (((0, 0, 100), "below -570"), ((40, 0, 0), "above +406")):
        good = elo_text(w, d, l) == want
        print(f"elo {'ok ' if good else 'BAD'} {w}/{d}/{l}: {elo_text(w, d, l)}")
        ok &= good
    for (w, d, l), want, want_half in cases:
        e, lo, hi = elo_interval(w, d, l)
        good = abs(e - want) < 0.1 and (want_half is None or abs((hi - lo) / 2 - want_half) < 0.2)
        print(f"elo {'ok ' if good else 'BAD'} {w}/{d}/{l}: {elo_text(w, d, l)}")
        ok &= good
    print(f"{len(OPENINGS)} openings; selftest {'passed' if ok else 'FAILED'}")
    return 0 if ok else 1


# ---- One game --------------------------------------------------------------------------


class Loss(Exception):
    """The engine to move loses the game: kind is time, illegal move, crash or hang."""

    def __init__(self, kind, detail):
        super().__init__(detail)
        self.kind, self.detail = kind, detail


def start_engine(spec, args):
    """Starts an engine and sets its options: (engine, name)."""
    e = Engine(shlex.split(spec["cmd"]))
    try:
        return e, set_up(e, spec, args)
    except (EngineGone, NoAnswer):
        e.close()
        raise


def set_up(e, spec, args):
    """Sends uci, the options and isready: the engine's name."""
    deadline = time.monotonic() + 20
    e.send("uci")
    name, offered = spec["cmd"], set()
    while True:
        line = e.read_line(deadline)
        if line.startswith("id name "):
            name = line[8:].strip()
        elif line.startswith("option name "):
            offered.add(line[12:].split(" type ")[0].strip())
        elif line.startswith("uciok"):
            break
    wanted = {"Hash": str(args.hash), "Threads": "1", "Number of Threads": "1", "OwnBook": "false",
              "Ponder": "false"}
    wanted = {k: v for k, v in wanted.items() if k in offered}
    wanted.update(spec["options"])
    for k, v in wanted.items():
        e.send(f"setoption name {k} value {v}")
    e.send("ucinewgame")
    e.send("isready")
    e.wait_for("readyok", time.monotonic() + 30)
    return name


def play_game(args, index):
    """Game `index`: opening index // 2; the first engine has white in the even games."""
    moves, pos = opening_position(OPENINGS[(index // 2) % len(OPENINGS)])
    first_white = index % 2 == 0
    specs = {"w": args.specs[0], "b": args.specs[1]} if first_white else {"w": args.specs[1], "b": args.specs[0]}
    seen = {pos.key(): 1}
    clock = {"w": args.base_ms, "b": args.base_ms}
    engines, names = {}, {}
    result = {"index": index, "first_white": first_white, "winner": None, "end": "", "fault": False,
              "detail": "", "plies": 0, "names": {}}
    to_move = "w"
    rngs = {c: random.Random(f"{args.seed}:{index}:{c}") for c in "wb"}
    try:
        for colour in "wb":
            to_move = colour
            try:
                engines[colour], names[colour] = start_engine(specs[colour], args)
            except (EngineGone, NoAnswer) as ex:
                raise Loss("crash", f"at start-up: {ex}")
        while True:
            legal = pos.legal_moves()
            result["end"] = game_end(pos, legal, seen, len(moves), args.max_plies)
            if result["end"]:
                if result["end"] == "checkmate":
                    result["winner"] = "b" if pos.side == "w" else "w"
                break
            me = to_move = pos.side
            e, level = engines[me], specs[me]["level"]
            try:
                sent = time.monotonic()
                if level and level_rule.wants_random(level, rngs[me]):
                    pick = level_rule.random_move(e, moves, pos, legal, level, rngs[me], clock[me] / 1000 + args.grace_s)
                    line = f"bestmove {pick}"
                else:
                    e.send("position startpos moves " + " ".join(moves))
                    limit = level_rule.go_prefix(level) if level else ""
                    e.send(f"go {limit}wtime {clock['w']} btime {clock['b']} winc {args.inc_ms} binc {args.inc_ms}")
                    line = e.wait_for("bestmove", sent + clock[me] / 1000 + args.grace_s)
            except NoAnswer:
                raise Loss("hang", f"no bestmove {args.grace_s} s past its clock")
            except EngineGone as ex:
                raise Loss("crash", str(ex))
            used = int((time.monotonic() - sent) * 1000)
            clock[me] -= used
            words = line.split()
            best = words[1] if len(words) > 1 else ""
            if best not in legal:
                raise Loss("illegal move", f"{line!r} after {' '.join(moves)}")
            if clock[me] < -args.margin_ms:
                raise Loss("time", f"{used} ms for {best}, {clock[me]} ms left")
            clock[me] = max(clock[me], 0) + args.inc_ms
            moves.append(best)
            pos = legal[best]
            seen[pos.key()] = seen.get(pos.key(), 0) + 1
    except Loss as loss:
        result["winner"] = "b" if to_move == "w" else "w"
        result["end"] = loss.kind
        result["detail"] = f"{'white' if to_move == 'w' else 'black'}: {loss.detail}"
        result["fault"] = loss.kind in ("illegal move", "crash", "hang")
    finally:
        for colour, e in engines.items():
            e.close()
        result["plies"] = len(moves)
        result["moves"] = " ".join(moves)
        result["names"] = names
        if result["fault"]:
            result["transcript"] = {c: e.transcript[-30:] for c, e in engines.items()}
    return result


def worker(job):
    args, index = job
    return play_game(args, index)


def parse_tc(text):
    """'10+0.1' (seconds) -> (10000, 100) in milliseconds."""
    base, _, inc = text.partition("+")
    return int(round(float(base) * 1000)), int(round(float(inc or 0) * 1000))


def parse_options(pairs):
    out = {}
    for pair in pairs:
        name, sep, value = pair.partition("=")
        if not sep:
            sys.exit(f"match: an option is NAME=VALUE, not {pair!r}")
        out[name.strip()] = value.strip()
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--engine1", default=os.environ.get("VOSSIK_ENGINE") or os.path.join(root, "build", "vossik"))
    ap.add_argument("--engine2", default="", help="the opponent (default: the first engine again)")
    ap.add_argument("--option1", action="append", default=[], metavar="NAME=VALUE")
    ap.add_argument("--option2", action="append", default=[], metavar="NAME=VALUE")
    ap.add_argument("--games", type=int, default=100)
    ap.add_argument("--tc", default="10+0.1", help="seconds per game + seconds added per move")
    ap.add_argument("--concurrency", type=int, default=1, help="games at once (each keeps one engine busy)")
    ap.add_argument("--hash", type=int, default=16, help="MB of hash table for each engine")
    ap.add_argument("--max-plies", type=int, default=300, help="a longer game is adjudicated a draw")
    ap.add_argument("--grace-s", type=float, default=10.0, help="past its clock, a silent engine has hung")
    ap.add_argument("--margin-ms", type=int, default=0, help="overstep of the clock forgiven")
    ap.add_argument("--level1", type=int, default=0, help="play the first engine at this level of the page's")
    ap.add_argument("--level2", type=int, default=0, help="play the second engine at this level of the page's")
    ap.add_argument("--levels", default=level_rule.LEVELS_JSON, help="the table of levels")
    ap.add_argument("--seed", type=int, default=1, help="seeds the levels' random moves")
    ap.add_argument("--log", default="", help="file for every game's moves and result, and faulty transcripts")
    ap.add_argument("--selftest", action="store_true")
    args = ap.parse_args()
    if args.selftest:
        return selftest()
    args.base_ms, args.inc_ms = parse_tc(args.tc)
    levels = level_rule.load_levels(args.levels)
    for n in (args.level1, args.level2):
        if n and n not in levels:
            sys.exit(f"match: no level {n} in {args.levels} (levels {min(levels)} to {max(levels)})")
    args.specs = [{"cmd": args.engine1, "options": parse_options(args.option1), "level": levels.get(args.level1)},
                  {"cmd": args.engine2 or args.engine1, "options": parse_options(args.option2),
                   "level": levels.get(args.level2)}]
    for spec in args.specs:
        program = shlex.split(spec["cmd"])[0]
        if not os.access(program, os.X_OK):
            print(f"match: no engine at {program}", file=sys.stderr)
            return 2

    start = time.monotonic()
    wins = draws = losses = 0
    ends, faults = {}, 0
    names = [os.path.basename(shlex.split(spec["cmd"])[0]) for spec in args.specs]
    log = open(args.log, "w") if args.log else None
    jobs = [(args, i) for i in range(args.games)]
    with multiprocessing.Pool(args.concurrency) as pool:
        for n, r in enumerate(pool.imap_unordered(worker, jobs), 1):
            first = "w" if r["first_white"] else "b"
            second = "b" if first == "w" else "w"
            if r["names"].get(first):
                names[0] = r["names"][first]
            if r["names"].get(second):
                names[1] = r["names"][second]
            if r["winner"] is None:
                draws += 1
                outcome = "1/2-1/2"
            else:
                outcome = "1-0" if r["winner"] == "w" else "0-1"
                if r["winner"] == first:
                    wins += 1
                else:
                    losses += 1
            ends[r["end"]] = ends.get(r["end"], 0) + 1
            faults += r["fault"]
            detail = f" ({r['detail']})" if r["detail"] else ""
            print(f"game {r['index'] + 1}: first engine {'white' if first == 'w' else 'black'}, {outcome} "
                  f"{r['end']}{detail}, {r['plies']} plies; +{wins} ={draws} -{losses} after {n}", flush=True)
            if log:
                log.write(f"game {r['index'] + 1} white {r['names'].get('w', '?')} black "
                          f"{r['names'].get('b', '?')}: {outcome} {r['end']}{detail}\n{r['moves']}\n")
                for c, lines in r.get("transcript", {}).items():
                    log.write(f"-- {c} engine, last lines\n" + "\n".join(lines) + "\n")
                log.flush()
    if log:
        log.close()

    n = wins + draws + losses
    score = (wins + 0.5 * draws) / n
    extra = [f"{k}={v}" for k, v in args.specs[1]["options"].items()]
    opponent = names[1] + (f" level {args.level2}" if args.level2 else "") + (f" ({', '.join(extra)})" if extra else "")
    first = names[0] + (f" level {args.level1}" if args.level1 else "")
    print(f"{first} against {opponent}: {n} games at {args.tc} s, {time.monotonic() - start:.0f} s, "
          f"{args.concurrency} at once")
    print("endings: " + "  ".join(f"{k}: {v}" for k, v in sorted(ends.items())))
    print(f"W/D/L {wins}/{draws}/{losses}  score {100 * score:.1f}%  Elo {elo_text(wins, draws, losses)} (95%)")
    print(f"| {opponent} | {n} | {wins}/{draws}/{losses} | {100 * score:.1f}% | {elo_text(wins, draws, losses)} |")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
