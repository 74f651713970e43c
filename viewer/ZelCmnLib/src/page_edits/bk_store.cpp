// The bookmark tree of an image: built from the stored record, stored
// back, and its items found, taken out and put back by location.
#include "page_edits/bk_store.h"

#include <zelcmn/annotation.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include <charconv>
#include <cstring>

#include "base/gen.h"
#include "document/image.h"

namespace zel::bktree {
namespace {

constexpr char kSeparator = 0x16;

// Stops at the first character that is no digit: "003" gives 3 and "12x" gives 12. Text with no
// leading number, or one too large for 32 bits, leaves the 0 set here, since from_chars does not
// touch the value on an error.
int32_t number(std::string_view text) {
  int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A count that cannot be read is taken as an empty level, so loops over it do not run.
int32_t countOf(ZelBkInfo* info) {
  int32_t count = 0;
  return BkInfoGetCount(info, &count) == 0 ? count : 0;
}

// The record holding the item of the location's last step: descends from
// the root through every step but the last.
int32_t levelOf(ZelBkInfo* root, const Location& at, ZelBkInfo** out) {
  ZelBkInfo* level = root;
  // With steps 2, 1, 3 this takes item 2 of the root, then item 1 below it, and hands back the
  // level under that one. The 3 is left to the caller, which reads or inserts at that position. A
  // single step hands back the root itself.
  for (size_t i = 0; i + 1 < at.steps.size(); ++i) {
    ZelBkItem* item = nullptr;
    if (int32_t r = BkInfoGetItem(level, at.steps[i], &item)) return r;
    if (int32_t r = BkItemGetChildInfo(item, &level)) return r;
  }
  *out = level;
  return 0;
}

// A copy of a label with `text` as its text.
int32_t relabelled(ZelAntItem* label, const std::string& text, ZelAntItem** out) {
  *out = nullptr;
  ZelAntItem* copy = nullptr;
  if (int32_t r = AntReplicateItem(label, &copy)) return r;
  AntExchangeItemBookmark(copy, nullptr, nullptr);
  // A label without a text part cannot carry a title or a location, so it is refused and the copy
  // is freed here; the caller then gets null and has nothing to release.
  int32_t r = copy->text ? AntSetTextString(copy->text, text.c_str()) : ZEL_ITEM_NO_TEXT;
  if (r) {
    AntFreeItem(copy);
    return r;
  }
  *out = copy;
  return 0;
}

// Lets every item of the level and below leave its page's bookmark
// information, then frees the lower levels.
void releaseBelow(ZelBkInfo* info) {
  // One count serves the whole loop because the level itself loses no item here; only page lists
  // and lower levels change.
  const int32_t count = countOf(info);
  for (int32_t p = 1; p <= count; ++p) {
    ZelBkItem* item = nullptr;
    if (BkInfoGetItem(info, p, &item) != 0) continue;
    if (item->pageInfo) PageBkInfoRemove(item->pageInfo, item);
    if (item->childInfo) {
      // The lower level must be walked before it is freed, as its items are reached only through
      // it. The pointer is cleared so that freeing the item later cannot reach the freed level.
      releaseBelow(item->childInfo);
      BkInfoDestroy(item->childInfo);
      item->childInfo = nullptr;
    }
  }
}

// Builds the tree from the stored record (see get).
int32_t build(ZelImgHandle* image, ZelBkInfo* root) {
  int32_t items = 0;
  if (!image->bookmarks || AntGetItemCount(image->bookmarks, &items) != 0) return 0;
  ZelBkItem* previous = nullptr;
  size_t previousDepth = 1;
  ZelBkInfo* parent = root;
  for (int32_t n = 1; n <= items; ++n) {
    ZelAntItem* label = nullptr;
    if (int32_t r = AntGetItemAt(image->bookmarks, n, &label)) return r;
    Location at;
    if (int32_t r = parse(label->text ? label->text->text : nullptr, at)) return r;
    const size_t depth = at.steps.size();
    // Depth alone gives the parent, since the record is in pre-order; the step numbers are not
    // used. A deeper label goes below the previous item, an equal one beside it, and a shallower
    // one climbs the difference. For depths 1, 2, 3, 1 the last label climbs two levels, back to
    // the root.
    if (previous && depth > previousDepth) {
      if (int32_t r = BkItemGetChildInfo(previous, &parent)) return r;
    } else {
      for (size_t up = depth; previous && up < previousDepth; ++up) BkInfoGetUpper(parent, &parent);
    }
    ZelPageBkInfo* page = nullptr;
    if (int32_t r = pageBkInfo(image, at.pageNo, &page)) return r;
    ZelAntItem* copy = nullptr;
    // The item's label keeps the bare title. Its location follows from its place in the tree, and
    // store writes it out afresh.
    if (int32_t r = relabelled(label, at.title, &copy)) return r;
    ZelBkItem* item = nullptr;
    if (int32_t r = BkItemCreate(&item, copy)) {
      // Until the item exists the label copy belongs to this function; from then on it is freed
      // along with the item.
      AntFreeItem(copy);
      return r;
    }
    if (int32_t r = BkInfoAppend(parent, item)) {
      BkItemDestroy(item);
      return r;
    }
    if (int32_t r = PageBkInfoAppend(page, item)) {
      BkInfoRemove(parent, item);
      return r;
    }
    previous = item;
    previousDepth = depth;
  }
  return 0;
}

}  // namespace

int32_t parse(const char* text, Location& out) {
  out = Location{};
  const std::string_view all = text ? text : "";
  const auto path = gen::field(all, 1, kSeparator);
  if (!path || path->empty()) return ZEL_BK_LOC_NO_PATH;
  const auto page = gen::field(all, 2, kSeparator);
  if (!page) return ZEL_BK_LOC_NO_PAGE;
  const auto title = gen::field(all, 3, kSeparator);
  if (!title) return ZEL_BK_LOC_NO_TITLE;
  // An empty path was refused above, so there is at least one step, which callers of steps.back()
  // rely on. Path "002-001" has one '-', hence depth 2 and steps 2 and 1. An empty title is
  // accepted; only a missing title field is an error.
  const int32_t depth = gen::fieldCount(*path, '-') + 1;
  for (int32_t i = 1; i <= depth; ++i) out.steps.push_back(number(gen::field(*path, i, '-').value_or("")));
  out.pageNo = number(*page);
  out.title = std::string(*title);
  return 0;
}

int32_t pageBkInfo(ZelImgHandle* image, int32_t pageNo, ZelPageBkInfo** out) {
  *out = nullptr;
  ZelPageImg* page = nullptr;
  if (int32_t r = image::page(image, pageNo, &page)) return r;
  return page::bkInfo(page, out);
}

int32_t get(ZelImgHandle* image, ZelBkInfo** root) {
  *root = nullptr;
  if (!image) return ZEL_IMG_NONE;
  // The tree is built once and then shared by later calls. If building stops part way, the tree so
  // far stays installed and is handed out with the error, so check the result before using the
  // root.
  if (!image->bookmarkTree) {
    if (int32_t r = BkInfoCreate(&image->bookmarkTree, image, nullptr)) return r;
    if (int32_t r = build(image, image->bookmarkTree)) {
      *root = image->bookmarkTree;
      return r;
    }
  }
  *root = image->bookmarkTree;
  return 0;
}

int32_t set(ZelImgHandle* image, ZelBkInfo* root, ZelBkInfo** old) {
  if (old) *old = nullptr;
  if (!image) return ZEL_IMG_NONE;
  // Without this test, setting the root already in place would free it and then install the freed
  // pointer. A null root drops the tree, and the next get builds it again from the record.
  if (root == image->bookmarkTree) return 0;
  if (old) *old = image->bookmarkTree;
  else destroy(image->bookmarkTree);
  image->bookmarkTree = root;
  return 0;
}

void destroy(ZelBkInfo* root) {
  if (!root) return;
  releaseBelow(root);
  BkInfoDestroy(root);
}

int32_t store(ZelImgHandle* image) {
  ZelBkInfo* root = nullptr;
  if (int32_t r = get(image, &root)) return r;
  ZelAntInfo* record = nullptr;
  // The new record is completed before the old one is freed, so a failure leaves the stored
  // bookmarks as they were. An empty tree gives an empty record.
  if (int32_t r = AntBuildInfo(&record, image, 3, "", 0, 0, 0, 0, 72, 72, 10000)) return r;
  ZelBkItem* item = nullptr;
  int32_t r = countOf(root) ? BkInfoGetItem(root, 1, &item) : 0;
  char key[ZEL_BK_KEY_SIZE];
  while (r == 0 && item) {
    ZelAntItem* copy = nullptr;
    r = BkItemGetNumberKey(item, key);
    if (r == 0) r = relabelled(item->antItem, key, &copy);
    // Once appended the copy belongs to the record; only a refused one is freed here.
    if (r == 0 && (r = AntAppendItem(record, copy)) != 0) AntFreeItem(copy);
    if (r == 0) r = BkItemGetNext(item, &item);
  }
  if (r) {
    AntFreeInfo(record);
    return r;
  }
  AntFreeInfo(image->bookmarks);
  image->bookmarks = record;
  return 0;
}

int32_t isChanged(ZelImgHandle* image, int32_t* changed) {
  *changed = 0;
  ZelBkInfo* root = nullptr;
  if (int32_t r = get(image, &root)) return r;
  return BkInfoIsTreeChanged(root, changed);
}

// The parsed location and the record of its last step.
int32_t locate(ZelImgHandle* image, const char* location, Location& at, ZelBkInfo** level) {
  ZelBkInfo* root = nullptr;
  if (int32_t r = get(image, &root)) return r;
  if (int32_t r = parse(location, at)) return r;
  return levelOf(root, at, level);
}

int32_t find(ZelImgHandle* image, const char* location, ZelBkItem** out) {
  *out = nullptr;
  Location at;
  ZelBkInfo* level = nullptr;
  if (int32_t r = locate(image, location, at, &level)) return r;
  return BkInfoGetItem(level, at.steps.back(), out);
}

int32_t insert(ZelImgHandle* image, const char* location, ZelBkItem* item) {
  if (!item) return ZEL_BK_NO_ITEM;
  Location at;
  ZelBkInfo* level = nullptr;
  if (int32_t r = locate(image, location, at, &level)) return r;
  ZelPageBkInfo* page = nullptr;
  // The page is looked up before the tree is touched, so a bad page number changes nothing.
  if (int32_t r = pageBkInfo(image, at.pageNo, &page)) return r;
  if (int32_t r = BkInfoInsert(level, at.steps.back(), item)) return r;
  if (int32_t r = PageBkInfoAppend(page, item)) {
    // Keeps level and page list in step: the item ends up in both or in neither.
    BkInfoRemove(level, item);
    return r;
  }
  return 0;
}

int32_t unlink(ZelImgHandle* image, ZelBkItem* item) {
  if (!image) return ZEL_IMG_NONE;
  if (!item) return ZEL_BK_NO_ITEM;
  // An item already out of its level or page list passes. The cleared links keep a later unlink
  // from removing it twice. Its children stay attached below it.
  if (item->parentInfo) {
    if (int32_t r = BkInfoRemove(item->parentInfo, item)) return r;
    item->parentInfo = nullptr;
  }
  if (item->pageInfo) {
    if (int32_t r = PageBkInfoRemove(item->pageInfo, item)) return r;
    item->pageInfo = nullptr;
  }
  return 0;
}

int32_t take(ZelImgHandle* image, const char* location, ZelBkItem** out) {
  if (int32_t r = find(image, location, out)) return r;
  if (int32_t r = unlink(image, *out)) {
    *out = nullptr;
    return r;
  }
  return 0;
}

int32_t remove(ZelImgHandle* image, ZelBkItem* item) {
  if (int32_t r = unlink(image, item)) return r;
  // The children must leave their page lists while their level can still be walked, so they go
  // before the item.
  destroy(item->childInfo);
  BkItemDestroy(item);
  return 0;
}

int32_t findOfPageBefore(ZelImgHandle* image, int32_t pageNo, ZelBkItem** out) {
  *out = nullptr;
  ZelBkInfo* root = nullptr;
  if (int32_t r = get(image, &root)) return r;
  // Asked for page 5 with bookmarks on pages 3 and 6 only, this tries 5 and 4 and settles on 3.
  for (int32_t p = pageNo; p >= 1; --p) {
    ZelBkItem* found = nullptr;
    if (int32_t r = BkInfoFindOnPage(root, p, &found)) return r;
    if (!found) continue;
    // Follows tree order while the page stays the same: for pages 3, 3, 4, 3 the second item is
    // the result, not the fourth. An error from BkItemGetNext just ends the run.
    for (ZelBkItem* next = nullptr; BkItemGetNext(found, &next) == 0 && next;) {
      int32_t nextPage = 0;
      if (BkItemGetPageNo(next, &nextPage) != 0 || nextPage != p) break;
      found = next;
    }
    *out = found;
    return 0;
  }
  return 0;
}

}  // namespace zel::bktree
