// Texts, placement and sizing of the viewer's dialogs.
#include "zel_dialog.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>

#include "dialog_texts.h"
#include "gui_font.h"

namespace zelmain {

std::string CZelDialogTexts::Text(std::string_view key) const { return DialogText(section_, key); }

// A field is looked up while its label is handled, so it has to exist before this call for the
// buddy link to be made.
void CZelDialogTexts::SetTexts(std::initializer_list<ItemText> items) {
  for (const ItemText& i : items) {
    form_.SetDlgItemText(i.id, Text(i.key));
    if (auto* label = form_.GetDlgItem<QLabel>(i.id)) {
      label->setWordWrap(false);
      if (i.field) label->setBuddy(form_.GetDlgItem(i.field));
    }
  }
}

Extent CZelDialogTexts::TextExtent(int id, const char* text) const {
  return GetTextExtent(form_.GetDlgItem(id), text);
}

void CZelDialogTexts::Place(int id, int x, int y, int cx, int cy) { Place(form_.GetDlgItem(id), x, y, cx, cy); }

// Wrapping is only ever turned off here: with a 16-pixel line, a height of 31 turns it off and 32
// leaves it as it was.
void CZelDialogTexts::Place(QWidget* control, int x, int y, int cx, int cy) {
  if (!control) return;
  // A label placed a line high keeps to that line.
  if (auto* label = qobject_cast<QLabel*>(control); label && cy < 2 * label->fontMetrics().height())
    label->setWordWrap(false);
  // A layout subtraction that goes below zero, say 120 - 130, gives an empty size instead of an
  // invalid rectangle.
  form_.placeItem(control, QRect(x, y, std::max(cx, 0), std::max(cy, 0)));
}

// With rows of 20 and a dropped height of 128, (128 - 8) / 20 - 1 shows 5 rows; at least one row
// remains and a row height of 0 cannot divide.
void CZelDialogTexts::PlaceCombo(int id, int x, int y, int cx, int rowHeight, int droppedHeight) {
  auto* combo = form_.GetDlgItem<QComboBox>(id);
  if (!combo) return;
  SetComboItemHeight(combo, rowHeight);
  // The dropped height holds the field, the rows and 8 pixels of frame.
  combo->setMaxVisibleItems(std::max(1, (droppedHeight - 8) / std::max(rowHeight, 1) - 1));
  Place(combo, x, y, cx, rowHeight);
}

// Every control of a dialog shows its text in the font the layout measures.
CZelDialog::CZelDialog(int section, QWidget* parent) : Dialog(parent), CZelDialogTexts(*this, section) {
  setFont(DefaultGuiFont());
}

CZelDialog::CZelDialog(int section, const plat::ui::DialogTemplate& t, QWidget* parent)
    : Dialog(t, parent), CZelDialogTexts(*this, section) {
  setFont(DefaultGuiFont());
}

void CZelDialog::SetCaptionText() { setWindowTitle(QString::fromStdString(Text("Caption"))); }

// Fixing the size also stops the user from resizing the dialog.
void CZelDialog::SetClientSize(int width, int height) { setFixedSize(std::max(width, 1), std::max(height, 1)); }

// The target is the corner of the window's client area, below any caption; null leaves the dialog
// where it is.
void CZelDialog::MoveToTopLeftOf(const QWidget* window) {
  if (window) move(window->mapToGlobal(QPoint(0, 0)));
}

// Pages do not derive from CZelDialog, so they set the font themselves.
CZelChildDialog::CZelChildDialog(int section, QWidget* parent)
    : ChildDialog(parent), CZelDialogTexts(*this, section) {
  setFont(DefaultGuiFont());
}

CZelChildDialog::CZelChildDialog(int section, const plat::ui::DialogTemplate& t, QWidget* parent)
    : ChildDialog(t, parent), CZelDialogTexts(*this, section) {
  setFont(DefaultGuiFont());
}

}  // namespace zelmain
