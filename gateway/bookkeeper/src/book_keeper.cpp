/*
 * Runs the address book manager's window: the frame sends commands to the view, which edits one
 * book in memory and writes it out as a whole. A command goes through CMainFrame::run, which
 * refreshes the enable rules, refuses a greyed command, calls the view's handler and refreshes
 * again. The view owns the entries in book order, while the list rows hold bare pointers to them
 * and may be sorted differently. image_ is a by-value copy of the entries for the library and the
 * list dialog, so it has to be rebuilt before they use it. path_, modified_, readOnly_ and stamp_
 * describe the open book and must change together with it.
 */
#include <bookkeeper/book_keeper.h>

#include <plat/ui/about_box.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/theme_icons.h>
#include <vornaddrbook/AddrDialogs.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmfcx/ListCtrlPrint.h>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "old_book.h"

namespace bookkeeper {

namespace {

constexpr uint32_t kHelpContents = 0x0003;
constexpr const char* kBookFilter = "Telvora Address Book Files (*.tfb)|*.tfb|";

enum : int {
  IDC_CSV_LABEL = 1020,
  IDC_NEW_BOOK = 1119,
  IDC_CSV = 1118,
  IDC_BROWSE_CSV = 1122,
  IDC_BROWSE_BOOK = 1124,
  IDC_NEW_BOOK_LABEL = 1125,
};

int keeperBox(QWidget* parent, const std::string& text, unsigned style = plat::ui::mb::Ok) {
  return plat::ui::messageBox(parent, text, kAppTitle, style);
}

// The row images: an entry (0) and a distribution list (1), 27 pixels wide.
std::vector<QPixmap> keeperImages() {
  std::vector<QPixmap> images;
  for (int kind = 0; kind < 2; ++kind) {
    QPixmap p(27, 16);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(kind ? QColor(0, 128, 0) : QColor(0, 0, 160));
    g.drawRect(kind ? 2 : 7, 3, kind ? 22 : 12, 10);
    // The painter has to finish before the mask is set, as Qt does not allow changing a pixmap's
    // mask while it is being painted. The white background then turns transparent.
    g.end();
    p.setMask(p.createMaskFromColor(Qt::white));
    images.push_back(p);
  }
  return images;
}

// A book is read-only when its file has no write permission.
bool keeperReadOnly(const std::string& path) {
  uint8_t attributes = 0;
  return plat::file::attributes(path, attributes) == plat::file::Status::Ok && (attributes & plat::file::kAttrReadOnly);
}

plat::ui::FileDialog bookDialog(const char* caption) {
  plat::ui::FileDialog d;
  d.caption = caption;
  d.filter = kBookFilter;
  d.defaultExtension = "tfb";
  return d;
}

}  // namespace

// ---- CCsvTransferDlg ---------------------------------------------------------

CCsvTransferDlg::CCsvTransferDlg(QWidget* parent, const std::string& title, const std::string& openBook)
    : Dialog(parent), openBook_(openBook) {
  setWindowTitle(QString::fromStdString(title));
  // The title picks the mode. Only the exact text "CSV Import" gives an import, so rewording the
  // title in OnImport without this line would turn that dialog into an export.
  importing_ = title == "CSV Import";
  setDialogSize(227, 86);
  addItem({plat::ui::Ctl::LText, IDC_CSV_LABEL, "Save exported file as:", {5, 6, 163, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_CSV, "", {5, 18, 163, 13}});
  LimitText(IDC_CSV, 255);
  addItem({plat::ui::Ctl::PushButton, IDC_BROWSE_CSV, "B&rowse ...", {173, 17, 49, 14}});
  addItem({plat::ui::Ctl::LText, IDC_NEW_BOOK_LABEL, "Enter new Address Book file name:", {5, 35, 163, 12}});
  addItem({plat::ui::Ctl::EditText, IDC_NEW_BOOK, "", {5, 48, 163, 13}});
  LimitText(IDC_NEW_BOOK, 255);
  addItem({plat::ui::Ctl::PushButton, IDC_BROWSE_BOOK, "&Browse ...", {173, 47, 49, 14}});
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {130, 67, 43, 14}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {178, 67, 44, 14}});
  connect(GetDlgItem<QPushButton>(IDC_BROWSE_CSV), &QPushButton::clicked, this, [this] { OnBrowseCsv(); });
  connect(GetDlgItem<QPushButton>(IDC_BROWSE_BOOK), &QPushButton::clicked, this, [this] { OnBrowseBook(); });
  // Qt's textChanged fires for text set by code as well as for typing, so a path filled in by a
  // Browse button also re-evaluates OK.
  for (int id : {IDC_CSV, IDC_NEW_BOOK})
    connect(GetDlgItem<QLineEdit>(id), &QLineEdit::textChanged, this, [this] { updateOk(); });
}

bool CCsvTransferDlg::OnInitDialog() {
  if (importing_) {
    SetDlgItemText(IDC_CSV_LABEL, "Enter CSV file:");
    SetDlgItemText(plat::ui::IDOK, "Import");
  } else {
    SetDlgItemText(plat::ui::IDOK, "Export");
  }
  // The new book's label, field and button have a use only in an import. For an export they are
  // hidden and also disabled.
  for (int id : {IDC_NEW_BOOK, IDC_BROWSE_BOOK, IDC_NEW_BOOK_LABEL}) {
    ShowDlgItem(id, importing_);
    EnableDlgItem(id, importing_);
  }
  updateOk();
  return true;
}

// An export needs only the CSV name, an import both names. With "a.csv" entered and no book name,
// OK is enabled for an export and greyed for an import.
void CCsvTransferDlg::updateOk() {
  bool ok = !GetDlgItemText(IDC_CSV).empty() && (!importing_ || !GetDlgItemText(IDC_NEW_BOOK).empty());
  EnableDlgItem(plat::ui::IDOK, ok);
}

void CCsvTransferDlg::OnBrowseCsv() {
  plat::ui::FileDialog d;
  d.filter = "Comma Seperated Values (*.csv)|*.csv|";
  d.defaultExtension = "csv";
  d.caption = importing_ ? "Select CSV File" : "New CSV File";
  // An import picks a file to read, an export a file to write, hence the two different dialogs. A
  // cancelled one returns nothing and leaves the field as it was.
  auto path = importing_ ? plat::ui::openFileName(this, d) : plat::ui::saveFileName(this, d);
  if (path) SetDlgItemText(IDC_CSV, *path);
}

void CCsvTransferDlg::OnBrowseBook() {
  plat::ui::FileDialog d = bookDialog("Destination Address Book file");
  d.filter = "Telvora Address Book File (*.tfb)|*.tfb|";
  if (auto path = plat::ui::saveFileName(this, d)) SetDlgItemText(IDC_NEW_BOOK, *path);
}

// Closes the dialog only with usable names, so after IDOK csvPath() is not empty, and neither is
// newBookPath() for an import. The paths are copied out here because callers read them after the
// dialog has ended.
void CCsvTransferDlg::OnOK() {
  if (!IsDlgItemEnabled(plat::ui::IDOK)) return;
  csv_ = GetDlgItemText(IDC_CSV);
  newBook_ = GetDlgItemText(IDC_NEW_BOOK);
  // The import must not write over the book that is open in the window. Case is ignored, so
  // "Books.tfb" and "books.tfb" count as the same file; the dialog then stays up with the focus on
  // the book name.
  if (importing_ && !openBook_.empty() && plat::text::iequals(newBook_, openBook_)) {
    plat::ui::messageBox(this,
                         "The destination file " + newBook_ +
                             " is already opened by the\nTelvora Address Book Manager.\nPlease select another file.",
                         kAppTitle, plat::ui::mb::Ok | plat::ui::mb::IconError);
    GotoDlgCtrl(IDC_NEW_BOOK);
    return;
  }
  EndDialog(plat::ui::IDOK);
}

// ---- CBookKeeperView ---------------------------------------------------------

CBookKeeperView::CBookKeeperView(CMainFrame& frame) : frame_(frame) {
  auto& list = GetListCtrl();
  list.onDoubleClick = [this](int row) {
    if (row >= 0 && bookOpen()) frame_.run(ID_EDIT_ENTRY);
  };
  list.onRightClick = [this](int, const QPoint& global) {
    auto menu = buildPopup();
    // Each command in the pop-up carries its number as action data; exec returns null when the
    // menu is dismissed without a choice.
    if (QAction* chosen = menu->exec(global)) runCommand(chosen->data().toInt());
  };
  list.onKeyDown = [this](int vk, Qt::KeyboardModifiers mods) {
    // Delete counts only without modifiers. True marks the key as handled; other keys return
    // false.
    if (vk == plat::ui::vk::Delete && !mods) {
      frame_.run(ID_DELETE_ENTRY);
      return true;
    }
    return false;
  };
  list.onClick = [this](int) { frame_.updateCommands(); };
  connect(&list, &QTreeWidget::itemSelectionChanged, this, [this] { frame_.updateCommands(); });
}

CBookKeeperView::~CBookKeeperView() = default;

// The pop-up's delete has a number of its own, which neither the action map nor the switch in run
// knows. Without this translation it would end in the default case and do nothing.
void CBookKeeperView::runCommand(int command) { frame_.run(command == ID_POPUP_DELETE ? ID_DELETE_ENTRY : command); }

void CBookKeeperView::OnInitialUpdate() {
  SubclassHeader(true);
  auto& list = GetListCtrl();
  list.SetImageList(keeperImages());
  list.ModifyStyle(0, LVS_SHOWSELALWAYS);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The order of the columns fixes their indexes, 0 for the name to 4 for the phone number.
  // setRowTexts writes by these indexes and ascending_ has one flag for each, so a new column
  // means changing all three.
  list.AddColumn("Name", 100, LVCFMT_CENTER);
  list.AddColumn("Email Address", 150);
  list.AddColumn("Country Code", 120);
  list.AddColumn("Area Code", 100);
  list.AddColumn("Phone Number", 120);
  list.DeleteAllItems();
}

// The pointers are borrowed from entries_ and are good only until the entry is deleted or the book
// is cleared or reloaded.
std::vector<const CVornAddr*> CBookKeeperView::entries() const {
  std::vector<const CVornAddr*> out;
  for (const auto& e : entries_) out.push_back(e.get());
  return out;
}

int CBookKeeperView::askSave() {
  return keeperBox(this, "Do you want to save the changes?", plat::ui::mb::YesNoCancel | plat::ui::mb::IconWarning);
}

// Leaves no book open, since bookOpen() tests path_. modified_ and readOnly_ are not touched and
// the title is not redrawn: callers see to these themselves.
void CBookKeeperView::clearBook() {
  image_.clear();
  GetListCtrl().DeleteAllItems();
  entries_.clear();
  path_.clear();
  stamp_.reset();
}

bool CBookKeeperView::mayReplaceBook() {
  // A book this window has not read (a new one) or that is gone has
  // nothing another program wrote to lose.
  if (!stamp_) return true;
  const std::optional<plat::file::Identity> now = plat::file::identityAt(path_);
  // Only a file that exists and differs from the stamp leads to the question. Any answer but Yes
  // gives false, and OnSave then writes nothing.
  if (!now || *now == *stamp_) return true;
  return keeperBox(this, vornaddrbook::changedBookQuestion(path_), plat::ui::mb::YesNo | plat::ui::mb::IconWarning) ==
         plat::ui::id::Yes;
}

void CBookKeeperView::setTitle() { frame_.setBookTitle(path_); }

// Resets the directions and the header arrow but does not sort the rows; loadBook calls
// SortTextItems itself afterwards.
void CBookKeeperView::resetSort() {
  sortColumn_ = 0;
  ascending_.fill(true);
  if (GetFlatHeaderCtrl()) GetFlatHeaderCtrl()->SetSortImage(0, true);
}

// After a sort the row number says nothing about the place in entries_, so the entry is found
// through the pointer that appendRow stored with the row. A row out of range, such as -1 for no
// selection, gives null.
CVornAddr* CBookKeeperView::entryOfRow(int row) const {
  if (row < 0 || row >= GetListCtrl().GetItemCount()) return nullptr;
  return reinterpret_cast<CVornAddr*>(GetListCtrl().GetItemData(row));
}

void CBookKeeperView::setRowTexts(int row, const CVornAddr& entry) {
  auto& list = GetListCtrl();
  G3ADDR g3;
  IFAXADDR ifax;
  list.SetItemText(row, 0, entry.GetVornAddrAlias());
  // A fax number fills columns 2 to 4 and an Internet fax address column 1. An entry that yields
  // neither, such as a distribution list, shows its name alone.
  if (entry.GetG3Addr(g3)) {
    list.SetItemText(row, 2, g3.countryCode);
    list.SetItemText(row, 3, g3.areaCode);
    list.SetItemText(row, 4, g3.localPhone);
  } else if (entry.GetIFaxAddr(ifax)) {
    list.SetItemText(row, 1, ifax.email);
  }
}

int CBookKeeperView::appendRow(CVornAddr* entry) {
  auto& list = GetListCtrl();
  // The list may put the row elsewhere than at the end, so the index it returns is used from here
  // on, not the count passed in.
  int row =
      list.InsertItem(list.GetItemCount(), entry->GetVornAddrAlias(), entry->GetAddrType() == ADDRTYPE_PDL ? 1 : 0);
  // The row keeps a bare pointer. It stays good while entries_ grows or shifts, because the vector
  // moves the unique_ptrs and not the entries themselves.
  list.SetItemData(row, reinterpret_cast<uintptr_t>(entry));
  setRowTexts(row, *entry);
  return row;
}

void CBookKeeperView::addRow(CVornAddr* entry) { GetListCtrl().SelectOnly(appendRow(entry)); }

// Copies the entries in book order, whatever the sorting of the rows. Edits go to entries_ alone,
// so a save, an export or a distribution list dialog without this call would work on old data.
void CBookKeeperView::rebuildImage() {
  image_.clear();
  for (const auto& e : entries_) image_.push_back(*e);
}

// Replaces the window's contents with the book at the path. A failed read leaves the window empty
// and untitled, not with the former book. modified_ and readOnly_ are left to the callers.
bool CBookKeeperView::loadBook(const std::string& path) {
  image_.clear();
  entries_.clear();
  GetListCtrl().DeleteAllItems();
  // Taken before the read: a change during it counts as one after it.
  const std::optional<plat::file::Identity> stamp = plat::file::identityAt(path);
  if (!CVornAddrBook::ReadVornAddrBookFile(path.c_str(), image_)) {
    clearBook();
    setTitle();
    return false;
  }
  // A selection a row would lay the whole list out again each time: the
  // rows are added first, and the first is chosen after the sort.
  for (const CVornAddr& a : image_) {
    entries_.push_back(std::make_unique<CVornAddr>(a));
    appendRow(entries_.back().get());
  }
  // Set only after the read has succeeded, so that bookOpen() does not report a book that could
  // not be read.
  path_ = path;
  stamp_ = stamp;
  setTitle();
  resetSort();
  // Sorts the rows only; entries_ keeps the file's order, and a later save writes that order back.
  GetListCtrl().SortTextItems(0, true);
  if (GetListCtrl().GetItemCount() > 0) GetListCtrl().SelectOnly(0);
  return true;
}

// An unmodified book stays in the window, so cancelling the file dialog that follows leaves it
// open. A modified one is cleared after No or a successful save, before that dialog appears.
bool CBookKeeperView::putAwayChanges() {
  if (!modified_) return true;
  int answer = askSave();
  if (answer == plat::ui::id::Cancel) return false;
  if (answer == plat::ui::id::Yes) OnSave();
  if (answer == plat::ui::id::Yes && modified_) return false;  // not written: keep the changes
  clearBook();
  modified_ = false;
  setTitle();
  return true;
}

void CBookKeeperView::OnNew() {
  if (!putAwayChanges()) return;
  auto path = plat::ui::saveFileName(this, bookDialog("Create New Telvora Address Book"));
  if (!path) return;
  // Clearing also drops the stamp, so the OnSave below writes the new, empty book without asking
  // about a change by another program.
  clearBook();
  readOnly_ = false;
  // The full path keeps later saves on the same file even if the working directory changes.
  path_ = std::filesystem::absolute(*path).string();
  setTitle();
  OnSave();
  resetSort();
}

void CBookKeeperView::OnOpen() {
  if (!putAwayChanges()) return;
  plat::ui::FileDialog d = bookDialog("Open");
  d.rawNames = true;  // the book is read and written under the path as it is
  auto path = plat::ui::openFileName(this, d);
  if (!path) return;
  // Set before the conversion, which resets it to false because the converted book goes to a new
  // file. The other way round, a write-protected old book would make its converted copy read-only.
  readOnly_ = keeperReadOnly(*path);
  resetSort();
  GetListCtrl().DeleteAllItems();
  switch (convertOldBook(*path)) {
    case Conversion::Converted:
      // A converted book that could not be written stays modified.
      setTitle();
      break;
    case Conversion::Cancelled: modified_ = false; break;
    case Conversion::NotOld:
      loadBook(*path);
      modified_ = false;
      break;
  }
}

// Leaves the old file as it is and writes its entries to a file the user names. NotOld is returned
// before anything is touched; in the other cases the window has already been cleared.
CBookKeeperView::Conversion CBookKeeperView::convertOldBook(const std::string& path) {
  if (!isOldBook(path)) return Conversion::NotOld;
  clearBook();
  setTitle();
  keeperBox(this, "The selected address book file '" + path +
                      "' is found\nin the old address book format.\nTo convert this file into a new format click OK "
                      "and then enter the new file name.");
  auto target = plat::ui::saveFileName(this, bookDialog("Save As"));
  if (!target) return Conversion::Cancelled;
  CVornAddrArray old;
  if (!readOldBook(path, old)) return Conversion::Cancelled;
  path_ = std::filesystem::absolute(*target).string();
  readOnly_ = false;
  entries_.clear();
  int last = -1;
  for (const CVornAddr& a : old) {
    entries_.push_back(std::make_unique<CVornAddr>(a));
    last = appendRow(entries_.back().get());
  }
  // As in loadBook, one row is selected after all are added; here it is the last, and the rows are
  // not sorted. An old book without entries leaves last at -1 and selects nothing.
  if (last >= 0) GetListCtrl().SelectOnly(last);
  OnSave();
  return Conversion::Converted;
}

// Asks only about a modified book. Yes with a successful save and No both go on to empty the
// window; Cancel, or Yes with changes still unsaved, returns IDCANCEL with the book still there.
int CBookKeeperView::OnClose() {
  if (modified_) {
    int answer = askSave();
    if (answer == plat::ui::id::Cancel) return plat::ui::IDCANCEL;
    readOnly_ = false;
    if (answer == plat::ui::id::Yes) OnSave();
    if (modified_) {
      // The save failed (the library said why), or the user chose No.
      if (answer == plat::ui::id::Yes) return plat::ui::IDCANCEL;
      modified_ = false;
    }
  }
  readOnly_ = false;
  clearBook();
  setTitle();
  if (GetFlatHeaderCtrl()) GetFlatHeaderCtrl()->SetSortImage(-1, true);
  return plat::ui::IDOK;
}

// Has no return value: callers tell from modified_ whether the changes were written. It stays set
// when the user cancels the name, keeps the other program's book, or the write fails.
void CBookKeeperView::OnSave() {
  if (path_.empty()) {
    plat::ui::FileDialog d = bookDialog("");
    auto path = plat::ui::saveFileName(this, d);
    if (!path) return;
    path_ = std::filesystem::absolute(*path).string();
    setTitle();
  }
  // No keeps the other program's book and this window's changes.
  if (!mayReplaceBook()) return;
  rebuildImage();
  // A failed write keeps the book marked as changed, so that its changes
  // are not lost without a question.
  // The stamp is the written file's own: a book another program put in its
  // place right after the write is that program's, and asked about.
  std::optional<plat::file::Identity> written;
  if (CVornAddrBook::WriteAddrBookFile(path_.c_str(), image_, &written)) {
    modified_ = false;
    // If the write gave back no identity, the file is looked up afresh. Without a new stamp the
    // next save would take this window's own write for another program's.
    stamp_ = written ? written : plat::file::identityAt(path_);
  }
  frame_.updateCommands();
}

// The read-only counterpart of OnEditEntry: it shows the entry in the same dialogs, ignores how
// they are closed and changes nothing.
void CBookKeeperView::OnViewEntry() {
  auto& list = GetListCtrl();
  if (list.GetSelectedCount() != 1) return;
  CVornAddr* entry = entryOfRow(list.GetNextItem(-1, LVNI_SELECTED));
  if (!entry) return;
  if (entry->GetAddrType() == ADDRTYPE_PDL) {
    CTelvoraDistListDlg dlg(4, nullptr);
    dlg.ShowAddrDetails(entry, 0, 0);
    dlg.DoModal();
  } else {
    CAddrPropertyDlg dlg;
    dlg.ShowAddrDetails(entry, 1);
    dlg.DoModal();
  }
}

void CBookKeeperView::OnEditEntry() {
  if (readOnly_) {
    OnViewEntry();
    return;
  }
  auto& list = GetListCtrl();
  int row = list.GetSelectionMark();
  CVornAddr* entry = entryOfRow(row);
  if (!entry) return;
  if (entry->GetAddrType() == ADDRTYPE_PDL) {
    // The dialog works with the book's entries through image_, so the copy must be current before
    // it opens.
    rebuildImage();
    CTelvoraDistListDlg dlg(4, &image_);
    dlg.EditAddrDetails(entry);
    if (dlg.DoModal() != plat::ui::IDOK) return;
    entry->SetPDLAddr(dlg.GetPDLName().c_str(), *dlg.GetMemberArray());
    list.SetItemText(row, 0, dlg.GetPDLName());
  } else {
    CAddrPropertyDlg dlg;
    dlg.EditAddrParm(row, entry);
    if (dlg.DoModal() != plat::ui::IDOK) return;
    // An edit does not change the kind of an entry: the entry's present type decides which dialog
    // fields are read back. Cancelling returned earlier, so modified_ is set only after OK.
    if (entry->GetAddrType() == ADDRTYPE_G3) {
      entry->SetG3Addr(dlg.GetCountryCode().c_str(), dlg.GetAreaCode().c_str(), dlg.GetLocalPhone().c_str(),
                       dlg.GetAlias().c_str(), "");
    } else {
      entry->SetIFaxAddr(dlg.GetIFaxAddr().c_str(), dlg.GetAlias().c_str());
    }
    setRowTexts(row, *entry);
  }
  modified_ = true;
}

void CBookKeeperView::OnAddFax() {
  CNewAddrDlg dlg(this);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  auto entry = std::make_unique<CVornAddr>();
  // Taken before the entry is moved into entries_; the entry itself does not move, so the pointer
  // still serves for the row.
  CVornAddr* added = entry.get();
  if (dlg.GetSelAddrType() == ADDRTYPE_G3) {
    entry->SetG3Addr(dlg.GetCountryCode().c_str(), dlg.GetAreaCode().c_str(), dlg.GetLocalPhone().c_str(),
                     dlg.GetAlias().c_str(), "");
    entries_.push_back(std::move(entry));
  } else {
    // Internet-fax entries go first in the book.
    entry->SetIFaxAddr(dlg.GetIFaxAddr().c_str(), dlg.GetAlias().c_str());
    // Inserting at the front changes the book order only. The row is still added through appendRow
    // like any other.
    entries_.insert(entries_.begin(), std::move(entry));
  }
  addRow(added);
  modified_ = true;
}

void CBookKeeperView::OnAddList() {
  // Rebuilt before the new list exists, so the dialog is offered the entries the book has so far,
  // not the one being made.
  rebuildImage();
  CTelvoraDistListDlg dlg(4, &image_);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  auto entry = std::make_unique<CVornAddr>();
  entry->SetPDLAddr(dlg.GetPDLName().c_str(), *dlg.GetMemberArray());
  entries_.push_back(std::move(entry));
  addRow(entries_.back().get());
  modified_ = true;
}

void CBookKeeperView::OnDelete() {
  auto& list = GetListCtrl();
  std::vector<int> rows = list.GetSelectedRows();
  if (rows.empty()) return;
  std::unordered_set<const CVornAddr*> gone;
  // The entries are collected while the row numbers still hold. With rows 1 and 3 selected,
  // removing row 1 first would make the old row 3 row 2; going from the back, 3 and then 1, avoids
  // that.
  for (int row : rows) gone.insert(entryOfRow(row));
  // The selection is let go before the rows go (from the last one up): kept,
  // each removal would pass over it, and the entries are dropped in one pass.
  list.ClearSelection();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) list.DeleteItem(*it);
  // The entries are freed here, after the rows that point to them are gone.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const auto& e) { return gone.count(e.get()); }),
                 entries_.end());
  list.setFocus();
  int mark = list.GetSelectionMark();
  // The mark can lie past the end once rows are gone, so it is checked against the new count
  // before it is selected.
  if (mark >= 0 && mark < list.GetItemCount()) list.SelectOnly(mark);
  modified_ = true;
}

void CBookKeeperView::OnColumnClick(int column) {
  if (!bookOpen() || column < 0 || column >= int(ascending_.size())) return;
  sortColumn_ = column;
  // The flag holds the direction for the next click, not the one now shown. Clicking column 2
  // twice sorts up and then down; a click on another column in between sets it back to up.
  bool up = ascending_[size_t(column)];
  GetListCtrl().SortTextItems(column, up);
  if (GetFlatHeaderCtrl()) GetFlatHeaderCtrl()->SetSortImage(column, up);
  ascending_.fill(true);
  ascending_[size_t(column)] = !up;
}

void CBookKeeperView::OnPrint() {
  CListCtrlPrint job;
  job.pList = &GetListCtrl();
  job.csPage = "Page %d of %d";
  job.m_strTitle = path_.empty() ? "Untitled" : std::filesystem::path(path_).filename().string();
  job.m_pParent = this;
  job.OnFilePrint();  // the job reports its own failures
}

void CBookKeeperView::OnExport() {
  // The export takes the entries as they are in the window, unsaved changes included, and in book
  // order rather than in the order of the rows.
  rebuildImage();
  if (image_.empty()) {
    keeperBox(this, "Please open an address book");
    return;
  }
  CCsvTransferDlg dlg(this, "CSV Export");
  if (dlg.DoModal() != plat::ui::IDOK) return;
  CVornAddrBook::ExportAddrBookToCSV(image_, dlg.csvPath().c_str());
}

void CBookKeeperView::OnImport() {
  CCsvTransferDlg dlg(this, "CSV Import", path_);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  CVornAddrArray imported;
  // The library has named what is wrong; the user is also told that none
  // of the file's entries went anywhere (a bad line refuses the whole file).
  const auto nothingImported = [&] {
    keeperBox(this, "Nothing was imported from \"" + dlg.csvPath() + "\": no address book was made.",
              plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  };
  if (!CVornAddrBook::ImportCSVAddrBook(imported, dlg.csvPath().c_str())) return nothingImported();
  if (!CVornAddrBook::WriteAddrBookFile(dlg.newBookPath().c_str(), imported)) return nothingImported();
  if (keeperBox(this, "Do you want to open recently imported file.", plat::ui::mb::YesNo) != plat::ui::id::Yes) return;
  if (bookOpen()) {
    // Changes to the open book are saved here without a question. OnClose then asks only if they
    // are still unsaved, and its Cancel leaves the imported book on disk but not opened.
    if (!readOnly_) OnSave();
    if (OnClose() != plat::ui::IDOK) return;
  }
  // Must come after OnClose, which resets the flag to false.
  readOnly_ = keeperReadOnly(dlg.newBookPath());
  loadBook(std::filesystem::absolute(dlg.newBookPath()).string());
  modified_ = false;
}

// Built anew for each right click, so its enabled state is worked out from the selection and book
// of that moment. Editing stays possible in a read-only book, where OnEditEntry only shows the
// entry.
std::unique_ptr<QMenu> CBookKeeperView::buildPopup() {
  auto menu = std::make_unique<QMenu>(this);
  auto& list = GetListCtrl();
  bool canChange = bookOpen() && !readOnly_;
  QAction* edit = menu->addAction("&Edit Entry...\tAlt+E");
  edit->setData(ID_EDIT_ENTRY);
  edit->setEnabled(list.GetSelectedCount() == 1);
  QMenu* add = menu->addMenu("Add Entry");
  add->setEnabled(canChange);
  add->addAction("Fax Address...")->setData(ID_ADD_FAX);
  add->addAction("Telvora Distribution List...")->setData(ID_ADD_LIST);
  QAction* del = menu->addAction("&Delete Entry     \tDelete");
  del->setData(ID_POPUP_DELETE);
  del->setEnabled(canChange && list.GetSelectedCount() > 0);
  return menu;
}

// ---- CMainFrame --------------------------------------------------------------

CMainFrame::CMainFrame() {
  // updateCommands alone decides what is greyed, so the frame's own disabling is turned off.
  commands().setAutoDisable(false);
  commands().onCommandRange(1, 0xFFFF, [this](int id) { run(id); });
  view_ = new CBookKeeperView(*this);
  // The frame widget takes ownership of the view, and view_ is only a plain pointer to it.
  setCentralWidget(view_);

  QMenu* file = menuBar()->addMenu("&File");
  addCommand(file, ID_FILE_NEW, "&New\tCtrl+N", QKeySequence("Ctrl+N"));
  addCommand(file, ID_FILE_OPEN, "&Open...\tCtrl+O", QKeySequence("Ctrl+O"));
  addCommand(file, ID_FILE_CLOSE, "&Close");
  addCommand(file, ID_FILE_SAVE, "&Save\tCtrl+S", QKeySequence("Ctrl+S"));
  file->addSeparator();
  exportMenu_ = file->addMenu("&Export...");
  addCommand(exportMenu_, ID_EXPORT_CSV, "As &CSV File...\tCtrl + E", QKeySequence("Ctrl+E"));
  QMenu* import = file->addMenu("&Import...");
  addCommand(import, ID_IMPORT_CSV, "&CSV File...\tCtrl+I", QKeySequence("Ctrl+I"));
  file->addSeparator();
  addCommand(file, ID_FILE_PRINT, "&Print...\tCtrl+P", QKeySequence("Ctrl+P"));
  addCommand(file, ID_FILE_PRINT_SETUP, "P&rint Setup...");
  file->addSeparator();
  QAction* exit = file->addAction("E&xit");
  // Exit has no command number. It closes the window directly, and closeEvent then asks about
  // unsaved changes.
  connect(exit, &QAction::triggered, this, [this] { close(); });

  QMenu* edit = menuBar()->addMenu("&Edit");
  addCommand(edit, ID_EDIT_ENTRY, "&Edit Entry...\tAlt+E", QKeySequence("Alt+E"));
  addMenu_ = edit->addMenu("&Add Entry");
  addCommand(addMenu_, ID_ADD_FAX, "Fax Address...");
  addCommand(addMenu_, ID_ADD_LIST, "Telvora Distribution List...");
  // No shortcut is set here: the view handles the Delete key in the list's onKeyDown, so the key
  // works in the list and not in the whole window.
  addCommand(edit, ID_DELETE_ENTRY, "&Delete Entry    \tDelete");

  QMenu* help = menuBar()->addMenu("&Help");
  addCommand(help, ID_HELP_CONTENTS, "&Contents");
  addCommand(help, ID_APP_ABOUT, "&About Telvora Address Book Manager...");

  QToolBar* tools = addToolBar("Standard");
  tools->setObjectName("128");
  tools->setFixedHeight(30);
  const std::pair<int, const char*> buttons[] = {{ID_FILE_NEW, "document-new"},
                                                  {ID_FILE_OPEN, "document-open"},
                                                  {ID_FILE_SAVE, "document-save"},
                                                  {ID_FILE_PRINT, "document-print"},
                                                  {ID_APP_ABOUT, "help-about"}};
  for (const auto& [id, icon] : buttons) {
    action(id)->setIcon(plat::ui::themeIcon(icon));
    tools->addAction(action(id));
  }
  statusBar()->showMessage("Ready");
  for (const char* indicator : {"", "CAP", "NUM", "SCRL"}) statusBar()->addPermanentWidget(new QLabel(indicator));

  for (QMenu* m : {file, edit, help}) connect(m, &QMenu::aboutToShow, this, [this] { updateCommands(); });
  resize(700 - 150, 400);
  // Comes after the menus are built: a selection change in the list calls updateCommands, which
  // uses the actions and both submenu pointers without a null test.
  view_->OnInitialUpdate();
  setBookTitle("");
  updateCommands();
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::addCommand(QMenu* menu, int command, const char* text, const QKeySequence& key) {
  QString label = QString::fromUtf8(text);
  int tab = label.indexOf('\t');
  // The part after the tab is cut off, as Qt shows the shortcut itself: "&New\tCtrl+N" has its tab
  // at index 4 and becomes "&New".
  QAction* a = menu->addAction(tab < 0 ? label : label.left(tab));
  a->setData(command);
  if (!key.isEmpty()) {
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  actions_[command] = a;
  return a;
}

// Returns null for a number that addCommand never saw. updateCommands uses the result unchecked,
// so each command it names must have been added in the constructor.
QAction* CMainFrame::action(int command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::setBookTitle(const std::string& path) {
  setWindowTitle(QString::fromStdString((path.empty() ? std::string("Untitled") : path) + "  -  " + kAppTitle));
}

void CMainFrame::updateCommands() {
  const auto& v = *view_;
  const int selected = v.GetListCtrl().GetSelectedCount();
  const bool open = v.bookOpen(), canChange = open && !v.readOnly();
  action(ID_FILE_CLOSE)->setEnabled(open);
  // This does not ask for an open book, because OnSave itself asks for a name when there is none.
  action(ID_FILE_SAVE)->setEnabled(!v.readOnly() && v.modified());
  action(ID_EXPORT_CSV)->setEnabled(open);
  exportMenu_->setEnabled(open);
  action(ID_FILE_PRINT)->setEnabled(open);
  // Needs one selected row but no write access, since a read-only entry can still be viewed.
  action(ID_EDIT_ENTRY)->setEnabled(selected == 1);
  action(ID_ADD_FAX)->setEnabled(canChange);
  action(ID_ADD_LIST)->setEnabled(canChange);
  addMenu_->setEnabled(canChange);
  action(ID_DELETE_ENTRY)->setEnabled(canChange && selected > 0);
}

void CMainFrame::run(int command) {
  // The state may have changed since the last refresh, so the rules are worked out before the test
  // below relies on them. A command without an action passes the test and goes on to the switch.
  updateCommands();
  if (QAction* a = action(command); a && !a->isEnabled()) return;
  auto& v = *view_;
  switch (command) {
    case ID_FILE_NEW: v.OnNew(); break;
    case ID_FILE_OPEN: v.OnOpen(); break;
    case ID_FILE_CLOSE: v.OnClose(); break;
    case ID_FILE_SAVE: v.OnSave(); break;
    case ID_EXPORT_CSV: v.OnExport(); break;
    case ID_IMPORT_CSV: v.OnImport(); break;
    case ID_FILE_PRINT: v.OnPrint(); break;
    case ID_FILE_PRINT_SETUP: {
      plat::ui::PrintDialogRequest r;
      r.setupOnly = true;
      plat::ui::printDialog(this, r);
      break;
    }
    case ID_EDIT_ENTRY: v.OnEditEntry(); break;
    case ID_ADD_FAX: v.OnAddFax(); break;
    case ID_ADD_LIST: v.OnAddList(); break;
    case ID_DELETE_ENTRY: v.OnDelete(); break;
    case ID_HELP_CONTENTS:
      plat::ui::winHelp(this, (std::filesystem::path(plat::path::programFolder()) / "GateHelp.hlp").string(),
                        kHelpContents, 0);
      break;
    case ID_APP_ABOUT: {
      plat::ui::AboutBox about({std::string(kAppTitle) + " Version " + kVersion}, windowIcon(), this);
      about.setCaption(std::string("About ") + kAppTitle);
      about.DoModal();
      break;
    }
    default: break;
  }
  updateCommands();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  // An unmodified book closes without going through OnClose. When OnClose returns IDCANCEL the
  // event is ignored, which in Qt keeps the window open.
  if (view_->modified() && view_->OnClose() != plat::ui::IDOK) {
    e->ignore();
    return;
  }
  Frame::closeEvent(e);
}

}  // namespace bookkeeper
