// The plane of the thumbnail form as the store half keeps it (the open
// folder's origin and extent, the new tile's place): the view half loads
// the folder's stored values into it, and shows and lays out the scroll
// bars it asks for.
#include <plat/ui/metrics.h>

#include <QScrollBar>

#include "area_plane.h"
#include "document_area.h"
#include "store_app.h"

namespace paperdesk {

namespace {
int32_t barWidth() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL); }
int32_t barHeight() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL); }
}  // namespace

int AreaPlane::UpdateViewArea() {
  updatePlane(true);
  return 1;
}

void AreaPlane::updatePlane(bool placeTiles) {
  if (placeTiles) pane_.store.UpdateViewAreaOfCurrentFolder();
  else pane_.store.UpdateViewAreaOfCurrentFolder(pane_.store.tileRects());
  layoutBars();
  // The list form's preview shows the changed document too.
  if (pane_.viewMode() == 1 && pane_.widget()) pane_.widget()->update();
}

void AreaPlane::UpdateScrollBar(bool placeTiles) {
  if (!pane_.widget() || !pane_.horizontalBar()) return;
  pane_.store.UpdateScrollBar(placeTiles);
  layoutBars();
}

void AreaPlane::loadPlane() {
  CPaperdeskApp& app = theApp();
  int x = 0, y = 0, cx = 0, cy = 0;
  if (!app.GetCurrentFolderViewOrigin(&x, &y)) x = y = 0;
  pane_.store.viewOrigin = {x, y};
  pane_.store.wantedOrigin.reset();
  pane_.store.viewExtentKnown = app.GetCurrentFolderViewExtent(&cx, &cy) != 0;
  pane_.store.viewExtent = pane_.store.viewExtentKnown ? std::pair{cx, cy} : std::pair{0, 0};
}

void AreaPlane::showBar(bool horizontal, bool shown, int32_t extent, int32_t page, int32_t origin) {
  QScrollBar* bar = horizontal ? pane_.horizontalBar() : pane_.verticalBar();
  if (!bar) return;
  const bool was = pane_.syncing_;
  pane_.syncing_ = true;
  if (shown) {
    bar->setRange(0, extent - page);
    bar->setPageStep(page);
    bar->setValue(origin);
  }
  bar->setVisible(shown && pane_.viewMode() == 0);
  pane_.syncing_ = was;
}

void AreaPlane::layoutBars() {
  if (!pane_.widget() || !pane_.horizontalBar()) return;
  if (pane_.viewMode() != 0 || !pane_.store.viewExtentKnown) {
    pane_.horizontalBar()->hide();
    pane_.verticalBar()->hide();
  }
  const int width = pane_.widget()->width(), height = pane_.widget()->height();
  const int bw = pane_.verticalBar()->isVisible() ? barWidth() : 0,
            bh = pane_.horizontalBar()->isVisible() ? barHeight() : 0;
  pane_.horizontalBar()->setGeometry(0, height - barHeight(), width - bw, barHeight());
  pane_.verticalBar()->setGeometry(width - barWidth(), 0, barWidth(), height - bh);
  pane_.horizontalBar()->raise();
  pane_.verticalBar()->raise();
}

TileRect AreaPlane::GetNewDocumentPositionOfCurrentFolder(const TileRect& size) {
  TileRect place = size;
  pane_.store.GetNewDocumentPositionOfCurrentFolder(place);
  return place;
}

}  // namespace paperdesk
