/*
 * Drives the line editor with scripted keys on a headless screen and checks the texts, cursor,
 * colours, sounds and return codes that come out. A test makes fields, chains them into the editor
 * with Start, queues keys with Press and then calls EditFields, which reads the queue until a key
 * ends editing. What happens in between is seen through the backend's event list and its
 * callbacks. A script has to finish with a key that ends editing, or EditFields leaves with
 * KeysExhausted, which some tests expect.
 */
#include "tui/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::HeadlessScreen;
using testing::RowText;

// One keystroke of a script: a plain character, or an extended key given by its scan code.
using Key = KeyPress;
Key Ch(char c) {
  return {static_cast<std::uint8_t>(c), 0};
}
Key Code(std::uint8_t c) {
  return {c, 0};
}
// A character of 0 marks an extended key; the scan code then tells which one.
Key Ext(std::uint8_t scan) {
  return {0, scan};
}
std::vector<Key> Typed(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Ch(c));
  return keys;
}

const Key kEsc = Code(KeyEsc);
const Key kEnter = Code(KeyEnter);
const Key kBackspace = Code(KeyBackspace);
const Key kCtrlY = Code(KeyCtrlY);
const Key kHome = Ext(ScanHome);
const Key kEnd = Ext(ScanEnd);
const Key kLeft = Ext(ScanLeft);
const Key kRight = Ext(ScanRight);
const Key kIns = Ext(ScanIns);
const Key kDel = Ext(ScanDel);
const Key kUp = Ext(ScanUp);
const Key kDown = Ext(ScanDown);

class LineEditorTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the kit is already started on the headless
  // backend when the windows are set up.
  LineEditorTest() { InitWindows(); }
  // Releases the fields while the screen and the editor still exist; the members go only after
  // this body.
  ~LineEditorTest() override { ReleaseFields(editor); }

  // Only queues the keys, behind those already waiting; nothing is handled until EditFields runs.
  void Press(const std::vector<Key>& keys) { screen.Keys().Type(keys); }

  // A field for Start to chain into the editor; the fixture holds it until then.
  InputField* Make(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view text,
                   FieldKind kind, std::uint8_t value) {
    // The vector may move its pointers as it grows, but the fields themselves stay put, so the raw
    // pointers handed out remain valid.
    made_.push_back(NewInputField(column, row, width, text, kind, value, nullptr));
    return made_.back().get();
  }

  // Fields are given first to last; the first is current.
  void Start(const std::vector<InputField*>& fields) {
    std::unique_ptr<InputField> chain;
    // Runs backwards because each field is put in front of the chain: for a, b, c it builds c,
    // then b-c, then a-b-c.
    for (std::size_t i = fields.size(); i-- > 0;) {
      for (std::unique_ptr<InputField>& made : made_) {
        if (made.get() != fields[i]) continue;
        // The chain must be handed to Next before it is overwritten, or the fields already linked
        // would be destroyed. The slot left behind in made_ is null and matches no later field.
        made->Next = std::move(chain);
        chain = std::move(made);
      }
    }
    InitLineEditor(editor, std::move(chain));
    // Idle fields come out with attribute 0x70 and the one being edited with 0x0F; the colour
    // checks below rely on these two values.
    SetEditorColours(editor, 7, 0, 0, 15);
  }

  // The fixed place, column 10 of row 5, is where the tests of a single field look for it on the
  // screen.
  InputField* Single(FieldKind kind, int width, std::string_view text) {
    InputField* field = Make(10, 5, static_cast<std::uint8_t>(width), text, kind, 0);
    Start({field});
    return field;
  }

  int Warbles() {
    int count = 0;
    // Counts the silences, not the tones: a warble switches its tone on six times but off once.
    for (const BackendEvent& e : screen.Keys().Events()) count += e.What == BackendEvent::ToneOff;
    return count;
  }

  std::vector<int> Tones() {
    std::vector<int> hertz;
    for (const BackendEvent& e : screen.Keys().Events()) {
      if (e.What == BackendEvent::ToneOn) hertz.push_back(e.Value);
    }
    return hertz;
  }

  HeadlessScreen screen;
  LineEditor editor;
  std::vector<std::unique_ptr<InputField>> made_;
};

// Cursor counts from 1 and may be one past the width: "1205" in a field of 4 leaves it at 5,
// behind the text. Expected includes the blank the editor keeps at the end.
struct EditCase {
  const char* Name;
  FieldKind Kind;
  int Width;
  const char* Text;
  std::vector<Key> Keys;  // Esc is pressed after them
  const char* Expected;
  int Cursor;
  int Warbles;
};

const std::vector<EditCase>& EditCases() {
  // A text shorter than its field carries one blank at the end for the cursor to stand on, so
  // "120" in a width of 4 becomes "120 ". Typing 5 there uses up the blank and gives "1205" with
  // the cursor at 5; a further 6 has no room and warbles, and Backspace brings the blank back.
  // Insertion into a full field drops the last character: 9 at the start of "1205" gives "9120".
  // After Ins the same key overwrites and gives "9205".
  static const std::vector<EditCase> cases{
      {"NewFieldGetsABlank", KindInteger, 4, "120", {}, "120 ", 1, 0},
      {"EndGoesToTheBlank", KindInteger, 4, "120", {kEnd}, "120 ", 4, 0},
      {"InsertFillsTheField", KindInteger, 4, "120", {kEnd, Ch('5')}, "1205", 5, 0},
      {"TypingBehindAFullFieldWarbles",
       KindInteger,
       4,
       "120",
       {kEnd, Ch('5'), Ch('6')},
       "1205",
       5,
       1},
      {"BackspaceBehindFullFieldRestoresBlank",
       KindInteger,
       4,
       "120",
       {kEnd, Ch('5'), Ch('6'), kBackspace},
       "120 ",
       4,
       1},
      {"InsertIntoFullFieldDropsLast",
       KindInteger,
       4,
       "120",
       {kEnd, Ch('5'), kHome, Ch('9')},
       "9120",
       2,
       0},
      {"InsertIntoNonFullField", KindInteger, 6, "120", {kRight, Ch('7')}, "1720 ", 3, 0},
      {"OverwriteInNonFullField", KindInteger, 4, "120", {kIns, kRight, Ch('7')}, "170 ", 3, 0},
      {"OverwriteOntoTheBlankExtends", KindInteger, 6, "120", {kIns, kEnd, Ch('7')}, "1207 ", 5, 0},
      {"OverwriteInFullField",
       KindInteger,
       4,
       "120",
       {kEnd, Ch('5'), kIns, kHome, Ch('9')},
       "9205",
       2,
       0},
      {"OverwriteLastColumnOfFullField",
       KindInteger,
       4,
       "120",
       {kEnd, Ch('5'), kIns, kLeft, Ch('8')},
       "1208",
       5,
       0},
      {"OverwriteBehindFullFieldWarbles",
       KindInteger,
       4,
       "120",
       {kEnd, Ch('5'), kIns, Ch('8')},
       "1205",
       5,
       1},
      {"DelOnLastDigitOfFullField",
       KindInteger,
       4,
       "120",
       {kEnd, Ch('5'), kLeft, kDel},
       "120 ",
       4,
       0},
      {"DelBehindTheTextWarbles", KindInteger, 4, "120", {kEnd, Ch('5'), kDel}, "1205", 5, 1},
      {"DelOnTheBlankKeepsIt", KindInteger, 4, "120", {kEnd, kDel}, "120 ", 4, 0},
      {"DelAtTheStart", KindInteger, 4, "120", {kDel}, "20 ", 1, 0},
      {"DelInFullFieldAppendsBlank",
       KindInteger,
       4,
       "120",
       {kEnd, Ch('5'), kHome, kDel},
       "205 ",
       1,
       0},
      {"BackspaceAtTheStartDoesNothing", KindInteger, 4, "120", {kBackspace}, "120 ", 1, 0},
      {"BackspaceInTheMiddle", KindInteger, 4, "120", {kRight, kRight, kBackspace}, "10 ", 2, 0},
      {"BackspaceEmptiesOneColumnField", KindInteger, 1, "", {Ch('5'), kBackspace}, " ", 1, 0},
      {"CtrlYLeavesOneBlank", KindInteger, 4, "120", {kEnd, kCtrlY}, " ", 1, 0},
      {"LeftAndRightStopAtTheEnds",
       KindText,
       4,
       "ab",
       {kLeft, kRight, kRight, kRight},
       "ab ",
       3,
       0},
      {"HomeAfterEnd", KindText, 6, "abc", {kEnd, kHome}, "abc ", 1, 0},
      {"IntegerIgnoresOtherCharacters",
       KindInteger,
       6,
       "",
       {Ch('a'), Ch('.'), Ch('P'), Ch('7')},
       "7 ",
       2,
       0},
      {"UpperStoresCapitals",
       KindUpper,
       6,
       "",
       {Ch('a'), Ch('z'), Ch('{'), Ch('1')},
       "AZ{1 ",
       5,
       0},
      {"TextTakesEveryPrintable", KindText, 6, "", {Ch(' '), Ch('}'), Ch('a')}, " }a ", 4, 0},
      {"RealTakesPointAndDigits",
       KindReal,
       6,
       "",
       {Ch('1'), Ch('/'), Ch('.'), Ch('5'), Ch('e')},
       "1.5 ",
       4,
       0},
      {"DateTakesSeparators", KindDate, 12, "", Typed("1/2.-a2000"), "1/2.2000 ", 9, 0},
      {"ChoiceTakesNoCharacter", KindChoice, 6, "ab", {Ch('x'), Ch('1')}, "ab ", 1, 0},
      {"ChoiceTextStillEditable", KindChoice, 6, "ab", {kDel}, "b ", 1, 0},
  };
  return cases;
}

TEST_F(LineEditorTest, EditingKeys) {
  for (const EditCase& c : EditCases()) {
    SCOPED_TRACE(c.Name);
    // All cases share one editor, so the previous field and the recorded events have to go first,
    // or the warbles would add up from case to case.
    ReleaseFields(editor);
    screen.Keys().ClearEvents();
    InputField* field = Single(c.Kind, c.Width, c.Text);
    Press(c.Keys);
    Press({kEsc});
    EXPECT_EQ(EditFields(editor), KeyEsc);
    EXPECT_EQ(field->Text, c.Expected);
    EXPECT_EQ(field->CursorPos, c.Cursor);
    EXPECT_EQ(Warbles(), c.Warbles);
    // An empty queue shows that no key of the script ended editing before the final Esc.
    EXPECT_EQ(screen.Keys().PendingKeys(), 0u);
  }
}

TEST_F(LineEditorTest, WarbleIsSixAlternatingTones) {
  Single(KindInteger, 1, "");
  // The first digit fills the one-column field, so the second is refused and sets off a single
  // warble.
  Press({Ch('1'), Ch('2'), kEsc});
  EditFields(editor);
  EXPECT_EQ(Tones(), (std::vector<int>{1100, 100, 1100, 100, 1100, 100}));
  int pauses = 0;
  for (const BackendEvent& e : screen.Keys().Events()) {
    if (e.What == BackendEvent::Sleep) {
      EXPECT_EQ(e.Value, 20);
      ++pauses;
    }
  }
  EXPECT_EQ(pauses, 6);
  // A single switch-off means that the six tones follow each other without silence between them.
  EXPECT_EQ(Warbles(), 1);
}

// Texts longer than the field's width (only a caller's initial text can be) and the 80
// character limit: the cursor never leaves the text, whatever is typed.
TEST_F(LineEditorTest, OverlongTextsStayInBounds) {
  InputField* narrow = Single(KindText, 4, "abcdefg");
  Press({kEnd, Ch('x'), Ch('y'), kBackspace, kEsc});
  EditFields(editor);
  // Seven characters in a field of 4 end up within its width: three of them and the blank, with
  // the cursor on that blank.
  EXPECT_EQ(narrow->Text, "abc ");
  EXPECT_EQ(narrow->CursorPos, 4);
  EXPECT_EQ(Warbles(), 1);

  ReleaseFields(editor);
  InputField* wide = Single(KindText, 100, std::string(90, 'x'));
  // The limit of 80 holds even though the field is 100 wide, so ten of the 90 characters are cut
  // when the field is made.
  EXPECT_EQ(wide->Text, std::string(80, 'x'));
  Press({kEnd, Ch('y'), Ch('z'), Ch('z'), kDel, kEnd, kDel, kEsc});
  EditFields(editor);
  EXPECT_EQ(wide->Text, std::string(79, 'x') + " ");
  // 81 is the place just behind a full text of 80, the furthest the cursor may stand.
  EXPECT_LE(wide->CursorPos, 81);
}

TEST_F(LineEditorTest, KeysThatEndEditingKeepCurrentAndText) {
  // The result is one byte, a character or a scan code, and does not tell which. The last entry is
  // an extended key whose scan code equals Backspace's character: it must end editing and not
  // delete anything.
  const std::vector<std::pair<Key, std::uint8_t>> enders{{kEsc, KeyEsc},
                                                         {Code(KeyTab), KeyTab},
                                                         {Ext(ScanF1), ScanF1},
                                                         {Ext(ScanF10), ScanF10},
                                                         {Ext(ScanPgUp), ScanPgUp},
                                                         {Ext(ScanPgDn), ScanPgDn},
                                                         {Ext(ScanF2), ScanF2},
                                                         {Code(1), 1},
                                                         {Code(126), 126},
                                                         {Code(200), 200},
                                                         {Ext(KeyBackspace), KeyBackspace}};
  InputField* first = Make(10, 5, 6, "12", KindInteger, 0);
  InputField* second = Make(10, 6, 6, "34", KindInteger, 1);
  Start({first, second});
  // The same two fields serve every key, so a change made by one ender would also show in the
  // checks of the next.
  for (const auto& [key, code] : enders) {
    SCOPED_TRACE(code);
    Press({key});
    EXPECT_EQ(EditFields(editor), code);
    EXPECT_EQ(editor.Current, first);
    EXPECT_EQ(first->Text, "12 ");
  }
  EXPECT_EQ(screen.Keys().PendingKeys(), 0u);
}

// A paste is text of every kind: what the field takes goes in as typed, the rest is passed
// over, and a character of it never ends editing (126 to 255 would, typed).
TEST_F(LineEditorTest, APasteGoesInAsTypedAndEndsNothing) {
  struct PasteCase {
    FieldKind Kind;
    int Width;
    const char* Text;
    const char* Pasted;
    const char* Expected;
    int Warbles;
  };
  // The first literal is split because a hex escape swallows all hex digits after it, and the c
  // would become part of \xe9. In the second case e and f both find the field full, yet the paste
  // warbles once. In the third the comma is passed over in silence, so "1,5.25" arrives as
  // "15.25".
  const std::vector<PasteCase> cases = {
      {KindUpper, 8, "",
       "ab~\xe9"
       "c",
       "ABC ", 0},
      {KindText, 4, "", "abcdef", "abcd", 1},
      {KindReal, 6, "", "1,5.25", "15.25 ", 0},
      {KindChoice, 6, "ANO", "x9", "ANO ", 0},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.Pasted);
    screen.Keys().ClearEvents();
    InputField* field = Single(c.Kind, c.Width, c.Text);
    screen.Keys().Paste(c.Pasted);
    Press({kEsc});
    EXPECT_EQ(EditFields(editor), KeyEsc);
    EXPECT_EQ(field->Text, c.Expected);
    EXPECT_EQ(Warbles(), c.Warbles);
    EXPECT_EQ(screen.Keys().PendingKeys(), 0u);
    ReleaseFields(editor);
  }
}

// A plain character with the code of Down is no Down: it is not typed and ends nothing.
TEST_F(LineEditorTest, CharacterWithAScanCodeValueIsNoKey) {
  InputField* first = Make(10, 5, 6, "", KindInteger, 0);
  InputField* second = Make(10, 6, 6, "", KindInteger, 1);
  Start({first, second});
  // H has the code of Up as P has that of Down. An integer field takes no letters, so the text
  // must stay a lone blank.
  Press({Ch('P'), Ch('H'), kEsc});
  EXPECT_EQ(EditFields(editor), KeyEsc);
  EXPECT_EQ(editor.Current, first);
  EXPECT_EQ(first->Text, " ");
}

TEST_F(LineEditorTest, UpDownWrapAndEnterMovesOn) {
  InputField* a = Make(10, 5, 6, "a", KindText, 10);
  InputField* b = Make(10, 6, 6, "b", KindText, 11);
  InputField* c = Make(10, 7, 6, "c", KindText, 12);
  Start({a, b, c});

  // Up on the first field wraps to the last. The current field carries over between calls, so the
  // Down of the next script starts from c and wraps to a.
  Press({kUp, kEsc});
  EXPECT_EQ(EditFields(editor), KeyEsc);
  EXPECT_EQ(editor.Current, c);
  Press({kDown, kEsc});
  EditFields(editor);
  EXPECT_EQ(editor.Current, a);
  // From a the keys lead to b, to c and back to b.
  Press({kDown, kDown, kUp, kEsc});
  EditFields(editor);
  EXPECT_EQ(editor.Current, b);
  EXPECT_EQ(CurrentFieldValue(editor), 11);
  // The text comes with the trailing blank still on it, unlike what TakeFirstField hands out.
  EXPECT_EQ(CurrentFieldText(editor), "b ");

  // Enter does two things: it moves to the next field, wrapping after the last, and it ends the
  // call, so each step needs a call of its own.
  Press({kEnter});
  EXPECT_EQ(EditFields(editor), KeyEnter);
  EXPECT_EQ(editor.Current, c);
  Press({kEnter});
  EXPECT_EQ(EditFields(editor), KeyEnter);
  EXPECT_EQ(editor.Current, a);
}

TEST_F(LineEditorTest, EnterOnASingleFieldStaysOnIt) {
  InputField* only = Single(KindInteger, 4, "1");
  Press({kEnter});
  EXPECT_EQ(EditFields(editor), KeyEnter);
  // With one field in the chain, the next one is the field itself.
  EXPECT_EQ(editor.Current, only);
}

TEST_F(LineEditorTest, IdleDisplayOfNumbers) {
  struct Case {
    FieldKind Kind;
    const char* Text;
    const char* Shown;
  };
  // Numbers are shown right-aligned, reals with two decimals. 70000 wraps at 65536 and shows as
  // 4464, the eleven-digit number shows as 0, and blanks inside a number are left out, so "1 2"
  // shows as 12.
  const std::vector<Case> cases{
      {KindInteger, "0120", "   120"},  {KindInteger, "", "     0"},
      {KindInteger, "70000", "  4464"}, {KindInteger, "99999999999", "     0"},
      {KindInteger, "1 2", "    12"},   {KindReal, ".", "  0.00"},
      {KindReal, "1.5", "  1.50"},      {KindReal, "", "  0.00"},
      {KindText, "ab", "ab    "},       {KindDate, "1.1.1999", "1.1.1999 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ReleaseFields(editor);
    InputField* field = Single(c.Kind, 6, c.Text);
    const std::string before = field->Text;
    Press({kEsc});
    EditFields(editor);
    // The number of columns compared follows from the expected string: the date fills nine,
    // although the field is six wide.
    EXPECT_EQ(RowText(5, 10, 9 + static_cast<int>(std::string(c.Shown).size())), c.Shown);
    EXPECT_EQ(testing::AttrAt(10, 5), 0x70);
    // Only the display is formatted; the stored text keeps its leading zeros and blanks.
    EXPECT_EQ(field->Text, before);
  }
}

TEST_F(LineEditorTest, ActiveFieldIsDrawnInActiveColours) {
  InputField* a = Make(10, 5, 6, "ab", KindText, 0);
  InputField* b = Make(10, 6, 6, "cd", KindText, 0);
  Start({a, b});
  DrawAllFields(editor);
  EXPECT_EQ(editor.Current, a);
  EXPECT_EQ(RowText(5, 10, 15), "ab    ");
  EXPECT_EQ(RowText(6, 10, 15), "cd    ");
  EXPECT_EQ(testing::AttrAt(15, 6), 0x70);

  std::vector<std::uint8_t> attrAtRead;
  std::vector<int> cursorColumns;
  // The callback runs before each key is handled, while the field is still active. After
  // EditFields returns, the field is already back in its idle colours.
  screen.Keys().OnReadKey = [&] {
    attrAtRead.push_back(testing::AttrAt(15, 5));
    cursorColumns.push_back(Kit().Cursor.Column);
  };
  Press({kEnd, Ch('x'), kEsc});
  EditFields(editor);
  // Column 15 is the last of the field's six, behind the text, so the active colour must cover the
  // full width and not only the characters.
  EXPECT_EQ(attrAtRead, (std::vector<std::uint8_t>{0x0F, 0x0F, 0x0F}));
  // The three reads see the cursor at the start, behind "ab" after End, and one further after the
  // x.
  EXPECT_EQ(cursorColumns, (std::vector<int>{10, 12, 13}));
  EXPECT_EQ(RowText(5, 10, 15), "abx   ");
  EXPECT_EQ(testing::AttrAt(10, 5), 0x70);
}

TEST_F(LineEditorTest, CursorShapeFollowsModeAndKind) {
  std::vector<CursorShape> shapes;
  screen.Keys().OnReadKey = [&] { shapes.push_back(Kit().Cursor.Shape); };
  Single(KindText, 6, "");
  Press({kIns, kEsc});
  EditFields(editor);
  EXPECT_FALSE(editor.InsertMode);
  // The shape goes back to normal on return even though overwrite mode stays on.
  EXPECT_EQ(Kit().Cursor.Shape, CursorShape::Normal);
  // The mode lasts into the next call.
  Press({kIns, kEsc});
  EditFields(editor);
  EXPECT_TRUE(editor.InsertMode);
  EXPECT_EQ(shapes, (std::vector<CursorShape>{CursorShape::Normal, CursorShape::Block,
                                              CursorShape::Block, CursorShape::Normal}));

  ReleaseFields(editor);
  shapes.clear();
  Single(KindChoice, 6, "menu");
  Press({kEsc});
  EditFields(editor);
  // A choice field takes no typed characters, and its cursor is hidden while it is edited.
  EXPECT_EQ(shapes, std::vector<CursorShape>{CursorShape::Hidden});
  EXPECT_EQ(Kit().Cursor.Shape, CursorShape::Normal);
}

class FieldCheckTest : public LineEditorTest {
 protected:
  FieldCheckTest() {
    // Copies row 11 at each Present, because the message box is gone again by the time EditFields
    // returns. The bytes stay in code page 437, one per column, so that column n is at index n -
    // 1.
    screen.Keys().OnPresent = [this] {
      std::string row;
      for (int column = 1; column <= 80; ++column) {
        row.push_back(static_cast<char>(Screen().Read(column, 11).Char));
      }
      shots.push_back(row);
    };
  }

  // Screen row 11 (the middle of the box) as it stood during each refusal's pause.
  std::vector<std::string> Boxes() {
    std::vector<std::string> rows;
    std::size_t present = 0;
    for (const BackendEvent& e : screen.Keys().Events()) {
      if (e.What == BackendEvent::Present) ++present;
      // A pause of 600 marks a refusal, and the shot of the latest Present before it shows the
      // box. The count of Present events serves as the index into shots, so the events and the
      // shots must be cleared together.
      if (e.What == BackendEvent::Sleep && e.Value == 600) rows.push_back(shots[present - 1]);
    }
    return rows;
  }

  int Bells() {
    int count = 0;
    for (const BackendEvent& e : screen.Keys().Events()) count += e.What == BackendEvent::Bell;
    return count;
  }

  std::vector<std::string> shots;
};

TEST_F(FieldCheckTest, MessagesOfRealAndDateFields) {
  // Column is the screen column of the box's left border, with a blank and then the message after
  // it. It is not used when the text passes.
  struct Case {
    FieldKind Kind;
    const char* Text;
    const char* Message;  // empty: the text passes
    int Column;
  };
  // The day is checked against 31 whatever the month, so 31.2.1999 passes. 257 is refused although
  // its low byte is 1, so the number must not be cut to a byte before the check. A separator at
  // the end counts as a missing part. Integer fields are not checked at all, so "12a" passes.
  const std::vector<Case> cases{
      {KindReal, "1.2.3", "To to neni cislo", 30},
      {KindReal, ".", "", 0},
      {KindReal, "12.50", "", 0},
      {KindReal, " ", "", 0},
      {KindDate, "31.12.1999", "", 0},
      {KindDate, "1/1/1999", "", 0},
      {KindDate, "31.2.1999", "", 0},
      {KindDate, "1 . 1 . 2000", "", 0},
      {KindDate, "32.1.1999", "Chybny den", 33},
      {KindDate, "257.1.1999", "Chybny den", 33},
      {KindDate, "0.1.1999", "Chybny den", 33},
      {KindDate, "1.13.1999", "Chybny mesic", 32},
      {KindDate, "1.0.1999", "Chybny mesic", 32},
      {KindDate, "1.1.1899", "Rok je mensi nez 1900", 25},
      {KindDate, "1..1999", "Chybi jeden z udaju v datu", 25},
      {KindDate, "1.1", "Chybi jeden z udaju v datu", 25},
      {KindDate, "1.1.1999.", "Chybi jeden z udaju v datu", 25},
      {KindDate, ".1.1999", "Chybi jeden z udaju v datu", 25},
      {KindDate, "1-1-1999", "Nespravny znak", 32},
      {KindInteger, "12a", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ReleaseFields(editor);
    screen.Keys().ClearEvents();
    shots.clear();
    InputField* field = Single(c.Kind, 12, c.Text);
    const std::string message = c.Message;
    if (message.empty()) {
      Press({kEsc});
      EXPECT_EQ(EditFields(editor), KeyEsc);
      EXPECT_TRUE(Boxes().empty());
      EXPECT_EQ(Bells(), 0);
      continue;
    }
    // Esc is refused; the text stays as typed until Ctrl+Y clears it.
    std::string textAtSecondRead;
    int reads = 0;
    // The second read is the one that fetches Ctrl+Y, so the text is caught just after the refusal
    // and before it is cleared.
    screen.Keys().OnReadKey = [&] {
      if (++reads == 2) textAtSecondRead = field->Text;
    };
    Press({kEsc, kCtrlY, kEsc});
    EXPECT_EQ(EditFields(editor), KeyEsc);
    // The callback refers to variables of this round of the loop, so it has to be removed before
    // they go out of scope.
    screen.Keys().OnReadKey = nullptr;
    EXPECT_EQ(textAtSecondRead, std::string(c.Text) + " ");
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const auto length = static_cast<int>(message.size());
    EXPECT_EQ(
        boxes[0].substr(static_cast<std::size_t>(c.Column + 1), static_cast<std::size_t>(length)),
        message);
    // 0xBA is the double vertical line of the box in code page 437; finding it in this column
    // fixes where the box stands.
    EXPECT_EQ(boxes[0].substr(static_cast<std::size_t>(c.Column - 1), 2), "\xBA ");
    EXPECT_EQ(Bells(), 1);
    // The box has gone again.
    EXPECT_EQ(RowText(11).find(message), std::string::npos);
  }
}

TEST_F(FieldCheckTest, MalformedRealCannotBeLeftWithAnyKey) {
  InputField* real = Make(10, 5, 8, "1.2.3", KindReal, 0);
  InputField* other = Make(10, 6, 8, "", KindText, 0);
  Start({real, other});
  Press({kEsc, kEnter, kDown, kUp, Code(KeyTab), Ext(ScanF10), Ext(ScanPgDn)});
  // Every key is refused, so EditFields never returns by itself and leaves only when the queue is
  // empty. Seven boxes for seven keys show that each was refused once.
  EXPECT_THROW(EditFields(editor), KeysExhausted);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 7u);
  for (const std::string& row : boxes) EXPECT_EQ(row.substr(31, 16), "To to neni cislo");
  EXPECT_EQ(editor.Current, real);
  EXPECT_EQ(real->Text, "1.2.3 ");

  // Mending the text lets the pending key through.
  Press({kEnd, kBackspace, kBackspace, kDown});
  // The two Backspaces turn "1.2.3" into "1.2", which is a number, so Down now moves on. The
  // exception comes only from the next read, in the second field.
  EXPECT_THROW(EditFields(editor), KeysExhausted);
  EXPECT_EQ(editor.Current, other);
  EXPECT_EQ(RowText(5, 10, 17), "    1.20");
}

TEST_F(LineEditorTest, FieldsAreTakenFirstToLast) {
  InputField* a = Make(1, 1, 6, "abc", KindText, 0);
  InputField* b = Make(1, 2, 6, std::string(80, 'b'), KindText, 0);
  InputField* c = Make(1, 3, 6, "c  ", KindText, 0);
  Start({a, b, c});
  std::string text = "unchanged";
  TakeFirstField(editor, text);
  // Only the one blank the editor added is taken off: "abc" comes back bare, while "c  " keeps
  // both blanks it was given. The 80 characters have no added blank and come back whole.
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(editor.First.get(), b);
  TakeFirstField(editor, text);
  EXPECT_EQ(text, std::string(80, 'b'));
  TakeFirstField(editor, text);
  EXPECT_EQ(text, "c  ");
  EXPECT_EQ(editor.First, nullptr);
  text = "kept";
  TakeFirstField(editor, text);
  // With no field left, the caller's string is not touched.
  EXPECT_EQ(text, "kept");

  // Blanks go from the middle too, not only from the ends.
  EXPECT_EQ(RemoveBlanks(" 1 2  3 "), "123");
  EXPECT_EQ(RemoveBlanks("   "), "");
}

}  // namespace
}  // namespace veloran
