// Page edits recorded in undo lists, over a document read through the real
// image file library with a bookmark tree across its pages: each edit done,
// checked (pages, bookmarks, trash box), undone to the exact state before,
// and done again without a list.
#include <zelcmn/page_edit.h>

#include <functional>
#include <vector>

#include "bk_doc_support.h"
#include "doc_test_support.h"

namespace page_edit_list_test {

using zeltest::Image;
using zeltest::location;
using zeltest::shape;



// The fixture gives each test a document with a known bookmark tree, in which page 3 carries both
// a parent bookmark and one of its children. Edits of page 3 therefore have to decide what happens
// to the child that points to another page.
class PageEditList : public zeltest::ZelDocument {
 protected:
  // Five pages; B on page 3 holds B1 of page 4 and B2 of page 3.
  Image openDocument() {
    const std::string path = rootPath("doc.pdk");
    writeDocument(path, CFILEFRM_RQTN, 0, 5, 0, 40, 20);
    ZelImgHandle* h = nullptr;
    EXPECT_EQ(ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr), 0);
    // The dashed path sets the nesting: 002-001 and 002-002 lie under 002, so B1 and B2 become
    // children of B.
    zeltest::setBookmarks(h, {location("001", 1, "A"), location("002", 3, "B"), location("002-001", 4, "B1"),
                              location("002-002", 3, "B2"), location("003", 5, "C")});
    return Image(h);
  }
};

// The tree in the form the tests compare, as level, title and page after the at sign. The page is
// the bookmark's current position in the document, so it changes when pages move even if the
// bookmark itself is untouched.
const std::vector<std::string> kTree = {"1 A@1", "1 B@3", "2 B1@4", "2 B2@3", "1 C@5"};

TEST_F(PageEditList, EachEditIsUndoneToTheStateBeforeAndStandsWithoutAList) {
  using Edit = std::function<int32_t(ZelImgHandle*, ZelIdxInfo**)>;
  struct Row {
    const char* what;
    bool trashFirst;  // page 3 trashed without a list before the edit
    Edit edit;
    // Pages and trash name a page by its number in the document it was read from, while the tree
    // uses current positions. After page 3 is trashed, pages holds 1, 2, 4, 5 and B1, still on the
    // former page 4, reads as B1@3.
    std::vector<uint32_t> pages;
    std::vector<std::string> tree;
    std::vector<uint32_t> trash;
  };
  // A bookmark follows its own page, not its parent. Replicating page 3 puts the copy at position
  // 6 with new B and B2 entries, both at level 1, and leaves out B1 because it points to page 4.
  const std::vector<Row> rows = {
      {"replicate page 3 with its bookmarks", false,
       [](ZelImgHandle* i, ZelIdxInfo** u) { return ZelILReplicatePageImgEx(i, 3, 1, u, nullptr); },
       {1, 2, 3, 4, 5, 3}, {"1 A@1", "1 B@3", "2 B1@4", "2 B2@3", "1 C@5", "1 B@6", "1 B2@6"}, {}},
      {"replicate page 3 without bookmarks", false,
       [](ZelImgHandle* i, ZelIdxInfo** u) { return ZelILReplicatePageImgEx(i, 3, 0, u, nullptr); },
       {1, 2, 3, 4, 5, 3}, kTree, {}},
      {"move page 5 to the front with its bookmark", false,
       [](ZelImgHandle* i, ZelIdxInfo** u) { return ZelILMovePageImgEx(i, 5, 1, 1, u); },
       {5, 1, 2, 3, 4}, {"1 C@1", "1 A@2", "1 B@4", "2 B1@5", "2 B2@4"}, {}},
      {"move page 3 to 2: its bookmarks follow, page 4's stays", false,
       [](ZelImgHandle* i, ZelIdxInfo** u) { return ZelILMovePageImgEx(i, 3, 2, 1, u); },
       {1, 3, 2, 4, 5}, {"1 A@1", "1 B@2", "2 B2@2", "1 B1@4", "1 C@5"}, {}},
      {"move page 3 to 2 leaving the bookmarks", false,
       [](ZelImgHandle* i, ZelIdxInfo** u) { return ZelILMovePageImgEx(i, 3, 2, 0, u); },
       {1, 3, 2, 4, 5}, {"1 A@1", "1 B@2", "2 B1@4", "2 B2@2", "1 C@5"}, {}},
      {"trash page 3: B1 keeps B's level, B and B2 go", false,
       [](ZelImgHandle* i, ZelIdxInfo** u) { return ZelILTrashPageImage(i, 3, u, nullptr); },
       {1, 2, 4, 5}, {"1 A@1", "1 B1@3", "1 C@4"}, {3}},
      {"trash page 1 as well", true,
       [](ZelImgHandle* i, ZelIdxInfo** u) { return ZelILTrashPageImage(i, 1, u, nullptr); },
       {2, 4, 5}, {"1 B1@2", "1 C@3"}, {1, 3}},
      {"restore trashed page 3 at the end with its bookmarks", true,
       [](ZelImgHandle* i, ZelIdxInfo** u) { return ZelILUndelPageImgEx(i, 1, u); },
       {1, 2, 4, 5, 3}, {"1 A@1", "1 B1@3", "1 C@4", "1 B@5", "1 B2@5"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Image img = openDocument();
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(shape(img.get()), kTree);
    // Every page loaded first with its thumbnail, so that only what an edit makes shows.
    for (int32_t n = 1; n <= 5; ++n) {
      ZelPageImg* p = nullptr;
      ASSERT_EQ(zel::image::page(img.get(), n, &p), 0);
      ASSERT_EQ(zel::page::load(p, 1, nullptr), 0);
      ASSERT_EQ(zel::page::loadThumb(p, nullptr), 0);
    }
    if (row.trashFirst) {
      // Needed by the rows that add to or restore from a trash box that already holds a page;
      // restoring position 1 would otherwise have nothing to find.
      ASSERT_EQ(ZelILTrashPageImage(img.get(), 3, nullptr, nullptr), 0);
    }
    // The state to return to is recorded after the optional trashing and all page loads. Undo is
    // thus measured against the point just before the edit, which for some rows is a document of
    // four pages.
    const std::vector<uint32_t> pages = pageOrder(img->pages), trash = pageOrder(img->trash);
    const std::vector<std::string> tree = shape(img.get());
    const std::vector<std::string> before = filesOf(img.get());

    ZelIdxInfo* list = nullptr;
    ASSERT_EQ(row.edit(img.get(), &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(pageOrder(img->pages), row.pages);
    EXPECT_EQ(shape(img.get()), row.tree);
    EXPECT_EQ(pageOrder(img->trash), row.trash);
    ASSERT_EQ(ZelILUndoList(img.get(), list), 0);
    EXPECT_EQ(pageOrder(img->pages), pages);
    EXPECT_EQ(shape(img.get()), tree);
    EXPECT_EQ(pageOrder(img->trash), trash);
    EXPECT_EQ(filesOf(img.get()), before);

    // Without a list the edit stands and no record is left to own anything.
    ASSERT_EQ(row.edit(img.get(), nullptr), 0);
    // The undo restored the starting state, so the second run must give the row's same results.
    // Had the undo left an extra page or bookmark behind, it would show up here too.
    EXPECT_EQ(pageOrder(img->pages), row.pages);
    EXPECT_EQ(shape(img.get()), row.tree);
    EXPECT_EQ(pageOrder(img->trash), row.trash);
  }
}

TEST_F(PageEditList, FailedEditsLeaveTheImageAsItWas) {
  Image img = openDocument();
  ASSERT_EQ(shape(img.get()), kTree);
  // A non-null start value makes the null check below meaningful: the failing call itself has to
  // clear the caller's pointer.
  ZelIdxInfo* list = reinterpret_cast<ZelIdxInfo*>(1);
  EXPECT_EQ(ZelILTrashPageImage(img.get(), 6, &list, nullptr), ZEL_PLIST_NO_POSITION);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(ZelILMovePageImgEx(img.get(), 9, 2, 1, &list), ZEL_PLIST_NO_POSITION);
  // The position is 1, which would be valid in a filled trash box, so the error reported is the
  // empty box rather than a missing position.
  EXPECT_EQ(ZelILUndelPageImgEx(img.get(), 1, &list), ZEL_PLIST_EMPTY);
  // Page numbers start at 1, so 0 is refused just like a number past the last page.
  EXPECT_EQ(ZelILReplicatePageImgEx(img.get(), 0, 1, &list, nullptr), ZEL_PLIST_NO_POSITION);
  EXPECT_EQ(pageOrder(img->pages), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(shape(img.get()), kTree);
  EXPECT_EQ(ZelILTrashPageImage(nullptr, 1, &list, nullptr), ZEL_IMG_NONE);
}

}  // namespace page_edit_list_test
