#!/usr/bin/env python3
"""The real binary in tmux, treated roughly: the window shrinks and grows mid-game, the program
gets every kind of ending signal, Ctrl+C and Ctrl+\\, is suspended and brought back, gets a
flood of keys and refused keys, exported LINES and COLUMNS, and no terminal at all. After every
way out the terminal must be as it was: the same stty modes, the cursor shown, the main screen
back.

Usage: robustness_test.py path/to/veloran
"""

import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

GAME = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
SOCKET = f"veloran-robust-{os.getpid()}"
SESSION = "robust"
COLUMNS, ROWS = 100, 30

INTRO = " V E L O R A N "
FIRST_SHEET = " Objednavka 1.kola "
POINTS_DIALOG = "Pocet bodu:"
TOO_SMALL = "Okno terminalu je prilis male"

failures = []


def tmux(*args, check=True):
    result = subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args],
                            capture_output=True, text=True)
    if check and result.returncode != 0:
        raise RuntimeError(f"tmux {' '.join(args)}: {result.stderr.strip()}")
    return result.stdout


def pane(fmt):
    return tmux("display-message", "-p", "-t", SESSION, fmt).strip()


def capture(escapes=False):
    args = ["capture-pane", "-p", "-t", SESSION]
    if escapes:
        args.append("-e")
    return tmux(*args)


def wait_until(what, predicate, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError(f"timed out after {timeout:g} s waiting for {what}\n{capture()}")


def wait_for_text(text, timeout=10.0):
    wait_until(repr(text), lambda: text in capture(), timeout)


def keys(*names):
    tmux("send-keys", "-t", SESSION, *names)


def literal(text):
    tmux("send-keys", "-t", SESSION, "-l", text)


class Game:
    """One start of the game in the pane's shell, with the terminal's modes noted around it."""

    def __init__(self, workdir, name, stdin=None, env="", suspended=False, args=""):
        """With suspended, the command line ends with the game, so that the shell is back when
        the game stops; resume() then finishes it. The game runs under a shell of its own that
        notes its exit code, so that end_stopped() can end it with kill %1 and still tell."""
        self.dir = os.path.join(workdir, name)
        os.makedirs(self.dir)
        redirect = f" < {shlex.quote(stdin)}" if stdin else ""
        run = f"{env}{shlex.quote(GAME)}{args}{redirect} 2> {self.q('stderr')}"
        if suspended:
            inner = f"trap true TERM; {run}; echo $? > {self.q('code')}"
            literal(f"stty -g > {self.q('before')}; sh -c {shlex.quote(inner)}")
        else:
            literal(f"stty -g > {self.q('before')}; {run}; {self.finish()}")
        keys("Enter")

    def q(self, name):
        return shlex.quote(os.path.join(self.dir, name))

    def finish(self):
        return (f"echo $? > {self.q('rc.tmp')}; stty -g > {self.q('after')}; "
                f"mv {self.q('rc.tmp')} {self.q('rc')}")

    def wait_stopped(self):
        """The shell's prompt back over a stopped game; notes the modes it has then."""
        wait_until("the shell to report the stop", lambda: "Stopped" in capture())
        literal(f"stty -g > {self.q('stopped')}")
        keys("Enter")
        noted = os.path.join(self.dir, "stopped")
        wait_until("the modes while stopped",
                   lambda: os.path.exists(noted) and os.path.getsize(noted) > 0)

    def resume(self):
        literal(f"fg; {self.finish_from_code()}")
        keys("Enter")

    def end_stopped(self):
        literal(f"kill %1; {self.finish_from_code()}")
        keys("Enter")

    def finish_from_code(self):
        code = self.q("code")
        return (f"while [ ! -e {code} ]; do sleep 0.1; done; cat {code} > {self.q('rc.tmp')}; "
                f"stty -g > {self.q('after')}; mv {self.q('rc.tmp')} {self.q('rc')}")

    def file(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def pid(self):
        out = subprocess.run(["ps", "-o", "pid=,comm=", "-t", pane("#{pane_tty}")],
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            pid, comm = line.split(None, 1)
            if comm.strip() == os.path.basename(GAME)[:15]:
                return int(pid)
        return None

    def running(self):
        return not os.path.exists(os.path.join(self.dir, "rc"))

    def wait_exit(self, timeout=10.0):
        wait_until("the program to end", lambda: not self.running(), timeout)
        return int(self.file("rc"))

    def to_first_sheet(self):
        wait_for_text(INTRO)
        keys("x")
        wait_for_text(" Ekonomicke udaje o podnicich ")
        keys("Escape")
        wait_for_text(" Vyberte si : ")
        keys("Enter")
        wait_for_text(FIRST_SHEET)


def check(name, condition, detail=""):
    if condition:
        print(f"ok    {name}")
    else:
        print(f"FAIL  {name} {detail}")
        failures.append(name)


def check_restored(name, game):
    # The shell's prompt has to be back before the pane's flags tell anything.
    check(f"{name}: stty modes as before", game.file("before") == game.file("after"),
          f"\n  before {game.file('before').strip()}\n  after  {game.file('after').strip()}")
    check(f"{name}: cursor visible", pane("#{cursor_flag}") == "1")
    check(f"{name}: alternate screen left", pane("#{alternate_on}") == "0")
    check(f"{name}: mouse reporting off", pane("#{mouse_any_flag}") == "0")


def resize(columns, rows):
    tmux("resize-window", "-t", SESSION, "-x", str(columns), "-y", str(rows))
    wait_until(f"a {columns}x{rows} pane",
               lambda: pane("#{pane_width}x#{pane_height}") == f"{columns}x{rows}")


def test_shrink_and_grow(workdir):
    game = Game(workdir, "resize")
    game.to_first_sheet()
    keys("Down", "Down")  # a screen that differs from the one a fresh start would draw
    time.sleep(0.2)
    before = capture(escapes=True)
    resize(60, 20)
    wait_for_text(TOO_SMALL)
    check("shrunk: the message instead of the game", FIRST_SHEET not in capture())
    keys("Down")  # must not act while the game cannot be seen
    resize(79, 25)
    wait_for_text("79x25. Zvetste je, prosim.")
    resize(COLUMNS, ROWS)
    wait_for_text(FIRST_SHEET)
    time.sleep(0.2)
    after = capture(escapes=True)
    check("grown back: the game screen exactly as before", before == after)
    keys("F10")
    wait_for_text("Opravdu chcete ukoncit hru ? (A/N)")
    keys("a")
    rc = game.wait_exit()
    check("resize: quit with yes ends with 0", rc == 0, f"(exit code {rc})")
    check_restored("resize", game)


def test_signal(workdir, signal_name, number):
    game = Game(workdir, signal_name.lower())
    game.to_first_sheet()
    pid = wait_until("the game's process", game.pid)
    os.kill(pid, number)
    rc = game.wait_exit()
    check(f"{signal_name}: exit code {128 + number}", rc == 128 + number, f"(exit code {rc})")
    check_restored(signal_name, game)


def test_ctrl_c_in_dialog(workdir, twice):
    name = "Ctrl+C twice" if twice else "Ctrl+C in the points dialog"
    game = Game(workdir, "ctrlc2" if twice else "ctrlc")
    game.to_first_sheet()
    keys("Enter")
    wait_for_text(POINTS_DIALOG)
    keys("C-c", "C-c") if twice else keys("C-c")
    rc = game.wait_exit()
    check(f"{name}: exit code 130", rc == 130, f"(exit code {rc})")
    check_restored(name, game)


def test_key_flood(workdir):
    game = Game(workdir, "flood")
    game.to_first_sheet()
    rng = random.Random(1991)
    named = ["Enter", "Escape", "Up", "Down", "Left", "Right", "PageUp", "PageDown", "Home",
             "End", "BSpace", "DC", "IC", "F1", "F2", "F7", "F9", "F12", "Tab", "C-y"]
    # None of the ways out (F10 or "D" then yes, "N" at the replay prompt, Ctrl+C), so that
    # every key reaches the game; and no ';', which tmux takes for a command separator.
    plain = "0123456789Aaxyz ./-+=*"
    sent = 0
    while sent < 2000 and game.running():
        batch = []
        for _ in range(50):
            if rng.random() < 0.4:
                batch.append(rng.choice(named))
            else:
                batch.append(rng.choice(plain))
        # Literal characters and named keys in one send-keys: a one-character argument that
        # is not a key name is sent as that character.
        keys(*batch)
        sent += len(batch)
    check(f"flood of {sent} keys: the program is still running", game.running())
    # Still reading keys: Ctrl+C has to end it from whatever screen it is on, at once, not
    # behind the keys not read yet (each refused one would cost a warble or a message box).
    started = time.monotonic()
    keys("C-c")
    rc = game.wait_exit(timeout=10)
    check(f"flood: Ctrl+C afterwards ends it with 130 "
          f"(after {time.monotonic() - started:.1f} s)", rc == 130, f"(exit code {rc})")
    check_restored("flood", game)


def test_suspend_and_fg(workdir, how):
    game = Game(workdir, f"suspend-{how}", suspended=True)
    game.to_first_sheet()
    keys("Down")
    time.sleep(0.2)
    before = capture(escapes=True)
    pid = wait_until("the game's process", game.pid)
    if how == "ctrl-z":
        keys("C-z")
    else:
        os.killpg(os.getpgid(pid), 19)  # SIGSTOP to the job, which no program can catch
    game.wait_stopped()
    if how == "ctrl-z":
        check(f"{how}: the shell's modes while stopped", game.file("stopped") == game.file("before"),
              f"\n  before  {game.file('before').strip()}\n  stopped {game.file('stopped').strip()}")
        check(f"{how}: main screen while stopped", pane("#{alternate_on}") == "0")
        check(f"{how}: no mouse reporting while stopped", pane("#{mouse_any_flag}") == "0")
    game.resume()
    wait_for_text(FIRST_SHEET)
    time.sleep(0.3)
    check(f"{how}: the screen as it was after fg", capture(escapes=True) == before)
    check(f"{how}: mouse reporting back after fg", pane("#{mouse_any_flag}") == "1")
    keys("F10")  # read at once, without Enter: the game's own modes are back
    wait_for_text("Opravdu chcete ukoncit hru ? (A/N)")
    keys("a")
    rc = game.wait_exit()
    check(f"{how} and fg: quit with yes ends with 0", rc == 0, f"(exit code {rc})")
    check_restored(f"{how} and fg", game)


def test_suspended_game_killed(workdir):
    game = Game(workdir, "suspend-kill", suspended=True)
    game.to_first_sheet()
    keys("C-z")
    game.wait_stopped()
    game.end_stopped()
    rc = game.wait_exit()
    check("kill %1 on a suspended game: exit code 143", rc == 143, f"(exit code {rc})")
    check_restored("kill %1 on a suspended game", game)


def test_ctrl_backslash(workdir):
    game = Game(workdir, "ctrl-backslash")
    game.to_first_sheet()
    keys("C-\\")
    rc = game.wait_exit()
    check("Ctrl+\\: exit code 131", rc == 131, f"(exit code {rc})")
    check_restored("Ctrl+\\", game)


def test_refused_flood_then_f10(workdir):
    game = Game(workdir, "refused")
    game.to_first_sheet()
    keys("Enter")
    wait_for_text(POINTS_DIALOG)
    # The field fills at once; every digit after that is refused with a warble.
    literal("9" * 300)
    keys("F10")
    started = time.monotonic()
    wait_for_text("Opravdu chcete ukoncit hru ? (A/N)", timeout=40)
    took = time.monotonic() - started
    check(f"300 refused digits: F10 acts within a second (after {took:.2f} s)", took < 1.0)
    keys("a")
    rc = game.wait_exit()
    check("refused digits: quit with yes ends with 0", rc == 0, f"(exit code {rc})")
    check_restored("refused digits", game)


def test_exported_size(workdir):
    game = Game(workdir, "exported", env="LINES=10 COLUMNS=40 ")
    wait_for_text(INTRO)
    check("exported LINES and COLUMNS: no request to enlarge", TOO_SMALL not in capture())
    keys("Escape")
    wait_for_text("Opravdu chcete ukoncit hru ? (A/N)")
    keys("a")
    rc = game.wait_exit()
    check("exported LINES and COLUMNS: quit ends with 0", rc == 0, f"(exit code {rc})")
    check_restored("exported LINES and COLUMNS", game)


def mouse(button, column, row, release=False):
    """A mouse report (1-based pane column and row) typed into the pane as the terminal sends
    it to a program under TERM=tmux-256color: the X10 form, three bytes after ESC [ M."""
    code = 3 if release else button
    report = "\033[M" + chr(32 + code) + chr(32 + column) + chr(32 + row)
    # tmux takes a ';' that ends an argument for the end of its command.
    literal(report[:-1] + "\\;" if report.endswith(";") else report)


def click(column, row):
    """A press and release of the first button, as a terminal reports a click."""
    mouse(0, column, row)
    mouse(0, column, row, release=True)


def bar_row():
    """The pane row of the order sheet's bar: the only row in bright white on black."""
    rows = capture(escapes=True).splitlines()
    found = [i + 1 for i, line in enumerate(rows) if "\033[38;5;231m\033[48;5;16m " in line
             and "\u2551" in line]
    return found[0] if len(found) == 1 else None


def test_mouse_on_sheet(workdir):
    game = Game(workdir, "mouse")
    game.to_first_sheet()
    rows = capture().splitlines()
    first_item = next(i for i, line in enumerate(rows) if "\u2562" in line) + 2
    column = rows[first_item - 1].index("\u2551") + 3
    check("mouse: the bar starts on the first row", bar_row() == first_item, f"({bar_row()})")
    check("mouse: reporting asked for", pane("#{mouse_any_flag}") == "1")

    def name_on(row):
        return capture().splitlines()[row - 1][column - 1:column + 20].strip()

    names = [name_on(first_item + k) for k in range(4)]
    # A click on the third row moves the bar there; a click on the bar is Enter.
    click(column, first_item + 2)
    wait_until("the bar on the clicked row", lambda: bar_row() == first_item + 2)
    click(column, first_item + 2)
    wait_for_text(POINTS_DIALOG)
    keys("Escape")
    wait_until("the dialog to close", lambda: POINTS_DIALOG not in capture())
    # Three steps of the wheel scroll the page under the bar; one back scrolls it back a row.
    for _ in range(3):
        mouse(65, column, first_item + 5)
    wait_until("the wheel to scroll the page", lambda: name_on(first_item) == names[3])
    check("mouse: the bar stays on its row while the wheel scrolls", bar_row() == first_item + 2,
          f"({bar_row()})")
    mouse(64, column, first_item + 5)
    wait_until("the wheel to scroll back", lambda: name_on(first_item) == names[2])
    # F10 on the key-hint row asks about quitting.
    hints = capture().splitlines()
    hint_row = next(i for i, line in enumerate(hints) if "F10 konec hry" in line) + 1
    click(hints[hint_row - 1].index("F10") + 2, hint_row)
    wait_for_text("Opravdu chcete ukoncit hru ? (A/N)")
    keys("a")
    rc = game.wait_exit()
    check("mouse: a click, a click on the bar, the wheel and F10 on the hint row", rc == 0,
          f"(exit code {rc})")
    check_restored("mouse", game)


def first_random_sheet(workdir, name, args):
    """The first order sheet of the random course, as a game started with args deals it."""
    game = Game(workdir, name, args=args)
    wait_for_text(INTRO)
    keys("x")
    wait_for_text(" Ekonomicke udaje o podnicich ")
    keys("Escape")
    wait_for_text(" Vyberte si : ")
    keys("Down", "Enter")
    wait_for_text(FIRST_SHEET)
    sheet = capture()
    keys("F10")
    wait_for_text("Opravdu chcete ukoncit hru ? (A/N)")
    keys("a")
    rc = game.wait_exit()
    check(f"{name}: quit ends with 0", rc == 0, f"(exit code {rc})")
    return sheet


def test_clock_option(workdir):
    # Two starts a while apart deal the same random course from the same --clock, and another
    # clock time deals another one.
    first = first_random_sheet(workdir, "clock1", " --clock 07:01:52.15")
    time.sleep(0.2)
    again = first_random_sheet(workdir, "clock2", " --clock 07:01:52.15")
    other = first_random_sheet(workdir, "clock3", " --clock 13:45:12.34")
    check("--clock: the same clock time deals the same course", first == again)
    check("--clock: another clock time deals another course", first != other)


def test_updates_match_a_whole_repaint(workdir):
    # The terminal gets only what changed since the last update, with its colours and cursor
    # followed from one update to the next; a repaint from scratch (a resize) has to show the
    # very same cells, colours and cursor.
    game = Game(workdir, "repaint")
    game.to_first_sheet()

    def settled():
        last = None
        while True:
            cursor = pane("#{cursor_flag} #{cursor_x},#{cursor_y}")
            # Where a hidden cursor stands is not seen, and an update leaves it anywhere.
            now = (capture(escapes=True), cursor if cursor.startswith("1") else "hidden")
            if now == last:
                return now
            last = now
            time.sleep(0.15)

    def compare(where):
        before = settled()
        resize(COLUMNS + 1, ROWS)
        resize(COLUMNS, ROWS)
        after = settled()
        check(f"repaint: {where} as updated", before == after,
              f"\n  updated:\n{before[0]}{before[1]}\n  repainted:\n{after[0]}{after[1]}")

    keys("Down", "Down", "Down", "Up", "Down", "Down")
    compare("the bar moved on the sheet")
    keys("Enter")
    wait_for_text(POINTS_DIALOG)
    keys("3", "0", "5", "BSpace", "0", "Left", "Insert", "1")
    compare("digits typed and edited in the points dialog")
    keys("Escape")  # alone: Esc and the next key's sequence at once would read as Alt+key
    wait_until("the dialog closed", lambda: POINTS_DIALOG not in capture())
    keys("Down", "Enter")
    wait_for_text(POINTS_DIALOG)
    keys("3", "0", "0", "Enter")
    wait_until("the dialog closed", lambda: POINTS_DIALOG not in capture())
    keys("F1")
    wait_for_text(" Ekonomicke udaje o podnicich ")
    keys("PageDown")
    compare("the data screen over the sheet")
    keys("Escape")
    wait_for_text(FIRST_SHEET)
    keys("Escape")
    wait_for_text("Vysledek 1. kola")
    compare("the round's result")
    keys("F10")
    wait_for_text("(A/N)")
    keys("a")
    check("repaint: exit code 0", game.wait_exit() == 0)
    check_restored("repaint", game)


def test_stdin_not_a_terminal(workdir):
    game = Game(workdir, "nostdin", stdin="/dev/null")
    rc = game.wait_exit()
    err = game.file("stderr")
    check("stdin not a terminal: exit code 1", rc == 1, f"(exit code {rc})")
    check("stdin not a terminal: one line on stderr",
          len(err.splitlines()) == 1 and err.endswith("\n") and "terminal" in err, repr(err))
    check("stdin not a terminal: terminal untouched", game.file("before") == game.file("after"))


def stop_leftover_game():
    """After a failed test: end a game still running in the pane, so the next test starts at
    the shell prompt."""
    shell = pane("#{pane_pid}")
    out = subprocess.run(["ps", "-o", "pid=", "--ppid", shell], capture_output=True, text=True)
    for pid in out.stdout.split():
        os.kill(int(pid), 9)
    if out.stdout.split():
        time.sleep(0.3)
        literal("stty sane")
        keys("Enter")


def main():
    if not GAME or not os.access(GAME, os.X_OK):
        print(__doc__)
        return 2
    if shutil.which("tmux") is None:
        print("tmux is missing")
        return 2
    workdir = tempfile.mkdtemp(prefix="veloran-robust-")
    # A clean environment for the pane, but a sanitizer build keeps its options.
    passed_on = [f"{name}={os.environ[name]}" for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS")
                 if name in os.environ]
    tmux("new-session", "-d", "-s", SESSION, "-x", str(COLUMNS), "-y", str(ROWS),
         "env", "-i", f"PATH={os.environ.get('PATH', '/usr/bin:/bin')}", "TERM=tmux-256color",
         "LANG=C.UTF-8", "PS1=$ ", *passed_on, "bash", "--norc", "--noprofile")
    try:
        tmux("set-option", "-t", SESSION, "window-size", "manual")
        wait_until("the shell", lambda: "$" in capture())
        for test in (test_shrink_and_grow,
                     lambda d: test_signal(d, "SIGTERM", 15),
                     lambda d: test_signal(d, "SIGHUP", 1),
                     lambda d: test_signal(d, "SIGQUIT", 3),
                     lambda d: test_signal(d, "SIGUSR1", 10),
                     lambda d: test_signal(d, "SIGPIPE", 13),
                     lambda d: test_signal(d, "SIGALRM", 14),
                     lambda d: test_suspend_and_fg(d, "ctrl-z"),
                     lambda d: test_suspend_and_fg(d, "SIGSTOP"),
                     test_suspended_game_killed,
                     test_ctrl_backslash,
                     test_refused_flood_then_f10,
                     test_exported_size,
                     test_mouse_on_sheet,
                     test_clock_option,
                     lambda d: test_ctrl_c_in_dialog(d, twice=False),
                     lambda d: test_ctrl_c_in_dialog(d, twice=True),
                     test_key_flood,
                     test_updates_match_a_whole_repaint,
                     test_stdin_not_a_terminal):
            try:
                test(workdir)
            except (TimeoutError, RuntimeError) as error:
                print(f"FAIL  {error}")
                failures.append(str(error).splitlines()[0])
                stop_leftover_game()
            tmux("send-keys", "-t", SESSION, "clear", "Enter")
            wait_until("a clear pane", lambda: capture().strip() == "$", timeout=5)
    finally:
        tmux("kill-server", check=False)
        shutil.rmtree(workdir, ignore_errors=True)
    print(f"{len(failures)} failure(s)" if failures else "all robustness checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
