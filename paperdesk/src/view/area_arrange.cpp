// AreaPlane: arranging the tiles by a key and lining them up in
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
#include "area_plane.h"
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

void AreaPlane::placeInFlow(const std::vector<uint32_t>& order, const std::vector<TileSize>& sizes, bool showProgress,
                            float& done, float step) {
  using namespace plat::ui::metrics;
  const int32_t gapX = systemMetric(SM_CXVSCROLL), gapY = systemMetric(SM_CYHSCROLL);
  const std::vector<TilePlace> places = flowPlacement(sizes, pane_.widget() ? pane_.widget()->width() : 0, gapX, gapY);
  // Window moves go in batches of at most 100 tiles.
  TileMoves moves;
  std::vector<TileRect> placed;
  placed.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    pane_.store.tiles[order[i]]->MoveControl(places[i].left, places[i].top, &moves);
    if (moves.size() >= 100) moves.apply();
    placed.push_back({places[i].left, places[i].top, places[i].left + sizes[i].width, places[i].top + sizes[i].height});
    done += step;
    pane_.progress(showProgress, done);
  }
  moves.apply();
  // Every tile of the folder was placed: the extent is theirs.
  pane_.store.UpdateViewAreaOfCurrentFolder(placed);
  layoutBars();
  pane_.redraw();
}

int AreaPlane::ArrangeOfFolderDocument(int key, int showProgress) {
  const ViewTiming timing("Document arrange : ");
  if (pane_.store.tiles.empty()) return 1;
  CPaperdeskApp& app = theApp();
  pane_.wait();
  plat::ui::WaitCursor cursor;
  const int chosen = arrangeKeyOf(key);
  pane_.ascending_ = pane_.orderKey_ == chosen ? !pane_.ascending_ : true;
  pane_.orderKey_ = chosen;
  const float step = 33.333332f / float(pane_.store.tiles.size());
  float done = 0;
  if (showProgress) app.SetProgressStatus(1, 0, 0);
  std::vector<ArrangeRecord> records;
  records.reserve(pane_.store.tiles.size());
  const HeldTiles heldTiles(pane_.store.tiles);
  for (uint32_t s = 0; s < pane_.store.tiles.size(); ++s) {
    if (CFdrDocCtrl* t = pane_.store.tiles[s].get()) {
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
    pane_.progress(showProgress, done);
  }
  sortForArrange(records, pane_.orderKey_, pane_.ascending_);
  done += 33.333332f;
  pane_.progress(showProgress, done);
  std::vector<uint32_t> order;
  std::vector<TileSize> sizes;
  std::vector<const ArrangeRecord*> bySlot(pane_.store.tiles.size(), nullptr);
  order.reserve(records.size());
  for (const ArrangeRecord& r : records) {
    order.push_back(r.slot);
    sizes.push_back({r.width, r.height});
    bySlot[r.slot] = &r;
  }
  placeInFlow(order, sizes, showProgress != 0, done, step);
  pane_.sortRows(sortCodeOf(pane_.orderKey_, pane_.ascending_), &bySlot);
  if (showProgress) {
    app.SetProgressStatus(1, 100, 0);
    app.SetProgressStatus(0, 0, 0);
  }
  app.CancelUndo();
  timing.end(pane_.store.tiles.size());
  return 1;
}

int AreaPlane::LineupOfFolderDocument(int showProgress) {
  const ViewTiming timing("Document line up : ");
  if (pane_.store.tiles.empty()) return 1;
  pane_.wait();
  lineUpTiles(showProgress != 0);
  theApp().CancelUndo();
  timing.end(pane_.store.tiles.size());
  return 1;
}

void AreaPlane::lineUpTiles(bool showProgress) {
  CPaperdeskApp& app = theApp();
  plat::ui::WaitCursor cursor;
  const float step = 25.0f / float(pane_.store.tiles.size());
  float done = 0;
  if (showProgress) app.SetProgressStatus(1, 0, 0);
  std::vector<LineupRecord> records;
  const HeldTiles heldTiles(pane_.store.tiles);
  for (uint32_t s = 0; s < pane_.store.tiles.size(); ++s) {
    LineupRecord r{s, {}};
    if (pane_.store.tiles[s] && pane_.store.tiles[s]->GetControlRect(r.rect)) records.push_back(r);
    done += step;
    pane_.progress(showProgress, done);
  }
  sortForLineup(records);
  done += 50.0f;
  pane_.progress(showProgress, done);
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

int AreaPlane::KeepTilesApart() {
  if (apartPending_ || !pane_.widget()) return 1;
  apartPending_ = true;
  QTimer::singleShot(0, pane_.widget(), [this] {
    apartPending_ = false;
    keepTilesApartNow();
  });
  return 1;
}

void AreaPlane::keepTilesApartNow() {
  if (theApp().GetViewMode() == 1 || !pane_.store.folderOpen || pane_.store.tiles.empty()) return;
  if (!anyTilesMeet(pane_.store.tileRects())) return;
  lineUpTiles(false);
}

}  // namespace paperdesk
