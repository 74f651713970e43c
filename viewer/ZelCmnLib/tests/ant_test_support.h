#pragma once
// What the annotation and bookmark tests share: owners that free records,
// a creation record filled as the viewer fills it, a small bitmap, the
// library's files in a folder, and the invariants of an item list.
#include <gtest/gtest.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bitmap.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gen.h"
#include "zel_test_support.h"

namespace zeltest {

struct ItemDeleter {
  void operator()(ZelAntItem* item) const { AntFreeItem(item); }
};
using Item = std::unique_ptr<ZelAntItem, ItemDeleter>;
struct InfoDeleter {
  void operator()(ZelAntInfo* info) const { AntFreeInfo(info); }
};
using Info = std::unique_ptr<ZelAntInfo, InfoDeleter>;

// A page record at 400 dpi: positions are the same numbers in view pixels
// and in units.
inline Info pageInfo() {
  ZelAntInfo* info = nullptr;
  EXPECT_EQ(AntBuildInfo(&info, nullptr, 0, "", 0, 0, 3400, 4400, 400, 400, 10000), 0);
  return Info(info);
}

// The record the viewer fills for a new item of `kind` over the box.
inline ZelCreateAntInfo creation(int32_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ZelCreateAntInfo r{};
  r.kind = kind;
  r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2;
  r.title = "title";
  r.xres = r.yres = 400;
  r.zoom = 10000;
  r.pageWidth = 3400, r.pageHeight = 4400;
  r.text = "text";
  r.font.lfHeight = -12;
  r.lineWeight = 2, r.lineColor = 0x0000FF, r.lineStyle = 1;
  r.fillColor = 0x00FF00, r.fillMode = 1;
  r.arrowStyle = 16, r.arrowHalfWidth = 45, r.arrowLength = 90;
  return r;
}

// A white 1-bit bitmap of the given size.
inline Handle bitmap(int32_t width, int32_t height) {
  ZelBmpHandle* h = nullptr;
  RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  EXPECT_EQ(ZelBmpCreateHandle(&h, "stamp", 0, width, height, 1, 2, colours, 200, 200, 0, nullptr), 0);
  return Handle(h);
}

// The library's temporary folder, and the files in it with a prefix.
inline std::string tempFolder() { return zel::gen::userTempFolder(); }
inline std::vector<std::string> filesWith(const std::string& prefix, const std::string& folder = tempFolder()) {
  std::vector<std::string> found;
  for (const std::string& name : entries(folder))
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  return found;
}
inline size_t stampFiles(const std::string& folder = tempFolder()) { return filesWith("~Zel", folder).size(); }
inline size_t linkCopies() { return filesWith("Qv").size(); }

// The labels (order numbers) of a list's items from the head, after
// checking that every position and listPosition is its place, that the
// ends link to themselves and the cursor is in the list.
inline std::vector<int32_t> checkedOrder(const ZelAntItemList* list) {
  std::vector<int32_t> order;
  const ZelAntItemNode* node = list->head;
  EXPECT_EQ(node->previous, node);
  bool cursorSeen = false;
  if (node->position == 0) {
    EXPECT_EQ(node->item, nullptr);
    EXPECT_EQ(list->tail, node);
    EXPECT_EQ(node->next, node);
    EXPECT_EQ(list->cursor, node);
    return order;
  }
  for (uint32_t place = 1;; ++place) {
    EXPECT_EQ(node->position, place);
    if (node->item) {
      EXPECT_EQ(node->item->listPosition, int32_t(place));
      order.push_back(node->item->order);
    }
    cursorSeen = cursorSeen || node == list->cursor;
    if (node->next == node) break;
    EXPECT_EQ(node->next->previous, node);
    node = node->next;
  }
  EXPECT_EQ(list->tail, node);
  EXPECT_TRUE(cursorSeen);
  return order;
}

}  // namespace zeltest
