#pragma once
// The page-turn controls of one document's tile, part of the tile
// (CFdrDocCtrl): previous, page number and next along the bottom of a tile
// of two or more pages, children of the tile's window while the tile is in
// view.  Each tells the tile's window of a turn.
#include <paperdesk/page_turn_controls.h>

namespace paperdesk {

class CFdrDocCtrl;
struct DocumentInformation;
struct TileRect;

class TilePageControls {
 public:
  explicit TilePageControls(CFdrDocCtrl& tile) : tile_(tile) {}
  TilePageControls(const TilePageControls&) = delete;
  TilePageControls& operator=(const TilePageControls&) = delete;

  // The controls of a document of two or more pages; 0 without a window,
  // out of view or without a record.
  int CreatePageControls();
  int MovePageControls();
  int RemovePageControls();
  // The three that have windows enabled or disabled.
  void enablePageControls(bool enable);
  CPageNoCtrl& pageNumber() { return pageNo_; }
  CPageDownCtrl& previousPage() { return pageDown_; }
  CPageUpCtrl& nextPage() { return pageUp_; }

 private:
  // The three pieces of the strip: (left, top, right, bottom) of the
  // previous, display and next controls.
  void pageControlRects(const DocumentInformation& r, TileRect out[3]) const;

  CFdrDocCtrl& tile_;
  CPageNoCtrl pageNo_;
  CPageDownCtrl pageDown_;
  CPageUpCtrl pageUp_;
};

}  // namespace paperdesk
