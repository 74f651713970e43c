// CPaperdeskViewPane: arranging the tiles by a key and lining them up in
// their reading order, both placed by the flow placement.
#include <paperdesk/app.h>
#include <paperdesk/tile_moves.h>
#include <plat/ui/metrics.h>
#include <plat/ui/pump_messages.h>

#include "arrangement.h"
#include "document_area.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {


}  // namespace

void CPaperdeskViewPane::placeInFlow(const std::vector<uint32_t>& order, bool showProgress, float& done, float step) {
  using namespace plat::ui::metrics;
  std::vector<TileSize> sizes;
  sizes.reserve(order.size());
  for (uint32_t s : order) {
    TileRect r;
    store.tiles[s]->GetControlRect(r);
    sizes.push_back({r.width(), r.height()});
  }
  const std::vector<TilePlace> places =
      flowPlacement(sizes, window_ ? window_->width() : 0, systemMetric(SM_CXVSCROLL), systemMetric(SM_CYHSCROLL));
  // Window moves go in batches of at most 100 tiles.
  TileMoves moves;
  for (size_t i = 0; i < order.size(); ++i) {
    store.tiles[order[i]]->MoveControl(places[i].left, places[i].top, &moves);
    if (moves.size() >= 100) moves.apply();
    done += step;
    progress(showProgress, done);
  }
  moves.apply();
}

int CPaperdeskViewPane::ArrangeOfFolderDocument(int key, int showProgress) {
  const ViewTiming timing("Document arrange : ");
  if (store.tiles.empty()) return 1;
  CPaperdeskApp& app = theApp();
    wait();
  plat::ui::WaitCursor cursor;
  const int chosen = arrangeKeyOf(key);
  ascending_ = orderKey_ == chosen ? !ascending_ : true;
  orderKey_ = chosen;
  const float step = 33.333332f / float(store.tiles.size());
  float done = 0;
  if (showProgress) app.SetProgressStatus(1, 0, 0);
  std::vector<ArrangeRecord> records;
  records.reserve(store.tiles.size());
  for (uint32_t s = 0; s < store.tiles.size(); ++s) {
    if (CFdrDocCtrl* t = store.tiles[s].get()) {
      ArrangeRecord& r = records.emplace_back();
      r.slot = s;
      t->GetDocumentName(r.name);
      r.pages = t->GetNumberOfPages();
      r.size = t->GetDocumentSize();
      r.typeCode = typeCodeOf(t->GetDocumentImageTypes());
      t->GetDocumentUpdateDate(r.date);
    }
    done += step;
    progress(showProgress, done);
  }
  sortForArrange(records, orderKey_, ascending_);
  done += 33.333332f;
  progress(showProgress, done);
  std::vector<uint32_t> order;
  order.reserve(records.size());
  for (const ArrangeRecord& r : records) order.push_back(r.slot);
  placeInFlow(order, showProgress != 0, done, step);
  UpdateViewArea();
  sortRows(sortCodeOf(orderKey_, ascending_));
  if (showProgress) {
    app.SetProgressStatus(1, 100, 0);
    app.SetProgressStatus(0, 0, 0);
  }
  app.CancelUndo();
  timing.end(store.tiles.size());
  return 1;
}

int CPaperdeskViewPane::LineupOfFolderDocument(int showProgress) {
  const ViewTiming timing("Document line up : ");
  if (store.tiles.empty()) return 1;
  CPaperdeskApp& app = theApp();
    wait();
  plat::ui::WaitCursor cursor;
  const float step = 25.0f / float(store.tiles.size());
  float done = 0;
  if (showProgress) app.SetProgressStatus(1, 0, 0);
  std::vector<LineupRecord> records;
  for (uint32_t s = 0; s < store.tiles.size(); ++s) {
    LineupRecord r{s, {}};
    if (store.tiles[s] && store.tiles[s]->GetControlRect(r.rect)) records.push_back(r);
    done += step;
    progress(showProgress, done);
  }
  sortForLineup(records);
  done += 50.0f;
  progress(showProgress, done);
  std::vector<uint32_t> order;
  for (const LineupRecord& r : records) order.push_back(r.slot);
  placeInFlow(order, showProgress != 0, done, step);
  UpdateViewArea();
  if (showProgress) {
    app.SetProgressStatus(1, 100, 0);
    app.SetProgressStatus(0, 0, 0);
  }
  app.CancelUndo();
  timing.end(store.tiles.size());
  return 1;
}

}  // namespace paperdesk
