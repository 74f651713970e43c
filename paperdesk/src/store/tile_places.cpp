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

Users& users() {
  static Users u;
  return u;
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
  tiles_[i] = t;
  kept_[i] = Kept::None;
  if (!t) return;
  // The tile's own copy of its place first: the records of a folder of
  // thousands are as many pages to visit.
  if (TileRect placed; t->placedRect(placed)) {
    places_[i] = placed;
    kept_[i] = Kept::Placed;
  } else if (const DocumentInformation* r = t->recordAsLastRead()) {
    places_[i] = {r->left, r->top, r->left + int32_t(r->width), r->top + int32_t(r->height)};
    kept_[i] = Kept::Retake;
  } else if (TileRect r; t->GetControlRect(r)) {
    places_[i] = r;
    kept_[i] = Kept::Retake;
  }
}

const std::vector<TileRect>& TilePlaces::rects(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles) {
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
  tiles_.resize(count, nullptr);
  places_.resize(count);
  kept_.resize(count, Kept::None);
  // A slot holding another tile than before, a tile noted, a place taken
  // from a record held at the time: each taken again.  Taking a place may
  // note the tile again (an access), for the next use.
  for (size_t i = 0; i < count; ++i)
    if (all || tiles_[i] != tiles[i].get() || kept_[i] == Kept::Retake) take(i, tiles[i].get());
  if (!all)
    for (const CFdrDocCtrl* t : noted) {
      size_t i = t->GetControlIndex();
      if (i >= count || tiles_[i] != t) i = size_t(std::find(tiles_.begin(), tiles_.end(), t) - tiles_.begin());
      if (i < count) take(i, tiles[i].get());
    }
  out_.clear();
  for (size_t i = 0; i < count; ++i)
    if (kept_[i] != Kept::None) out_.push_back(places_[i]);
  return out_;
}

}  // namespace paperdesk
