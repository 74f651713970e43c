// The main dialog: its controls, set-up, pages and their change, the row
// buttons, the online switch, version, help and exit.
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <dialbook/common_cfg.h>
#include <dialbook/dialbook_app.h>
#include <dialbook/dialbook_dlg.h>
#include <dialbook/member_page.h>
#include <dialbook/version_window.h>
#include <toollib/busy_close.h>
#include <toollib/mfp_instance.h>
#include <toollib/window_room.h>

#include <plat/ui/control_notify.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/grid.h>
#include <plat/ui/help.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QWhatsThis>

#include "decimal.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace dialbook {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;

namespace {

constexpr uint32_t kHelpFinder = 0x000B;
constexpr uint32_t kHelpBase = 0x80660000;
// A dialog template's help id: this base plus the template's number.
constexpr uint32_t kTemplateHelpBase = 0x20000;
constexpr uint32_t kMainTemplate = 102;
constexpr uint32_t kAddressTemplate = 129, kAbbrnoTemplate = 130, kOnetouchTemplate = 131;

const toollib::MfpHelpEntry kHelpTable[] = {{CDialbookDlg::kTabId, kHelpBase + CDialbookDlg::kTabId},
                                            {1001, kHelpBase + 1001},
                                            {1002, kHelpBase + 1002},
                                            {1003, kHelpBase + 1003},
                                            {1004, kHelpBase + 1004},
                                            {1005, kHelpBase + 1005},
                                            {1006, kHelpBase + 1006},
                                            {1007, kHelpBase + 1007},
                                            {1008, kHelpBase + 1008},
                                            {1009, kHelpBase + 1009},
                                            {1010, kHelpBase + 1010},
                                            {1011, kHelpBase + 1011},
                                            {CDialbookDlg::kHelpId, kHelpBase + CDialbookDlg::kHelpId},
                                            {CDialbookDlg::kModelNameId, kHelpBase + CDialbookDlg::kModelNameId},
                                            {CDialbookDlg::kOnlineStateId, kHelpBase + CDialbookDlg::kOnlineStateId},
                                            {CDialbookDlg::kHiddenId, kHelpBase + CDialbookDlg::kHiddenId},
                                            {0, 0}};

// The template a kind of page is made from.
uint32_t TemplateOfKind(int kind) {
  if (kind == PAGE_ADDRESS || kind == PAGE_DIRECTORY) return kAddressTemplate;
  return kind == PAGE_ABBRNO || kind == PAGE_ONETOUCH2 ? kAbbrnoTemplate : kOnetouchTemplate;
}

// Tabs in their order: page id, tab text, page kind.
struct TabLine {
  int page;
  const char* text;
  int kind;
};
constexpr TabLine kTabs[kPageCount] = {{PAGEID_ADDRESS, "TabAddress", PAGE_ADDRESS},
                                       {PAGEID_DIRECTORY, "TabDirectory", PAGE_DIRECTORY},
                                       {PAGEID_GROUP, "TabGroup", PAGE_GROUP},
                                       {PAGEID_ABBRNO, "TabAbbrno", PAGE_ABBRNO},
                                       {PAGEID_ONETOUCH2, "TabOnetouch2", PAGE_ONETOUCH2},
                                       {PAGEID_ONETOUCH, "TabOneTouch", PAGE_ONETOUCH}};

int KindOf(int page) {
  for (const TabLine& t : kTabs)
    if (t.page == page) return t.kind;
  return 0;
}

// The eight buttons under the tab control, which move with its bottom.
constexpr int kRowOfButtons[] = {CDialbookDlg::kReadMfpId,  CDialbookDlg::kSendMfpId, CDialbookDlg::kReadFileId,
                                 CDialbookDlg::kSaveFileId, CDialbookDlg::kInsertId,  CDialbookDlg::kDeleteId,
                                 CDialbookDlg::kHelpId,     CDialbookDlg::kExitId};

// The display area's height in the template, dialog units.
constexpr int kAreaUnits = 200;

plat::ui::DialogTemplate MainTemplate() {
  using D = CDialbookDlg;
  // 30 units narrower than the window was drawn, its eight buttons in two
  // rows of four, each as wide as two of a row of eight and half as high:
  // in the wider letters of a desktop's font a quarter larger than the one
  // it was drawn for, the window as drawn is wider than a small screen.
  plat::ui::DialogTemplate t{{"DIALBOOK", 430, 280, 8},
                             {{Ctl::Picture, D::kModelIconId, "", {5, 5, 21, 23}},
                              {Ctl::LText, D::kModelNameId, "ModelName", {30, 6, 180, 12}},
                              {Ctl::LText, D::kStatusId, "STATUS", {30, 20, 235, 10}},
                              {Ctl::LText, D::kHiddenId, "Target", {220, 1, 40, 8}, ws::Hidden},
                              {Ctl::PushButton, D::kOnlineOfflineId, "Online/OffLine", {270, 4, 88, 14}, ws::TabStop},
                              {Ctl::PushButton, D::kVersionId, "Version", {362, 4, 63, 14}, ws::TabStop},
                              {Ctl::RText, D::kOnlineStateId, "Static", {270, 21, 155, 8}},
                              {Ctl::TabControl, D::kTabId, "", {5, 32, 420, 14}, ws::TabStop}}};
  const char* const names[] = {"MFP READ",    "MFP SEND",    "FILE READ", "FILE SAVE",
                               "Line Insert", "Line Delete", "&Help",     "EXIT"};
  for (int i = 0; i < 8; ++i)
    t.items.push_back({Ctl::PushButton,
                       kRowOfButtons[i],
                       names[i],
                       {5 + 105 * (i % 4), 50 + kAreaUnits + 13 * (i / 4), 103, 12},
                       ws::TabStop});
  return t;
}

}  // namespace

int GridAreaHeight(int dpiY, int showRow, int showRowPlus) {
  const int rows = showRow > 0 ? showRow : 10;
  const int rowHeight = (dpiY * 320 + 719) / 1440;
  const int headerHeight = dpiY == 96 ? 15 : (dpiY * 216 + 719) / 1440;
  const int gridHeight = showRowPlus + rowHeight * (rows + 1);
  return gridHeight + headerHeight * 18 / 10 + 5;
}

CDialbookDlg::CDialbookDlg(CDialbookApp& app, QWidget* parent) : Dialog(MainTemplate(), parent), app_(app) {
  pageOfTab_.fill(-1);
  onClicked(kReadMfpId, [this] { OnMfpRead(); });
  onClicked(kSendMfpId, [this] { OnMfpSend(); });
  onClicked(kReadFileId, [this] { OnFileRead(); });
  onClicked(kSaveFileId, [this] { OnFileSave(); });
  onClicked(kInsertId, [this] { OnLineInsert(); });
  onClicked(kDeleteId, [this] { OnLineDelete(); });
  onClicked(kHelpId, [this] { OnHelpButton(); });
  onClicked(kExitId, [this] { OnCancel(); });
  onClicked(kOnlineOfflineId, [this] { OnOnlineOffline(); });
  onClicked(kVersionId, [this] { OnVersion(); });
}

CDialbookDlg::~CDialbookDlg() { app_.MarkMainWindow(nullptr); }

std::string CDialbookDlg::text(const char* section, const char* key) const { return app_.Text(section, key); }

int CDialbookDlg::ask(const char* key, unsigned buttons) {
  return plat::ui::messageBox(this, text("NormalMessage", key), app_.Title(), buttons);
}

void CDialbookDlg::tell(const char* key) {
  plat::ui::messageBox(this, text("ErrorMessage", key), app_.Title(), plat::ui::mb::Ok);
}

const std::string& CDialbookDlg::ObjectOf(int id) const { return app_.Book().TableOf(KindOf(id)).objectName; }

int CDialbookDlg::CurrentPageId() const { return currentTab_ >= 0 ? pageOfTab_[currentTab_] : -1; }

int CDialbookDlg::tabOfPage(int id) const {
  for (int t = 0; t < kPageCount; ++t)
    if (pageOfTab_[t] == id) return t;
  return -1;
}

QRect CDialbookDlg::DisplayArea() const { return area_; }

bool CDialbookDlg::OnInitDialog() {
  CAddrBookCfg& book = app_.Book();
  app_.SetHelpPath();
  app_.MarkMainWindow(this);

  toollib::MfpSetUpSystemMenu(this, {text("SystemMenu", "Restore"), text("SystemMenu", "Move"),
                                     text("SystemMenu", "Minimize"), text("SystemMenu", "Close")});
  icon_ = toollib::MfpLoadWindowIcon(app_.CfgFolder() + text("MainWindow", "AppIcon"));
  setWindowIcon(icon_);
  setWindowTitle(QString::fromStdString(
      toollib::MfpWindowCaption(app_.DeviceName(), app_.Online(), app_.DeviceId(), app_.Title())));
  SetDlgItemText(kModelNameId, book.ModelName);
  const std::pair<int, const char*> buttons[] = {
      {kReadMfpId, "ReadMFPButton"},   {kSendMfpId, "SendMFPButton"},   {kReadFileId, "ReadFileButton"},
      {kSaveFileId, "SaveFileButton"}, {kInsertId, "InsertLineButton"}, {kDeleteId, "DeleteLineButton"},
      {kHelpId, "HelpButton"},         {kExitId, "ExitButton"},         {kOnlineOfflineId, "OnlineOfflineButton"},
      {kVersionId, "VersionButton"}};
  for (const auto& [id, key] : buttons) SetDlgItemText(id, text("MainWindow", key));
  if (app_.DeviceName().empty()) {
    ShowDlgItem(kOnlineOfflineId, false);
    ShowDlgItem(kOnlineStateId, false);
  }
  auto* model = GetDlgItem<QLabel>(kModelIconId);
  if (!toollib::MfpLoadModelIcon(model, app_.ModelFolder() + book.ModelBitmap))
    model->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  endBusy();

  auto* tabs = GetDlgItem<QTabBar>(kTabId);
  filling_ = true;
  int n = 0;
  for (const TabLine& t : kTabs) {
    if (book.TableOf(t.kind).objectName.empty()) continue;
    tabs->addTab(QString::fromStdString(text("MainWindow", t.text)));
    pageOfTab_[n++] = t.page;
  }
  filling_ = false;
  plat::ui::onNotify(tabs, plat::ui::tcn::SelChange, [this](const plat::ui::Notification& note) {
    if (!filling_) onTabChange(note.item);
    return false;
  });

  // The places of the tab control and the buttons are known once the form is laid out.
  finishLayout();
  fitToScreenWidth();
  fitToGrids();
  createPages();

  if (n > 0) {
    selectTabQuietly(0);
    currentTab_ = 0;
  }
  if (app_.Online()) {
    const plat::ui::CursorOverride wait(Qt::WaitCursor);
    const int state = app_.Session().SetOnOffLine(true, false);
    deviceState_ = state == 1 || state == 0 ? state : 0;
  } else {
    deviceState_ = 1;
  }
  // An end forced during the online step (its wait takes in a logout's
  // signal): no page is read, which would be a further request and receive
  // wait for an end that no one watches.
  if (plat::ui::Application::endForced()) {
    if (app_.Online()) app_.Session().Close();
    QTimer::singleShot(0, this, [this] { EndDialog(plat::ui::IDCANCEL); });
    return true;
  }
  const int first = CurrentPageId();
  if (first >= 0 && readPage(first) == -1) {
    if (deviceState_ == 0) app_.Session().SetOnOffLine(true, false);
    app_.Session().Close();
    QTimer::singleShot(0, this, [this] { EndDialog(kFirstReadFailed); });
    return true;
  }
  for (CGridPage* p : pages_) p->hide();
  if (first >= 0) pages_[first]->show();
  showOnlineState();
  if (!app_.Online()) {
    EnableDlgItem(kReadMfpId, false);
    EnableDlgItem(kSendMfpId, false);
    EnableDlgItem(kOnlineOfflineId, false);
  }
  UpdateRowButtons();
  return true;
}

void CDialbookDlg::fitToScreenWidth() {
  // In a font too wide for the screen the window keeps to it: the tab row
  // and the page below it give up the width, the buttons at the top move
  // in, the texts beside them end before them, and each row of buttons is
  // laid out across the narrower window.  The tab row keeps three fifths of
  // its width and its tabs whole, and each row of buttons its texts whole.
  const QSize room = plat::ui::screenRoom(*this);
  const int over = width() - room.width();
  if (room.isEmpty() || over <= 0) return;
  QWidget* tabs = GetDlgItem(kTabId);
  const QRect bar = tabs->geometry();
  const QRect first = GetDlgItem(kRowOfButtons[0])->geometry();
  const int gap = GetDlgItem(kRowOfButtons[1])->x() - first.right() - 1, left = first.left();
  int narrower = std::min({over, bar.width() * 2 / 5, bar.width() - tabs->sizeHint().width()});
  for (size_t row = 0; row < std::size(kRowOfButtons); row += 4)
    narrower = std::min(narrower, width() - 2 * left -
                                      toollib::MfpRowWidth(*this, {kRowOfButtons + row, kRowOfButtons + row + 4},
                                                           toollib::kLeastButtonGap));
  if (narrower <= 0) return;
  const int newWidth = width() - narrower;
  // The tab row ends the left margin short of the window's right edge.
  placeItem(tabs, QRect(bar.left(), bar.top(), newWidth - 2 * bar.left(), bar.height()));
  // The buttons at the top end the left margin short of it as well.
  const std::vector<int> moved{kOnlineOfflineId, kVersionId, kOnlineStateId};
  int movedRight = 0;
  for (int id : moved) movedRight = std::max(movedRight, GetDlgItem(id)->geometry().right() + 1);
  toollib::MfpShiftItems(*this, moved, newWidth - left - movedRight);
  toollib::MfpEndTextsBefore(*this, {kModelNameId, kStatusId}, moved);
  for (size_t row = 0; row < std::size(kRowOfButtons); row += 4) {
    const QRect r = GetDlgItem(kRowOfButtons[row])->geometry();
    toollib::MfpSpreadButtons(*this, {kRowOfButtons + row, kRowOfButtons + row + 4}, left, newWidth - left, r.top(),
                              r.height(), gap);
  }
  // The form's height stays: the grids' fit below works from it.
  setDialogSize(toollib::MfpUnitsWithin(*this, newWidth, true), toollib::MfpUnitsWithin(*this, height(), false));
}

void CDialbookDlg::fitToGrids() {
  const CAddrBookCfg& book = app_.Book();
  auto* tabs = GetDlgItem<QTabBar>(kTabId);
  const QRect bar = tabs->geometry();
  const int shown = MapDialogRect({0, 0, 0, kAreaUnits}).height();
  int needed = GridAreaHeight(logicalDpiY(), LeadingDecimal(book.ShowRow), LeadingDecimal(book.ShowRowPlus));
  // On a screen too low for the window the display area gives up the
  // height, down to three rows: its grids scroll to the rows below, and
  // the buttons under it stay whole on the screen.
  const QSize room = plat::ui::screenRoom(*this);
  const int over = height() + needed - shown - room.height();
  if (!room.isEmpty() && over > 0)
    needed = std::max(needed - over, std::min(needed, GridAreaHeight(logicalDpiY(), 3, 0)));
  const int grow = needed - shown;
  area_ = QRect(bar.left(), bar.bottom() + 1, bar.width(), needed);
  if (!frame_) frame_ = new QFrame(this);
  frame_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  frame_->setGeometry(area_);
  frame_->lower();
  for (int id : kRowOfButtons) {
    QWidget* b = GetDlgItem(id);
    placeItem(b, b->geometry().translated(0, grow));
  }
  fittedHeight_ = height() + grow;
}

void CDialbookDlg::showEvent(QShowEvent* e) {
  Dialog::showEvent(e);
  if (fittedHeight_ <= 0) return;
  // Items that grew to hold their texts may reach past the template's
  // width: the window holds them all, with the left margin on the right.
  const int margin = GetDlgItem(kReadMfpId)->x();
  int right = width();
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!w->isWindow() && !w->isHidden()) right = std::max(right, w->geometry().right() + 1 + margin);
  setFixedSize(right, fittedHeight_);
}

void CDialbookDlg::createPages() {
  const PageContext context{app_.Book(), app_.Common(), app_.Data(), *this, app_.HelpFile()};
  for (const TabLine& t : kTabs) {
    CGridPage* page = nullptr;
    if (t.kind == PAGE_ADDRESS || t.kind == PAGE_DIRECTORY) page = new CAddressPage(context, t.kind, this);
    else if (t.kind == PAGE_ABBRNO || t.kind == PAGE_ONETOUCH2) page = new CDialNumberPage(context, t.kind, this);
    else page = new CMemberPage(context, t.kind, this);
    const QRect inside = area_.adjusted(2, 2, -2, -2);
    addPlacedItem(0, page, inside);
    page->placeItem(kPageHelpAnchor, QRect(inside.width() / 2, inside.height() / 3, 32, 32));
    page->hide();
    pages_[t.page] = page;
  }
}

void CDialbookDlg::selectTabQuietly(int tab) {
  auto* tabs = GetDlgItem<QTabBar>(kTabId);
  const QSignalBlocker quiet(tabs);
  tabs->setCurrentIndex(tab);
}

void CDialbookDlg::endEditing(int id) {
  if (id < 0) return;
  pages_[id]->BeginEdit(false);
  pages_[id]->StoreBack();
}

void CDialbookDlg::showPage(int id) {
  for (int p = 0; p < kPageCount; ++p)
    if (p != id) pages_[p]->hide();
  pages_[id]->show();
  pages_[id]->raise();
}

void CDialbookDlg::onTabChange(int tab) {
  const int previous = CurrentPageId();
  if (tab < 0 || tab >= kPageCount || pageOfTab_[tab] < 0 || tab == currentTab_) return;
  const int next = pageOfTab_[tab];
  tabChanging_ = true;
  endEditing(previous);
  // The directory and the group page that show one object are one table:
  // a move between them is no change of table.  Pages of two objects ask as
  // every other page does, or the next page's first read would clear the
  // flag of changes never offered to be sent.
  const bool directoryAndGroup = ((previous == PAGEID_DIRECTORY && next == PAGEID_GROUP) ||
                                  (previous == PAGEID_GROUP && next == PAGEID_DIRECTORY)) &&
                                 ObjectOf(PAGEID_DIRECTORY) == ObjectOf(PAGEID_GROUP);
  if (previous >= 0 && !directoryAndGroup) {
    // A refused check (a send that failed, or an end no one answers) keeps
    // the edit and the page.
    if (modifiedCheck(previous) < 0) {
      selectTabQuietly(currentTab_);
      // A refused change is over: a later StoreBack must not take the next
      // edit for a tab change.
      tabChanging_ = false;
      return;
    }
    app_.Data().ClearModified();
  }
  if (previous >= 0) pages_[previous]->hide();
  currentTab_ = tab;
  if (app_.Data().FindTable(ObjectOf(next)) < 0) readPage(next);
  else pages_[next]->Fill();
  showPage(next);
  tabChanging_ = false;
  UpdateRowButtons();
}

int CDialbookDlg::modifiedCheck(int id) {
  if (!app_.Online() || !app_.Data().IsModified()) return 0;
  const int answer = ask("MfpModify", plat::ui::mb::YesNo);
  // An end no one answers (a logout that came during the question, or one
  // held while this command runs) gave the question's No: the caller must
  // not clear the edit, which stays for the end to keep.
  if (plat::ui::Application::endForced()) return -1;
  if (answer != plat::ui::id::Yes) return 0;
  if (!validatePage(id)) return -1;
  return sendPage(id) == 1 ? 0 : -1;
}

bool CDialbookDlg::validatePage(int id) {
  const bool pair = id == PAGEID_DIRECTORY || id == PAGEID_GROUP;
  const int other = id == PAGEID_DIRECTORY ? PAGEID_GROUP : PAGEID_DIRECTORY;
  if (pair && !ObjectOf(id).empty() && ObjectOf(id) == ObjectOf(other) && !pages_[other]->Validate(1)) {
    // The user sees the message on the page that holds the bad cell.
    const int tab = tabOfPage(other);
    if (tab >= 0) {
      selectTabQuietly(tab);
      currentTab_ = tab;
      showPage(other);
    }
    pages_[other]->Validate(0);
    return false;
  }
  return pages_[id]->Validate(0) != 0;
}

void CDialbookDlg::UpdateRowButtons() {
  const int id = CurrentPageId();
  bool insert = false, remove = false;
  CGridPage* page = id >= 0 ? pages_[id] : nullptr;
  if (page && page->IsFilled()) {
    const CAddrBookCfg& book = app_.Book();
    const CAddressData& data = app_.Data();
    auto* members = dynamic_cast<CMemberPage*>(page);
    const bool right = members && members->MemberGridActive();
    CGridHelper& helper = right ? members->MemberHelper() : page->Helper();
    plat::ui::Grid& grid = helper.grid();
    if (helper.SelectedRow() < 0) helper.SetSelectedRow(grid.row());
    const int r = helper.SelectedRow(), newRow = grid.rows() - 1, dataRows = grid.rows() - 2;
    const std::string& table = page->TableName();
    const int classes =
        std::max(0, data.GetClassCount(table, CLASS_SINGLE)) + std::max(0, data.GetClassCount(table, CLASS_GROUP));
    if (!right) {
      if (r != 0) {
        remove = r != newRow;
        switch (id) {
          case PAGEID_ABBRNO: insert = dataRows < book.MaxRowAbbrno; break;
          case PAGEID_ONETOUCH2: insert = dataRows < book.MaxRowOnetouch2; break;
          case PAGEID_ONETOUCH: insert = dataRows < book.MaxRowOnetouchLeft; break;
          case PAGEID_DIRECTORY: insert = classes < book.MaxRowAddress; break;
          case PAGEID_GROUP:
            insert = classes < book.MaxRowAddress && data.GetClassCount(table, CLASS_GROUP) < book.MaxRowAddressGroup;
            break;
          default: insert = dataRows < book.MaxRowAddress; break;
        }
      }
    } else if (members->ShownEntry() >= 0 && r != 0) {
      if (id == PAGEID_GROUP) {
        remove = r != newRow;
        insert = dataRows < static_cast<int>(book.TableOf(PAGE_GROUP).rightVariables.size());
      } else {
        std::string kind;
        data.GetValue(table, members->ShownEntry(), book.InsertItem, kind);
        if (kind == book.GroupMarker) {
          remove = r != newRow && dataRows > 1;
          insert = dataRows < book.MaxRowOnetouchRight;
        }
      }
    }
  }
  EnableDlgItem(kInsertId, insert);
  EnableDlgItem(kDeleteId, remove);
}

void CDialbookDlg::FocusRowButtons() {
  const int id = IsDlgItemEnabled(kInsertId) ? kInsertId : IsDlgItemEnabled(kDeleteId) ? kDeleteId : 0;
  if (id != 0) GotoDlgCtrl(id);
}

void CDialbookDlg::beginBusy(const char* status) {
  SetDlgItemText(kStatusId, text("StatusStrings", status));
  setEnabled(false);
}

void CDialbookDlg::endBusy() {
  SetDlgItemText(kStatusId, "");
  setEnabled(true);
}

void CDialbookDlg::showOnlineState() {
  // Working offline, without the device, is shown as offline too.
  const bool online = app_.Online() && deviceState_ == 1;
  SetDlgItemText(kOnlineStateId, text("OnlineOfflineState", online ? "Online" : "Offline"));
}

void CDialbookDlg::OnOnlineOffline() {
  const int result = app_.Session().SetOnOffLine(deviceState_ != 1, true);
  if (result == 0 || result == 1) deviceState_ = result;
  showOnlineState();
}

void CDialbookDlg::OnVersion() { MakeVersionDialog(app_.Common(), icon_, this)->DoModal(); }

void CDialbookDlg::OnHelpButton() { plat::ui::winHelp(this, app_.HelpFile(), kHelpFinder, 0); }

uint32_t CDialbookDlg::pageHelpIdAt(const QWidget* w) const {
  const int id = CurrentPageId();
  const CGridPage* page = id >= 0 ? Page(id) : nullptr;
  if (!page || !w || (w != page && !page->isAncestorOf(w))) return 0;
  return kTemplateHelpBase + TemplateOfKind(page->Kind());
}

void CDialbookDlg::WinHelp(uint32_t data, uint32_t command, bool leftButtonDown) {
  namespace help = plat::ui::help;
  if (command != help::Quit) {
    const std::pair<uint32_t, int> pageOfTemplate[] = {
        {kAddressTemplate, PAGEID_ADDRESS}, {kAbbrnoTemplate, PAGEID_ABBRNO}, {kOnetouchTemplate, PAGEID_ONETOUCH}};
    for (const auto& [tmpl, page] : pageOfTemplate)
      if (data == kTemplateHelpBase + tmpl && pages_[page]) return pages_[page]->ContextHelp(leftButtonDown);
    if (leftButtonDown && pages_[PAGEID_ADDRESS]) return pages_[PAGEID_ADDRESS]->ContextHelp(true);
  }
  plat::ui::winHelp(this, app_.HelpFile(), command, data);
}

void CDialbookDlg::keyPressEvent(QKeyEvent* e) {
  if (plat::ui::virtualKey(*e) != plat::ui::vk::F1) {
    Dialog::keyPressEvent(e);
    return;
  }
  e->accept();
  // Shift+F1 asks for help with the pointer: the next click names the control.
  if (e->modifiers() & Qt::ShiftModifier) return QWhatsThis::enterWhatsThisMode();
  const QWidget* focus = focusWidget();
  // Inside a page the request carries the page's own help id.
  if (const uint32_t pageHelp = pageHelpIdAt(focus)) return WinHelp(pageHelp, plat::ui::help::Context, false);
  toollib::CMfpHelp::OnHelp(this, app_.HelpFile(), focus ? plat::ui::controlId(focus) : 0, false, true, kHelpTable);
}

bool CDialbookDlg::event(QEvent* e) {
  if (e->type() != QEvent::WhatsThis) return Dialog::event(e);
  // A click in help mode, so the left button is down: a control of the
  // table shows its topic; elsewhere the request carries the help id of
  // the page under the pointer or of the dialog.
  e->accept();
  QMetaObject::invokeMethod(
      this, [] { QWhatsThis::leaveWhatsThisMode(); }, Qt::QueuedConnection);
  const QWidget* at = childAt(static_cast<QHelpEvent*>(e)->pos());
  if (toollib::CMfpHelp::OnHelp(this, app_.HelpFile(), at ? plat::ui::controlId(at) : 0, true, false, kHelpTable))
    return true;
  const uint32_t pageHelp = pageHelpIdAt(at);
  WinHelp(pageHelp ? pageHelp : kTemplateHelpBase + kMainTemplate, plat::ui::help::Context, true);
  return true;
}

void CDialbookDlg::OnCancel() {
  GotoDlgCtrl(kExitId);
  const int id = CurrentPageId();
  endEditing(id);
  // Ended with no one to answer (a signal, a session's logout, the window
  // destroyed): no question and nothing sent.  Edits the send question would
  // have guarded are kept: at a logout in a new address file of the user's
  // unsent edits, every table's block; a destroyed window refuses the end,
  // so that it is shown again with them.
  if (!plat::ui::Application::endForced()) {
    if (id >= 0 && modifiedCheck(id) < 0) return;
    app_.Data().ClearModified();
    if (ask("Exit", plat::ui::mb::OkCancel) != plat::ui::id::Ok) return;
  } else if (app_.Online() && app_.Data().IsModified()) {
    if (!plat::ui::Application::endSignalled()) return;
    app_.KeepUnsentEdits([this](const std::string& path) {
      for (int page = 0; page < kPageCount; ++page)
        if (!ObjectOf(page).empty() && app_.Data().WriteFile(path, ObjectOf(page)) < 0) return -1;
      return 0;
    });
  }
  if (app_.Online()) {
    if (deviceState_ == 0) app_.Session().SetOnOffLine(true, false);
    app_.Session().Close();
  }
  EndDialog(plat::ui::IDCANCEL);
}

}  // namespace dialbook
