#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs an engine between a front end and a log of what they say.

    scripts/uci_log.py LOGDIR ENGINE [ARGUMENTS...]

Every line the front end sends and every line the engine answers goes to
LOGDIR/engine-<pid>.log, one per line, as "<seconds> > text" (to the engine)
or "<seconds> < text" (from it); "#" lines note the start, the end of the
front end's input and the engine's exit status. The bytes pass through
unchanged, so the front end sees the engine as it is. Exits with the
engine's status.
"""

import os
import signal
import subprocess
import sys
import threading
import time


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    log = open(os.path.join(sys.argv[1], "engine-%d.log" % os.getpid()), "a", buffering=1)
    lock = threading.Lock()
    start = time.monotonic()

    def note(tag, text):
        with lock:
            log.write("%.3f %s %s\n" % (time.monotonic() - start, tag, text))

    engine = subprocess.Popen(sys.argv[2:], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
    note("#", "started %s" % " ".join(sys.argv[2:]))
    # A front end that ends the wrapper ends the engine with it.
    signal.signal(signal.SIGTERM, lambda *_: (engine.kill(), os._exit(143)))

    def to_engine():
        for line in iter(sys.stdin.buffer.readline, b""):
            note(">", line.rstrip(b"\r\n").decode("utf-8", "replace"))
            try:
                engine.stdin.write(line)
            except BrokenPipeError:
                return
        note("#", "end of input")
        try:
            engine.stdin.close()
        except BrokenPipeError:
            pass

    threading.Thread(target=to_engine, daemon=True).start()
    out = sys.stdout.buffer
    for line in iter(engine.stdout.readline, b""):
        note("<", line.rstrip(b"\r\n").decode("utf-8", "replace"))
        try:
            out.write(line)
            out.flush()
        except BrokenPipeError:
            break
    status = engine.wait()
    note("#", "exit %d" % status)
    sys.exit(status)


if __name__ == "__main__":
    main()
