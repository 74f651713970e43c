// Pages made from packed DIBs: their image, resolution and palette, the
// display and thumbnail images built with them, and their undo.
#include <zelcmn/page_edit.h>

#include <cstring>
#include <vector>

#include "doc_test_support.h"
#include "document/page_store.h"

namespace page_dib_test {

using zeltest::Image;

// A packed bottom-up DIB of `bitCount` with a pattern and a colour table
// whose entry i is (i, 255 - i, 7).
std::vector<uint8_t> dib(int32_t width, int32_t height, uint16_t bitCount, int32_t perMetre) {
  // 1 bit gives 2 entries and 8 bits give 256; from 16 bits on there is no table.
  uint32_t entries = bitCount < 16 ? 1u << bitCount : 0;
  // Rows are filled up to 4 bytes: 30 pixels of 8 bits give (240 + 31) / 32 x 4 = 32.
  uint32_t row = (uint32_t(width) * bitCount + 31) / 32 * 4;
  std::vector<uint8_t> out(sizeof(BITMAPINFOHEADER) + 4 * entries + row * uint32_t(height));
  BITMAPINFOHEADER bi{};
  bi.biSize = sizeof bi;
  bi.biWidth = width;
  bi.biHeight = height;
  bi.biPlanes = 1;
  bi.biBitCount = bitCount;
  bi.biXPelsPerMeter = perMetre;
  // Half the horizontal value, so swapped resolutions would show: 7874 and 3937 a metre are 200
  // and 100 dpi.
  bi.biYPelsPerMeter = perMetre / 2;
  std::memcpy(out.data(), &bi, sizeof bi);
  for (uint32_t i = 0; i < entries; ++i) {
    RGBQUAD q{7, uint8_t(255 - i), uint8_t(i), 0};
    std::memcpy(out.data() + sizeof bi + 4 * i, &q, 4);
  }
  // The pattern also fills the padding of the rows, which is compared later with the rest.
  for (size_t i = sizeof bi + 4 * entries; i < out.size(); ++i) out[i] = uint8_t(i * 13);
  return out;
}

class PageDib : public zeltest::ZelDocument {};

TEST_F(PageDib, PagesFromDibsCarryTheirImageAndAreUndone) {
  ZelImgHandle* h = nullptr;
  ASSERT_EQ(ZelILCreateImgHandle(&h), 0);
  Image image(h);
  const std::vector<uint8_t> grey = dib(30, 20, 8, 7874), bw = dib(64, 10, 1, 3937);
  ZelUndoItem* undo = nullptr;
  ASSERT_EQ(ZelILAddPageImgFormDib(h, grey.data(), nullptr), 0);
  // Inserted at page 1, the black-and-white page moves the grey one to page 2.
  ASSERT_EQ(ZelILInsertPageImgFormDib(h, 1, 1, bw.data(), &undo), 0);
  uint32_t count = 0;
  ASSERT_EQ(ZelILGetPageCount(h, &count), 0);
  ASSERT_EQ(count, 2u);

  struct Expect {
    int32_t pageNo;
    const std::vector<uint8_t>& dib;
    uint32_t type, width, height, xres, yres, entries;
  };
  for (const Expect& e : {Expect{1, bw, 0, 64, 10, 100, 50, 2}, Expect{2, grey, 2, 30, 20, 200, 100, 256}}) {
    SCOPED_TRACE(e.pageNo);
    ZelPageImg* page = nullptr;
    ASSERT_EQ(ZelILGetPageImg(h, e.pageNo, &page, nullptr), 0);
    EXPECT_EQ(page->flags & (zel::page::kFullLoaded | zel::page::kThumbLoaded | zel::page::kChanged),
              zel::page::kFullLoaded | zel::page::kThumbLoaded | zel::page::kChanged);
    II_PGIMGINFO info;
    ASSERT_EQ(zel::page::pageInfo(page, 1, info, nullptr), 0);
    EXPECT_EQ(std::tuple(info.dwImgType, info.dwNumHPxl, info.dwNumVPxl, info.dwXRes, info.dwYRes, info.wNumColors),
              std::tuple(e.type, e.width, e.height, e.xres, e.yres, uint16_t(e.entries)));
    // Entry 1 is red 1, green 254, blue 7. A DIB stores blue first, the page's palette red first,
    // so the order is turned round.
    EXPECT_EQ(std::tuple(info.byPalette[3], info.byPalette[4], info.byPalette[5]), std::tuple(1, 254, 7));
    const II_PGIMGINFO* head = zel::pgmem::pageHead(page->full);
    ASSERT_NE(head, nullptr);
    size_t bitsAt = sizeof(BITMAPINFOHEADER) + 4 * e.entries;
    // The bits start behind the 40-byte header and the table: at 48 for 2 entries, at 1064 for
    // 256.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(head) + II_PGIMGINFO_BITS, e.dib.data() + bitsAt, e.dib.size() - bitsAt), 0);
    // The second argument picks the file: 0x01 the full image, 0x04 the thumbnail.
    EXPECT_EQ(zel::pgmem::pathOf(page->full), zel::page::fileName(page, 0x01));
    EXPECT_EQ(zel::pgmem::pathOf(page->thumb), zel::page::fileName(page, 0x04));
    EXPECT_NE(zel::pgmem::thumbHead(page->thumb), nullptr);
  }
  EXPECT_EQ(ZelILIsImgUpdated(h), 1);

  // Undoing the insert takes its page out again.
  ASSERT_EQ(ZelILUndoEx(h, undo), 0);
  // Undoing does not release the item; that is a step of its own.
  ZelILDeleteUndo(undo);
  ASSERT_EQ(ZelILGetPageCount(h, &count), 0);
  EXPECT_EQ(count, 1u);

  EXPECT_EQ(ZelILAddPageImgFormDib(h, nullptr, &undo), 1337);
  // undo still held its old value, so null shows that the failed call clears it.
  EXPECT_EQ(undo, nullptr);
  std::vector<uint8_t> deep = dib(4, 4, 32, 3937);
  // 32 bits a pixel are refused, and the page count stays as it was.
  EXPECT_EQ(ZelILAddPageImgFormDib(h, deep.data(), nullptr), 1612);
  ASSERT_EQ(ZelILGetPageCount(h, &count), 0);
  EXPECT_EQ(count, 1u);
}

}  // namespace page_dib_test
