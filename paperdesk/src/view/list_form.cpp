// CPaperdeskViewPane: the list form: sorting the rows, their selection
// kept in step with the tiles, column clicks, the in-place rename with its
// refusals and undo record, column widths and the preview beside the list.
#include <paperdesk/app.h>
#include <paperdesk/drop_files.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <scribe/records.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "arrangement.h"
#include "document_area.h"
#include "list_control.h"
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

void CPaperdeskViewPane::sortRows(int sortCode, const std::vector<const ArrangeRecord*>* known) {
  int key = 0;
  bool up = true;
  if (!list_ || !orderOfSortCode(sortCode, key, up) || rowCount() < 2) return;
  // The rows' records in list order; `slot` is the row here.
  std::vector<ArrangeRecord> records;
  std::vector<QTreeWidgetItem*> items;
  std::vector<bool> selected;
  for (int r = 0; r < rowCount(); ++r) {
    items.push_back(list_->topLevelItem(r));
    selected.push_back(items.back()->isSelected());
    CFdrDocCtrl* t = tileOfRow(r);
    const ArrangeRecord* read =
        t && known && t->GetControlIndex() < known->size() ? (*known)[t->GetControlIndex()] : nullptr;
    records.push_back(read ? *read : t ? arrangeRecordOf(*t, 0) : ArrangeRecord{});
    records.back().slot = uint32_t(r);
  }
  sortForArrange(records, key, up);
  const bool was = syncing_;
  syncing_ = true;
  QTreeWidgetItem* current = list_->currentItem();
  while (list_->topLevelItemCount() > 0) list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
  for (const ArrangeRecord& r : records) list_->addTopLevelItem(items[r.slot]);
  // Taken out and put back, a row has lost its selection.
  for (const ArrangeRecord& r : records)
    if (selected[r.slot]) list_->markSelected(items[r.slot], true);
  if (current) list_->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
  syncing_ = was;
}

void CPaperdeskViewPane::OnRowSelectionChanged(int row, bool selected) {
  if (syncing_) return;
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
  if (app.settings().majorVer >= 2 && viewMode_ == 1) redraw();
}

void CPaperdeskViewPane::OnColumnClick(int column) {
  static constexpr int kArrangeKeys[5] = {1, 0, 2, 3, 4};
  if (column < 0 || column > 4) return;
  if (column != 1) {
    ArrangeOfFolderDocument(kArrangeKeys[column], 1);
    return;
  }
  // The number of pages sorts the rows only.
  ascending_ = orderKey_ == kOrderPages ? !ascending_ : true;
  orderKey_ = kOrderPages;
  sortRows(sortCodeOf(kOrderPages, ascending_));
}

void CPaperdeskViewPane::OnRowDoubleClick(int row) {
  if (CFdrDocCtrl* t = tileOfRow(row)) t->DocumentOpenByViewer();
  redraw();
}

bool CPaperdeskViewPane::PreTranslateMessage(QObject* target, QEvent* event) {
  if (viewMode_ != 1 || !list_ || event->type() != QEvent::KeyPress) return false;
  auto* w = qobject_cast<QWidget*>(target);
  if (!w || (w != list_ && !list_->isAncestorOf(w))) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (labelEdit_) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
    return list_->endNameEdit(key != Qt::Key_Escape);
  }
  if (key == Qt::Key_Escape) theApp().FreeOfClipboardInformation(false, true);
  return false;
}

bool CPaperdeskViewPane::OnBeginLabelEdit(int row) {
  if (!tileOfRow(row)) return false;
  theApp().DestroyAcceleratorTable();  // every key reaches the editor
  labelEdit_ = true;
  list_->viewport()->update();
  return true;
}

void CPaperdeskViewPane::renameAgain(int row) {
  QTimer::singleShot(0, list_, [list = list_, row] { list->editName(row); });
}

void CPaperdeskViewPane::OnEndLabelEdit(int row, const std::string* name) {
  CPaperdeskApp& app = theApp();
  app.CreateAcceleratorTable();
  labelEdit_ = false;
  CFdrDocCtrl* t = tileOfRow(row);
  std::string current;
  if (!name || !t || !t->GetDocumentName(current)) {
    redraw();
    return;
  }
  const std::string& caption = app.settings().caption;
  if (name->empty()) {
    renameAgain(row);
  } else if (nameHasRefusedCharacter(*name) || !IsSafeFileName(*name)) {
    plat::ui::messageBox(window_, texts.renameError + "\n" + kRefusedNameText, caption, plat::ui::mb::IconError);
    renameAgain(row);
  } else if (!CheckFolderDocumentName(*name, t->GetFolderNo(), t->GetDocumentNo())) {
    std::vector<std::string> m;
    store.GetSpecifiedNameExistMessageTexts(m);
    plat::ui::messageBox(window_, m[0] + " " + current + m[1], caption, plat::ui::mb::IconError);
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
  redraw();
}

void CPaperdeskViewPane::OnColumnResized() {
  if (!list_ || fittingColumns_) return;
  // A column the user sized ends the fitting of the columns to the area.
  stopFittingColumns();
  for (int c = 0; c < 5; ++c) columnWidths_[c] = list_->header()->sectionSize(c);
  if (theApp().settings().majorVer >= 2 && viewMode_ == 1) OnSize();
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

void CPaperdeskViewPane::paintPreview(QWidget& on) {
  CPaperdeskApp& app = theApp();
  if (app.settings().majorVer < 2 || !list_) return;
  int listWidth = 0;
  for (int c = 0; c < 5; ++c) listWidth += list_->header()->sectionSize(c);
  const std::vector<int> rows = selectedRows();
  CFdrDocCtrl* tile = rows.size() == 1 && on.width() >= listWidth ? tileOfRow(rows[0]) : nullptr;
  const auto hidePreview = [this] {
    if (CFdrDocCtrl* old = store.FindTile(previewDocument_); old && old->window()) old->window()->hide();
  };
  if (previewDocument_ && (!tile || previewDocument_ != tile->GetDocumentNo())) {
    hidePreview();
    if (tile) previewDocument_ = 0;
  }
  const int bar = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
  int y = list_->header()->height();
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
      list_->raise();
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
  for (const std::string& l : texts.previewLabels)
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
      attachOnly ? "" : std::to_string(pages) + " " + texts.previewPages,
      typeText(texts, tile->GetDocumentImageTypes(), attachOnly, attached),
      sizeText(tile->GetDocumentSize(), texts.previewByte, texts.previewKByte, true),
      dateText(date, texts.previewDateFormat, texts.previewTimeFormat)};
  int top = y + tileHeight + lineHeight;
  for (int i = 0; i < 6; ++i) {
    const QRect label(labelLeft, top, labelRight - labelLeft, fm.height());
    const QRect value(valueLeft, top, on.width() - valueLeft, fm.height());
    p.drawText(label, Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(texts.previewLabels[i]));
    const Qt::TextElideMode elide = i == 1 ? Qt::ElideMiddle : Qt::ElideRight;
    p.drawText(value, Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(QString::fromStdString(values[i]), elide, value.width()));
    top += fm.height() + lineHeight / 4;
  }
  previewDocument_ = tile->GetDocumentNo();
}

}  // namespace paperdesk
