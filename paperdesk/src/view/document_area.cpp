// CPaperdeskViewPane: the area's window, its construction and end, the
// worker threads' messages, and what the parts share (the folder's lock,
// the progress, the redraw).
#include "convert_driver.h"
#include "document_area.h"

#include <paperdesk/app.h>
#include <paperdesk/document_area.h>
#include <paperdesk/records.h>
#include <plat/ui/window_handle.h>

#include <QPainter>
#include <QScrollBar>

#include <vector>

#include "delay_copy.h"
#include "list_control.h"
#include "store_app.h"

namespace paperdesk {

// The caller owns the pane, while `parent` owns the window as its Qt child, so either may be
// destroyed first. Both ends lead through AreaWindow's destructor to OnDestroy().
std::unique_ptr<DocumentAreaPane> makeDocumentArea(QWidget* parent) {
  return std::make_unique<CPaperdeskViewPane>(parent);
}

AreaWindow::AreaWindow(CPaperdeskViewPane& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
  setObjectName("DocumentArea");
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the background of an opaque widget before a paint, so paintEvent() has to
  // start with eraseBackground().
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);  // files dropped from other programs
}

// The call stands in this body because QWidget's own destructor deletes the children afterwards;
// OnDestroy() still needs the list and the bars.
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

// The window is made first because the list, bars and frames are its children. The parts were
// built with `*this` before this body ran, when the control pointers were still null, so their
// installing calls come last.
CPaperdeskViewPane::CPaperdeskViewPane(QWidget* parent) {
  CPaperdeskApp& app = theApp();
  app.SetSplashMessage(3);
  window_ = new AreaWindow(*this, parent);
  store.areaWindow = window_;
  app.ConvertDriver().setRecovery(recoveryConvertDriver);
  listForm_.loadColumnWidths(parent ? parent->width() : 0);
  list_ = new ListControl(*this, window_);
  hBar_ = new QScrollBar(Qt::Horizontal, window_);
  vBar_ = new QScrollBar(Qt::Vertical, window_);
  hBar_->setObjectName("HorizontalScrollBar");
  vBar_->setObjectName("VerticalScrollBar");
  hBar_->hide();
  vBar_->hide();
  store.scrollBar = [this](bool horizontal, bool shown, int32_t extent, int32_t page, int32_t origin) {
    plane_.showBar(horizontal, shown, extent, page, origin);
  };
  // Takes a user's scroll into the store, then lets the plane place the tiles. Changes made while
  // `syncing_` is set are ignored. A hidden bar counts as 0 whatever value it kept: horizontal
  // hidden at 30 and vertical shown at 120 give the origin {0, 120}.
  const auto scrolled = [this](int) {
    if (syncing_) return;
    store.viewOrigin = {hBar_->isVisible() ? hBar_->value() : 0, vBar_->isVisible() ? vBar_->value() : 0};
    UpdateScrollBar();
  };
  QObject::connect(hBar_, &QScrollBar::valueChanged, window_, scrolled);
  QObject::connect(vBar_, &QScrollBar::valueChanged, window_, scrolled);
  // The bars' arrows and troughs step by the area's lines and pages.
  for (QScrollBar* bar : {hBar_, vBar_}) {
    // Qt emits actionTriggered after moving the slider position but before value() follows, so
    // value() is still the old position and setSliderPosition() replaces Qt's own step. From 40, a
    // line on gives 50 and a page on gives 90, or 75 when that is the maximum. Other actions, such
    // as dragging the thumb, keep Qt's position.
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
  theApp().ConvertDriver().setRecovery({});
  // A pending undo step of the area's operations owns page buffers.
  if (CPaperdeskApp::live()) store.CancelUndo();
  // `window_` is a QPointer, so it is null here when the parent has already deleted the window,
  // and the delete does nothing. Otherwise OnDestroy() runs now, while the pane's parts still
  // exist.
  delete window_.data();  // ends the area (OnDestroy) when the frame has not
  store.tiles.clear();
  removeClipboardCopyFolder();
}

void CPaperdeskViewPane::attachHandle() {
  plat::ui::attachWindowHandle(window_, "PaperdeskView",
                               [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                                 if (m == UM_VIEWER_END) OnViewerEnd(uint32_t(w));
                                 if (m == UM_DRAGOUT_RENDER) clipboard_.OnRenderDragOutDocument(uint32_t(w));
                                 // `l` carries the address of the sender's reply block, which must
                                 // stay alive until the message is handled. The 0 returned is the
                                 // same for every message and tells the sender nothing.
                                 if (m == UM_DRAGOUT_PROBE)
                                   clipboard_.OnQueryClipboardInformation(reinterpret_cast<DragOutProbeReply*>(l));
                                 return 0;
                               });
}

// The folder is closed and the widths saved before the pointers are cleared, since Qt deletes
// those controls right after this returns.
void CPaperdeskViewPane::OnDestroy() {
  if (!store.tiles.empty()) CloseSelectFolder();
  store.StopViewerWaits();
  listForm_.saveColumnWidths();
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

// 0 can also mean a tile without pages, such as a document of attached files only.
uint32_t CPaperdeskViewPane::GetNumberOfPagesOfADocument(DocumentNo document) {
  return tileFact(store, document, [](CFdrDocCtrl& t) { return t.GetNumberOfPages(); });
}

// --- shared by the parts ------------------------------------------------------------------

void CPaperdeskViewPane::redraw() {
  if (!window_) return;
  window_->update();
  // update() only schedules a paint, so repeated redraws are merged into one.
  for (QWidget* w : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->update();
}

// With no folder open there is no lock to wait for, and the answer is true at once.
bool CPaperdeskViewPane::wait() { return store.folderOpen ? store.WaitForDocumentHandling(store.openFolder, 1) != 0 : true; }

void CPaperdeskViewPane::progress(bool shown, float percent) {
  // Adding 0.5 before the cast rounds to the nearest whole percent: 49.4 gives 49 and 49.5 gives
  // 50. `percent` must not be negative, as the result is unsigned.
  if (shown) theApp().SetProgressStatus(1, uint32_t(percent + 0.5f), 0);
}

}  // namespace paperdesk
