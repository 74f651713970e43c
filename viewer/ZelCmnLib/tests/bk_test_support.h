#pragma once
// A bookmark tree for tests: labelled bookmarks on stand-in pages whose
// numbers the page store's reading gives, and a teardown that frees the
// tree the way its owners would.
#include <gtest/gtest.h>
#include <zelcmn/bookmark.h>

#include <deque>
#include <string>

#include "ant_test_support.h"
#include "records/bk_page.h"

namespace zeltest {

// A page object as the page store would keep it: only its number matters.
struct StandInPage {
  int32_t number;
};

inline int32_t standInPageNumber(ZelPageImg* page, int32_t* number) {
  *number = reinterpret_cast<StandInPage*>(page)->number;
  return 0;
}

class BookmarkTree {
 public:
  BookmarkTree() : previousSource_(zel::bk::setPageNumberSource(standInPageNumber)) {
    EXPECT_EQ(BkInfoCreate(&root, reinterpret_cast<ZelImgHandle*>(&owner), nullptr), 0);
  }
  ~BookmarkTree() {
    for (ZelPageBkInfo* info : pageInfos) {
      // The tree owns the items; the page lists only let go of them.
      ZelBkItem* item = nullptr;
      while (info->list && BkListRemove(info->list, 1, &item) == 0) {
      }
      PageBkInfoDestroy(info);
    }
    destroy(root);
    zel::bk::setPageNumberSource(previousSource_);  // the page store's reading again, for later tests
  }

  // The page bookmark info of page `number`, made on first use.
  ZelPageBkInfo* page(int32_t number) {
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i].number == number) return pageInfos[i];
    pages.push_back({number});
    ZelPageBkInfo* info = nullptr;
    EXPECT_EQ(PageBkInfoCreate(&info, reinterpret_cast<ZelPageImg*>(&pages.back())), 0);
    pageInfos.push_back(info);
    return info;
  }

  // A bookmark titled `title` under `parent` (null: the top level) on
  // page `number`, its label at (x, y) on a 100 dpi page.
  ZelBkItem* add(ZelBkItem* parent, const std::string& title, int32_t number, int32_t x = 0, int32_t y = 0) {
    ZelCreateAntInfo r = creation(ZEL_ANT_BOOKMARK, x, y, x + 40, y + 20);
    r.title = r.text = title.c_str();
    r.xres = r.yres = 100;
    r.pageWidth = 850, r.pageHeight = 1100;
    ZelAntItem* label = nullptr;
    EXPECT_EQ(AntCreateBookmarkItem(&label, &r), 0);
    ZelBkItem* item = nullptr;
    EXPECT_EQ(BkItemCreate(&item, label), 0);
    ZelBkInfo* level = root;
    if (parent) {
      EXPECT_EQ(BkItemGetChildInfo(parent, &level), 0);
    }
    EXPECT_EQ(BkInfoAppend(level, item), 0);
    EXPECT_EQ(PageBkInfoAppend(page(number), item), 0);
    return item;
  }

  static void destroy(ZelBkInfo* info) {
    int32_t count = 0;
    BkInfoGetCount(info, &count);
    for (int32_t p = 1; p <= count; ++p) {
      ZelBkItem* item = nullptr;
      if (BkInfoGetItem(info, p, &item) == 0 && item->childInfo) destroy(item->childInfo);
    }
    BkInfoDestroy(info);
  }

  int owner = 0;
  ZelBkInfo* root = nullptr;
  std::deque<StandInPage> pages;
  std::vector<ZelPageBkInfo*> pageInfos;

 private:
  zel::bk::PageNumberOf previousSource_;
};

// The titles of a list's items in order, after checking positions 1..n,
// self-linked ends, a cursor inside and each item's link to the list's
// owner.
inline std::vector<std::string> checkedTitles(const ZelBkList* list) {
  std::vector<std::string> titles;
  if (!list->first) {
    EXPECT_EQ(list->last, nullptr);
    EXPECT_EQ(list->cursor, nullptr);
    return titles;
  }
  EXPECT_EQ(list->first->previous, list->first);
  bool cursorSeen = false;
  const ZelBkNode* node = list->first;
  for (uint32_t place = 1;; ++place, node = node->next) {
    EXPECT_EQ(node->position, place);
    cursorSeen = cursorSeen || node == list->cursor;
    if (list->kind == ZEL_BK_PAGE_LIST) {
      EXPECT_EQ(node->item->pageInfo, list->ownerPageInfo);
    } else {
      EXPECT_EQ(node->item->parentInfo, list->ownerInfo);
    }
    titles.push_back(node->item->antItem->text->text);
    if (node->next == node) break;
    EXPECT_EQ(node->next->previous, node);
  }
  EXPECT_EQ(list->last, node);
  EXPECT_TRUE(cursorSeen);
  return titles;
}

}  // namespace zeltest
