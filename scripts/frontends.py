#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays Vossik in Debian's Linux front ends under Xvfb, with nobody at the keys.

    scripts/frontends.py [--runs N] [--engine build/vossik] [--shots DIR] [FRONT_END...]

FRONT_END is pychess, chessx or gnome-chess (all three when none is named).
Each run makes a fresh home directory, writes the front end's configuration
there as a user would set it up, starts the front end on its own Xvfb display
and plays a few moves through it with xdotool, the way a person types or
clicks them: a pondering game with the hint analysis in PyChess, the analysis
dock and an Auto Respond game in ChessX, a game in GNOME Chess. The engine runs behind
scripts/uci_log.py, and the test reads its log back: the game's moves reach
the engine, and its answers come back (in a game, the next position the front
end sends holds the move the engine chose). Every wait has a deadline, so a
run that goes wrong fails in seconds instead of hanging.

--shots DIR keeps a screenshot of each front end's window (DIR/<name>.png).
Exit status 0 when every run passed, 1 when one failed, 77 when a front end
named (or, with none named, every one) is not installed.
"""

import argparse
import glob
import hashlib
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


class Failure(Exception):
    pass


def documented(marker, engine):
    """The configuration block that doc/frontends.md shows after the comment
    naming marker, with the installed engine's path replaced by engine: the
    test sets each front end up exactly as the document says."""
    with open(os.path.join(HERE, "..", "doc", "frontends.md")) as f:
        text = f.read()
    m = re.search(r"<!-- %s:[^>]*-->\n```\w*\n(.*?)```" % re.escape(marker), text, re.S)
    if not m or "/usr/games/vossik" not in m.group(1):
        raise Failure("doc/frontends.md shows no %s block naming /usr/games/vossik" % marker)
    return m.group(1).replace("/usr/games/vossik", engine)


def wait_for(what, deadline, probe, step=0.05):
    """Polls probe() until it returns something true, for at most deadline seconds."""
    end = time.monotonic() + deadline
    while True:
        got = probe()
        if got:
            return got
        if time.monotonic() > end:
            raise Failure("no %s within %g s" % (what, deadline))
        time.sleep(step)


def parse_position(line):
    """The side to move ('w' or 'b') and the moves of a position command."""
    words = line.split()[1:]
    side = "w"
    if words and words[0] == "fen" and len(words) > 2:
        side = words[2]
    moves = words[words.index("moves") + 1:] if "moves" in words else []
    for _ in moves:
        side = "b" if side == "w" else "w"
    return side, moves


class EngineLog:
    """One engine process's log, as written by uci_log.py."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        with open(self.path, errors="replace") as f:
            out = []
            for raw in f:
                parts = raw.rstrip("\n").split(" ", 2)
                if len(parts) == 3:
                    out.append((parts[1], parts[2]))
            return out

    def sent(self):
        return [text for tag, text in self.lines() if tag == ">"]

    def answers(self):
        return [text for tag, text in self.lines() if tag == "<"]

    def pid(self):
        m = re.search(r"engine-(\d+)\.log$", self.path)
        return int(m.group(1)) if m else None


class Session:
    """A fresh home directory, an Xvfb display, the logging engine and the front end."""

    def __init__(self, name, engine, env_extra=None, screen="1280x800x24"):
        self.name = name
        self.screen = screen
        self.dir = tempfile.mkdtemp(prefix="vossik-%s-" % name)
        self.home = os.path.join(self.dir, "home")
        self.logs = os.path.join(self.dir, "logs")
        os.makedirs(self.home)
        os.makedirs(self.logs)
        runtime = os.path.join(self.dir, "run")
        os.makedirs(runtime, mode=0o700)
        self.engine = os.path.join(self.dir, "vossik-logged")
        with open(self.engine, "w") as f:
            f.write('#!/bin/sh\nexec %s %s %s "%s"\n' %
                    (sys.executable, os.path.join(HERE, "uci_log.py"), self.logs, os.path.abspath(engine)))
        os.chmod(self.engine, 0o755)
        self.xvfb = None
        self.front = None
        self.display = None
        self.env = {
            "HOME": self.home,
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "XDG_RUNTIME_DIR": runtime,
            "NO_AT_BRIDGE": "1",
        }
        self.env.update(env_extra or {})

    def start_display(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        # Xvfb writes the number and then a newline, and stops if the pipe
        # is closed before the newline.
        got = b""
        end = time.monotonic() + 10
        while not got.endswith(b"\n") and time.monotonic() < end:
            ready, _, _ = select.select([read_end], [], [], 0.5)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    break
                got += chunk
        os.close(read_end)
        number = got.decode().strip()
        if not number.isdigit():
            raise Failure("Xvfb gave no display number within 10 s")
        self.display = ":" + number
        self.env["DISPLAY"] = self.display
        wait_for("answer from Xvfb", 10, lambda: subprocess.run(
            ["xdotool", "getdisplaygeometry"], env=self.env, capture_output=True).returncode == 0)

    def start(self, argv):
        self.start_display()
        self.front_log = open(os.path.join(self.dir, "front-end.log"), "w")
        self.front = subprocess.Popen(argv, env=self.env, cwd=self.home, stdin=subprocess.DEVNULL,
                                      stdout=self.front_log, stderr=subprocess.STDOUT, start_new_session=True)

    def xdotool(self, *args):
        r = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True, timeout=10)
        return r.stdout.strip()

    def window(self, title_pattern):
        """The id of a visible window whose title matches, or None."""
        ids = self.xdotool("search", "--onlyvisible", "--name", title_pattern).split()
        return ids[0] if ids else None

    def title(self, window):
        return self.xdotool("getwindowname", window)

    def engines(self):
        return [EngineLog(p) for p in sorted(glob.glob(os.path.join(self.logs, "engine-*.log")))]

    def check_front_end_alive(self):
        if self.front.poll() is not None:
            raise Failure("%s ended with status %d" % (self.name, self.front.returncode))

    def screenshot(self, window, path):
        subprocess.run(["import", "-display", self.display, "-window", window, path],
                       env=self.env, check=True, timeout=20, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        for proc in (self.front, self.xvfb):
            if proc is None or proc.poll() is not None:
                continue
            try:
                os.killpg(proc.pid, signal.SIGTERM)
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait(timeout=5)
            except ProcessLookupError:
                pass
        # An engine wrapper that left the front end's process group goes too.
        for log in self.engines():
            pid = log.pid()
            try:
                os.kill(pid, signal.SIGKILL)
            except (ProcessLookupError, TypeError, PermissionError):
                pass

    def report(self):
        """The logs, for a run that failed."""
        out = ["--- %s: %s" % (self.name, self.dir)]
        for log in self.engines():
            with open(log.path, errors="replace") as f:
                out.append("--- %s\n%s" % (log.path, "".join(f.readlines()[-60:])))
        if os.path.exists(os.path.join(self.dir, "front-end.log")):
            with open(os.path.join(self.dir, "front-end.log"), errors="replace") as f:
                out.append("--- front end's output (last lines)\n%s" % "".join(f.readlines()[-30:]))
        return "\n".join(out)


def check_answers_come_back(log, first_moves):
    """Each bestmove of a search that was not stopped is in the next position sent,
    and the game's moves (first_moves, the human's) reach the engine."""
    lines = log.lines()
    position = None
    searched = []  # (position's moves, bestmove)
    stopped = False
    for tag, text in lines:
        if tag == ">" and text.startswith("position "):
            position = parse_position(text)[1]
        elif tag == ">" and text.startswith("stop"):
            stopped = True
        elif tag == ">" and text.startswith("go"):
            stopped = "ponder" in text.split()
        elif tag == ">" and text.startswith("ponderhit"):
            stopped = False
        elif tag == "<" and text.startswith("bestmove "):
            searched.append((position, text.split()[1], stopped))
            stopped = False
    games = [moves for moves in (parse_position(t)[1] for g, t in lines if g == ">" and t.startswith("position "))]
    if not games:
        raise Failure("%s: no position reached the engine" % log.path)
    longest = max(games, key=len)
    for m in first_moves:
        if m not in longest:
            raise Failure("%s: the game's move %s never reached the engine" % (log.path, m))
    answered = [(moves, best) for moves, best, was_stopped in searched if not was_stopped]
    if not answered:
        raise Failure("%s: the engine never answered a search that ran to its end" % log.path)
    for moves, best in answered[:-1]:
        later = [g for g in games if len(g) > len(moves) and g[:len(moves)] == moves]
        if not any(g[len(moves)] == best for g in later):
            raise Failure("%s: the answer %s (after %s) did not come back" % (log.path, best, " ".join(moves)))
    return answered


def check_clean(log):
    for text in log.answers():
        for bad in ("Unexpected command", "Error, Invalid move", "illegal command", "illegal move", "FEN error"):
            if text.startswith(bad):
                raise Failure("%s: the engine answered %r" % (log.path, text))


# ---------------------------------------------------------------------------
# PyChess: a game against the engine at the highest level (so with pondering)
# and the hint analysis, both set up through engines.json and the settings.

def pychess(session, shot):
    cfg = os.path.join(session.home, ".config", "pychess")
    os.makedirs(cfg)
    with open(os.path.join(cfg, "engines.json"), "w") as f:
        f.write(documented("pychess engines.json", session.engine))
    with open(session.engine, "rb") as f:
        md5 = hashlib.md5(f.read()).hexdigest()
    # The New Game dialog remembers its choices by their index: 0 is the
    # human, then the engines by name (PyChess's own engine, then Vossik).
    # Level 20 lets the engine ponder; hint_mode with the analyzer runs
    # Vossik once more as the hint analysis.
    with open(os.path.join(cfg, "config"), "w") as f:
        f.write("[General]\nshow_tip_at_startup = False\ndont_show_externals_at_startup = True\n"
                "hint_mode = True\nanalyzer_check = True\nana_combobox = %s\n"
                "whiteplayercombobox = 0\nblackplayercombobox = 2\nskillslider2 = 20\n"
                "blitzradio = True\nngblitz min = 1\nngblitz gain = 0\n"
                "opening_check = False\nautosave = False\nusesounds = False\nfirstname = You\nonline_egtb_check = False\n" % md5)
    session.start(["/usr/games/pychess", "--no-version-check"])

    main = wait_for("PyChess main window", 30, lambda: session.window("^Welcome - PyChess$"))
    # Discovery: PyChess runs every engine once for its options and writes
    # them to engines.json when all are known; the dialog needs that list.
    def discovered():
        try:
            with open(os.path.join(cfg, "engines.json")) as f:
                engines = json.load(f)
        except (OSError, ValueError):
            return False
        return len(engines) > 1 and all("options" in e for e in engines)

    wait_for("engine discovery", 30, discovered)
    session.xdotool("mousemove", "--window", main, "300", "300")
    wait_for("New Game dialog", 15, lambda: session.xdotool("key", "ctrl+n") is not None and
             session.window("^New Game$"), step=1)
    session.xdotool("key", "Return")

    def roles():
        player = analyzer = None
        for log in session.engines():
            sent = log.sent()
            if "setoption name Ponder value true" in sent:
                player = log
            elif any(s.startswith("go") for s in sent):
                analyzer = log
        return (player, analyzer) if player and analyzer else None

    player, analyzer = wait_for("game with the player and the hint analyzer", 20, roles)

    def white_to_move(fullmove_ply):
        # The analyzer is sent each position of the game: wait until it has
        # the one with White to move after fullmove_ply plies.
        def probe():
            session.check_front_end_alive()
            for text in analyzer.sent():
                if text.startswith("position "):
                    words = text.split()
                    if words[1] == "fen" and words[3] == "w" and int(words[7]) == fullmove_ply // 2 + 1:
                        return True
            return False
        return probe

    def type_move(move):
        session.xdotool("mousemove", "--window", main, "300", "300")
        session.xdotool("type", "--delay", "30", move)
        session.xdotool("key", "Return")

    # 1. Nf3 (Black may answer from PyChess's book), 2. Ng1, then the move
    # the engine said it would ponder on, so that PyChess sends ponderhit.
    wait_for("the board", 15, lambda: any(t.startswith("position") for t in analyzer.sent()))
    type_move("g1f3")
    wait_for("Black's first answer", 20, white_to_move(2))
    type_move("f3g1")

    def ponder_search():
        session.check_front_end_alive()
        lines = player.sent()
        gos = [i for i, t in enumerate(lines) if t.startswith("go ponder")]
        return gos and any(t.startswith("position") and "f3g1" in t for t in lines[:gos[-1]])

    wait_for("go ponder after the engine's second answer", 20, ponder_search)
    best = [t for t in player.answers() if t.startswith("bestmove")][-1].split()
    if len(best) < 4:
        raise Failure("the engine's answer %r named no move to ponder on" % " ".join(best))
    type_move(best[3])
    wait_for("ponderhit", 15, lambda: "ponderhit" in player.sent())
    ponderhit_at = player.sent().index("ponderhit")
    wait_for("the answer after the ponderhit", 15,
             lambda: any(t.startswith("position") for t in player.sent()[ponderhit_at:]))
    if shot:
        session.screenshot(main, shot)

    # Black's first answer may be a book move, after which PyChess sends the
    # position as a FEN holding 1. Nf3: the moves from 2. Ng1 on are listed.
    check_answers_come_back(player, ["f3g1", best[3]])
    if "unsupported option: Ponder value true" not in player.answers():
        raise Failure("no 'unsupported option: Ponder value true' for PyChess's Ponder")
    if not any(t.startswith("bestmove") for t in analyzer.answers()):
        raise Failure("the hint analyzer never answered")
    for log in (player, analyzer):
        check_clean(log)


# ---------------------------------------------------------------------------
# GNOME Chess: the engine from the user's engines.conf, chosen as the opponent
# in the settings; two moves clicked on the board.

def gnome_chess(session, shot):
    cfg = os.path.join(session.home, ".config")
    os.makedirs(os.path.join(cfg, "gnome-chess"))
    with open(os.path.join(cfg, "gnome-chess", "engines.conf"), "w") as f:
        f.write(documented("gnome-chess engines.conf", session.engine))
    # The keyfile backend reads the settings a user would choose in
    # Preferences from this file: Vossik as the opponent, the human White.
    os.makedirs(os.path.join(cfg, "glib-2.0", "settings"))
    with open(os.path.join(cfg, "glib-2.0", "settings", "keyfile"), "w") as f:
        f.write("[org/gnome/Chess]\nopponent='Vossik'\nplay-as='white'\ndifficulty='normal'\n"
                "width=700\nheight=550\nmaximized=false\n")
    session.start(["/usr/games/gnome-chess"])

    def board_window():
        session.check_front_end_alive()
        return session.window("^White to Move$")

    main = wait_for("GNOME Chess's window", 30, board_window)
    engine = wait_for("the engine", 20, lambda: next(
        (l for l in session.engines() if "readyok" in l.answers()), None))

    # The window is 700 x 550 at the top left corner (no window manager), and
    # the board's squares are 48 pixels wide, a8's corner at (158, 82).
    def square(name):
        file, rank = ord(name[0]) - ord("a"), int(name[1])
        return 158 + 48 * file + 24, 82 + 48 * (8 - rank) + 24

    def click_move(move):
        for sq in (move[:2], move[2:4]):
            x, y = square(sq)
            session.xdotool("mousemove", "--window", main, str(x), str(y))
            session.xdotool("click", "1")
            time.sleep(0.3)

    def answered(count):
        def probe():
            session.check_front_end_alive()
            return len([t for t in engine.answers() if t.startswith("bestmove")]) >= count and \
                session.title(main) == "White to Move"
        return probe

    click_move("e2e4")
    wait_for("the engine's first answer on the board", 20, answered(1))
    click_move("d2d4")
    wait_for("the engine's second answer on the board", 20, answered(2))
    if shot:
        session.screenshot(main, shot)
    moves = check_answers_come_back(engine, ["e2e4", "d2d4"])
    if [t for t in engine.sent() if t.startswith("go")][0].split()[-2:] != ["depth", "3"]:
        raise Failure("GNOME Chess did not send the normal level's depth 3")
    check_clean(engine)
    return moves


# ---------------------------------------------------------------------------
# ChessX: the engine from chessx.ini in its analysis dock, following the moves
# made on the board, then a game against it with Auto Respond. Without a
# window manager the dock opens as a small window over the menu bar and the
# shortcuts do not reach ChessX, so the test clicks the menus, the dock's
# Analyze button and the dialog's OK at the places they take on this screen.

# The board's a1 centre and square size on this screen: while analysing, and
# in a game, where a clock above and one below make it smaller.
BOARD_ANALYSIS = (385, 521, 57)
BOARD_GAME = (382, 499, 51)


def chessx(session, shot):
    cfg = os.path.join(session.home, ".config", "chessx")
    os.makedirs(cfg)
    with open(os.path.join(cfg, "chessx.ini"), "w") as f:
        # BuiltinDbInstalled: no offer to download a database at start-up.
        f.write("[%General]\nBuiltinDbInstalled=true\nonlineVersionCheck=false\nonlineTablebases=false\n\n" +
                documented("chessx.ini", session.engine))
    session.start(["/usr/games/chessx"])

    def main_window():
        session.check_front_end_alive()
        return session.window("ChessX$")

    main = wait_for("ChessX's window", 30, main_window)
    time.sleep(1.5)  # the window is shown before its menu bar is laid out

    def click(x, y, pause=0.7):
        session.xdotool("mousemove", str(x), str(y), "click", "1")
        time.sleep(pause)

    click(100, 10)  # View
    click(142, 440)  # Analysis 1
    click(132, 36)  # the dock's Analyze button
    engine = wait_for("the analysis engine", 15, lambda: next(
        (l for l in session.engines() if any(t.startswith("go") for t in l.sent())), None))

    def drag(move, board):
        a1_x, a1_y, step = board
        (fx, fy), (tx, ty) = [(a1_x + step * (ord(sq[0]) - ord("a")), a1_y - step * (int(sq[1]) - 1))
                              for sq in (move[:2], move[2:4])]
        session.xdotool("mousemove", str(fx), str(fy), "mousedown", "1")
        for i in range(1, 5):
            session.xdotool("mousemove", str(fx + (tx - fx) * i // 4), str(fy + (ty - fy) * i // 4))
            time.sleep(0.05)
        session.xdotool("mouseup", "1")

    def analysed(fen_start):
        def probe():
            session.check_front_end_alive()
            lines = engine.lines()
            at = [i for i, (tag, t) in enumerate(lines) if tag == ">" and t.startswith("position fen " + fen_start)]
            return at and any(tag == "<" and t.startswith("info depth") for tag, t in lines[at[-1]:])
        return probe

    wait_for("analysis of the start position", 15, analysed("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"))
    drag("e2e4", BOARD_ANALYSIS)
    wait_for("analysis after 1. e4", 15, analysed("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b"))
    drag("e7e5", BOARD_ANALYSIS)
    wait_for("analysis after 1... e5", 15, analysed("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w"))

    # Auto Respond: ChessX asks for its match parameters, then the engine
    # answers each move made on the board, which the clocks make smaller.
    click(160, 10)  # Game
    session.xdotool("mousemove", "199", "238", "click", "1")  # Auto Respond
    dialog = wait_for("the Match Parameters dialog", 10, lambda: session.window("^Match Parameters$"))
    time.sleep(0.5)
    session.xdotool("mousemove", "--window", dialog, "213", "365", "click", "1")  # OK
    wait_for("the dialog to close", 10, lambda: not session.window("^Match Parameters$"))
    time.sleep(0.5)

    def answered(move):
        # After the human's move the engine is sent that position and
        # answers; the position sent next has its answer played.
        def probe():
            session.check_front_end_alive()
            lines = engine.lines()
            for i, (tag, text) in enumerate(lines):
                if tag != ">" or not text.startswith("position fen ") or text.split()[3] != "b":
                    continue
                before = board_of(text.split()[2])
                if before.get(move[:2]) or not before.get(move[2:4]):
                    continue
                # The answer is the last bestmove before the next position (a
                # stop first ends the search of the one before).
                nxt = next((j for j in range(i + 1, len(lines))
                            if lines[j][0] == ">" and lines[j][1].startswith("position ")), None)
                words = lines[nxt][1].split() if nxt is not None else []
                if len(words) < 4 or words[1] != "fen" or words[3] != "w":
                    continue
                best = [t.split()[1] for g, t in lines[i:nxt] if g == "<" and t.startswith("bestmove ")]
                board = board_of(words[2])
                if best and not board.get(best[-1][:2]) and board.get(best[-1][2:4]) == before.get(best[-1][:2]):
                    return True
            return False
        return probe

    drag("g1f3", BOARD_GAME)
    wait_for("the engine's answer to 2. Nf3 on the board", 20, answered("g1f3"))
    drag("b1c3", BOARD_GAME)
    wait_for("the engine's answer to 3. Nc3 on the board", 20, answered("b1c3"))
    if shot:
        session.screenshot(main, shot)
    check_clean(engine)


def board_of(placement):
    """The pieces of a FEN's placement field by square name."""
    board = {}
    for r, row in enumerate(placement.split("/")):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
            else:
                board["%s%d" % ("abcdefgh"[f], 8 - r)] = ch
                f += 1
    return board


FRONT_ENDS = {
    "pychess": ("/usr/games/pychess", pychess, {}, "1280x800x24"),
    "gnome-chess": ("/usr/games/gnome-chess", gnome_chess, {"GSETTINGS_BACKEND": "keyfile"}, "1280x800x24"),
    "chessx": ("/usr/games/chessx", chessx, {}, "1400x900x24"),
}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("front_ends", nargs="*", metavar="FRONT_END", help=" or ".join(sorted(FRONT_ENDS)))
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--engine", default=os.path.join(HERE, "..", "build", "vossik"))
    ap.add_argument("--shots", help="keep a screenshot of each front end's window in this folder")
    ap.add_argument("--keep", action="store_true", help="keep each run's folder with its logs")
    args = ap.parse_args()
    names = args.front_ends or sorted(FRONT_ENDS)
    for n in names:
        if n not in FRONT_ENDS:
            ap.error("no front end %s (%s)" % (n, ", ".join(sorted(FRONT_ENDS))))
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print("%s is not installed (apt-get install xvfb xdotool imagemagick): no front end tried" % tool)
            sys.exit(77)
    present = [n for n in names if os.access(FRONT_ENDS[n][0], os.X_OK)]
    for n in names:
        if n not in present:
            print("%s is not installed (apt-get install %s): not tried" % (n, n))
    if not present or (args.front_ends and len(present) < len(names)):
        sys.exit(77)
    if not os.access(args.engine, os.X_OK):
        sys.exit("no engine at %s" % args.engine)
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)

    failed = 0
    for name in present:
        _, drive, env, screen = FRONT_ENDS[name]
        times = []
        for run in range(args.runs):
            session = Session(name, args.engine, env, screen)
            start = time.monotonic()
            shot = os.path.join(args.shots, name + ".png") if args.shots and run == 0 else None
            try:
                drive(session, shot)
                times.append(time.monotonic() - start)
            except (Failure, subprocess.TimeoutExpired, OSError) as e:
                failed += 1
                print("%s run %d: FAILED: %s" % (name, run + 1, e))
                print(session.report())
            finally:
                session.stop()
                if not args.keep:
                    shutil.rmtree(session.dir, ignore_errors=True)
        if times:
            print("%s: %d of %d runs passed, %.1f to %.1f s" %
                  (name, len(times), args.runs, min(times), max(times)))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
