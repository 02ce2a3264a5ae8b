/*
 * Draws framed text windows straight into screen memory and puts back what they covered.
 * OpenWindow copies the cells under the window and its shadow, remembers the kit's window and
 * colours, then draws; CloseWindow reverses both. Overlapping windows have to close in the
 * opposite order of opening, because each restores the screen as it was when it opened. The opened
 * window stays the kit's current one, so later positions count from its corner.
 */
#include "tui/windows.h"

#include <algorithm>

#include "platform/kit.h"

namespace veloran {

namespace {

ScreenMemory* VideoBase = nullptr;

// Sets up the screen pointer on first use, so windows work even if InitWindows was not called
// before.
ScreenMemory& Cells() {
  if (VideoBase == nullptr) InitWindows();
  return *VideoBase;
}

// The shadow lies outside the frame, so the saved area grows by its size in both directions.
int SavedColumns(const TextWindow& w) {
  return w.Width + w.Shadow;
}
int SavedRows(const TextWindow& w) {
  return w.Height + w.Shadow;
}

// Cells are stored row by row; CloseWindow has to read them back with the same column count.
void SaveWindowArea(TextWindow& w) {
  w.SaveBuffer.assign(static_cast<std::size_t>(SavedRows(w) * SavedColumns(w)), Cell{});
  for (int i = 0; i < SavedRows(w); ++i) {
    for (int j = 0; j < SavedColumns(w); ++j) {
      w.SaveBuffer[static_cast<std::size_t>(i * SavedColumns(w) + j)] =
          Cells().Read(w.Left + j, w.Top + i);
    }
  }
}

void DrawWindow(TextWindow& w) {
  // Taken before the kit is switched to the new window, since CloseWindow returns to this state.
  const KitWindow saved = CurrentKitWindow();
  w.SavedUpperLeft = saved.UpperLeft;
  w.SavedLowerRight = saved.LowerRight;
  w.SavedAttr = saved.Attribute;

  const int right = w.Left + w.Width - 1;
  const int bottom = w.Top + w.Height - 1;
  SetTextWindow(w.Left, w.Top, right, bottom);
  SetBackColour(w.Background);
  SetTextColour(w.Foreground);
  ClearTextWindow();

  // The modulo keeps an out-of-range style inside the table.
  const auto& f = FrameChars[static_cast<std::size_t>(w.Style) % FrameChars.size()];
  ScreenMemory& cells = Cells();
  for (int row = w.Top + 1; row <= bottom - 1; ++row) {
    cells.WriteChar(w.Left, row, f[0]);
    cells.WriteChar(right, row, f[0]);
  }
  for (int col = w.Left + 1; col <= right - 1; ++col) {
    cells.WriteChar(col, w.Top, f[1]);
    cells.WriteChar(col, bottom, f[1]);
  }
  cells.WriteChar(w.Left, w.Top, f[4]);
  cells.WriteChar(w.Left, bottom, f[2]);
  cells.WriteChar(right, w.Top, f[5]);
  cells.WriteChar(right, bottom, f[3]);

  const int titleLength = static_cast<int>(w.Title.size());
  // A title that does not fit between the corners is left out. One of 6 characters in a window 20
  // wide starts at column 8.
  if (titleLength + 1 < w.Width) {
    PlaceCursor(w.Width / 2 - titleLength / 2 + 1, 1);
    WriteText(w.Title);
  }

  if (w.Shadow == 1) {
    // Only the attribute changes, so the text under the shadow stays readable. Starting one cell
    // in makes the shadow look shifted down and right.
    for (int col = w.Left + 1; col <= w.Left + w.Width; ++col) {
      cells.WriteAttr(col, w.Top + w.Height, 0x07);
    }
    for (int row = w.Top + 1; row <= w.Top + w.Height - 1; ++row) {
      cells.WriteAttr(w.Left + w.Width, row, 0x07);
    }
  }
}

}  // namespace

void InitWindows() {
  VideoBase = &Screen();
}

void DefineWindow(std::uint8_t left, std::uint8_t top, std::uint8_t width, std::uint8_t height,
                  std::uint8_t background, std::uint8_t foreground, FrameStyle style,
                  std::string_view title, std::uint8_t shadow, TextWindow& window) {
  window.Left = left;
  window.Top = top;
  window.Width = width;
  window.Height = height;
  window.Background = background;
  window.Foreground = foreground;
  window.Style = style;
  window.Title = std::string(title.substr(0, 78));
  window.Shadow = shadow;
}

// Saving has to come first, or the buffer would hold the window itself.
void OpenWindow(TextWindow& window) {
  SaveWindowArea(window);
  DrawWindow(window);
}

// Makes an open window current again without redrawing it or touching its saved cells.
void ActivateWindow(TextWindow& window) {
  SetTextWindow(window.Left, window.Top, window.Left + window.Width - 1,
                window.Top + window.Height - 1);
  SetBackColour(window.Background);
  SetTextColour(window.Foreground);
}

void CloseWindow(TextWindow& window) {
  if (window.SaveBuffer.empty()) return;  // never opened, or closed already
  const int columns = SavedColumns(window);
  for (int i = 0; i < SavedRows(window); ++i) {
    for (int j = 0; j < columns; ++j) {
      Cells().Write(window.Left + j, window.Top + i,
                    window.SaveBuffer[static_cast<std::size_t>(i * columns + j)]);
    }
  }
  // An empty buffer marks the window as closed, so a second CloseWindow does nothing.
  window.SaveBuffer.clear();
  window.SaveBuffer.shrink_to_fit();
  RestoreKitWindow(KitWindow{window.SavedUpperLeft, window.SavedLowerRight,
                             static_cast<std::uint8_t>(window.SavedAttr & 0xFF)});
}

void WriteAt(int column, int row, std::string_view text) {
  PlaceCursor(column, row);
  WriteText(text);
}

// Builds a divider whose ends join the side frames: width 20 gives two end pieces and 18 line
// characters. Widths below 2 still give both ends.
std::string JoiningLine(int width) {
  return "\xC7" + std::string(static_cast<std::size_t>(std::max(width - 2, 0)), '\xC4') + "\xB6";
}

}  // namespace veloran
