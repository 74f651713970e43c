// Page edits of an image with their undo records, the trash box and
// page-index lists.
#include <plat/export.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_edit.h>

#include "document/idx_list.h"
#include "document/image.h"
#include "document/page_store.h"
#include "document/undo.h"

namespace zel::edit {
namespace {

// Hands back the record of a change when one was asked for.
int32_t record(ZelUndoItem** undo, uint32_t kind, uint32_t operation, ZelPageImg* page, uint32_t pageNo) {
  if (!undo) return 0;
  return undo::make(undo, pageNo, kind, operation, page);
}

// A copy of `page` in the image at `position` (past the end appends).
int32_t addCopy(ZelImgHandle* image, ZelPageImg* page, int32_t position, ZelUndoItem** undo) {
  if (undo) *undo = nullptr;
  if (!image) return ZEL_IMG_NONE;
  if (!image->pages) return ZEL_PLIST_NONE;
  if (!page) return ZEL_PAGE_NONE;
  if (int32_t r = page::load(page, 1, nullptr)) return r;
  if (page::isHighRes(page)) {
    if (int32_t r = page::load(page, 2, nullptr)) return r;
  }
  ZelPageImg* copy = nullptr;
  if (int32_t r = page::duplicate(page, image, &copy)) return r;
  uint32_t count = 0;
  pagelist::count(image->pages, count);
  position = position < 1 || uint32_t(position) > count ? int32_t(count + 1) : position;
  if (int32_t r = image::insertPage(image, position, copy)) {
    page::destroy(copy);
    return r;
  }
  page::setChanged(copy, true);
  if (int32_t r = record(undo, 1, 2, copy, copy->position)) {
    ZelPageImg* out = nullptr;
    image::removePage(image, int32_t(copy->position), &out);
    page::destroy(out);
    return r;
  }
  return 0;
}

// Appends a copy of page `pageNo` of a document opened for the purpose.
int32_t addFromDocument(ZelImgHandle* image, ZelImgHandle* opened, int32_t pageNo, ZelUndoItem** undo) {
  ZelPageImg* page = nullptr;
  int32_t r = image::page(opened, pageNo, &page);
  if (r == 0) r = addCopy(image, page, 0, undo);
  ZelILDeleteImgHandle(opened);
  return r;
}

}  // namespace
}  // namespace zel::edit

namespace edit = zel::edit;
namespace idx = zel::idx;
namespace image = zel::image;
namespace page = zel::page;
namespace pagelist = zel::pagelist;

NV_ENTRY int32_t ZelILGetPageImg(ZelImgHandle* image, int32_t pageNo, ZelPageImg** out, void*) {
  return plat::guardedEntry(ZEL_PLIST_NONE, [&]() -> int32_t {
    if (!out) return ZEL_PAGE_NONE;
    return image::page(image, pageNo, out);
  });
}

NV_ENTRY int32_t ZelILAddPageImg(ZelImgHandle* image, ZelPageImg* page, ZelUndoItem** undo, void*) {
  return plat::guardedEntry(ZEL_PAGE_NO_MEMORY, [&] { return edit::addCopy(image, page, 0, undo); });
}

NV_ENTRY int32_t ZelILInsertPageImg(ZelImgHandle* image, ZelPageImg* page, int32_t n, int32_t before,
                                    ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_PAGE_NO_MEMORY, [&] {
    return edit::addCopy(image, page, before ? std::max(n, 1) : std::max(n, 0) + 1, undo);
  });
}

NV_ENTRY int32_t ZelILAddPageImgFromFile(ZelImgHandle* image, const char* path, int32_t pageNo,
                                         ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_PAGE_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!image) return ZEL_IMG_NONE;
    ZelImgHandle* opened = nullptr;
    if (int32_t r = ZelILCreateImgHandleEx(&opened, path, 0, "", "", nullptr)) return r;
    return edit::addFromDocument(image, opened, pageNo, undo);
  });
}

NV_ENTRY int32_t ZelILAddPageImgFromFileWithCmnDlg(ZelImgHandle* image, const char* initialFolder, int32_t option,
                                                   HWND owner, ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_PAGE_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!image) return ZEL_IMG_NONE;
    ZelImgHandle* opened = nullptr;
    if (int32_t r = ZelILCreateImgHandleWithCmnDialog(initialFolder, &opened, option, owner)) return r;
    return edit::addFromDocument(image, opened, 1, undo);
  });
}

NV_ENTRY int32_t ZelILReplicatePageImg(ZelImgHandle* image, int32_t pageNo, ZelUndoItem** undo, void*) {
  return plat::guardedEntry(ZEL_PAGE_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    ZelPageImg* page = nullptr;
    if (int32_t r = image::page(image, pageNo, &page)) return r;
    return edit::addCopy(image, page, 0, undo);
  });
}

NV_ENTRY int32_t ZelILMovePageImg(ZelImgHandle* image, int32_t from, int32_t to, ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_PLIST_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    ZelPageImg* page = nullptr;
    if (int32_t r = image::removePage(image, from, &page)) return r;
    if (int32_t r = image::insertPage(image, to, page)) {
      image::insertPage(image, from, page);
      return r;
    }
    return edit::record(undo, 1, 4, page, uint32_t(from));
  });
}

NV_ENTRY int32_t ZelILDeletePageImage(ZelPageImg* page, ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_PLIST_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!page) return ZEL_PAGE_NONE;
    if (!page->ownerList) {
      page::destroy(page);
      return 0;
    }
    ZelImgHandle* image = page::imageOf(page);
    if (!image || page->ownerList != image->pages) return ZEL_PAGE_NONE;
    ZelPageList* trash = nullptr;
    if (int32_t r = image::trash(image, &trash)) return r;
    int32_t n = int32_t(page->position);
    ZelPageImg* taken = nullptr;
    if (int32_t r = image::removePage(image, n, &taken)) return r;
    uint32_t count = 0;
    pagelist::count(trash, count);
    if (int32_t r = pagelist::insert(trash, int32_t(count + 1), taken)) {
      image::insertPage(image, n, taken);
      return r;
    }
    return 0;
  });
}

NV_ENTRY int32_t ZelILIsHighResMode(ZelPageImg* page) {
  return plat::guardedEntry(0, [&] { return page && page::isHighRes(page) ? 1 : 0; });
}

NV_ENTRY int32_t ZelILGetDelPageCount(ZelImgHandle* image, uint32_t* count) {
  return plat::guardedEntry(ZEL_PLIST_NONE, [&]() -> int32_t {
    if (count) *count = 0;
    ZelPageList* trash = nullptr;
    if (int32_t r = image::trash(image, &trash)) return r;
    uint32_t n = 0;
    int32_t r = pagelist::count(trash, n);
    if (count) *count = n;
    return r;
  });
}

NV_ENTRY int32_t ZelILGetDelPageImg(ZelImgHandle* image, int32_t n, ZelPageImg** out) {
  return plat::guardedEntry(ZEL_PLIST_NONE, [&]() -> int32_t {
    if (!out) return ZEL_PAGE_NONE;
    *out = nullptr;
    ZelPageList* trash = nullptr;
    if (int32_t r = image::trash(image, &trash)) return r;
    return pagelist::get(trash, n, out);
  });
}

NV_ENTRY int32_t ZelILUndelPageImg(ZelImgHandle* image, int32_t n) {
  return plat::guardedEntry(ZEL_PLIST_NONE, [&]() -> int32_t {
    ZelPageImg* page = nullptr;
    if (int32_t r = image::removeTrashPage(image, n, &page)) return r;
    uint32_t count = 0;
    pagelist::count(image->pages, count);
    if (int32_t r = image::insertPage(image, int32_t(count + 1), page)) {
      image::insertTrashPage(image, n, page);
      return r;
    }
    return 0;
  });
}

NV_ENTRY int32_t ZelILKillPageImg(ZelImgHandle* image) {
  return plat::guardedEntry(ZEL_IMG_NONE, [&]() -> int32_t {
    if (!image) return ZEL_IMG_NONE;
    pagelist::destroy(image->trash);
    image->trash = nullptr;
    return 0;
  });
}

NV_ENTRY int32_t ZelILCreatePageImgIdx(ZelIdxInfo** out) { return ZelILCreateIdxInfo(out); }
NV_ENTRY int32_t ZelILDeletePageImgIdx(ZelIdxInfo* list) { return ZelILDeleteIdxInfo(list); }
NV_ENTRY int32_t ZelILAddPageImgToIdx(ZelIdxInfo* list, ZelPageImg* page) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&] { return idx::append(list, page); });
}
NV_ENTRY int32_t ZelILGetPageImgIdxItemCount(ZelIdxInfo* list, uint32_t* count) {
  return ZelILGetIdxItemCount(list, count);
}
NV_ENTRY int32_t ZelILGetPageImgFromIdx(ZelIdxInfo* list, int32_t position, ZelPageImg** page) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&]() -> int32_t {
    if (!page) return ZEL_IDX_NONE;
    void* item = nullptr;
    int32_t r = ZelILGetIdxItem(list, position, &item);
    *page = static_cast<ZelPageImg*>(item);
    return r;
  });
}
NV_ENTRY int32_t ZelILSortPageImgIdx(ZelIdxInfo* list, int32_t) { return list ? 0 : ZEL_IDX_NONE; }
NV_ENTRY int32_t ZelILGetPageNoFromPageImg(ZelPageImg* page, uint32_t* pageNo) {
  return plat::guardedEntry(ZEL_PAGE_NONE, [&]() -> int32_t {
    if (pageNo) *pageNo = 0;
    if (!page || !pageNo) return ZEL_PAGE_NONE;
    *pageNo = page->position;
    return 0;
  });
}
