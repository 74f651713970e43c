// Page edits recorded in undo lists: replicating with bookmarks, moving
// with bookmarks, trashing and restoring pages.  Every list is undone
// newest record first, and a failure part-way undoes what was done.
#include <plat/export.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_edit.h>

#include "page_edits/bk_moves.h"
#include "page_edits/bk_store.h"
#include "document/idx_list.h"
#include "document/image.h"
#include "document/page_store.h"
#include "document/undo.h"
#include "document/undo_recording.h"

namespace zel::edit {
namespace {

// The page loaded as a copy of it needs: its full image, and the display
// image of a high-resolution page.
int32_t loadForCopy(ZelPageImg* page) {
  if (int32_t r = page::load(page, 1, nullptr)) return r;
  return page::isHighRes(page) ? page::load(page, 2, nullptr) : 0;
}

// The bookmarks of a page copy join the top of the tree, each recorded.
int32_t bookmarksJoin(ZelImgHandle* image, ZelPageImg* copy, Recording& rec) {
  ZelBkInfo* root = nullptr;
  if (int32_t r = bktree::get(image, &root)) return r;
  ZelPageBkInfo* info = nullptr;
  if (int32_t r = page::bkInfo(copy, &info)) return r;
  int32_t count = 0;
  // A count that cannot be read is taken as a copy without bookmarks: nothing joins the tree and
  // the edit goes on with success.
  if (PageBkInfoGetCount(info, &count) != 0) return 0;
  for (int32_t p = 1; p <= count; ++p) {
    ZelBkItem* item = nullptr;
    if (int32_t r = PageBkInfoGetItem(info, p, &item)) return r;
    if (int32_t r = BkInfoAppend(root, item)) return r;
    ZelUndoItem* record = nullptr;
    // The bookmark is already in the tree but no record knows of it yet, so it is taken out by
    // hand here. Bookmarks joined in earlier rounds have their records in `rec` and are not
    // touched.
    if (int32_t r = undo::create(&record, 3, 2, item)) {
      BkInfoRemove(root, item);
      return r;
    }
    if (int32_t r = rec.atHead(record)) return r;
  }
  return 0;
}

// Deletes a bookmark with its subtree, each with a record that owns it.
int32_t deleteRecorded(ZelImgHandle* image, ZelBkItem* item, Recording& rec) {
  return bkmove::deleteTree(image, item, rec.list());
}

}  // namespace
}  // namespace zel::edit

namespace bkmove = zel::bkmove;
namespace edit = zel::edit;
namespace idx = zel::idx;
namespace image = zel::image;
namespace page = zel::page;
namespace pagelist = zel::pagelist;
namespace undo = zel::undo;
using zel::Recording;

NV_ENTRY int32_t ZelILReplicatePageImgEx(ZelImgHandle* image, int32_t pageNo, int32_t bookmarks, ZelIdxInfo** undo,
                                         void*) {
  return plat::guardedEntry(ZEL_PAGE_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    Recording rec(image);
    // The recording's constructor cannot return a code, so a failed start shows only in result().
    // It is checked before the first change to the document.
    if (int32_t r = rec.result()) return r;
    ZelUndoItem* added = nullptr;
    if (int32_t r = ZelILReplicatePageImg(image, pageNo, &added, nullptr)) return r;
    // Until the append succeeds the new page's record is outside the list, so undoing the list
    // would miss it and the page is undone directly.
    if (int32_t r = idx::append(rec.list(), added)) {
      undo::undo(image, added);
      return r;
    }
    ZelPageImg* copy = nullptr;
    uint32_t count = 0;
    pagelist::count(image->pages, count);
    image::page(image, int32_t(count), &copy);  // the copy is the last page
    // Without bookmarks the copy loses its own set as well. The pointer is cleared so that nothing
    // later reaches the destroyed set.
    if (!bookmarks) {
      PageBkInfoDestroy(copy->bkInfo);
      copy->bkInfo = nullptr;
    } else if (int32_t r = edit::bookmarksJoin(image, copy, rec)) {
      return r;
    }
    return rec.finish(undo);
  });
}

NV_ENTRY int32_t ZelILMovePageImgEx(ZelImgHandle* image, int32_t from, int32_t to, int32_t bookmarks,
                                    ZelIdxInfo** undo) {
  return plat::guardedEntry(ZEL_PLIST_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!image) return ZEL_IMG_NONE;
    Recording rec(image);
    if (int32_t r = rec.result()) return r;
    ZelPageImg* page = nullptr;
    if (int32_t r = image::page(image, from, &page)) return r;
    // Only the value 1 moves bookmarks; any other value leaves them where they are. This runs
    // before the page moves, while `from` still names it.
    if (bookmarks == 1) {
      if (int32_t r = bkmove::movePageItems(image, from, to, rec.list())) return r;
    }
    ZelUndoItem* moved = nullptr;
    // The record is made while the page is still in its old place, so a failure here leaves the
    // page list as it was.
    if (int32_t r = undo::create(&moved, 1, 4, page)) return r;
    ZelPageImg* taken = nullptr;
    int32_t r = image::removePage(image, from, &taken);
    // The page is taken out before it is put in, so `to` counts in the shortened list and is the
    // page's final number. With pages A B C D, moving 1 to 3 leaves B C D, then gives B C A D. If
    // the insertion fails, the page is put back at `from` and the insertion's code is kept in `r`.
    if (r == 0 && (r = image::insertPage(image, to, taken)) != 0) image::insertPage(image, from, taken);
    if (r) {
      // The move did not take place, so its record is released rather than undone.
      undo::release(moved);
      return r;
    }
    if (int32_t e = rec.atHead(moved)) return e;
    return rec.finish(undo);
  });
}

NV_ENTRY int32_t ZelILTrashPageImage(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo, void*) {
  return plat::guardedEntry(ZEL_PLIST_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    Recording rec(image);
    if (int32_t r = rec.result()) return r;
    ZelPageImg* page = nullptr;
    if (int32_t r = image::page(image, pageNo, &page)) return r;
    // The images are loaded first because the copy that goes to the trash is made from them.
    if (int32_t r = edit::loadForCopy(page)) return r;
    ZelPageImg* copy = nullptr;
    if (int32_t r = page::duplicate(page, image, &copy)) return r;
    // The newest trashed page goes to place 1. Until it is in the trash list the copy belongs to
    // this function, which must destroy it on failure; after that it has to be taken out of the
    // list first, as below.
    if (int32_t r = image::insertTrashPage(image, 1, copy)) {
      page::destroy(copy);
      return r;
    }
    ZelUndoItem* trashed = nullptr;
    if (int32_t r = undo::create(&trashed, 5, 2, copy)) {
      ZelPageImg* out = nullptr;
      image::removeTrashPage(image, 1, &out);
      page::destroy(out);
      return r;
    }
    if (int32_t r = rec.atHead(trashed)) return r;

    // The bookmarks of other pages stay; the page's own go.
    if (int32_t r = bkmove::separatePage(image, pageNo, rec.list())) return r;
    // The page's bookmarks are listed afresh each round, because deleting one takes its subtree
    // with it. If A has a child B on the same page, deleting A removes both, and a list read once
    // would still point at B.
    for (;;) {
      std::vector<ZelBkItem*> own;
      if (int32_t r = bkmove::pageItems(image, pageNo, own)) return r;
      if (own.empty()) break;
      if (int32_t r = edit::deleteRecorded(image, own.front(), rec)) return r;
    }
    ZelUndoItem* removed = nullptr;
    if (int32_t r = undo::create(&removed, 1, 3, page)) return r;
    ZelPageImg* taken = nullptr;
    // The page taken out is not destroyed, since the record made above refers to it. The trash
    // holds a separate copy.
    if (int32_t r = image::removePage(image, pageNo, &taken)) {
      undo::release(removed);
      return r;
    }
    if (int32_t r = rec.atHead(removed)) return r;
    return rec.finish(undo);
  });
}

NV_ENTRY int32_t ZelILUndelPageImgEx(ZelImgHandle* image, int32_t n, ZelIdxInfo** undo) {
  return plat::guardedEntry(ZEL_PLIST_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    Recording rec(image);
    if (int32_t r = rec.result()) return r;
    ZelPageList* trash = nullptr;
    if (int32_t r = image::trash(image, &trash)) return r;
    ZelPageImg* trashed = nullptr;
    if (int32_t r = pagelist::get(trash, n, &trashed)) return r;
    if (int32_t r = edit::loadForCopy(trashed)) return r;
    ZelPageImg* copy = nullptr;
    if (int32_t r = page::duplicate(trashed, image, &copy)) return r;
    uint32_t count = 0;
    pagelist::count(image->pages, count);
    // Position count + 1 puts the page at the end of the document: with 4 pages it becomes page 5.
    if (int32_t r = image::insertPage(image, int32_t(count + 1), copy)) {
      page::destroy(copy);
      return r;
    }
    page::setChanged(copy, true);
    ZelUndoItem* added = nullptr;
    if (int32_t r = undo::create(&added, 1, 2, copy)) {
      ZelPageImg* out = nullptr;
      // The copy is removed by the position it holds now, then destroyed, as no record exists to
      // undo the insertion.
      image::removePage(image, int32_t(copy->position), &out);
      page::destroy(out);
      return r;
    }
    if (int32_t r = rec.atHead(added)) return r;
    if (int32_t r = edit::bookmarksJoin(image, copy, rec)) return r;
    ZelUndoItem* restored = nullptr;
    if (int32_t r = undo::create(&restored, 5, 3, trashed)) return r;
    ZelPageImg* taken = nullptr;
    // The trashed page leaves the trash last. Nothing above changes the trash list, so `n` still
    // names the same page, and an earlier failure leaves the trash untouched.
    if (int32_t r = image::removeTrashPage(image, n, &taken)) {
      undo::release(restored);
      return r;
    }
    if (int32_t r = rec.atHead(restored)) return r;
    return rec.finish(undo);
  });
}
