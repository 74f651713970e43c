// The gateway manager's list view.
#include <gatedesk/GateDeskView.h>

#include <gatedesk/AutoDialListDlg.h>
#include <gatedesk/Commands.h>
#include <gatedesk/GateDeskDoc.h>
#include <gatedesk/GatewayListPrint.h>
#include <gatedesk/Journal.h>
#include <gatedesk/JournalDlg.h>
#include <gatedesk/ReplyImport.h>
#include <gatecommon/TextUtil.h>
#include <plat/file.h>
#include <plat/process.h>
#include <plat/spool_dc.h>
#include <plat/ui/application.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/screen.h>

#include <QPushButton>

#include <algorithm>
#include <filesystem>

#include "list_files.h"
#include "manager_box.h"
#include "screen_fit.h"

namespace gatedesk {

namespace {

namespace mb = plat::ui::mb;

struct GatewayColumn {
  const char* heading;
  double widthFactor;
  int format;
};
constexpr GatewayColumn kGatewayColumnSpec[kGatewayColumns] = {
    {"GW Name", 1.5, LVCFMT_RIGHT},     {"Relay PWD", 1.5, LVCFMT_LEFT}, {"SMTP Host Domain", 2.7, LVCFMT_LEFT},
    {"Country Code", 1.7, LVCFMT_LEFT}, {"Area Code", 1.4, LVCFMT_LEFT}, {"Local Number", 1.8, LVCFMT_LEFT},
};

// One sort direction per column, shared by every view of the run.
bool gatewaySortAscending[kGatewayColumns] = {true, true, true, true, true, true};

int compareIgnoringCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

CGateDeskView::CGateDeskView(CGateDeskDoc& doc, QWidget* parent) : CCJListView(parent), doc_(doc) {
  CCJListCtrl& list = GetListCtrl();
  list.ModifyStyle(0, LVS_SHOWSELALWAYS);
  // The row's double-click and the Delete key are commands like the menus'
  // (through the frame, which then knows that a command runs).
  list.onDoubleClick = [this](int row) {
    if (row >= 0) Dispatch(cmd::kEditGateway);
  };
  list.onRightClick = [this](int row, const QPoint& global) { OnContextMenu(row, global); };
  list.onKeyDown = [this](int vk, Qt::KeyboardModifiers mods) {
    if (vk != 0x2E || mods != Qt::NoModifier) return false;
    Dispatch(cmd::kDeleteGateway);
    return true;
  };
}

std::vector<std::string> CGateDeskView::RowTexts(const GatewayInfo& r) {
  return {r.name, MaskedPassword(r.relayPassword), r.smtpHostDomain, r.countryCode, r.areaCode, r.localNumber};
}

void CGateDeskView::OnInitialUpdate() {
  SubclassHeader(true);
  if (!initialised_) {
    initialised_ = true;
    CCJListCtrl& list = GetListCtrl();
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    for (int c = 0; c < kGatewayColumns; ++c)
      list.InsertColumn(c, kGatewayColumnSpec[c].heading, kGatewayColumnSpec[c].format,
                        static_cast<int>(70 * kGatewayColumnSpec[c].widthFactor));
  }
  OnUpdate();
}

void CGateDeskView::SetRow(int row, const GatewayInfo& r) {
  const std::vector<std::string> texts = RowTexts(r);
  for (int c = 0; c < kGatewayColumns; ++c) GetListCtrl().SetItemText(row, c, texts[static_cast<size_t>(c)]);
}

void CGateDeskView::OnUpdate() {
  if (!doc_.RebuildRequested()) return;
  CCJListCtrl& list = GetListCtrl();
  list.SetRedraw(false);
  list.DeleteAllItems();
  const std::vector<GatewayInfo>& records = doc_.Database().records.records();
  for (size_t i = 0; i < records.size(); ++i) {
    const int row = list.InsertItem(static_cast<int>(i), records[i].name);
    SetRow(row, records[i]);
  }
  list.SetRedraw(true);
  if (list.GetItemCount() > 0) list.SelectOnly(0);
  doc_.ClearRebuild();
}

bool CGateDeskView::HandlesCommand(int id) const {
  switch (id) {
    case cmd::kAddGatewayBar:
    case cmd::kAddGateway:
    case cmd::kEditGatewayBar:
    case cmd::kEditGateway:
    case cmd::kDeleteGateway:
    case cmd::kPrint:
    case cmd::kPrintDirect:
    case cmd::kPrintPreview:
    case cmd::kGetAutoDial:
    case cmd::kDeleteAutoDial:
    case cmd::kUpdateAutoDial:
    case cmd::kGetJournal:
    case cmd::kGetParameters:
    case cmd::kUpdateParameters:
    case cmd::kJournalOpen:
    case cmd::kLaunchBookKeeper:
    case cmd::kLaunchVornMerge: return true;
    default: return false;
  }
}

bool CGateDeskView::IsCommandEnabled(int id) const {
  const bool named = doc_.HasDatabaseName();
  const bool selected = GetListCtrl().GetSelectedCount() > 0;
  switch (id) {
    case cmd::kAddGatewayBar:
    case cmd::kAddGateway:
    case cmd::kPrint:
    case cmd::kPrintSetup:
    case cmd::kPrintPreview: return named;
    case cmd::kEditGatewayBar: return named && selected;
    case cmd::kEditGateway:
    case cmd::kDeleteGateway: return selected;
    default: return true;
  }
}

void CGateDeskView::OnCommand(int id) {
  if (!IsCommandEnabled(id)) return;
  switch (id) {
    case cmd::kAddGatewayBar:
    case cmd::kAddGateway: OnAdd(); break;
    case cmd::kEditGatewayBar:
    case cmd::kEditGateway: OnEdit(); break;
    case cmd::kDeleteGateway: OnDelete(); break;
    case cmd::kPrint:
    case cmd::kPrintDirect: OnFilePrint(); break;
    case cmd::kPrintPreview: OnFilePrintPreview(); break;
    case cmd::kGetAutoDial: OnGetAutoDialList(); break;
    case cmd::kDeleteAutoDial: OnDeleteAutoDialList(); break;
    case cmd::kUpdateAutoDial: OnUpdateAutoDialList(); break;
    case cmd::kGetJournal: OnGetJournal(); break;
    case cmd::kGetParameters: OnGetParametersList(); break;
    case cmd::kUpdateParameters: OnUpdateParameters(); break;
    case cmd::kJournalOpen: OnOpenJournal(); break;
    case cmd::kLaunchBookKeeper: OnLaunch("BookKeeper.exe"); break;
    case cmd::kLaunchVornMerge: OnLaunch("VornMerge.exe"); break;
    default: break;
  }
}

bool CGateDeskView::FindRowText(int column, const std::string& text, int skip) const {
  const CCJListCtrl& list = GetListCtrl();
  for (int i = 0; i < list.GetItemCount(); ++i) {
    if (i == skip) continue;
    const std::string cell = list.GetItemText(i, column);
    if (!cell.empty() && compareIgnoringCase(cell, text) == 0) return true;
  }
  return false;
}

// --- Add, Edit, Delete -------------------------------------------------------

bool CGateDeskView::TypedAtForcedEnd(GWInfoSheet& sheet, const GatewayInfo& filled, bool withGroups) {
  // Only a forced end (a logout) cancels the sheet without its user; what
  // the user typed then goes on as after OK, unchecked, to be kept with the
  // document's other changes not saved.
  if (!plat::ui::Application::endForced()) return false;
  sheet.TakeTypedFields();
  GatewayInfo typed = filled;
  sheet.ReadInto(typed, withGroups);
  return !(typed == filled);
}

void CGateDeskView::OnAdd() {
  GWInfoSheet sheet("Add Gateway", this, this);
  sheet.general->m_row = -1;
  if (sheet.DoModal() != plat::ui::IDOK && !TypedAtForcedEnd(sheet, GatewayInfo{}, true)) return;
  GatewayInfo record;
  sheet.ReadInto(record, false);
  record.usageCounter = 0;
  // The save sets the number's gateways back too: the routing may have
  // used them since the list was read, where this copy still shows 0.
  doc_.NoteUsageReset(record.countryCode, record.areaCode);
  std::vector<GatewayInfo>& records = doc_.Database().records.records();
  uint32_t largest = 0;
  for (GatewayInfo& r : records) {
    if (r.id <= largest) continue;
    largest = r.id;
    // The gateways the server already used for this number start afresh
    // with the new one.
    if (r.usageCounter != 0 && r.countryCode == record.countryCode && r.areaCode == record.areaCode)
      r.usageCounter = 0;
  }
  record.id = largest + 1;
  if (doc_.FormatVersion() == kDbFormatVersion && !sheet.service->m_serviceArea.empty())
    record.serviceGroups = sheet.service->m_serviceArea;
  if (!doc_.AddGatewayRecord(record)) {
    ManagerBox(this, "failed to add new Gateway to Database.");
    return;
  }
  CCJListCtrl& list = GetListCtrl();
  const int row = list.InsertItem(list.GetItemCount(), record.name);
  if (row < 0) {
    ManagerBox(this, "Can not insert item to the list control.");
    return;
  }
  SetRow(row, record);
  list.ClearSelection();
  list.setFocus();
  list.SelectOnly(row);
}

void CGateDeskView::OnEdit() {
  if (!doc_.IsOpen()) {
    ManagerBox(this, "Create or Open a database first.");
    return;
  }
  CCJListCtrl& list = GetListCtrl();
  const int row = list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    ManagerBox(this, "Select a gateway first.");
    return;
  }
  GatewayInfo record;
  if (!doc_.Database().records.FindRecordByName(list.GetItemText(row, 0), record)) {
    ManagerBox(this,
               "Can not find this record in current database.\nSomething is unusual. close this tool if necessary.");
    return;
  }
  const bool groups = doc_.FormatVersion() == kDbFormatVersion;
  GWInfoSheet sheet("Edit Gateway Information", this, this);
  sheet.FillFrom(record, row, groups);
  if (sheet.DoModal() != plat::ui::IDOK && !TypedAtForcedEnd(sheet, record, groups)) return;
  sheet.ReadInto(record, groups);
  if (!doc_.Database().records.UpdateRecord(record)) {
    ManagerBox(this, "Failed to update the record.");
    return;
  }
  SetRow(row, record);
  doc_.SetUnsaved();
}

void CGateDeskView::OnDelete() {
  CCJListCtrl& list = GetListCtrl();
  const std::vector<int> rows = list.GetSelectedRows();
  if (rows.empty()) return;
  // Each row removes the first record of its name, as row by row would;
  // the selection and the focus are let go before the rows go (from the
  // last one up): kept, every removal would move them and lay the list
  // out again.
  std::vector<std::string> names;
  names.reserve(rows.size());
  for (int row : rows) names.push_back(list.GetItemText(row, 0));
  doc_.Database().records.RemoveRecordsByName(names);
  list.ClearSelection();
  const int focused = list.GetNextItem(-1, LVNI_FOCUSED);
  if (focused >= 0) list.SetItemState(focused, 0, LVIS_FOCUSED);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) list.DeleteItem(*it);
  list.setFocus();
  const int mark = list.GetSelectionMark();
  if (mark >= 0 && mark < list.GetItemCount()) list.SelectOnly(mark);
  doc_.SetUnsaved();
}

// --- Context menu and sorting ------------------------------------------------

void CGateDeskView::OnContextMenu(int row, const QPoint& global) {
  if (!doc_.IsOpen()) return;
  std::vector<plat::ui::MenuItem> items;
  if (row < 0) {
    items = {{cmd::kAddGatewayBar, "&Add...\tCtrl+A"}, {cmd::kDbSave, "&Save\tCtrl+S"},
             {cmd::kDbClose, "&Close Database"}};
  } else {
    items = {{cmd::kEditGateway, "&Edit...\tCtrl+E", GetListCtrl().GetSelectedCount() <= 1},
             {cmd::kDeleteGateway, "&Delete\tDel"}};
  }
  const int chosen = plat::ui::trackPopupMenu(this, items, global);
  if (chosen != 0) Dispatch(chosen);
}

void CGateDeskView::Dispatch(int id) {
  if (commandSink) commandSink(id);
  else if (HandlesCommand(id)) OnCommand(id);
  else doc_.OnCommand(id);
}

bool CGateDeskView::SortList(int column, bool ascending) {
  CCJListCtrl& list = GetListCtrl();
  struct Row {
    std::vector<std::string> texts;
    unsigned state;
  };
  std::vector<Row> rows;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    Row r;
    for (int c = 0; c < kGatewayColumns; ++c) r.texts.push_back(list.GetItemText(i, c));
    r.state = list.GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED);
    rows.push_back(std::move(r));
  }
  auto less = [column](const Row& a, const Row& b) {
    const std::string x = a.texts[static_cast<size_t>(column)].substr(0, 49);
    const std::string y = b.texts[static_cast<size_t>(column)].substr(0, 49);
    if (column <= 2) return compareIgnoringCase(x, y) < 0;
    return DecimalValue(x) < DecimalValue(y);
  };
  if (ascending)
    std::stable_sort(rows.begin(), rows.end(), less);
  else
    std::stable_sort(rows.begin(), rows.end(), [&less](const Row& a, const Row& b) { return less(b, a); });
  list.DeleteAllItems();
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = list.InsertItem(static_cast<int>(i), rows[i].texts[0]);
    for (int c = 1; c < kGatewayColumns; ++c) list.SetItemText(row, c, rows[i].texts[static_cast<size_t>(c)]);
    list.SetItemState(row, rows[i].state, LVIS_SELECTED | LVIS_FOCUSED);
  }
  return true;
}

void CGateDeskView::OnColumnClick(int column) {
  if (column < 0 || column >= kGatewayColumns) return;
  const bool ascending = gatewaySortAscending[column];
  SortList(column, ascending);
  if (GetFlatHeaderCtrl()) GetFlatHeaderCtrl()->SetSortImage(column, ascending);
  for (int c = 0; c < kGatewayColumns; ++c) gatewaySortAscending[c] = c == column ? !ascending : true;
}

// --- Printing ----------------------------------------------------------------

void CGateDeskView::OnFilePrint() {
  const std::vector<GatewayInfo>& records = doc_.Database().records.records();
  const int pages = GatewayListPageCount(records.size());
  plat::ui::PrintDialogRequest request;
  request.allowPages = true;
  request.minPage = 1;
  request.maxPage = static_cast<uint32_t>(pages);
  request.fromPage = 1;
  request.toPage = static_cast<uint32_t>(pages);
  std::optional<plat::ui::PrintChoice> choice = plat::ui::printDialog(this, request);
  if (!choice) return;
  std::unique_ptr<plat::spool::PrinterDC> dc;
  if (plat::spool::PrinterDC::create(choice->printer, &choice->settings, dc) != 0 || !dc) {
    ManagerBox(this, "Can not open the printer.", mb::Ok | mb::IconError);
    return;
  }
  int from = 1, to = pages;
  if (choice->range == plat::ui::PrintRange::Pages) {
    from = std::max(1, static_cast<int>(choice->fromPage));
    to = std::min(pages, static_cast<int>(choice->toPage));
  }
  if (!PrintGatewayList(*dc, records, doc_.Database().name, from, to, printOutputFile))
    ManagerBox(this, "Printing the gateway list failed.", mb::Ok | mb::IconError);
}

constexpr int kPreviewDpi = 72;

CGatewayListPreview::CGatewayListPreview(std::vector<plat::gfx::Surface> pages, QWidget* parent)
    : Dialog(parent), pages_(std::move(pages)) {
  setWindowTitle("Telvora Gateway List");
  // Smaller than drawn (346 x 514 units, taller than a small screen in any
  // font), the page shrunk to the view; the view is placed again in pixels
  // when the window shows (placePageView).
  setDialogSize(226, 320);
  view_ = addItem<plat::ui::SurfaceView>(
      {plat::ui::Ctl::Custom, 0, "", {5, 25, 216, 290}, 0, plat::ui::makeControl<plat::ui::SurfaceView>});
  QPushButton* prev = addItem<QPushButton>({plat::ui::Ctl::PushButton, IDC_PREVIEW_PREV, "&Prev Page", {5, 6, 49, 15}});
  QPushButton* next =
      addItem<QPushButton>({plat::ui::Ctl::PushButton, IDC_PREVIEW_NEXT, "&Next Page", {57, 6, 49, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "&Close", {172, 6, 49, 15}});
  connect(prev, &QPushButton::clicked, this, [this] { ShowPage(page_ - 1); });
  connect(next, &QPushButton::clicked, this, [this] { ShowPage(page_ + 1); });
  ShowPage(0);
}

CGatewayListPreview::~CGatewayListPreview() = default;

void CGatewayListPreview::ShowPage(int page) {
  if (pages_.empty()) return;
  page_ = std::clamp(page, 0, PageCount() - 1);
  view_->setSurface(&pages_[static_cast<size_t>(page_)]);
  fitPage();
  view_->update();
  EnableDlgItem(IDC_PREVIEW_PREV, page_ > 0);
  EnableDlgItem(IDC_PREVIEW_NEXT, page_ + 1 < PageCount());
}

void CGatewayListPreview::showEvent(QShowEvent* e) {
  Dialog::showEvent(e);
  placePageView();
  // On a screen narrower than the buttons need, the view gives up the width.
  fitToScreen(*this, *view_);
  // The zoom follows the view's final size: the window's resizes above came
  // while the view still had its earlier one.
  fitPage();
}

// The page's view keeps its size in pixels whatever the font, only the
// buttons above it growing with the font, so that a larger font keeps the
// window on a small screen: the first page's shape (a letter page's without
// pages), kPageViewHeight high or as high as the screen leaves, under the
// buttons and centred across the window.
void CGatewayListPreview::placePageView() {
  constexpr int kPageViewHeight = 500;
  const QRect buttons = GetDlgItem(IDC_PREVIEW_PREV)->geometry();
  const int margin = buttons.x();
  const int top = buttons.bottom() + 1 + margin;
  const int room = plat::ui::screenRoom(*this).height() - top - margin;
  const bool shaped = !pages_.empty() && pages_[0].width() > 0 && pages_[0].height() > 0;
  const double shape = shaped ? double(pages_[0].width()) / pages_[0].height() : 8.5 / 11;
  const int height = room > 0 ? std::min(kPageViewHeight, room) : kPageViewHeight;
  const QSize view(static_cast<int>(height * shape + 0.5), height);
  setFixedSize(std::max(width(), view.width() + 2 * margin), top + view.height() + margin);
  view_->setGeometry((width() - view.width()) / 2, top, view.width(), view.height());
}

void CGatewayListPreview::resizeEvent(QResizeEvent* e) {
  Dialog::resizeEvent(e);
  fitPage();
}

// The whole page in the view.
void CGatewayListPreview::fitPage() {
  if (pages_.empty() || view_->width() <= 0 || view_->height() <= 0) return;
  const plat::gfx::Surface& s = pages_[static_cast<size_t>(page_)];
  if (s.width() <= 0 || s.height() <= 0) return;
  view_->setZoom(std::min(double(view_->width()) / s.width(), double(view_->height()) / s.height()));
}

void CGateDeskView::OnFilePrintPreview() {
  CGatewayListPreview preview(
      RenderGatewayListPages(doc_.Database().records.records(), doc_.Database().name, kPreviewDpi), this);
  preview.DoModal();
}

// --- Remote operations -------------------------------------------------------

bool CGateDeskView::AskGatewayAddress(const std::string& title, std::string& name, std::string& address,
                                      std::string& password) {
  GatewayAutoDialList list;
  CGatewayAddressDlg dlg(list, title, this);
  if (dlg.DoModal() != plat::ui::IDOK) return false;
  name = list.gatewayAlias;
  address = list.gatewayEmail;
  password = list.remotePassword;
  return true;
}

std::string CGateDeskView::AskModel(const std::string& gateway) {
  CChooseModelDlg dlg("Choose Model for Gateway (" + gateway + ")", this);
  if (dlg.DoModal() != plat::ui::IDOK) return {};
  return ModelOfIndex(dlg.m_index);
}

void CGateDeskView::OnGetAutoDialList() {
  std::string name, address, password;
  if (!AskGatewayAddress("Get Auto-Dial List", name, address, password)) return;
  CRemoteOperationDlg dlg(kGetAutoDialList, static_cast<GatewayAutoDialList*>(nullptr), name, address, password,
                          this);
  if (dlg.DoModal() == plat::ui::IDOK)
    ManagerBox(this, "Get gateway auto-dial list done. \nYou'll receive the remote Auto-Dial List via return E-mail.");
}

bool CGateDeskView::RunModelOperation(int operation, const char* title, bool onlyFirstModel, const char* refusal) {
  std::string name, address, password;
  if (!AskGatewayAddress(title, name, address, password)) return false;
  const std::string model = AskModel(name);
  if (model.empty()) return false;
  if ((model == "KV-5100") != onlyFirstModel) {
    ManagerBox(this, refusal);
    return false;
  }
  CRemoteOperationDlg dlg(operation, static_cast<GatewayAutoDialList*>(nullptr), name, address, password, this);
  return dlg.DoModal() == plat::ui::IDOK;
}

void CGateDeskView::OnDeleteAutoDialList() {
  if (RunModelOperation(kDeleteAutoDialList, "Delete Auto-Dial List", true,
                        "Delete Auto-Dial List command is not available for the selected model."))
    ManagerBox(this, "the auto-dial list will be removed from the gateway.");
}

void CGateDeskView::OnUpdateAutoDialList() {
  std::optional<std::string> path =
      AskListFile(this, false, "Open Gateway Auto-Dial List File", "gwa", kAutoDialOpenFilter);
  if (!path) return;
  GatewayAutoDialList list;
  if (!ReadAutoDialFile(list, *path)) {
    ManagerBox(this, "Can not open the Auto-Dial List file.");
    return;
  }
  CGatewayAddressDlg address(list, "Update Auto-Dial List - \"" + *path + "\"", this);
  if (address.DoModal() != plat::ui::IDOK) return;
  CRemoteOperationDlg dlg(kUpdateAutoDialList, &list, list.gatewayAlias, list.gatewayEmail, list.remotePassword,
                          this);
  if (dlg.DoModal() == plat::ui::IDOK) ManagerBox(this, "Auto-Dial List Update operation was successful ");
}

void CGateDeskView::OnGetJournal() {
  if (RunModelOperation(kGetJournal, "Get Journal", false, "Get Journal command is not available for model KV-5100."))
    ManagerBox(this, "Get Journal operation is done. \nYou'll receive the Journal via return E-mail.");
}

void CGateDeskView::OnGetParametersList() {
  if (RunModelOperation(kGetParametersList, "Get Parameters List", false,
                        "Get Parameters command is not available for model KV-5100."))
    ManagerBox(this,
               "Get Parameters List operation is done. \nYou'll receive the Parameters List via return E-mail.");
}

void CGateDeskView::OnUpdateParameters() {
  std::optional<std::string> path =
      AskListFile(this, false, "Open Gateway Parameters List File", "gwp", kParametersOpenFilter);
  if (!path) return;
  std::string name, address, password;
  if (!AskGatewayAddress("Update Parameters List - \"" + *path + "\"", name, address, password)) return;
  const std::string model = AskModel(name);
  if (model.empty()) return;
  if (model == "KV-5100") {
    ManagerBox(this, "Update Parameters command is not available for model KV-5100.");
    return;
  }
  GatewayParametersList list;
  list.model = model;
  // A mailed reply is read as Parameters Open reads it; the model of the
  // file is the one the update carries.
  const bool read = EndsWithExactly(*path, ".txt") ? static_cast<bool>(ImportParametersReply(list, *path))
                                                   : list.Read(*path);
  if (!read) return;
  CRemoteOperationDlg dlg(kUpdateParametersList, &list, name, address, password, this);
  if (dlg.DoModal() == plat::ui::IDOK) ManagerBox(this, "Update Parameters List operation is successful.");
}

// --- Journal and tools -------------------------------------------------------

void CGateDeskView::OnOpenJournal() {
  std::optional<std::string> chosen =
      AskListFile(this, false, "Open Journal", "txt", "Journal Files (*.txt)|*.txt| Journal Files (*.gwj)|*.gwj|");
  if (!chosen) return;
  std::string path = *chosen;
  if (path.find(".txt", 1) != std::string::npos) {
    std::vector<uint8_t> bytes;
    if (plat::file::readWhole(path, bytes) == plat::file::Status::Ok) {
      const std::string journal = ReplaceExtension(path, ".gwj");
      if (plat::file::replaceContent(journal, bytes) == plat::file::Status::Ok) path = journal;
    }
  }
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) {
    ManagerBox(this, "Please select a journal file", mb::Ok | mb::IconInformation);
    return;
  }
  std::string text(bytes.begin(), bytes.end());
  text = text.substr(0, text.find('\0'));
  CJournalDlg dlg(path, JournalRowsFromText(text), this);
  dlg.DoModal();
}

void CGateDeskView::OnLaunch(const char* program) {
  plat::process::StartOptions options;
  options.currentFolder = std::filesystem::current_path().string();
  plat::process::Process process;
  if (plat::process::Process::start(std::vector<std::string>{program}, options, process) ==
      plat::process::Result::Ok)
    return;
  const std::string message = std::string("Failed to launch ") + program +
                              (std::string(program) == "BookKeeper.exe" ? ". Please check if this file exists "
                                                                         : ". Please check if this file exists.");
  ManagerBox(this, message, mb::Ok | mb::IconError);
}

}  // namespace gatedesk
