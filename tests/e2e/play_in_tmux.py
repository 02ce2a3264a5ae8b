#!/usr/bin/env python3
"""Plays a short standard-course game of the real binary in tmux, an 80 x 25 terminal.

Reads the pane back with capture-pane, checks a few screens, the exit code, and that the
terminal settings inside the pane are the same after the game as before it.

Usage: play_in_tmux.py path/to/veloran
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 20.0  # seconds to wait for one screen; generous for sanitizer builds


class Failure(Exception):
    pass


class Pane:
    def __init__(self, socket):
        self.socket = socket

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True,
                                text=True, encoding="utf-8", errors="replace")
        if check and result.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def capture(self):
        return self.tmux("capture-pane", "-p", "-t", "e2e")

    def send(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def wait_for(self, *texts, timeout=TIMEOUT):
        """Waits until the pane shows every text; returns the screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.capture()
            if all(t in screen for t in texts):
                return screen
            if time.monotonic() > deadline:
                raise Failure(f"waited {timeout}s for {texts!r}; the pane shows:\n{screen}")
            time.sleep(0.05)

    def wait_until_gone(self, text, timeout=TIMEOUT):
        """Waits until the pane no longer shows the text; returns the screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.capture()
            if text not in screen:
                return screen
            if time.monotonic() > deadline:
                raise Failure(f"waited {timeout}s for {text!r} to go; the pane shows:\n{screen}")
            time.sleep(0.05)

    def wait_for_any(self, *texts, timeout=TIMEOUT):
        """Waits until the pane shows one of the texts; returns that text and the screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.capture()
            for t in texts:
                if t in screen:
                    return t, screen
            if time.monotonic() > deadline:
                raise Failure(f"waited {timeout}s for one of {texts!r}; the pane shows:\n{screen}")
            time.sleep(0.05)


def expect(condition, message, screen=""):
    if not condition:
        raise Failure(message + ("\n" + screen if screen else ""))


def zbyva(screen):
    """The player's remaining points: columns 4 to 7 of row 3."""
    lines = screen.splitlines()
    return lines[2][3:7] if len(lines) > 2 else ""


def line_with(screen, text):
    for line in screen.splitlines():
        if text in line:
            return line
    return ""


def play(pane, workdir):
    screen = pane.wait_for("V E L O R A N", "jina klavesa pokracovani")
    expect(len(screen.splitlines()) == 25, "the pane is not 25 rows high", screen)
    pane.send("Space")

    pane.wait_for("Ekonomicke udaje o podnicich", "Vydavatelstvi POP")
    pane.send("Escape")

    pane.wait_for("Vyberte si", "STANDARTNI PRUBEH")
    pane.send("Enter")  # the standard course

    screen = pane.wait_for("Objednavka 1.kola", "Zaregistrovalo se 70448 ucastniku.")
    expect("Ucetni hodnota: 1 bod =  75.32 Kcs" in screen, "no book value of a point", screen)
    expect(zbyva(screen) == "1000", "Zbyva does not start at 1000", screen)
    pane.send("Enter")  # Banka, under the bar
    pane.wait_for("Pocet bodu:")
    # Not a multiple of the block: refused, so Esc comes back to the sheet with no order.
    pane.send("3", "5", "0", "Enter", "Escape")
    screen = pane.wait_until_gone("Pocet bodu:")
    expect("Banka                23/300      0" in screen, "the refused order was taken", screen)
    pane.send("Enter")
    pane.wait_for("Pocet bodu:")
    pane.send("3", "0", "0", "Enter")
    screen = pane.wait_for("Banka                23/300    300")
    expect(zbyva(screen) == " 700", "Zbyva does not show 700", screen)
    pane.send("Escape")

    # Banka is refused in round 1 of the standard course.
    screen = pane.wait_for("Vysledek 1. kola", "Vase objednavky      byly")
    expect("zruseny" in line_with(screen, "Banka"), "Banka was not refused", screen)
    pane.send("Space")

    round_number = 2
    while True:
        found, screen = pane.wait_for_any(f"Objednavka {round_number}.kola",
                                          "Takhle se da prijit o 1000 Kcs")
        if found.startswith("Takhle"):
            break
        if round_number == 2:
            expect("Zruseny" in line_with(screen, "Banka"), "no Zruseny for Banka", screen)
        pane.send("Escape")
        round_number += 1
        expect(round_number < 40, "the wave does not end", screen)
    expect(round_number > 2, "the wave ended after round 1", screen)
    pane.send("Space")

    pane.wait_for("Chcete hrat znovu ? (A/N)")
    pane.send("N")
    pane.wait_for("Tuto hru pro Vas pripravil")
    pane.send("Space")

    deadline = time.monotonic() + TIMEOUT
    rc_file = os.path.join(workdir, "rc")
    while not os.path.exists(os.path.join(workdir, "done")):
        if time.monotonic() > deadline:
            raise Failure("the program did not end; the pane shows:\n" + pane.capture())
        time.sleep(0.05)
    with open(rc_file) as f:
        rc = f.read().strip()
    expect(rc == "0", f"exit code {rc}, not 0", pane.capture())
    with open(os.path.join(workdir, "before")) as f:
        before = f.read().strip()
    with open(os.path.join(workdir, "after")) as f:
        after = f.read().strip()
    expect(before == after, f"terminal settings changed:\n{before}\n{after}")
    screen = pane.wait_for("E2E-DONE")
    expect("Tuto hru" not in screen and "V E L O R A N" not in screen,
           "the game is still on the screen after the end", screen)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    if shutil.which("tmux") is None:
        print("FAIL: tmux is not installed", file=sys.stderr)
        return 1

    socket = f"veloran-e2e-{os.getpid()}"
    pane = Pane(socket)
    with tempfile.TemporaryDirectory() as workdir:
        conf = os.path.join(workdir, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g status off\nset -g default-terminal screen\n")
        d = shlex.quote(workdir)
        script = (f"stty -g > {d}/before; {shlex.quote(binary)}; echo $? > {d}/rc; "
                  f"stty -g > {d}/after; touch {d}/done; echo E2E-DONE; sleep 60")
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("TMUX", None)
        started = subprocess.run(
            ["tmux", "-L", socket, "-u", "-f", conf, "new-session", "-d", "-s", "e2e",
             "-x", "80", "-y", "25", "sh", "-c", script],
            env=env, capture_output=True, text=True)
        if started.returncode != 0:
            print(f"FAIL: tmux did not start: {started.stderr.strip()}", file=sys.stderr)
            return 1
        try:
            play(pane, workdir)
        except Failure as failure:
            print(f"FAIL: {failure}", file=sys.stderr)
            return 1
        finally:
            pane.tmux("kill-server", check=False)
    print("PASS: played a standard-course game to the credits in tmux")
    return 0


if __name__ == "__main__":
    sys.exit(main())
