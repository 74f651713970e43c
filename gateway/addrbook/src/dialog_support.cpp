/*
 * Gives the address dialogs their list images, message boxes, row texts and byte-limited edits. A
 * dialog prepares its list here, fills the second column from an entry, and stores the entry's
 * pointer as the row's item data. The removal code relies on that pointer to find the entry, drop
 * it from the dialog's vector and free it. The byte limit works through a validator that trims the
 * text as it is typed or pasted.
 */
#include "dialog_support.h"

#include <errno.h>
#include <plat/ui/message_box.h>
#include <vornaddrbook/AddrDialogs.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmfcx/CJListCtrl.h>

#include <QLineEdit>
#include <QPainter>
#include <QValidator>

#include <algorithm>

#include "book_codec.h"

namespace vornaddrbook::dlg {

namespace {

// A card with lines of text, drawn at `x`.
void drawCard(QPainter& p, int x, int y, const QColor& fill) {
  p.setPen(QColor(0, 0, 128));
  p.setBrush(fill);
  p.drawRect(x, y, 11, 8);
  p.drawLine(x + 2, y + 3, x + 8, y + 3);
  p.drawLine(x + 2, y + 5, x + 6, y + 5);
}

QPixmap image(bool list) {
  QPixmap pm(27, 15);
  pm.fill(Qt::white);
  {
    // The inner block ends the painter before the mask is set, since Qt refuses to set a mask on a
    // pixmap that is still being painted.
    QPainter p(&pm);
    if (list) {
      // The second card overlaps the first, offset by 4 in both directions: they span x 6 to 17
      // and 10 to 21, which stays inside the 27 x 15 image.
      drawCard(p, 6, 1, QColor(255, 255, 192));
      drawCard(p, 10, 5, QColor(255, 255, 192));
    } else {
      drawCard(p, 8, 3, QColor(192, 224, 255));
    }
  }
  // White is the transparent colour.
  pm.setMask(pm.createMaskFromColor(Qt::white));
  return pm;
}

void box(QWidget* owner, const std::string& text, unsigned style) {
  plat::ui::messageBox(owner, text, program_invocation_short_name, style);
}

}  // namespace

std::vector<QPixmap> addressImages() { return {image(false), image(true)}; }

void warningBox(QWidget* owner, const std::string& text) {
  box(owner, text, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}
void plainBox(QWidget* owner, const std::string& text) { box(owner, text, plat::ui::mb::Ok); }
int askBox(QWidget* owner, const std::string& text, unsigned style) {
  return plat::ui::messageBox(owner, text, program_invocation_short_name, style);
}

std::string phoneColumn(const G3ADDR& g3) { return g3.countryCode + " " + g3.areaCode + " " + g3.localPhone; }

bool secondColumn(const CVornAddr& a, std::string& out) {
  if (const G3ADDR* g3 = a.G3Value()) {
    out = phoneColumn(*g3);
    return true;
  }
  if (const IFAXADDR* ifax = a.IFaxValue()) {
    out = ifax->email;
    return true;
  }
  return false;
}

// The comparison goes through QString so that case is also ignored for letters outside ASCII,
// which a comparison of bytes would miss.
bool sameText(const std::string& a, const std::string& b) {
  return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

void showReadOnly(const CVornAddr* entry) {
  if (!entry) return;
  if (entry->GetAddrType() == ADDRTYPE_G3 || entry->GetAddrType() == ADDRTYPE_IFAX) {
    CAddrPropertyDlg d;
    d.ShowAddrDetails(entry, 0);
    d.DoModal();
  } else if (entry->GetAddrType() == ADDRTYPE_PDL) {
    CTelvoraDistListDlg d;
    d.ShowAddrDetails(entry, 0, 0);
    d.DoModal();
  }
}

void removeSelectedRows(CCJListCtrl& list, std::vector<CVornAddr*>& entries) {
  std::vector<int> rows = list.GetSelectedRows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // The item data must be a CVornAddr pointer from new. A list whose rows carry numbers, such as
    // the match list of CResolveNameDlg, must not be passed here.
    auto* entry = reinterpret_cast<CVornAddr*>(list.GetItemData(*it));
    auto found = std::find(entries.begin(), entries.end(), entry);
    if (found != entries.end()) entries.erase(found);
    delete entry;
    list.DeleteItem(*it);
  }
  list.setFocus();
  const int mark = list.GetSelectionMark();
  if (mark >= 0) list.SetItemState(mark, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void prepareList(CCJListCtrl& list, unsigned style) {
  list.ModifyStyle(0, style | LVS_SHOWSELALWAYS);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  list.SetImageList(addressImages());
}

namespace {

class FieldBytesValidator : public QValidator {
 public:
  // The legacy encoding is read once, when the validator is made, so the registry is not opened
  // again for each keystroke.
  FieldBytesValidator(size_t bytes, QObject* parent)
      : QValidator(parent), bytes_(bytes), legacy_(vornaddrbook::legacyEncoding()) {}
  // A text too long loses the characters before the cursor, the end of
  // what was just typed or pasted, until it fits: a paste is cut to the
  // field, a character typed into a full field is refused.
  State validate(QString& text, int& pos) const override {
    // A character takes a byte at least: whatever is over `bytes_` goes at once.
    const qsizetype over = text.size() - qsizetype(bytes_);
    // With 32 bytes, a text of 40 units and the cursor at its end, over is 8: units 32 to 39 go
    // and the cursor moves to 32. A cursor nearer the start than that is left to the loop below.
    if (over > 0 && pos >= over) {
      text.remove(pos - over, over);
      pos -= int(over);
      // The cut may have fallen inside a surrogate pair; the high half left alone before the
      // cursor goes too.
      if (pos > 0 && text[pos - 1].isHighSurrogate()) text.remove(--pos, 1);
    }
    // Text after the cursor is never cut. If the cursor reaches the start and the text still does
    // not fit, Invalid makes the edit refuse the change.
    while (!fits(text) && pos > 0) {
      int from = pos - 1;
      if (from > 0 && text[from].isLowSurrogate() && text[from - 1].isHighSurrogate()) --from;
      text.remove(from, pos - from);
      pos = from;
    }
    return fits(text) ? Acceptable : Invalid;
  }

 private:
  bool fits(const QString& text) const { return codec::fieldFits(text.toStdString(), bytes_, legacy_); }

  size_t bytes_;
  plat::text::Encoding legacy_;
};

}  // namespace

void limitBytes(QLineEdit* edit, size_t bytes) {
  if (!edit) return;
  // The edit does not own a validator it is given, so the edit is also made its parent and frees
  // it.
  edit->setValidator(new FieldBytesValidator(bytes, edit));
}

}  // namespace vornaddrbook::dlg
