#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The engine at an interactive terminal, as a person types to it.

Starts the engine on a pseudo-terminal, types (Enter after each line) uci,
go infinite, isready while it searches, stop and quit, and checks that isready
is answered during the search, that stop ends it with a best move and that
quit ends the process with status 0. scripts/wine-test.sh runs it on
vossik.exe, where console input takes another path than a front end's pipe.

    scripts/console_session.py [--engine build/vossik] [--runner PROGRAM]

--engine and --runner default to the environment variables VOSSIK_ENGINE and
VOSSIK_RUNNER, as for scripts/soak.py. Exit status 0 when every check holds.
"""

import argparse
import os
import pty
import re
import select
import sys
import termios
import time

# Terminal control sequences (wine draws its console with them).
CONTROL = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][A-Za-z0-9]")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default=os.environ.get("VOSSIK_ENGINE") or os.path.join(root, "build", "vossik"))
    ap.add_argument("--runner", default=os.environ.get("VOSSIK_RUNNER", ""))
    args = ap.parse_args()
    argv = [args.runner, args.engine] if args.runner else [args.engine]

    pid, fd = pty.fork()
    if pid == 0:
        os.execv(argv[0], argv)
    seen = b""

    def text():
        return CONTROL.sub(b"", seen).decode(errors="replace")

    def squeezed():
        return "".join(text().split())

    def wait_for(word, seconds=20):
        """Reads until the text shows word after everything checked so far.
        Blanks do not count: wine's console draws some of them as cursor moves."""
        nonlocal seen
        word = "".join(word.split())
        deadline = time.monotonic() + seconds
        while word not in squeezed()[wait_for.mark:]:
            left = deadline - time.monotonic()
            if left <= 0:
                sys.exit(f"console session: no {word!r} in time; the terminal shows:\n{text()}")
            if select.select([fd], [], [], left)[0]:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    sys.exit(f"console session: the engine ended before {word!r}; the terminal shows:\n{text()}")
                seen += chunk
        wait_for.mark = squeezed().index(word, wait_for.mark) + len(word)

    wait_for.mark = 0

    def type_line(line):
        os.write(fd, line.encode() + b"\r")

    wait_for("Vossik")
    if args.runner:
        # wine puts the terminal into raw mode for its console a little after
        # the start; a line typed before that reaches the engine mangled.
        deadline = time.monotonic() + 10
        while termios.tcgetattr(fd)[3] & termios.ICANON and time.monotonic() < deadline:
            time.sleep(0.05)
    type_line("uci")
    wait_for("uciok")
    type_line("go infinite")
    wait_for("info depth 6")
    type_line("isready")
    wait_for("readyok")
    type_line("stop")
    wait_for("bestmove")
    type_line("quit")
    wait_for("Bye")
    _, status = os.waitpid(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"console session: exit status {code} after quit")
    print("console session: isready answered during the search, stop and quit taken")
    return 0


if __name__ == "__main__":
    sys.exit(main())
