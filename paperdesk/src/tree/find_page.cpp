// What the three Find pages share: the character cell, placing controls
// in pixels in the GUI font, the Find button and the sheet's caption.
#include <paperdesk/app.h>
#include <plat/ui/message_box.h>

#include <QAbstractButton>

#include "doc_find_dlg.h"
#include "find_pages.h"

namespace paperdesk {

CFindPage::CFindPage(CDocFindDlg& sheet) : ActivePropertyPage(QString()), sheet_(sheet) {}

int CFindPage::SetCharCell(const CharCell& cell) {
  if (cell_.width != 0 || cell_.height != 0) return 0;
  cell_ = cell;
  return 1;
}

int CFindPage::GetCharCell(CharCell& out) const {
  if (cell_.width <= 0 || cell_.height <= 0) return 0;
  out = cell_;
  return 1;
}

void CFindPage::measureCell() { cell_ = TextMeasure(guiFont()).cell(); }

QWidget* CFindPage::add(const plat::ui::DialogItem& item, const QRect& pixels) {
  QWidget* w = addItemAt(*this, item, pixels, qtFont(guiFont()));
  // The controls are made as the page first shows, after its children were shown.
  if (w && !(item.style & plat::ui::ws::Hidden)) w->show();
  return w;
}

void CFindPage::attachMnemonic(CMnemonicButton& button, int id) {
  button.SubclassDlgItem(GetDlgItem<QAbstractButton>(id), [this, id] {
    QMetaObject::invokeMethod(this, [this, id] { SendCommand(id, plat::ui::bn::Clicked); }, Qt::QueuedConnection);
  });
}

void CFindPage::enableFind(bool enable) { sheet_.EnableFindButton(enable); }

uint32_t CFindPage::majorVer() const { return sheet_.majorVer(); }

void CFindPage::inform(const std::string& text) {
  plat::ui::messageBox(this, text, sheet_.GetCaption(), plat::ui::mb::Ok | plat::ui::mb::IconInformation);
}

}  // namespace paperdesk
