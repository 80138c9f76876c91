# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's levels of play, for scripts/match.py: the same table (web/page/levels.json)
and the same rule as the page's play controller.

A level searches to its depth within the game's clock. Before its search, with the
chance `random`, it plays instead a random legal move among those whose material
result is within `margin` pawn units of the best one's. A move's material result is
what it captures (and what a promotion adds), less the most that the opponent's best
capture then wins by the engine's own estimate (its `captures` command, in pawn units).
The random choice comes from a generator the caller seeds, so that a run repeats.
"""

import json
import os
import re

LEVELS_JSON = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "web", "page", "levels.json")
UNITS = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 10, "k": 0, ".": 0}
CAPTURE_LINE = re.compile(r"^ ([a-h][1-8][a-h][1-8][nbrq]?) \((-?\d+)\)$")


def load_levels(path=LEVELS_JSON):
    """The levels by number."""
    with open(path) as f:
        return {entry["level"]: entry for entry in json.load(f)["levels"]}


def go_prefix(level):
    """The limit a level adds to its go line (the depth is always sent: the engine keeps it)."""
    return f"depth {level['depth']} "


def captured_units(pos, move):
    """Pawn units that `move` (coordinate text) takes and adds by promotion, in soak's Position."""
    s = (ord(move[0]) - 97) + 8 * (int(move[1]) - 1)
    t = (ord(move[2]) - 97) + 8 * (int(move[3]) - 1)
    taken = UNITS[pos.board[t].lower()]
    if pos.board[s].lower() == "p" and t == pos.ep:
        taken = 1
    if len(move) == 5:
        taken += UNITS[move[4]] - 1
    return taken


def capture_lists(lines):
    """Each `captures` display in the lines -> the list of its gains, in order."""
    lists, current = [], None
    for line in lines:
        if line.startswith("generating captures"):
            current = []
            lists.append(current)
        elif current is not None:
            m = CAPTURE_LINE.match(line)
            if m:
                current.append(int(m.group(2)))
            else:
                current = None
    return lists


def best_threat(gains):
    """The most the side to move wins by one capture (0 when none wins anything)."""
    return max([0] + gains)


def acceptable(results, margin):
    """The moves (sorted) whose result is within margin of the best result."""
    best = max(results.values())
    return sorted(m for m, v in results.items() if v >= best - margin)


def wants_random(level, rng):
    """Whether this move is the level's random one (one draw a move)."""
    return level["random"] > 0 and rng.random() < level["random"]


def material_results(engine, played, pos, legal, timeout):
    """Each legal move's material result, asking the engine for the captures after each
    (the game from the start position: the moves played, then the move)."""
    moves = sorted(legal)
    batch = "".join(f"position startpos moves {' '.join(played + [m])}\ncaptures\n" for m in moves)
    engine.write(batch + "isready\n")
    lines = engine.read_until("readyok", timeout)
    lists = capture_lists(lines)
    if len(lists) != len(moves):
        raise RuntimeError(f"{len(lists)} captures displays for {len(moves)} moves")
    return {m: captured_units(pos, m) - best_threat(g) for m, g in zip(moves, lists)}


def random_move(engine, played, pos, legal, level, rng, timeout):
    """The level's random move for this position."""
    results = material_results(engine, played, pos, legal, timeout)
    return rng.choice(acceptable(results, level["margin"]))


def selftest():
    """The rule's parts on fixed inputs; True when all hold."""
    import random
    from soak import Position

    ok = True
    levels = load_levels()
    numbers = sorted(levels)
    ok &= numbers == list(range(1, len(numbers) + 1))
    chances = [levels[n]["random"] for n in numbers]
    depths = [levels[n]["depth"] for n in numbers]
    ok &= chances == sorted(chances, reverse=True) and depths == sorted(depths) and chances[-1] == 0
    pos = Position("4k3/8/8/3pP3/8/8/8/R3K2q w - d6 0 1")
    ok &= [captured_units(pos, m) for m in ("e1e2", "a1a8", "e5d6", "e1f1")] == [0, 0, 1, 0]
    ok &= captured_units(Position("4k2q/6P1/8/8/8/8/8/4K3 w - - 0 1"), "g7h8q") == 19
    lines = ["generating captures ... ", " d5e4 (1)", " f6e4 (-2)", "generating captures ... ", "readyok"]
    ok &= capture_lists(lines) == [[1, -2], []] and best_threat([-2]) == 0
    ok &= acceptable({"a": 0, "b": -1, "c": -3, "d": 2}, 3) == ["a", "b", "d"]
    ok &= acceptable({"a": -9, "b": -10}, 0) == ["a"]
    rng = random.Random(7)
    draws = [wants_random(levels[1], rng) for _ in range(2000)]
    ok &= abs(sum(draws) / 2000 - levels[1]["random"]) < 0.05
    ok &= not any(wants_random(levels[numbers[-1]], rng) for _ in range(100))
    print(f"level rule selftest {'passed' if ok else 'FAILED'}")
    return ok
