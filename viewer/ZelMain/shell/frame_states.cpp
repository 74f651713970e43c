// The frame states: the predicates every enable rule of the frame's
// commands is written on.  Each reads what it needs when asked; a call of
// the library or the page view that fails gives the state's "none".
#include <zelcmn/ant_api.h>
#include <zelcmn/document.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelmain/bm_tree.h>
#include <zelmain/page_scroll.h>

#include "frame_wnd.h"
#include "geometry.h"
#include "left_wnd.h"
#include "main_frame.h"

#include <algorithm>

namespace zelmain {

bool CMainFrame::IsModified() const { return Document() && ZelILIsImgUpdated(Document()) == 1; }

bool CMainFrame::SelectedArea(RECT& pixels) const {
  pixels = RECT{};
  QWidget* view = PageView();
  if (!PageShown() || !view) return false;
  if (!ZelImgIsClippingArea(view)) return false;
  // The page view reports the area in its window's pixels: made relative
  // to the page's corner and unzoomed first.
  RECT area{}, image{};
  int32_t mode = 0, zoom = 0;
  if (ZelImgGetClippingArea(view, &area) != 1 || ZelPageScrollGetImageRect(view, &image) != 1 ||
      ZelPageScrollGetZoomMode(view, &mode, &zoom) != 1)
    return false;
  ZelILConvertClippingAreaRect(&image, &area, uint32_t(std::max(zoom, 1)));
  PageInfoCache info = PageInfo();
  if (doc_->PageInfoStale()) {
    int32_t type = 0, w = 0, h = 0, x = 0, y = 0;
    uint32_t bytes = 0;
    if (ZelILGetPageImageInfoFromImg(Document(), int32_t(CurrentPage()), 1, &type, &w, &h, &x, &y, &bytes, nullptr) != 0)
      return false;
    info.width = uint32_t(w), info.height = uint32_t(h), info.xDpi = uint32_t(x), info.yDpi = uint32_t(y);
  }
  pixels = AreaInPagePixels(area, info.xDpi, info.yDpi, info.width, info.height);
  return rectWidth(pixels) > 0 && rectHeight(pixels) > 0;
}

bool CMainFrame::AreaSelected() const {
  RECT pixels{};
  return SelectedArea(pixels);
}

bool CMainFrame::HighResPage() const {
  if (!PageShown()) return false;
  ZelPageImg* page = nullptr;
  return ZelILGetPageImg(Document(), int32_t(CurrentPage()), &page, nullptr) == 0 && page && ZelILIsHighResMode(page) == 1;
}

bool CMainFrame::TrashHasPages() const {
  uint32_t n = 0;
  return PageShown() && ZelILGetDelPageCount(Document(), &n) == 0 && n > 0;
}

bool CMainFrame::UndoAvailable() const { return PageShown() && GetUndoCount() > 0; }

}  // namespace zelmain
