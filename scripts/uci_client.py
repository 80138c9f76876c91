# SPDX-License-Identifier: GPL-3.0-or-later
"""An engine as a child process, spoken to line by line over its standard
input and output: the client of scripts/bench.py, scripts/soak.py,
scripts/match.py and scripts/stop_race.py."""

import os
import select
import subprocess
import time


class EngineGone(RuntimeError):
    """The engine closed its output or no longer takes input."""


class NoAnswer(RuntimeError):
    """No line came before the deadline."""


class Engine:
    """One engine process. Everything written and read is kept in transcript."""

    def __init__(self, path, keep_stderr=False):
        self.proc = subprocess.Popen(path if isinstance(path, list) else [path], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE if keep_stderr else subprocess.DEVNULL, bufsize=0)
        self.buf = b""
        self.transcript = []

    def write(self, text):
        """Writes text as it is (one or more lines, with their newlines) in one write."""
        self.transcript.append("> " + text.replace("\n", "\\n"))
        try:
            self.proc.stdin.write(text.encode())
        except (BrokenPipeError, OSError):
            raise EngineGone(f"could not write {text!r}")

    def send(self, line):
        """Writes one line and its newline."""
        self.write(line + "\n")

    def read_line(self, deadline):
        """The next line of output (without its newline), waiting up to the deadline (time.monotonic)."""
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            if left <= 0:
                raise NoAnswer("no answer in time")
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise EngineGone("output closed")
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        text = line.decode(errors="replace")
        self.transcript.append("< " + text)
        return text

    def wait_for(self, prefix, deadline):
        """The first line that starts with prefix; the lines before it are dropped."""
        while True:
            line = self.read_line(deadline)
            if line.startswith(prefix):
                return line

    def read_until(self, prefix, timeout=60.0):
        """The lines up to and including the first that starts with prefix."""
        deadline = time.monotonic() + timeout
        lines = []
        while True:
            lines.append(self.read_line(deadline))
            if lines[-1].startswith(prefix):
                return lines

    def peak_rss_kib(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def close(self):
        """Sends quit and closes the input: the exit status (None when the
        engine had to be killed) and what it wrote on standard error."""
        try:
            self.send("quit")
            self.proc.stdin.close()
        except (EngineGone, OSError):
            pass
        try:
            status = self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            status = None
        err = self.proc.stderr.read().decode(errors="replace") if self.proc.stderr else ""
        return status, err
