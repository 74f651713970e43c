// The recipient field.
#include <telvora/AddressEdit.h>

#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>
#include <vornmapi/VornMapi.h>

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>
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

// Breaks made by the user (a Return, a pasted line end) are breaks, also
// where the paragraph they split starts with a joined one.
void unmarkBreaksAfter(QTextDocument* doc, int from, int to) {
  for (QTextBlock b = doc->findBlock(from).next(); b.isValid() && b.position() <= to; b = b.next()) {
    if (!joinedBreak(b)) continue;
    QTextCursor c(b);
    QTextBlockFormat f = b.blockFormat();
    f.clearProperty(kJoinedBreak);
    c.joinPreviousEditBlock();
    c.setBlockFormat(f);
    c.endEditBlock();
  }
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
}

CAddressEdit::~CAddressEdit() { plat::ui::detachWindowHandle(this); }

QString CAddressEdit::plainText() const {
  QString text = toPlainText();
  for (QTextBlock b = document()->begin().next(); b.isValid(); b = b.next())
    if (joinedBreak(b)) text[b.position() - 1] = u' ';
  return text;
}

std::string CAddressEdit::Text() const { return plainText().toStdString(); }

void CAddressEdit::breakLongParagraphs() {
  // Where the lines wrap depends on the field's width, known once shown.
  if (!isVisible()) return;
  QTextDocument* doc = document();
  std::vector<int> spaces;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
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
  SetModified(was);
}

QMimeData* CAddressEdit::createMimeDataFromSelection() const {
  // The control's data fills its formats when read, plain text included,
  // so they are copied into data of our own with the text as the field reads.
  const std::unique_ptr<QMimeData> made(QTextEdit::createMimeDataFromSelection());
  auto* data = new QMimeData;
  if (made)
    for (const QString& format : made->formats()) data->setData(format, made->data(format));
  const QTextCursor c = textCursor();
  data->setText(plainText().mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
  return data;
}

void CAddressEdit::insertFromMimeData(const QMimeData* source) {
  const int from = textCursor().selectionStart();
  QTextEdit::insertFromMimeData(source);
  unmarkBreaksAfter(document(), from, textCursor().position());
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
    std::string message = "Failed to resolve following addresses:\n";
    for (size_t i = 0; i < failedNames.size(); ++i) message += (i ? ", " : "") + failedNames[i];
    plat::ui::messageBox(this, message, "Telvora", plat::ui::mb::Ok);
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
  }
  const int from = textCursor().selectionStart();
  QTextEdit::keyPressEvent(e);
  if (e->matches(QKeySequence::InsertParagraphSeparator)) unmarkBreaksAfter(document(), from, textCursor().position());
}

void CAddressEdit::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    const int command = plat::ui::trackPopupMenu(this, ContextMenuItems(), e->globalPosition().toPoint());
    if (command) RunCommand(command);
    return;
  }
  QTextEdit::mousePressEvent(e);
}

void CAddressEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  QTextEdit::mouseDoubleClickEvent(e);
  plat::message::postMessage(hwnd_, kSelectEntryMessage, 0, 0);
  if (!Modified()) ShowProperties();
}

}  // namespace telvora
