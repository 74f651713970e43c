// TilePlaces: the document area's tile places kept between uses, and the
// tiles' notes of a change (tile_places.h).
#include "tile_places.h"

#include <algorithm>
#include <mutex>

namespace paperdesk {

namespace {

// Past the limit a user's notes give way to one "take every place again".
constexpr size_t kNoteLimit = 1 << 16;

struct Users {
  std::mutex lock;
  std::vector<TilePlaces*> places;
};

// Never destroyed: tiles held by objects of static life go after it.
Users& users() {
  static Users* const u = new Users;
  return *u;
}

}  // namespace

namespace tile_places {

void note(const CFdrDocCtrl* tile) {
  Users& u = users();
  const std::lock_guard<std::mutex> hold(u.lock);
  for (TilePlaces* p : u.places) {
    if (p->all_) continue;
    if (p->noted_.size() >= kNoteLimit) {
      p->noted_.clear();
      p->all_ = true;
    } else {
      p->noted_.push_back(tile);
    }
  }
}

void forget(const CFdrDocCtrl* tile) {
  Users& u = users();
  const std::lock_guard<std::mutex> hold(u.lock);
  for (TilePlaces* p : u.places) {
    if (p->all_) continue;
    // The notes are few between two uses; a long list is given up rather
    // than searched at each of many tiles going.
    if (p->noted_.size() > 1024) {
      p->noted_.clear();
      p->all_ = true;
    } else {
      std::erase(p->noted_, tile);
    }
  }
}

}  // namespace tile_places

TilePlaces::TilePlaces() {
  Users& u = users();
  const std::lock_guard<std::mutex> hold(u.lock);
  u.places.push_back(this);
}

TilePlaces::~TilePlaces() {
  Users& u = users();
  const std::lock_guard<std::mutex> hold(u.lock);
  std::erase(u.places, this);
}

void TilePlaces::take(size_t i, CFdrDocCtrl* t) {
  // Past twice the array (or a few thousand), one "every slot" instead.
  if (!takenAll_ && taken_.size() >= std::max<size_t>(4096, 2 * tiles_.size())) {
    taken_.clear();
    takenAll_ = true;
  }
  if (!takenAll_) taken_.push_back(i);
  const KeptSize before{tiles_[i], sized_[i] != 0, pages_[i], bytes_[i]};
  tiles_[i] = t;
  kept_[i] = Kept::Retake;
  placed_[i] = 0;
  numbers_[i] = 0;
  sized_[i] = 0;
  if (!t) {
    kept_[i] = Kept::Kept;
    followInTotals(i, before);
    return;
  }
  // The tile's own copy of its place first: the records of a folder of
  // thousands are as many pages to visit.
  const DocumentInformation* r = t->recordAsLastRead();
  if (TileRect placed; t->placedRect(placed)) {
    places_[i] = placed;
    placed_[i] = 1;
    kept_[i] = Kept::Kept;
  } else if (r) {
    places_[i] = {r->left, r->top, r->left + int32_t(r->width), r->top + int32_t(r->height)};
    placed_[i] = 1;
  } else if (TileRect rect; t->GetControlRect(rect)) {
    places_[i] = rect;
    placed_[i] = 1;
  }
  if (r && r->pageCount > 0) {
    sized_[i] = 1;
    pages_[i] = r->pageCount;
    bytes_[i] = r->dataSize;
  }
  if (r) {
    numbers_[i] = r->status == 1 ? r->selectionNo : 0;
  } else {
    numbers_[i] = t->GetSelectedNumber(false);
    kept_[i] = Kept::Retake;
  }
  followInTotals(i, before);
}

void TilePlaces::followInTotals(size_t i, const KeptSize& before) {
  const uint64_t times = inTotals_[i];
  if (!times || !totalsKept_) return;
  // The same tile with kept sizes: the sums take its new ones (unsigned
  // arithmetic: what is added and taken off leaves the true sum).
  if (tiles_[i] == before.tile && before.sized && sized_[i]) {
    totalPages_ += times * pages_[i] - times * before.pages;
    totalBytes_ += times * bytes_[i] - times * before.bytes;
  } else {
    totalsKept_ = false;
  }
}

void TilePlaces::refresh(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles) {
  std::vector<const CFdrDocCtrl*> noted;
  bool all = false;
  {
    Users& u = users();
    const std::lock_guard<std::mutex> hold(u.lock);
    noted.swap(noted_);
    all = all_;
    all_ = false;
  }
  const size_t count = tiles.size();
  if (count < tiles_.size()) totalsKept_ = false;
  tiles_.resize(count, nullptr);
  inTotals_.resize(count, 0);
  places_.resize(count);
  kept_.resize(count, Kept::Retake);
  placed_.resize(count, 0);
  numbers_.resize(count, 0);
  sized_.resize(count, 0);
  pages_.resize(count, 0);
  bytes_.resize(count, 0);
  // A slot holding another tile than before, a tile noted, a slot taken
  // at each use: each taken again.  Taking may note the tile again (an
  // access), for the next use.
  for (size_t i = 0; i < count; ++i)
    if (all || tiles_[i] != tiles[i].get() || kept_[i] == Kept::Retake) take(i, tiles[i].get());
  if (!all)
    for (const CFdrDocCtrl* t : noted) {
      size_t i = t->GetControlIndex();
      if (i >= count || tiles_[i] != t) i = size_t(std::find(tiles_.begin(), tiles_.end(), t) - tiles_.begin());
      if (i < count) take(i, tiles[i].get());
    }
}

const std::vector<TileRect>& TilePlaces::rects(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles) {
  refresh(tiles);
  out_.clear();
  for (size_t i = 0; i < tiles_.size(); ++i)
    if (placed_[i]) out_.push_back(places_[i]);
  return out_;
}

const std::vector<uint32_t>& TilePlaces::selectionNumbers(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles) {
  refresh(tiles);
  return numbers_;
}

void TilePlaces::addTotals(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles,
                           const std::vector<CFdrDocCtrl*>& chosen, uint64_t& pages, uint64_t& bytes) {
  refresh(tiles);
  size_t from = 0;
  uint64_t pageSum = 0, byteSum = 0;
  if (totalsKept_ && chosen.size() >= totalled_.size() &&
      std::equal(totalled_.begin(), totalled_.end(), chosen.begin())) {
    from = totalled_.size();
    pageSum = totalPages_;
    byteSum = totalBytes_;
  } else {
    for (const size_t i : totalledSlots_)
      if (i < inTotals_.size()) inTotals_[i] = 0;
    totalledSlots_.clear();
    totalled_.clear();
  }
  // Only sums of kept values hold until a slot is taken again; a tile
  // asked afresh leaves the next call to add up everything.
  bool keepable = true;
  for (size_t k = from; k < chosen.size(); ++k) {
    CFdrDocCtrl* t = chosen[k];
    totalled_.push_back(t);
    if (!t) continue;
    if (const size_t i = t->GetControlIndex(); i < tiles_.size() && tiles_[i] == t && sized_[i]) {
      pageSum += pages_[i];
      byteSum += bytes_[i];
      ++inTotals_[i];
      totalledSlots_.push_back(i);
      continue;
    }
    keepable = false;
    const DocumentInformation* d = t->recordAsLastRead();
    pageSum += d ? d->pageCount : t->GetNumberOfPages();
    byteSum += d && d->pageCount > 0 ? d->dataSize : t->GetDocumentSize();
  }
  totalsKept_ = keepable;
  totalPages_ = pageSum;
  totalBytes_ = byteSum;
  pages += pageSum;
  bytes += byteSum;
}

}  // namespace paperdesk
