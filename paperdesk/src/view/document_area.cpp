// CPaperdeskViewPane: the area's window, its construction and end, the
// worker threads' messages, and the list rows as the other files use them.
#include "convert_driver.h"
#include "document_area.h"

#include <paperdesk/app.h>
#include <paperdesk/document_area.h>
#include <paperdesk/records.h>
#include <plat/ui/metrics.h>
#include <plat/ui/window_handle.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "delay_copy.h"
#include "list_control.h"
#include "store_app.h"

namespace paperdesk {

std::unique_ptr<DocumentAreaPane> makeDocumentArea(QWidget* parent) {
  return std::make_unique<CPaperdeskViewPane>(parent);
}

AreaWindow::AreaWindow(CPaperdeskViewPane& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
  setObjectName("DocumentArea");
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);  // files dropped from other programs
}

AreaWindow::~AreaWindow() { pane_.OnDestroy(); }

void AreaWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  pane_.OnSize();
}

void AreaWindow::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  pane_.OnSetFocus();
}

void AreaWindow::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  pane_.eraseBackground(*this);
  if (pane_.viewMode() == 1) pane_.paintPreview(*this);
}

CPaperdeskViewPane::CPaperdeskViewPane(QWidget* parent) {
  CPaperdeskApp& app = theApp();
  app.SetSplashMessage(3);
  app.GetListViewColumnSize(columnWidths_);
  window_ = new AreaWindow(*this, parent);
  store.areaWindow = window_;
  app.recoveryConvertDriver = recoveryConvertDriver;
  bool noWidths = true;
  for (int32_t w : columnWidths_) noWidths &= w == 0;
  if (noWidths) {
    const int32_t eighth = std::max(parent ? parent->width() : 0, 640) / 8;
    columnWidths_[0] = 2 * eighth;
    for (int c = 1; c < 5; ++c) columnWidths_[c] = eighth;
  }
  if (noWidths) {
    widenColumnsForTheirTexts();
    fitColumns_ = true;
  }
  list_ = new ListControl(*this, window_);
  hBar_ = new QScrollBar(Qt::Horizontal, window_);
  vBar_ = new QScrollBar(Qt::Vertical, window_);
  hBar_->setObjectName("HorizontalScrollBar");
  vBar_->setObjectName("VerticalScrollBar");
  hBar_->hide();
  vBar_->hide();
  store.scrollBar = [this](bool horizontal, bool shown, int32_t extent, int32_t page, int32_t origin) {
    showBar(horizontal, shown, extent, page, origin);
  };
  const auto scrolled = [this](int) {
    if (syncing_) return;
    store.viewOrigin = {hBar_->isVisible() ? hBar_->value() : 0, vBar_->isVisible() ? vBar_->value() : 0};
    UpdateScrollBar();
  };
  QObject::connect(hBar_, &QScrollBar::valueChanged, window_, scrolled);
  QObject::connect(vBar_, &QScrollBar::valueChanged, window_, scrolled);
  // The bars' arrows and troughs step by the area's lines and pages.
  for (QScrollBar* bar : {hBar_, vBar_}) {
    QObject::connect(bar, &QScrollBar::actionTriggered, window_, [bar](int action) {
      int code = -1;
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = LineBack; break;
        case QAbstractSlider::SliderSingleStepAdd: code = LineOn; break;
        case QAbstractSlider::SliderPageStepSub: code = PageBack; break;
        case QAbstractSlider::SliderPageStepAdd: code = PageOn; break;
        default: return;
      }
      bar->setSliderPosition(areaScrollPosition(code, bar->value(), bar->value(), bar->maximum()));
    });
  }
  frames_ = new AreaFrames(window_);
  attachHandle();
  grouping_.installPageOperations();
  clipboard_.installClipboard();
}

CPaperdeskViewPane::~CPaperdeskViewPane() {
  theApp().recoveryConvertDriver = {};
  // A pending undo step of the area's operations owns page buffers.
  if (CPaperdeskApp::live()) store.CancelUndo();
  delete window_.data();  // ends the area (OnDestroy) when the frame has not
  store.tiles.clear();
  removeClipboardCopyFolder();
}

void CPaperdeskViewPane::attachHandle() {
  plat::ui::attachWindowHandle(window_, "PaperdeskView",
                               [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                                 if (m == UM_VIEWER_END) OnViewerEnd(uint32_t(w));
                                 if (m == UM_DRAGOUT_RENDER) clipboard_.OnRenderDragOutDocument(uint32_t(w));
                                 if (m == UM_DRAGOUT_PROBE)
                                   clipboard_.OnQueryClipboardInformation(reinterpret_cast<DragOutProbeReply*>(l));
                                 return 0;
                               });
}

void CPaperdeskViewPane::OnDestroy() {
  if (!store.tiles.empty()) CloseSelectFolder();
  store.StopViewerWaits();
  if (list_)
    for (int c = 0; c < 5; ++c) columnWidths_[c] = list_->header()->sectionSize(c);
  // Fitted columns keep no widths: the next run fits them to its own window.
  if (fitColumns_) std::fill(std::begin(columnWidths_), std::end(columnWidths_), 0);
  theApp().SetListViewColumnSize(columnWidths_);
  store.areaWindow = nullptr;
  list_ = nullptr;
  hBar_ = vBar_ = nullptr;
  frames_ = nullptr;
}

// --- worker messages -------------------------------------------------------------------

namespace {
// A fact of the open folder's document; 0 without its tile.
template <class Fact>
uint32_t tileFact(CPaperdeskView& store, DocumentNo document, Fact fact) {
  CFdrDocCtrl* t = store.FindTile(document);
  return t ? uint32_t(fact(*t)) : 0;
}
}  // namespace

uint32_t CPaperdeskViewPane::GetImageTypesOfADocument(DocumentNo document) {
  return tileFact(store, document, [](CFdrDocCtrl& t) { return t.GetDocumentImageTypes(); });
}

uint32_t CPaperdeskViewPane::GetImageTypeOfCurrentPageADocument(DocumentNo document) {
  return tileFact(store, document, [](CFdrDocCtrl& t) { return t.GetCurrentPageImageType(); });
}

uint32_t CPaperdeskViewPane::GetCurrentPageNumberOfADocument(DocumentNo document) {
  return tileFact(store, document, [](CFdrDocCtrl& t) { return t.GetCurrentPage(); });
}

uint32_t CPaperdeskViewPane::GetNumberOfPagesOfADocument(DocumentNo document) {
  return tileFact(store, document, [](CFdrDocCtrl& t) { return t.GetNumberOfPages(); });
}

// --- the rows ----------------------------------------------------------------------------

int CPaperdeskViewPane::rowCount() const { return list_ ? list_->topLevelItemCount() : 0; }

CFdrDocCtrl* CPaperdeskViewPane::tileOfRow(int row) const {
  return list_ ? list_->tileOfRow(row) : nullptr;
}

int CPaperdeskViewPane::rowOfDocument(DocumentNo document) const {
  // From the end, as CPaperdeskView::FindListItemOfDocumentNo.
  for (int r = rowCount(); r-- > 0;)
    if (CFdrDocCtrl* t = tileOfRow(r); t && t->GetDocumentNo() == document) return r;
  return -1;
}

bool CPaperdeskViewPane::rowSelected(int row) const {
  const QTreeWidgetItem* item = list_ ? list_->topLevelItem(row) : nullptr;
  return item && item->isSelected();
}

void CPaperdeskViewPane::markRow(int row, bool selected) {
  QTreeWidgetItem* item = list_ ? list_->topLevelItem(row) : nullptr;
  if (!item || item->isSelected() == selected) return;
  const bool was = syncing_;
  syncing_ = true;
  list_->markSelected(item, selected);
  syncing_ = was;
}

std::vector<int> CPaperdeskViewPane::selectedRows() const { return list_ ? list_->selectedRows() : std::vector<int>{}; }

void CPaperdeskViewPane::redraw() {
  if (!window_) return;
  window_->update();
  for (QWidget* w : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->update();
}

bool CPaperdeskViewPane::wait() { return store.folderOpen ? store.WaitForDocumentHandling(store.openFolder, 1) != 0 : true; }

void CPaperdeskViewPane::progress(bool shown, float percent) {
  if (shown) theApp().SetProgressStatus(1, uint32_t(percent + 0.5f), 0);
}

void CPaperdeskViewPane::listRowsAdded(int first, int last) {
  if (!fitColumns_) return;
  if (!contentStale_)
    for (int row = first; row <= last; ++row)
      if (CFdrDocCtrl* tile = tileOfRow(row)) addedRows_.push_back(tile);
  scheduleColumnFit();
}

void CPaperdeskViewPane::listRowsChanged() {
  if (!fitColumns_) return;
  contentStale_ = true;
  addedRows_.clear();
  scheduleColumnFit();
}

void CPaperdeskViewPane::scheduleColumnFit() {
  // Once for all the rows a folder's open or an import adds.
  if (refitPending_ || !window_) return;
  refitPending_ = true;
  QTimer::singleShot(0, window_, [this] {
    refitPending_ = false;
    OnSize();
  });
}

void CPaperdeskViewPane::fitListColumns() {
  if (!fitColumns_ || !list_ || !window_ || fittingColumns_) return;
  // The rows are measured only while the list shows (it is measured again
  // when the list form comes): imports into the thumbnail form pay nothing.
  if ((contentStale_ || !addedRows_.empty()) && viewMode_ != 1) return;
  // Each column's title and every row's text, with the cell's margins
  // (and the row's icon before the name).
  const QFontMetrics metrics(list_->font());
  const int margins = 2 * metrics.averageCharWidth() + 8;
  const auto measure = [&](const std::string& text) {
    return metrics.horizontalAdvance(QString::fromStdString(text)) + margins;
  };
  const auto measureRow = [&](CFdrDocCtrl& tile) {
    const std::array<std::string, 5> cells = listCellTexts(texts, tile);
    for (int c = 0; c < 5; ++c)
      contentWidths_[c] = std::max(contentWidths_[c], measure(cells[size_t(c)]) + (c == 0 ? 22 : 0));
  };
  if (contentStale_) {
    for (int c = 0; c < 5; ++c) contentWidths_[c] = measure(texts.columns[c]) + (c == 0 ? 22 : 0);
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
  const int room = window_->width() - plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL) -
                   2 * list_->frameWidth();
  int widths[5];
  int others = 0;
  for (int c = 1; c < 5; ++c) others += widths[c] = contentWidths_[c];
  // The name gives up what does not fit beside the others, down to its title.
  widths[0] = contentWidths_[0];
  if (widths[0] + others > room) widths[0] = std::max(nameLeast_, room - others);
  // The last column takes the rest of a list as wide as the area, and a
  // rest too narrow for the preview beside the list (its tile and texts).
  const int rest = room - widths[0] - others;
  const int previewLeast = int(store.GetDocumentThumbnailSize()) + 4 * plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
  if (rest > 0 && (theApp().settings().majorVer < 2 || rest < previewLeast)) widths[4] += rest;
  fittingColumns_ = true;
  for (int c = 0; c < 5; ++c) list_->header()->resizeSection(c, widths[c]);
  fittingColumns_ = false;
  std::copy(std::begin(widths), std::end(widths), std::begin(columnWidths_));
}

void CPaperdeskViewPane::widenColumnsForTheirTexts() {
  // Each column other than the name as wide as its title and the longest
  // value it can hold in the list's font (a date of two-digit hours, a
  // size of millions of kilobytes, the longest type name), so that the
  // first look at the list cuts no value.
  const QFontMetrics metrics(window_->font());  // the list's, which it takes from the area
  const auto measure = [&](const std::string& text) {
    return metrics.horizontalAdvance(QString::fromStdString(text)) + 2 * metrics.averageCharWidth() + 8;
  };
  const DocumentDate late{2026, 12, 28, 22, 58, 58, 0};
  std::vector<std::string> samples[5] = {
      {}, {"9999"}, {sizeText(0xFFFFFFFFu, texts.sizeByte, texts.sizeKByte, false)}, {texts.typeMixture},
      {dateText(late, texts.dateFormat, texts.timeFormat)}};
  for (const std::string& name : texts.typeNames) samples[3].push_back(name);
  for (int c = 1; c < 5; ++c) {
    int32_t need = measure(texts.columns[c]);
    for (const std::string& sample : samples[c]) need = std::max(need, measure(sample));
    columnWidths_[c] = std::max(columnWidths_[c], need);
  }
}

}  // namespace paperdesk
