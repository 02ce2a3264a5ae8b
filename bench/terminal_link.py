#!/usr/bin/env python3
"""The game over a slow link: how long after the last of 30 Down presses on the first order
sheet the terminal shows the final screen, when the game's output reaches the terminal at 960
bytes a second (a slow serial line or SSH link).

The terminal is tmux, 80 x 25. Between it and the game sits a relay in the pane: it runs the
game on a pseudo-terminal of its own, passes the keys (and the terminal's answers) on at once,
and the game's output on at the link's rate, holding back what the link has not carried yet,
as the buffers of an SSH link would. The game is brought to the first order sheet at full
speed; only then is the link slowed, the Down key pressed 30 times, 50 ms apart (a key held
for 1.5 s), and tmux's screen read every 20 ms until it no longer changes. The figure is the
time from the last press to the first moment from which on the screen stays final.

Run by hand, for each binary given (for example the build before a change and after it), a
few times each; the median is printed beside every run.

Usage: bench/terminal_link.py path/to/veloran [path/to/other/veloran ...]
           [--rate BYTES_PER_SECOND] [--presses N] [--repeat N]
"""

import fcntl
import os
import pty
import select
import shlex
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

SOCKET = f"term-link-{os.getpid()}"


def relay(rate, game, stats):
    """The pane's program: the game on a pseudo-terminal, its output passed on at `rate` bytes
    a second once SIGUSR1 has come (at full speed before)."""
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    pid, master = pty.fork()
    if pid == 0:
        os.execv(game, [game])
    fcntl.ioctl(master, termios.TIOCSWINSZ, size)
    tty.setraw(0)
    limited = [False]
    carried = [0]
    signal.signal(signal.SIGUSR1, lambda *_: limited.__setitem__(0, True))

    def report(*_):
        with open(stats, "w") as f:
            f.write(str(carried[0]))

    # SIGUSR2: the bytes the slow link has carried so far, written to `stats`.
    signal.signal(signal.SIGUSR2, report)
    pending = b""
    allowance = 0.0
    last = time.monotonic()
    alive = True
    while alive or pending:
        timeout = 0.005 if pending else 0.5
        readers = [0, master] if alive else []
        try:
            ready, _, _ = select.select(readers, [], [], timeout)
        except InterruptedError:
            continue
        if 0 in ready:
            os.write(master, os.read(0, 4096))
        if master in ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                alive = False
            pending += chunk
        now = time.monotonic()
        if not limited[0]:
            allowance = float(len(pending))
        else:
            allowance = min(allowance + (now - last) * rate, float(rate) / 50 + 1)
        last = now
        n = min(len(pending), int(allowance))
        if n > 0:
            os.write(1, pending[:n])
            pending = pending[n:]
            allowance -= n
            if limited[0]:
                carried[0] += n


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args],
                          capture_output=True, text=True).stdout


def capture():
    return tmux("capture-pane", "-p", "-e", "-t", "link")


def wait_for(text, timeout=60.0):
    deadline = time.monotonic() + timeout
    while text not in capture():
        if time.monotonic() > deadline:
            raise TimeoutError(f"no {text!r} on the screen:\n{capture()}")
        time.sleep(0.05)


def relay_pid():
    out = subprocess.run(["ps", "-o", "pid=,args=", "-t", tmux("display-message", "-p", "-t",
                          "link", "#{pane_tty}").strip()], capture_output=True, text=True).stdout
    for line in out.splitlines():
        pid, args = line.strip().split(None, 1)
        if "--relay" in args:
            return int(pid)
    raise RuntimeError("no relay in the pane")


def one_run(game, rate, presses, workdir):
    stats = os.path.join(workdir, "carried")
    command = (f"exec {shlex.quote(sys.executable)} {shlex.quote(os.path.abspath(__file__))} --relay "
               f"{rate} {shlex.quote(game)} {shlex.quote(stats)}")
    tmux("new-session", "-d", "-s", "link", "-x", "80", "-y", "25", "env", "TERM=tmux-256color",
         "LANG=C.UTF-8", "sh", "-c", command)
    try:
        tmux("set-option", "-t", "link", "status", "off")
        wait_for("V E L O R A N")
        tmux("send-keys", "-t", "link", "x")
        wait_for("Ekonomicke udaje")
        tmux("send-keys", "-t", "link", "Escape")
        wait_for("Vyberte si")
        tmux("send-keys", "-t", "link", "Enter")
        wait_for("Objednavka 1.kola")
        time.sleep(0.5)
        os.kill(relay_pid(), signal.SIGUSR1)
        time.sleep(0.2)
        for _ in range(presses):
            tmux("send-keys", "-t", "link", "Down")
            time.sleep(0.05)
        last_key = time.monotonic()
        # The screen, read until it has not changed for 5 s.
        seen = [(0.0, capture())]
        while time.monotonic() - last_key < 60:
            screen = capture()
            now = time.monotonic() - last_key
            if screen != seen[-1][1]:
                seen.append((now, screen))
            elif now - seen[-1][0] > 5.0:
                break
            time.sleep(0.02)
        final = seen[-1][1]
        settled = next(t for t, s in seen if s == final)
        os.kill(relay_pid(), signal.SIGUSR2)
        deadline = time.monotonic() + 10
        while not os.path.exists(stats) and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.1)
        carried = int(open(stats).read()) if os.path.exists(stats) else -1
        os.remove(stats)
        return settled, carried, len(seen) - 1
    finally:
        tmux("kill-server")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--relay":
        relay(float(sys.argv[2]), sys.argv[3], sys.argv[4])
        return 0
    args = sys.argv[1:]
    options = {"--rate": 960, "--presses": 30, "--repeat": 3}
    games = []
    while args:
        arg = args.pop(0)
        if arg in options:
            options[arg] = int(args.pop(0))
        else:
            games.append(os.path.abspath(arg))
    if not games or shutil.which("tmux") is None:
        print(__doc__)
        return 2
    rate, presses = options["--rate"], options["--presses"]
    print(f"link of {rate} B/s, {presses} Down presses 50 ms apart; "
          f"seconds from the last press to the final screen")
    with tempfile.TemporaryDirectory() as workdir:
        for game in games:
            runs = []
            for _ in range(options["--repeat"]):
                settled, carried, changes = one_run(game, rate, presses, workdir)
                runs.append(settled)
                print(f"  {game}: {settled:5.2f} s ({carried} bytes over the link from the "
                      f"first press on, {changes} screens seen)")
            print(f"  {game}: median {statistics.median(runs):.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
