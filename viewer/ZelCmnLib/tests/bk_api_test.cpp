// The bookmark API over an image's tree: insertion, deletion, moves and
// level changes with their undo records, the counts of either kind of
// record, and the bookmark writer's page-0 record read back through the
// image file library.
#include <gtest/gtest.h>
#include <plat/text.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/errors.h>

#include <string>
#include <vector>

#include "records/ant_block.h"
#include "bk_doc_support.h"
#include "api/bk_writer.h"
#include "doc_test_support.h"

namespace {

using zeltest::Image;
using zeltest::location;
using zeltest::shape;

// Each test opens a real document as an image, changes its bookmark tree through the API and
// compares shape(), which lists the tree in reading order as level, title and page: "2 A1@2" is A1
// on the second level, for page 2.
class BookmarkApi : public zeltest::ZelDocument {
 protected:
  // A document of three pages with the bookmarks of the location texts.
  Image withBookmarks(const std::vector<std::string>& texts) {
    // The serial number gives each document of a test its own file, since one test opens several
    // in a loop.
    const std::string path = rootPath("doc" + std::to_string(serial_++) + ".pdk");
    writeDocument(path, CFILEFRM_RQTN, 0, 3);
    ZelImgHandle* made = nullptr;
    EXPECT_EQ(ZelILCreateImgHandleEx(&made, path.c_str(), 0, nullptr, nullptr, nullptr), 0);
    zeltest::setBookmarks(made, texts);
    return Image(made);
  }
  // Follows 1-based positions down the tree: {2, 1} is the first child of the second top-level
  // item. An empty path or a step that finds no item gives null.
  static ZelBkItem* at(ZelImgHandle* image, const std::vector<int32_t>& path) {
    ZelBkInfo* level = nullptr;
    EXPECT_EQ(ZelILGetBkInfo(image, &level), 0);
    ZelBkItem* item = nullptr;
    for (int32_t p : path) {
      EXPECT_EQ(ZelILGetChildBkItem(level, p, &item), 0);
      if (!item) return nullptr;
      // The next step searches among the children of the item just found.
      level = item->childInfo;
    }
    return item;
  }
  // A new bookmark titled `title` for page `page`.
  static ZelBkItem* made(const std::string& title) {
    // The item belongs to no tree yet. Its page is settled only when it is added, by the page list
    // passed with it.
    ZelBkItem* item = nullptr;
    EXPECT_EQ(ZelILCreateBkItem(&item, zeltest::bookmarkLabel(title)), 0);
    return item;
  }
  int serial_ = 0;
};

// The flag reads differently with and without a reference. Without one, 0 puts the item first and
// 1 last; with one, 0 puts it after the reference and 1 before it. So after A and before B are the
// same place.
TEST_F(BookmarkApi, AddedItemsGoWhereTheReferenceAndFlagSay) {
  struct Case {
    std::vector<int32_t> reference;  // empty: none
    int32_t before;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{}, 0, {"1 N@2", "1 A@1", "1 B@3"}},  // first
      {{}, 1, {"1 A@1", "1 B@3", "1 N@2"}},  // last
      {{1}, 0, {"1 A@1", "1 N@2", "1 B@3"}},
      {{2}, 1, {"1 A@1", "1 N@2", "1 B@3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.front() + std::to_string(c.before));
    Image image = withBookmarks({location("001", 1, "A"), location("002", 3, "B")});
    ZelBkInfo* root = nullptr;
    ZelPageBkInfo* page = nullptr;
    ASSERT_EQ(ZelILGetBkInfo(image.get(), &root), 0);
    // Page 2 has no bookmark at the start, as A and B are for pages 1 and 3, so its count of 1
    // below is the new item alone.
    ASSERT_EQ(ZelILGetPageBkInfo(image.get(), 2, &page), 0);
    // Cleared here so that the mark found later can come only from the insertion.
    BkInfoSetChanged(root, 0);
    ZelBkItem* item = made("N");
    ZelUndoItem* undo = nullptr;
    ASSERT_EQ(ZelILAddBkItem(root, page, item, c.reference.empty() ? nullptr : at(image.get(), c.reference), c.before,
                             &undo),
              0);
    EXPECT_EQ(shape(image.get()), c.expected);
    int32_t changed = 0, count = 0;
    BkInfoGetChanged(root, &changed);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(ZelILGetBkItemCount(page, &count), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(ZelILUndoEx(image.get(), undo), 0);
    EXPECT_EQ(shape(image.get()), (std::vector<std::string>{"1 A@1", "1 B@3"}));
    // The undo takes the item out of the page's list as well as out of the tree. An empty list is
    // reported as an error, with the count set to 0.
    EXPECT_EQ(ZelILGetBkItemCount(page, &count), ZEL_BK_LIST_EMPTY);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(BookmarkApi, ADeletedSubtreeComesBackWithItsUndoList) {
  Image image = withBookmarks({location("001", 1, "A"), location("001-001", 2, "A1"), location("001-002", 3, "A2"),
                               location("002", 1, "B")});
  const std::vector<std::string> before = shape(image.get());
  // The pointer is kept for the comparison below: with an undo list the deleted item is not freed,
  // and the first record holds this very address.
  ZelBkItem* a = at(image.get(), {1});
  ZelIdxInfo* undo = nullptr;
  ASSERT_EQ(ZelILDeleteBkItem(a, &undo), 0);
  EXPECT_EQ(shape(image.get()), (std::vector<std::string>{"1 B@1"}));
  uint32_t count = 0, kind = 0, operation = 0;
  ASSERT_EQ(ZelILGetUndoListCount(undo, &count), 0);
  // One record each for A, A1 and A2; B is not touched.
  EXPECT_EQ(count, 3u);
  ZelUndoItem* first = nullptr;
  void* saved = nullptr;
  // Undo items count from 1. The first one is the top of the deleted subtree.
  ASSERT_EQ(ZelILGetUndoItem(undo, 1, &first), 0);
  ASSERT_EQ(ZelILGetUndoInfoEx(first, nullptr, &kind, &operation, nullptr, &saved, nullptr), 0);
  EXPECT_EQ(std::tuple(kind, operation, saved), std::tuple(3u, 3u, static_cast<void*>(a)));
  ASSERT_EQ(ZelILUndoList(image.get(), undo), 0);
  EXPECT_EQ(shape(image.get()), before);
  // Without a list the deletion stands and the items are freed.
  ASSERT_EQ(ZelILDeleteBkItem(at(image.get(), {2}), nullptr), 0);
  EXPECT_EQ(shape(image.get()), (std::vector<std::string>{"1 A@1", "2 A1@2", "2 A2@3"}));
}

TEST_F(BookmarkApi, LevelsChangeWithUndoAndRefuseAtTheEnds) {
  Image image = withBookmarks({location("001", 1, "P"), location("001-001", 1, "C1"), location("001-002", 2, "C2"),
                               location("001-003", 2, "C3"), location("001-004", 3, "C4")});
  const std::vector<std::string> before = shape(image.get());
  ZelUndoItem* record = nullptr;
  // Going down means becoming a child of the sibling above, and C1 has none. Going up is refused
  // for P, which is already at the top.
  EXPECT_EQ(ZelILLevelDownBkItem(at(image.get(), {1, 1}), &record), ZEL_DOC_BK_FIRST);
  ZelIdxInfo* list = nullptr;
  EXPECT_EQ(ZelILLevelUpBkItem(at(image.get(), {1}), &list), ZEL_DOC_BK_TOP);
  EXPECT_EQ(list, nullptr);
  // The second of four children goes up: the third and fourth become its
  // children and it follows its former parent.
  ASSERT_EQ(ZelILLevelUpBkItem(at(image.get(), {1, 2}), &list), 0);
  EXPECT_EQ(shape(image.get()),
            (std::vector<std::string>{"1 P@1", "2 C1@1", "1 C2@2", "2 C3@2", "2 C4@3"}));
  // Going up also moves the later siblings, so it takes a whole list to undo. Going down moves one
  // item and gives a single record.
  ASSERT_EQ(ZelILUndoList(image.get(), list), 0);
  EXPECT_EQ(shape(image.get()), before);
  // C3 becomes a child of C2, the sibling just above it, while C4 stays where it was.
  ASSERT_EQ(ZelILLevelDownBkItem(at(image.get(), {1, 3}), &record), 0);
  EXPECT_EQ(shape(image.get()),
            (std::vector<std::string>{"1 P@1", "2 C1@1", "2 C2@2", "3 C3@2", "2 C4@3"}));
  ASSERT_EQ(ZelILUndoEx(image.get(), record), 0);
  EXPECT_EQ(shape(image.get()), before);
}

TEST_F(BookmarkApi, AMoveThatCannotInsertLeavesTheItemInPlace) {
  Image image = withBookmarks({location("001", 1, "A"), location("002", 2, "B"), location("002-001", 2, "B1")});
  const std::vector<std::string> before = shape(image.get());
  ZelBkItem* a = at(image.get(), {1});
  ZelBkItem* b1 = at(image.get(), {2, 1});
  ZelUndoItem* record = nullptr;
  // The failure is set to strike halfway, after the call has begun its work, where an item already
  // taken out of its old place could be lost.
  zel::block::failAllocation(2);  // the record is made, the insertion's node is not
  EXPECT_NE(ZelILMoveBkItem(b1->parentInfo, a, b1, &record), 0);
  // 0 turns the failure off again, so the checks and the second attempt allocate normally.
  zel::block::failAllocation(0);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(shape(image.get()), before);
  // The same call with the same pointers now succeeds, which also shows that the failed one left
  // them usable. A lands after B1 on the second level, and B becomes the first top-level item.
  ASSERT_EQ(ZelILMoveBkItem(b1->parentInfo, a, b1, &record), 0);
  EXPECT_EQ(shape(image.get()), (std::vector<std::string>{"1 B@2", "2 B1@2", "2 A@1"}));
  ASSERT_EQ(ZelILUndoEx(image.get(), record), 0);
  EXPECT_EQ(shape(image.get()), before);
}

TEST_F(BookmarkApi, TheWriterNumbersBookmarksByLevelAndStoresThemWithPageZero) {
  struct Case {
    std::vector<int32_t> levels;
    std::vector<std::string> paths;
  };
  // The number follows from the steps of the bookmark before. In {1, 3, 2} the jump to level 3
  // fills the skipped level with 001, giving 001-001-001. The next one at level 2 then counts on
  // from that filled step to 001-002.
  const std::vector<Case> cases = {{{1, 2, 2, 1}, {"001", "001-001", "001-002", "002"}},
                                   {{3, 1}, {"001", "002"}},  // the first bookmark is always 001
                                   {{1, 3, 2}, {"001", "001-001-001", "001-002"}}};
  for (const Case& c : cases) {
    // Empty for the first bookmark, so its level has nothing to hang under and is taken as the
    // top.
    std::vector<int32_t> last;
    for (size_t i = 0; i < c.levels.size(); ++i) {
      const std::string text = zel::bkwriter::locationText(last, c.levels[i], 2, "T");
      zel::bktree::Location at;
      ASSERT_EQ(zel::bktree::parse(text.c_str(), at), 0) << text;
      // The path is the part of the text before the \x16 separator.
      EXPECT_EQ(text.substr(0, text.find('\x16')), c.paths[i]);
      EXPECT_EQ(std::pair(at.pageNo, at.title), std::pair(2, std::string("T")));
      // The steps come from the parsed text, so writer and parser must agree for the next number
      // to be right.
      last = at.steps;
    }
  }
  // Written into an existing document, the bookmarks replace the old ones
  // and the pages stay.
  const std::string path = rootPath("written.pdk");
  writeDocument(path, CFILEFRM_RQTN, 0, 3);
  ZelBookmarkHandle* handle = nullptr;
  ASSERT_EQ(ZelILOpenBookmark(path.c_str(), &handle), 0);
  EXPECT_EQ(std::pair(handle->format, handle->pages), std::pair(uint32_t(CFILEFRM_RQTN), 3u));
  // The page comes before the level: Detail is for page 3 on level 2 and reads back as "2
  // Detail@3".
  ASSERT_EQ(ZelILAddBookmark(handle, 1, 1, 10, 20, "Intro"), 0);
  ASSERT_EQ(ZelILAddBookmark(handle, 3, 2, 10, 20, "Detail"), 0);
  ASSERT_EQ(ZelILAddBookmark(handle, 2, 1, 10, 20, "End"), 0);
  // Closing writes the bookmarks and ends the handle, so the file must be opened again below to
  // see them.
  ASSERT_EQ(ZelILCloseBookmark(handle), 0);
  ZelImgHandle* made = nullptr;
  ASSERT_EQ(ZelILCreateImgHandleEx(&made, path.c_str(), 0, nullptr, nullptr, nullptr), 0);
  Image back(made);
  uint32_t pages = 0;
  ASSERT_EQ(ZelILGetPageCount(back.get(), &pages), 0);
  EXPECT_EQ(pages, 3u);
  EXPECT_EQ(shape(back.get()), (std::vector<std::string>{"1 Intro@1", "2 Detail@3", "1 End@2"}));
  // A handle given up writes nothing; without a handle the calls refuse.
  ASSERT_EQ(ZelILOpenBookmark(path.c_str(), &handle), 0);
  ASSERT_EQ(ZelILAddBookmark(handle, 1, 1, 0, 0, "Gone"), 0);
  ASSERT_EQ(ZelILDeleteBookmark(handle), 0);
  EXPECT_EQ(ZelILAddBookmark(nullptr, 1, 1, 0, 0, "x"), ZEL_DOC_NO_BK_HANDLE);
  // A document that cannot be written says so (the handle is freed all the
  // same).
  ASSERT_EQ(ZelILOpenBookmark(rootPath("no folder/new.pdk").c_str(), &handle), 0);
  EXPECT_EQ(std::pair(handle->format, handle->pages), std::pair(1u, 0u));
  ASSERT_EQ(ZelILAddBookmark(handle, 1, 1, 0, 0, "Lost"), 0);
  EXPECT_EQ(ZelILCloseBookmark(handle), ZEL_DOC_WRITE_FAILED);
  ZelAntInfo* header = nullptr;
  ZelAntInfo* footer = nullptr;
  ZelAntInfo* bookmarks = nullptr;
  ASSERT_EQ(ZelFLib5GetCommonAnnotationInfo(path.c_str(), 400, 400, &header, &footer, &bookmarks), 0);
  int32_t count = 0;
  ASSERT_EQ(AntGetItemCount(bookmarks, &count), 0);
  // Still Intro, Detail and End. Had the handle that was given up written its bookmark, it would
  // have replaced these three and left one.
  EXPECT_EQ(count, 3);
  // The three lists belong to the caller and are freed one by one.
  AntFreeInfo(header);
  AntFreeInfo(footer);
  AntFreeInfo(bookmarks);
}

}  // namespace
