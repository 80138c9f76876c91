#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Soak test: many games of vossik against itself through UCI.

Each game runs two engine processes (one per colour) at a fast time control
with increment, from the start position plus a few random legal plies. The
script keeps the clocks (the engine ignores increments; the script adds them),
checks every bestmove (and ponder move) against its own legal-move generator,
and counts crashes, hangs, illegal moves and time forfeits. Games run in
parallel across worker processes.

    scripts/soak.py --games 500 --workers 6 [--engine build/vossik]
    scripts/soak.py --games 200 --workers 3 --ponder
    scripts/soak.py --selftest        # perft check of the move generator
    scripts/soak.py --games 4 --engine build-win/vossik.exe --runner /usr/lib/wine/wine64   # the Windows build

--engine and --runner default to the environment variables VOSSIK_ENGINE and
VOSSIK_RUNNER (the program that starts the engine, e.g. wine64 for vossik.exe).

Exit status 0 when every game ended without a fault.
"""

import argparse
import multiprocessing
import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from uci_client import Engine, EngineGone, NoAnswer  # noqa: E402

# ---- A small, independent legal-move generator ---------------------------------

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KNIGHT = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_DIRS = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_DIRS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def sq(f, r):
    return r * 8 + f


def sq_name(s):
    return "abcdefgh"[s % 8] + str(s // 8 + 1)


def parse_sq(t):
    return sq(ord(t[0]) - 97, int(t[1]) - 1)


def colour_of(p):
    return "w" if p.isupper() else "b"


class Position:
    def __init__(self, fen=START_FEN):
        fields = fen.split()
        self.board = ["."] * 64
        for i, row in enumerate(fields[0].split("/")):
            f = 0
            for ch in row:
                if ch.isdigit():
                    f += int(ch)
                else:
                    self.board[sq(f, 7 - i)] = ch
                    f += 1
        self.side = fields[1]
        self.castling = "" if fields[2] == "-" else fields[2]
        self.ep = None if fields[3] == "-" else parse_sq(fields[3])
        self.halfmove = int(fields[4]) if len(fields) > 4 else 0

    def copy(self):
        p = Position.__new__(Position)
        p.board = self.board[:]
        p.side, p.castling, p.ep, p.halfmove = self.side, self.castling, self.ep, self.halfmove
        return p

    def key(self):
        return ("".join(self.board), self.side, self.castling, self.ep)

    def attacked(self, s, by):
        """Square s is attacked by a piece of colour `by`."""
        f0, r0 = s % 8, s // 8
        b = self.board
        pawn_r = r0 - 1 if by == "w" else r0 + 1
        pawn = "P" if by == "w" else "p"
        for df in (-1, 1):
            if 0 <= f0 + df < 8 and 0 <= pawn_r < 8 and b[sq(f0 + df, pawn_r)] == pawn:
                return True
        for steps, kinds in ((KNIGHT, "N"), (KING, "K")):
            for df, dr in steps:
                f, r = f0 + df, r0 + dr
                if 0 <= f < 8 and 0 <= r < 8:
                    p = b[sq(f, r)]
                    if p != "." and colour_of(p) == by and p.upper() == kinds:
                        return True
        for dirs, kinds in ((ROOK_DIRS, "RQ"), (BISHOP_DIRS, "BQ")):
            for df, dr in dirs:
                f, r = f0 + df, r0 + dr
                while 0 <= f < 8 and 0 <= r < 8:
                    p = b[sq(f, r)]
                    if p != ".":
                        if colour_of(p) == by and p.upper() in kinds:
                            return True
                        break
                    f, r = f + df, r + dr
        return False

    def king(self, colour):
        return self.board.index("K" if colour == "w" else "k")

    def in_check(self):
        return self.attacked(self.king(self.side), "b" if self.side == "w" else "w")

    def pseudo_moves(self):
        b, me = self.board, self.side
        them = "b" if me == "w" else "w"
        out = []
        for s in range(64):
            p = b[s]
            if p == "." or colour_of(p) != me:
                continue
            f0, r0 = s % 8, s // 8
            kind = p.upper()
            if kind == "P":
                fwd = 1 if me == "w" else -1
                last = 7 if me == "w" else 0
                home = 1 if me == "w" else 6
                r1 = r0 + fwd
                targets = []
                if 0 <= r1 < 8 and b[sq(f0, r1)] == ".":
                    targets.append(sq(f0, r1))
                    if r0 == home and b[sq(f0, r0 + 2 * fwd)] == ".":
                        targets.append(sq(f0, r0 + 2 * fwd))
                for df in (-1, 1):
                    f1 = f0 + df
                    if 0 <= f1 < 8 and 0 <= r1 < 8:
                        t = sq(f1, r1)
                        if (b[t] != "." and colour_of(b[t]) == them) or t == self.ep:
                            targets.append(t)
                for t in targets:
                    if t // 8 == last:
                        out.extend((s, t, promo) for promo in "qrbn")
                    else:
                        out.append((s, t, ""))
            elif kind in "NK":
                for df, dr in (KNIGHT if kind == "N" else KING):
                    f, r = f0 + df, r0 + dr
                    if 0 <= f < 8 and 0 <= r < 8:
                        t = sq(f, r)
                        if b[t] == "." or colour_of(b[t]) == them:
                            out.append((s, t, ""))
            else:
                dirs = {"R": ROOK_DIRS, "B": BISHOP_DIRS, "Q": ROOK_DIRS + BISHOP_DIRS}[kind]
                for df, dr in dirs:
                    f, r = f0 + df, r0 + dr
                    while 0 <= f < 8 and 0 <= r < 8:
                        t = sq(f, r)
                        if b[t] != ".":
                            if colour_of(b[t]) == them:
                                out.append((s, t, ""))
                            break
                        out.append((s, t, ""))
                        f, r = f + df, r + dr
        # Castling: rights, empty squares between, king not in, through or into check.
        rank = 0 if me == "w" else 7
        k_from = sq(4, rank)
        if b[k_from] == ("K" if me == "w" else "k") and not self.attacked(k_from, them):
            rook = "R" if me == "w" else "r"
            short, long_ = ("K", "Q") if me == "w" else ("k", "q")
            if short in self.castling and b[sq(7, rank)] == rook and b[sq(5, rank)] == "." \
                    and b[sq(6, rank)] == "." and not self.attacked(sq(5, rank), them) \
                    and not self.attacked(sq(6, rank), them):
                out.append((k_from, sq(6, rank), ""))
            if long_ in self.castling and b[sq(0, rank)] == rook and b[sq(1, rank)] == "." \
                    and b[sq(2, rank)] == "." and b[sq(3, rank)] == "." \
                    and not self.attacked(sq(3, rank), them) and not self.attacked(sq(2, rank), them):
                out.append((k_from, sq(2, rank), ""))
        return out

    def play(self, move):
        """A new position after the (pseudo-legal) move (from, to, promo)."""
        s, t, promo = move
        p = self.copy()
        b = p.board
        piece = b[s]
        capture = b[t] != "."
        if piece.upper() == "P" and t == self.ep and not capture:
            b[sq(t % 8, s // 8)] = "."  # en passant
            capture = True
        b[t] = piece
        b[s] = "."
        if promo:
            b[t] = promo.upper() if self.side == "w" else promo
        if piece.upper() == "K" and abs(t - s) == 2:
            rank = s // 8
            if t % 8 == 6:
                b[sq(5, rank)], b[sq(7, rank)] = b[sq(7, rank)], "."
            else:
                b[sq(3, rank)], b[sq(0, rank)] = b[sq(0, rank)], "."
        # Rights go with a king move and with anything leaving or landing on a corner.
        lost = {sq(4, 0): "KQ", sq(4, 7): "kq", sq(0, 0): "Q", sq(7, 0): "K", sq(0, 7): "q", sq(7, 7): "k"}
        for x in (s, t):
            for ch in lost.get(x, ""):
                p.castling = p.castling.replace(ch, "")
        p.ep = sq(s % 8, (s // 8 + t // 8) // 2) if piece.upper() == "P" and abs(t - s) == 16 else None
        p.halfmove = 0 if capture or piece.upper() == "P" else self.halfmove + 1
        p.side = "b" if self.side == "w" else "w"
        return p

    def legal_moves(self):
        """Legal moves as a dict from UCI text to the position after the move."""
        out = {}
        for m in self.pseudo_moves():
            after = self.play(m)
            if not after.attacked(after.king(self.side), after.side):
                out[sq_name(m[0]) + sq_name(m[1]) + m[2]] = after
        return out

    def insufficient_material(self):
        rest = sorted(p.upper() for p in self.board if p not in ".Kk")
        return rest in ([], ["B"], ["N"])


def perft(pos, depth):
    if depth == 0:
        return 1
    return sum(perft(after, depth - 1) for after in pos.legal_moves().values())


def selftest():
    cases = [
        (START_FEN, 3, 8902),
        ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862),
        ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238),
        ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467),
        ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2, 1486),
    ]
    ok = True
    for fen, depth, want in cases:
        got = perft(Position(fen), depth)
        print(f"perft {depth} {'ok ' if got == want else 'BAD'} {got:7d} (want {want}) {fen}")
        ok &= got == want
    return 0 if ok else 1


# ---- Talking to an engine ------------------------------------------------------------

# ---- One game --------------------------------------------------------------------------

class Fault(Exception):
    def __init__(self, kind, detail):
        super().__init__(detail)
        self.kind, self.detail = kind, detail


def startpos(moves):
    return "position startpos" + (" moves " + " ".join(moves) if moves else "")


def check_bestmove(line, pos, moves, what="bestmove"):
    """The move of a bestmove line, which must be legal in pos; None for (none)."""
    words = line.split()
    best = words[1] if len(words) > 1 else ""
    legal = pos.legal_moves()
    if best == "(none)" and not legal:
        return None, None
    if best not in legal:
        raise Fault("illegal move", f"{what} {line!r} after {' '.join(moves)}")
    ponder = None
    if len(words) >= 4 and words[2] == "ponder":
        ponder = words[3]
        if ponder not in legal[best].legal_moves():
            raise Fault("illegal ponder move", f"{line!r} after {' '.join(moves)}")
    return best, ponder


def game_end(pos, legal, seen, plies, max_plies):
    """How the game ends in pos, with its legal moves and the count of each position seen so far:
    by the rules, or at the ply limit; "" while it goes on."""
    if not legal:
        return "checkmate" if pos.in_check() else "stalemate"
    if pos.halfmove >= 100:
        return "fifty moves"
    if seen[pos.key()] >= 3:
        return "repetition"
    if pos.insufficient_material():
        return "insufficient material"
    if plies >= max_plies:
        return "ply limit"
    return ""


def random_line(rng, plies):
    """Up to `plies` random legal moves from the start: the moves and the position they reach."""
    pos, moves = Position(), []
    while len(moves) < plies:
        legal = pos.legal_moves()
        if not legal:
            break
        move = rng.choice(sorted(legal))
        moves.append(move)
        pos = legal[move]
    return moves, pos


def play_game(args, index):
    rng = random.Random(args.seed * 1000003 + index)
    moves, pos = random_line(rng, rng.randint(args.min_random, args.max_random))
    seen = {pos.key(): 1}
    clock = {"w": args.base_ms, "b": args.base_ms}
    engines = {}
    # Per colour while that engine ponders: (expected reply, position it ponders, its move list).
    pondering = {}
    result = {"index": index, "fault": None, "detail": "", "plies": 0, "end": "", "longest_ms": 0,
              "ponderhits": 0, "ponder_stops": 0}

    def go_line(extra=""):
        return f"go {extra}wtime {clock['w']} btime {clock['b']} winc {args.inc_ms} binc {args.inc_ms}"

    def release(colour):
        """Stops a ponder search that was not hit; its bestmove must fit the pondered position."""
        _, ponder_pos, ponder_moves = pondering.pop(colour)
        result["ponder_stops"] += 1
        e = engines[colour]
        e.send("stop")
        try:
            line = e.wait_for("bestmove", time.monotonic() + args.grace_s)
        except NoAnswer:
            raise Fault("hang", "no bestmove after stop of a ponder search")
        check_bestmove(line, ponder_pos, ponder_moves, "bestmove after stop")

    try:
        for colour in "wb":
            e = Engine([args.runner, args.engine] if args.runner else args.engine)
            engines[colour] = e
            e.send("uci")
            e.wait_for("uciok", time.monotonic() + 10)
            e.send("isready")
            e.wait_for("readyok", time.monotonic() + 10)
            e.send("ucinewgame")
        while True:
            legal = pos.legal_moves()
            result["end"] = game_end(pos, legal, seen, len(moves), args.max_plies)
            if result["end"]:
                break
            me = pos.side
            e = engines[me]
            if me in pondering and pondering[me][0] == moves[-1]:
                del pondering[me]
                result["ponderhits"] += 1
                e.send("ponderhit")
            else:
                if me in pondering:
                    release(me)
                e.send(startpos(moves))
                e.send(go_line())
            sent = time.monotonic()
            try:
                line = e.wait_for("bestmove", sent + clock[me] / 1000 + args.grace_s)
            except NoAnswer:
                raise Fault("hang", f"no bestmove within {args.grace_s} s after its time")
            used = int((time.monotonic() - sent) * 1000)
            result["longest_ms"] = max(result["longest_ms"], used)
            clock[me] -= used
            if clock[me] < 0:
                raise Fault("time forfeit", f"{line!r} after {used} ms")
            clock[me] += args.inc_ms
            best, ponder = check_bestmove(line, pos, moves)
            moves.append(best)
            pos = legal[best]
            seen[pos.key()] = seen.get(pos.key(), 0) + 1
            if args.ponder and ponder:
                # Think on the expected reply while the opponent moves.
                pondering[me] = (ponder, pos.legal_moves()[ponder], moves + [ponder])
                e.send(startpos(moves + [ponder]))
                e.send(go_line("ponder "))
        for colour in list(pondering):
            release(colour)
    except Fault as f:
        result["fault"], result["detail"] = f.kind, f.detail
    except EngineGone as ex:
        result["fault"], result["detail"] = "crash", str(ex)
    except NoAnswer as ex:
        result["fault"], result["detail"] = "hang", "at start-up: " + str(ex)
    finally:
        for colour, e in engines.items():
            status, err = e.close()
            if result["fault"] is None and (status != 0 or err):
                result["fault"] = "crash"
                result["detail"] = f"{colour} engine: exit status {status}, stderr {err[:500]!r}"
            elif result["fault"] == "crash" and not result["detail"].startswith(colour):
                result["detail"] += f"; {colour} engine exit status {status}, stderr {err[:500]!r}"
        result["plies"] = len(moves)
        if result["fault"]:
            result["transcript"] = {c: e.transcript[-40:] for c, e in engines.items()}
            result["moves"] = " ".join(moves)
    return result


def worker(job):
    args, index = job
    return play_game(args, index)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--engine", default=os.environ.get("VOSSIK_ENGINE") or os.path.join(root, "build", "vossik"))
    ap.add_argument("--runner", default=os.environ.get("VOSSIK_RUNNER", ""),
                    help="program that starts the engine, e.g. wine64")
    ap.add_argument("--games", type=int, default=500)
    ap.add_argument("--workers", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--base-ms", type=int, default=2000)
    ap.add_argument("--inc-ms", type=int, default=20)
    ap.add_argument("--min-random", type=int, default=2, help="fewest random opening plies")
    ap.add_argument("--max-random", type=int, default=8, help="most random opening plies")
    ap.add_argument("--max-plies", type=int, default=400, help="a longer game is stopped as a draw")
    ap.add_argument("--grace-s", type=float, default=10.0, help="past its clock, a silent engine has hung")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--ponder", action="store_true",
                    help="each engine ponders on the expected reply (ponderhit or stop); two busy engines per game")
    ap.add_argument("--log", default="", help="file for the transcripts of faulty games")
    ap.add_argument("--selftest", action="store_true")
    args = ap.parse_args()
    if args.selftest:
        return selftest()
    if not os.access(args.engine, os.R_OK if args.runner else os.X_OK):
        print(f"soak: no engine at {args.engine}", file=sys.stderr)
        return 2

    start = time.monotonic()
    counts = {"crash": 0, "hang": 0, "illegal move": 0, "illegal ponder move": 0, "time forfeit": 0}
    ends = {}
    faulty = []
    plies = 0
    longest = 0
    hits = stops = 0
    jobs = [(args, i) for i in range(args.games)]
    with multiprocessing.Pool(args.workers) as pool:
        for n, r in enumerate(pool.imap_unordered(worker, jobs), 1):
            plies += r["plies"]
            hits += r["ponderhits"]
            stops += r["ponder_stops"]
            longest = max(longest, r["longest_ms"])
            if r["fault"]:
                counts[r["fault"]] += 1
                faulty.append(r)
                print(f"game {r['index']}: {r['fault']}: {r['detail']}", flush=True)
            else:
                ends[r["end"]] = ends.get(r["end"], 0) + 1
            if n % 50 == 0:
                print(f"{n}/{args.games} games, {time.monotonic() - start:.0f} s", flush=True)
    if faulty and args.log:
        with open(args.log, "w") as f:
            for r in faulty:
                f.write(f"== game {r['index']}: {r['fault']}: {r['detail']}\nmoves: {r['moves']}\n")
                for c, lines in r["transcript"].items():
                    f.write(f"-- {c} engine, last lines\n" + "\n".join(lines) + "\n")
    elapsed = time.monotonic() - start
    print(f"games: {args.games}  plies: {plies}  time: {elapsed:.0f} s  workers: {args.workers}  "
          f"control: {args.base_ms} ms + {args.inc_ms} ms{'  pondering' if args.ponder else ''}  "
          f"longest move: {longest} ms")
    if args.ponder:
        print(f"ponder searches: {hits} ended by ponderhit, {stops} by stop")
    print("faults: " + "  ".join(f"{k}: {v}" for k, v in counts.items()))
    print("endings: " + "  ".join(f"{k}: {v}" for k, v in sorted(ends.items())))
    return 1 if faulty else 0


if __name__ == "__main__":
    sys.exit(main())
