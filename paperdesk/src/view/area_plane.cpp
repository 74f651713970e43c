// The plane of the thumbnail form: the open folder's stored origin and
// extent, the scroll bars over it, and the next free place for a tile.
#include <paperdesk/tile_moves.h>
#include <plat/ui/metrics.h>

#include <QScrollBar>

#include <algorithm>

#include "area_order.h"
#include "arrangement.h"
#include "document_area.h"
#include "list_control.h"
#include "store_app.h"

namespace paperdesk {

namespace {
int32_t barWidth() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL); }
int32_t barHeight() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL); }
}  // namespace

int CPaperdeskViewPane::UpdateViewArea() {
  int32_t right = 0, bottom = 0;
  for (const auto& t : store.tiles) {
    TileRect r;
    if (!t || !t->GetControlRect(r)) continue;
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
  }
  if (right > 0) right += barWidth();
  if (bottom > 0) bottom += barHeight();
  theApp().SetCurrentFolderViewExtent(right, bottom);
  UpdateScrollBar();
  return 1;
}

void CPaperdeskViewPane::UpdateScrollBar(bool placeTiles) {
  if (!window_ || !hBar_) return;
  CPaperdeskApp& app = theApp();
  int extentX = 0, extentY = 0, x = 0, y = 0;
  const bool extent = app.GetCurrentFolderViewExtent(&extentX, &extentY) != 0;
  if (!app.GetCurrentFolderViewOrigin(&x, &y)) x = y = 0;
  const int storedX = x, storedY = y;
  const int width = window_->width(), height = window_->height();
  syncing_ = true;
  const auto fit = [](QScrollBar* bar, int& origin, int extentSize, int client, bool thumbnails) {
    if (extentSize > client) {
      origin = std::clamp(origin, 0, extentSize - client);
      if (thumbnails) {
        bar->setRange(0, extentSize - client);
        bar->setPageStep(client);
        bar->setValue(origin);
        bar->show();
      }
    } else {
      origin = 0;
    }
    if (!thumbnails || extentSize <= client) bar->hide();
  };
  const bool thumbnails = viewMode_ == 0 && extent;
  fit(hBar_, x, extentX, width, thumbnails);
  fit(vBar_, y, extentY, height, thumbnails);
  syncing_ = false;
  const int bw = vBar_->isVisible() ? barWidth() : 0, bh = hBar_->isVisible() ? barHeight() : 0;
  hBar_->setGeometry(0, height - barHeight(), width - bw, barHeight());
  vBar_->setGeometry(width - barWidth(), 0, barWidth(), height - bh);
  if (!extent) return;
  app.SetCurrentFolderViewOrigin(x, y);
  if (viewMode_ != 0 || (!placeTiles && x == storedX && y == storedY)) return;
  // Tiles follow the origin; their window moves are made in batches.
  TileMoves moves;
  for (const auto& t : store.tiles) {
    if (t) t->SetFolderViewPosition(x, y, &moves);
    if (moves.size() >= 100) moves.apply();
  }
  moves.apply();
  hBar_->raise();
  vBar_->raise();
  redraw();
}

TileRect CPaperdeskViewPane::GetNewDocumentPositionOfCurrentFolder(const TileRect& size) const {
  std::vector<TileRect> placed;
  placed.reserve(store.tiles.size());
  for (const auto& t : store.tiles) {
    TileRect r;
    if (t && t->GetControlRect(r)) placed.push_back(r);
  }
  return order::newTilePlace(placed, size.width(), size.height(), barWidth(), barHeight(), visibleRight());
}

int32_t CPaperdeskViewPane::visibleRight() const {
  int originX = 0, originY = 0;
  theApp().GetCurrentFolderViewOrigin(&originX, &originY);
  return originX + (window_ ? window_->width() : 0);
}

}  // namespace paperdesk
