/*
 * Finds the page of an image, has the wanted version loaded and points the caller at the block
 * inside the page record, which stays the page's own.
 */
#include "corrections/page_view.h"

#include "document/image.h"

namespace zel::pageview {

int32_t chosen(ZelPageImg* page, bool full, II_MEMBLK*& block, ZelProgressProc progress) {
  block = nullptr;
  if (int32_t r = page::load(page, full ? 1 : 2, progress)) return r;
  // All three conditions must hold; a page without a loaded display image falls back to the full
  // block.
  const bool display = !full && page::isHighRes(page) && (page->flags & page::kDisplayLoaded);
  block = display ? &page->display : &page->full;
  return 0;
}

int32_t chosen(ZelImgHandle* image, int32_t pageNo, bool full, II_MEMBLK*& block, ZelProgressProc progress) {
  block = nullptr;
  ZelPageImg* page = nullptr;
  if (int32_t r = image::page(image, pageNo, &page)) return r;
  return chosen(page, full, block, progress);
}

}  // namespace zel::pageview
