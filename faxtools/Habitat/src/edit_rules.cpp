#include <habitat/edit_rules.h>

namespace habitat {

KeyOutcome keyPress(KeyRule rule, char32_t key, size_t bytes, int maxLength) {
  const bool full = maxLength > 0 && bytes >= size_t(maxLength);
  const bool enter = key == kEnter;
  auto drop = [](bool beep = false) { return KeyOutcome{false, false, beep}; };
  const KeyOutcome next{false, true, false};
  switch (rule) {
    case KeyRule::LimitedText:
      if (key == kBackspace) return {};
      if (full) return drop();
      return enter ? next : KeyOutcome{};
    case KeyRule::LimitedPrefix:
      if (key == kBackspace) return {};
      if (enter) return next;
      return full ? drop() : KeyOutcome{};
    case KeyRule::EnterOnly:
    case KeyRule::LastPath:
      return enter ? next : KeyOutcome{};
    case KeyRule::Digits:
      if (key == kBackspace) return {};
      if (full) return drop();
      if (enter) return next;
      return key >= '0' && key <= '9' ? KeyOutcome{} : drop(true);
    case KeyRule::Pin:
      if (key == kBackspace) return {};
      if (full) return drop();
      return (key >= '0' && key <= '9') || key == '-' || key == '*' || key == '#' ? KeyOutcome{} : drop(true);
  }
  return {};
}

bool isDialCharacter(char32_t c) {
  return (c >= '0' && c <= '9') || c == ',' || c == '/' || c == 'T' || c == ' ' || c == '#' || c == '*' || c == '-' ||
         c == kBackspace;
}

bool isDialText(const QString& text) {
  const int esses = text.count(QLatin1Char('s'));
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (isDialCharacter(c.unicode())) continue;
    if (c != QLatin1Char('s') || esses > 1 || i == 0) return false;
  }
  return true;
}

bool dialPasteAccepted(const QString& text, const QString& paste, int position) {
  if (paste.startsWith(QLatin1Char('s')) && position == 0) return false;
  const bool boxHasS = text.contains(QLatin1Char('s'));
  for (const QChar c : paste)
    if (!isDialCharacter(c.unicode()) && !(c == QLatin1Char('s') && !boxHasS)) return false;
  return true;
}

bool digitsOnly(const QString& paste) {
  for (const QChar c : paste)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

void UndoRecord::recordTyping(int boxId, int caret) {
  if (freshFocus) {
    position = caret;
    box = boxId;
    freshFocus = false;
  }
  length = caret - position;
  if (length < 0) length = 0;  // the caret went back before the run: nothing to offer
  text.clear();
  kind = Typing;
}

void UndoRecord::recordDeletion(int boxId, const QString& boxText, int caret, int selStart, int selLength,
                                bool backspace) {
  position = backspace ? caret - 1 : caret;
  if (selLength > 0) {
    position = selStart;
    length = selLength;
    text = boxText.mid(selStart, selLength);
  } else if (position >= 0 && position < boxText.size()) {
    length = 1;
    text = boxText.mid(position, 1);
  } else {
    length = 0;
    text.clear();
  }
  if (!text.isEmpty()) {
    box = boxId;
    kind = Deletion;
  }
}

QString UndoRecord::undo(const QString& t, const QString& clipboard, int& caret) {
  const int n = t.size();
  QString out = t;
  caret = position;
  auto fits = [](int a, int b) { return a >= 0 && b >= 0; };
  switch (kind) {
    case Typing:
      if (fits(position - 1, n - position - length)) out = t.left(position - 1) + t.right(n - position - length);
      caret = qMax(0, position - 1);
      break;
    case Cut:
      if (position >= 0 && position <= n) out = t.left(position) + clipboard + t.mid(position);
      break;
    case Paste:
      if (fits(position, n - position - length)) out = t.left(position) + t.right(n - position - length);
      break;
    case Deletion:
      if (position >= 0 && position <= n) out = t.left(position) + text + t.mid(position);
      break;
    default: break;
  }
  caret = qBound(0, caret, int(out.size()));
  position = 0;
  text.clear();
  box = -1;
  length = 0;
  freshFocus = true;
  return out;
}

}  // namespace habitat
