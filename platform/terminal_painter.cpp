#include "platform/terminal_painter.h"

#include <curses.h>
#include <term.h>

#include <cstring>
#include <utility>

#include "platform/terminal_colours.h"

namespace veloran {

namespace {

std::string WithParameters(const std::string& capability, int first) {
  return WithPadding(tiparm(capability.c_str(), first));
}
std::string WithParameters(const std::string& capability, int first, int second) {
  return WithPadding(tiparm(capability.c_str(), first, second));
}

}  // namespace

std::vector<std::string> TooSmallMessage(int width, int height) {
  const std::string message = "Okno terminalu je prilis male: VELORAN potrebuje alespon " +
                              std::to_string(MinColumns) + "x" + std::to_string(MinRows) +
                              " znaku, toto ma " + std::to_string(width) + "x" +
                              std::to_string(height) + ". Zvetste je, prosim.";
  std::vector<std::string> text;
  std::size_t start = 0;
  while (start < message.size() && static_cast<int>(text.size()) < height) {
    std::size_t end = message.size();
    if (end - start > static_cast<std::size_t>(width)) {
      end = message.rfind(' ', start + static_cast<std::size_t>(width));
      if (end == std::string::npos || end <= start) end = start + static_cast<std::size_t>(width);
    }
    text.push_back(message.substr(start, end - start));
    start = end;
    while (start < message.size() && message[start] == ' ') ++start;
  }
  return text;
}

TerminalPainter::TerminalPainter(TerminalControls controls, const TerminalGlyphs& glyphs)
    : controls_(std::move(controls)), glyphs_(glyphs) {
  // sgr0 leaves the alternate character set too where its bytes say so (they hold rmacs).
  normalEndsAlt_ =
      !controls_.AltOff.empty() && controls_.Normal.find(controls_.AltOff) != std::string::npos;
  for (int attr = 0; attr < 256; ++attr) {
    Look& look = looks_[static_cast<std::size_t>(attr)];
    const int fgDos = attr & 0x0F;
    const int bgDos = (attr >> 4) & 0x07;
    look.Blink = (attr & 0x80) != 0;
    const TerminalColour fg = MapDosColour(fgDos, controls_.Colours);
    const TerminalColour bg = MapDosColour(bgDos, controls_.Colours);
    look.Bold = fg.Bold;
    if (fg.Index < 0) {
      // Without colours a coloured background is told by reverse video.
      look.Reverse = bgDos != 0;
    } else {
      look.Foreground = fg.Index;
      look.Background = bg.Index;
    }
  }
}

void TerminalPainter::Forget() {
  shownValid_ = false;
  originLeft_ = originTop_ = -1;
  row_ = column_ = -1;
  lookKnown_ = false;
  alt_ = -1;
  visibility_ = -1;
}

void TerminalPainter::Leave(std::string& out) {
  if (style_ >= 0) out += controls_.CursorStyleReset;
  style_ = -1;
  if (!lookKnown_ || !(look_ == Look{})) {
    out += controls_.Normal;
    if (normalEndsAlt_) alt_ = 0;
  }
  if (alt_ != 0) out += controls_.AltOff;
  out += controls_.Show;
  Forget();
}

void TerminalPainter::ClearAll(std::string& out) {
  SetLook(Look{}, out);
  out += controls_.Clear;
  row_ = column_ = 0;
  shownValid_ = false;
}

void TerminalPainter::SetLook(const Look& look, std::string& out) {
  if (lookKnown_ && look == look_) return;
  // Attributes only go off all together, and the colours with them.
  const bool fresh = !lookKnown_ || (look_.Bold && !look.Bold) || (look_.Blink && !look.Blink) ||
                     (look_.Reverse && !look.Reverse) ||
                     (look.Foreground < 0 && look_.Foreground >= 0) ||
                     (look.Background < 0 && look_.Background >= 0);
  if (fresh) {
    out += controls_.Normal;
    look_ = Look{};
    alt_ = normalEndsAlt_ ? 0 : -1;
  }
  if (look.Bold && !look_.Bold) out += controls_.Bold;
  if (look.Blink && !look_.Blink) out += controls_.Blink;
  if (look.Reverse && !look_.Reverse) out += controls_.Reverse;
  if (look.Foreground >= 0 && look.Foreground != look_.Foreground) {
    out += WithParameters(controls_.Foreground, look.Foreground);
  }
  if (look.Background >= 0 && look.Background != look_.Background) {
    out += WithParameters(controls_.Background, look.Background);
  }
  look_ = look;
  lookKnown_ = true;
}

void TerminalPainter::SetAlt(bool on, std::string& out) {
  if (alt_ == (on ? 1 : 0)) return;
  out += on ? controls_.AltOn : controls_.AltOff;
  alt_ = on ? 1 : 0;
}

// The shortest of the moves the terminal has; on the same row, going over cells it shows as
// they are, in the look already set, may be shorter still.
void TerminalPainter::MoveTo(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  std::string best = WithParameters(controls_.MoveTo, row, column);
  if (row == row_ && column_ >= 0) {
    auto consider = [&best](std::string candidate) {
      if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
    };
    if (column == 0) consider(controls_.Return);
    if (!controls_.ToColumn.empty()) consider(WithParameters(controls_.ToColumn, column));
    if (column == column_ - 1) consider(controls_.Left);
    if (column > column_ && !controls_.Right.empty()) {
      consider(WithParameters(controls_.Right, column - column_));
    }
    const int first = column_ - originLeft_;
    const int last = column - originLeft_;
    const int screenRow = row - originTop_;
    if (column > column_ && shownValid_ && cells_ != nullptr && first >= 0 &&
        last <= ScreenColumns && screenRow >= 0 && screenRow < ScreenRows) {
      std::string over;
      for (int at = screenRow * ScreenColumns + first; at < screenRow * ScreenColumns + last;
           ++at) {
        const Cell cell = shown_[static_cast<std::size_t>(at)];
        const TerminalGlyph& glyph = glyphs_[cell.Char];
        if (!(looks_[cell.Attr] == look_) || !lookKnown_ || alt_ != (glyph.Alt ? 1 : 0) ||
            over.size() >= best.size()) {
          over.clear();
          break;
        }
        over.append(glyph.Bytes, glyph.Size);
      }
      consider(std::move(over));
    }
  }
  out += best;
  row_ = row;
  column_ = column;
}

void TerminalPainter::PutGlyph(Cell cell, std::string& out) {
  SetLook(looks_[cell.Attr], out);
  const TerminalGlyph& glyph = glyphs_[cell.Char];
  SetAlt(glyph.Alt, out);
  out.append(glyph.Bytes, glyph.Size);
}

void TerminalPainter::Put(int index, std::string& out) {
  const Cell cell = (*cells_)[static_cast<std::size_t>(index)];
  const int row = originTop_ + index / ScreenColumns;
  const int column = originLeft_ + index % ScreenColumns;
  shown_[static_cast<std::size_t>(index)] = cell;
  // The terminal's bottom right corner scrolls the screen when written where the terminal
  // wraps at once after its last column.
  if (row == rows_ - 1 && column == columns_ - 1 && controls_.AutoMargins &&
      !controls_.NewlineGlitch) {
    PutLastCell(index, out);
    return;
  }
  MoveTo(row, column, out);
  PutGlyph(cell, out);
  // At the last column the terminal waits to wrap, and where its cursor is then differs.
  if (column + 1 >= columns_) {
    row_ = column_ = -1;
  } else {
    ++column_;
  }
}

// With the margins turned off for it where the terminal can; else written one column to the
// left, and pushed into place by the cell that belongs there, inserted before it. A terminal
// that can do neither keeps what it had in the corner.
void TerminalPainter::PutLastCell(int index, std::string& out) {
  const Cell cell = (*cells_)[static_cast<std::size_t>(index)];
  const int row = rows_ - 1;
  const int column = columns_ - 1;
  const bool inserts = !controls_.InsertBlank.empty() ||
                       (!controls_.InsertOn.empty() && !controls_.InsertOff.empty());
  if (!controls_.MarginsOff.empty() && !controls_.MarginsOn.empty()) {
    MoveTo(row, column, out);
    out += controls_.MarginsOff;
    PutGlyph(cell, out);
    out += controls_.MarginsOn;
  } else if (inserts && index % ScreenColumns > 0) {
    MoveTo(row, column - 1, out);
    PutGlyph(cell, out);
    ++column_;
    MoveTo(row, column - 1, out);
    const Cell before = (*cells_)[static_cast<std::size_t>(index - 1)];
    if (!controls_.InsertOn.empty() && !controls_.InsertOff.empty()) {
      out += controls_.InsertOn;
      PutGlyph(before, out);
      out += controls_.InsertOff;
    } else {
      out += controls_.InsertBlank;
      PutGlyph(before, out);
    }
    shown_[static_cast<std::size_t>(index - 1)] = before;
  }
  row_ = column_ = -1;
}

void TerminalPainter::ShowCursor(CursorShape shape, std::string& out) {
  const bool styled = !controls_.CursorStyles[0].empty();
  // Without cursor styles the terminal's visible and very visible cursors stand in for them.
  const int visibility =
      shape == CursorShape::Hidden ? 0 : (!styled && shape == CursorShape::Block ? 2 : 1);
  if (visibility != visibility_) {
    out += visibility == 0 ? controls_.Hide
                           : (visibility == 2 ? controls_.VeryVisible : controls_.Show);
    visibility_ = visibility;
  }
  if (!styled || shape == CursorShape::Hidden) return;
  const int style = shape == CursorShape::Block ? 1 : 0;
  if (style != style_) {
    out += controls_.CursorStyles[style];
    style_ = style;
  }
}

void TerminalPainter::Paint(const ScreenMemory::Cells& cells, const CursorView& cursor, int height,
                            int width, std::string& out) {
  const int left = (width - ScreenColumns) / 2;
  const int top = (height - ScreenRows) / 2;
  if (!shownValid_ || left != originLeft_ || top != originTop_ || height != rows_ ||
      width != columns_) {
    originLeft_ = left;
    originTop_ = top;
    rows_ = height;
    columns_ = width;
    ClearAll(out);
  }
  // The cursor is out of the way while the cells are written; shown again at its place after.
  if (cursor.Shape == CursorShape::Hidden) ShowCursor(cursor.Shape, out);
  cells_ = &cells;
  // A row the terminal shows already is passed over whole, which is most of them.
  static_assert(sizeof(Cell) == 2, "rows are compared as bytes");
  constexpr std::size_t kRowBytes = sizeof(Cell) * ScreenColumns;
  for (std::size_t first = 0; first < cells.size(); first += ScreenColumns) {
    if (shownValid_ && std::memcmp(&cells[first], &shown_[first], kRowBytes) == 0) continue;
    for (std::size_t at = first; at < first + ScreenColumns; ++at) {
      if (shownValid_ && cells[at] == shown_[at]) continue;
      Put(static_cast<int>(at), out);
    }
  }
  shownValid_ = true;
  // A hidden cursor stays where the writing left it, unless the terminal cannot hide it.
  if (cursor.Shape != CursorShape::Hidden || controls_.Hide.empty()) {
    MoveTo(top + cursor.Row - 1, left + cursor.Column - 1, out);
    ShowCursor(cursor.Shape, out);
  }
  cells_ = nullptr;
}

void TerminalPainter::PaintText(const std::vector<std::string>& text, int width, std::string& out) {
  ClearAll(out);
  ShowCursor(CursorShape::Hidden, out);
  for (std::size_t i = 0; i < text.size(); ++i) {
    MoveTo(static_cast<int>(i), 0, out);
    out += text[i].substr(0, static_cast<std::size_t>(width));
    row_ = column_ = -1;
  }
  // The game's screen is drawn whole once the terminal is big enough again.
  originLeft_ = originTop_ = -1;
}

}  // namespace veloran
