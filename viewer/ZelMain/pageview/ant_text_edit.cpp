// The in-place annotation text editor.
#include "ant_text_edit.h"

#include <plat/message.h>
#include <plat/ui/window_handle.h>
#include <zelmain/messages.h>

#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>

#include "ant_editor.h"

namespace zelmain {

namespace {

// The sign of the height is ignored, so -16 and 16 both give 16 pixels, and 0 leaves Qt's default
// size. Weights from 600 up become bold: 700 does, 500 does not.
QFont qfontOf(const LOGFONTA& lf) {
  QFont f(QString::fromLatin1(lf.lfFaceName));
  const int px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  if (px > 0) f.setPixelSize(px);
  f.setBold(lf.lfWeight >= 600);
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  return f;
}

}  // namespace

CZelAntTextEdit::CZelAntTextEdit(CZelAntEditor* owner) : owner_(owner) {}

CZelAntTextEdit::~CZelAntTextEdit() {
  // Set before the message goes out, so an End() reached while the frame handles it does nothing.
  closing_ = true;
  TellFrame(0);
}

int CZelAntTextEdit::Create(int32_t kind, const RECT& r, QWidget* parent) {
  kind_ = kind;
  if (!parent) return 0;
  setParent(parent);
  hide();
  setObjectName("ZelAntTextEdit");
  setFrameShape(QFrame::Box);
  setGeometry(r.left, r.top, std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
  document()->setDocumentMargin(1);
  // Kind 12 is the single-line form: it does not wrap, has no scroll bars and widens with its
  // text.
  if (kind == 12) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    changed_ = true;
    if (kind_ == 12) FitWidth();
  });
  // TellFrame() finds the frame through parent_, so this has to be set before the opening is
  // announced.
  parent_ = parent;
  TellFrame(1);
  return 1;
}

void CZelAntTextEdit::TellFrame(int64_t state) const {
  if (!parent_) return;
  if (const plat::message::HWND frame = plat::ui::handleOf(parent_->window()))
    plat::message::sendMessage(frame, zelmsg::TextEditState, 0, state);
}

void CZelAntTextEdit::SetEditFont(const LOGFONTA& font) { setFont(qfontOf(font)); }

void CZelAntTextEdit::SetText(const std::string& text) {
  // Blocking signals keeps text set by the program from counting as a user's change. The
  // textChanged handler is then skipped too, hence the explicit FitWidth() below.
  const bool was = blockSignals(true);
  setPlainText(QString::fromUtf8(text.c_str()));
  blockSignals(was);
  if (kind_ == 12) FitWidth();
}

std::string CZelAntTextEdit::Text() const {
  return toPlainText().toUtf8().toStdString();
}

void CZelAntTextEdit::ShowAndFocus() {
  show();
  raise();
  setFocus(Qt::OtherFocusReason);
}

void CZelAntTextEdit::FitTo(const RECT& r) {
  // Only the position follows the rectangle; the width of this kind belongs to FitWidth().
  if (kind_ == 12) return move(r.left, r.top);
  const QRect want(r.left, r.top, std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
  if (geometry() != want) setGeometry(want);
}

void CZelAntTextEdit::FitWidth() {
  const int w = QFontMetrics(font()).horizontalAdvance(toPlainText()) + 6;
  if (width() != w) resize(w, height());
}

// The flag comes first because hiding a focused editor takes its focus, and focusOutEvent would
// otherwise commit. Deletion is deferred since this can run inside one of the editor's own event
// handlers.
void CZelAntTextEdit::Close() {
  closing_ = true;
  owner_ = nullptr;
  hide();
  deleteLater();
}

void CZelAntTextEdit::End(int action) {
  if (closing_) return;
  TellFrame(0);
  // The owner may close this editor during the call, so nothing is touched after it.
  if (CZelAntEditor* owner = owner_) owner->EditText(action);
}

void CZelAntTextEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return End(2);
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && kind_ == 12) return End(1);
  // Other kinds take Enter as a line break, whatever modifiers are held.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return insertPlainText("\n");
  QPlainTextEdit::keyPressEvent(e);
}

// Losing focus commits; after Close() the flag makes End() return at once.
void CZelAntTextEdit::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  End(1);
}

}  // namespace zelmain
