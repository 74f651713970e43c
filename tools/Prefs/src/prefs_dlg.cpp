// The main dialog: its controls, set-up, pages, commands and exit.
#include <prefs/common_cfg.h>
#include <prefs/item_controls.h>
#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>
#include <prefs/settings_file.h>
#include <prefs/service_dlg.h>
#include <prefs/setting_cfg.h>
#include <prefs/setting_store.h>
#include <toollib/busy_close.h>
#include <toollib/mfp_registry.h>
#include <toollib/tool_dialogs.h>

#include <plat/path.h>
#include <plat/ui/about_box.h>
#include <plat/process.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/help.h>
#include <plat/ui/cursors.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>
#include <toollib/window_room.h>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <map>

namespace prefs {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;

namespace {

constexpr uint32_t kHelpFinder = 0x000B;

// The window's size, its tree and page area, and its row of buttons, in
// dialog units.
constexpr int kWindowCx = 407, kWindowCy = 329;
constexpr plat::ui::DlgRect kTreeRect{5, 39, 122, 255}, kPageAreaRect{131, 35, 271, 260};

plat::ui::DialogTemplate MainTemplate() {
  return {{"PREFS", kWindowCx, kWindowCy, 8},
          {{Ctl::TreeView, CPrefsDlg::kTreeId, "", kTreeRect,
            plat::ui::tvs::HasButtons | plat::ui::tvs::HasLines | plat::ui::tvs::LinesAtRoot | ws::TabStop},
           {Ctl::GroupBox, CPrefsDlg::kPageAreaId, "", kPageAreaRect},
           {Ctl::PushButton, CPrefsDlg::kReadMfpId, "MFP READ", {5, 300, 64, 24}, ws::TabStop},
           {Ctl::PushButton, CPrefsDlg::kSendMfpId, "MFP SEND", {71, 300, 64, 24}, ws::TabStop},
           {Ctl::PushButton, CPrefsDlg::kReadFileId, "FILE READ", {137, 300, 64, 24}, ws::TabStop},
           {Ctl::PushButton, CPrefsDlg::kSaveFileId, "FILE SAVE", {203, 300, 64, 24}, ws::TabStop},
           {Ctl::PushButton, CPrefsDlg::kHelpId, "&Help", {269, 300, 64, 24}, ws::TabStop},
           {Ctl::PushButton, CPrefsDlg::kExitId, "EXIT", {335, 300, 64, 24}, ws::TabStop},
           {Ctl::PushButton, CPrefsDlg::kGoUserId, "GO USER", {335, 300, 64, 24}, ws::TabStop | ws::Hidden},
           {Ctl::Picture, CPrefsDlg::kModelIconId, "", {5, 5, 21, 23}, plat::ui::ss::Sunken},
           {Ctl::LText, CPrefsDlg::kModelNameId, "ModelName", {30, 6, 215, 12}},
           {Ctl::LText, CPrefsDlg::kTargetId, "Target", {183, 1, 40, 8}, ws::Hidden},
           {Ctl::LText, CPrefsDlg::kStatusId, "STATUS", {30, 21, 272, 12}},
           {Ctl::PushButton, CPrefsDlg::kOnlineOfflineId, "Online/OffLine", {249, 4, 88, 14}, ws::TabStop},
           {Ctl::PushButton, CPrefsDlg::kVersionId, "Version", {339, 4, 64, 14}, ws::TabStop},
           {Ctl::RText, CPrefsDlg::kOnlineStateId, "Static", {307, 19, 96, 8}}}};
}

bool IsSpecialGroup(const std::string& group) {
  return group == "Journal" || group == "ListPrint" || group == "BinaryReceive";
}

}  // namespace

CPrefsDlg::CPrefsDlg(CPrefsApp& app, QWidget* parent) : Dialog(MainTemplate(), parent), app_(app) {
  page_ = std::make_unique<CSettingPage>(app.Common(), app.Setting(), app.Store(), app.Scale());
  page_->SetSendObject([this] { return SendObject(); });
  page_->SetOnline(app.Online());
  onClicked(kReadMfpId, [this] { OnMfpRead(); });
  onClicked(kSendMfpId, [this] { OnMfpSend(); });
  onClicked(kReadFileId, [this] { OnFileRead(); });
  onClicked(kSaveFileId, [this] { OnFileSave(); });
  onClicked(kHelpId, [this] { OnHelpButton(); });
  // F1 opens the help file as the Help button does.
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, [this] { OnHelpButton(); });
  onClicked(kExitId, [this] { OnCancel(); });
  onClicked(kOnlineOfflineId, [this] { OnOnlineOffline(); });
  onClicked(kVersionId, [this] { OnVersion(); });
  onClicked(kGoUserId, [this] { OnGoUser(); });
}

CPrefsDlg::~CPrefsDlg() { DestroySpecialPages(); }

std::string CPrefsDlg::Text(const char* section, const char* key) const { return app_.Common().Get(section, key); }

int CPrefsDlg::Ask(const char* key) {
  return plat::ui::messageBox(this, Text("NormalMessage", key), app_.Title(), plat::ui::mb::YesNo);
}

void CPrefsDlg::Tell(const char* section, const char* key, unsigned style) {
  plat::ui::messageBox(this, Text(section, key), app_.Title(), style);
}

void CPrefsDlg::Confirm(const char* key) {
  if (const std::string text = Text("NormalMessage", key); !text.empty())
    plat::ui::messageBox(this, text, app_.Title(), plat::ui::mb::IconInformation);
}

bool CPrefsDlg::OnInitDialog() {
  app_.MarkMainWindow(this);
  toollib::MfpSetUpSystemMenu(this, {Text("SystemMenu", "Restore"), Text("SystemMenu", "Move"),
                                     Text("SystemMenu", "Minimize"), Text("SystemMenu", "Close")});
  LoadWindowIcons();
  setWindowTitle(QString::fromStdString(
      toollib::MfpWindowCaption(app_.DeviceName(), app_.Online(), app_.DeviceId(), app_.Title())));

  SetDlgItemText(kModelNameId, app_.Setting().ModelName);
  SetDlgItemText(kOnlineOfflineId, Text("MainWindow", "OnlineOfflineButton"));
  if (app_.DeviceName().empty()) {
    ShowDlgItem(kOnlineOfflineId, false);
    ShowDlgItem(kOnlineStateId, false);
  }
  SetDlgItemText(kVersionId, Text("MainWindow", "VersionButton"));
  SetDlgItemText(kReadMfpId, Text("MainWindow", "ReadMFPButton"));
  SetDlgItemText(kSendMfpId, Text("MainWindow", "SendMFPButton"));
  SetDlgItemText(kReadFileId, Text("MainWindow", "ReadFileButton"));
  SetDlgItemText(kSaveFileId, Text("MainWindow", "SaveFileButton"));
  SetDlgItemText(kHelpId, Text("MainWindow", "HelpButton"));
  SetDlgItemText(kExitId, Text("MainWindow", "ExitButton1"));
  SetDlgItemText(kGoUserId, Text("MainWindow", "ExitButton2"));
  group_.clear();
  object_.clear();
  UpdateButtons();

  auto* tree = GetDlgItem<QTreeWidget>(kTreeId);
  tree->setHeaderHidden(true);
  tree_ = std::make_unique<CSettingTree>(tree);
  filling_ = true;
  tree_->InsertEntries(app_.Setting().UserItems);
  filling_ = false;
  tree->installEventFilter(this);
  tree->viewport()->installEventFilter(this);
  connect(tree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* now, QTreeWidgetItem*) { OnTreeSelectionChanged(now); });
  connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    const int id = FindPageId(item->text(0).toStdString());
    if (LeavePage(id)) {
      ShowPage(id);
      selectionSource_ = 0;
    }
  });
  LoadModelIcon();
  GetDlgItem(kModelIconId)->installEventFilter(this);
  EndBusy();
  ShowExitOrGoUser();
  app_.SetHelpPath();

  if (app_.Online()) {
    const plat::ui::CursorOverride wait(Qt::WaitCursor);
    const int state = app_.Session().SetOnOffLine(true, false);
    if (state == 1 || state == 0) app_.SetDeviceState(state);
  } else {
    app_.SetDeviceState(1);
  }
  // The page area's place is known once the form is laid out.
  finishLayout();
  FitToScreen();
  const std::string& initial = app_.Setting().InitialItemName;
  filling_ = true;
  const bool found = tree_->SelectByText(initial);
  filling_ = false;
  if (found) ShowPage(FindPageId(initial));
  ShowOnlineState();
  if (!app_.Online()) {
    EnableDlgItem(kReadMfpId, false);
    EnableDlgItem(kSendMfpId, false);
    EnableDlgItem(kOnlineOfflineId, false);
  }
  return true;
}

void CPrefsDlg::LoadWindowIcons() {
  icon_ = toollib::MfpLoadWindowIcon(app_.CfgFolder() + Text("MainWindow", "AppIcon"));
  setWindowIcon(icon_);
}

void CPrefsDlg::LoadModelIcon() {
  auto* label = GetDlgItem<QLabel>(kModelIconId);
  if (!toollib::MfpLoadModelIcon(label, app_.ModelFolder() + app_.Setting().ModelBitmap))
    label->setFrameShape(QFrame::NoFrame);
}

int CPrefsDlg::TreeWidthNeeded() const {
  // The widest entry of both trees at its depth, with the tree's frame, the
  // expanding marks' indent at the root and room for a scroll bar.
  auto* tree = GetDlgItem<QTreeWidget>(kTreeId);
  const QFontMetrics fm(tree->font());
  int widest = 0;
  // Service entries hang below user entries: one map of depths for both.
  std::map<int, int> depth;
  for (const ItemTree* items : {&app_.Setting().UserItems, &app_.Setting().ServiceItems}) {
    for (size_t i = 0; i < items->Count(); ++i) {
      const auto parent = depth.find(items->parent[i]);
      const int d = parent == depth.end() ? 0 : parent->second + 1;
      depth[items->number[i]] = d;
      widest = std::max(widest,
                        (d + 1) * tree->indentation() + fm.horizontalAdvance(QString::fromStdString(items->name[i])));
    }
  }
  return widest + 2 * tree->frameWidth() + fm.averageCharWidth() * 2 +
         tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
}

void CPrefsDlg::FitToScreen() {
  // On a screen too small for the window (or in a font too large for the
  // smallest screen), the window keeps to the screen: the buttons below
  // take the height their texts need, the row moves up into reach and the
  // tree and the page area give up the rest of the height; the tree keeps
  // the width of its widest entry, the page area gives up what more is
  // needed, the buttons at the top move in, and the row of buttons below
  // is laid out across the narrower window.  The page area keeps at least
  // three fifths of its size, so that a page's items still have their
  // room; the pages are then laid out in the smaller area.
  const QSize room = plat::ui::screenRoom(*this);
  if (room.isEmpty() || (width() <= room.width() && height() <= room.height())) return;
  QWidget* tree = GetDlgItem(kTreeId);
  QWidget* area = GetDlgItem(kPageAreaId);
  const std::vector<int> row{kReadMfpId, kSendMfpId, kReadFileId, kSaveFileId, kHelpId, kExitId};
  const QRect button = GetDlgItem(kReadMfpId)->geometry();
  const QRect treeRect = tree->geometry(), areaRect = area->geometry();
  const int margin = treeRect.left(), gap = GetDlgItem(kSendMfpId)->x() - button.right() - 1;
  const int below = height() - button.bottom() - 1, above = button.top() - areaRect.bottom() - 1;

  int buttonHeight = button.height(), lower = 0;
  if (height() > room.height()) {
    int need = 0;
    for (int id : row) need = std::max(need, toollib::MfpButtonHeight(*this, id));
    buttonHeight = std::min(button.height(), need);
    lower = std::min(height() - room.height() - (button.height() - buttonHeight), areaRect.height() * 2 / 5);
    lower = std::max(lower, 0);
  }
  int narrower = 0, treeGives = 0;
  if (width() > room.width()) {
    treeGives = std::clamp(treeRect.width() - TreeWidthNeeded(), 0, width() - room.width());
    narrower = std::min(width() - room.width(), treeGives + areaRect.width() * 2 / 5);
    // The row of buttons below keeps its texts whole.
    narrower =
        std::clamp(width() - 2 * margin - toollib::MfpRowWidth(*this, row, toollib::kLeastButtonGap), 0, narrower);
    treeGives = std::min(treeGives, narrower);
  }
  placeItem(kTreeId, treeRect.adjusted(0, 0, -treeGives, -lower));
  placeItem(kPageAreaId, areaRect.adjusted(-treeGives, 0, -narrower, -lower));
  const std::vector<int> moved{kOnlineOfflineId, kVersionId, kOnlineStateId};
  toollib::MfpShiftItems(*this, moved, -narrower);
  toollib::MfpEndTextsBefore(*this, {kModelNameId, kStatusId}, moved);
  const int newWidth = width() - narrower, top = GetDlgItem(kPageAreaId)->geometry().bottom() + 1 + above;
  toollib::MfpSpreadButtons(*this, row, margin, newWidth - margin, top, buttonHeight, gap);
  const QRect exit = GetDlgItem(kExitId)->geometry();
  placeItem(kGoUserId, exit);
  // The items placed here no longer widen the units (a long button text
  // did in the first layout): the units settle before the window's size is
  // told in them, so that a later layout keeps it.
  finishLayout();
  setDialogSize(toollib::MfpUnitsWithin(*this, newWidth, true),
                toollib::MfpUnitsWithin(*this, top + buttonHeight + below, false));
}

ItemRect CPrefsDlg::PageArea() const {
  const QRect r = GetDlgItem(kPageAreaId)->geometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int CPrefsDlg::FindPageId(const std::string& text) const {
  int id = -1;
  const ItemTree& user = app_.Setting().UserItems;
  for (size_t i = 0; i < user.Count() && id < 0; ++i)
    if (user.name[i] == text) id = user.number[i];
  if (app_.ServiceMode()) {
    const ItemTree& service = app_.Setting().ServiceItems;
    for (size_t i = 0; i < service.Count(); ++i)
      if (service.name[i] == text) {
        id = service.number[i];
        break;
      }
  }
  return id;
}

int CPrefsDlg::ShowPage(int id) {
  group_.clear();
  object_.clear();
  auto take = [&](const ItemTree& tree) {
    for (size_t i = 0; i < tree.Count(); ++i)
      if (tree.number[i] == id) {
        group_ = tree.job[i];
        object_ = tree.object[i];
        return;
      }
  };
  take(app_.Setting().UserItems);
  if (app_.ServiceMode()) take(app_.Setting().ServiceItems);
  int result = 0;
  if (group_.empty()) {
    result = 0;
  } else if (group_ == "Journal") {
    result = BuildJournalPage();
  } else if (group_ == "ListPrint") {
    result = BuildListPrintPage();
  } else if (group_ == "BinaryReceive") {
    result = BuildBinaryReceivePage();
  } else if (group_ == "BinarySend") {
    OnBinarySend();
    result = 1;
  } else if (group_ == "StartAddress") {
    result = StartAddressEditor();
  } else {
    if (!object_.empty() && app_.Store().FindObject(object_) < 0) ReadObject();
    result = page_->Create(this, PageArea(), group_, object_);
  }
  UpdateButtons();
  return result;
}

int CPrefsDlg::LeavePage(int) {
  if (IsSpecialGroup(group_)) {
    DestroySpecialPages();
    return 1;
  }
  if (group_ == "StartAddress") return 1;
  return page_->Leave();
}

void CPrefsDlg::OnTreeSelectionChanged(QTreeWidgetItem* now) {
  if (filling_ || selectionSource_ == -1 || !now) return;
  const int id = FindPageId(now->text(0).toStdString());
  if (LeavePage(id)) ShowPage(id);
}

bool CPrefsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GetDlgItem(kModelIconId)) {
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      EnterServiceMode();
      return true;
    }
    return Dialog::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress: selectionSource_ = 1; break;
    case QEvent::KeyPress: selectionSource_ = 0; break;
    case QEvent::FocusOut:
      if (watched == GetDlgItem(kTreeId)) selectionSource_ = -1;
      break;
    default: break;
  }
  return Dialog::eventFilter(watched, event);
}

void CPrefsDlg::UpdateButtons() {
  const bool o = !object_.empty(), j = group_ == "Journal", c = app_.Online();
  EnableDlgItem(kSendMfpId, c && o && !j);
  EnableDlgItem(kReadMfpId, c && (o || j));
  EnableDlgItem(kReadFileId, o && !j);
  EnableDlgItem(kSaveFileId, o && !j);
}

void CPrefsDlg::ShowExitOrGoUser() {
  ShowDlgItem(kExitId, !app_.ServiceMode());
  ShowDlgItem(kGoUserId, app_.ServiceMode());
}

void CPrefsDlg::OnOnlineOffline() {
  const int result = app_.Session().SetOnOffLine(app_.DeviceState() != 1, false);
  if (result == 0 || result == 1) app_.SetDeviceState(result);
  ShowOnlineState();
}

void CPrefsDlg::ShowOnlineState() {
  // Working offline, without the device, is shown as offline too.
  const bool online = app_.Online() && app_.DeviceState() == 1;
  SetDlgItemText(kOnlineStateId, Text("OnlineOfflineState", online ? "Online" : "Offline"));
}

void CPrefsDlg::OnVersion() {
  plat::ui::AboutBox about(
      {Text("VersionWindow", "AppName"), Text("VersionWindow", "Version"), Text("VersionWindow", "Copyright")}, icon_,
      this);
  about.setCaption(Text("VersionWindow", "Title"));
  about.DoModal();
}

void CPrefsDlg::OnHelpButton() { plat::ui::winHelp(this, app_.HelpFile(), kHelpFinder, 0); }

int CPrefsDlg::StartAddressEditor() {
  const std::string key = Text("General", "AddrsRegKey"), name = Text("General", "AddrsRegValName");
  if (key.empty() || name.empty()) {
    Tell("ErrorMessage", "AddrsExeConfig", plat::ui::mb::IconWarning);
    return 0;
  }
  std::string program;
  if (!toollib::CMfpRegistry::ReadString(key, name, program) || program.empty()) {
    Tell("ErrorMessage", "AddrsExeRegistry", plat::ui::mb::IconWarning);
    return 0;
  }
  const std::string native = program.starts_with('/') ? program : plat::path::fromWindows(program);
  if (!plat::path::exists(native)) {
    Tell("ErrorMessage", "AddrsExeNotFound", plat::ui::mb::IconWarning);
    return 0;
  }
  // The program and the device name as arguments: nothing of either is
  // read by a shell.
  std::vector<std::string> arguments{native};
  if (!app_.DeviceName().empty()) arguments.push_back(app_.DeviceName());
  plat::process::Process started;
  if (plat::process::Process::start(arguments, {}, started) != plat::process::Result::Ok) {
    Tell("ErrorMessage", "AddrsExeStart", plat::ui::mb::IconWarning);
    return 0;
  }
  return 1;
}

void CPrefsDlg::SwitchHelpFile() {
  plat::ui::winHelp(this, app_.HelpFile(), plat::ui::help::Quit, 0);
  app_.SetHelpPath();
}

void CPrefsDlg::EnterServiceMode() {
  if (app_.ServiceMode()) return;
  if (Text("General", "PasswordRegKey").empty() || Text("General", "PasswordRegValName").empty())
    Tell("ErrorMessage", "ServiceManConfigPassword", plat::ui::mb::IconWarning);
  CServiceManDlg password(app_.Common(), app_.Title(), this);
  if (password.DoModal() != plat::ui::IDOK) return;
  app_.SetServiceMode(true);
  filling_ = true;
  tree_->InsertEntries(app_.Setting().ServiceItems);
  filling_ = false;
  ShowExitOrGoUser();
  SwitchHelpFile();
}

void CPrefsDlg::OnGoUser() {
  // A page whose values fail their check keeps service mode and the page;
  // the check has shown its message.
  GotoDlgCtrl(kGoUserId);
  if (!LastCheckPassed() || !LeavePage(-1)) return;
  DestroySpecialPages();
  app_.SetServiceMode(false);
  filling_ = true;
  tree_->RemoveEntries(app_.Setting().ServiceItems);
  filling_ = false;
  ShowExitOrGoUser();
  group_.clear();
  object_.clear();
  UpdateButtons();
  SwitchHelpFile();
}

void CPrefsDlg::OnCancel() {
  // Ended with no one to answer (a signal, a session's logout, the window
  // destroyed): no check, no question and nothing sent; the fields check
  // nothing while the page goes (a refused value's box would wait for an
  // answer too).  Edits the send question would have guarded are kept: at
  // a logout in a new file of the user's unsent edits, and a destroyed window refuses
  // the end, so that it is shown again with them.  The device is still put
  // online again.
  const bool forced = plat::ui::Application::endForced();
  if (forced) CMfpItemValidator::SetBusy(1);
  GotoDlgCtrl(app_.ServiceMode() ? kGoUserId : kExitId);
  if (forced && app_.Online()) {
    page_->Store();
    if (app_.Store().IsModified()) {
      if (!plat::ui::Application::endSignalled()) {
        CMfpItemValidator::SetBusy(0);
        return;
      }
      app_.KeepUnsentEdits([this](const std::string& path) { return SaveSettingsFile(app_.Store(), path); });
    }
  }
  if (!forced) {
    // A checked field that has just refused its value keeps the focus: this
    // exit is swallowed.
    if (!LastCheckPassed()) return;
    if (app_.Online()) {
      if (!page_->CheckAndStore()) return;
      page_->AskToSend();
    }
    CMfpItemValidator::SetBusy(1);
    // A logout during the questions before it has forced the end: Cancel
    // then, and the end's own close follows.
    const int answer =
        plat::ui::messageBox(this, Text("NormalMessage", "Exit"), app_.Title(), plat::ui::mb::OkCancel);
    CMfpItemValidator::SetBusy(0);
    if (answer != plat::ui::id::Ok) return;
  }
  page_->Clear();
  if (forced) CMfpItemValidator::SetBusy(0);
  if (app_.Online()) {
    if (app_.DeviceState() != 1) app_.Session().SetOnOffLine(true, false);
    app_.Session().Close();
  }
  EndDialog(plat::ui::IDCANCEL);
}

}  // namespace prefs
