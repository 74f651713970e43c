// CPaperdeskViewPane: arranging the tiles by a key and lining them up in
// their reading order, both placed by the flow placement.
#include <paperdesk/app.h>
#include <paperdesk/tile_moves.h>
#include <plat/ui/metrics.h>
#include <plat/ui/pump_messages.h>

#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>

#include "arrangement.h"
#include "document_area.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

// The records of every tile held for one arrangement, so that each record
// is opened once for the reading and the move.  A folder of very many
// tiles holds none (its records would take too many mappings at once) and
// opens each record twice.
class HeldTiles {
 public:
  explicit HeldTiles(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles) {
    if (tiles.size() > kMost) return;
    for (const auto& t : tiles)
      if (t) held_.emplace_back(*t);
  }

 private:
  static constexpr size_t kMost = 20000;
  std::deque<HeldRecord> held_;
};

}  // namespace

void CPaperdeskViewPane::placeInFlow(const std::vector<uint32_t>& order, const std::vector<TileSize>& sizes,
                                     bool showProgress, float& done, float step) {
  using namespace plat::ui::metrics;
  const int32_t gapX = systemMetric(SM_CXVSCROLL), gapY = systemMetric(SM_CYHSCROLL);
  const std::vector<TilePlace> places = flowPlacement(sizes, window_ ? window_->width() : 0, gapX, gapY);
  // Window moves go in batches of at most 100 tiles.
  TileMoves moves;
  std::vector<TileRect> placed;
  placed.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    store.tiles[order[i]]->MoveControl(places[i].left, places[i].top, &moves);
    if (moves.size() >= 100) moves.apply();
    placed.push_back({places[i].left, places[i].top, places[i].left + sizes[i].width, places[i].top + sizes[i].height});
    done += step;
    progress(showProgress, done);
  }
  moves.apply();
  // Every tile of the folder was placed: the extent is theirs.
  store.UpdateViewAreaOfCurrentFolder(placed);
  layoutBars();
  redraw();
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
  const HeldTiles heldTiles(store.tiles);
  for (uint32_t s = 0; s < store.tiles.size(); ++s) {
    if (CFdrDocCtrl* t = store.tiles[s].get()) {
      const HeldRecord held(*t);
      ArrangeRecord& r = records.emplace_back();
      r.slot = s;
      t->GetDocumentName(r.name);
      r.pages = t->GetNumberOfPages();
      r.size = t->GetDocumentSize();
      r.typeCode = typeCodeOf(t->GetDocumentImageTypes());
      t->GetDocumentUpdateDate(r.date);
      TileRect rect;
      t->GetControlRect(rect);
      r.width = rect.width();
      r.height = rect.height();
    }
    done += step;
    progress(showProgress, done);
  }
  sortForArrange(records, orderKey_, ascending_);
  done += 33.333332f;
  progress(showProgress, done);
  std::vector<uint32_t> order;
  std::vector<TileSize> sizes;
  std::vector<const ArrangeRecord*> bySlot(store.tiles.size(), nullptr);
  order.reserve(records.size());
  for (const ArrangeRecord& r : records) {
    order.push_back(r.slot);
    sizes.push_back({r.width, r.height});
    bySlot[r.slot] = &r;
  }
  placeInFlow(order, sizes, showProgress != 0, done, step);
  sortRows(sortCodeOf(orderKey_, ascending_), &bySlot);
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
  wait();
  lineUpTiles(showProgress != 0);
  theApp().CancelUndo();
  timing.end(store.tiles.size());
  return 1;
}

void CPaperdeskViewPane::lineUpTiles(bool showProgress) {
  CPaperdeskApp& app = theApp();
  plat::ui::WaitCursor cursor;
  const float step = 25.0f / float(store.tiles.size());
  float done = 0;
  if (showProgress) app.SetProgressStatus(1, 0, 0);
  std::vector<LineupRecord> records;
  const HeldTiles heldTiles(store.tiles);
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
  std::vector<TileSize> sizes;
  for (const LineupRecord& r : records) {
    order.push_back(r.slot);
    sizes.push_back({r.rect.width(), r.rect.height()});
  }
  placeInFlow(order, sizes, showProgress, done, step);
  if (showProgress) {
    app.SetProgressStatus(1, 100, 0);
    app.SetProgressStatus(0, 0, 0);
  }
}

int CPaperdeskViewPane::KeepTilesApart() {
  if (apartPending_ || !window_) return 1;
  apartPending_ = true;
  QTimer::singleShot(0, window_, [this] {
    apartPending_ = false;
    keepTilesApartNow();
  });
  return 1;
}

void CPaperdeskViewPane::keepTilesApartNow() {
  if (theApp().GetViewMode() == 1 || !store.folderOpen || store.tiles.empty()) return;
  if (!anyTilesMeet(store.tileRects())) return;
  lineUpTiles(false);
}

}  // namespace paperdesk
