#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the page's levels of play: each level against Stockfish at a few Skill
Levels and against the level below it, with scripts/match.py; writes the scores into
web/page/levels.json (its `measured` lists, which the page shows beside each level)
and prints the table for doc/levels.md.

    scripts/measure-levels.py                       # every pairing, 30 games each, 4 at once
    scripts/measure-levels.py --games 20 --only 1,2   # the pairings of levels 1 and 2
    scripts/measure-levels.py --table               # the table from what levels.json holds

A level plays Stockfish at each Skill Level of --skills from the level given with it
on (0:1,3:4,6:6: Skill Level 3 from level 4 up), since below that its score is nil. The games are 5 s + 0.05 s a move, the
levels' random moves seeded by --seed, so that a run at the same table repeats as far as
the clocks let it.
"""

import argparse
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import level_rule  # noqa: E402

ROW = re.compile(r"^\| .* \| (\d+) \| (\d+)/(\d+)/(\d+) \| ([\d.]+)% \| (.*) \|$")


def pairings(levels, skills, only):
    """(level, opponent label, match.py arguments) for each pairing to play."""
    out = []
    for n in sorted(levels):
        if only and n not in only:
            continue
        for skill, lowest in skills:
            if n >= lowest:
                out.append((n, f"Stockfish, Skill Level {skill}",
                            ["--engine2", "/usr/games/stockfish", "--option2", f"Skill Level={skill}"]))
        if n - 1 in levels:
            out.append((n, f"level {n - 1}", ["--level2", str(n - 1)]))
    return out


def play(n, args_extra, opts):
    cmd = [sys.executable, os.path.join(HERE, "match.py"), "--level1", str(n), "--games", str(opts.games), "--tc", opts.tc,
           "--concurrency", str(opts.concurrency), "--seed", str(opts.seed), "--levels", opts.levels] + args_extra
    if opts.engine:
        cmd += ["--engine1", opts.engine]
    text = subprocess.run(cmd, capture_output=True, text=True).stdout
    for line in reversed(text.splitlines()):
        m = ROW.match(line)
        if m:
            games, w, d, l = (int(x) for x in m.groups()[:4])
            return {"games": games, "wins": w, "draws": d, "losses": l, "score": round((w + d / 2) / games * 100, 1),
                    "elo": m.group(6)}
    raise RuntimeError(f"match.py gave no result for level {n} {' '.join(args_extra)}:\n{text[-2000:]}")


def table(doc):
    """The Markdown table of what the levels' `measured` lists hold."""
    lines = ["| Level | Search | Random moves | Opponent | Games | W/D/L | Score | Elo difference (95%) |",
             "|---|---|---|---|---|---|---|---|"]
    for entry in doc["levels"]:
        search = f"depth {entry['depth']}" if entry["depth"] < 50 else "full"
        rand = f"{round(entry['random'] * 100)}%, margin {entry['margin']}" if entry["random"] else "none"
        for i, m in enumerate(entry.get("measured", [])):
            head = f"| {entry['level']} {entry['name']} | {search} | {rand} " if i == 0 else "| | | "
            lines.append(f"{head}| {m['opponent']} | {m['games']} | {m['wins']}/{m['draws']}/{m['losses']} | "
                         f"{m['score']}% | {m['elo']} |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--levels", default=level_rule.LEVELS_JSON)
    ap.add_argument("--engine", default="", help="the engine (match.py's default when empty)")
    ap.add_argument("--games", type=int, default=30)
    ap.add_argument("--tc", default="5+0.05")
    ap.add_argument("--concurrency", type=int, default=4)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--skills", default="0:1,3:4,6:6", help="Stockfish's Skill Levels, each with the lowest level to meet it")
    ap.add_argument("--only", default="", help="levels to measure, as 1,2 (the others keep their figures)")
    ap.add_argument("--table", action="store_true", help="only print the table")
    opts = ap.parse_args()
    with open(opts.levels) as f:
        doc = json.load(f)
    if not opts.table:
        levels = {e["level"]: e for e in doc["levels"]}
        only = {int(x) for x in opts.only.split(",") if x}
        skills = [tuple(int(y) for y in x.split(":")) for x in opts.skills.split(",")]
        fresh = {}
        for n, label, extra in pairings(levels, skills, only):
            result = play(n, extra, opts)
            fresh.setdefault(n, []).append({"opponent": label, **result})
            print(f"level {n} against {label}: {result['wins']}/{result['draws']}/{result['losses']} "
                  f"{result['score']}%", flush=True)
        for n, results in fresh.items():
            levels[n]["measured"] = results
        with open(opts.levels, "w") as f:
            f.write(json.dumps(doc, indent=2) + "\n")
    print(table(doc))
    return 0


if __name__ == "__main__":
    sys.exit(main())
