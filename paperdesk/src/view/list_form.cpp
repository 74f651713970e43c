// ListForm: the list form: sorting the rows, their selection kept in step
// with the tiles, column clicks, the in-place rename with its refusals and
// undo record, column widths and the preview beside the list.
#include <paperdesk/app.h>
#include <paperdesk/drop_files.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <scribe/records.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "arrangement.h"
#include "document_area.h"
#include "list_control.h"
#include "list_form.h"
#include "store_app.h"

namespace paperdesk {

ArrangeRecord arrangeRecordOf(CFdrDocCtrl& t, uint32_t slot) {
  const HeldRecord held(t);
  ArrangeRecord r;
  r.slot = slot;
  t.GetDocumentName(r.name);
  r.pages = t.GetNumberOfPages();
  r.size = t.GetDocumentSize();
  r.typeCode = typeCodeOf(t.GetDocumentImageTypes());
  t.GetDocumentUpdateDate(r.date);
  return r;
}

namespace {

using Rows = std::vector<std::pair<QTreeWidgetItem*, bool>>;

// Puts `rows` (each with its selection) in the order their records (row
// r's at r) take by `key` and `up`; false when they were in it already.
bool orderRows(Rows& rows, std::vector<ArrangeRecord>& records, int key, bool up) {
  for (size_t r = 0; r < records.size(); ++r) records[r].slot = uint32_t(r);
  sortForArrange(records, key, up);
  bool moved = false;
  for (size_t i = 0; i < records.size() && !moved; ++i) moved = records[i].slot != i;
  if (!moved) return false;
  Rows sorted;
  sorted.reserve(rows.size());
  for (const ArrangeRecord& r : records) sorted.push_back(rows[r.slot]);
  rows = std::move(sorted);
  return true;
}

}  // namespace

void ListForm::sortRows(int sortCode, const std::vector<const ArrangeRecord*>* known) {
  int key = 0;
  bool up = true;
  if (!pane_.list() || !orderOfSortCode(sortCode, key, up) || rowCount() < 2) return;
  Rows rows;
  std::vector<ArrangeRecord> records;
  rows.reserve(size_t(rowCount()));
  records.reserve(size_t(rowCount()));
  for (int r = 0; r < rowCount(); ++r) {
    QTreeWidgetItem* item = pane_.list()->topLevelItem(r);
    rows.emplace_back(item, item->isSelected());
    CFdrDocCtrl* t = tileOfRow(r);
    const ArrangeRecord* read =
        t && known && t->GetControlIndex() < known->size() ? (*known)[t->GetControlIndex()] : nullptr;
    records.push_back(read ? *read : t ? arrangeRecordOf(*t, 0) : ArrangeRecord{});
  }
  if (!orderRows(rows, records, key, up)) return;
  const bool was = pane_.syncing_;
  pane_.syncing_ = true;
  QTreeWidgetItem* current = pane_.list()->currentItem();
  // All rows out and back in sorted, each in one step.
  pane_.list()->invisibleRootItem()->takeChildren();
  QList<QTreeWidgetItem*> sortedItems;
  sortedItems.reserve(qsizetype(rows.size()));
  for (const auto& [item, selected] : rows) sortedItems.push_back(item);
  pane_.list()->addTopLevelItems(sortedItems);
  // Taken out and put back, a row has lost its selection.
  for (const auto& [item, selected] : rows)
    if (selected) pane_.list()->markSelected(item, true);
  if (current) pane_.list()->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
  pane_.syncing_ = was;
}

bool ListForm::sortRowsBefore(int sortCode, Rows& rows, std::vector<ArrangeRecord>& bySlot) {
  int key = 0;
  bool up = true;
  if (!pane_.list() || !orderOfSortCode(sortCode, key, up)) return false;
  std::vector<uint32_t> rowSlots;
  rowSlots.reserve(rows.size());
  for (const auto& [item, selected] : rows) {
    const CFdrDocCtrl* t = pane_.list()->tileOf(item);
    if (!t || t->GetControlIndex() >= bySlot.size()) return false;
    rowSlots.push_back(t->GetControlIndex());
  }
  std::vector<ArrangeRecord> records;
  records.reserve(rows.size());
  for (uint32_t slot : rowSlots) records.push_back(std::move(bySlot[slot]));
  orderRows(rows, records, key, up);
  return true;
}

void ListForm::OnRowSelectionChanged(int row, bool selected) {
  if (pane_.syncing_) return;
  CFdrDocCtrl* t = tileOfRow(row);
  if (!t) return;
  CPaperdeskApp& app = theApp();
  const bool tileSelected = t->GetSelectStatus(false) != 0;
  if (selected) {
    if (tileSelected)
      app.SetCurrentSelection(2, t->GetFolderNo(), t->GetDocumentNo());
    else
      t->Select(false, false, true, 0);
  } else if (tileSelected) {
    t->Unselect(true, true, false);
  }
  if (app.settings().majorVer >= 2 && pane_.viewMode() == 1) pane_.redraw();
}

void ListForm::OnColumnClick(int column) {
  static constexpr int kArrangeKeys[5] = {1, 0, 2, 3, 4};
  if (column < 0 || column > 4) return;
  if (column != 1) {
    pane_.ArrangeOfFolderDocument(kArrangeKeys[column], 1);
    return;
  }
  // The number of pages sorts the rows only.
  pane_.ascending_ = pane_.orderKey_ == kOrderPages ? !pane_.ascending_ : true;
  pane_.orderKey_ = kOrderPages;
  sortRows(sortCodeOf(kOrderPages, pane_.ascending_));
}

void ListForm::OnRowDoubleClick(int row) {
  if (CFdrDocCtrl* t = tileOfRow(row)) t->DocumentOpenByViewer();
  pane_.redraw();
}

bool ListForm::PreTranslateMessage(QObject* target, QEvent* event) {
  if (pane_.viewMode() != 1 || !pane_.list() || event->type() != QEvent::KeyPress) return false;
  auto* w = qobject_cast<QWidget*>(target);
  if (!w || (w != pane_.list() && !pane_.list()->isAncestorOf(w))) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (labelEdit_) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
    return pane_.list()->endNameEdit(key != Qt::Key_Escape);
  }
  if (key == Qt::Key_Escape) theApp().FreeOfClipboardInformation(false, true);
  return false;
}

bool ListForm::OnBeginLabelEdit(int row) {
  if (!tileOfRow(row)) return false;
  theApp().DestroyAcceleratorTable();  // every key reaches the editor
  labelEdit_ = true;
  pane_.list()->viewport()->update();
  return true;
}

void ListForm::renameAgain(int row) {
  QTimer::singleShot(0, pane_.list(), [list = pane_.list(), row] { list->editName(row); });
}

void ListForm::OnEndLabelEdit(int row, const std::string* name) {
  CPaperdeskApp& app = theApp();
  app.CreateAcceleratorTable();
  labelEdit_ = false;
  CFdrDocCtrl* t = tileOfRow(row);
  std::string current;
  if (!name || !t || !t->GetDocumentName(current)) {
    pane_.redraw();
    return;
  }
  const std::string& caption = app.settings().caption;
  if (name->empty()) {
    renameAgain(row);
  } else if (nameHasRefusedCharacter(*name) || !IsSafeFileName(*name)) {
    plat::ui::messageBox(pane_.widget(), pane_.texts.renameError + "\n" + kRefusedNameText, caption,
                         plat::ui::mb::IconError);
    renameAgain(row);
  } else if (!pane_.CheckFolderDocumentName(*name, t->GetFolderNo(), t->GetDocumentNo())) {
    std::vector<std::string> m;
    pane_.store.GetSpecifiedNameExistMessageTexts(m);
    plat::ui::messageBox(pane_.widget(), m[0] + " " + current + m[1], caption, plat::ui::mb::IconError);
    renameAgain(row);
  } else if (*name != current) {
    // RenameUndoRecord: the folder, the document and the name before.
    if (auto* record = static_cast<uint8_t*>(iiGlobalAlloc(8 + current.size() + 1))) {
      const FolderNo folder = t->GetFolderNo();
      const DocumentNo document = t->GetDocumentNo();
      std::memcpy(record, &folder, 4);
      std::memcpy(record + 4, &document, 4);
      std::memcpy(record + 8, current.c_str(), current.size() + 1);
      app.CancelUndo();
      UndoInformation& u = app.undo();
      u.valid = true;
      u.kind = 1;
      u.operation = 0;  // rename
      u.data = record;
    }
    t->SetDocumentName(*name, true);
    listRowsChanged();
  }
  pane_.redraw();
}

void ListForm::OnColumnResized() {
  if (!pane_.list() || fittingColumns_) return;
  // A column the user sized ends the fitting of the columns to the area.
  stopFittingColumns();
  for (int c = 0; c < 5; ++c) columnWidths_[c] = pane_.list()->header()->sectionSize(c);
  if (theApp().settings().majorVer >= 2 && pane_.viewMode() == 1) pane_.OnSize();
}

int CPaperdeskViewPane::CheckFolderDocumentName(const std::string& name, FolderNo folder, DocumentNo except) {
  // One rule for both editors: the name must serve as a file name.
  if (nameHasRefusedCharacter(name) || !IsSafeFileName(name)) return 0;
  std::string check;
  CPaperdeskApp::GetConfigString("Document Information", "DocumentNameCheck", "0", check,
                                 theApp().GetConfigFilePath());
  if (check != "1" || !store.isOpenFolder(folder)) return 1;
  for (const auto& t : store.tiles) {
    std::string other;
    if (t && t->GetDocumentNo() != except && t->GetDocumentName(other) && other == name) return 0;
  }
  return 1;
}

int CPaperdeskViewPane::CancelUndo() { return store.CancelUndo(); }

int CPaperdeskViewPane::NotifySelectedDocument(DocumentNo document) {
  if (const int row = rowOfDocument(document); row >= 0) markRow(row, true);
  return store.NotifySelectedDocument(document);
}

int CPaperdeskViewPane::NotifyUnselectedDocument(DocumentNo document) {
  if (const int row = rowOfDocument(document); row >= 0) markRow(row, false);
  return store.NotifyUnselectedDocument(document);
}

// --- the preview ----------------------------------------------------------------------------

void ListForm::paintPreview(QWidget& on) {
  CPaperdeskApp& app = theApp();
  if (app.settings().majorVer < 2 || !pane_.list()) return;
  int listWidth = 0;
  for (int c = 0; c < 5; ++c) listWidth += pane_.list()->header()->sectionSize(c);
  const std::vector<int> rows = selectedRows();
  CFdrDocCtrl* tile = rows.size() == 1 && on.width() >= listWidth ? tileOfRow(rows[0]) : nullptr;
  const auto hidePreview = [this] {
    if (CFdrDocCtrl* old = pane_.store.FindTile(pane_.previewDocument_); old && old->window()) old->window()->hide();
  };
  if (pane_.previewDocument_ && (!tile || pane_.previewDocument_ != tile->GetDocumentNo())) {
    hidePreview();
    if (tile) pane_.previewDocument_ = 0;
  }
  const int bar = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
  int y = pane_.list()->header()->height();
  int tileHeight = 0;
  QWidget* w = tile ? tile->windowOnDemand() : nullptr;
  if (w) {
    uint32_t thumbW = 0, thumbH = 0;
    tile->GetThumbnailSize(thumbW, thumbH);
    int32_t markW = 0, markH = 0;
    if (tile->GetNumberOfPages() >= 2 && tile->GetMultiPageMarkSize(markW, markH) && uint32_t(markW) > thumbW)
      thumbW = uint32_t(markW);
    // Only a tile not yet in its place is moved, shown and raised: each of
    // these repaints the area, which would paint again without end.
    const QPoint at(listWidth + 2 * bar - (w->width() - int(thumbW)) / 2, y);
    if (!w->isVisible() || w->pos() != at) {
      w->move(at);
      w->show();
      w->raise();
      pane_.list()->raise();
    }
    tileHeight = w->height();
  }
  // The preview is all the area paints in the list form: the window colour
  // first, so that nothing of the tiles or a former preview stays.  (Tiles
  // are hidden, moved and shown before: a child changed under an open
  // painter repaints its parent.)
  QPainter p(&on);
  p.fillRect(on.rect(), systemColor(plat::ui::metrics::COLOR_WINDOW));
  if (!tile) return;
  const QFontMetrics fm = p.fontMetrics();
  const int lineHeight = fm.ascent() + 2 * fm.descent();
  int labelWidth = 0;
  for (const std::string& l : pane_.texts.previewLabels)
    labelWidth = std::max(labelWidth, fm.horizontalAdvance(QString::fromStdString(l)));
  const int labelLeft = listWidth + bar, labelRight = std::min(labelLeft + labelWidth, on.width());
  const int valueLeft = std::min(labelRight + 2 * fm.averageCharWidth(), on.width());
  std::string name, location, attached;
  tile->GetDocumentName(name);
  app.GetFolderName(tile->GetFolderNo(), &location, 1);
  const uint32_t pages = tile->GetNumberOfPages();
  const bool attachOnly = tile->GetDocumentType() == 1 && pages == 0;
  if (attachOnly) tile->GetTypeNameOfOriginalData(attached, 0, false, 0);
  DocumentDate date;
  tile->GetDocumentUpdateDate(date);
  const std::string values[6] = {
      name,
      location,
      attachOnly ? "" : std::to_string(pages) + " " + pane_.texts.previewPages,
      typeText(pane_.texts, tile->GetDocumentImageTypes(), attachOnly, attached),
      sizeText(tile->GetDocumentSize(), pane_.texts.previewByte, pane_.texts.previewKByte, true),
      dateText(date, pane_.texts.previewDateFormat, pane_.texts.previewTimeFormat)};
  int top = y + tileHeight + lineHeight;
  for (int i = 0; i < 6; ++i) {
    const QRect label(labelLeft, top, labelRight - labelLeft, fm.height());
    const QRect value(valueLeft, top, on.width() - valueLeft, fm.height());
    p.drawText(label, Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(pane_.texts.previewLabels[i]));
    const Qt::TextElideMode elide = i == 1 ? Qt::ElideMiddle : Qt::ElideRight;
    p.drawText(value, Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(QString::fromStdString(values[i]), elide, value.width()));
    top += fm.height() + lineHeight / 4;
  }
  pane_.previewDocument_ = tile->GetDocumentNo();
}

void ListForm::loadColumnWidths(int parentWidth) {
  theApp().GetListViewColumnSize(columnWidths_);
  bool noWidths = true;
  for (int32_t w : columnWidths_) noWidths &= w == 0;
  if (noWidths) {
    const int32_t eighth = std::max(parentWidth, 640) / 8;
    columnWidths_[0] = 2 * eighth;
    for (int c = 1; c < 5; ++c) columnWidths_[c] = eighth;
  }
  if (noWidths) {
    widenColumnsForTheirTexts();
    fitColumns_ = true;
  }
}

void ListForm::saveColumnWidths() {
  if (pane_.list())
    for (int c = 0; c < 5; ++c) columnWidths_[c] = pane_.list()->header()->sectionSize(c);
  // Fitted columns keep no widths: the next run fits them to its own window.
  if (fitColumns_) std::fill(std::begin(columnWidths_), std::end(columnWidths_), 0);
  theApp().SetListViewColumnSize(columnWidths_);
}

// --- the rows and the fitted columns ----------------------------------------------------

int ListForm::rowCount() const { return pane_.list() ? pane_.list()->topLevelItemCount() : 0; }

CFdrDocCtrl* ListForm::tileOfRow(int row) const { return pane_.list() ? pane_.list()->tileOfRow(row) : nullptr; }

int ListForm::rowOfDocument(DocumentNo document) const {
  // From the end, as CPaperdeskView::FindListItemOfDocumentNo.
  for (int r = rowCount(); r-- > 0;)
    if (CFdrDocCtrl* t = tileOfRow(r); t && t->GetDocumentNo() == document) return r;
  return -1;
}

bool ListForm::rowSelected(int row) const {
  const QTreeWidgetItem* item = pane_.list() ? pane_.list()->topLevelItem(row) : nullptr;
  return item && item->isSelected();
}

void ListForm::markRow(int row, bool selected) {
  QTreeWidgetItem* item = pane_.list() ? pane_.list()->topLevelItem(row) : nullptr;
  if (!item || item->isSelected() == selected) return;
  const bool was = pane_.syncing_;
  pane_.syncing_ = true;
  pane_.list()->markSelected(item, selected);
  pane_.syncing_ = was;
}

bool ListForm::anyRowSelected() const { return pane_.list() && pane_.list()->anyRowSelected(); }

std::vector<int> ListForm::selectedRows() const {
  return pane_.list() ? pane_.list()->selectedRows() : std::vector<int>{};
}

void ListForm::listRowsAdded(int first, int last) {
  if (!fitColumns_) return;
  if (!contentStale_)
    for (int row = first; row <= last; ++row)
      if (CFdrDocCtrl* tile = tileOfRow(row)) addedRows_.push_back(tile);
  scheduleColumnFit();
}

void ListForm::listRowsChanged() {
  if (!fitColumns_) return;
  contentStale_ = true;
  addedRows_.clear();
  scheduleColumnFit();
}

void ListForm::scheduleColumnFit() {
  // Once for all the rows a folder's open or an import adds.
  if (refitPending_ || !pane_.widget()) return;
  refitPending_ = true;
  QTimer::singleShot(0, pane_.widget(), [this] {
    refitPending_ = false;
    pane_.OnSize();
  });
}

void ListForm::fitListColumns() {
  if (!fitColumns_ || !pane_.list() || !pane_.widget() || fittingColumns_) return;
  // The rows are measured only while the list shows (it is measured again
  // when the list form comes): imports into the thumbnail form pay nothing.
  if ((contentStale_ || !addedRows_.empty()) && pane_.viewMode() != 1) return;
  // Each column's title and every row's text, with the cell's margins
  // (and the row's icon before the name).
  const QFontMetrics metrics(pane_.list()->font());
  const int margins = 2 * metrics.averageCharWidth() + 8;
  const auto measure = [&](const std::string& text) {
    return metrics.horizontalAdvance(QString::fromStdString(text)) + margins;
  };
  const auto measureRow = [&](CFdrDocCtrl& tile) {
    const std::array<std::string, 5> cells = listCellTexts(pane_.texts, tile);
    for (int c = 0; c < 5; ++c)
      contentWidths_[c] = std::max(contentWidths_[c], measure(cells[size_t(c)]) + (c == 0 ? 22 : 0));
  };
  if (contentStale_) {
    for (int c = 0; c < 5; ++c) contentWidths_[c] = measure(pane_.texts.columns[c]) + (c == 0 ? 22 : 0);
    nameLeast_ = contentWidths_[0];
    for (int row = 0; row < rowCount(); ++row)
      if (CFdrDocCtrl* tile = tileOfRow(row)) measureRow(*tile);
    contentStale_ = false;
  } else {
    // Rows added since (a tile removed since is no row any more: listRowsChanged).
    for (CFdrDocCtrl* tile : addedRows_) measureRow(*tile);
  }
  addedRows_.clear();
  // The room of the area beside the list's vertical bar and frame.
  const int room = pane_.widget()->width() - plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL) -
                   2 * pane_.list()->frameWidth();
  int widths[5];
  int others = 0;
  for (int c = 1; c < 5; ++c) others += widths[c] = contentWidths_[c];
  // The name gives up what does not fit beside the others, down to its title.
  widths[0] = contentWidths_[0];
  if (widths[0] + others > room) widths[0] = std::max(nameLeast_, room - others);
  // The last column takes the rest of a list as wide as the area, and a
  // rest too narrow for the preview beside the list (its tile and texts).
  const int rest = room - widths[0] - others;
  const int previewLeast = int(pane_.store.GetDocumentThumbnailSize()) +
                           4 * plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
  if (rest > 0 && (theApp().settings().majorVer < 2 || rest < previewLeast)) widths[4] += rest;
  fittingColumns_ = true;
  for (int c = 0; c < 5; ++c) pane_.list()->header()->resizeSection(c, widths[c]);
  fittingColumns_ = false;
  std::copy(std::begin(widths), std::end(widths), std::begin(columnWidths_));
}

void ListForm::widenColumnsForTheirTexts() {
  // Each column other than the name as wide as its title and the longest
  // value it can hold in the list's font (a date of two-digit hours, a
  // size of millions of kilobytes, the longest type name), so that the
  // first look at the list cuts no value.
  const QFontMetrics metrics(pane_.widget()->font());  // the list's, which it takes from the area
  const auto measure = [&](const std::string& text) {
    return metrics.horizontalAdvance(QString::fromStdString(text)) + 2 * metrics.averageCharWidth() + 8;
  };
  const DocumentDate late{2026, 12, 28, 22, 58, 58, 0};
  std::vector<std::string> samples[5] = {{},
                                         {"9999"},
                                         {sizeText(0xFFFFFFFFu, pane_.texts.sizeByte, pane_.texts.sizeKByte, false)},
                                         {pane_.texts.typeMixture},
                                         {dateText(late, pane_.texts.dateFormat, pane_.texts.timeFormat)}};
  for (const std::string& name : pane_.texts.typeNames) samples[3].push_back(name);
  for (int c = 1; c < 5; ++c) {
    int32_t need = measure(pane_.texts.columns[c]);
    for (const std::string& sample : samples[c]) need = std::max(need, measure(sample));
    columnWidths_[c] = std::max(columnWidths_[c], need);
  }
}

void ListForm::appendRow(CFdrDocCtrl& tile) {
  QTreeWidgetItem* item = ListControl::newRow(tile);
  const bool was = pane_.syncing_;
  pane_.syncing_ = true;
  pane_.list()->addTopLevelItem(item);
  pane_.syncing_ = was;
}

void ListForm::removeRow(const CFdrDocCtrl& tile) {
  for (int row = 0; row < rowCount(); ++row) {
    if (tileOfRow(row) != &tile) continue;
    const bool was = pane_.syncing_;
    pane_.syncing_ = true;
    delete pane_.list()->takeTopLevelItem(row);
    pane_.syncing_ = was;
    return;
  }
}

}  // namespace paperdesk
