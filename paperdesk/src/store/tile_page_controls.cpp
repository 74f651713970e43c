// TilePageControls: the page-turn strip along the bottom of a tile of two
// or more pages (previous, page number, next), children of the tile's
// window while the tile is in view.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/tile_page_controls.h>

#include <QRect>
#include <QWidget>
#include <algorithm>

#include "store_app.h"
#include "tile_geometry.h"

namespace paperdesk {

// The width passed on as `mark` is the whole tile's, unless majorVer is 2 or more: then it follows
// the thumbnail's longer side plus 48, capped at the tile's width. A 120 x 90 thumbnail gives 168
// in a tile 200 wide, but 160 in a tile 160 wide.
void TilePageControls::pageControlRects(const DocumentInformation& r, TileRect out[3]) const {
  const int32_t w = int32_t(r.width), h = int32_t(r.height);
  int32_t mark = w;
  if (theApp().settings().majorVer >= 2)
    mark = std::min(w, int32_t(std::max(r.thumbnailWidth, r.thumbnailHeight)) + 48);
  tile::pageControlRects(w, h, mark, out);
}

namespace {
QRect qrect(const TileRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
}  // namespace

int TilePageControls::CreatePageControls() {
  if (!tile_.window_ || !tile_.IsInView()) return 0;
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  if (r->pageCount >= 2) {
    TileRect rects[3];
    pageControlRects(*r, rects);
    pageNo_.SetNumberOfPages(r->pageCount);
    pageNo_.SetCurrentPage(r->currentPage);
    pageDown_.SetNotifyMessage(UM_PAGE_DOWN);
    pageNo_.SetNotifyMessage(UM_PAGE_CHANGE);
    pageUp_.SetNotifyMessage(UM_PAGE_UP);
    const int base = int(tile_.document_);
    CPageTurnControl* controls[3] = {&pageDown_, &pageNo_, &pageUp_};
    // Controls, ids and rectangles share one index, so their orders must change together. The
    // offsets keep the three ids of one document apart.
    const int ids[3] = {base + 50000, base + 40000, base + 60000};
    for (int i = 0; i < 3; ++i) {
      // A control that has its window is left where it is, so a repeated call creates just those
      // missing; MovePageControls does the moving.
      if (controls[i]->window()) continue;
      if (controls[i]->Create(qrect(rects[i]), tile_.window_, ids[i])) controls[i]->window()->show();
    }
    pageNo_.SetNumberOfPages(r->pageCount);
    pageNo_.SetCurrentPage(r->currentPage);
  }
  tile_.UnlockDocumentInformation(r, false);
  // 1 tells that the record could be read, not that controls exist: a document of one page ends
  // here too.
  return 1;
}

int TilePageControls::MovePageControls() {
  if (!tile_.window_ || !tile_.IsInView()) return 0;
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  TileRect rects[3];
  pageControlRects(*r, rects);
  CPageTurnControl* controls[3] = {&pageDown_, &pageNo_, &pageUp_};
  for (int i = 0; i < 3; ++i) {
    // No page count is checked: a control never created has no window and is passed over.
    if (QWidget* w = controls[i]->window()) {
      w->setGeometry(qrect(rects[i]));
      w->show();
    }
  }
  tile_.UnlockDocumentInformation(r, false);
  return 1;
}

void TilePageControls::enablePageControls(bool enable) {
  // The casts give the braced list a single element type, without which the loop would not compile
  // for controls of different classes.
  for (CPageTurnControl* c : {static_cast<CPageTurnControl*>(&pageDown_), static_cast<CPageTurnControl*>(&pageNo_),
                              static_cast<CPageTurnControl*>(&pageUp_)})
    if (QWidget* w = c->window()) w->setEnabled(enable);
}

int TilePageControls::RemovePageControls() {
  pageNo_.DestroyWindow();
  pageDown_.DestroyWindow();
  pageUp_.DestroyWindow();
  return 1;
}

}  // namespace paperdesk
