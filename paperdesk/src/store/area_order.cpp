// The document area's order and plane arithmetic (area_order.h), and the
// store half's operations on them: comparing documents, packing the tile
// array, the plane's extent and scroll origin, centring a tile and the
// place of a new one.
#include "area_order.h"

#include <paperdesk/paperdesk_view.h>
#include <paperdesk/tile_moves.h>
#include <plat/text.h>
#include <plat/ui/metrics.h>

#include <QWidget>

#include <algorithm>
#include <bit>
#include <functional>
#include <tuple>

#include "store_app.h"
#include "tile_geometry.h"
#include "tile_places.h"
#include "view_trace.h"

namespace paperdesk {

namespace order {

// A lower rank sorts first. A single image type below bit 7 ranks by its bit, so 0x04 gives 3;
// mixed types and higher bits share 8. Ranks 9 and 10 come up in name order alone, for documents
// without image types.
uint32_t typeRank(const RankFacts& facts, bool nameOrder) {
  const uint32_t types = facts.imageTypes;
  if (types == 0) {
    if (!nameOrder) return 8;
    if (!facts.attachedOnly) return 10;
    return facts.firstFileTypeName ? 9 : 8;
  }
  if (std::popcount(types) == 1 && types < (1u << 7)) return uint32_t(std::countr_zero(types)) + 1;
  return 8;
}

// Looks the code up in the table. A code that is not there, such as 3 or 10, returns false and
// leaves both outputs as they were.
bool sortOfCode(int code, Order& order, bool& descending) {
  static constexpr struct {
    int code;
    Order order;
    bool descending;
  } kCodes[] = {{1, ByName, true},  {2, ByName, false}, {5, ByPages, true},  {6, ByPages, false}, {7, BySize, true},
                {8, BySize, false}, {9, ByType, true},  {11, ByType, false}, {12, ByDate, true},  {13, ByDate, false}};
  for (const auto& c : kCodes)
    if (c.code == code) {
      order = c.order;
      descending = c.descending;
      return true;
    }
  return false;
}

std::string sizeText(uint32_t bytes, const std::string& byteUnit, const std::string& kiloUnit) {
  const bool inBytes = bytes < 1025;
  // Sizes up to 1024 stay in bytes. Above that they are rounded to the nearest 1024, an exact half
  // going down: 1536 gives 1 and 1537 gives 2. Dividing before adding keeps the largest sizes from
  // overflowing.
  const uint32_t value = inBytes ? bytes : bytes / 1024 + (bytes % 1024 > 512 ? 1 : 0);
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three, but not in front of
    // the first: 1234567 becomes "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + (inBytes ? byteUnit : kiloUnit);
}

std::pair<int32_t, int32_t> planeExtent(const std::vector<TileRect>& tiles, int32_t barWidth, int32_t barHeight) {
  int32_t right = 0, bottom = 0;
  for (const TileRect& t : tiles) {
    right = std::max(right, t.right);
    bottom = std::max(bottom, t.bottom);
  }
  // The bar's size is added as a margin behind the last tile. Without tiles, or with none reaching
  // past 0, the extent is 0 and gets no margin.
  return {right > 0 ? right + barWidth : 0, bottom > 0 ? bottom + barHeight : 0};
}

std::pair<int32_t, int32_t> centredOrigin(const TileRect& t, int32_t clientWidth, int32_t clientHeight,
                                          int32_t extentWidth, int32_t extentHeight) {
  const auto axis = [](int32_t start, int32_t size, int32_t client, int32_t extent) {
    // The tile's start moves back by half the free room, then is held within the plane. A tile at
    // 500 of size 100 in a client of 300 gives 400; with an extent of 620 that becomes 320. A
    // plane smaller than the client gives 0.
    int32_t v = std::max(start - (client - size) / 2, 0);
    v = std::min(v, extent - client);
    return v > 0 ? v : 0;
  };
  return {axis(t.left, t.width(), clientWidth, extentWidth), axis(t.top, t.height(), clientHeight, extentHeight)};
}

std::pair<int32_t, int32_t> originShowingTiles(const std::vector<TileRect>& tiles, std::pair<int32_t, int32_t> origin,
                                               int32_t clientWidth, int32_t clientHeight, int32_t barWidth,
                                               int32_t barHeight) {
  // With no tile to show or no client area yet, there is nothing to judge by and the origin stays.
  if (tiles.empty() || clientWidth <= 0 || clientHeight <= 0) return origin;
  const auto shows = [&](const TileRect& t) {
    // The comparisons are strict, so a tile that merely touches the edge of the view does not
    // count as showing.
    return t.right > origin.first && t.left < origin.first + clientWidth && t.bottom > origin.second &&
           t.top < origin.second + clientHeight;
  };
  if (std::any_of(tiles.begin(), tiles.end(), shows)) return origin;
  const TileRect& first = *std::min_element(tiles.begin(), tiles.end(), [](const TileRect& a, const TileRect& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  const auto axis = [](int32_t start, int32_t end, int32_t client, int32_t bar) {
    // The plane's start is preferred when the tile fits in a view from there; otherwise the view
    // begins one bar before the tile. With a client of 400 and a bar of 17, a tile from 900 to
    // 1000 gives 883.
    return end <= client ? 0 : std::max(start - bar, 0);
  };
  return {axis(first.left, first.right, clientWidth, barWidth), axis(first.top, first.bottom, clientHeight, barHeight)};
}

TileRect movedTile(const TileRect& r, int32_t dx, int32_t dy, int32_t barWidth, int32_t barHeight) {
  TileRect m{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  // A tile pushed to 0 or beyond is set one bar inside with its size kept, each axis on its own.
  // From 10, a move by -30 gives 17, not -20. This matters because `newTilePlace` passes over
  // tiles at 0 or less.
  if (m.left <= 0) m = {barWidth, m.top, barWidth + r.width(), m.bottom};
  if (m.top <= 0) m = {m.left, barHeight, m.right, barHeight + r.height()};
  return m;
}

TileRect newTilePlace(const std::vector<TileRect>& tiles, int32_t width, int32_t height, int32_t barWidth,
                      int32_t barHeight, int32_t visibleRight) {
  const TileRect* last = nullptr;     // the largest top, then right; the later on a tie
  const TileRect* deepest = nullptr;  // the largest bottom, then right; the earlier on a tie
  for (const TileRect& t : tiles) {
    // A tile whose left or top is not above 0 is treated as not yet placed and has no say in where
    // the new one goes.
    if (t.left <= 0 || t.top <= 0) continue;
    if (!last || std::tie(t.top, t.right) >= std::tie(last->top, last->right)) last = &t;
    if (!deepest || std::tie(t.bottom, t.right) > std::tie(deepest->bottom, deepest->right)) deepest = &t;
  }
  if (!last) return {barWidth, barHeight, barWidth + width, barHeight + height};
  TileRect place{last->right + barWidth, last->top, last->right + barWidth + width, last->top + height};
  // The new tile goes to the right of the last one if it and a margin still fit in the visible
  // width. With a bar of 17 and a last tile from 17 to 117, a tile 100 wide would end at 234 and
  // needs 251; at a visible right edge of 240 it starts a new row.
  bool refused = place.right + barWidth > visibleRight;
  // Another tile reaching as far right as the last one, and at least down to its top, could lie in
  // the way, so it also forces a new row.
  for (const TileRect& t : tiles)
    if (&t != last && t.left > 0 && t.top > 0 && t.right >= last->right && t.bottom >= last->top) refused = true;
  // `deepest` is set whenever `last` is, since the first tile that passes the test above sets
  // both. Starting below it clears all the placed tiles.
  if (refused) place = {barWidth, deepest->bottom + barHeight, barWidth + width, deepest->bottom + barHeight + height};
  return place;
}

bool slantCorrectable(uint32_t) { return true; }
// The type bits outside the mask must all be clear, so a document mixing one allowed type with
// another that is not fails: 0x44 passes here, 0x41 does not. No types at all pass too. The two
// tests below work the same way with other masks.
bool edgeEnhanceable(uint32_t types) { return (types & ~0x44u) == 0; }
bool noiseEliminatable(uint32_t types) { return (types & ~0x4Du) == 0; }
bool invertible(uint32_t types) { return (types & ~0x45u) == 0; }

}  // namespace order

namespace {

int barWidth() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL); }
int barHeight() { return plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL); }

order::RankFacts rankFacts(CFdrDocCtrl& t) {
  order::RankFacts f;
  f.imageTypes = t.GetDocumentImageTypes();
  f.attachedOnly = t.GetDocumentType() == 1 && t.GetNumberOfPages() == 0;
  std::string typeName;
  // The type name is asked for just when the document is attach-only, and an empty name counts as
  // none.
  f.firstFileTypeName = f.attachedOnly && t.GetTypeNameOfOriginalData(typeName, 0, false, 0) && !typeName.empty();
  return f;
}

// Brings a comparison of any size to -1, 0 or 1, so that `ListItemCompare` can negate the result
// without overflow.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
template <class T>
int compared(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

int CPaperdeskView::CompareDocument(CFdrDocCtrl* a, CFdrDocCtrl* b, int by) {
  viewTrace("CompareDocument");
  // A missing document or an unknown order compares as equal. The range test relies on `ByName`
  // and `ByDate` being the first and last values of the order.
  if (!a || !b || by < order::ByName || by > order::ByDate) return 0;
  struct Keys {
    std::string name;
    uint32_t pages = 0, size = 0, rank = 0;
    std::string firstFileType;
    std::tuple<uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t> date;
  };
  // The keys of both documents are read in full before comparing, whichever order is asked for, so
  // a comparison costs the same however early it is decided.
  const auto keys = [by](CFdrDocCtrl& t) {
    Keys k;
    t.GetDocumentName(k.name);
    k.pages = t.GetNumberOfPages();
    k.size = t.GetDocumentSize();
    const order::RankFacts facts = rankFacts(t);
    k.rank = order::typeRank(facts, by == order::ByName);
    // Rank 9 comes up in name order alone, and just there does the file type take part below.
    if (k.rank == 9) t.GetTypeNameOfOriginalData(k.firstFileType, 0, false, 0);
    DocumentDate d;
    t.GetDocumentUpdateDate(d);
    // The tuple compares from the year down to the millisecond, so the first part that differs
    // decides.
    k.date = {d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond};
    return k;
  };
  const Keys ka = keys(*a), kb = keys(*b);
  const auto name = [&] { return sign(plat::text::compareInUserLocale(ka.name, kb.name)); };
  const auto pages = [&] { return compared(ka.pages, kb.pages); };
  const auto size = [&] { return compared(ka.size, kb.size); };
  const auto rank = [&] { return compared(ka.rank, kb.rank); };
  const auto date = [&] { return compared(ka.date, kb.date); };
  const auto fileType = [&] {
    // The rank is compared before this step, so documents of different ranks never get here
    // undecided; two that are not rank 9 have no file type to compare.
    return ka.rank == 9 && kb.rank == 9 ? sign(plat::text::compareInUserLocale(ka.firstFileType, kb.firstFileType)) : 0;
  };
  using Key = std::function<int()>;
  std::vector<Key> steps;
  // The key asked for leads and the others break ties, with the name next in each order but its
  // own.
  switch (by) {
    case order::ByName: steps = {name, pages, size, rank, fileType, date}; break;
    case order::ByPages: steps = {pages, name, size, rank, date}; break;
    case order::BySize: steps = {size, name, pages, rank, date}; break;
    case order::ByType: steps = {rank, name, pages, size, date}; break;
    // The range test at the top leaves just `ByDate` for this case.
    default: steps = {date, name, pages, size, rank}; break;
  }
  // The steps are evaluated one at a time, so later ones, such as a second comparison in the
  // user's locale, do not run once a step has decided.
  for (const Key& k : steps)
    if (const int c = k()) return c;
  return 0;
}

int CPaperdeskView::ListItemCompare(CFdrDocCtrl* a, CFdrDocCtrl* b, int code) {
  viewTrace("ListItemCompare");
  order::Order by{};
  bool descending = false;
  if (!a || !b || !order::sortOfCode(code, by, descending)) return 0;
  const int c = CompareDocument(a, b, by);
  // The negation turns the whole chain round, tie-breakers included: documents with equal sizes
  // also come in descending name order when sorted by descending size.
  return descending ? -c : c;
}

int CPaperdeskView::PackFolderDocumentControls() {
  // Closes the gaps in place and keeps the order. `used` never runs ahead of the slot being read,
  // so no tile is overwritten before it has moved. With A, an empty slot and B, B gets index 1 and
  // the array shrinks to 2.
  size_t used = 0;
  for (auto& t : tiles)
    if (t) {
      // The tile is told its new slot before the move leaves `t` empty.
      t->SetControlIndex(uint32_t(used));
      tiles[used++] = std::move(t);
    }
  tiles.resize(used);
  return 1;
}

std::vector<TileRect> CPaperdeskView::tileRects() {
  // The kept places are made on first need, here or in `placeTiles`, and both then work on the
  // same ones.
  if (!places_) places_ = std::make_shared<TilePlaces>();
  return places_->rects(tiles);
}

void CPaperdeskView::setViewExtent(const std::vector<TileRect>& placed) {
  viewExtent = order::planeExtent(placed, barWidth(), barHeight());
  // Until this is set, `UpdateScrollBar` leaves the origin and the bars of the tile view alone.
  viewExtentKnown = true;
  theApp().SetCurrentFolderViewExtent(viewExtent.first, viewExtent.second);
}

// Returns true when the origin had to move, which tells the caller that tiles already placed are
// now in the wrong spot. The list form, view mode 1, has no tiles to bring into view.
bool CPaperdeskView::showTilesWhenNoneShows(const std::vector<TileRect>& placed) {
  if (theApp().GetViewMode() == 1) return false;
  const QSize client = clientSize();
  const std::pair<int32_t, int32_t> before = viewOrigin;
  viewOrigin = order::originShowingTiles(placed, viewOrigin, client.width(), client.height(), barWidth(), barHeight());
  if (viewOrigin == before) return false;
  // Both are set to the new origin, so that `UpdateScrollBar` does not take the move for a scroll
  // by the user. If the plane's end holds it back there, it stays wanted for a later size.
  wantedOrigin = wantedOriginHeld = viewOrigin;
  return true;
}

int CPaperdeskView::UpdateViewAreaOfCurrentFolder() {
  viewTrace("UpdateViewAreaOfCurrentFolder");
  const std::vector<TileRect> placed = tileRects();
  // The extent comes first, because `UpdateScrollBar` holds the origin within it.
  setViewExtent(placed);
  showTilesWhenNoneShows(placed);
  return UpdateScrollBar();
}

int CPaperdeskView::UpdateViewAreaOfCurrentFolder(const std::vector<TileRect>& placed) {
  viewTrace("UpdateViewAreaOfCurrentFolder");
  setViewExtent(placed);
  // Tiles placed for an origin that moved are placed again.
  return UpdateScrollBar(showTilesWhenNoneShows(placed));
}

QSize CPaperdeskView::clientSize() const {
  QRect pane;
  if (theApp().GetDocumentViewRect(&pane)) return pane.size();
  // Without a pane or a window the size is Qt's invalid one, -1 by -1, at which
  // `originShowingTiles` leaves the origin alone.
  return areaWindow ? areaWindow->size() : QSize();
}

int CPaperdeskView::UpdateScrollBar(bool placeAll) {
  viewTrace("UpdateScrollBar");
  const QSize client = clientSize();
  const bool listForm = theApp().GetViewMode() == 1;
  // Without a known extent there is nothing to hold the origin within; the list form still has
  // bars of the tile view to put away.
  if (!viewExtentKnown) {
    if (listForm) hideBars();
    return 1;
  }
  // Along one axis: the origin kept within the plane, the bar shown while
  // the plane is larger than the client area.
  const auto axis = [&](bool horizontal, int32_t extent, int32_t page, int32_t& origin, bool& shown) {
    if (page < extent) {
      // With an extent of 1000 and a page of 400, an origin of 700 is held at 600.
      origin = std::clamp(origin, 0, extent - page);
      if (!listForm) {
        if (scrollBar) scrollBar(horizontal, true, extent, page, origin);
        shown = true;
      }
    } else {
      origin = 0;
      // A bar already hidden is not hidden again in the tile view, while the list form sends the
      // call each time.
      if (shown || listForm) {
        if (scrollBar) scrollBar(horizontal, false, 0, 0, 0);
        shown = false;
      }
    }
  };
  // Taken before the wanted origin is tried, so that both this and the clamping count as a move
  // and have the tiles placed.
  const std::pair<int32_t, int32_t> before = viewOrigin;
  // An origin the plane's end held back is tried again at this size,
  // unless the origin moved since (the user scrolled).
  if (wantedOrigin) {
    // Say 700 was wanted, but an extent of 1000 and a page of 400 held it at 600. When the page
    // shrinks to 300, 700 is tried again and fits. Had the user scrolled to 550 meanwhile, the
    // wish would be dropped instead.
    if (viewOrigin == wantedOriginHeld) viewOrigin = *wantedOrigin;
    else wantedOrigin.reset();
  }
  axis(true, viewExtent.first, client.width(), viewOrigin.first, horizontalBar);
  axis(false, viewExtent.second, client.height(), viewOrigin.second, verticalBar);
  if (wantedOrigin) {
    // Once reached, the wanted origin is forgotten; otherwise the place it was held at is noted,
    // to tell a later scroll from a mere resize.
    if (viewOrigin == *wantedOrigin) wantedOrigin.reset();
    else wantedOriginHeld = viewOrigin;
  }
  // Stored after the clamping, so that the folder keeps an origin that was valid for this size.
  theApp().SetCurrentFolderViewOrigin(viewOrigin.first, viewOrigin.second);
  if (!listForm && (placeAll || viewOrigin != before)) placeTiles();
  return 1;
}

void CPaperdeskView::hideBars() {
  for (bool horizontal : {true, false}) {
    bool& shown = horizontal ? horizontalBar : verticalBar;
    if (shown && scrollBar) scrollBar(horizontal, false, 0, 0, 0);
    // The flag is cleared even when no callback is set, so that the state matches a view without
    // bars.
    shown = false;
  }
}

void CPaperdeskView::placeTiles() {
  // The windows move in batches of at most 100, each drawn once.
  QRect pane;
  const bool paneKnown = theApp().GetDocumentViewRect(&pane) != 0;
  // The tiles read the origin they are placed by from `placedOrigin_`, so
  // that a scroll visits only the tiles it may concern: those taken again
  // by the kept places since the last placement (new in their slot, or
  // noted: their record accessed, or given an origin of their own), those
  // without a kept place, those that held a window after it, and those in
  // view before or after it by their kept places.  Any other lies out of
  // view and has nothing to hide.  Without the pane's size every tile is
  // visited.  The tiles themselves are not touched to choose.
  const std::pair<int32_t, int32_t> before = placedOrigin_;
  const std::pair<int32_t, int32_t> beforePane = placedPane_;
  // Set before any tile is visited, since the tiles are placed by this value.
  placedOrigin_ = viewOrigin;
  // A width of -1 marks an unknown pane, and the next call then skips the test against the view
  // before.
  placedPane_ = paneKnown ? std::pair{pane.width(), pane.height()} : std::pair{-1, -1};
  if (!places_) places_ = std::make_shared<TilePlaces>();
  const TilePlaces::Slots kept = places_->slotPlaces(tiles);
  std::vector<uint8_t> chosen(tiles.size(), uint8_t(!paneKnown || kept.allTaken));
  for (const size_t i : kept.taken)
    if (i < chosen.size()) chosen[i] = 1;
  for (const auto& [slot, tile] : windowed_) {
    size_t i = slot;
    // The slot noted last time can be out of date, for instance after
    // `PackFolderDocumentControls`. The old pointer is compared and never followed, as its tile
    // may be gone; a tile not found gives the array's size, which the bounds test below drops.
    if (i >= tiles.size() || tiles[i].get() != tile)  // moved since: found by its address alone
      i = size_t(std::find_if(tiles.begin(), tiles.end(), [t = tile](const auto& p) { return p.get() == t; }) -
                 tiles.begin());
    if (i < chosen.size()) chosen[i] = 1;
  }
  for (size_t i = 0; i < chosen.size(); ++i)
    if (!chosen[i])
      chosen[i] = !kept.placed[i] ||
                  tile::inView(kept.places[i], placedOrigin_.first, placedOrigin_.second, pane.width(),
                               pane.height()) ||
                  (beforePane.first >= 0 &&
                   tile::inView(kept.places[i], before.first, before.second, beforePane.first, beforePane.second));
  TileMoves moves;
  if (paneKnown) moves.pane = pane.size();
  // Cleared just after its entries have been chosen above. All of them are visited again below, so
  // a tile that still has a window is put back on the list.
  windowed_.clear();
  size_t batch = 0;
  for (size_t i = 0; i < tiles.size(); ++i) {
    if (!tiles[i] || !chosen[i]) continue;
    tiles[i]->SetFolderViewPosition(placedOrigin_, &moves);
    // Asked after the tile has been placed, because what counts for the next call is whether it
    // holds a window then.
    if (tiles[i]->window()) windowed_.emplace_back(i, tiles[i].get());
    // With 250 tiles chosen, windows move after the 100th and the 200th, and the call after the
    // loop moves the last 50.
    if (++batch == 100) {
      moves.apply();
      batch = 0;
    }
  }
  moves.apply();
  // The notes have served once the tiles are visited; clearing them earlier would lose the reason
  // for choosing some of them.
  places_->forgetTaken();
  if (areaWindow) areaWindow->update();
}

int CPaperdeskView::GetNewDocumentPositionOfCurrentFolder(TileRect& rect) {
  viewTrace("GetNewDocumentPositionOfCurrentFolder");
  // `rect` brings in the new tile's size and takes back its place. The right limit is given in
  // plane coordinates, so in a view scrolled to 200 with a width of 600, a row ends at 800.
  rect = order::newTilePlace(tileRects(), rect.width(), rect.height(), barWidth(), barHeight(),
                             viewOrigin.first + clientSize().width());
  return 1;
}

int CPaperdeskView::ThumbnailViewFolderDocument(DocumentNo document) {
  viewTrace("ThumbnailViewFolderDocument");
  if (!folderOpen) return 0;
  // The wait comes before the lookup, so that `t` is taken from the tile array as it stands
  // afterwards.
  WaitForDocumentHandling(openFolder, 1);
  CFdrDocCtrl* t = FindTile(document);
  TileRect r;
  if (!t || !t->GetControlRect(r)) return 0;
  const QSize client = clientSize();
  // The centred origin is computed for the present extent; `UpdateScrollBar` then stores it and
  // brings the bars into line.
  viewOrigin = order::centredOrigin(r, client.width(), client.height(), std::max(viewExtent.first, 0),
                                    std::max(viewExtent.second, 0));
  return UpdateScrollBar();
}

int CPaperdeskView::IsSlantCorrectableImageType(uint32_t types) { return order::slantCorrectable(types); }
int CPaperdeskView::IsEdgeEnhanceableImageType(uint32_t types) { return order::edgeEnhanceable(types); }
int CPaperdeskView::IsNoizeEliminatableImageType(uint32_t types) { return order::noiseEliminatable(types); }
int CPaperdeskView::IsInvertibleImageType(uint32_t types) { return order::invertible(types); }

}  // namespace paperdesk
