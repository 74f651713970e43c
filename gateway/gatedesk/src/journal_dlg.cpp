// The journal window and its CSV export dialog.
#include <gatedesk/JournalDlg.h>

#include <gatedesk/Journal.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/ListCtrlPrint.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

#include "screen_fit.h"

namespace gatedesk {

namespace {

// Shows the rows of a journal in a list and writes them out as CSV through a second dialog. The
// journal window keeps the row strings as it was given them; OnInitDialog splits each into fields
// for the list, while the export dialog gets its own copy of the unsplit rows. The File menu's
// commands go by number through OnCommand. The columns are widened when the window is shown, so
// they have to be created and filled before that.
struct JournalColumn {
  const char* name;
  int width;
};
// Field k of a split row goes into column k, so the order here has to follow the order in which
// SplitJournalRow yields the fields.
constexpr JournalColumn kJournalColumns[kJournalFields] = {
    {"NO", 35},  {"COMM", 50},           {"PAGES", 50}, {"FILE", 40}, {"DURATION", 90},
    {"X/R", 35}, {"IDENTIFICATION", 150}, {"DATE", 50},  {"TIME", 50}, {"DIAGNOSTIC", 100},
};

}  // namespace

CJournalDlg::CJournalDlg(std::string journalPath, std::vector<std::string> rows, QWidget* parent)
    : Dialog(parent), path_(std::move(journalPath)), rows_(std::move(rows)) {
  setWindowTitle("Journal");
  setDialogSize(389, 229);
  menu_ = new QMenuBar(this);
  QMenu* file = menu_->addMenu("&File");
  auto command = [this, file](const char* text, int id, QKeySequence key = {}) {
    QAction* a = file->addAction(text);
    a->setObjectName(QString::number(id));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  };
  command("&Print", ID_JOURNAL_PRINT);
  command("&Export...", ID_JOURNAL_EXPORT);
  file->addSeparator();
  command("&Close", ID_JOURNAL_CLOSE);
  QAction* key = new QAction(this);
  key->setShortcut(QKeySequence("Ctrl+P"));
  addAction(key);  // Ctrl+P is taken and does nothing
  list_ = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, IDC_JOURNAL_LIST, "", {4, 17, 381, 186}, 0, plat::ui::makeControl<CCJListCtrl>});
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {298, 208, 41, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {344, 208, 40, 15}});
}

CJournalDlg::~CJournalDlg() = default;

bool CJournalDlg::OnInitDialog() {
  list_->SetExtendedStyle(list_->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The path is appended to the title already set, giving for example: Journal   -   ''day.txt''.
  // A second run would append it again.
  setWindowTitle(windowTitle() + "   -   ''" + QString::fromStdString(path_) + "''");
  for (int c = 0; c < kJournalFields; ++c)
    list_->InsertColumn(c, kJournalColumns[c].name, c == 0 ? LVCFMT_CENTER : LVCFMT_LEFT, kJournalColumns[c].width);
  list_->DeleteAllItems();
  // A row that splits into no fields still takes a line, with an empty first cell. The item data
  // keeps the index into rows_.
  for (size_t i = 0; i < rows_.size(); ++i) {
    std::vector<std::string> f = SplitJournalRow(rows_[i]);
    const int row = list_->InsertItem(static_cast<int>(i), f.empty() ? std::string() : f[0]);
    for (size_t k = 1; k < f.size(); ++k) list_->SetItemText(row, static_cast<int>(k), f[k]);
    list_->SetItemData(row, i);
  }
  return true;
}

void CJournalDlg::showEvent(QShowEvent* e) {
  Dialog::showEvent(e);
  // A column narrower than its fields in the font in use (a larger font)
  // widens to show them whole.
  for (int c = 0; c < kJournalFields; ++c) {
    // The width is read before resizeColumnToContents overwrites it, and the larger of the two is
    // put back: 50 given and 72 needed gives 72, while 50 given and 30 needed stays 50.
    const int given = list_->GetColumnWidth(c);
    list_->resizeColumnToContents(c);
    list_->SetColumnWidth(c, std::max(given, list_->GetColumnWidth(c)));
  }
  fitToScreen(*this, *list_);
}

void CJournalDlg::OnCommand(int id) {
  switch (id) {
    case ID_JOURNAL_PRINT: {
      CListCtrlPrint job;
      job.pList = list_;
      job.csPageHead = "\t\t\t\t\t" + path_ + "\n\n";
      job.csPage = "Page %d of %d";
      job.m_strTitle = "Journal";
      job.m_pParent = this;
      job.m_strOutputFile = printOutputFile;
      job.OnFilePrint();
      break;
    }
    case ID_JOURNAL_EXPORT: {
      CJournalExportDlg dlg(rows_, this);
      dlg.DoModal();
      break;
    }
    case ID_JOURNAL_CLOSE: OnOK(); break;
    default: break;
  }
}

CJournalExportDlg::CJournalExportDlg(std::vector<std::string> rows, QWidget* parent)
    : Dialog(parent), rows_(std::move(rows)) {
  setWindowTitle("CSV Export");
  setDialogSize(195, 63);
  addItem({plat::ui::Ctl::LText, 0, "Save exported file as:", {5, 6, 109, 10}});
  addItem({plat::ui::Ctl::EditText, IDC_EXPORT_PATH, "", {5, 18, 136, 14}});
  LimitText(IDC_EXPORT_PATH, 260);
  QPushButton* browse =
      addItem<QPushButton>({plat::ui::Ctl::PushButton, IDC_EXPORT_BROWSE, "B&rowse ...", {145, 18, 44, 14}});
  // OK is the default button: Enter in the path field exports, as OK does.
  QPushButton* ok = addItem<QPushButton>({plat::ui::Ctl::DefPushButton, IDC_EXPORT_OK, "OK", {99, 41, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {147, 41, 42, 15}});
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  // This button has its own id and not IDOK, so its click runs OnExport, which ends the dialog
  // itself once the export has succeeded.
  connect(ok, &QPushButton::clicked, this, [this] { OnExport(); });
}

CJournalExportDlg::~CJournalExportDlg() = default;

void CJournalExportDlg::OnBrowse() {
  plat::ui::FileDialog d;
  d.caption = "Save Journal";
  d.filter = "Comma Seperated Values (*.csv)|*.csv|";
  d.defaultExtension = "csv";
  // The chosen path only fills the field, and nothing is written until OK. A cancelled file dialog
  // leaves the typed path as it was.
  if (std::optional<std::string> path = plat::ui::saveFileName(this, d)) SetDlgItemText(IDC_EXPORT_PATH, *path);
}

void CJournalExportDlg::OnExport() {
  const std::string path = GetDlgItemText(IDC_EXPORT_PATH);
  // The empty test comes first, so ExportJournalCsv is not called without a path. In both cases
  // the dialog stays open with the path still in its field.
  if (path.empty() || !ExportJournalCsv(rows_, path)) return;
  plat::ui::messageBox(this, "Exporting the journal completed", windowTitle().toStdString(),
                       plat::ui::mb::Ok | plat::ui::mb::IconInformation);
  EndDialog(plat::ui::IDOK);
}

}  // namespace gatedesk
