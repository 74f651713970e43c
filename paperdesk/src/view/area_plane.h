#pragma once
// The plane of the thumbnail form and the tiles' places on it, part of the
// area's view half (CPaperdeskViewPane), whose methods of the same names
// hand on here: the open folder's origin and extent as the store half
// keeps them, loaded from the folder's stored values, the scroll bars the
// store half asks for, shown and laid out, and the new tile's place
// (area_plane.cpp); arranging the tiles by a key and lining them up in
// their reading order, both by the flow placement, and keeping tiles that
// came to meet apart (area_arrange.cpp).
#include <paperdesk/fdr_doc_ctrl.h>

#include <cstdint>
#include <vector>

#include "arrangement.h"

namespace paperdesk {

class CPaperdeskViewPane;

class AreaPlane {
 public:
  explicit AreaPlane(CPaperdeskViewPane& pane) : pane_(pane) {}
  AreaPlane(const AreaPlane&) = delete;
  AreaPlane& operator=(const AreaPlane&) = delete;

  // --- the plane (the stored origin and extent of the open folder) ---------------------
  int UpdateViewArea();
  // Without `placeTiles` the tiles stay where they are unless the origin
  // had to move (a caller that scrolls next places them).
  void updatePlane(bool placeTiles);
  // With `placeTiles` false the tiles stay where they are unless the
  // origin had to change (they were just placed for it).
  void UpdateScrollBar(bool placeTiles = true);
  TileRect GetNewDocumentPositionOfCurrentFolder(const TileRect& size);
  // The open folder's stored origin and extent into the store half.
  void loadPlane();
  // The store half's scroll bar requests, and the bars' places.
  void showBar(bool horizontal, bool shown, int32_t extent, int32_t page, int32_t origin);
  void layoutBars();

  // --- arrangement ---------------------------------------------------------------------
  int ArrangeOfFolderDocument(int key, int showProgress);
  int LineupOfFolderDocument(int showProgress);
  // Soon after (once the current event is done): when tiles of the
  // thumbnail form meet (one grew when its page turned, or a folder was
  // stored so), they are lined up in their reading order again; the undo
  // step stays.
  int KeepTilesApart();

 private:
  // Places the tiles of `order` (slots) of the given sizes in the flow and
  // makes the extent theirs.
  void placeInFlow(const std::vector<uint32_t>& order, const std::vector<TileSize>& sizes, bool showProgress,
                   float& progress, float step);
  // Lines up the tiles in their reading order (LineupOfFolderDocument
  // without ending the undo step).
  void lineUpTiles(bool showProgress);
  void keepTilesApartNow();

  CPaperdeskViewPane& pane_;
  bool apartPending_ = false;
};

}  // namespace paperdesk
