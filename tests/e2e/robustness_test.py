#!/usr/bin/env python3
"""The real binary in tmux, treated roughly: the window shrinks and grows mid-game, the program
gets SIGTERM, SIGHUP and Ctrl+C, a flood of keys, and no terminal at all. After every way out
the terminal must be as it was: the same stty modes, the cursor shown, the main screen back.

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

    def __init__(self, workdir, name, stdin=None):
        self.dir = os.path.join(workdir, name)
        os.makedirs(self.dir)
        redirect = f" < {shlex.quote(stdin)}" if stdin else ""
        q = lambda f: shlex.quote(os.path.join(self.dir, f))
        literal(f"stty -g > {q('before')}; {shlex.quote(GAME)}{redirect} 2> {q('stderr')}; "
                f"echo $? > {q('rc.tmp')}; stty -g > {q('after')}; mv {q('rc.tmp')} {q('rc')}")
        keys("Enter")

    def file(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def pid(self):
        shell = pane("#{pane_pid}")
        out = subprocess.run(["ps", "-o", "pid=,comm=", "--ppid", shell],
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
                     lambda d: test_ctrl_c_in_dialog(d, twice=False),
                     lambda d: test_ctrl_c_in_dialog(d, twice=True),
                     test_key_flood,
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
