#pragma once
// What the book's dialogs share: the image list, the boxes and the rows of
// single addresses.
#include <vornaddrbook/VornAddr.h>

#include <QPixmap>

#include <cstddef>
#include <string>
#include <vector>

class CCJListCtrl;
class QLineEdit;
class QWidget;

namespace vornaddrbook::dlg {

// The two 27 x 15 images of the lists: 0 a single address, 1 a list.
std::vector<QPixmap> addressImages();
// The image of an entry's kind.
inline int imageOf(const CVornAddr& a) { return a.GetAddrType() == ADDRTYPE_PDL ? 1 : 0; }

// Boxes under the program's name: a warning box (warning icon, OK) and a
// plain one (OK, no icon); the answer of a box with other buttons.
void warningBox(QWidget* owner, const std::string& text);
void plainBox(QWidget* owner, const std::string& text);
int askBox(QWidget* owner, const std::string& text, unsigned style);

// "%s %s %s" of a telephone fax's country code, area code and local number.
std::string phoneColumn(const G3ADDR& g3);
// The second column of a single address: its phone column or its e-mail
// address; false for anything else.
bool secondColumn(const CVornAddr& a, std::string& out);

// Case-insensitive equality of two UTF-8 texts.
bool sameText(const std::string& a, const std::string& b);

// Shows an address read-only without an owner book: a single address in
// the property dialog, a list in the list dialog; nothing for other kinds.
void showReadOnly(const CVornAddr* entry);

// Removes the selected rows of a list from the bottom up, each with the
// entry its item data names, which is taken out of `entries` and deleted;
// the list then has the focus and its selection mark's row is selected and
// focused.
void removeSelectedRows(CCJListCtrl& list, std::vector<CVornAddr*>& entries);

// Report-list set-up the dialogs share: full-row selection and the images.
void prepareList(CCJListCtrl& list, unsigned style);

// Lets the edit take no text that a record field of `bytes` bytes cannot
// hold (in UTF-8, or in the book's legacy code page): a limit in characters
// would let non-Latin text past its field, to be cut when the book is
// written.  A pasted text too long is cut to the field at a whole
// character instead of refused whole.
void limitBytes(QLineEdit* edit, size_t bytes);

}  // namespace vornaddrbook::dlg
