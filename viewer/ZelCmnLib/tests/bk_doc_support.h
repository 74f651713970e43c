#pragma once
// Bookmarks of documents in tests: stored records of location texts and
// the tree they build, in pre-order as "depth title@page".
#include <gtest/gtest.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bookmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ant_test_support.h"
#include "page_edits/bk_store.h"
#include "document/image.h"

namespace zeltest {

inline constexpr char kSep = 0x16;

inline std::string location(const std::string& path, int32_t page, const std::string& title) {
  char number[8];
  std::snprintf(number, sizeof number, "%04d", page);
  return path + kSep + number + kSep + title;
}

// A bookmark label whose text is `text`.
inline ZelAntItem* bookmarkLabel(const std::string& text) {
  ZelCreateAntInfo r = creation(ZEL_ANT_BOOKMARK, 10, 10, 50, 30);
  r.title = r.text = text.c_str();
  r.xres = r.yres = 72;
  r.pageWidth = 612, r.pageHeight = 792;
  ZelAntItem* item = nullptr;
  EXPECT_EQ(AntCreateBookmarkItem(&item, &r), 0);
  return item;
}

// The stored record of the given location texts.
inline ZelAntInfo* bookmarkRecord(ZelImgHandle* owner, const std::vector<std::string>& texts) {
  ZelAntInfo* info = nullptr;
  EXPECT_EQ(AntBuildInfo(&info, owner, 3, "", 0, 0, 0, 0, 72, 72, 10000), 0);
  for (const std::string& t : texts) EXPECT_EQ(AntAppendItem(info, bookmarkLabel(t)), 0);
  return info;
}

// The tree in pre-order as "depth title@page".
inline void walk(ZelBkInfo* info, int32_t depth, std::vector<std::string>& out) {
  int32_t count = 0;
  if (BkInfoGetCount(info, &count) != 0) return;
  for (int32_t p = 1; p <= count; ++p) {
    ZelBkItem* item = nullptr;
    ASSERT_EQ(BkInfoGetItem(info, p, &item), 0);
    char title[256];
    int32_t page = 0;
    BkItemGetTitle(item, title, sizeof title);
    BkItemGetPageNo(item, &page);
    out.push_back(std::to_string(depth) + " " + title + "@" + std::to_string(page));
    if (item->childInfo) walk(item->childInfo, depth + 1, out);
  }
}

inline std::vector<std::string> shape(ZelImgHandle* image) {
  ZelBkInfo* root = nullptr;
  EXPECT_EQ(zel::bktree::get(image, &root), 0);
  std::vector<std::string> out;
  walk(root, 1, out);
  return out;
}

// Replaces the image's stored bookmark record (its tree not yet built).
inline void setBookmarks(ZelImgHandle* image, const std::vector<std::string>& texts) {
  AntFreeInfo(image->bookmarks);
  image->bookmarks = bookmarkRecord(image, texts);
}

}  // namespace zeltest
