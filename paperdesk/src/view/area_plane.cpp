// The plane of the thumbnail form as the store half keeps it (the open
// folder's origin and extent, the new tile's place): the view half loads
// the folder's stored values into it, and shows and lays out the scroll
// bars it asks for.
#include <plat/ui/metrics.h>

#include <QScrollBar>

#include "document_area.h"
#include "store_app.h"

namespace paperdesk {

namespace {
int32_t barWidth() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL); }
int32_t barHeight() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL); }
}  // namespace

int CPaperdeskViewPane::UpdateViewArea() {
  updatePlane(true);
  return 1;
}

void CPaperdeskViewPane::updatePlane(bool placeTiles) {
  if (placeTiles) store.UpdateViewAreaOfCurrentFolder();
  else store.UpdateViewAreaOfCurrentFolder(store.tileRects());
  layoutBars();
  // The list form's preview shows the changed document too.
  if (viewMode_ == 1 && window_) window_->update();
}

void CPaperdeskViewPane::UpdateScrollBar(bool placeTiles) {
  if (!window_ || !hBar_) return;
  store.UpdateScrollBar(placeTiles);
  layoutBars();
}

void CPaperdeskViewPane::loadPlane() {
  CPaperdeskApp& app = theApp();
  int x = 0, y = 0, cx = 0, cy = 0;
  if (!app.GetCurrentFolderViewOrigin(&x, &y)) x = y = 0;
  store.viewOrigin = {x, y};
  store.viewExtentKnown = app.GetCurrentFolderViewExtent(&cx, &cy) != 0;
  store.viewExtent = store.viewExtentKnown ? std::pair{cx, cy} : std::pair{0, 0};
}

void CPaperdeskViewPane::showBar(bool horizontal, bool shown, int32_t extent, int32_t page, int32_t origin) {
  QScrollBar* bar = horizontal ? hBar_ : vBar_;
  if (!bar) return;
  const bool was = syncing_;
  syncing_ = true;
  if (shown) {
    bar->setRange(0, extent - page);
    bar->setPageStep(page);
    bar->setValue(origin);
  }
  bar->setVisible(shown && viewMode_ == 0);
  syncing_ = was;
}

void CPaperdeskViewPane::layoutBars() {
  if (!window_ || !hBar_) return;
  if (viewMode_ != 0 || !store.viewExtentKnown) {
    hBar_->hide();
    vBar_->hide();
  }
  const int width = window_->width(), height = window_->height();
  const int bw = vBar_->isVisible() ? barWidth() : 0, bh = hBar_->isVisible() ? barHeight() : 0;
  hBar_->setGeometry(0, height - barHeight(), width - bw, barHeight());
  vBar_->setGeometry(width - barWidth(), 0, barWidth(), height - bh);
  hBar_->raise();
  vBar_->raise();
}

TileRect CPaperdeskViewPane::GetNewDocumentPositionOfCurrentFolder(const TileRect& size) {
  TileRect place = size;
  store.GetNewDocumentPositionOfCurrentFolder(place);
  return place;
}

}  // namespace paperdesk
