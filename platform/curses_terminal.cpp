#include "platform/curses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "platform/cp437.h"
#include "platform/dos_palette.h"
#include "platform/key_decoding.h"
#include "platform/keys.h"
#include "platform/program_end.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_glyphs.h"

namespace veloran {

namespace {

// Signals only set these and wake the key or sleep wait through the pipe; everything else
// happens on the main path, where curses may be called.
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t windowChanged = 0;
int wakeRead = -1;
int wakeWrite = -1;

constexpr std::array<int, 4> kHandledSignals = {SIGTERM, SIGHUP, SIGINT, SIGWINCH};

void OnSignal(int sig) {
  const int savedErrno = errno;
  if (sig == SIGWINCH) {
    windowChanged = 1;
  } else if (terminationSignal == 0) {
    terminationSignal = sig;
  }
  if (wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

void DrainWakePipe() {
  char buffer[64];
  while (read(wakeRead, buffer, sizeof buffer) > 0) {
  }
}

chtype AltChar(AltGlyph glyph) {
  switch (glyph) {
    case AltGlyph::VLine:
      return ACS_VLINE;
    case AltGlyph::HLine:
      return ACS_HLINE;
    case AltGlyph::UpperLeft:
      return ACS_ULCORNER;
    case AltGlyph::UpperRight:
      return ACS_URCORNER;
    case AltGlyph::LowerLeft:
      return ACS_LLCORNER;
    case AltGlyph::LowerRight:
      return ACS_LRCORNER;
    case AltGlyph::LeftTee:
      return ACS_LTEE;
    case AltGlyph::RightTee:
      return ACS_RTEE;
    case AltGlyph::TopTee:
      return ACS_TTEE;
    case AltGlyph::BottomTee:
      return ACS_BTEE;
    case AltGlyph::Plus:
      return ACS_PLUS;
    case AltGlyph::Board:
      return ACS_CKBOARD;
    case AltGlyph::Block:
      return ACS_BLOCK;
    case AltGlyph::UpArrow:
      return ACS_UARROW;
    case AltGlyph::DownArrow:
      return ACS_DARROW;
    case AltGlyph::LeftArrow:
      return ACS_LARROW;
    case AltGlyph::RightArrow:
      return ACS_RARROW;
    case AltGlyph::Diamond:
      return ACS_DIAMOND;
    case AltGlyph::Bullet:
      return ACS_BULLET;
    case AltGlyph::Degree:
      return ACS_DEGREE;
    case AltGlyph::PlusMinus:
      return ACS_PLMINUS;
    case AltGlyph::LessEqual:
      return ACS_LEQUAL;
    case AltGlyph::GreaterEqual:
      return ACS_GEQUAL;
    case AltGlyph::Pi:
      return ACS_PI;
    case AltGlyph::Sterling:
      return ACS_STERLING;
    case AltGlyph::None:
      break;
  }
  return ' ';
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

struct CursesTerminal::Impl {
  SCREEN* screen = nullptr;
  bool restored = false;
  bool utf8 = false;
  bool toneSounding = false;
  bool tooSmall = false;
  // Keys taken from the terminal but not read by the game yet.
  std::deque<KeyPress> typed;
  int originLeft = -1;  // where screen column 1 / row 1 sits on the terminal
  int originTop = -1;
  int cursorVisibility = -1;
  struct sigaction previous[kHandledSignals.size()] = {};

  ScreenMemory::Cells cells{};
  CursorView cursor;
  bool hasScreen = false;

  std::array<wchar_t, 256> wideGlyphs{};
  std::array<chtype, 256> narrowGlyphs{};
  struct Look {
    bool Ready = false;
    attr_t Attrs = A_NORMAL;
    short Pair = 0;
  };
  std::array<Look, 256> looks{};
  std::map<std::pair<int, int>, short> pairs;
  short nextPair = 1;

  void BuildGlyphs() {
    for (int code = 0; code < 256; ++code) {
      const NarrowGlyph narrow = Cp437ToNarrow(static_cast<std::uint8_t>(code));
      narrowGlyphs[code] =
          narrow.Alt == AltGlyph::None ? static_cast<chtype>(narrow.Ascii) : AltChar(narrow.Alt);
      const auto wide = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
      // A glyph the terminal would draw two columns wide (or not at all) breaks the grid.
      wideGlyphs[code] = wcwidth(wide) == 1 ? wide : static_cast<wchar_t>(narrow.Ascii);
    }
  }

  const Look& LookOf(std::uint8_t attr) {
    Look& look = looks[attr];
    if (look.Ready) return look;
    look.Ready = true;
    const int fgDos = attr & 0x0F;
    const int bgDos = (attr >> 4) & 0x07;
    look.Attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
    const int colours = has_colors() ? COLORS : 0;
    const TerminalColour fg = MapDosColour(fgDos, colours);
    const TerminalColour bg = MapDosColour(bgDos, colours);
    if (fg.Bold) look.Attrs |= A_BOLD;
    if (fg.Index < 0) {
      if (bgDos != 0) look.Attrs |= A_REVERSE;
      return look;
    }
    const auto key = std::make_pair(fg.Index, bg.Index);
    const auto found = pairs.find(key);
    if (found != pairs.end()) {
      look.Pair = found->second;
    } else if (nextPair < COLOR_PAIRS && nextPair < 0x7FFF) {
      init_pair(nextPair, static_cast<short>(fg.Index), static_cast<short>(bg.Index));
      pairs.emplace(key, nextPair);
      look.Pair = nextPair++;
    }
    return look;
  }

  void SetCursorVisibility(int visibility) {
    if (visibility == cursorVisibility) return;
    cursorVisibility = visibility;
    curs_set(visibility);
  }

  void DrawTooSmall() {
    if (!tooSmall) {
      tooSmall = true;
      originLeft = originTop = -1;
    }
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    const std::string message = "VELORAN needs a terminal of at least 80 x 25; this one is " +
                                std::to_string(COLS) + "x" + std::to_string(LINES) +
                                ". Please enlarge it.";
    // Broken between words where the width allows.
    int row = 0;
    std::size_t start = 0;
    while (start < message.size() && row < LINES) {
      std::size_t end = message.size();
      if (end - start > static_cast<std::size_t>(COLS)) {
        end = message.rfind(' ', start + static_cast<std::size_t>(COLS));
        if (end == std::string::npos || end <= start) end = start + static_cast<std::size_t>(COLS);
      }
      mvwaddnstr(stdscr, row++, 0, message.c_str() + start, static_cast<int>(end - start));
      start = end;
      while (start < message.size() && message[start] == ' ') ++start;
    }
    SetCursorVisibility(0);
    wnoutrefresh(stdscr);
    doupdate();
  }

  void Draw() {
    if (COLS < MinColumns || LINES < MinRows) {
      DrawTooSmall();
      return;
    }
    tooSmall = false;
    const int left = (COLS - MinColumns) / 2;
    const int top = (LINES - MinRows) / 2;
    if (left != originLeft || top != originTop) {
      originLeft = left;
      originTop = top;
      wattrset(stdscr, A_NORMAL);
      werase(stdscr);
    }
    if (hasScreen) {
      for (int row = 0; row < ScreenRows; ++row) {
        for (int col = 0; col < ScreenColumns; ++col) {
          const Cell cell = cells[static_cast<std::size_t>(row * ScreenColumns + col)];
          const Look& look = LookOf(cell.Attr);
          if (utf8) {
            const wchar_t text[2] = {wideGlyphs[cell.Char], L'\0'};
            cchar_t wide;
            setcchar(&wide, text, look.Attrs, look.Pair, nullptr);
            mvwadd_wch(stdscr, top + row, left + col, &wide);
          } else {
            mvwaddch(
                stdscr, top + row, left + col,
                narrowGlyphs[cell.Char] | look.Attrs | static_cast<chtype>(COLOR_PAIR(look.Pair)));
          }
        }
      }
    }
    wmove(stdscr, top + cursor.Row - 1, left + cursor.Column - 1);
    switch (cursor.Shape) {
      case CursorShape::Normal:
        SetCursorVisibility(1);
        break;
      case CursorShape::Block:
        SetCursorVisibility(2);
        break;
      case CursorShape::Hidden:
        SetCursorVisibility(0);
        break;
    }
    wnoutrefresh(stdscr);
    doupdate();
  }

  void FollowWindowSize() {
    windowChanged = 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      // Not resizeterm: it queues a KEY_RESIZE of its own for every call.
      resize_term(size.ws_row, size.ws_col);
      clearok(curscr, TRUE);  // the terminal may have reflowed what it showed
    }
    Draw();
  }

  // Ends the program if a signal asked for it; follows a window size change.
  void CheckSignals() {
    if (terminationSignal != 0) throw ProgramEnd{128 + terminationSignal};
    if (windowChanged != 0) FollowWindowSize();
  }

  // Blocks until a key may be there or a signal came (or the timeout, in milliseconds, ran
  // out); reads nothing from the terminal.
  void Wait(bool forKey, int timeout) {
    pollfd fds[2] = {{wakeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int n = poll(fds, forKey ? 2 : 1, timeout);
    if (n <= 0) return;
    if (fds[0].revents != 0) DrainWakePipe();
    if (forKey && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw ProgramEnd{128 + SIGHUP};  // the terminal has gone
    }
  }

  void InstallSignals() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
      sigaction(kHandledSignals[i], &action, &previous[i]);
    }
  }

  void RestoreSignals() {
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
      sigaction(kHandledSignals[i], &previous[i], nullptr);
    }
  }
};

std::unique_ptr<CursesTerminal> CursesTerminal::Open() {
  std::setlocale(LC_ALL, "");
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return nullptr;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return nullptr;

  int pipeFds[2];
  // pipe and fcntl rather than pipe2, which macOS lacks.
  if (pipe(pipeFds) != 0) return nullptr;
  for (const int fd : pipeFds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  auto impl = std::make_unique<Impl>();
  wakeRead = pipeFds[0];
  wakeWrite = pipeFds[1];
  terminationSignal = 0;
  windowChanged = 0;
  // Ours before curses starts, so that curses keeps its own handlers out of the way.
  impl->InstallSignals();

  auto giveUp = [&] {
    impl->RestoreSignals();
    close(wakeRead);
    close(wakeWrite);
    wakeRead = wakeWrite = -1;
    return nullptr;
  };
  // A look at the description first, which writes nothing: the game needs cursor addressing.
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return giveUp();
  const char* move = tigetstr(const_cast<char*>("cup"));
  const bool addressable = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) return giveUp();
  impl->screen = newterm(nullptr, stdout, stdin);
  if (impl->screen == nullptr) return giveUp();
  set_term(impl->screen);

  impl->utf8 = LocaleIsUtf8();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  if (has_colors()) {
    start_color();
    // Where the terminal lets us, its entries for our 16 colours take the exact DOS values;
    // curses puts the terminal's own palette back when it ends.
    if (COLORS >= 256 && can_change_color()) {
      for (int dos = 0; dos < 16; ++dos) {
        const Rgb rgb = DosPalette[static_cast<std::size_t>(dos)];
        // Rounded up so that the terminal's 0..255 from our 0..1000 comes back exact.
        const auto scale = [](int channel) {
          return static_cast<short>((channel * 1000 + 254) / 255);
        };
        init_color(static_cast<short>(MapDosColour(dos, COLORS).Index), scale(rgb.Red),
                   scale(rgb.Green), scale(rgb.Blue));
      }
    }
  }
  for (const ExtraSequence& extra : ExtraKeySequences()) {
    if (key_defined(extra.Text) == 0) define_key(extra.Text, extra.Code);
  }
  impl->BuildGlyphs();
  impl->Draw();
  return std::unique_ptr<CursesTerminal>(new CursesTerminal(std::move(impl)));
}

CursesTerminal::CursesTerminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

CursesTerminal::~CursesTerminal() {
  Restore();
  delscreen(impl_->screen);
}

void CursesTerminal::Restore() {
  if (impl_->restored) return;
  impl_->restored = true;
  curs_set(1);
  endwin();
  tcflush(STDIN_FILENO, TCIFLUSH);
  impl_->RestoreSignals();
  close(wakeRead);
  close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

void CursesTerminal::Present(const ScreenMemory& screen, const CursorView& cursor) {
  if (impl_->restored) return;
  impl_->cells = screen.All();
  impl_->cursor = cursor;
  impl_->hasScreen = true;
  impl_->Draw();
}

// Takes every key the terminal has ready into the queue. Ctrl+C breaks in at once, as the
// break key did on DOS: whatever was typed before it is dropped, so a long queue of keys
// that each cost a warble or a message box cannot hold it back.
void CursesTerminal::TakeTypedKeys() {
  for (;;) {
    wint_t ch = 0;
    const int status = wget_wch(stdscr, &ch);
    if (status == ERR) return;
    if (status == KEY_CODE_YES && ch == KEY_RESIZE) {
      impl_->Draw();
      continue;
    }
    if (status == OK && ch == KeyCtrlC) {
      impl_->typed.assign(1, KeyPress{KeyCtrlC, 0});
      continue;
    }
    // While the game cannot be seen, keys would act blind.
    if (impl_->tooSmall) continue;
    const std::optional<KeyPress> key = DecodeCursesKey(status == KEY_CODE_YES, ch);
    if (key) impl_->typed.push_back(*key);
  }
}

KeyPress CursesTerminal::ReadKey() {
  for (;;) {
    impl_->CheckSignals();
    TakeTypedKeys();
    if (!impl_->typed.empty()) {
      const KeyPress key = impl_->typed.front();
      impl_->typed.pop_front();
      return key;
    }
    impl_->Wait(true, -1);
  }
}

void CursesTerminal::DrainInput() {
  impl_->typed.clear();
  flushinp();
}

void CursesTerminal::Bell() {
  beep();
}

void CursesTerminal::ToneOn(int) {
  // A terminal has no speaker: one bell for each run of tones.
  if (!impl_->toneSounding) beep();
  impl_->toneSounding = true;
}

void CursesTerminal::ToneOff() {
  impl_->toneSounding = false;
}

void CursesTerminal::Sleep(int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    impl_->CheckSignals();
    // Keys typed meanwhile stay queued for the game; a Ctrl+C among them is seen at once.
    TakeTypedKeys();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    impl_->Wait(true, static_cast<int>(left));
  }
}

ClockTime CursesTerminal::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return ClockTime{local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace veloran
