// The recipient field.
#include <telvora/AddressEdit.h>

#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>
#include <vornmapi/VornMapi.h>

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace telvora {

namespace {

constexpr uint32_t kSelectEntryMessage = plat::message::WM_USER + 1;

// Set on a paragraph whose break before it stands for a wrapped space.
constexpr int kJoinedBreak = QTextFormat::UserProperty + 1;
// Lines of a paragraph before a wrapped "; " becomes a break: a key then
// relays out about this many lines, whatever the field holds.
constexpr int kLinesPerParagraph = 32;

bool joinedBreak(const QTextBlock& b) { return b.blockFormat().boolProperty(kJoinedBreak); }

// Whether the line before the marked break `b` would end there were the
// two paragraphs one: its text, the space and the start of `b`'s text, laid
// out alone at the line's width in the same formats, end their first line
// at that space.
bool breakStillWraps(const QTextBlock& b) {
  QAbstractTextDocumentLayout* layout = b.document()->documentLayout();
  const QTextBlock prev = b.previous();
  layout->blockBoundingRect(prev);
  layout->blockBoundingRect(b);
  const QTextLayout* before = prev.layout();
  const QTextLayout* after = b.layout();
  if (!before || !after || before->lineCount() == 0 || after->lineCount() == 0) return false;
  const QTextLine last = before->lineAt(before->lineCount() - 1);
  const int start = last.textStart();
  const int head = prev.length() - 1 - start;
  const int next = after->lineAt(0).textLength();
  QList<QTextLayout::FormatRange> formats;
  for (const QTextLayout::FormatRange& r : prev.textFormats()) {
    const int from = std::max(r.start, start);
    const int to = std::min(r.start + r.length, start + head);
    if (from < to) formats.append({from - start, to - from, r.format});
  }
  for (const QTextLayout::FormatRange& r : b.textFormats()) {
    const int to = std::min(r.start + r.length, next);
    if (r.start < to) formats.append({head + 1 + r.start, to - r.start, r.format});
  }
  QTextLayout trial(prev.text().mid(start) + u' ' + b.text().left(next), b.document()->defaultFont(),
                    layout->paintDevice());
  trial.setTextOption(before->textOption());
  trial.setFormats(formats);
  trial.beginLayout();
  QTextLine line = trial.createLine();
  line.setLineWidth(last.width());
  trial.endLayout();
  return line.textLength() == head + 1;
}

AutoDialPropertiesHook& autoDialHook() {
  static AutoDialPropertiesHook hook;
  return hook;
}

}  // namespace

void CAddressEdit::SetAutoDialPropertiesHook(AutoDialPropertiesHook hook) { autoDialHook() = std::move(hook); }

CAddressEdit::CAddressEdit(int fieldIndex, RecipientList& entries, CVornMapi* service, QWidget* parent)
    : QTextEdit(parent), fieldIndex_(fieldIndex), entries_(entries), service_(service) {
  setAcceptRichText(false);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setTabChangesFocus(true);
  hwnd_ = plat::ui::attachWindowHandle(this, "RichEdit20A",
                                       [this](plat::message::HWND h, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                                         if (m == kSelectEntryMessage) {
                                           SelectEntryAtCaret();
                                           return 0;
                                         }
                                         return plat::message::defWindowProc(h, m, w, l);
                                       });
  connect(document(), &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
    if (movingBreaks_) return;
    changedFrom_ = std::min(changedFrom_, from);
    changedTo_ = std::max(changedTo_, from + added);
    // The breaks still to be looked at move with the text.
    for (int* at : {&pendingFrom_, &pendingTo_})
      if (*at > from) *at = std::max(from, *at + added - removed);
  });
  // A new step takes the place of those there were to redo.
  connect(document(), &QTextDocument::undoCommandAdded, this,
          [this] { dropStepsAfter(document()->availableUndoSteps()); });
  pendingCheck_.setSingleShot(true);
  pendingCheck_.setInterval(0);
  connect(&pendingCheck_, &QTimer::timeout, this, [this] { rejoinPending(); });
}

CAddressEdit::~CAddressEdit() { plat::ui::detachWindowHandle(this); }

QString CAddressEdit::plainText() const {
  QString text = toPlainText();
  for (QTextBlock b = document()->begin().next(); b.isValid(); b = b.next())
    if (joinedBreak(b)) text[b.position() - 1] = u' ';
  return text;
}

std::string CAddressEdit::Text() const { return plainText().toStdString(); }

void CAddressEdit::breakLongParagraphs(int from, int to) {
  // Where the lines wrap depends on the field's width, known once shown.
  if (!isVisible()) return;
  QTextDocument* doc = document();
  std::vector<int> spaces;
  for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
    doc->documentLayout()->blockBoundingRect(b);  // lays the paragraph out
    const QTextLayout* layout = b.layout();
    if (!layout || layout->lineCount() <= kLinesPerParagraph) continue;
    const QString text = b.text();
    int lines = 0;
    for (int i = 0; i + 1 < layout->lineCount(); ++i) {
      if (++lines < kLinesPerParagraph) continue;
      const QTextLine line = layout->lineAt(i);
      const int end = line.textStart() + line.textLength() - 1;
      if (end < 1 || text.at(end) != u' ' || text.at(end - 1) != u';') continue;
      spaces.push_back(b.position() + end);
      lines = 0;
    }
  }
  if (spaces.empty()) return;
  // The space ends its line, so the line looks the same ended by a break.
  const bool was = Modified();
  const int mark = doc->availableUndoSteps();
  movingBreaks_ = true;
  QTextCursor c(doc);
  c.joinPreviousEditBlock();
  for (auto at = spaces.rbegin(); at != spaces.rend(); ++at) {
    c.setPosition(*at);
    c.setPosition(*at + 1, QTextCursor::KeepAnchor);
    QTextBlockFormat f = c.blockFormat();
    f.setProperty(kJoinedBreak, true);
    c.insertBlock(f, c.charFormat());
  }
  c.endEditBlock();
  movingBreaks_ = false;
  movedBreaks(mark);
  SetModified(was);
}

void CAddressEdit::movedBreaks(int mark) {
  const int now = document()->availableUndoSteps();
  if (now == mark) return;
  // The moves took the place of what was to redo, and joined the last step:
  // what is noted of a step ending there holds after them.
  dropStepsAfter(mark);
  if (!typedRuns_.empty() && typedRuns_.back().second == mark) typedRuns_.back().second = now;
  if (!carets_.empty() && carets_.back().first == mark) carets_.back().first = now;
}

void CAddressEdit::dropStepsAfter(int mark) {
  while (!typedRuns_.empty() && typedRuns_.back().second > mark) typedRuns_.pop_back();
  while (!carets_.empty() && carets_.back().first > mark) carets_.pop_back();
}

int CAddressEdit::rejoinUnwrappedBreaks(int from, int to, const std::function<bool(const QTextBlock&)>& later) {
  QTextDocument* doc = document();
  const bool was = Modified();
  const int mark = doc->availableUndoSteps();
  int joinedFrom = INT_MAX;
  int joinedTo = -1;
  int left = -1;
  movingBreaks_ = true;
  for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
    if (b.position() > from && later(b)) {
      left = b.position();
      break;
    }
    const bool wraps = !joinedBreak(b) || b == doc->begin() || breakStillWraps(b);
    if (!wraps) {
      // The space again, plain as the separator it belongs to; the two
      // paragraphs are now one and laid out as such.
      const int at = b.position() - 1;
      QTextCursor c(doc);
      c.joinPreviousEditBlock();
      c.setPosition(at);
      c.setPosition(at + 1, QTextCursor::KeepAnchor);
      c.insertText(QStringLiteral(" "), QTextCharFormat());
      c.endEditBlock();
      b = doc->findBlock(at);
      joinedFrom = std::min(joinedFrom, at);
      joinedTo = std::max(joinedTo, at);
    }
    if (wraps && b.position() > to) break;
  }
  movingBreaks_ = false;
  movedBreaks(mark);
  SetModified(was);
  // Only the paragraphs that grew can have grown too long.
  if (joinedTo >= 0) breakLongParagraphs(joinedFrom, joinedTo);
  return left;
}

std::pair<int, int> CAddressEdit::shownRange() const {
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  const int y = verticalScrollBar()->value();
  return {layout->hitTest(QPointF(0, y), Qt::FuzzyHit),
          layout->hitTest(QPointF(viewport()->width(), y + viewport()->height()), Qt::FuzzyHit)};
}

void CAddressEdit::checkLater(int from, int to) {
  pendingFrom_ = pendingFrom_ < 0 ? from : std::min(pendingFrom_, from);
  pendingTo_ = std::max(pendingTo_, std::max(from, to));
  pendingCheck_.start();
}

void CAddressEdit::rejoinNowAndLater(int from, int to) {
  if (document()->blockCount() < 2 || !isVisible()) return;
  // What shows now is put right now; what lies below the field's bottom
  // follows a few paragraphs at a time while the user is idle.
  const int shownTo = shownRange().second;
  if (from > shownTo) {
    checkLater(from, to);
    return;
  }
  const int now = std::min(to, shownTo);
  if (to > now) checkLater(now, to);
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  const qreal bottom = verticalScrollBar()->value() + viewport()->height();
  const int left = rejoinUnwrappedBreaks(from, now, [&](const QTextBlock& b) {
    return b.position() > now && layout->blockBoundingRect(b).top() > bottom;
  });
  if (left >= 0) checkLater(left, now);
}

void CAddressEdit::rejoinPending() {
  if (pendingFrom_ < 0) return;
  const int from = pendingFrom_;
  const int to = pendingTo_;
  pendingFrom_ = pendingTo_ = -1;
  int looked = 0;
  const int left = rejoinUnwrappedBreaks(from, to, [&](const QTextBlock&) { return ++looked > 2; });
  if (left >= 0) checkLater(left, to);
}

void CAddressEdit::rejoinAfterEdit(bool userEdit) {
  if (changedTo_ < 0) return;
  const int from = changedFrom_;
  const int to = changedTo_;
  changedFrom_ = INT_MAX;
  changedTo_ = -1;
  const int caret = textCursor().position();
  rejoinNowAndLater(from, to);
  if (!userEdit) return;
  // A redo of the step leaves the caret at its last move: it goes back here.
  const int mark = document()->availableUndoSteps();
  dropStepsAfter(mark);
  if (!carets_.empty() && carets_.back().first == mark) carets_.back().second = caret;
  else carets_.emplace_back(mark, caret);
}

void CAddressEdit::inputMethodEvent(QInputMethodEvent* e) {
  QTextEdit::inputMethodEvent(e);
  rejoinAfterEdit();
}

void CAddressEdit::resizeEvent(QResizeEvent* e) {
  QTextEdit::resizeEvent(e);
  const int width = viewport()->width();
  if (width == laidOutWidth_) return;
  laidOutWidth_ = width;
  // Every break may wrap otherwise now: those in view at once, the rest
  // from the event loop.
  if (document()->blockCount() < 2 || !isVisible()) return;
  const auto [shownFrom, shownTo] = shownRange();
  checkLater(0, Length());
  rejoinNowAndLater(shownFrom, shownTo);
}

void CAddressEdit::dropEvent(QDropEvent* e) {
  QTextEdit::dropEvent(e);
  // A move within the field takes the text from where it was after the
  // drop went in: that change is checked too.
  rejoinAfterEdit();
}

QMimeData* CAddressEdit::createMimeDataFromSelection() const {
  // The plain text as the field reads it, alone: the field takes no rich
  // text, and a richer format would hold each marked break as a paragraph.
  auto* data = new QMimeData;
  const QTextCursor c = textCursor();
  data->setText(plainText().mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
  return data;
}

// Line ends the user makes, by a Return or in pasted or dropped text, are
// breaks of their own: the new paragraph never takes the mark of the one it
// splits.
void CAddressEdit::insertLines(const QString& text) {
  QTextCursor c = textCursor();
  c.beginEditBlock();
  c.removeSelectedText();
  // Every line end the document knows, each one break.
  QString ends = text;
  ends.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(u'\r', u'\n')
      .replace(QChar::ParagraphSeparator, u'\n');
  const QStringList lines = ends.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      QTextBlockFormat f = c.blockFormat();
      f.clearProperty(kJoinedBreak);
      c.insertBlock(f, c.charFormat());
    }
    if (!lines[i].isEmpty()) c.insertText(lines[i]);
  }
  c.endEditBlock();
  setTextCursor(c);
  ensureCursorVisible();
  rejoinAfterEdit();
}

void CAddressEdit::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText()) insertLines(source->text());
}

// The field's own moves of its breaks join the step of the edit they follow,
// so that each undo or redo takes what the user did with its breaks.  Those
// moves end the toolkit's merging of typed characters into one step, so a
// typed run goes back and forth as one, as in a field without breaks.  The
// breaks are checked again afterwards: they may have been laid out for
// another width.
void CAddressEdit::undoEdit() {
  QTextDocument* doc = document();
  const int mark = doc->availableUndoSteps();
  const auto run =
      std::find_if(typedRuns_.rbegin(), typedRuns_.rend(), [&](const auto& r) { return r.second == mark; });
  const int until = run != typedRuns_.rend() ? run->first : mark - 1;
  for (int was = mark; doc->isUndoAvailable() && was > until; was = doc->availableUndoSteps()) {
    undo();
    if (doc->availableUndoSteps() >= was) break;
  }
  rejoinAfterEdit(false);
}

void CAddressEdit::redoEdit() {
  QTextDocument* doc = document();
  const int mark = doc->availableUndoSteps();
  const auto run = std::find_if(typedRuns_.rbegin(), typedRuns_.rend(), [&](const auto& r) { return r.first == mark; });
  const int until = run != typedRuns_.rend() ? run->second : mark + 1;
  for (int was = mark; doc->isRedoAvailable() && was < until; was = doc->availableUndoSteps()) {
    redo();
    if (doc->availableUndoSteps() <= was) break;
  }
  const int at = doc->availableUndoSteps();
  const auto caret = std::find_if(carets_.rbegin(), carets_.rend(), [&](const auto& c) { return c.first == at; });
  if (caret != carets_.rend() && caret->second <= Length()) {
    QTextCursor c = textCursor();
    c.setPosition(caret->second);
    setTextCursor(c);
  }
  rejoinAfterEdit(false);
}

bool CAddressEdit::Modified() const { return document()->isModified(); }
void CAddressEdit::SetModified(bool on) { document()->setModified(on); }

int CAddressEdit::selectionStart() const { return textCursor().selectionStart(); }

void CAddressEdit::hideSelection() {
  QTextCursor c = textCursor();
  c.setPosition(c.selectionStart());
  setTextCursor(c);
}

void CAddressEdit::ClearField() {
  const bool was = Modified();
  typedRuns_.clear();
  carets_.clear();
  clear();
  SetModified(was);
}

void CAddressEdit::AppendText(const std::string& text, bool underlined) {
  const bool was = Modified();
  QTextCharFormat f;
  f.setFontUnderline(underlined);
  if (batches_ > 0) {
    // The caret goes to the end once, when the batch ends: placed after
    // each piece it would lay the whole field out again.
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(QString::fromStdString(text), f);
    batchFormat_ = f;
    batchAppended_ = true;
    SetModified(was);
    return;
  }
  hideSelection();
  QTextCursor c = textCursor();
  c.movePosition(QTextCursor::End);
  c.setCharFormat(f);
  c.insertText(QString::fromStdString(text), f);
  setTextCursor(c);
  setCurrentCharFormat(f);
  SetModified(was);
}

int32_t CAddressEdit::Length() const { return static_cast<int32_t>(document()->characterCount()) - 1; }

CAddressEdit::AppendBatch::AppendBatch(CAddressEdit& field) : field_(field), cursor_(field.document()) {
  if (field_.batches_++ == 0) {
    // The caret waits at the start, where the appends do not move it.
    field_.batchAppended_ = false;
    field_.batchModified_ = field_.Modified();
    QTextCursor start = field_.textCursor();
    start.setPosition(0);
    field_.setTextCursor(start);
  }
  cursor_.beginEditBlock();
}

CAddressEdit::AppendBatch::~AppendBatch() {
  cursor_.endEditBlock();
  if (--field_.batches_ > 0) return;
  // Appends leave the field's modified mark as it was; the batch's changes
  // reach the document only now.
  field_.SetModified(field_.batchModified_);
  if (!field_.batchAppended_) return;
  QTextCursor end = field_.textCursor();
  end.movePosition(QTextCursor::End);
  field_.setTextCursor(end);
  field_.setCurrentCharFormat(field_.batchFormat_);
  // The field was written: its long paragraphs are broken anew.
  field_.changedFrom_ = INT_MAX;
  field_.changedTo_ = -1;
  field_.pendingFrom_ = field_.pendingTo_ = -1;
  field_.breakLongParagraphs();
}

void CAddressEdit::SyncEntries() {
  ReconcileRecipients(entries_, Text());
  ClearField();
  const AppendBatch batch(*this);
  bool firstWritten = true;
  for (RecipientEntry& e : entries_) {
    const std::string shown = GetRecipientDisplayText(e);
    if (shown.empty()) continue;
    if (!e.resolved && LooksLikeEmailAddress(shown)) e.resolved = 1;
    if (!firstWritten) AppendText("; ", false);
    AppendText(shown, e.resolved != 0);
    firstWritten = false;
  }
}

void CAddressEdit::CheckNames() {
  const std::string text = Text();
  ClearField();
  ReconcileRecipients(entries_, text);
  if (service_) service_->BeginResolve();
  std::vector<std::string> failedNames;
  // The names as they are written back, and whether each resolved: the
  // field is written once all are resolved, since resolving may ask.
  std::vector<std::pair<std::string, bool>> written;
  for (size_t i = 0; i < entries_.size(); ++i) {
    RecipientEntry& e = entries_[i];
    std::string shown = GetRecipientDisplayText(e);
    if (shown.empty()) continue;
    bool ok = e.resolved != 0;
    if (!ok && LooksLikeEmailAddress(shown)) ok = true;
    if (!ok && e.kind != kKindAutoDial && e.addr && service_) {
      std::string typed = shown;
      if (service_->ResolveAlias(typed, *e.addr)) {
        e.kind = e.addr->GetAddrType();
        ok = true;
      }
    }
    // A name that does not resolve stays as typed, not marked, for the
    // user to correct.
    if (!ok) failedNames.push_back(shown);
    else e.resolved = 1;
    written.emplace_back(std::move(shown), ok);
  }
  {
    const AppendBatch batch(*this);
    for (size_t i = 0; i < written.size(); ++i) {
      if (i > 0) AppendText("; ", false);
      AppendText(written[i].first, written[i].second);
    }
  }
  SetModified(false);
  int32_t start = 0;
  for (RecipientEntry& e : entries_) {
    const int32_t length = FieldLength(GetRecipientDisplayText(e));
    e.first = start;
    e.last = start + length - 1;
    start = e.last + 3;
  }
  if (!failedNames.empty()) {
    plat::ui::messageBox(this, CVornMapi::UnresolvedRecipientsText(failedNames), "Telvora", plat::ui::mb::Ok);
  }
  hideSelection();
  if (service_) service_->EndResolve();
}

void CAddressEdit::ShowProperties() {
  const int i = FindEntryAt(entries_, selectionStart());
  if (i < 0 || !entries_[static_cast<size_t>(i)].resolved) return;
  RecipientEntry& e = entries_[static_cast<size_t>(i)];
  if (e.kind == kKindAutoDial) {
    if (e.autoDial && autoDialHook()) autoDialHook()(*e.autoDial);
  } else if (e.addr && service_) {
    service_->ShowVornAddrProperty(e.addr.get());
  }
}

void CAddressEdit::SelectEntryAtCaret() {
  const int i = FindEntryAt(entries_, selectionStart());
  if (i < 0) return;
  const RecipientEntry& e = entries_[static_cast<size_t>(i)];
  if (e.first == e.last) return;
  QTextCursor c = textCursor();
  c.setPosition(e.first);
  c.setPosition(e.last + 1, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

std::vector<plat::ui::MenuItem> CAddressEdit::ContextMenuItems() const {
  const bool hasSelection = textCursor().hasSelection();
  bool properties = false;
  if (!toPlainText().isEmpty() && !Modified()) {
    const int i = FindEntryAt(entries_, selectionStart());
    properties = i >= 0 && entries_[static_cast<size_t>(i)].resolved;
  }
  return {
      {cmd::kCheckNames, "Check &Names", true},
      {cmd::kProperties, "Propert&ies...", properties},
      {0, "", true},
      {cmd::kCut, "Cu&t", hasSelection},
      {cmd::kCopy, "&Copy", hasSelection},
      {cmd::kPaste, "&Paste", canPaste()},
      {cmd::kClear, "Cle&ar", hasSelection},
      {0, "", true},
      {cmd::kSelectAll, "Select A&ll", true},
  };
}

void CAddressEdit::RunCommand(int command) {
  switch (command) {
    case cmd::kCheckNames: CheckNames(); break;
    case cmd::kProperties: ShowProperties(); break;
    case cmd::kCut: cut(); break;
    case cmd::kCopy: copy(); break;
    case cmd::kPaste: paste(); break;
    case cmd::kClear: textCursor().removeSelectedText(); break;
    case cmd::kSelectAll: selectAll(); break;
    default: break;
  }
  rejoinAfterEdit();
}

void CAddressEdit::keyPressEvent(QKeyEvent* e) {
  const QString typed = e->text();
  const bool character = !typed.isEmpty() && typed.at(0).isPrint() &&
                         !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (character) {
    // A typed character goes in at the start of the selection, which stays.
    QTextCursor c = textCursor();
    c.setPosition(c.selectionStart());
    QTextCharFormat f = c.charFormat();
    if (f.fontUnderline()) {
      f.setFontUnderline(false);
      c.setCharFormat(f);
    }
    setTextCursor(c);
    setCurrentCharFormat(f);
    typeCharacter(e, c.position(), f);
    return;
  }
  if (e->matches(QKeySequence::Undo)) {
    undoEdit();
  } else if (e->matches(QKeySequence::Redo)) {
    redoEdit();
  } else if (e->matches(QKeySequence::InsertParagraphSeparator)) {
    insertLines(QStringLiteral("\n"));
  } else {
    QTextEdit::keyPressEvent(e);
    rejoinAfterEdit();
  }
}

void CAddressEdit::typeCharacter(QKeyEvent* e, int at, const QTextCharFormat& format) {
  // The toolkit merges a character typed where the last one went, in its
  // format and with no other step between, into that one's step.
  const int mark = document()->availableUndoSteps();
  dropStepsAfter(mark);
  const bool goesOn =
      !typedRuns_.empty() && typedRuns_.back().second == mark && typedAt_ == at && typedFormat_ == format;
  QTextEdit::keyPressEvent(e);
  rejoinAfterEdit();
  if (textCursor().position() == at) return;  // nothing went in
  // The same mark after: the toolkit merged it into the last step.
  const int after = document()->availableUndoSteps();
  if (after != mark) {
    if (goesOn) typedRuns_.back().second = after;
    else typedRuns_.emplace_back(mark, after);
  }
  typedAt_ = textCursor().position();
  typedFormat_ = format;
}

void CAddressEdit::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    const int command = plat::ui::trackPopupMenu(this, ContextMenuItems(), e->globalPosition().toPoint());
    if (command) RunCommand(command);
    return;
  }
  QTextEdit::mousePressEvent(e);
}

// The right press shows the field's own menu; the menu event the window
// system sends after that press would show the toolkit's menu too, whose
// Undo could take back what the field's command just wrote.
void CAddressEdit::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void CAddressEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  QTextEdit::mouseDoubleClickEvent(e);
  plat::message::postMessage(hwnd_, kSelectEntryMessage, 0, 0);
  if (!Modified()) ShowProperties();
}

}  // namespace telvora
