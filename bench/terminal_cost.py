#!/usr/bin/env python3
"""What the terminal costs: CPU time per move of the bar on the first order sheet, against a
ten-line ncurses program that moves a bar over 20 rows the same way (built here, measured in
the same run), and the bytes sent to the terminal for one digit typed in the points dialog.
Both run on a pseudo-terminal of 80 x 25, TERM=xterm-256color, LANG=C.UTF-8.

The CPU time comes in clock ticks of the kernel (10 ms here), so a short run is rough; with
--instructions both programs run under callgrind, which counts the instructions of the bar
moves alone (started and stopped around them), a figure that does not drift from run to run.

Usage: bench/terminal_cost.py path/to/veloran [moves] [--instructions]   (default 2000 moves)
"""

import fcntl
import glob
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

REFERENCE = r"""
#include <curses.h>
int main() {
  initscr(); raw(); noecho(); keypad(stdscr, TRUE); curs_set(0);
  start_color(); init_pair(1, 16, 37); init_pair(2, 231, 19);
  for (int r = 0; r < 20; ++r) mvprintw(r + 2, 40, "%-36s", "Podnik a cena");
  for (int bar = 0, key = 0; key != 'q'; key = getch()) {
    if (key == KEY_DOWN && bar < 19) ++bar;
    if (key == KEY_UP && bar > 0) --bar;
    for (int r = 0; r < 20; ++r) mvchgat(r + 2, 40, 36, 0, r == bar ? 2 : 1, nullptr);
    refresh();
  }
  endwin();
}
"""


class Pty:
    def __init__(self, argv, counted_into=None):
        """With counted_into, the program runs under callgrind, counting nothing until told."""
        if counted_into:
            argv = ["valgrind", "--tool=callgrind", "--instr-atstart=no",
                    f"--callgrind-out-file={counted_into}", *argv]
        self.counted_into = counted_into
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
            for name in ("LINES", "COLUMNS", "LC_ALL"):
                os.environ.pop(name, None)
            os.execvp(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.out = b""

    def pump(self, quiet=0.05, limit=10.0):
        """Reads until nothing has come for `quiet` seconds; the bytes read."""
        got = b""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
        self.out += got
        return got

    def wait_for(self, text, limit=10.0):
        deadline = time.monotonic() + limit
        while text not in self.out:
            if time.monotonic() > deadline:
                raise TimeoutError(f"no {text!r} on the screen")
            self.pump(0.05, 0.5)

    def send(self, data):
        os.write(self.fd, data)

    def cpu(self):
        """The child's user and system time so far, in seconds."""
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def counting(self, on):
        """Counting on, or off with what was counted written out at once."""
        if self.counted_into:
            control = ["callgrind_control", str(self.pid)]
            if on:
                control[1:1] = ["-i", "on"]
                subprocess.run(control, check=True, capture_output=True)
            else:
                for option in (["-i", "off"], ["-d"]):
                    subprocess.run(control[:1] + option + control[1:], check=True,
                                   capture_output=True)

    def instructions(self):
        """The instructions counted, once the program has ended and callgrind has written
        them."""
        total = 0
        for path in glob.glob(self.counted_into + "*"):
            counted = 0
            with open(path) as f:
                for line in f:
                    if line.startswith("summary:") or line.startswith("totals:"):
                        counted = max(counted, int(line.split()[1]))
            total += counted
        return total

    def end(self):
        try:
            os.kill(self.pid, 15)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def bar_moves(p, moves):
    """CPU seconds and bytes for `moves` moves, Down and Up by turns, each one read back."""
    p.counting(True)
    start_cpu = p.cpu()
    total = 0
    quiet = 0.05 if p.counted_into else 0.002
    for i in range(moves):
        p.send(b"\033OB" if i % 2 == 0 else b"\033OA")
        total += len(p.pump(quiet, 5.0))
    total += len(p.pump(0.1))
    used = p.cpu() - start_cpu
    p.counting(False)
    return used, total


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    counted = "--instructions" in sys.argv
    args = [a for a in sys.argv[1:] if a != "--instructions"]
    game_path = os.path.abspath(args[0])
    moves = int(args[1]) if len(args) > 1 else 2000

    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "bar.cpp")
        with open(source, "w") as f:
            f.write(REFERENCE)
        reference_path = os.path.join(tmp, "bar")
        subprocess.run(["c++", "-O2", source, "-o", reference_path, "-lncursesw"], check=True)

        reference = Pty([reference_path], os.path.join(tmp, "reference.out") if counted else None)
        reference.pump(2.0 if counted else 0.3)
        ref_cpu, ref_bytes = bar_moves(reference, moves)
        reference.send(b"q")
        reference.end()
        ref_instructions = reference.instructions() if counted else 0

        game = Pty([game_path], os.path.join(tmp, "game.out") if counted else None)
        game.wait_for(b"V E L O R A N")
        game.send(b"x")
        game.wait_for(b"Ekonomicke udaje")
        game.send(b"\033")
        game.pump(0.3)
        game.wait_for(b"Vyberte si")
        game.send(b"\r")
        game.wait_for(b"Objednavka 1.kola")
        game.pump(0.3)
        game_cpu, game_bytes = bar_moves(game, moves)

        game.send(b"\r")
        game.wait_for(b"Pocet bodu:")
        game.pump(0.3)
        game.send(b"1")
        digit = game.pump(2.0 if counted else 0.3)
        game.end()
        game_instructions = game.instructions() if counted else 0

    print(f"bar moves: {moves}")
    print(f"  reference ncurses program: {ref_cpu * 1e6 / moves:8.1f} us CPU per move, "
          f"{ref_bytes / moves:6.1f} bytes per move")
    print(f"  veloran:                   {game_cpu * 1e6 / moves:8.1f} us CPU per move, "
          f"{game_bytes / moves:6.1f} bytes per move")
    ratio = game_cpu / ref_cpu if ref_cpu > 0 else float("inf")
    print(f"  CPU ratio veloran / reference: {ratio:.2f}")
    if counted:
        print(f"  instructions per move: reference {ref_instructions / moves:,.0f}, "
              f"veloran {game_instructions / moves:,.0f}, ratio "
              f"{game_instructions / ref_instructions:.2f}")
    least = 20
    print(f"one digit typed: {len(digit)} bytes ({len(digit) / least:.2f} x the least possible, "
          f"~{least}): {digit!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
