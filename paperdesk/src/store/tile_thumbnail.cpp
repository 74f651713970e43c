// TileThumbnail: the current page's thumbnail a tile keeps while it is in
// view (from the document area's shelf when it holds the page as the
// document is now, else read), and the sizes the record keeps from the
// thumbnails: the largest page thumbnail and the tile's size around it
// with its texts.  Every operation pairs its one lock with one unlock.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/tile_thumbnail.h>
#include <scribe/records.h>

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "store_app.h"
#include "thumbnail_shelf.h"
#include "tile_geometry.h"

namespace paperdesk {

int TileThumbnail::CalculateThumbnailSize(uint32_t& width, uint32_t& height) {
  tile_.trace("CalculateThumbnailSize");
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  uint32_t w = 0, h = 0;
  for (uint32_t page = 1; page <= r->pageCount; ++page) {
    II_TMBINFO* thumbnail = nullptr;
    if (!tile_.GetThumbnailInformationOfSpecificationPage(page, &thumbnail) || !thumbnail) continue;
    w = std::max(w, thumbnail->dwNumHPxl);
    h = std::max(h, thumbnail->dwNumVPxl);
    iiGlobalFree(thumbnail);
  }
  const bool ok = w != 0 && h != 0;
  if (ok) {
    width = w;
    height = h;
  }
  tile_.UnlockDocumentInformation(r, false);
  return ok;
}

bool TileThumbnail::controlSizeOf(const DocumentInformation& r, const QWidget* parent, int32_t& width,
                                  int32_t& height) {
  const int32_t tw = int32_t(r.thumbnailWidth), th = int32_t(r.thumbnailHeight);
  if (tw < 1 || th < 1) return false;
  const bool multiPage = r.pageCount > 1;
  int32_t w = tw + (multiPage ? 18 : 14), h = th + (multiPage ? 14 : 10);
  if (parent) {
    const QFontMetrics metrics(parent->font());
    const auto measure = [&](const std::string& text) {
      return metrics.boundingRect(QRect(), Qt::TextExpandTabs, QString::fromStdString(text)).size();
    };
    const std::string name(r.name, strnlen(r.name, sizeof r.name));
    const QSize nameSize = measure(name.empty() ? " " : name);
    QSize pageSize;
    if (multiPage) {
      pageSize = measure(" " + std::to_string(r.currentPage) + "/" + std::to_string(r.pageCount) + " ");
      pageSize.rwidth() += 40;
      pageSize.setHeight(std::max(pageSize.height(), 20));
    }
    w = std::max({w, tile::nameTileWidth(nameSize.width(), w), pageSize.width() + 8});
    if (nameSize.height() > 0) h += nameSize.height() + 2;
    if (pageSize.height() > 0) h += pageSize.height() + 2;
  }
  width = w;
  height = h;
  return true;
}

int TileThumbnail::CalculateControlSize(int32_t& width, int32_t& height) {
  tile_.trace("CalculateControlSize");
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  const bool ok = controlSizeOf(*r, tile_.parentWindow, width, height);
  tile_.UnlockDocumentInformation(r, false);
  return ok;
}

int TileThumbnail::UpdateControlSize(bool recalculate, bool write) {
  tile_.trace("UpdateControlSize");
  DocumentInformation* r = tile_.LockDocumentInformation(write);
  if (!r) return 0;
  int ok = r->status != 0;
  if (ok && recalculate) {
    uint32_t w = 0, h = 0;
    if (CalculateThumbnailSize(w, h)) {
      r->thumbnailWidth = w;
      r->thumbnailHeight = h;
    } else if (!(r->type == 1 && r->pageCount == 0)) {
      // No page can be read: the document is marked unusable.
      r->status = 0;
      ok = 0;
    }
  }
  bool resized = false;
  int32_t w = 0, h = 0;
  if (ok) {
    ok = CalculateControlSize(w, h);
    if (ok) {
      // A tile that grew (a page turned to landscape, a longer name) may
      // now cover a neighbour: the area looks once the change is done.
      const bool grew = r->width != 0 && r->height != 0 && (uint32_t(w) > r->width || uint32_t(h) > r->height);
      resized = r->width != uint32_t(w) || r->height != uint32_t(h);
      r->width = uint32_t(w);
      r->height = uint32_t(h);
      if (grew) theApp().KeepTilesApart();
    }
  }
  tile_.UnlockDocumentInformation(r, write && ok);
  // The window follows at once: a tile that paints while its pages are
  // written one by one (a document turned) draws its thumbnail and its
  // page-turn strip inside its own window, not past its edge.
  if (resized && tile_.window_) {
    tile_.window_->resize(w, h);
    tile_.MovePageControls();
  }
  if (const uint8_t level = theApp().settings().debugMode; level == 2 || level == 3)
    theApp().WriteLog("CFdrDocCtrl::UpdateControlSize() Exit", "Document No = " + std::to_string(tile_.document_));
  return ok;
}

int TileThumbnail::GetMultiPageMarkSize(int32_t& width, int32_t& height) {
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  const bool multiPage = r->pageCount >= 2;
  if (multiPage) {
    height = 20;
    width = int32_t(r->width);
    if (theApp().settings().majorVer >= 2)
      width = std::min(width, int32_t(std::max(r->thumbnailWidth, r->thumbnailHeight)) + 48);
  }
  tile_.UnlockDocumentInformation(r, false);
  return multiPage;
}

int TileThumbnail::UpdateThumbnailCache() {
  if (!tile_.document_) return 0;
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  int ok = 1;
  if (tile_.IsInView()) {
    const bool draw = theApp().settings().majorVer >= 2;
    // Stamped before the read: a change during it makes the shelf's entry stale.
    ThumbnailShelf* shelf = ThumbnailShelf::of(tile_.parentWindow);
    ThumbnailStamp stamp;
    const bool stamped = shelf && ThumbnailShelf::stamp(tile_.imageFile(), *r, stamp);
    II_TMBINFO* thumbnail = nullptr;
    const bool drawn = tile_.GetPageThumbnail(&thumbnail, r->currentPage, draw) != 0;
    const bool read = draw ? drawn : thumbnail != nullptr;
    const uint64_t size = thumbnail ? std::min<uint64_t>(thumbnail->dwSize, iiGlobalSize(thumbnail)) : 0;
    auto* copy = read && size >= II_TMBINFO_SIZE - 1 ? static_cast<II_TMBINFO*>(iiGlobalAlloc(size)) : nullptr;
    if (copy) {
      std::memcpy(copy, thumbnail, size);
      FreeThumbnailCache();
      tile_.cache_ = copy;
      if (stamped) shelf->put(tile_.folderPath_, tile_.document_, r->currentPage, draw, stamp, *copy, size);
    } else {
      ok = 0;  // the old cache stays
      if (shelf) shelf->forget(tile_.folderPath_, tile_.document_);
    }
    iiGlobalFree(thumbnail);
  } else {
    FreeThumbnailCache();
  }
  tile_.UnlockDocumentInformation(r, false);
  return ok;
}

int TileThumbnail::thumbnailForView() {
  ThumbnailShelf* shelf = ThumbnailShelf::of(tile_.parentWindow);
  if (!shelf || !tile_.document_) return UpdateThumbnailCache();
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  ThumbnailStamp stamp;
  II_TMBINFO* shelved = nullptr;
  if (tile_.IsInView() && ThumbnailShelf::stamp(tile_.imageFile(), *r, stamp))
    shelved = shelf->take(tile_.folderPath_, tile_.document_, r->currentPage, theApp().settings().majorVer >= 2, stamp);
  tile_.UnlockDocumentInformation(r, false);
  if (!shelved) return UpdateThumbnailCache();
  FreeThumbnailCache();
  tile_.cache_ = shelved;
  return 1;
}

int TileThumbnail::FreeThumbnailCache() {
  iiGlobalFree(tile_.cache_);
  tile_.cache_ = nullptr;
  return 0;
}

}  // namespace paperdesk
