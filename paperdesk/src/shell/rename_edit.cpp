/*
 * Edits a name in place and reports the outcome to its owner through the sink. Enter checks the
 * text and sends kAccept if it passes; Escape or losing the focus sends kCancel. The field neither
 * renames anything nor closes itself, which is left to the sink.
 */
#include <paperdesk/rename_edit.h>

#include <paperdesk/app.h>
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>

#include <QKeyEvent>


namespace paperdesk {

CRenameEdit::CRenameEdit() {
  CPaperdeskApp::GetConfigString("Document Information", "RenameErrorMessage",
                                 "The following character cannot be used for a document name.", refusalMessage_,
                                 CPaperdeskApp::current().GetConfigFilePath());
}

CRenameEdit::~CRenameEdit() = default;

bool CRenameEdit::Create(const QRect& rect, QWidget* parent, int id, CommandSink sink) {
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  sink_ = std::move(sink);
  hide();
  return true;
}

// Returns the first match in the order of kRefused, not of the name, or 0 when there is none.
char CRenameEdit::refusedCharacter(const std::string& name) {
  // Texts are UTF-8, where no byte of a multi-byte character is ASCII, so
  // a byte search finds only real characters.
  for (const char* c = kRefused; *c; ++c)
    if (name.find(*c) != std::string::npos) return *c;
  return 0;
}

void CRenameEdit::notify(uint16_t code) {
  // The id fills the low 16 bits and the code the high ones: id 5 with code 2 gives 0x00020005.
  if (sink_) sink_(uint32_t(uint16_t(id_)) | uint32_t(code) << 16, 0);
}

void CRenameEdit::accept() {
  const std::string name = text().toStdString();
  if (name.empty()) {
    plat::ui::messageBeep();
    return;
  }
  if (!refusedCharacter(name)) {
    notify(kAccept);
    return;
  }
  // The message box takes the focus away; while this is 0, focusOutEvent does not report that as a
  // cancel. It returns to 1 only once the focus is back.
  nameOk_ = 0;
  std::string list;
  for (const char* c = kRefused; *c; ++c) {
    if (!list.empty()) list += ' ';
    list += *c;
  }
  plat::ui::messageBox(this, refusalMessage_ + "\n" + list, CPaperdeskApp::current().settings().caption,
                       plat::ui::mb::Ok | plat::ui::mb::IconError);
  setFocus();
  selectAll();
  nameOk_ = 1;
}

void CRenameEdit::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    case Qt::Key_Escape: notify(kCancel); return;
    default: QLineEdit::keyPressEvent(e);
  }
}

void CRenameEdit::keyReleaseEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape: notify(kCancel); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: return;
    default: QLineEdit::keyReleaseEvent(e);
  }
}

void CRenameEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (parentWidget() && nameOk_ == 1) notify(kCancel);
}

}  // namespace paperdesk
