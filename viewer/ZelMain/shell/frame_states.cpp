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

bool CMainFrame::IsModified() const { return m_hImg && ZelILIsImgUpdated(m_hImg) == 1; }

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
  PageInfoCache info = cache_;
  if (m_bPageInfoStale) {
    int32_t type = 0, w = 0, h = 0, x = 0, y = 0;
    uint32_t bytes = 0;
    if (ZelILGetPageImageInfoFromImg(m_hImg, int32_t(m_nCurPage), 1, &type, &w, &h, &x, &y, &bytes, nullptr) != 0)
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

bool CMainFrame::BookmarkView() const {
  int32_t mode = 0;
  QWidget* view = PageView();
  return view && ZelImgGetViewMode(view, &mode) == 0 && (mode & 1);
}

int CMainFrame::AnnotationTarget() const {
  QWidget* view = PageView();
  if (!PageShown() || !view) return 0;
  ZelPageScrollInfo i{};
  i.flags = zelpsi::AntEditMode;
  if (!ZelPageScrollGetInfo(view, &i)) return 0;
  return i.antEditMode >= 0 && i.antEditMode <= 3 ? i.antEditMode : 0;
}

uint32_t CMainFrame::SelectedItems() const {
  int32_t n = 0;
  QWidget* view = PageView();
  if (!view || ZelImgGetCountSelectAntItem(view, &n) != 0 || n < 0) return 0;
  return uint32_t(n);
}

int32_t CMainFrame::SelectedItemKind() const {
  if (!m_hImg) return 0;
  QWidget* view = PageView();
  return view ? ZelImgGetSelectedAntItemType(view) : kNoAntKind;
}

int32_t CMainFrame::CreatingKind() const {
  if (!m_hImg) return 0;
  int32_t kind = kNoAntKind;
  QWidget* view = PageView();
  if (!view || ZelImgGetEditItemType(view, &kind) != 0) return kNoAntKind;
  return kind;
}

uint32_t CMainFrame::ItemCount() const {
  if (!PageShown()) return 0;
  ZelAntInfo* layer = nullptr;
  const int target = AnnotationTarget();
  if (target == 2 || target == 3) {
    ZelAntInfo *header = nullptr, *footer = nullptr;
    if (ZelILGetCmnAntInfo(m_hImg, &header, &footer) != 0) return 0;
    layer = target == 2 ? header : footer;
  } else if (ZelILGetAntInfo(m_hImg, int32_t(m_nCurPage), &layer) != 0) {
    return 0;
  }
  int32_t n = 0;
  return layer && ZelILGetAntItemCount(layer, &n) == 0 && n > 0 ? uint32_t(n) : 0;
}

ZelBkItem* CMainFrame::CurrentBookmark() const {
  QWidget* tree = client_ && client_->LeftWnd() ? client_->LeftWnd()->BookmarkTree() : nullptr;
  ZelBkItem* item = nullptr;
  return tree && ZelBmTreeGetCurrentBkItem(tree, &item) == 0 ? item : nullptr;
}

bool CMainFrame::HighResPage() const {
  if (!PageShown()) return false;
  ZelPageImg* page = nullptr;
  return ZelILGetPageImg(m_hImg, int32_t(m_nCurPage), &page, nullptr) == 0 && page && ZelILIsHighResMode(page) == 1;
}

bool CMainFrame::TrashHasPages() const {
  uint32_t n = 0;
  return PageShown() && ZelILGetDelPageCount(m_hImg, &n) == 0 && n > 0;
}

bool CMainFrame::UndoAvailable() const { return PageShown() && GetUndoCount() > 0; }

bool CMainFrame::PasteAvailable() const {
  QWidget* view = PageView();
  return PageShown() && view && ZelILIsExistCopyAnt(view) != 0;
}

bool CMainFrame::BarVisible(BarIndex b) const { return bars_[b] && bars_[b]->isVisible(); }

bool CMainFrame::StatusBarVisible() const {
  const plat::ui::StatusBar* bar = statusPanes();
  return bar && bar->isVisible();
}

}  // namespace zelmain
