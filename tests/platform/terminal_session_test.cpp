// The real terminal backend and its session, run in a child process on a pseudo-terminal:
// what reaches the terminal, which keys come out, and that every way out gives the terminal
// back.
#include "platform/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/screen_memory.h"

namespace veloran {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLeaveAltScreen = "\033[?1049l";  // xterm-256color rmcup
constexpr const char* kCursorVisible = "\033[?25h";

// Records the keys it reads and quits with 7 at 'q'.
std::string keysRead;
int EchoKeys() {
  keysRead.clear();
  WriteText("READY");
  for (;;) {
    const std::uint8_t ch = NextKey();
    if (ch == 'q') return 7;
    keysRead += std::to_string(ch) + ",";
  }
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

class PtyChild {
 public:
  // Starts body inside RunOnTerminal in a child on a new 80 x 25 pseudo-terminal. After the
  // session the child reports on the terminal it got back, then exits with the session's code.
  PtyChild(std::function<int()> body, const char* term,
           const std::vector<std::pair<const char*, const char*>>& env = {},
           std::function<void()> setUp = {}, int columns = 80, int rows = 25) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      if (term != nullptr) {
        setenv("TERM", term, 1);
      } else {
        unsetenv("TERM");
      }
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("ESCDELAY");
      unsetenv("LINES");
      unsetenv("COLUMNS");
      for (const auto& [name, value] : env) setenv(name, value, 1);
      if (setUp) setUp();
      Screen().Fill(Cell{});
      InitKit();
      const int code = RunOnTerminal(body);
      termios modes{};
      tcgetattr(STDIN_FILENO, &modes);
      int pending = -1;
      ioctl(STDIN_FILENO, FIONREAD, &pending);
      const bool restored = (modes.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
      const std::string report = "\nAFTER restored=" + std::to_string(restored) +
                                 " pending=" + std::to_string(pending) + " keys=" + keysRead +
                                 " END\n";
      WriteAll(STDOUT_FILENO, report);
      _exit(code);
    }
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~PtyChild() {
    if (!exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  // Reads the terminal until text has appeared after position from; false on timeout.
  bool WaitFor(const std::string& text, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (output_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !Pump(50)) return false;
    }
    return true;
  }
  void Type(const std::string& keys) { WriteAll(master_, keys); }
  // Reads what the terminal gets for a while.
  void ReadFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) Pump(10);
  }
  void Signal(int sig) { kill(pid_, sig); }
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  // Waits for the child to end, reading all it writes; the raw wait status.
  int Finish() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the child did not end; output: " << output_;
        return -1;
      }
      Pump(20);
    }
    exited_ = true;
    while (Pump(50)) {
    }
    return status;
  }
  const std::string& Output() const { return output_; }
  // Waits for the child to end without reading what it writes; whether it ended in time.
  bool EndsUnread(std::chrono::milliseconds within, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    exited_ = true;
    while (Pump(50)) {
    }
    return true;
  }

 private:
  // Reads what is there; false once the terminal has nothing more to give.
  bool Pump(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return !exited_;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
};

// The part of the output after the session, written by the child on its own.
std::string Report(const std::string& output) {
  const std::size_t at = output.rfind("AFTER ");
  return at == std::string::npos ? "" : output.substr(at, output.find(" END", at) - at);
}

// Whether text is nothing but SGR sequences (ESC [ digits and semicolons m).
bool OnlyColourChanges(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "\033[") != 0) return false;
    i += 2;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ';'))
      ++i;
    if (i == text.size() || text[i] != 'm') return false;
    ++i;
  }
  return true;
}

// The terminal left curses mode last: the main screen back and the cursor visible.
void ExpectGivenBack(const std::string& output) {
  const std::size_t left = output.rfind(kLeaveAltScreen);
  ASSERT_NE(left, std::string::npos) << output;
  EXPECT_EQ(output.find("\033[?1049h", left), std::string::npos);
  // The last word on the cursor is "visible".
  const std::size_t visible = output.rfind(kCursorVisible);
  ASSERT_NE(visible, std::string::npos);
  const std::size_t hidden = output.rfind("\033[?25l");
  if (hidden != std::string::npos) {
    EXPECT_GT(visible, hidden);
  }
}

TEST(TerminalSession, KeysArriveInTheDosConventionAndTheTerminalIsGivenBack) {
  PtyChild child(EchoKeys, "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY")) << child.Output();
  // F1 two ways, Home four ways, End, Up in both cursor modes, Shift+F1, F11, Del,
  // Backspace, Enter, Tab, Ctrl+Y, a typed e acute and c caron (not in code page 437).
  child.Type("\033OP\033[11~\033OH\033[H\033[1~\033[7~\033[4~\033[A\033OA\033[1;2P\033[23~");
  child.Type(
      "\033[3~\x7f\x08\r\n\t\x19\xc3\xa9\xc4\x8d"
      "A");
  std::this_thread::sleep_for(100ms);
  child.Type("\033");  // Esc alone, read once the escape delay is over
  std::this_thread::sleep_for(200ms);
  child.Type("q");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(Report(child.Output()),
            "AFTER restored=1 pending=0 keys=0,59,0,59,0,71,0,71,0,71,0,71,0,79,0,72,0,72,0,84,"
            "0,133,0,83,8,8,13,13,9,25,130,65,27,");
  ExpectGivenBack(child.Output());
}

TEST(TerminalSession, APasteAndChordsReachNoCommandAndTheKeypadTypesDigits) {
  PtyChild child(EchoKeys, "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY")) << child.Output();
  // Bracketed paste is asked for.
  EXPECT_NE(child.Output().find("\033[?2004h"), std::string::npos) << child.Output();
  // A paste, marked and not, reaches no reader of keys; nor do Alt+Enter, Alt+Tab and
  // Ctrl+Alt+D; the keypad's 1, 0 and Enter are those keys.
  child.Type("\033[200~D;a\r\033[201~");
  std::this_thread::sleep_for(100ms);
  child.Type("Drubezarske zavody");
  std::this_thread::sleep_for(100ms);
  child.Type("\033\r");
  std::this_thread::sleep_for(100ms);
  child.Type("\033\t");
  std::this_thread::sleep_for(100ms);
  child.Type("\033\004");
  std::this_thread::sleep_for(100ms);
  child.Type("\033Oq\033Op\033OM");
  std::this_thread::sleep_for(100ms);
  child.Type("q");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(Report(child.Output()), "AFTER restored=1 pending=0 keys=49,48,13,");
  // Off again before the terminal is given back.
  const std::size_t off = child.Output().rfind("\033[?2004l");
  ASSERT_NE(off, std::string::npos);
  EXPECT_LT(off, child.Output().rfind(kLeaveAltScreen));
}

TEST(TerminalSession, CtrlLDrawsTheWholeScreenAnew) {
  PtyChild child(EchoKeys, "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  const std::size_t before = child.Output().size();
  child.Type("\014");
  ASSERT_TRUE(child.WaitFor("READY", before)) << child.Output().substr(before);
  EXPECT_NE(child.Output().find("\033[H\033[2J", before), std::string::npos);
  child.Type("q");
  child.Finish();
  EXPECT_EQ(Report(child.Output()), "AFTER restored=1 pending=0 keys=");  // not a key
}

// Each key read is written in one cell, the same for every key.
int EchoKeysInOneCell() {
  keysRead.clear();
  WriteText("READY");
  for (;;) {
    const std::uint8_t ch = NextKey();
    if (ch == 'q') return 7;
    keysRead += std::to_string(ch) + ",";
    PlaceCursor(1, 3);
    WriteText(std::string(1, static_cast<char>(ch)));
  }
}

TEST(TerminalSession, AFrameWaitsForTheTerminalToTakeTheOneBefore) {
  PtyChild child(EchoKeysInOneCell, "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  ASSERT_TRUE(child.WaitFor("\033[5n"));  // the terminal is asked whether it has read it all
  child.Type("\033[0n");
  std::size_t mark = child.Output().size();
  child.Type("a");
  ASSERT_TRUE(child.WaitFor("a", mark));
  ASSERT_TRUE(child.WaitFor("\033[5n", mark));
  // Not answered: the screens of b, c and d wait, and the newest goes once it answers.
  std::this_thread::sleep_for(100ms);
  mark = child.Output().size();
  for (const char* key : {"b", "c", "d"}) {
    child.Type(key);
    std::this_thread::sleep_for(50ms);
  }
  child.ReadFor(300ms);
  EXPECT_EQ(child.Output().size(), mark) << child.Output().substr(mark);
  child.Type("\033[0n");
  ASSERT_TRUE(child.WaitFor("d", mark));
  const std::string frame = child.Output().substr(mark);
  EXPECT_EQ(frame.find('b'), std::string::npos) << frame;
  EXPECT_EQ(frame.find('c'), std::string::npos) << frame;
  child.Type("\033[0n");
  child.Type("q");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(Report(child.Output()), "AFTER restored=1 pending=0 keys=97,98,99,100,");
}

TEST(TerminalSession, TheEscapeDelayIsEscdelayOrItsDefault) {
  struct Case {
    const char* Value;
    int GapMs;
    const char* Keys;
  };
  // Esc and x 300 ms apart: Alt+x within a delay of 1000 ms, Esc and x within the default.
  for (const Case c : {Case{"1000", 300, "0,45,"}, Case{"abc", 300, "27,120,"},
                       Case{"-5", 300, "27,120,"}, Case{"", 300, "27,120,"}}) {
    SCOPED_TRACE(c.Value);
    PtyChild child(EchoKeys, "xterm-256color", {{"ESCDELAY", c.Value}});
    ASSERT_TRUE(child.WaitFor("READY"));
    child.Type("\033");
    std::this_thread::sleep_for(std::chrono::milliseconds(c.GapMs));
    child.Type("x");
    std::this_thread::sleep_for(500ms);
    child.Type("q");
    child.Finish();
    EXPECT_EQ(Report(child.Output()), std::string("AFTER restored=1 pending=0 keys=") + c.Keys);
  }
}

TEST(TerminalSession, ATerminalThatKnowsNoSizeTakesTheExportedOne) {
  PtyChild child(EchoKeys, "xterm-256color", {{"LINES", "30"}, {"COLUMNS", "100"}}, {}, 0, 0);
  ASSERT_TRUE(child.WaitFor("READY")) << child.Output();
  child.Type("q");
  child.Finish();
  EXPECT_EQ(child.Output().find("Okno terminalu"), std::string::npos) << child.Output();
  // Centred in 100 x 30: screen column 1 at terminal column 11, row 1 at row 3.
  EXPECT_NE(child.Output().find("\033[3;11H"), std::string::npos) << child.Output();
}

TEST(TerminalSession, CtrlCEndsWith130AndLeavesNoKeyForTheShell) {
  PtyChild child(EchoKeys, "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  child.Type("ab\x03typed after");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  // The break acts at once: keys typed before it and not read yet go with it.
  EXPECT_EQ(Report(child.Output()), "AFTER restored=1 pending=0 keys=");
  ExpectGivenBack(child.Output());
}

TEST(TerminalSession, TerminationSignalsEndTheKeyWaitAndTheSleep) {
  struct Case {
    int Sig;
    bool WhileSleeping;
  };
  for (const Case c :
       {Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGTERM, true}, Case{SIGINT, true},
        Case{SIGQUIT, false}, Case{SIGQUIT, true}, Case{SIGUSR1, false}, Case{SIGUSR2, true},
        Case{SIGPIPE, false}, Case{SIGALRM, false}, Case{SIGALRM, true}}) {
    SCOPED_TRACE(std::string(strsignal(c.Sig)) + (c.WhileSleeping ? " sleeping" : " reading"));
    auto sleeper = [] {
      WriteText("READY");
      Pause(60'000);
      return 0;
    };
    PtyChild child(c.WhileSleeping ? std::function<int()>(sleeper) : EchoKeys, "xterm-256color");
    ASSERT_TRUE(child.WaitFor("READY"));
    const auto start = std::chrono::steady_clock::now();
    child.Signal(c.Sig);
    const int status = child.Finish();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.Sig);
    EXPECT_EQ(Report(child.Output()), "AFTER restored=1 pending=0 keys=");
    ExpectGivenBack(child.Output());
  }
}

TEST(TerminalSession, AFatalErrorIsToldAfterTheTerminalIsBack) {
  PtyChild child(
      [] {
        WriteText("READY");
        NextKey();
        throw std::overflow_error("Real6 overflow");
        return 0;
      },
      "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  child.Type("x");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string& out = child.Output();
  const std::size_t message = out.find("veloran: fatal error: Real6 overflow\r\n");
  ASSERT_NE(message, std::string::npos) << out;
  EXPECT_LT(out.rfind(kLeaveAltScreen), message);
  ExpectGivenBack(out);
}

[[gnu::noinline]] void Throw() {
  throw std::logic_error("escaped");
}
void ThrowWhereNoneMayPass() noexcept {
  Throw();
}

TEST(TerminalSession, AnExceptionThatEndsInTerminateStillGivesTheTerminalBack) {
  PtyChild child(
      [] {
        WriteText("READY");
        NextKey();
        ThrowWhereNoneMayPass();
        return 0;
      },
      "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  child.Type("x");
  const int status = child.Finish();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  ExpectGivenBack(child.Output());
}

TEST(TerminalSession, WithoutAUsableTerminalOneLineAndNothingElse) {
  struct Case {
    const char* Term;
    const char* Line;
  };
  for (const Case c : {Case{nullptr, "veloran: the terminal type is not set (TERM)\r\n"},
                       Case{"no-such-terminal",
                            "veloran: no description of the terminal type "
                            "\"no-such-terminal\" (TERM) is installed here\r\n"},
                       Case{"dumb",
                            "veloran: the terminal type \"dumb\" (TERM) cannot move the cursor, "
                            "which the game needs\r\n"}}) {
    SCOPED_TRACE(c.Term != nullptr ? c.Term : "(unset)");
    PtyChild child(EchoKeys, c.Term);
    const int status = child.Finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string& out = child.Output();
    EXPECT_EQ(out.substr(0, out.find("\r\nAFTER")), c.Line);
    EXPECT_EQ(Report(out), "AFTER restored=1 pending=0 keys=");
  }
}

TEST(TerminalSession, StandardInputThatIsNoTerminalIsRefused) {
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    setenv("TERM", "xterm-256color", 1);
    _exit(RunOnTerminal([] { return 0; }));
  }
  close(errors[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(errors[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  close(errors[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(text, "veloran: standard input and output must be a terminal\n");
}

TEST(TerminalSession, ATooSmallTerminalAsksForMoreAndTheGameComesBack) {
  PtyChild child(EchoKeys, "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  child.Resize(60, 20);
  ASSERT_TRUE(child.WaitFor("60x20. Zvetste je, prosim.")) << child.Output();
  // Broken between words to fit 60 columns.
  EXPECT_NE(
      child.Output().find("Okno terminalu je prilis male: VELORAN potrebuje alespon\033[2;1H"),
      std::string::npos)
      << child.Output();
  const std::size_t shown = child.Output().size();
  child.Type("z");  // keys typed blind are dropped
  std::this_thread::sleep_for(100ms);
  child.Resize(100, 30);
  ASSERT_TRUE(child.WaitFor("READY", shown)) << child.Output();
  // Centred: screen column 1 at terminal column 11, row 1 at row 3.
  const std::size_t origin = child.Output().find("\033[3;11H", shown);
  ASSERT_NE(origin, std::string::npos) << child.Output().substr(shown);
  const std::size_t ready = child.Output().find("READY", origin);
  ASSERT_NE(ready, std::string::npos);
  const std::string between = child.Output().substr(origin + 7, ready - origin - 7);
  EXPECT_TRUE(OnlyColourChanges(between)) << between;
  child.Type("kq");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(Report(child.Output()), "AFTER restored=1 pending=0 keys=107,");
}

TEST(TerminalSession, KeysTypedDuringAPauseStayForTheNextRead) {
  PtyChild child(
      [] {
        WriteText("READY");
        Pause(400);
        return static_cast<int>(NextKey());
      },
      "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  child.Type("k");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 'k');
}

TEST(TerminalSession, EachRunOfTonesRingsTheBellOnce) {
  PtyChild child(
      [] {
        for (int i = 0; i < 3; ++i) ToneOn(1100);
        ToneOff();
        ToneOn(100);
        ToneOff();
        WriteText("\x07");
        WriteText("READY");
        NextKey();
        return 0;
      },
      "screen");  // no palette sequences, whose terminators could pass for bells
  ASSERT_TRUE(child.WaitFor("READY"));
  child.Type("x");
  child.Finish();
  EXPECT_EQ(std::count(child.Output().begin(), child.Output().end(), '\a'), 3);
}

// Reads keys until 'q' as EchoKeys does, the cursor shape following the keys: 'b' block,
// 'h' hidden, 'n' normal.
int EchoKeysWithCursors() {
  keysRead.clear();
  WriteText("READY");
  for (;;) {
    const std::uint8_t ch = NextKey();
    if (ch == 'q') return 7;
    if (ch == 'b') CursorBlock();
    if (ch == 'h') CursorHidden();
    if (ch == 'n') CursorNormal();
    keysRead += std::to_string(ch) + ",";
    WriteText("+");
  }
}

TEST(TerminalSession, UnknownSequencesGoWholeThroughTheRealTerminal) {
  for (const char* term : {"xterm-256color", "screen", "linux", "vt100"}) {
    SCOPED_TRACE(term);
    PtyChild child(EchoKeys, term);
    ASSERT_TRUE(child.WaitFor("READY"));
    // An unknown key, mouse reports, paste markers, focus, a colour reply, Ctrl+Up, Ctrl+Home,
    // Shift+Up, Alt+x, a stray byte before a digit, then F10 in the VT form.
    child.Type("\033[99~\033[<0;12;5M\033[M !!\033[200~\033[201~\033[I\033[O");
    child.Type(
        "\033]11;rgb:0000/0000/0000\033\\\033[1;5A\033[1;5H\033[1;2A\033x\xff"
        "1");
    child.Type("\033[21~");
    std::this_thread::sleep_for(100ms);
    child.Type("q");
    const int status = child.Finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(Report(child.Output()),
              "AFTER restored=1 pending=0 keys=0,141,0,119,0,72,0,45,49,0,68,");
  }
}

TEST(TerminalSession, ThePaletteIsNeverTouched) {
  // Set a palette entry, reset one or all: xterm's OSC 4 and 104, the Linux console's ESC ] P;
  // neither at the start nor at the end, nor on coming back from Ctrl+Z or a SIGSTOP.
  for (const char* term : {"xterm-256color", "linux", "xterm-direct"}) {
    SCOPED_TRACE(term);
    PtyChild child(EchoKeys, term);
    ASSERT_TRUE(child.WaitFor("READY") || std::string(term) == "xterm-direct") << child.Output();
    if (child.Output().find("READY") != std::string::npos) {
      std::size_t seen = child.Output().size();
      child.Type("\x1a");  // ignored as a stop here, but the terminal is left and retaken
      ASSERT_TRUE(child.WaitFor("READY", seen)) << child.Output().substr(seen);
      seen = child.Output().size();
      child.Signal(SIGSTOP);
      std::this_thread::sleep_for(100ms);
      child.Signal(SIGCONT);
      ASSERT_TRUE(child.WaitFor("READY", seen)) << child.Output().substr(seen);
    }
    child.Type("q");
    child.Finish();
    const std::string& out = child.Output();
    if (out.find("cannot use the terminal type") != std::string::npos) continue;  // not installed
    EXPECT_EQ(out.find("\033]4;"), std::string::npos);
    EXPECT_EQ(out.find("\033]104"), std::string::npos);
    EXPECT_EQ(out.find("\033]P"), std::string::npos);
    EXPECT_EQ(out.find("\033]R"), std::string::npos);
  }
}

TEST(TerminalSession, TwentyFourBitTerminalsGetTheExactDosColours) {
  PtyChild child(EchoKeys, "xterm-direct");
  child.WaitFor("READY");
  child.Type("q");
  child.Finish();
  if (child.Output().find("cannot use the terminal type") != std::string::npos) {
    GTEST_SKIP() << "no description of xterm-direct here (ncurses-term)";
  }
  // Light grey on black: AAAAAA on the darkest grey that is no palette entry.
  EXPECT_NE(child.Output().find("\033[38:2::170:170:170m"), std::string::npos) << child.Output();
  EXPECT_NE(child.Output().find("\033[48:2::1:1:1m"), std::string::npos) << child.Output();
}

TEST(TerminalSession, CursorShapesAsStylesAndTheUsersStyleBackAtTheEnd) {
  PtyChild child(EchoKeysWithCursors, "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  // Underline at the start, block after 'b', hidden after 'h' with no style sent, underline
  // again after 'n'.
  ASSERT_TRUE(child.WaitFor("\033[3 q")) << child.Output();
  const std::size_t ready = child.Output().size();
  child.Type("b");
  ASSERT_TRUE(child.WaitFor("\033[1 q", ready));
  const std::size_t block = child.Output().size();
  child.Type("h");
  ASSERT_TRUE(child.WaitFor("\033[?25l", block));
  ASSERT_TRUE(child.WaitFor("+", block));
  const std::size_t hidden = child.Output().size();
  child.Type("n");
  ASSERT_TRUE(child.WaitFor("\033[3 q", hidden));
  const std::size_t normal = child.Output().size();
  child.Type("q");
  child.Finish();
  const std::string& out = child.Output();
  EXPECT_EQ(out.substr(block, hidden - block).find(" q"), std::string::npos);
  // The user's own style back last (style 0, not the description's fixed Se): no style of
  // ours after it.
  EXPECT_EQ(out.find("\033[2 q"), std::string::npos);
  const std::size_t reset = out.rfind("\033[0 q");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_GE(reset, normal);
  EXPECT_EQ(out.find("\033[3 q", reset), std::string::npos);
  EXPECT_EQ(out.find("\033[1 q", reset), std::string::npos);
  ExpectGivenBack(out);

  // Without cursor styles: no such sequence at all.
  PtyChild plain(EchoKeysWithCursors, "screen");
  ASSERT_TRUE(plain.WaitFor("READY"));
  plain.Type("bq");
  plain.Finish();
  EXPECT_EQ(plain.Output().find(" q"), std::string::npos) << plain.Output();
}

TEST(TerminalSession, ATerminalWithoutAnAlternateScreenIsLeftCleared) {
  PtyChild child(EchoKeys, "linux");
  ASSERT_TRUE(child.WaitFor("READY"));
  child.Type("q");
  child.Finish();
  const std::string& out = child.Output();
  const std::size_t clear = out.rfind("\033[H\033[J");
  ASSERT_NE(clear, std::string::npos) << out;
  EXPECT_GT(clear, out.rfind("READY"));
  EXPECT_EQ(Report(out), "AFTER restored=1 pending=0 keys=");
}

TEST(TerminalSession, TheSizeIsTheTerminalsWhateverLinesAndColumnsSay) {
  PtyChild child(EchoKeys, "xterm-256color", {{"LINES", "10"}, {"COLUMNS", "40"}});
  ASSERT_TRUE(child.WaitFor("READY")) << child.Output();
  child.Type("q");
  child.Finish();
  EXPECT_EQ(child.Output().find("Okno terminalu"), std::string::npos);
  // The 80 x 25 screen from the first row: the scroll region of the whole terminal.
  EXPECT_NE(child.Output().find("\033[1;25r"), std::string::npos) << child.Output();
}

TEST(TerminalSession, CtrlBackslashQuitsAndCtrlZSuspends) {
  PtyChild child(EchoKeys, "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  const std::size_t ready = child.Output().size();
  // On a terminal with no shell the stop is ignored (an orphaned process group), so the game
  // comes straight back: the terminal given back and taken again, the screen drawn anew.
  child.Type("\x1a");
  ASSERT_TRUE(child.WaitFor("READY", ready)) << child.Output().substr(ready);
  const std::size_t left = child.Output().find(kLeaveAltScreen, ready);
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(child.Output().find("\033[?1049h", left), std::string::npos);
  child.Type("k");
  std::this_thread::sleep_for(100ms);
  child.Type("\x1cz");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGQUIT);
  EXPECT_EQ(Report(child.Output()), "AFTER restored=1 pending=0 keys=107,");
  ExpectGivenBack(child.Output());
}

TEST(TerminalSession, AfterAStopTheGameTakesTheTerminalBack) {
  PtyChild child(EchoKeys, "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  child.Signal(SIGSTOP);
  std::this_thread::sleep_for(100ms);
  const std::size_t stopped = child.Output().size();
  child.Signal(SIGCONT);
  ASSERT_TRUE(child.WaitFor("READY", stopped)) << child.Output().substr(stopped);
  EXPECT_NE(child.Output().find("\033[?1049h", stopped), std::string::npos);
  child.Type("kq");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(Report(child.Output()), "AFTER restored=1 pending=0 keys=107,");
}

TEST(TerminalSession, AnEndingSignalEndsTheGameWhenTheTerminalTakesNoOutput) {
  PtyChild child(
      [] {
        WriteText("READY");
        Pause(0);
        for (int i = 0;; ++i) {
          // Every cell changes: far more output than the terminal holds unread.
          for (int row = 1; row <= ScreenRows; ++row) {
            for (int col = 1; col <= ScreenColumns; ++col) {
              Screen().Write(col, row,
                             Cell{static_cast<std::uint8_t>('A' + (i + col) % 26),
                                  static_cast<std::uint8_t>(1 + (i + row) % 14)});
            }
          }
          Pause(0);
        }
        return 0;
      },
      "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  // Nobody reads the terminal from now on: the game soon waits to write.
  std::this_thread::sleep_for(500ms);
  const auto start = std::chrono::steady_clock::now();
  child.Signal(SIGTERM);
  int status = 0;
  ASSERT_TRUE(child.EndsUnread(3s, status)) << "still running after 3 s";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

TEST(TerminalSession, RefusedKeysBuildNoBacklog) {
  // Every key but F10 is refused with a warble, as a full field refuses digits.
  PtyChild child(
      [] {
        keysRead.clear();
        WriteText("READY");
        for (;;) {
          const KeyCode key = ReadKeyCode();
          if (key.Extended && key.Code == 68) return 10;
          keysRead += ".";
          for (int i = 0; i < 6; ++i) {
            ToneOn((i % 2) * 1000 + 100);
            Pause(20);
          }
          ToneOff();
        }
      },
      "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  child.Type(std::string(300, '7') + "\033[21~");
  const auto start = std::chrono::steady_clock::now();
  const int status = child.Finish();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10);
  // The first key, and the few typed ahead while it sounded.
  const std::string report = Report(child.Output());
  EXPECT_LE(report.size(), std::string("AFTER restored=1 pending=0 keys=.....").size()) << report;
}

TEST(TerminalSession, EveryStartUpFailureSaysWhatFailed) {
  // No descriptors left for the wake-up pipe.
  PtyChild few(EchoKeys, "xterm-256color", {}, [] {
    rlimit limit{3, 3};
    setrlimit(RLIMIT_NOFILE, &limit);
  });
  few.Finish();
  EXPECT_EQ(few.Output().substr(0, few.Output().find("\r\nAFTER")),
            "veloran: cannot make the pipe that signals wake the game through: "
            "Too many open files\r\n");
  // Room for the pipe and no more: the terminal's description cannot be read, which is not
  // the terminal type's fault.
  PtyChild noRoom(EchoKeys, "xterm-256color", {}, [] {
    const int lowestFree = dup(STDIN_FILENO);
    close(lowestFree);
    const auto room = static_cast<rlim_t>(lowestFree + 2);
    rlimit limit{room, room};
    setrlimit(RLIMIT_NOFILE, &limit);
  });
  noRoom.Finish();
  EXPECT_EQ(noRoom.Output().substr(0, noRoom.Output().find("\r\nAFTER")),
            "veloran: cannot read the terminal's description: Too many open files\r\n");
  // With standard error closed, the game's own descriptors keep off it: the message of a
  // failure goes nowhere rather than into a pipe.
  PtyChild closed(
      [] {
        struct stat errors {};
        struct stat null {};
        return fstat(STDERR_FILENO, &errors) == 0 && stat("/dev/null", &null) == 0 &&
                       errors.st_rdev == null.st_rdev
                   ? 5
                   : 6;
      },
      "xterm-256color", {}, [] { close(STDERR_FILENO); });
  const int status = closed.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST(TerminalSession, TheMouseWhereTheTerminalReportsIt) {
  PtyChild child(
      [] {
        keysRead.clear();
        WriteText("READY");
        for (;;) {
          const KeyCode key = ReadKeyOrMouse();
          if (key.Code == 'q') return 7;
          keysRead += std::to_string(key.Code);
          if (key.Extended && IsMouseScan(key.Code)) {
            keysRead +=
                "@" + std::to_string(Kit().Mouse.Column) + ":" + std::to_string(Kit().Mouse.Row);
          }
          keysRead += ",";
        }
      },
      "xterm-256color");
  ASSERT_TRUE(child.WaitFor("READY"));
  // Reporting asked for in the SGR form, which has no limit on the columns.
  EXPECT_NE(child.Output().find("\033[?1006;1000h"), std::string::npos) << child.Output();
  // Wheel up and down, a press and release of the first button at column 11, row 4, a press
  // of the second button.
  child.Type("\033[<64;5;5M\033[<65;5;5M\033[<0;11;4M\033[<0;11;4m\033[<1;3;3M");
  std::this_thread::sleep_for(100ms);
  child.Type("q");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(Report(child.Output()), "AFTER restored=1 pending=0 keys=241@5:5,242@5:5,240@11:4,");
  // Reporting is off again before the terminal is given back.
  const std::size_t off = child.Output().rfind("\033[?1006;1000l");
  ASSERT_NE(off, std::string::npos);
  EXPECT_LT(off, child.Output().rfind(kLeaveAltScreen));
}

}  // namespace
}  // namespace veloran
