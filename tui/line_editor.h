// A chain of one-line input fields inside the kit's current window, edited with the cursor and
// editing keys; every key the editor does not use ends editing and goes back to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace veloran {

enum FieldKind : std::uint8_t {
  KindText = 0,
  KindUpper = 1,
  KindInteger = 2,
  KindReal = 3,
  KindDate = 4,
  KindChoice = 5,
};

struct InputField {
  std::uint8_t Column = 0;
  std::uint8_t Row = 0;
  std::uint8_t CursorPos = 1;
  std::uint8_t Width = 0;
  std::string Text;
  FieldKind Kind = KindText;
  std::uint8_t Value = 0;
  std::unique_ptr<InputField> Next;
};

// The editor owns its chain of fields: they go with it, or with TakeFirstField and ReleaseFields.
struct LineEditor {
  std::unique_ptr<InputField> First;
  InputField* Current = nullptr;
  std::uint8_t IdleBackground = 0;
  std::uint8_t IdleForeground = 0;
  std::uint8_t ActiveBackground = 0;
  std::uint8_t ActiveForeground = 0;
  bool InsertMode = true;
};

// A field in front of the chain `next`, to be handed to InitLineEditor.
std::unique_ptr<InputField> NewInputField(std::uint8_t column, std::uint8_t row, std::uint8_t width,
                                          std::string_view text, FieldKind kind, std::uint8_t value,
                                          std::unique_ptr<InputField> next);
void InitLineEditor(LineEditor& editor, std::unique_ptr<InputField> first);
void SetEditorColours(LineEditor& editor, std::uint8_t idleBackground, std::uint8_t idleForeground,
                      std::uint8_t activeBackground, std::uint8_t activeForeground);
void DrawAllFields(LineEditor& editor);
// Returns the key that ended editing: its character, or the scan code of an extended key.
std::uint8_t EditFields(LineEditor& editor);
std::uint8_t CurrentFieldValue(const LineEditor& editor);
std::string CurrentFieldText(const LineEditor& editor);
// Unlinks and frees the first field and sets text to its text without the trailing blank;
// with no field left it does nothing and text keeps its value.
void TakeFirstField(LineEditor& editor, std::string& text);
void ReleaseFields(LineEditor& editor);
std::string RemoveBlanks(std::string_view text);

}  // namespace veloran
