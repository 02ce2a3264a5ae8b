#include "platform/terminal_description.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace veloran {

namespace {

std::string padded;
int PadOne(int ch) {
  padded += static_cast<char>(ch);
  return ch;
}

std::string Plain(const char* name) {
  return WithPadding(TerminalCapability(name));
}
std::string Raw(const char* name) {
  const char* text = TerminalCapability(name);
  return text != nullptr ? text : "";
}

// The kit's cursor shapes as DECSCUSR styles: blinking underline, blinking block.
constexpr int kUnderlineStyle = 3;
constexpr int kBlockStyle = 1;

}  // namespace

std::string CheckTerminalType(const char* type) {
  // A look at the description, which writes nothing: the game needs cursor addressing.
  int status = 0;
  errno = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    // curses may have tried other places after the open that failed, and errno tells of the
    // last: whether a file could be opened at all is asked directly.
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int probeError = errno;
    if (probe >= 0) close(probe);
    if (probe < 0 && (probeError == EMFILE || probeError == ENFILE)) {
      return std::string("cannot read the terminal's description: ") + std::strerror(probeError);
    }
    return std::string("no description of the terminal type \"") + type +
           "\" (TERM) is installed here";
  }
  const bool addressable = TerminalCapability("cup") != nullptr;
  del_curterm(cur_term);
  if (!addressable) {
    return std::string("the terminal type \"") + type +
           "\" (TERM) cannot move the cursor, which the game needs";
  }
  return "";
}

const char* TerminalCapability(const char* name) {
  const char* text = tigetstr(const_cast<char*>(name));
  return text == nullptr || text == reinterpret_cast<char*>(-1) ? nullptr : text;
}

std::string WithPadding(const char* capability) {
  padded.clear();
  if (capability != nullptr) tputs(capability, 1, PadOne);
  return padded;
}

TerminalControls TerminalControls::OfCurrentTerminal() {
  TerminalControls c;
  c.MoveTo = Raw("cup");
  c.ToColumn = Raw("hpa");
  c.Right = Raw("cuf");
  c.Normal = Plain("sgr0");
  c.Bold = Plain("bold");
  c.Blink = Plain("blink");
  c.Reverse = Plain("rev");
  c.AltOn = Plain("smacs");
  c.AltOff = Plain("rmacs");
  c.Clear = Plain("clear");
  c.Return = Plain("cr");
  c.Left = Plain("cub1");
  c.Hide = Plain("civis");
  c.Show = Plain("cnorm");
  c.VeryVisible = Plain("cvvis");
  c.MarginsOff = Plain("rmam");
  c.MarginsOn = Plain("smam");
  c.InsertOn = Plain("smir");
  c.InsertOff = Plain("rmir");
  c.InsertBlank = Plain("ich1");
  c.AlternateSet = Raw("acsc");
  if (const char* style = TerminalCapability("Ss")) {
    c.CursorStyles[0] = WithPadding(tiparm(style, kUnderlineStyle));
    c.CursorStyles[1] = WithPadding(tiparm(style, kBlockStyle));
    // Style 0 is the one the user has set up for the terminal; the descriptions' Se sets a
    // fixed style (a steady block for xterm) and would lose a user's own.
    c.CursorStyleReset = WithPadding(tiparm(style, 0));
  }
  c.AutoMargins = tigetflag(const_cast<char*>("am")) > 0;
  c.NewlineGlitch = tigetflag(const_cast<char*>("xenl")) > 0;
  c.Foreground = Raw("setaf");
  c.Background = Raw("setab");
  const int colours = tigetnum(const_cast<char*>("colors"));
  c.Colours = !c.Foreground.empty() && !c.Background.empty() && colours > 0 ? colours : 0;
  return c;
}

namespace {

// A whole number above 0 written alone in text, else 0.
int Positive(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  int value = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9' || value > 9999) return 0;
    value = value * 10 + (*at - '0');
  }
  return value;
}

}  // namespace

bool TerminalSize(int& height, int& width) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    height = size.ws_row;
    width = size.ws_col;
    return true;
  }
  const int exportedRows = Positive(std::getenv("LINES"));
  const int exportedColumns = Positive(std::getenv("COLUMNS"));
  if (exportedRows == 0 || exportedColumns == 0) return false;
  height = exportedRows;
  width = exportedColumns;
  return true;
}

bool AnswersStatusRequests() {
  const char* report = TerminalCapability("u7");
  return report != nullptr && std::strcmp(report, "\033[6n") == 0;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace veloran
