/*
 * Runs the merge dialog: it collects an input folder, a list of journal names and an output file,
 * and hands them to the merge. UpdateData moves values between the controls and `data_`, and the
 * handlers rely on it: they read the controls first, change `data_`, then write the controls back.
 * Settings are loaded when the dialog starts and saved when it is closed. A merge starts only
 * after the validation has completed the output name and, for an existing file, got the user's
 * consent.
 */
#include <vornmerge/merge_dlg.h>

#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <vornmfcx/CJListCtrl.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace vornmerge {

namespace {

// The tests address the controls by these numbers, so a renumbering has to be made there too.
enum : int {
  IDC_ADD = 1001,
  IDC_OUTPUT = 1002,
  IDC_FOLDER = 1003,
  IDC_INPUT = 1004,
  IDC_TYPE = 1005,
  IDC_LIST = 1006,
  IDC_BROWSE = 1007,
  IDC_REMOVE = 1008,
  IDC_REMEMBER = 1009,
  IDC_MERGE = 1010,
  IDC_VERSION = 1011,
};

constexpr const char* kCaption = "VornMerge";

// The part of a path after its last folder separator.
std::string mergeBaseName(const std::string& path) {
  // Accepts both separators: "C:\in\a.csv" and "/in/a.csv" both give "a.csv".
  size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : AboutBox({{IDC_VERSION, std::string("VornMerge Version ") + kMergeVersion}}, QIcon(), 0, parent) {
  setCaption("About VornMerge");
}

// Positions are left, top, width, height in dialog units: the Input frame ends at 4 + 217 = 221,
// and the buttons to its right start at 224. The controls must exist before the connects below,
// which look them up by id.
CVornMergeDlg::CVornMergeDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle("Vorn Journal Merge");
  setDialogSize(281, 189);
  auto* input = addItem<QGroupBox>({plat::ui::Ctl::GroupBox, 0, "Input ", {4, 5, 217, 114}});
  // Puts the frame beneath the controls it surrounds, so it does not take their mouse clicks.
  input->lower();
  addItem({plat::ui::Ctl::LText, 0, "Input Journal Folder:", {9, 16, 70, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_INPUT, "", {81, 15, 97, 12}});
  LimitText(IDC_INPUT, 255);
  addItem({plat::ui::Ctl::PushButton, IDC_FOLDER, "&Folder...", {182, 15, 35, 14}});
  addItem({plat::ui::Ctl::LText, 0, "Journal Files:", {9, 33, 70, 12}});
  list_ = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, IDC_LIST, "", {81, 32, 135, 83}, 0, plat::ui::makeControl<CCJListCtrl>});
  addItem({plat::ui::Ctl::PushButton, IDC_ADD, "<<  &Add...", {224, 32, 52, 14}});
  addItem({plat::ui::Ctl::PushButton, IDC_REMOVE, "&Remove", {224, 49, 52, 14}});
  auto* output = addItem<QGroupBox>({plat::ui::Ctl::GroupBox, 0, "Output", {4, 122, 217, 46}});
  output->lower();
  addItem({plat::ui::Ctl::LText, 0, "Database Type:", {9, 134, 70, 11}});
  auto* type = addItem<QComboBox>({plat::ui::Ctl::ComboBox, IDC_TYPE, "", {81, 133, 135, 12}});
  // The index of this entry is the typePos the merge works with; 0 stands for Excel in typeWord,
  // in loading and in OnBrowse. Another entry needs all three extended.
  type->addItem("Microsoft Excel (*.xls)");
  addItem({plat::ui::Ctl::LText, 0, "Output File Name:", {9, 151, 70, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_OUTPUT, "", {81, 150, 97, 12}});
  LimitText(IDC_OUTPUT, 255);
  addItem({plat::ui::Ctl::PushButton, IDC_BROWSE, "&Browse...", {182, 150, 35, 13}});
  auto* merge = addItem<QPushButton>({plat::ui::Ctl::PushButton, IDC_MERGE, "&Merge", {224, 122, 52, 14}});
  merge->setDefault(true);
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "&Close", {224, 139, 52, 14}});
  addItem({plat::ui::Ctl::AutoCheckBox, IDC_REMEMBER, "&Save Settings", {9, 171, 108, 13}});

  connect(GetDlgItem<QPushButton>(IDC_FOLDER), &QPushButton::clicked, this, [this] { OnFolder(); });
  connect(GetDlgItem<QPushButton>(IDC_ADD), &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(GetDlgItem<QPushButton>(IDC_REMOVE), &QPushButton::clicked, this, [this] { OnRemove(); });
  connect(GetDlgItem<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(merge, &QPushButton::clicked, this, [this] { OnMerge(); });

  // The about box, offered where the system menu would hold it.
  auto* about = new QAction("&About VornMerge...", this);
  about->setData(16);
  connect(about, &QAction::triggered, this, [this] { OnAbout(); });
  addAction(about);
  // Without this policy the added action would not show up on a right click.
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool CVornMergeDlg::OnInitDialog() {
  // Loaded before UpdateData(false) shows the data; without a remembered file the defaults appear:
  // empty fields, the first type, box unchecked.
  LoadMergeSettings(data_, settingsPath());
  list_->SetExtendedStyle(list_->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // Leaves 20 of the list's width free, but the column is at least 20 wide: a width of 30 gives
  // 20, not 10.
  list_->AddColumn("Journal files", std::max(20, list_->GetClientWidth() - 20), LVCFMT_LEFT);
  UpdateData(false);
  return true;
}

void CVornMergeDlg::UpdateData(bool save) {
  auto* type = GetDlgItem<QComboBox>(IDC_TYPE);
  auto* remember = GetDlgItem<QCheckBox>(IDC_REMEMBER);
  if (save) {
    data_.inputFolder = GetDlgItemText(IDC_INPUT);
    data_.outputFile = GetDlgItemText(IDC_OUTPUT);
    data_.typePos = type->currentIndex();
    data_.remember = remember->isChecked();
  } else {
    SetDlgItemText(IDC_INPUT, data_.inputFolder);
    SetDlgItemText(IDC_OUTPUT, data_.outputFile);
    // A position the list does not have becomes no selection; -1 passes the test and means the
    // same to the combo box.
    type->setCurrentIndex(data_.typePos < type->count() ? data_.typePos : -1);
    remember->setChecked(data_.remember);
  }
}

int CVornMergeDlg::box(const std::string& text, unsigned style) {
  return plat::ui::messageBox(this, text, kCaption, style);
}

void CVornMergeDlg::OnAbout() {
  CAboutDlg about(this);
  about.DoModal();
}

void CVornMergeDlg::OnFolder() {
  // Takes over what was typed so far. The UpdateData(false) at the end rewrites every field, and
  // without this call an output name just typed would be lost.
  UpdateData(true);
  auto folder = plat::ui::folderName(this, "Select Source Journal path", "");
  if (!folder) return;
  data_.inputFolder = *folder;
  UpdateData(false);
}

void CVornMergeDlg::OnAdd() {
  plat::ui::FileDialog d;
  d.caption = "Journal Files";
  d.filter = "Comma Seperated Values (*.csv)|*.csv";
  d.defaultExtension = "csv";
  d.folder = GetDlgItemText(IDC_INPUT);
  d.multiSelect = true;
  const std::optional<plat::ui::FileChoice> picked = plat::ui::openFileNames(this, d);
  if (!picked || picked->paths.empty()) return;
  const std::vector<std::string>& chosen = picked->paths;
  // Leaves the newly added rows as the selected ones, so Remove directly after Add takes them out
  // again.
  list_->ClearSelection();
  for (const auto& path : chosen) {
    // Only the file name is kept. The merge looks for it in the input folder, even when the file
    // was picked elsewhere. The same name can be added twice.
    int row = list_->InsertItem(list_->GetItemCount(), mergeBaseName(path));
    // The mark ends on the last added row; OnRemove uses it to choose what to select next.
    list_->SetSelectionMark(row);
    list_->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

void CVornMergeDlg::OnRemove() {
  std::vector<int> rows = list_->GetSelectedRows();
  // From the last row up, because a deletion moves the rows below it: with 1 and 3 selected,
  // deleting 1 first would turn 3 into 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) list_->DeleteItem(*it);
  list_->setFocus();
  int mark = list_->GetSelectionMark();
  // Skipped when the mark no longer lies within the shortened list.
  if (mark >= 0 && mark < list_->GetItemCount())
    list_->SetItemState(mark, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CVornMergeDlg::OnBrowse() {
  UpdateData(true);
  plat::ui::FileDialog d;
  d.caption = "Output Database File";
  // With no type selected the file dialog gets neither a filter nor a default extension.
  if (data_.typePos == 0) {
    d.filter = "Microsoft Excel Files (*.xls)|*.xls;|";
    d.defaultExtension = "xls";
  }
  d.folder = data_.inputFolder;
  auto path = plat::ui::saveFileName(this, d);
  if (!path) return;
  data_.outputFile = *path;
  UpdateData(false);
}

// Stops at the first problem, tells it and moves the focus to the control that can solve it. On
// true, `data_` holds the current input and the final output name, which OnMerge uses without
// reading the controls again.
bool CVornMergeDlg::ValidateMergeInput() {
  UpdateData(true);
  if (data_.inputFolder.empty()) {
    box("Please enter input Journal folder");
    GetDlgItem(IDC_INPUT)->setFocus();
    return false;
  }
  if (list_->GetItemCount() == 0) {
    box("Please add at least one input Journal file");
    GetDlgItem(IDC_ADD)->setFocus();
    return false;
  }
  if (data_.outputFile.empty()) {
    box("Please enter an Output database file");
    GetDlgItem(IDC_OUTPUT)->setFocus();
    return false;
  }
  // Done before the existence check, so that "out" is looked up as "out.xls", the name the merge
  // will write.
  std::string named = withXlsExtension(data_.outputFile);
  if (named != data_.outputFile) {
    data_.outputFile = named;
    SetDlgItemText(IDC_OUTPUT, named);
  }
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as not there, and no
  // question is asked.
  if (std::filesystem::exists(named, ec)) {
    if (box("\"" + named + "\".\nThis file already exist.\nReplace existing file?\n", plat::ui::mb::YesNo) !=
        plat::ui::id::Yes) {
      GotoDlgCtrl(IDC_OUTPUT);
      return false;
    }
    // Yes: the merge's workbook replaces the file when it is written, so a
    // merge that fails leaves the old one as it was.
  }
  return true;
}

void CVornMergeDlg::OnMerge() {
  if (!ValidateMergeInput()) return;
  std::vector<std::string> files;
  for (int r = 0; r < list_->GetItemCount(); ++r) files.push_back(list_->GetItemText(r, 0));
  MergeOutcome outcome = mergeJournals(data_.inputFolder, files, data_.outputFile, data_.typePos);
  // A failed merge has `incomplete` unset and shows without an icon; the warning icon marks a
  // merge that succeeded with a doubtful last row.
  box(outcome.message, outcome.incomplete ? plat::ui::mb::IconWarning : 0);
}

void CVornMergeDlg::OnCancel() {
  // Reads the controls first, so that the save sees the latest text and the state of the check
  // box, which decides whether anything is written.
  UpdateData(true);
  SaveMergeSettings(data_, settingsPath());
  EndDialog(plat::ui::IDCANCEL);
}

}  // namespace vornmerge
