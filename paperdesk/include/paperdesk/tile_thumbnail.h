#pragma once
// The thumbnail of one document's tile, part of the tile (CFdrDocCtrl):
// the current page's thumbnail kept while the tile is in view (the tile
// holds it beside its place, which the placement of every tile reads), and
// the sizes the record keeps from the thumbnails: the largest page
// thumbnail and the tile's size around it with its texts.
#include <cstdint>

class QWidget;

namespace paperdesk {

class CFdrDocCtrl;
struct DocumentInformation;

class TileThumbnail {
 public:
  explicit TileThumbnail(CFdrDocCtrl& tile) : tile_(tile) {}
  TileThumbnail(const TileThumbnail&) = delete;
  TileThumbnail& operator=(const TileThumbnail&) = delete;

  // The largest width and height among the readable page thumbnails.
  int CalculateThumbnailSize(uint32_t& width, uint32_t& height);
  // The tile's size from the thumbnail size and its texts.
  int CalculateControlSize(int32_t& width, int32_t& height);
  // The same from a record as read, its texts measured in `parent`'s font
  // (none without a parent); false for a record without a thumbnail size.
  static bool controlSizeOf(const DocumentInformation& r, const QWidget* parent, int32_t& width, int32_t& height);
  int UpdateControlSize(bool recalculate, bool write);
  int GetMultiPageMarkSize(int32_t& width, int32_t& height);
  // The current page's thumbnail (annotations drawn in from MajorVer 2)
  // kept while the tile is in view; 0 when it cannot be read.
  int UpdateThumbnailCache();
  int FreeThumbnailCache();
  // The same for a tile coming into view: from the document area's shelf
  // when it holds the page as the document is now, else read.
  int thumbnailForView();

 private:
  CFdrDocCtrl& tile_;
};

}  // namespace paperdesk
