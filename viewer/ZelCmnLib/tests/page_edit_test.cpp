// Page edits of a document read through the real image file library: each
// edit done, undone and released, with the page order, the positions, the
// trash box and the image's page files checked after every step.
#include <plat/ui/script.h>
#include <testkit/qt_app.h>
#include <zelcmn/page_bitmap.h>
#include <zelcmn/page_edit.h>

#include <functional>
#include <vector>

#include "doc_test_support.h"

namespace page_edit_test {

using zeltest::Image;

// Documents here carry no bookmarks, so these tests concern the pages, their files and the single
// undo records.
class PageEdit : public zeltest::ZelDocument {
 protected:
  // The name lets one test keep two documents open at once without the second overwriting the file
  // of the first.
  Image openDocument(uint32_t pages, const char* name = "doc.pdk") {
    const std::string path = rootPath(name);
    writeDocument(path, CFILEFRM_RQTN, 0, pages, 0, 40, 20);
    ZelImgHandle* h = nullptr;
    EXPECT_EQ(ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr), 0);
    return Image(h);
  }
};



TEST_F(PageEdit, EachEditIsUndoneAndReleasedWithoutLeftovers) {
  using Edit = std::function<int32_t(ZelImgHandle*, ZelUndoItem**)>;
  struct Row {
    const char* what;
    Edit edit;
    // The order expected after the edit, given by original page numbers. A number that appears
    // twice stands for the page and its copy.
    std::vector<uint32_t> done;
  };
  // Adding and inserting put in a copy and keep the source page where it was, so the count grows
  // by one. A move counts its target in the finished order: moving 2 to 6 takes out page 2,
  // leaving 1, 3, 4, 5, 6, and places it sixth.
  const std::vector<Row> rows = {
      {"add a copy of page 2", [](ZelImgHandle* i, ZelUndoItem** u) {
         ZelPageImg* p = nullptr;
         ZelILGetPageImg(i, 2, &p, nullptr);
         return ZelILAddPageImg(i, p, u, nullptr);
       }, {1, 2, 3, 4, 5, 6, 2}},
      {"insert after 3", [](ZelImgHandle* i, ZelUndoItem** u) {
         ZelPageImg* p = nullptr;
         ZelILGetPageImg(i, 6, &p, nullptr);
         // The flag 0 places the copy behind the given position and 1 in front of it, giving 3, 6,
         // 4 here and 2, 6, 3 in the next row.
         return ZelILInsertPageImg(i, p, 3, 0, u);
       }, {1, 2, 3, 6, 4, 5, 6}},
      {"insert before 3", [](ZelImgHandle* i, ZelUndoItem** u) {
         ZelPageImg* p = nullptr;
         ZelILGetPageImg(i, 6, &p, nullptr);
         return ZelILInsertPageImg(i, p, 3, 1, u);
       }, {1, 2, 6, 3, 4, 5, 6}},
      {"insert past the end", [](ZelImgHandle* i, ZelUndoItem** u) {
         ZelPageImg* p = nullptr;
         ZelILGetPageImg(i, 1, &p, nullptr);
         // Position 40 lies past the six pages. The insert does not fail but appends, even though
         // the flag asks for a place before that position.
         return ZelILInsertPageImg(i, p, 40, 1, u);
       }, {1, 2, 3, 4, 5, 6, 1}},
      {"replicate page 5", [](ZelImgHandle* i, ZelUndoItem** u) { return ZelILReplicatePageImg(i, 5, u, nullptr); },
       {1, 2, 3, 4, 5, 6, 5}},
      {"move 2 to 6", [](ZelImgHandle* i, ZelUndoItem** u) { return ZelILMovePageImg(i, 2, 6, u); },
       {1, 3, 4, 5, 6, 2}},
      {"move 5 to 2", [](ZelImgHandle* i, ZelUndoItem** u) { return ZelILMovePageImg(i, 5, 2, u); },
       {1, 5, 2, 3, 4, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Image img = openDocument(6);
    ASSERT_NE(img, nullptr);
    // Loading the pages creates files as well. With each page and thumbnail loaded beforehand, the
    // file list taken next differs after the undo only if the edit left something behind.
    for (int32_t n = 1; n <= 6; ++n) {
      ZelPageImg* p = nullptr;
      ASSERT_EQ(zel::image::page(img.get(), n, &p), 0);
      ASSERT_EQ(zel::page::load(p, 1, nullptr), 0);
      ASSERT_EQ(zel::page::loadThumb(p, nullptr), 0);
    }
    const std::vector<std::string> before = filesOf(img.get());
    ZelUndoItem* undo = nullptr;
    ASSERT_EQ(row.edit(img.get(), &undo), 0);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(pageOrder(img->pages), row.done);
    EXPECT_EQ(ZelILIsImgUpdated(img.get()), 1);
    // Undoing applies the record but does not free it; the record is released separately once the
    // checks are done.
    ASSERT_EQ(ZelILUndoEx(img.get(), undo), 0);
    EXPECT_EQ(pageOrder(img->pages), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(filesOf(img.get()), before);
    ZelILDeleteUndo(undo);

    // Without a record the edit stands.
    ASSERT_EQ(row.edit(img.get(), nullptr), 0);
    EXPECT_EQ(pageOrder(img->pages), row.done);
  }
}

// Deleted pages join the end of the trash box in the order they were deleted, and the positions
// used for restoring count within the box, not within the document.
TEST_F(PageEdit, TheTrashBoxHoldsDeletedPagesUntilRestoredOrKilled) {
  Image img = openDocument(5);
  // The odd start value shows that the count is set to 0 even though the call returns the code for
  // an empty box.
  uint32_t count = 9;
  EXPECT_EQ(ZelILGetDelPageCount(img.get(), &count), ZEL_PLIST_EMPTY);
  EXPECT_EQ(count, 0u);
  ZelPageImg* third = nullptr;
  ASSERT_EQ(ZelILGetPageImg(img.get(), 3, &third, nullptr), 0);
  ZelUndoItem* undo = reinterpret_cast<ZelUndoItem*>(1);
  ASSERT_EQ(ZelILDeletePageImage(third, &undo), 0);
  EXPECT_EQ(undo, nullptr);  // the trash box holds the page: no record frees it
  ZelPageImg* first = nullptr;
  ZelILGetPageImg(img.get(), 1, &first, nullptr);
  ASSERT_EQ(ZelILDeletePageImage(first, nullptr), 0);
  EXPECT_EQ(pageOrder(img->pages), (std::vector<uint32_t>{2, 4, 5}));
  EXPECT_EQ(pageOrder(img->trash), (std::vector<uint32_t>{3, 1}));
  // Position 1 of the box is page 3, deleted first. It comes back at the end of the document, not
  // at its former place between 2 and 4.
  ASSERT_EQ(ZelILUndelPageImg(img.get(), 1), 0);
  EXPECT_EQ(pageOrder(img->pages), (std::vector<uint32_t>{2, 4, 5, 3}));
  EXPECT_EQ(pageOrder(img->trash), (std::vector<uint32_t>{1}));
  // This empties the box for good: page 1 can no longer be restored afterwards.
  ASSERT_EQ(ZelILKillPageImg(img.get()), 0);
  EXPECT_EQ(ZelILGetDelPageCount(img.get(), &count), ZEL_PLIST_EMPTY);
  EXPECT_EQ(ZelILUndelPageImg(img.get(), 1), ZEL_PLIST_EMPTY);

  // A page list of the selection never owns its pages.
  ZelIdxInfo* selection = nullptr;
  ASSERT_EQ(ZelILCreatePageImgIdx(&selection), 0);
  ZelPageImg* p = nullptr;
  ZelILGetPageImg(img.get(), 2, &p, nullptr);
  ASSERT_EQ(ZelILAddPageImgToIdx(selection, p), 0);
  ZelPageImg* back = nullptr;
  ASSERT_EQ(ZelILGetPageImgFromIdx(selection, 1, &back), 0);
  EXPECT_EQ(back, p);
  uint32_t pageNo = 0;
  ASSERT_EQ(ZelILGetPageNoFromPageImg(back, &pageNo), 0);
  // The number is the page's current position. After the deletions this is the page that was read
  // as page 4.
  EXPECT_EQ(pageNo, 2u);
  ASSERT_EQ(ZelILDeletePageImgIdx(selection), 0);
  EXPECT_EQ(pageOrder(img->pages), (std::vector<uint32_t>{2, 4, 5, 3}));
}

TEST_F(PageEdit, CopiesFromAnotherImageGetFilesOfTheirOwnAndMovesOutsideTheListFail) {
  Image img = openDocument(2);
  Image other = openDocument(3, "other.pdk");
  ZelPageImg* source = nullptr;
  ASSERT_EQ(ZelILGetPageImg(other.get(), 3, &source, nullptr), 0);
  ASSERT_EQ(ZelILAddPageImg(img.get(), source, nullptr, nullptr), 0);
  ZelPageImg* copy = nullptr;
  ASSERT_EQ(ZelILGetPageImg(img.get(), 3, &copy, nullptr), 0);
  // A search from the end limited to index 0 matches only at the start, so this checks that the
  // copy's path begins with the temporary folder of the receiving image.
  EXPECT_EQ(zel::pgmem::pathOf(copy->full).rfind(std::string(img->tempFolder), 0), 0u);
  other.reset();  // the source image and its files go; the copy stays whole
  II_PGIMGINFO head;
  EXPECT_EQ(zel::page::pageInfo(copy, 1, head, nullptr), 0);
  EXPECT_EQ(head.dwNumHPxl, 40u);
  // The image has three pages by now, so 4 is the first number outside the list; the order below
  // must stay unchanged.
  EXPECT_EQ(ZelILMovePageImg(img.get(), 4, 1, nullptr), ZEL_PLIST_NO_POSITION);
  EXPECT_EQ(pageOrder(img->pages), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(PageEdit, PagesOfOtherDocumentsJoinAtTheEndAndTheirImageGoes) {
  Image img = openDocument(2);
  const std::string other = rootPath("other.pdk");
  // The size differs from the 40 by 20 pixels of the receiving document, so a width of 24 proves
  // that the added page came from this file.
  writeDocument(other, CFILEFRM_RQTN, 0, 3, 0, 24, 10);
  ZelUndoItem* undo = nullptr;
  // The number is the page to take from the other file, not a place in this image; the page goes
  // to the end.
  ASSERT_EQ(ZelILAddPageImgFromFile(img.get(), other.c_str(), 3, &undo), 0);
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(pageOrder(img->pages), (std::vector<uint32_t>{1, 2, 3}));
  ZelPageImg* added = nullptr;
  ASSERT_EQ(ZelILGetPageImg(img.get(), 3, &added, nullptr), 0);
  II_PGIMGINFO head;
  ASSERT_EQ(zel::page::pageInfo(added, 1, head, nullptr), 0);
  EXPECT_EQ(head.dwNumHPxl, 24u);
  ASSERT_EQ(ZelILUndoEx(img.get(), undo), 0);
  EXPECT_EQ(pageOrder(img->pages), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(ZelILAddPageImgFromFile(img.get(), other.c_str(), 4, nullptr), ZEL_PLIST_NO_POSITION);
  EXPECT_NE(ZelILAddPageImgFromFile(img.get(), rootPath("missing.pdk").c_str(), 1, nullptr), 0);
  EXPECT_EQ(pageOrder(img->pages), (std::vector<uint32_t>{1, 2}));

  // The open dialog's choice gives its page 1; cancelling adds nothing.
  testkit::qtApp();
  {
    // The scope ends the first script before the second is set up, so that each dialog call meets
    // only its own answer.
    plat::ui::script::Script script;
    script.openFiles({other});
    ASSERT_EQ(ZelILAddPageImgFromFileWithCmnDlg(img.get(), root().c_str(), 0, 0, nullptr), 0);
  }
  plat::ui::script::Script script;
  // An empty choice of files stands for the user cancelling the dialog.
  script.openFiles({});
  EXPECT_EQ(ZelILAddPageImgFromFileWithCmnDlg(img.get(), root().c_str(), 0, 0, nullptr), ZEL_DOC_CANCELLED);
  // The last 1 is the page from the scripted choice, added without a record; the cancelled call
  // put nothing after it.
  EXPECT_EQ(pageOrder(img->pages), (std::vector<uint32_t>{1, 2, 1}));
}

TEST_F(PageEdit, BitmapHandlesOfPagesCarryTheirPixelsTypeAndResolution) {
  Image img = openDocument(2);
  ZelPageImg* p = nullptr;
  ASSERT_EQ(ZelILGetPageImg(img.get(), 2, &p, nullptr), 0);
  ZelBmpHandle* bmp = nullptr;
  ASSERT_EQ(ZelILGetBitmapHandleEx(p, &bmp, 0, nullptr), 0);
  // Type starts at -1 because 0 is the expected answer, which an untouched variable could
  // otherwise imitate.
  int32_t w = 0, h = 0, xdpi = 0, ydpi = 0, type = -1;
  EXPECT_EQ(ZelILGetBitmapRectSize(bmp, &w, &h), 0);
  EXPECT_EQ(ZelILGetBitmapResolution(bmp, &xdpi, &ydpi), 0);
  EXPECT_EQ(ZelILGetBitmapImageType(bmp, &type), 0);
  EXPECT_EQ(std::vector<int32_t>({w, h, xdpi, ydpi, type}), std::vector<int32_t>({40, 20, 200, 200, 0}));
  BITMAPINFOHEADER* info = nullptr;
  uint8_t* bits = nullptr;
  ASSERT_EQ(ZelILGetBitmapInfo(bmp, &info, &bits), 0);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(info->biBitCount, 1);
  // The page's rows, bottom-up, as the page block keeps them.
  II_MEMBLK expected = pageBlock(0, 40, 20, 2);
  const auto* head = static_cast<const II_PGIMGINFO*>(expected.lpData);
  // This must hold before the copying below, which reads that many bytes from the bitmap's bits.
  ASSERT_EQ(uint32_t(ZelILCalBitmapMemorySize(1, 40, 20)), head->dwImgSize);
  II_PGIMGINFO shape = *head;
  // The handle gives bare bits, while the row helper expects a page block. Header and bits are
  // therefore joined at the block's own offsets, so both sides are read by the same helper.
  std::vector<uint8_t> framed(II_PGIMGINFO_BITS + head->dwImgSize);
  std::memcpy(framed.data(), &shape, II_PGIMGINFO_SIZE);
  std::memcpy(framed.data() + II_PGIMGINFO_BITS, bits, head->dwImgSize);
  EXPECT_EQ(rowBytes(reinterpret_cast<const II_PGIMGINFO*>(framed.data())), rowBytes(head));
  // The header pointer used above points into this block, so the release has to come after the
  // last comparison.
  zel::pgmem::release(expected);
  ZelBmpHandle* copy = nullptr;
  // The replica has a lifetime of its own: it is deleted first, and the original handle is still
  // deleted separately.
  ASSERT_EQ(ZelILReplicateBitmapHandle(bmp, &copy), 0);
  EXPECT_EQ(ZelILDeleteBitmapHandle(copy), 0);
  EXPECT_EQ(ZelILDeleteBitmapHandle(bmp), 0);

  // The thumbnail's handle leaves the page's views closed.
  ASSERT_EQ(ZelILGetThumbBitmapHandle(p, &bmp, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ZelILGetBitmapRectSize(bmp, &w, &h), 0);
  // The page is 40 by 20, twice as wide as high, so a width of 120 gives a height of 60.
  EXPECT_EQ(std::pair(w, h), std::pair(120, 60));  // the thumbnail box, the page's proportion
  EXPECT_EQ(p->full.lpData, nullptr);
  EXPECT_EQ(p->thumb.lpData, nullptr);
  ZelILDeleteBitmapHandle(bmp);
  bmp = reinterpret_cast<ZelBmpHandle*>(1);
  EXPECT_EQ(ZelILGetBitmapHandle(nullptr, &bmp, nullptr), ZEL_PAGE_NONE);
  EXPECT_EQ(bmp, nullptr);
}

}  // namespace page_edit_test
