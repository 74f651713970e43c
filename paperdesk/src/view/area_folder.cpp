// CPaperdeskViewPane: opening, closing and refreshing the current folder,
// the switch between the forms, and the input focus.
#include <paperdesk/app.h>
#include <paperdesk/name_text.h>
#include <plat/ui/metrics.h>
#include <plat/ui/pump_messages.h>

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "arrangement.h"
#include "document_area.h"
#include "list_control.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

CFdrDocCtrl* CPaperdeskViewPane::addTile(DocumentNo document, const FolderFacts& facts, bool fromStoredPlace,
                                         bool shared, bool keepSelection, uint32_t& selected, uint32_t& attachOnly,
                                         DocumentNo& lastSelected, ArrangeRecord* sorted) {
  auto t = std::make_unique<CFdrDocCtrl>();
  t->SetFolder(store.openFolder, facts.path, facts.kind, !facts.readOnly);
  if (!t->SetDocumentNo(document)) return nullptr;
  // Most tiles of a Desktop folder being opened lie out of view where they
  // were left: one read of the record binds them, and the record is mapped
  // at its first use.
  if (fromStoredPlace && !shared && keepSelection) {
    t->SetControlIndex(uint32_t(store.tiles.size()));
    if (t->CreateOutOfViewAtStoredPlace(window_, store.viewOrigin.first, store.viewOrigin.second))
      return addTileOutOfView(std::move(t), selected, attachOnly, lastSelected, sorted);
  }
  const HeldRecord held(*t);
  t->SetControlIndex(uint32_t(store.tiles.size()));
  t->SetFolderViewPosition(store.viewOrigin.first, store.viewOrigin.second);
  TileRect r;
  t->GetControlRect(r);
  if (!fromStoredPlace || shared || (r.left == 0 && r.top == 0)) r = GetNewDocumentPositionOfCurrentFolder(r);
  t->MoveControl(r.left, r.top);
  // A shared folder keeps no selection from one opening to the next.
  if ((shared || !keepSelection) && t->GetSelectedNumber(true) != 0) t->Unselect(false, false, false);
  CFdrDocCtrl* tile = t.get();
  store.tiles.push_back(std::move(t));
  if (!tile->Create(window_, false)) return tile;  // keeps its slot, gets no row
  const bool isSelected = tile->GetSelectStatus(false) != 0;
  addRow(ListControl::newRow(*tile), isSelected);
  if (isSelected) {
    ++selected;
    if (attachOnlyDocument(*tile)) ++attachOnly;
    lastSelected = document;
  }
  if (QWidget* w = tile->window()) w->setVisible(viewMode_ == 0);
  if (sorted) *sorted = arrangeRecordOf(*tile, 0);
  return tile;
}

CFdrDocCtrl* CPaperdeskViewPane::addTileOutOfView(std::unique_ptr<CFdrDocCtrl> t, uint32_t& selected,
                                                  uint32_t& attachOnly, DocumentNo& lastSelected,
                                                  ArrangeRecord* sorted) {
  CFdrDocCtrl* tile = t.get();
  store.tiles.push_back(std::move(t));
  const DocumentInformation& r = *tile->recordAsLastRead();  // whole and usable: the tile was bound from it
  addRow(ListControl::newRow(*tile), r.selectionNo != 0);
  if (r.selectionNo != 0) {
    ++selected;
    if (r.type == 1 && r.pageCount == 0) ++attachOnly;
    lastSelected = tile->GetDocumentNo();
  }
  if (sorted) {
    sorted->slot = 0;
    sorted->name = textOfName(plat::text::terminatedText(r.name));
    sorted->pages = r.pageCount;
    sorted->size = r.dataSize;  // a document with pages: its record's size
    sorted->typeCode = typeCodeOf(r.imageTypes);
    sorted->date = r.updateDate;
  }
  return tile;
}

void CPaperdeskViewPane::addRows(const std::vector<std::pair<QTreeWidgetItem*, bool>>& rows) {
  if (rows.empty()) return;
  QList<QTreeWidgetItem*> items;
  items.reserve(qsizetype(rows.size()));
  for (const auto& [item, selected] : rows) items.push_back(item);
  const bool wasSyncing = syncing_;
  syncing_ = true;
  list_->addTopLevelItems(items);
  for (const auto& [item, selected] : rows)
    if (selected) list_->markSelected(item, true);
  syncing_ = wasSyncing;
}

void CPaperdeskViewPane::addRow(QTreeWidgetItem* item, bool selected) {
  if (openingRows_) {
    openingRows_->emplace_back(item, selected);
    return;
  }
  const bool wasSyncing = syncing_;
  syncing_ = true;
  list_->addTopLevelItem(item);
  if (selected) list_->markSelected(item, true);
  syncing_ = wasSyncing;
}

int CPaperdeskViewPane::OpenSelectFolder(int showProgress) {
  const ViewTiming timing("Folder open : ");
  traceViewEntry("OpenSelectFolder");
  if (!store.tiles.empty()) return 0;
  CPaperdeskApp& app = theApp();
  store.folderOpen = false;
  const FolderNo folder = app.GetCurrentFolderNo();
  FolderFacts facts;
  if (!store.folderFacts(folder, facts) || facts.path.empty()) {
    timing.end(0);
    return 0;
  }
  store.openFolder = folder;
  facts_ = facts;
  store.WaitForDocumentHandling(folder, 1);
  store.ResetDocumentHandlingInformation(folder);
  const bool shared = facts.kind == SharedFolder;
  std::vector<DocumentNo> numbers;
  // A Desktop folder's records are read on threads from before the
  // recovery's look at the folder, beside it and the tiles' making; when
  // the recovery changed the folder, the list and records are read after
  // it (a shared folder's only after it, as before).
  std::optional<RecordFolderReads> records;
  const auto readList = [&] {
    records.reset();
    const bool listed = store.ReadFolderDocumentList(folder, numbers);
    // The store's limit of a folder; the area never holds more.
    if (numbers.size() > kMaxFolderDocuments) numbers.resize(kMaxFolderDocuments);
    records.emplace(folder, facts.path, listed && !shared ? numbers : std::vector<DocumentNo>{});
    return listed;
  };
  bool read = !shared && readList();
  const FolderDocumentLists::Recovered recovered = store.RecoverDocuments(folder);
  tellRecoveredLater(window_, {recovered.newDocumentsTakenAway, recovered.changesUndone, recovered.deletionsEnded, 0});
  if (!records || !records->folderAsWhenBegun()) read = readList();
  plat::ui::WaitCursor cursor;
  uint32_t selected = 0, attachOnly = 0;
  DocumentNo lastSelected = 0;
  // The rows' records for the list's first sort, by slot.
  std::vector<ArrangeRecord> sorted;
  bool rowsSorted = false;
  if (read && !numbers.empty() && shared) {
    app.SetCurrentFolderViewOrigin(0, 0);
    app.SetCurrentFolderViewExtent(window_->width(), window_->height());
  }
  // A folder's stored place may be its end (an import scrolls to the new
  // tile): the program's first look at it starts at its first tiles.
  if (openedThisRun_.insert(folder).second) app.SetCurrentFolderViewOrigin(0, 0);
  plane_.loadPlane();
  if (read && !numbers.empty()) {
    const float step = 100.0f / float(numbers.size());
    float done = 0;
    if (showProgress) app.SetProgressStatus(1, 0, 0);
    store.tiles.reserve(numbers.size());
    sorted.reserve(numbers.size());
    // The bar moves with the percent, at most every 40 ms (each step lays
    // the status bar out and repaints the bar): not once a document.
    uint32_t shownPercent = UINT32_MAX;
    auto shownAt = std::chrono::steady_clock::time_point();
    // The rows go into the list in one insertion after the loop (one a
    // tile laid the list's model and view out again each time).
    std::vector<std::pair<QTreeWidgetItem*, bool>> rows;
    rows.reserve(numbers.size());
    openingRows_ = &rows;
    for (DocumentNo n : numbers) {
      sorted.emplace_back();
      addTile(n, facts, true, shared, true, selected, attachOnly, lastSelected, &sorted.back());
      done += step;
      if (!showProgress || uint32_t(done + 0.5f) == shownPercent) continue;
      const auto now = std::chrono::steady_clock::now();
      if (now - shownAt < std::chrono::milliseconds(40)) continue;
      shownPercent = uint32_t(done + 0.5f);
      shownAt = now;
      progress(showProgress, done);
    }
    openingRows_ = nullptr;
    records.reset();
    // The rows go into the list once, already in the list's order (sorted
    // after going in, all of them were taken out and put in again).
    rowsSorted = sorted.size() == store.tiles.size() && sortRowsBefore(sortCodeOf(orderKey_, ascending_), rows, sorted);
    addRows(rows);
    if (showProgress) {
      app.SetProgressStatus(1, 100, 0);
      app.SetProgressStatus(0, 0, 0);
    }
  }
  app.SetNumberOfSelectedDocuments(selected);
  app.SetNumberOfSelectedAttachOnlyDocuments(attachOnly);
  if (selected == 1) app.SetCurrentSelection(2, folder, lastSelected);
  store.folderOpen = true;
  UpdateViewArea();
  KeepTilesApart();  // a folder stored with tiles over each other
  if (!rowsSorted) {
    std::vector<const ArrangeRecord*> known;
    if (sorted.size() == store.tiles.size())
      for (const ArrangeRecord& r : sorted) known.push_back(&r);
    sortRows(sortCodeOf(orderKey_, ascending_), known.empty() ? nullptr : &known);
  }
  store.MarkOpenViewerDocuments();
  app.ReflectClipboardCutStatus();
  timing.end(store.tiles.size());
  return 1;
}

void CPaperdeskViewPane::removeAllTiles() {
  const bool wasSyncing = syncing_;
  syncing_ = true;
  if (list_) list_->clear();
  syncing_ = wasSyncing;
  for (auto& t : store.tiles)
    if (t) t->CloseDocument(false);
  store.tiles.clear();
  previewDocument_ = 0;
  theApp().SetNumberOfSelectedDocuments(0);
  theApp().SetNumberOfSelectedAttachOnlyDocuments(0);
}

int CPaperdeskViewPane::CloseSelectFolder() {
  const ViewTiming timing("Folder close : ");
  traceViewEntry("CloseSelectFolder");
  const size_t count = store.tiles.size();
  const bool wasOpen = store.folderOpen;
  store.folderOpen = false;
  if (count > 0) {
    plat::ui::WaitCursor cursor;
    removeAllTiles();
    if (!store.CheckDocumentHandlingInformation(store.openFolder, 1))
      store.ResetDocumentHandlingInformation(store.openFolder);
    redraw();
  } else if (wasOpen && hBar_) {
    hBar_->hide();
    vBar_->hide();
  }
  timing.end(count);
  return 1;
}

int CPaperdeskViewPane::UpdateSelectFolder(int addNew, int showProgress) {
  if (!store.folderOpen || facts_.kind != SharedFolder) return 1;
  const FolderNo folder = store.openFolder;
  if (store.CheckDocumentHandlingInformation(folder, 0)) return 1;  // someone is changing it
  const ViewTiming timing("Select folder update : ");
  const size_t before = store.tiles.size();
  CPaperdeskApp& app = theApp();
  int result = 1;
  std::vector<DocumentNo> numbers;
  FolderFacts facts;
  if (!store.folderFacts(folder, facts) || !store.ReadFolderDocumentList(folder, numbers)) {
    result = 0;
  } else if (!numbers.empty() || !store.tiles.empty()) {
    if (numbers.size() > kMaxFolderDocuments) numbers.resize(kMaxFolderDocuments);
    // The rows that stay, and the numbers that are new.
    std::vector<bool> seen(size_t(rowCount()), false);
    std::vector<DocumentNo> fresh;
    uint32_t selected = 0;
    std::unordered_map<DocumentNo, int> rows;
    for (int r = 0; r < rowCount(); ++r)
      if (CFdrDocCtrl* t = tileOfRow(r)) rows.emplace(t->GetDocumentNo(), r);
    for (DocumentNo n : numbers) {
      const auto it = rows.find(n);
      if (it == rows.end()) {
        if (!store.FindTile(n)) fresh.push_back(n);
        continue;
      }
      CFdrDocCtrl* t = tileOfRow(it->second);
      t->CloseDocument();
      if (t->GetSelectStatus(false)) ++selected;
      seen[size_t(it->second)] = true;
    }
    std::unordered_set<DocumentNo> listed(numbers.begin(), numbers.end());
    bool removed = false;
    for (int r = rowCount() - 1; r >= 0; --r) {
      if (seen[size_t(r)]) continue;
      CFdrDocCtrl* t = tileOfRow(r);
      const bool was = syncing_;
      syncing_ = true;
      delete list_->takeTopLevelItem(r);
      syncing_ = was;
      if (!t) continue;
      t->CloseDocument(false);
      store.tiles[t->GetControlIndex()].reset();
      removed = true;
    }
    // Tiles without a row (no window) whose documents went.
    for (auto& t : store.tiles)
      if (t && !listed.count(t->GetDocumentNo())) {
        t->CloseDocument(false);
        t.reset();
        removed = true;
      }
    if (removed) {
      store.tiles.erase(std::remove(store.tiles.begin(), store.tiles.end(), nullptr), store.tiles.end());
      for (size_t i = 0; i < store.tiles.size(); ++i) store.tiles[i]->SetControlIndex(uint32_t(i));
      store.ReoderSelectNumberOfSelectedFolderDocument();
      app.SetNumberOfSelectedDocuments(selected);
      app.UpdateCurrentSelection();
    }
    if (addNew && !fresh.empty()) {
      plat::ui::WaitCursor cursor;
      uint32_t ignored = 0, attach = 0;
      DocumentNo last = 0;
      const float step = 100.0f / float(fresh.size());
      float done = 0;
      for (DocumentNo n : fresh) {
        if (store.tiles.size() >= kMaxFolderDocuments) break;
        addTile(n, facts, false, true, false, ignored, attach, last);
        done += step;
        progress(showProgress, done);
      }
      if (showProgress) app.SetProgressStatus(0, 0, 0);
      redraw();
    }
    UpdateViewArea();
  }
  timing.end(before);
  app.UpdateSelectedDataSize();
  app.UpdateSelectedPageCount();
  return result;
}

int CPaperdeskViewPane::AddTileOfFolderDocument(DocumentNo document) {
  if (!store.folderOpen || store.FindTile(document) || store.tiles.size() >= kMaxFolderDocuments) return 0;
  uint32_t selected = 0, attachOnly = 0;
  DocumentNo last = 0;
  const CFdrDocCtrl* tile =
      addTile(document, facts_, false, facts_.kind == SharedFolder, false, selected, attachOnly, last);
  if (!tile || rowOfDocument(document) < 0) return 0;
  imports_.showLastTile();
  return 1;
}

int CPaperdeskViewPane::SetViewMode(int listForm) {
  const bool toList = (listForm & 0xFF) != 0;
  CPaperdeskApp& app = theApp();
  // The store half asks the application which form shows.
  if (app.GetViewMode() != int(toList)) app.SetViewMode(int(toList));
  if (toList && viewMode_ != 1) {
    showTiles(false);
    viewMode_ = 1;
    hBar_->hide();
    vBar_->hide();
    list_->show();
    listForm_.markTextsStale();  // the rows' texts may have changed behind the tiles
    OnSize();
    SetFocusFolderDocument(app.GetCurrentDocumentNo());
    previewDocument_ = 0;
  } else if (!toList && viewMode_ != 0) {
    list_->hide();
    viewMode_ = 0;
    showTiles(true);
    UpdateScrollBar();
    SetFocusFolderDocument(app.GetCurrentDocumentNo());
  }
  redraw();
  return 1;
}

void CPaperdeskViewPane::showTiles(bool shown) {
  for (const auto& t : store.tiles)
    if (t && t->window()) t->window()->setVisible(shown);
}

void CPaperdeskViewPane::OnSize() {
  if (!window_ || !list_) return;
  UpdateScrollBar();
  fitListColumns();
  int width = window_->width();
  if (theApp().settings().majorVer >= 2) {
    // The columns, the vertical bar and the list's frame.
    int total = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL) + 2 * list_->frameWidth();
    for (int c = 0; c < 5; ++c) total += list_->header()->sectionSize(c);
    width = std::min(width, total);
  }
  list_->setGeometry(0, 0, width, window_->height());
  redraw();
}

void CPaperdeskViewPane::OnSetFocus() {
  CPaperdeskApp& app = theApp();
  if (store.tiles.empty()) {
    app.SetFocusFolderView();
    return;
  }
  if (viewMode_ == 1) {
    list_->setFocus();
    if (!list_->currentItem()) {
      int row = 0;
      const uint32_t count = app.GetNumberOfSelectedDocuments();
      for (int r : selectedRows())
        if (CFdrDocCtrl* t = tileOfRow(r); t && count && t->GetSelectedNumber(false) == count) row = r;
      if (QTreeWidgetItem* item = list_->topLevelItem(row))
        list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    return;
  }
  CFdrDocCtrl* focus = nullptr;
  uint32_t highest = 0;
  for (int r : selectedRows())
    if (CFdrDocCtrl* t = tileOfRow(r); t && t->GetSelectedNumber(false) > highest) {
      highest = t->GetSelectedNumber(false);
      focus = t;
    }
  if (!focus && !store.tiles.empty()) focus = store.tiles.back().get();
  if (focus && focus->window()) focus->SetInputFocus();
}

DocumentNo CPaperdeskViewPane::GetFirstSelectedDocumentNo() {
  if (store.tiles.empty()) return 0;
  wait();
  store.ReoderSelectNumberOfSelectedFolderDocument();
  for (int r : selectedRows())
    if (CFdrDocCtrl* t = tileOfRow(r); t && t->GetSelectedNumber(false) == 1) return t->GetDocumentNo();
  return 0;
}

int CPaperdeskViewPane::SetFocusFolderDocument(DocumentNo document) {
  const int row = rowOfDocument(document);
  if (row < 0) return 0;
  CFdrDocCtrl* t = tileOfRow(row);
  if (viewMode_ == 1) {
    theApp().SetCurrentSelection(2, store.openFolder, document);
    list_->setCurrentItem(list_->topLevelItem(row), 0, QItemSelectionModel::NoUpdate);
    list_->setFocus();
  } else if (t) {
    t->SetInputFocus();
  }
  return 1;
}

int CPaperdeskViewPane::ReoderSelectNumberOfSelectedFolderDocument() {
  if (!anyRowSelected()) return 1;
  wait();
  const ViewTiming timing("Re-order select number : ");
  store.ReoderSelectNumberOfSelectedFolderDocument();
  timing.end(theApp().GetNumberOfSelectedDocuments());
  return 1;
}

uint32_t CPaperdeskViewPane::GetNumberOfFolderDocument(FolderNo folder, int* ok) {
  std::vector<DocumentNo> numbers;
  const bool read = store.ReadFolderDocumentList(folder, numbers);
  if (ok) *ok = read ? 1 : 0;
  return uint32_t(numbers.size());
}

}  // namespace paperdesk
