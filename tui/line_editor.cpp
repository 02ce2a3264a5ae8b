/*
 * Runs a form of one-line fields held as a singly linked chain, with Current as the field that
 * drawing, typing and checking work on. EditFields shows that field as active, takes keys until
 * one ends editing, then checks the text and stays in the field while it is refused. Up and Down
 * go round the chain, and other ending keys return to the caller. A text normally carries a
 * trailing blank, which gives the cursor a cell behind the last character, so blanks are stripped
 * before parsing. InitLineEditor has to run first, since it sets both First and Current.
 */
#include "tui/line_editor.h"

#include <algorithm>
#include <cstddef>

#include "core/real6_text.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "tui/message_box.h"

namespace veloran {

namespace {

// The longest text a field holds; typing into a longer field cannot grow it further.
constexpr std::size_t kMaxText = 80;
// The screen row of the box that refuses a field's text.
constexpr std::uint8_t kMessageRow = 10;
// Milliseconds the refusal stays on screen before the box closes by itself.
constexpr std::uint16_t kMessageTime = 600;

bool IsDigit(std::uint8_t ch) {
  return ch >= '0' && ch <= '9';
}

// Filters single characters only, so a real may still collect two dots; CheckCurrentField judges
// the text as a whole when the field is left.
bool InFieldCharSet(FieldKind kind, std::uint8_t ch) {
  switch (kind) {
    case KindText:
    case KindUpper:
      return ch >= 32 && ch <= 125;
    case KindInteger:
      return IsDigit(ch);
    case KindReal:
      return ch == '.' || IsDigit(ch);
    case KindDate:
      return ch == '.' || ch == '/' || IsDigit(ch);
    case KindChoice:
      return false;
  }
  return false;
}

bool EndsInBlank(const std::string& text) {
  return !text.empty() && text.back() == ' ';
}

void SetEditingShape(const LineEditor& editor) {
  if (editor.InsertMode) {
    CursorNormal();
  } else {
    CursorBlock();
  }
}

// The blanks wipe what a longer text left on the screen. A text longer than width is written
// whole, not cut.
void WritePadded(const std::string& text, int width) {
  std::string shown = text;
  if (static_cast<int>(shown.size()) < width) shown.resize(static_cast<std::size_t>(width), ' ');
  WriteText(shown);
}

// CursorPos counts from 1: a field at column 10 with CursorPos 3 puts the cursor in column 12.
void PlaceFieldCursor(const InputField& field) {
  PlaceCursor(field.Column + field.CursorPos - 1, field.Row);
}

void DrawFieldActive(const LineEditor& editor) {
  const InputField& field = *editor.Current;
  SetBackColour(editor.ActiveBackground);
  SetTextColour(editor.ActiveForeground);
  PlaceCursor(field.Column, field.Row);
  WritePadded(field.Text, field.Width);
  PlaceFieldCursor(field);
}

void DrawFieldIdle(const LineEditor& editor) {
  const InputField& field = *editor.Current;
  SetBackColour(editor.IdleBackground);
  SetTextColour(editor.IdleForeground);
  PlaceCursor(field.Column, field.Row);
  switch (field.Kind) {
    case KindInteger: {
      const IntParse number = ParseInt(RemoveBlanks(field.Text));
      // Text that does not parse, an empty one included, shows as 0. Only the display changes;
      // field.Text keeps what was typed.
      const std::int32_t v = number.ErrorPos == 0 ? number.Value : 0;
      // The field holds a 16-bit unsigned number.
      WriteText(FormatInt(static_cast<std::uint16_t>(v), field.Width));
      break;
    }
    case KindReal: {
      const RealParse number = ParseReal(RemoveBlanks(field.Text));
      WriteText(FormatReal(number.ErrorPos == 0 ? number.Value : Real6{}, field.Width, 2));
      break;
    }
    default:
      WritePadded(field.Text, field.Width);
  }
  PlaceFieldCursor(field);
}

void NextField(LineEditor& editor) {
  editor.Current =
      editor.Current->Next != nullptr ? editor.Current->Next.get() : editor.First.get();
}

// Fields link forward only, so the one before is found by walking from First. From the first field
// the walk runs to the end, which makes Up wrap round to the last.
void PrevField(LineEditor& editor) {
  InputField* field = editor.First.get();
  if (editor.Current == field) {
    while (field->Next != nullptr) field = field->Next.get();
  } else {
    while (field->Next != nullptr && field->Next.get() != editor.Current) field = field->Next.get();
  }
  editor.Current = field;
}

void DeleteAt(std::string& text, int pos) {
  if (pos >= 1 && pos <= static_cast<int>(text.size())) {
    text.erase(static_cast<std::size_t>(pos - 1), 1);
  }
}

// Inserts the character in both modes, then in overwrite mode removes the one it pushed aside.
// Characters the field does not take are dropped without a sound.
void TypeCharacter(LineEditor& editor, std::uint8_t ch) {
  InputField& field = *editor.Current;
  std::string& text = field.Text;
  const int width = field.Width;
  if (!InFieldCharSet(field.Kind, ch)) return;
  if (field.Kind == KindUpper && ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 32);
  // CursorPos width + 1 stands just behind a full field, where nothing more fits.
  if (field.CursorPos == width + 1) {
    ErrorWarble();
    return;
  }
  const std::size_t at = std::min<std::size_t>(field.CursorPos - 1u, text.size());
  text.insert(at, 1, static_cast<char>(ch));
  ++field.CursorPos;
  if (editor.InsertMode) {
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
  } else {
    // The cursor has moved on already, so it points at the character being replaced: "ab " with x
    // typed at 1 becomes "xab ", then "xb ". On the trailing blank, x at 3 gives "abx " with the
    // cursor at 4, the text's length; nothing is deleted and the blank stays behind the new
    // character.
    if (field.CursorPos != static_cast<int>(text.size())) DeleteAt(text, field.CursorPos);
    // At most one character was added, so dropping the last one, normally the trailing blank,
    // brings a text that fitted back to the width.
    if (static_cast<int>(text.size()) > width) text.pop_back();
  }
  if (text.size() > kMaxText) text.resize(kMaxText);
}

// Typing into a text longer than the field's width cuts it behind the cursor; the cursor
// never stands further than just behind the text.
void KeepCursorInText(InputField& field) {
  // With width 5, a 12-character text and the cursor at 10, an insert cuts the text to 5 and moves
  // the cursor to 11; the limit brings it back to 6.
  const int limit = std::max<int>(1, static_cast<int>(field.Text.size()) + 1);
  if (field.CursorPos < 1) field.CursorPos = 1;
  if (field.CursorPos > limit) field.CursorPos = static_cast<std::uint8_t>(limit);
}

// A character of a paste goes in as if typed where the field takes it; none is a command.
// Behind a full field the rest of the paste is refused at once, with one warble.
void PasteCharacter(LineEditor& editor, std::uint8_t ch) {
  InputField& field = *editor.Current;
  // Tested ahead of TypeCharacter, which would warble for each remaining character; characters
  // outside the set are still skipped silently.
  if (InFieldCharSet(field.Kind, ch) && field.CursorPos == field.Width + 1) {
    ErrorWarble();
    DropPaste();
    return;
  }
  TypeCharacter(editor, ch);
  // Pasted characters bypass ApplyKey, which does this after a typed key.
  KeepCursorInText(field);
}

// Acts on one key; true when the key ends editing instead.
bool ApplyKey(LineEditor& editor, bool extended, std::uint8_t code) {
  InputField& field = *editor.Current;
  std::string& text = field.Text;
  const int length = static_cast<int>(text.size());
  // A working copy: the editing branches store it back themselves, while TypeCharacter moves
  // field.CursorPos directly and c must not overwrite that.
  int c = field.CursorPos;
  if (extended) {
    switch (code) {
      case ScanLeft:
        if (c > 1) --c;
        break;
      case ScanRight:
        if (c < length) ++c;
        break;
      case ScanHome:
        c = 1;
        break;
      case ScanEnd:
        // The last character is normally the trailing blank, so End lands just behind the visible
        // text. An empty text gives 1, the lowest position.
        c = std::max(length, 1);
        break;
      case ScanIns:
        editor.InsertMode = !editor.InsertMode;
        SetEditingShape(editor);
        break;
      case ScanDel:
        // Also catches an empty text, where the cursor is at 1 and the length is 0, so back()
        // below is never called on an empty string.
        if (c == length + 1) {
          ErrorWarble();
        } else if (c == length) {
          text.back() = ' ';
        } else {
          DeleteAt(text, c);
          // Restores the trailing blank, which a text filling the whole width does not have.
          if (!EndsInBlank(text)) text.push_back(' ');
        }
        break;
      default:
        return true;
    }
    field.CursorPos = static_cast<std::uint8_t>(c);
  } else if (code == KeyBackspace) {
    if (c > 1) {
      --c;
      DeleteAt(text, c);
      // The field was full and had no trailing blank: with width 3, "abc" and the cursor at 4
      // become "ab", then "ab " with the cursor at 3.
      if (static_cast<int>(text.size()) == field.Width - 1 && !EndsInBlank(text)) {
        text.push_back(' ');
      }
      field.CursorPos = static_cast<std::uint8_t>(c);
    }
  } else if (code == KeyCtrlY) {
    text.assign(1, ' ');
    field.CursorPos = 1;
  } else if (code >= 32 && code <= 125) {
    TypeCharacter(editor, code);
  } else {
    return true;
  }
  KeepCursorInText(field);
  return false;
}

// Edits the current field until a key ends editing; returns that key.
std::uint8_t EditCurrentField(LineEditor& editor) {
  for (;;) {
    // Set again before every key, because Ins changes the cursor shape and a message box leaves
    // the normal cursor on.
    if (editor.Current->Kind == KindChoice) {
      CursorHidden();
    } else {
      SetEditingShape(editor);
    }
    const KeyCode read = ReadKeyOrPaste();
    if (read.Pasted) {
      PasteCharacter(editor, read.Code);
      DrawFieldActive(editor);
      continue;
    }
    const std::uint8_t key = read.Code;
    const bool ends = ApplyKey(editor, read.Extended, key);
    DrawFieldActive(editor);
    if (ends) return key;
  }
}

// Redraws the field because the box moved the cursor. The result is always false, so a check can
// return the call directly.
bool Refuse(const LineEditor& editor, std::uint8_t column, std::string_view message) {
  ShowMessageBox(column, kMessageRow, message, kMessageTime);
  DrawFieldActive(editor);
  return false;
}

// A part that does not parse counts as 0, which lies below the lower bound of day, month and year
// alike.
std::int32_t PartValue(const std::string& part) {
  const IntParse number = ParseInt(part);
  return number.ErrorPos == 0 ? number.Value : 0;
}

// Each separator closes the part before it, and the year is judged after the loop. For
// "31.12.1995" the first dot checks 31 as the day, the second 12 as the month, and 1995 is left
// over. A third separator passes inside the loop but fails the count at the end.
bool CheckDate(const LineEditor& editor, const std::string& s) {
  static constexpr std::string_view kMissing = "Chybi jeden z udaju v datu";
  std::string part;
  int separators = 0;
  for (char ch : s) {
    if (IsDigit(static_cast<std::uint8_t>(ch))) {
      part.push_back(ch);
    } else if (ch == '.' || ch == '/') {
      if (part.empty()) return Refuse(editor, 25, kMissing);
      const std::int32_t value = PartValue(part);
      if (separators == 0 && (value < 1 || value > 31)) return Refuse(editor, 33, "Chybny den");
      if (separators == 1 && (value < 1 || value > 12)) return Refuse(editor, 32, "Chybny mesic");
      part.clear();
      ++separators;
    } else {
      return Refuse(editor, 32, "Nespravny znak");
    }
  }
  if (part.empty() || separators != 2) return Refuse(editor, 25, kMissing);
  if (PartValue(part) < 1900) return Refuse(editor, 25, "Rok je mensi nez 1900");
  return true;
}

bool CheckCurrentField(const LineEditor& editor) {
  const std::string s = RemoveBlanks(editor.Current->Text);
  // A field left blank is accepted whatever its kind.
  if (s.empty()) return true;
  switch (editor.Current->Kind) {
    case KindReal:
      if (ParseReal(s).ErrorPos != 0) return Refuse(editor, 30, "To to neni cislo");
      return true;
    case KindDate:
      return CheckDate(editor, s);
    default:
      return true;
  }
}

}  // namespace

// Takes ownership of next, so a chain is built from its last field to its first.
std::unique_ptr<InputField> NewInputField(std::uint8_t column, std::uint8_t row, std::uint8_t width,
                                          std::string_view text, FieldKind kind, std::uint8_t value,
                                          std::unique_ptr<InputField> next) {
  auto field = std::make_unique<InputField>();
  field->Column = column;
  field->Row = row;
  field->CursorPos = 1;
  field->Width = width;
  field->Text = std::string(text.substr(0, kMaxText));
  // The trailing blank that the editing keys rely on; a text already at kMaxText goes without it.
  if (field->Text.size() < kMaxText) field->Text.push_back(' ');
  field->Kind = kind;
  field->Value = value;
  field->Next = std::move(next);
  return field;
}

// Takes over the chain and frees any fields the editor still held.
void InitLineEditor(LineEditor& editor, std::unique_ptr<InputField> first) {
  editor.First = std::move(first);
  editor.Current = editor.First.get();
  editor.InsertMode = true;
  CursorNormal();
}

void SetEditorColours(LineEditor& editor, std::uint8_t idleBackground, std::uint8_t idleForeground,
                      std::uint8_t activeBackground, std::uint8_t activeForeground) {
  editor.IdleBackground = idleBackground;
  editor.IdleForeground = idleForeground;
  editor.ActiveBackground = activeBackground;
  editor.ActiveForeground = activeForeground;
}

// DrawFieldIdle draws Current, so Current itself walks the chain. The selection is therefore lost
// and ends up on the first field.
void DrawAllFields(LineEditor& editor) {
  for (editor.Current = editor.First.get(); editor.Current != nullptr;
       editor.Current = editor.Current->Next.get()) {
    DrawFieldIdle(editor);
  }
  editor.Current = editor.First.get();
}

std::uint8_t EditFields(LineEditor& editor) {
  if (editor.Current == nullptr) return 0;  // no field to edit
  std::uint8_t key = 0;
  for (;;) {
    SetEditingShape(editor);
    DrawFieldActive(editor);
    // A refused text leads back into editing, and the key that finally leaves the field replaces
    // the earlier one.
    key = EditCurrentField(editor);
    while (!CheckCurrentField(editor)) key = EditCurrentField(editor);
    DrawFieldIdle(editor);
    // The key comes without its extended flag. Plain codes 32 to 125 are typed and cannot end
    // editing, so a letter sharing a scan code's number is not mistaken for it here.
    if (key == ScanDown) {
      NextField(editor);
    } else if (key == ScanUp) {
      PrevField(editor);
    } else {
      // Enter moves on before returning, so the caller's next EditFields starts in the following
      // field, or in the first one after the last.
      if (key == KeyEnter) NextField(editor);
      break;
    }
  }
  CursorNormal();
  return key;
}

// After EditFields has returned KeyEnter this belongs to the field Enter moved to, not the one
// just edited.
std::uint8_t CurrentFieldValue(const LineEditor& editor) {
  return editor.Current != nullptr ? editor.Current->Value : 0;
}

// Returns the text as stored, with any trailing blank, which TakeFirstField would remove.
std::string CurrentFieldText(const LineEditor& editor) {
  return editor.Current != nullptr ? editor.Current->Text : std::string();
}

void TakeFirstField(LineEditor& editor, std::string& text) {
  if (editor.First == nullptr) return;
  const std::unique_ptr<InputField> field = std::move(editor.First);
  // The rest of the chain has to leave the record before it is freed at the end of this function,
  // or it would be freed with it.
  editor.First = std::move(field->Next);
  // Current must not point at the freed record.
  if (editor.Current == field.get()) editor.Current = editor.First.get();
  text = field->Text;
  if (EndsInBlank(text)) text.pop_back();
}

// Frees one field per pass, so a long chain does not nest one destructor call in another.
void ReleaseFields(LineEditor& editor) {
  std::string text;
  while (editor.First != nullptr) TakeFirstField(editor, text);
}

// Blanks inside the text go too: "12 5" becomes "125".
std::string RemoveBlanks(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch != ' ') out.push_back(ch);
  }
  return out;
}

}  // namespace veloran
