#pragma once
// The tiles' places as the document area last took them, kept from one
// use to the next: the plane's extent and a new tile's place are asked for
// at every import, and visiting every tile of a folder of thousands for
// them made each import cost more as the folder grew.
//
// A tile notes itself whenever what its place is taken from may have
// changed (an access to its record begun or ended, its folder or document
// set, its place read without an access); the area takes the notes at its
// next use and takes those tiles' places again, and those of any slot of
// the tile array that holds another tile than before.  A tile whose place
// comes from an access held at the time is taken again at every use.
#include <paperdesk/fdr_doc_ctrl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace paperdesk {

namespace tile_places {
// The tile's place may have changed.
void note(const CFdrDocCtrl* tile);
// The tile is going: its notes with it.
void forget(const CFdrDocCtrl* tile);
}  // namespace tile_places

class TilePlaces {
 public:
  TilePlaces();
  ~TilePlaces();
  TilePlaces(const TilePlaces&) = delete;
  TilePlaces& operator=(const TilePlaces&) = delete;
  // The places of `tiles` (those with a readable place, in array order),
  // each as CPaperdeskView::tileRects takes it.
  const std::vector<TileRect>& rects(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles);
  // The place of each slot of `tiles`, where `placed` says it has one, and
  // the slots taken again since the last forgetTaken (every slot when
  // `allTaken`): a tile new in its slot or noted since.
  struct Slots {
    const std::vector<TileRect>& places;
    const std::vector<uint8_t>& placed;
    const std::vector<size_t>& taken;
    bool allTaken;
  };
  Slots slotPlaces(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles) {
    refresh(tiles);
    return {places_, placed_, taken_, takenAll_};
  }
  void forgetTaken() {
    taken_.clear();
    takenAll_ = false;
  }
  // The selection number of each slot of `tiles` (0: none or not selected).
  const std::vector<uint32_t>& selectionNumbers(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles);
  // The pages and bytes of `chosen` added up, as CPaperdeskView::addTotalsOf.
  // The sums of the last call are kept: a `chosen` that begins with the
  // last one's tiles adds up only the tiles after them (the selection of
  // an import grows by one), unless a slot of one of them was since given
  // another tile or lost its kept sizes.
  void addTotals(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles, const std::vector<CFdrDocCtrl*>& chosen,
                 uint64_t& pages, uint64_t& bytes);

 private:
  // Kept until the tile is noted, or taken again at each use (taken
  // through an access, or from a record held at the time).
  enum class Kept : uint8_t { Kept, Retake };
  void refresh(const std::vector<std::unique_ptr<CFdrDocCtrl>>& tiles);
  void take(size_t i, CFdrDocCtrl* t);
  // What a slot held before it was taken again, for the kept totals.
  struct KeptSize {
    const CFdrDocCtrl* tile;
    bool sized;
    uint32_t pages;
    uint64_t bytes;
  };
  void followInTotals(size_t i, const KeptSize& before);
  friend void tile_places::note(const CFdrDocCtrl*);
  friend void tile_places::forget(const CFdrDocCtrl*);

  // The tiles noted since the last use (under the notes' lock), or all.
  std::vector<const CFdrDocCtrl*> noted_;
  bool all_ = true;

  std::vector<const CFdrDocCtrl*> tiles_;
  std::vector<TileRect> places_;
  std::vector<Kept> kept_;
  std::vector<uint8_t> placed_;  // whether the slot's tile has a place
  std::vector<uint32_t> numbers_;
  // The record's pages and stored bytes, where the record gives both (a
  // document of pages); the others are asked of the tile at each use.
  std::vector<uint8_t> sized_;
  std::vector<uint32_t> pages_;
  std::vector<uint64_t> bytes_;
  std::vector<TileRect> out_;
  // The last totals: the tiles added up, the slots they came from by the
  // kept values (how many times each), and whether the sums still hold; a
  // slot taken again for the same tile with sizes kept moves the sums by
  // its change.
  std::vector<const CFdrDocCtrl*> totalled_;
  std::vector<size_t> totalledSlots_;
  std::vector<uint32_t> inTotals_;
  uint64_t totalPages_ = 0, totalBytes_ = 0;
  bool totalsKept_ = false;
  std::vector<size_t> taken_;
  bool takenAll_ = true;
};

}  // namespace paperdesk
