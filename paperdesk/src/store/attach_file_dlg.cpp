// The Attach File dialog, laid out from the GUI font's character cell (W)
// and line height (H).  Every command works on the selected row's entry
// and ends silently when a step fails, leaving list and document as they
// were.  Working copies go into the Temp Path folder and are deleted when
// the command ends.
#include "attach_file_dlg.h"

#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/shell.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/icons.h>
#include <plat/ui/metrics.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

#include "store_app.h"
#include "whole_copy.h"
#include "window_layout.h"

namespace paperdesk {

namespace m = plat::ui::metrics;
namespace fs = plat::file;
using plat::ui::Ctl;

// Cutting at the last dot turns "scan.tar.gz" into "scan.tar" and ".gz", and ".profile" into an
// empty stem and ".profile". The dot stays with the extension because OnSave appends it to "*" for
// the filter and strips its first character for the default extension.
std::pair<std::string, std::string> splitFileName(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

namespace {

constexpr const char* kAttachSection = "Attach File Dialog";
constexpr const char* kSavePathValue = "Save attached file Path";
// The longest single wait in OnOpen's loop before window events are processed again. A larger
// value makes the windows repaint more slowly while an opened program runs.
constexpr int kProgramStepMs = 100;

// These values index both kAttachTexts and texts_, so their order must match the table below. A
// new text also needs the two array sizes and the loop bound in OpenDialog raised.
enum AttachText { TCaption, TReadOnly, TOpen, TSave, TDetach, TDelete, TExit, TNameTitle, TPageTitle, TTypeTitle };
constexpr const char* kAttachTexts[10][2] = {
    {"Caption", "Attach file"},
    {"ReadOnly", "(Read only)"},
    {"OpenBtnName", "&Open"},
    {"SaveBtnName", "&Save"},
    {"DetachBtnName", "De&tach"},
    {"DeleteBtnName", "&Delete"},
    {"ExitBtnName", "&Exit"},
    {"FileListNameColumnName", "Name"},
    {"FileListAttachPageColumnName", "Attach page"},
    {"FileListFileTypeColumnName", "Type"},
};

// Rewrites the attributes only when they could be read and the read-only bit is set, and keeps the
// other bits as they are. A failure is not reported.
void makeWritable(const std::string& path) {
  uint8_t a = 0;
  if (fs::attributes(path, a) == fs::Status::Ok && (a & fs::kAttrReadOnly))
    fs::setAttributes(path, a & ~fs::kAttrReadOnly);
}

// OnOpen makes its copy read-only in read-only mode, so the attribute is cleared before the
// removal. A copy that is already gone is no error.
void removeCopy(const std::string& path) {
  if (!plat::path::exists(path)) return;
  makeWritable(path);
  fs::remove(path);
}

// A strict comparison: equal times are not newer, which is what lets OnOpen tell an untouched copy
// from a changed one. Seconds decide first, so 10 s 5 ns is newer than 9 s 900 ns.
bool newer(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The folder of the last saved copy, with a closing separator ("" for none).
std::string rememberedSaveFolder() {
  namespace reg = plat::registry;
  reg::Key key;
  std::string folder;
  // A missing key and a missing value both give "", so OnSave then passes no start folder to the
  // file dialog.
  if (reg::Key::open(reg::Hive::LocalMachine, theApp().registryKeyNames().programKey(), key) != reg::Result::Ok ||
      key.queryString(kSavePathValue, folder) != reg::Result::Ok)
    return {};
  // The cut comes before the separator is added, so the result has at most 301 characters and
  // still ends in "/".
  if (folder.size() > 300) folder.resize(300);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Keeps the part up to and including the last "/", so "/home/docs/plan.pdf" stores "/home/docs/".
// A path without a "/" leaves the earlier value in place, and a key that can't be created is
// ignored.
void rememberSaveFolder(const std::string& path) {
  namespace reg = plat::registry;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  reg::Key key;
  if (reg::Key::create(reg::Hive::LocalMachine, theApp().registryKeyNames().programKey(), key) == reg::Result::Ok)
    key.setString(kSavePathValue, path.substr(0, slash + 1));
}

}  // namespace

bool copyAttachedFile(const std::string& from, const std::string& to, bool times, bool readOnly) {
  return copyWholeFile(from, to, {times, readOnly ? ReadOnlyCopy::Yes : ReadOnlyCopy::No});
}

CAttachFileDlg::CAttachFileDlg(QWidget* parent) : Dialog(parent) {}

CAttachFileDlg::~CAttachFileDlg() = default;

int CAttachFileDlg::OpenDialog(FolderNo folder, DocumentNo document, bool readOnly) {
  CPaperdeskApp& app = theApp();
  folder_ = folder;
  document_ = document;
  readOnly_ = readOnly;
  uint32_t first = 0, total = 0;
  // Page 0 is passed here just to get the document's total. A failed call and a total of 0 both
  // end before any state about entries is set.
  if (!app.GetFolderDocumentNumberOfAttachOriginalData(folder, document, 0, &first, &total) || total == 0) return -1;
  total_ = remaining_ = total;
  // The vector gets its full size before the dialog runs and must not grow or be reordered while
  // rows exist, because each row keeps the address of its element.
  entries_.assign(total, AttachFileItem{});
  const uint32_t pages = app.GetFolderDocumentNumberOfPages(folder, document);
  size_t at = 0;
  // The loop runs from 0 up to and including the page count, since page 0 stands for the document
  // itself. With one file on page 0 and two on page 2, the entries become (page 0, index 0), (2,
  // 0), (2, 1). The bound on at keeps the writes inside the vector if the pages report more files
  // than the total.
  for (uint32_t p = 0; p <= pages && at < entries_.size(); ++p) {
    uint32_t n = 0;
    // A page whose count can't be read is skipped and the remaining pages are still collected.
    if (!app.GetFolderDocumentNumberOfAttachOriginalData(folder, document, p, &n, nullptr)) continue;
    for (uint32_t i = 0; i < n && at < entries_.size(); ++i) entries_[at++] = {folder, document, p, i};
  }
  // Drops the unfilled tail when the pages gave fewer files than the total, so that no row is made
  // for a blank entry. This happens before rows exist, so no address is affected.
  entries_.resize(at);
  for (int i = 0; i < 10; ++i)
    if (i != TReadOnly || readOnly)
      CPaperdeskApp::GetConfigString(kAttachSection, kAttachTexts[i][0], kAttachTexts[i][1], texts_[i],
                                     app.GetConfigFilePath());
  // DoModal runs the whole dialog. The entries may be freed only after it returns, as the rows
  // point into them.
  if (!entries_.empty()) DoModal();
  entries_.clear();
  return -1;
}

// Controls are first created at a dummy size of 1 by 1, because the final layout depends on the
// widths of the configured texts, which are measured along the way. The rows are added last, when
// the columns and signal handlers are ready.
bool CAttachFileDlg::OnInitDialog() {
  const QFont font = qtFont(guiFont());
  const TextMeasure gui(guiFont());
  const CharCell c = gui.cell();
  const int W = c.width, H = c.height;
  std::string caption = texts_[TCaption];
  if (readOnly_ && !texts_[TReadOnly].empty()) caption += " " + texts_[TReadOnly];
  setWindowTitle(QString::fromStdString(caption));

  list_ = static_cast<QTreeWidget*>(addItemAt(
      *this,
      {Ctl::ListView, IdList, "", {}, plat::ui::lvs::SingleSel | plat::ui::lvs::ShowSelAlways | plat::ui::ws::TabStop},
      QRect(0, 0, 1, 1), font));
  const std::pair<int, int> buttons[] = {
      {IdOpen, TOpen}, {IdSave, TSave}, {IdDetach, TDetach}, {IdDelete, TDelete}, {IdExit, TExit}};
  int widest = 0;
  for (const auto& [id, text] : buttons) {
    addItemAt(
        *this,
        {id == IdExit ? Ctl::DefPushButton : Ctl::PushButton, id, texts_[text].c_str(), {}, plat::ui::ws::TabStop},
        QRect(0, 0, 1, 1), font);
    widest = std::max(widest, gui.width(texts_[text]));
  }
  // All buttons share the width of the longest text plus three character cells. With W = 8 and a
  // longest text of 50 pixels, BW is 74.
  const int BW = widest + 3 * W;
  // The widest column title plus two cells, times five. With W = 8 and a widest title of 80
  // pixels, LW is (80 + 16) * 5 = 480.
  const int LW = (std::max({gui.width(texts_[TNameTitle], true), gui.width(texts_[TPageTitle], true),
                            gui.width(texts_[TTypeTitle], true)}) +
                  2 * W) *
                 5;
  // The sum is the size of the whole window; the frame is subtracted because setFixedSize takes
  // the size without it. With the numbers above the window is 480 + 74 + 48 = 602 pixels wide.
  setFixedSize(QSize(LW + BW + 6 * W, m::systemMetric(m::SM_CYMINTRACK) + 8 * H + H / 4) - captionedFrame());
  const QRect listPlace(W + W / 2, H / 2, LW, 7 * H + H / 4);
  placeItem(IdList, listPlace);
  const int x = listPlace.x() + LW + 2 * W;
  // With H = 16 the four buttons start at 8, 32, 56 and 80, and top ends at 104, one step past the
  // last one.
  int top = H / 2;
  for (const int id : {IdOpen, IdSave, IdDetach, IdDelete}) {
    placeItem(id, QRect(x, top, BW, H + 2));
    top += H + H / 2;
  }
  // Takes back the loop's last step and then adds H plus three quarters of H. With H = 16 that is
  // 104 - 24 + 16 + 12 = 108, so the gap above Exit is a little wider than the gaps between the
  // other buttons.
  placeItem(IdExit, QRect(x, top - (H + H / 2) + H + 3 * (H / 4), BW, H + 2));

  list_->setColumnCount(3);
  list_->setHeaderLabels({QString::fromStdString(texts_[TNameTitle]), QString::fromStdString(texts_[TPageTitle]),
                          QString::fromStdString(texts_[TTypeTitle])});
  list_->setTextElideMode(Qt::ElideRight);
  list_->setWordWrap(false);
  // The columns share the list's inside (its frame left out), so that no
  // column reaches past it.
  const int CW = list_->contentsRect().width() > 1 ? list_->contentsRect().width() : LW;
  list_->setColumnWidth(NameColumn, CW / 3);
  list_->setColumnWidth(PageColumn, CW / 4);
  // The last column takes what the two divisions leave, so no pixel is lost: a width of 400 gives
  // 133, 100 and 167.
  list_->setColumnWidth(TypeColumn, CW - CW / 3 - CW / 4);
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(false);
  QObject::connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
  QObject::connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
  // A double click bypasses the button, so it has to check the button's enabled state itself.
  QObject::connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
    if (GetDlgItem(IdOpen) && GetDlgItem(IdOpen)->isEnabled()) OnOpen();
  });
  // The loop variable must be a reference: addRow stores its address in the row, and the address
  // of a loop copy would be dead at once.
  for (AttachFileItem& e : entries_) addRow(e);
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  updateButtons();
  onClicked(IdOpen, [this] { OnOpen(); });
  onClicked(IdSave, [this] { OnSave(); });
  onClicked(IdDetach, [this] { OnDetach(); });
  onClicked(IdDelete, [this] { OnDelete(); });
  onClicked(IdExit, [this] { EndDialog(plat::ui::IDOK); });
  GotoDlgCtrl(IdList);
  return false;
}

// A look-up that fails just leaves its text empty, so the file still gets a row. The type comes
// from the stored file's path, not from the display name.
CAttachFileDlg::Row CAttachFileDlg::rowOf(const AttachFileItem& e) const {
  CPaperdeskApp& app = theApp();
  Row r;
  app.GetFolderDocumentNameOfAttachOriginalData(e.folder, e.document, e.page, e.index, &r.name);
  std::string path;
  if (app.GetFolderDocumentFileNameOfAttachOriginalData(e.folder, e.document, e.page, e.index, &path))
    CPaperdeskApp::GetFileTypeName(path, &r.type);
  return r;
}

void CAttachFileDlg::addRow(AttachFileItem& e) {
  const Row r = rowOf(e);
  auto* item = new QTreeWidgetItem(list_);
  item->setText(NameColumn, QString::fromStdString(r.name));
  item->setText(PageColumn, e.page ? QString::number(e.page) : QString());
  item->setText(TypeColumn, QString::fromStdString(r.type));
  // The row's link to its entry. It travels with the item when SortBy moves rows, so a row number
  // must never be used as an index into entries_.
  item->setData(NameColumn, Qt::UserRole, QVariant::fromValue<quintptr>(quintptr(&e)));
  std::string path;
  if (theApp().GetFolderDocumentFileNameOfAttachOriginalData(e.folder, e.document, e.page, e.index, &path)) {
    const plat::ui::icons::HICON icon = plat::ui::icons::ofFile(path, 16);
    if (icon) {
      // The item keeps a pixmap made from the icon, so the icon handle can be destroyed right
      // after.
      item->setIcon(NameColumn, QIcon(QPixmap::fromImage(plat::ui::icons::image(icon))));
      plat::ui::icons::destroy(icon);
    }
  }
}

// Gives null before the list exists and for a row number outside the list.
const AttachFileItem* CAttachFileDlg::entryOfRow(int row) const {
  QTreeWidgetItem* item = list_ ? list_->topLevelItem(row) : nullptr;
  return item ? reinterpret_cast<const AttachFileItem*>(item->data(NameColumn, Qt::UserRole).value<quintptr>())
              : nullptr;
}

const AttachFileItem* CAttachFileDlg::selected() const {
  QTreeWidgetItem* item = list_ ? list_->currentItem() : nullptr;
  // In Qt the current item can be unselected. Such a row counts as no selection, so the commands
  // don't act on a row that isn't highlighted.
  if (!item || !item->isSelected()) return nullptr;
  return entryOfRow(list_->indexOfTopLevelItem(item));
}

// Runs after each selection change and after a removal, since both the selected entry and
// remaining_ decide the states. Open needs a default application for the stored file. With one
// file left and no pages, Detach and Delete are disabled; with one file and at least one page they
// stay enabled, unless the dialog is read-only.
void CAttachFileDlg::updateButtons() {
  const AttachFileItem* e = selected();
  bool open = false;
  if (e) {
    std::string path;
    open = theApp().GetFolderDocumentFileNameOfAttachOriginalData(e->folder, e->document, e->page, e->index, &path) &&
           !plat::shell::defaultApplication(path).empty();
  }
  // A document is never left without pages and without attached files.
  const bool change =
      e && !readOnly_ && (remaining_ > 1 || theApp().GetFolderDocumentNumberOfPages(folder_, document_) > 0);
  EnableDlgItem(IdOpen, open);
  EnableDlgItem(IdSave, e != nullptr);
  EnableDlgItem(IdDetach, change);
  EnableDlgItem(IdDelete, change);
}

// sortColumn_ starts as the name column in ascending order, so a first click on Name already flips
// to descending, while a first click on another column sorts it ascending.
void CAttachFileDlg::SortBy(int column) {
  if (column == sortColumn_) {
    ascending_ = !ascending_;
  } else {
    sortColumn_ = column;
    ascending_ = true;
  }
  struct Keyed {
    QTreeWidgetItem* item;
    const AttachFileItem* e;
    QString name, type;
  };
  std::vector<Keyed> rows;
  // Must be read before the rows are taken out, because emptying the list loses the selection.
  const AttachFileItem* current = selected();
  while (list_->topLevelItemCount() > 0) {
    // takeTopLevelItem hands over the item without deleting it. Until it is added back below, rows
    // holds the only pointer to it, so nothing in between may return early.
    QTreeWidgetItem* item = list_->takeTopLevelItem(0);
    rows.push_back({item,
                    reinterpret_cast<const AttachFileItem*>(item->data(NameColumn, Qt::UserRole).value<quintptr>()),
                    item->text(NameColumn), item->text(TypeColumn)});
  }
  const auto order = [this](const Keyed& a, const Keyed& b) {
    const auto text = [](const QString& x, const QString& y) { return QString::localeAwareCompare(x, y); };
    const auto number = [](uint32_t x, uint32_t y) { return x < y ? -1 : x > y ? 1 : 0; };
    // The clicked column supplies the first key and the others break ties. Sorting by name, two
    // files called "a.txt" on pages 2 and 1 differ first in keys[1], so page 1 comes first when
    // ascending. Descending reverses the tie-breakers too.
    int keys[4] = {};
    switch (sortColumn_) {
      case NameColumn:
        keys[0] = text(a.name, b.name), keys[1] = number(a.e->page, b.e->page),
        keys[2] = number(a.e->index, b.e->index), keys[3] = text(a.type, b.type);
        break;
      case PageColumn:
        keys[0] = number(a.e->page, b.e->page), keys[1] = number(a.e->index, b.e->index),
        keys[2] = text(a.name, b.name), keys[3] = text(a.type, b.type);
        break;
      default:
        keys[0] = text(a.type, b.type), keys[1] = text(a.name, b.name), keys[2] = number(a.e->page, b.e->page),
        keys[3] = number(a.e->index, b.e->index);
    }
    for (const int k : keys)
      if (k != 0) return ascending_ ? k < 0 : k > 0;
    // Full equality must give false in both directions, as std::stable_sort requires a strict
    // ordering.
    return false;
  };
  std::stable_sort(rows.begin(), rows.end(), order);
  for (const Keyed& r : rows) {
    list_->addTopLevelItem(r.item);
    if (r.e == current) list_->setCurrentItem(r.item);
  }
}

// Only works out a path; the file itself is made by the caller's copyAttachedFile. numbered may be
// null and otherwise tells whether the name had to differ from the display name, which OnDetach
// uses to decide on renaming.
std::string CAttachFileDlg::workingCopy(const std::string& displayName, bool* numbered) const {
  const std::string& temp = theApp().tempPath();
  std::string name;
  CPaperdeskApp::GetUniqueFileName(temp, displayName, &name);
  if (numbered) *numbered = name != displayName;
  return (temp.empty() || temp.back() == '/' ? temp : temp + "/") + name;
}

// The new document is looked up in the application's current folder, which need not be folder_,
// the folder of the document shown here. It also becomes the sole selection there.
void CAttachFileDlg::nameNewDocument(DocumentNo made, const std::string& displayName, bool rename) {
  CPaperdeskApp& app = theApp();
  const FolderNo folder = app.GetCurrentFolderNo();
  app.AllUnselectionOfFolderDocument(0);
  app.SelectFolderDocument(made);
  // A document is named after the stem, so "plan.pdf" asks for "plan". The rename is skipped when
  // the document already has that name; otherwise GetNewFolderDocumentName supplies the name to
  // use.
  const std::string wanted = splitFileName(displayName).first;
  std::string current, chosen;
  if (rename && (!app.GetFolderDocumentName(folder, made, &current) || current != wanted) &&
      app.GetNewFolderDocumentName(folder, wanted, &chosen, 0))
    app.SetFolderDocumentName(folder, made, chosen);
  // Done even without a rename. The file was imported from a working copy whose name may differ
  // from the display name, and it is addressed as the first file of page 0.
  app.SetFolderDocumentNameOfAttachOriginalData(folder, made, 0, 0, displayName);
}

void CAttachFileDlg::OnOpen() {
  const AttachFileItem* e = selected();
  if (!e) return;
  CPaperdeskApp& app = theApp();
  std::string name, stored;
  if (!app.GetFolderDocumentNameOfAttachOriginalData(e->folder, e->document, e->page, e->index, &name) ||
      !app.GetFolderDocumentFileNameOfAttachOriginalData(e->folder, e->document, e->page, e->index, &stored))
    return;
  const std::string copy = workingCopy(name, nullptr);
  // The copy takes over the stored file's times on purpose: the later comparison of write times
  // treats a newer copy as one changed by the program.
  if (!copyAttachedFile(stored, copy, true, readOnly_)) return;
  // Attachments come from other users: a program is never handed to the
  // desktop, whatever the list says of the file.
  if (!CPaperdeskApp::CheckNotExecutableFile(copy)) {
    app.WriteLog("CAttachFileDlg::OnOpen() : ", "Program refused: " + name);
    removeCopy(copy);
    return;
  }
  plat::shell::OpenedFile opened = plat::shell::openFile(copy, app.tempPath());
  const bool started =
      opened.status == plat::shell::OpenStatus::Started || opened.status == plat::shell::OpenStatus::HandedOver;
  if (opened.status == plat::shell::OpenStatus::Started) {
    // The program's window is not ours: wait on this thread until it ends,
    // the windows kept painted and the dialog taking no input meanwhile.
    setEnabled(false);
    // Set before the first processEvents call, since a close event can arrive during the loop and
    // closeEvent relies on this flag.
    waiting_ = true;
    while (!opened.process.wait(kProgramStepMs).signalled()) QApplication::processEvents();
    waiting_ = false;
    setEnabled(true);
  }
  fs::Times was, now;
  // A change is taken in only if the copy still exists, both times can be read and the copy was
  // written later than the stored file. If the program saved under another name, the copy's time
  // is unchanged and nothing is imported.
  if (!readOnly_ && started && plat::path::exists(copy) && fs::times(stored, was) == fs::Status::Ok &&
      fs::times(copy, now) == fs::Status::Ok && newer(now.written, was.written)) {
    DocumentNo made = 0;
    // The import reads the working copy, so it has to come before removeCopy. A document number of
    // 0 counts as failure.
    if (app.ImportDocumentFromSpecificationFile(copy, 1, &made, 1, 0, 0) && made) nameNewDocument(made, name, true);
  }
  removeCopy(copy);
  // A close put off by closeEvent is carried out here, after the import and the clean-up. The flag
  // is reset first so that it can't act on a later Open.
  if (closeAsked_) {
    closeAsked_ = false;
    reject();
  }
}

void CAttachFileDlg::closeEvent(QCloseEvent* e) {
  // A close while an opened program runs waits for it: the program's
  // changes are still taken in and its working copy removed.
  if (waiting_) {
    // Ignoring the event keeps the window alive; OnOpen sees this flag at its end and closes the
    // dialog then.
    closeAsked_ = true;
    e->ignore();
    return;
  }
  Dialog::closeEvent(e);
}

void CAttachFileDlg::OnSave() {
  const AttachFileItem* e = selected();
  if (!e) return;
  CPaperdeskApp& app = theApp();
  std::string name, stored, type;
  if (!app.GetFolderDocumentNameOfAttachOriginalData(e->folder, e->document, e->page, e->index, &name) ||
      !app.GetFolderDocumentFileNameOfAttachOriginalData(e->folder, e->document, e->page, e->index, &stored) ||
      !CPaperdeskApp::GetFileTypeName(stored, &type))
    return;
  const std::string ext = splitFileName(name).second;
  plat::ui::FileDialog d;
  d.folder = rememberedSaveFolder();
  d.fileName = name;
  // For "plan.pdf" with the type name "PDF document" this gives "PDF document|*.pdf||". A name
  // without an extension gives the pattern "*".
  d.filter = type + "|*" + ext + "||";
  // The check for an empty extension is needed because substr(1) on an empty string throws.
  d.defaultExtension = ext.empty() ? std::string() : ext.substr(1);
  // copyAttachedFile replaces an existing target, so the question has to be asked in the file
  // dialog.
  d.overwritePrompt = true;
  const std::optional<std::string> chosen = plat::ui::saveFileName(this, d);
  if (!chosen || chosen->empty()) return;
  if (!copyAttachedFile(stored, *chosen, true, readOnly_)) return;
  // Reached only after a successful copy, so a cancelled or failed save leaves the remembered
  // folder alone.
  rememberSaveFolder(*chosen);
}

void CAttachFileDlg::OnDetach() {
  const AttachFileItem* e = selected();
  if (!e || readOnly_) return;
  CPaperdeskApp& app = theApp();
  std::string name, stored;
  if (!app.GetFolderDocumentNameOfAttachOriginalData(e->folder, e->document, e->page, e->index, &name) ||
      !app.GetFolderDocumentFileNameOfAttachOriginalData(e->folder, e->document, e->page, e->index, &stored))
    return;
  bool numbered = false;
  const std::string copy = workingCopy(name, &numbered);
  // Unlike in OnOpen, the copy neither keeps the stored file's times nor becomes read-only; it
  // serves only as the source of the import.
  if (!copyAttachedFile(stored, copy, false, false)) return;
  DocumentNo made = 0;
  if (app.ImportDocumentFromSpecificationFile(copy, 1, &made, 0, 0, 1) && made) {
    // A rename is asked for only when the working copy had to take another name than the
    // attachment's.
    nameNewDocument(made, name, numbered);
    removeCopy(copy);
    // The attachment is deleted only after the import succeeded, so a failure keeps it where it
    // was. OnDelete fetches the selection again, so nothing before this call may change the
    // selected row. It may also end the dialog, hence the return.
    OnDelete();
    return;
  }
  removeCopy(copy);
}

void CAttachFileDlg::OnDelete() {
  const AttachFileItem* e = selected();
  if (!e || readOnly_) return;
  // The store must be called first: removeEntry blanks the entry whose numbers are passed here.
  theApp().DeleteFolderDocumentAttachOroginalData(e->folder, e->document, e->page, e->index);
  removeEntry(e);
}

// Must run its steps in this order, as the renumbering reads the removed entry's page and index
// before they are blanked. With indexes 0, 1 and 2 on a page, removing 1 turns 2 into 1. The entry
// is blanked rather than erased, because erasing would shift the later elements and break the
// addresses held by their rows. Blanked entries have document 0 and are skipped by later
// renumberings.
void CAttachFileDlg::removeEntry(const AttachFileItem* removed) {
  // The store renumbers the files after the removed one on its page.
  for (AttachFileItem& other : entries_)
    if (&other != removed && other.document && other.page == removed->page && other.index > removed->index)
      --other.index;
  for (int row = 0; row < list_->topLevelItemCount(); ++row)
    if (entryOfRow(row) == removed) {
      delete list_->takeTopLevelItem(row);
      break;
    }
  *const_cast<AttachFileItem*>(removed) = AttachFileItem{};
  // remaining_ counts the files still attached, while entries_ keeps its size. At 0 the dialog
  // closes, since no command has anything left to work on.
  if (--remaining_ == 0) {
    EndDialog(plat::ui::IDOK);
    return;
  }
  updateButtons();
}

// Each call runs a dialog of its own on the stack, so the sort order and selection don't carry
// over from one use to the next.
void InstallAttachFileDialog() {
  CFdrDocCtrl::attachFileDialog = [](QWidget* owner, FolderNo folder, DocumentNo document, bool readOnly) {
    CAttachFileDlg d(owner);
    return d.OpenDialog(folder, document, readOnly);
  };
}

}  // namespace paperdesk
