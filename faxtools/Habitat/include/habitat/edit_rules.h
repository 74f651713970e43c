#pragma once
// The rules of the panel's text boxes: what a key does in each kind of box,
// the check that keeps a dial box dialable, what the clipboard may paste
// into the dial and digit boxes, and the one-step undo record shared by all
// boxes.  Texts are the boxes' own (UTF-16, offsets in characters); byte
// limits count the installation's ANSI code page.
#include <QString>

#include <cstdint>

namespace habitat {

inline constexpr int kBackspace = 8;
inline constexpr int kEnter = 13;

// The keyboard rule of a box.
enum class KeyRule {
  LimitedText,    // K1: full boxes take only Backspace; Enter walks the chain
  LimitedPrefix,  // K2: Enter walks the chain also when full
  EnterOnly,      // K3: Enter walks the chain, every other key passes
  Digits,         // K4: digits; others beep
  Pin,            // K5: digits, "-", "*", "#"; others (Enter too) beep
  LastPath,       // K6: Enter goes to the connection list (or the first path box)
};

struct KeyOutcome {
  bool pass = true;        // the box sees the key
  bool nextBox = false;    // the focus moves on along the chain
  bool beep = false;
};
// The rule for a typed character `key` (8 Backspace, 13 Enter) in a box
// whose text takes `bytes` ANSI bytes of `maxLength`.
KeyOutcome keyPress(KeyRule rule, char32_t key, size_t bytes, int maxLength);

// A dial character: digits, ",", "/", "T", space, "#", "*", "-" and
// Backspace ("s" has a rule of its own).
bool isDialCharacter(char32_t c);
// A dial text: dial characters and at most one "s", not in the first place.
bool isDialText(const QString& text);
// What the clipboard may paste at `position` into a dial box holding `text`.
bool dialPasteAccepted(const QString& text, const QString& paste, int position);
bool digitsOnly(const QString& paste);

// The one-step undo record: the box is named by its control number.
struct UndoRecord {
  enum Kind : int16_t { Typing = 0, Cut = 1, Paste = 2, Deletion = 3 };
  int box = -1;
  int16_t kind = Typing;
  int32_t position = 0;
  int32_t length = 0;
  QString text;
  bool freshFocus = false;
  bool armed = false;

  // An entry the Edit menu offers.
  bool offered() const { return box != -1 && (!text.isEmpty() || length > 0); }
  // RecordTyping: `caret` is the caret after the change.  A run whose caret
  // went back before its start records nothing.
  void recordTyping(int boxId, int caret);
  // RecordDeletion: Backspace or Delete at `caret` with the selection.
  void recordDeletion(int boxId, const QString& boxText, int caret, int selStart, int selLength, bool backspace);
  // The box's text after the undo, with the caret; `clipboard` is what a
  // cut brings back.  An entry whose offsets do not fit the text changes
  // nothing.  Clears the record and sets the fresh-focus flag.
  QString undo(const QString& boxText, const QString& clipboard, int& caret);
};

}  // namespace habitat
