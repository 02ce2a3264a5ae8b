#!/usr/bin/env python3
"""What the terminal costs: CPU time per move of the bar on the first order sheet, against a
ten-line ncurses program that moves a bar over 20 rows the same way (built here, measured in
the same run), and the bytes sent to the terminal for one digit typed in the points dialog.
Both run on a pseudo-terminal of 80 x 25, TERM=xterm-256color, LANG=C.UTF-8.

Usage: bench/terminal_cost.py path/to/veloran [moves]   (default 2000 moves)
"""

import fcntl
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
    def __init__(self, argv):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
            for name in ("LINES", "COLUMNS", "LC_ALL"):
                os.environ.pop(name, None)
            os.execv(argv[0], argv)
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

    def end(self):
        try:
            os.kill(self.pid, 15)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def bar_moves(p, moves):
    """CPU seconds and bytes for `moves` moves, Down and Up by turns, each one read back."""
    start_cpu = p.cpu()
    total = 0
    for i in range(moves):
        p.send(b"\033OB" if i % 2 == 0 else b"\033OA")
        total += len(p.pump(0.002, 1.0))
    total += len(p.pump(0.1))
    return p.cpu() - start_cpu, total


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    game_path = os.path.abspath(sys.argv[1])
    moves = int(sys.argv[2]) if len(sys.argv) > 2 else 2000

    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "bar.cpp")
        with open(source, "w") as f:
            f.write(REFERENCE)
        reference_path = os.path.join(tmp, "bar")
        subprocess.run(["c++", "-O2", source, "-o", reference_path, "-lncursesw"], check=True)

        reference = Pty([reference_path])
        reference.pump(0.3)
        ref_cpu, ref_bytes = bar_moves(reference, moves)
        reference.send(b"q")
        reference.end()

        game = Pty([game_path])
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
        digit = game.pump(0.3)
        game.end()

    print(f"bar moves: {moves}")
    print(f"  reference ncurses program: {ref_cpu * 1e6 / moves:8.1f} us CPU per move, "
          f"{ref_bytes / moves:6.1f} bytes per move")
    print(f"  veloran:                   {game_cpu * 1e6 / moves:8.1f} us CPU per move, "
          f"{game_bytes / moves:6.1f} bytes per move")
    ratio = game_cpu / ref_cpu if ref_cpu > 0 else float("inf")
    print(f"  CPU ratio veloran / reference: {ratio:.2f}")
    least = 20
    print(f"one digit typed: {len(digit)} bytes ({len(digit) / least:.2f} x the least possible, "
          f"~{least}): {digit!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
