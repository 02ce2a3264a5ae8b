#!/usr/bin/env python3
"""What a terminal sends beyond plain keys, sent to the real binary in tmux (80 x 25,
TERM=tmux-256color): pastes, the numeric keypad, Alt chords, a screen written over by another
program and Ctrl+L, keys typed while a refusal is shown, a flood of refused keys, a long
terminal string and sequences cut or split. Each check plays a game of its own.

Usage: input_in_tmux.py path/to/veloran
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

GAME = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
SOCKET = f"veloran-input-{os.getpid()}"
SHEET = " Objednavka 1.kola "
DIALOG = "Pocet bodu:"
QUIT = "Opravdu chcete ukoncit hru ? (A/N)"
DATA = " Ekonomicke udaje o podnicich "
NOT_AVAILABLE = "Tolik bodu nemate k dispozici."

failures = []


def tmux(*args, check=True):
    result = subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args],
                            capture_output=True, text=True)
    if check and result.returncode != 0:
        raise RuntimeError(f"tmux {' '.join(args)}: {result.stderr.strip()}")
    return result.stdout


def capture(escapes=False):
    return tmux("capture-pane", "-p", "-t", "input", *(["-e"] if escapes else []))


def keys(*names):
    tmux("send-keys", "-t", "input", *names)


def literal(text):
    tmux("send-keys", "-t", "input", "-l", text)


def wait_until(what, predicate, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.02)
    raise TimeoutError(f"timed out waiting for {what}\n{capture()}")


def became(predicate, timeout=5.0):
    """Whether the predicate holds within the timeout."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def wait_for(text, timeout=10.0):
    wait_until(repr(text), lambda: text in capture(), timeout)


def settled():
    """The pane once it has not changed for a moment."""
    last = None
    while True:
        now = capture(escapes=True)
        if now == last:
            return now
        last = now
        time.sleep(0.15)


def check(name, condition, detail=""):
    print(f"{'ok  ' if condition else 'FAIL'}  {name} {'' if condition else detail}")
    if not condition:
        failures.append(name)


class Game:
    def __init__(self, workdir, name):
        self.rc = os.path.join(workdir, name + ".rc")
        rc = shlex.quote(self.rc)
        # The exit code written whole before the file appears.
        script = f"{shlex.quote(GAME)}; echo $? > {rc}.tmp; mv {rc}.tmp {rc}; sleep 60"
        tmux("new-session", "-d", "-s", "input", "-x", "80", "-y", "25", "env",
             "TERM=tmux-256color", "LANG=C.UTF-8", "sh", "-c", script)
        tmux("set-option", "-t", "input", "status", "off")

    def to_sheet(self):
        wait_for(" V E L O R A N ")
        keys("x")
        wait_for(DATA)
        keys("Escape")
        wait_for(" Vyberte si : ")
        keys("Enter")
        wait_for(SHEET)

    def to_dialog(self):
        self.to_sheet()
        keys("Enter")
        wait_for(DIALOG)

    def running(self):
        return not os.path.exists(self.rc)

    def quit(self):
        keys("F10")
        wait_for(QUIT)
        keys("a")
        wait_until("the end of the game", lambda: not self.running())
        with open(self.rc) as f:
            return int(f.read())

    def end(self):
        tmux("kill-session", "-t", "input", check=False)


def field():
    """The points dialog's field as the pane shows it."""
    for line in capture().splitlines():
        if DIALOG in line:
            return line.split(DIALOG, 1)[1].split("\u2502", 1)[0].strip()
    return None


def banka_order():
    """Banka's points on the first order sheet, while the pane shows it."""
    for line in capture().splitlines():
        if "Banka" in line and "23/300" in line:
            return line.split("23/300", 1)[1].split("\u2551", 1)[0].strip()
    return None


def test_paste_quits_nothing(game):
    game.to_sheet()
    before = settled()
    # Bracketed (tmux marks a paste for a program that asks), and a burst typed faster than
    # anyone types.
    tmux("set-buffer", "Drubezarske zavody; a\n")
    tmux("paste-buffer", "-p", "-t", "input")
    literal("Drubezarske zavody")
    time.sleep(0.5)
    check("paste on the sheet: nothing happens", settled() == before and game.running())
    keys("Enter")
    wait_for(DIALOG)
    tmux("set-buffer", "3" + "0" * 199)
    tmux("paste-buffer", "-p", "-t", "input")
    filled = became(lambda: field() == "3000")
    keys("Enter")
    check("paste of 3 and 199 zeros: 3000, refused as more than there is",
          filled and became(lambda: NOT_AVAILABLE in capture()), f"(the field shows {field()!r})")
    wait_until("the box gone", lambda: NOT_AVAILABLE not in capture())
    keys("Escape")  # alone: Esc and F10 at once would be Alt+F10
    wait_until("the dialog closed", lambda: DIALOG not in capture())
    check("paste: the game quits only when asked", game.quit() == 0)


def test_keypad(game):
    game.to_dialog()
    keys("KP3", "KP0")
    time.sleep(0.1)
    keys("KP0")
    typed = became(lambda: field() == "300")
    keys("KPEnter")
    check("keypad digits and Enter in the points dialog",
          typed and became(lambda: banka_order() == "300"), f"(the field shows {field()!r})")
    game.quit()


def test_alt_chords(game):
    game.to_dialog()
    literal("30")
    time.sleep(0.1)
    for chord in ("M-Enter", "C-M-d", "M-Tab", "M-BSpace"):
        keys(chord)
        time.sleep(0.1)
    keys("0")
    check("Alt chords in the dialog: the number stays, the dialog open",
          became(lambda: field() == "300"), f"(the field shows {field()!r})")
    keys("Enter")
    wait_until("the order booked", lambda: banka_order() == "300")
    keys("M-Enter")
    time.sleep(0.3)
    check("Alt+Enter on the sheet: no dialog, the round goes on",
          DIALOG not in capture() and SHEET in capture())
    game.quit()


def test_ctrl_l_after_a_foreign_write(game):
    game.to_sheet()
    keys("Down", "Down")
    before = settled()
    pane_tty = tmux("display-message", "-p", "-t", "input", "#{pane_tty}").strip()
    with open(pane_tty, "w") as terminal:
        terminal.write("\r\nBroadcast message from root: the system goes down\r\n" * 3)
    time.sleep(0.3)
    check("a foreign write breaks the screen", settled() != before)
    keys("C-l")
    time.sleep(0.3)
    check("Ctrl+L: the screen as before the foreign write", settled() == before)
    game.quit()


def test_no_loss_during_the_refusal(game):
    game.to_dialog()
    keys("3", "5", "0", "Enter")
    wait_for("Pocet bodu neni nasobkem kurzu.")
    for key in ("BSpace", "BSpace", "0", "0", "Enter"):
        time.sleep(0.1)
        keys(key)
    wait_until("the dialog closed", lambda: DIALOG not in capture())
    check("keys typed during the refusal message all count", banka_order() == "300",
          f"(Banka shows {banka_order()})")
    game.quit()


def test_refused_flood_then_f10(game):
    game.to_dialog()
    keys("3", "5", "0")
    wait_until("350 in the field", lambda: field() == "350")
    keys(*(["Enter"] * 300))
    keys("F10")
    started = time.monotonic()
    wait_for(QUIT, timeout=60)
    took = time.monotonic() - started
    check(f"300 refused Enters, then F10 acts within 1 s (after {took:.2f} s)", took < 1.0)
    keys("a")
    wait_until("the end of the game", lambda: not game.running())


def test_long_string_and_cut_sequences(game):
    game.to_sheet()
    before = settled()
    literal("\033]52;c;" + "D;" * 1200 + "\a")
    time.sleep(0.3)
    check("an OSC reply of 2400 bytes on the sheet: no quit, no data screen",
          settled() == before and game.running())
    keys("Enter")
    wait_for(DIALOG)
    # Split beyond the escape delay (25 ms) but well within the 100 ms a sequence may pause, so
    # that a busy machine's slower tmux client still lands inside it.
    literal("\033[")
    time.sleep(0.035)
    literal("2~")
    time.sleep(0.2)
    literal("\033[2")
    time.sleep(0.3)
    keys("5")
    time.sleep(0.3)
    literal("\u009b99~")
    time.sleep(0.3)
    check("a split Ins, a cut sequence and a C1 CSI: only the 5 typed", field() == "5",
          f"(the field shows {field()!r})")
    keys("Escape")
    wait_until("the dialog closed", lambda: DIALOG not in capture())
    game.quit()


def main():
    if not GAME or not os.access(GAME, os.X_OK):
        print(__doc__)
        return 2
    if shutil.which("tmux") is None:
        print("tmux is missing")
        return 2
    with tempfile.TemporaryDirectory(prefix="veloran-input-") as workdir:
        # A session that outlives the games: without it, the server exits with each game's
        # session and the next game's new-session may reach it while it goes.
        tmux("new-session", "-d", "-s", "keep", "sleep", "3600")
        for test in (test_paste_quits_nothing, test_keypad, test_alt_chords,
                     test_ctrl_l_after_a_foreign_write, test_no_loss_during_the_refusal,
                     test_refused_flood_then_f10, test_long_string_and_cut_sequences):
            game = Game(workdir, test.__name__)
            try:
                test(game)
            except (TimeoutError, RuntimeError, OSError, ValueError) as error:
                print(f"FAIL  {test.__name__}: {error}")
                failures.append(test.__name__)
            finally:
                game.end()
        tmux("kill-server", check=False)
    print(f"{len(failures)} failure(s)" if failures else "all input checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
