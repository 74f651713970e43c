// Bitmap handles: their records, headers and mapped temporary files, the
// handles made from foreign headers, copies, type changes and the pixel and
// colour setters, with the real image correction library's palettes.
#include <gtest/gtest.h>
#include <plat/folders.h>
#include <sys/stat.h>
#include <testkit/fixture.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/errors.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bitmaps/bitmap.h"
#include "base/handles.h"
#include "zel_test_support.h"

namespace fs = std::filesystem;

namespace {

using zeltest::Handle;

// Each test starts with the real palettes bound, because one of them clears the palette entry on
// purpose. The helpers check with EXPECT, so a failing library call is recorded while the helper
// still returns a usable empty value.
class Bitmap : public testkit::SuiteRootTest {
 protected:
  // The base class sets up first. A failed ASSERT here is fatal, so gtest skips the test body
  // instead of running it without palettes.
  void SetUp() override {
    SuiteRootTest::SetUp();
    ASSERT_TRUE(zeltest::bindRealPalettes());
  }
  // Tests compare the whole listing of the temporary folder, so a single leftover file from any
  // handle makes them fail.
  static std::vector<std::string> tempFiles() { return zeltest::entries(plat::folders::tempFolder()); }

  // The returned Handle owns the bitmap, and its release also removes the temporary file.
  // Resolution is fixed at 200 dpi and the data size is passed as 0, which lets the library work
  // it out from width, height and depth.
  static Handle make(int32_t type, int32_t width, int32_t height, int32_t bits, const void* data = nullptr,
                     uint32_t colours = 0, const RGBQUAD* table = nullptr) {
    ZelBmpHandle* h = nullptr;
    EXPECT_EQ(ZelBmpCreateHandle(&h, "page", type, width, height, bits, colours, table, 200, 200, 0, data), 0);
    return Handle(h);
  }

  // Returns a copy, so the result stays valid after the view is unmapped or the pixels are
  // replaced. The handle must be mapped: otherwise the call fails the check and the result is
  // empty.
  static std::vector<uint8_t> pixels(ZelBmpHandle* h) {
    int32_t row = 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    EXPECT_EQ(ZelBmpGetBitmapMemory(h, &row, &size, &data), 0);
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
  }

  // Copies the header, so a value taken before a type change does not follow the later change.
  static BITMAPINFOHEADER info(ZelBmpHandle* h) {
    BITMAPINFOHEADER* p = nullptr;
    EXPECT_EQ(ZelBmpGetBitmapInfo(h, &p), 0);
    return p ? *p : BITMAPINFOHEADER{};
  }
};

}  // namespace

TEST_F(Bitmap, CreatedHandlesKeepTheirPixelsInAnOwnerOnlyMappedTemporaryFile) {
  // The table really has the 300 entries announced below, although a 1-bit picture can use only
  // two of them.
  RGBQUAD table[300] = {};
  table[1] = {255, 255, 255, 0};
  ZelBmpHandle* raw = nullptr;
  ASSERT_EQ(ZelBmpCreateHandle(&raw, "Approved", 0, 16, 2, 1, 300, table, 200, 300, 0, nullptr), 0);
  Handle h(raw);
  uint32_t colours = 0;
  RGBQUAD got[256] = {};
  ASSERT_EQ(ZelBmpGetColor(h.get(), &colours, got), 0);
  EXPECT_EQ(colours, 2u);  // cut to 2^1
  EXPECT_EQ(got[1].rgbRed, 255);
  BITMAPINFOHEADER i = info(h.get());
  EXPECT_EQ(i.biSize, 40u);
  EXPECT_EQ(i.biWidth, 16);
  EXPECT_EQ(i.biHeight, 2);
  EXPECT_EQ(i.biPlanes, 1);
  EXPECT_EQ(i.biBitCount, 1);
  // 16 pixels at 1 bit are 2 bytes, padded to a row of 4.
  EXPECT_EQ(i.biSizeImage, 8u);  // row size 4 x 2 rows
  // 200 dpi / 0.0254 m is 7874.02 pixels per metre and 300 dpi is 11811.02, both rounded to whole
  // numbers.
  EXPECT_EQ(i.biXPelsPerMeter, 7874);
  EXPECT_EQ(i.biYPelsPerMeter, 11811);
  EXPECT_EQ(pixels(h.get()), std::vector<uint8_t>(8, 0xFF));  // white without initial data
  EXPECT_EQ(ZelBmpIsMapped(h.get()), 1);
  int32_t kind = -1;
  ASSERT_EQ(ZelBmpGetMemType(h.get(), &kind), 0);
  EXPECT_EQ(kind, ZEL_BMP_MEM_FILE);

  const std::string path = h->record.tempPath;
  // With exactly one file in the folder, the name comparison below proves that the record points
  // to this handle's own file.
  ASSERT_EQ(tempFiles().size(), 1u);
  EXPECT_EQ(fs::path(path).filename().string(), tempFiles()[0]);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 8);
  char title[260];
  ASSERT_EQ(ZelBmpGetImgTitle(h.get(), title), 0);
  EXPECT_STREQ(title, "Approved");

  // A 24-bit handle has no colour table; given data and sizes are kept.
  std::vector<uint8_t> bgr(12 * 2);
  // 3 pixels of 3 bytes are 9, padded to 12 a row, so two rows take 24 bytes. Every byte differs,
  // which makes a shifted or swapped row visible.
  for (size_t k = 0; k < bgr.size(); ++k) bgr[k] = uint8_t(k);
  Handle colour = make(6, 3, 2, 24, bgr.data(), 5, table);
  ASSERT_EQ(ZelBmpGetColor(colour.get(), &colours, got), 0);
  EXPECT_EQ(colours, 0u);
  EXPECT_EQ(pixels(colour.get()), bgr);
  // A size given by the caller wins over the computed one: 100 bytes here instead of 24. This
  // handle is not wrapped, so it must be deleted by hand or its file would still be in the folder
  // at the end.
  ZelBmpHandle* sized = nullptr;
  ASSERT_EQ(ZelBmpCreateHandle(&sized, "", 6, 3, 2, 24, 0, nullptr, 72, 72, 100, nullptr), 0);
  EXPECT_EQ(pixels(sized).size(), 100u);
  ZelBmpDeleteHandle(sized);

  // Titles are cut at a character boundary.
  std::string longTitle = std::string(258, 't') + "\xc3\xa9" + "more";
  // The buffer holds 259 bytes and the terminator. Byte 259 is the first half of the two-byte
  // character, so the title ends before it, at 258.
  ASSERT_EQ(ZelBmpSetImgTitle(h.get(), longTitle.c_str()), 0);
  ASSERT_EQ(ZelBmpGetImgTitle(h.get(), title), 0);
  EXPECT_EQ(std::string(title), std::string(258, 't'));

  // Both handles must be released before the folder is listed, since each keeps its file as long
  // as it lives.
  h.reset();
  colour.reset();
  EXPECT_TRUE(tempFiles().empty());  // every handle took its file with it
}

// The last refused case has valid sides and depth, but 2^20 x 3 bytes x 2^12 rows is 12 GiB, more
// than a 32-bit size can hold.
TEST_F(Bitmap, RefusedSizesAndAFullDiskLeaveNothingBehind) {
  struct Case {
    int32_t width, height, bits;
  } refused[] = {{0, 10, 1}, {10, -1, 8}, {10, 10, 0}, {10, 10, 25}, {10, 10, 31}, {10, 10, 33}, {1 << 20, 1 << 12, 24}};
  for (const Case& c : refused) {
    // Starting from a non-null value shows that the call itself clears the output on failure.
    ZelBmpHandle* h = reinterpret_cast<ZelBmpHandle*>(1);
    EXPECT_EQ(ZelBmpCreateHandle(&h, "", 0, c.width, c.height, c.bits, 0, nullptr, 200, 200, 0, nullptr),
              ZEL_BMP_BAD_FORMAT)
        << c.width << " " << c.height << " " << c.bits;
    EXPECT_EQ(h, nullptr);
  }
  {
    // The picture needs 3000 x 1000 = 3,000,000 bytes, far above the 65,536 given to the limit, so
    // the failure comes while the file is made and not from the size checks. The braces end the
    // limit before the folder is listed.
    zeltest::FileSizeLimit limit(1 << 16);
    ZelBmpHandle* h = reinterpret_cast<ZelBmpHandle*>(1);
    EXPECT_EQ(ZelBmpCreateHandle(&h, "", 6, 1000, 1000, 24, 0, nullptr, 200, 200, 0, nullptr), ZEL_BMP_TEMP_FILE);
    EXPECT_EQ(h, nullptr);
  }
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(Bitmap, MapUseUnmapAndTheChecksInTheirOrder) {
  Handle h = make(2, 4, 2, 8);
  uint8_t* data = nullptr;
  int32_t row = 0;
  uint32_t size = 0;
  ASSERT_EQ(ZelBmpGetBitmapMemory(h.get(), &row, &size, &data), 0);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(size, 8u);
  // Exactly the 8 bytes of the picture are written, without a terminator, which would land past
  // the end of the pixels.
  std::memcpy(data, "pixels!!", 8);
  ASSERT_EQ(ZelBmpMapFlush(h.get()), 0);
  ASSERT_EQ(ZelBmpUnMapView(h.get()), 0);
  EXPECT_EQ(ZelBmpIsMapped(h.get()), 0);
  // The pointer was valid a moment ago, so the null below shows that a refused call clears it and
  // leaves no address into the old view.
  EXPECT_EQ(ZelBmpGetBitmapMemory(h.get(), &row, &size, &data), ZEL_BMP_NOT_MAPPED);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(ZelBmpSetImgType(h.get(), 5), ZEL_BMP_NOT_MAPPED);
  int32_t w = 0, ht = 0;
  EXPECT_EQ(ZelBmpGetRectSize(h.get(), &w, &ht), 0);  // the header needs no pixels
  EXPECT_EQ(w, 4);
  ASSERT_EQ(ZelBmpMapView(h.get()), 0);
  // The bytes come back from the file through a new view, which proves that unmapping loses
  // nothing.
  EXPECT_EQ(pixels(h.get()), std::vector<uint8_t>({'p', 'i', 'x', 'e', 'l', 's', '!', '!'}));

  // A view that cannot be made is reported, not taken for success.
  ASSERT_EQ(ZelBmpUnMapView(h.get()), 0);
  // Closing the mapping behind the library's back is what makes the next view fail.
  HANDLE mapping = h->record.mapping;
  ASSERT_TRUE(zel::handles::close(mapping));
  EXPECT_EQ(ZelBmpMapView(h.get()), ZEL_BMP_TEMP_FILE);
  EXPECT_EQ(ZelBmpIsMapped(h.get()), 0);
  // The record still holds the closed mapping. It is zeroed so that the handle's release at the
  // end of the test does not meet it again.
  h->record.mapping = 0;

  // No handle: 102 from every operation, outputs cleared.
  int32_t value = 9;
  char title[260] = "x";
  EXPECT_EQ(ZelBmpIsMapped(nullptr), ZEL_BMP_NO_HANDLE);
  EXPECT_EQ(ZelBmpMapView(nullptr), ZEL_BMP_NO_HANDLE);
  EXPECT_EQ(ZelBmpGetBpp(nullptr, &value), ZEL_BMP_NO_HANDLE);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ZelBmpGetImgTitle(nullptr, title), ZEL_BMP_NO_HANDLE);
  EXPECT_STREQ(title, "");
  EXPECT_EQ(ZelBmpSetResolution(nullptr, 1, 1), ZEL_BMP_NO_HANDLE);
  EXPECT_EQ(ZelBmpSetBitmapMemory(nullptr, 1, "x"), ZEL_BMP_NO_HANDLE);
  // Deleting null returns nothing to check; the test only has to get past it.
  ZelBmpDeleteHandle(nullptr);
}

TEST_F(Bitmap, ForeignHeadersGiveTypeColoursAndResolutionAndKeepThePicture) {
  // The colour table directly follows the 40-byte header in memory, the layout in which the
  // library looks for it.
  struct Dib {
    BITMAPINFOHEADER h;
    RGBQUAD table[16];  // room for no more than 16 entries
  };
  auto header = [](int32_t width, int32_t height, uint16_t bits, int32_t pels) {
    Dib d{};
    d.h.biSize = 40;
    d.h.biWidth = width;
    d.h.biHeight = height;
    d.h.biPlanes = 1;
    d.h.biBitCount = bits;
    d.h.biXPelsPerMeter = d.h.biYPelsPerMeter = pels;
    // RGBQUAD lists blue, green, red, so entry i has red 3i. With 16 entries the largest is 45,
    // well within a byte.
    for (int i = 0; i < 16; ++i) d.table[i] = {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3), 0};
    return d;
  };
  // Depth decides the type, and 5 bits count as 4. A resolution of zero or less becomes 72 dpi.
  // 3937 x 0.0254 is 99.9998, so the result must be rounded: cutting it would give 99 instead of
  // 100.
  struct Case {
    uint16_t bits;
    int32_t pels;
    uint32_t clrUsed;
    int32_t type;
    uint32_t colours;
    int32_t dpi;
  } cases[] = {
      {1, 0, 0, 0, 2, 72},      {1, 3937, 0, 0, 2, 100}, {4, 7874, 0, 4, 16, 200}, {5, -5, 0, 4, 16, 72},
      {8, 7874, 16, 5, 16, 200},  // a short table: only what biClrUsed says is read
      {16, 7874, 0, 6, 0, 200}, {24, 7874, 0, 6, 0, 200}, {32, 7874, 0, 6, 0, 200},
  };
  for (const Case& c : cases) {
    Dib d = header(3, 2, c.bits, c.pels);
    d.h.biClrUsed = c.clrUsed;
    ZelBmpHandle* raw = nullptr;
    ASSERT_EQ(ZelBmpCreateHandleIndirect(&raw, &d.h, nullptr), 0) << c.bits;
    Handle h(raw);
    int32_t type = -1, x = 0, y = 0;
    uint32_t colours = 0;
    RGBQUAD table[256] = {};
    ZelBmpGetImgType(h.get(), &type);
    ZelBmpGetResolution(h.get(), &x, &y);
    ZelBmpGetColor(h.get(), &colours, table);
    EXPECT_EQ(type, c.type) << c.bits;
    EXPECT_EQ(colours, c.colours) << c.bits;
    EXPECT_EQ(x, c.dpi) << c.bits;
    EXPECT_EQ(y, c.dpi) << c.bits;
    // The last entry is the telling one: red 3 for two colours, 45 for sixteen. Without colours
    // the unsigned index would wrap around, hence the condition.
    if (colours) {
      EXPECT_EQ(table[colours - 1].rgbRed, uint8_t((colours - 1) * 3)) << c.bits;
    }
    EXPECT_EQ(info(h.get()).biBitCount, c.bits);
  }

  // 32-bit rows are four bytes a pixel; a top-down picture comes out
  // bottom-up with a positive height.
  Dib d = header(2, -3, 32, 0);
  const uint8_t rows[3][8] = {{1, 1, 1, 1, 2, 2, 2, 2}, {3, 3, 3, 3, 4, 4, 4, 4}, {5, 5, 5, 5, 6, 6, 6, 6}};
  ZelBmpHandle* raw = nullptr;
  ASSERT_EQ(ZelBmpCreateHandleIndirect(&raw, &d.h, rows), 0);
  Handle top(raw);
  EXPECT_EQ(info(top.get()).biHeight, 3);
  std::vector<uint8_t> px = pixels(top.get());
  ASSERT_EQ(px.size(), 24u);
  // The source lists its top row first, so its last row, the 5s and 6s, must open the stored
  // pixels. Each row is 2 x 4 = 8 bytes, 24 in all.
  EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 8), std::vector<uint8_t>(rows[2], rows[2] + 8));
  EXPECT_EQ(std::vector<uint8_t>(px.end() - 8, px.end()), std::vector<uint8_t>(rows[0], rows[0] + 8));

  struct Refused {
    uint16_t bits;
    uint32_t compression;
    uint32_t size;
  } refused[] = {{8, 1, 40}, {32, 3, 40}, {25, 0, 40}, {8, 0, 12}};
  // Each case breaks one condition: a compression other than 0 at two accepted depths, a depth of
  // 25, and a header size of 12 instead of 40.
  for (const Refused& r : refused) {
    Dib bad = header(3, 2, r.bits, 0);
    bad.h.biCompression = r.compression;
    bad.h.biSize = r.size;
    raw = reinterpret_cast<ZelBmpHandle*>(1);
    EXPECT_EQ(ZelBmpCreateHandleIndirect(&raw, &bad.h, nullptr), ZEL_BMP_BAD_FORMAT) << r.bits;
    EXPECT_EQ(raw, nullptr);
  }
  // A missing header counts as a missing handle, not as a bad format.
  EXPECT_EQ(ZelBmpCreateHandleIndirect(&raw, nullptr, nullptr), ZEL_BMP_NO_HANDLE);
}

TEST_F(Bitmap, ReplicasAreIndependentAndLeaveTheSourceAsItWas) {
  // 5 pixels at 8 bits are padded to 8 bytes a row, so the three rows hold 24 bytes, padding
  // included.
  std::vector<uint8_t> grey(8 * 3);
  for (size_t k = 0; k < grey.size(); ++k) grey[k] = uint8_t(k * 7);
  RGBQUAD table[256] = {};
  table[200] = {1, 2, 3, 0};
  ZelBmpHandle* raw = nullptr;
  ASSERT_EQ(ZelBmpCreateHandle(&raw, "source", 2, 5, 3, 8, 256, table, 300, 150, 0, grey.data()), 0);
  Handle source(raw);
  // The source is unmapped first to show that copying works in that state and leaves it so, while
  // the copy comes out mapped.
  ASSERT_EQ(ZelBmpUnMapView(source.get()), 0);
  ASSERT_EQ(ZelBmpReplicateHandle(source.get(), &raw), 0);
  Handle copy(raw);
  EXPECT_EQ(ZelBmpIsMapped(source.get()), 0);
  EXPECT_EQ(ZelBmpIsMapped(copy.get()), 1);
  EXPECT_STREQ(copy->record.title, "source");
  EXPECT_EQ(copy->record.xDpi, 300);
  EXPECT_EQ(copy->record.yDpi, 150);
  EXPECT_EQ(copy->record.colorCount, 256u);
  EXPECT_EQ(std::memcmp(copy->header, source->header, zel::bmp::headerBytes(8)), 0);
  EXPECT_EQ(pixels(copy.get()), grey);
  EXPECT_STRNE(copy->record.tempPath, source->record.tempPath);

  pixels(copy.get());
  // The write goes straight into the copy's view. If both handles shared a file, the source mapped
  // again below would show it.
  copy->bits[0] = 0xAB;  // the copy's pixels are its own
  ASSERT_EQ(ZelBmpMapView(source.get()), 0);
  EXPECT_EQ(pixels(source.get()), grey);
  // raw still has the address that copy owns. The refused call clears only this variable, not the
  // handle.
  EXPECT_EQ(ZelBmpReplicateHandle(nullptr, &raw), ZEL_BMP_NO_HANDLE);
  EXPECT_EQ(raw, nullptr);
}

TEST_F(Bitmap, TypeChangesColoursResolutionAndPixelReplacement) {
  Handle h = make(0, 16, 2, 1);
  // 24-bit pixels of this size would need 48 x 2 = 96 bytes, but the data stays at the 8 bytes of
  // the 1-bit picture until the caller replaces it.
  ASSERT_EQ(ZelBmpChangeImgType(h.get(), 6), 0);
  BITMAPINFOHEADER i = info(h.get());
  EXPECT_EQ(i.biBitCount, 24);
  EXPECT_EQ(i.biSizeImage, 8u);  // the pixels are the caller's to convert
  EXPECT_EQ(h->record.dataSize, 8u);
  EXPECT_EQ(pixels(h.get()), std::vector<uint8_t>(8, 0xFF));
  EXPECT_EQ(h->record.colorCount, 0u);
  ASSERT_EQ(ZelBmpChangeImgType(h.get(), 5), 0);  // the 256-colour palette of the correction library
  uint32_t colours = 0;
  RGBQUAD table[256] = {};
  ASSERT_EQ(ZelBmpGetColor(h.get(), &colours, table), 0);
  EXPECT_EQ(colours, 256u);
  EXPECT_EQ(info(h.get()).biBitCount, 8);
  EXPECT_EQ(ZelBmpChangeImgType(h.get(), 7), ZEL_ILIB_NO_PALETTE);
  int32_t type = 0;
  ZelBmpGetImgType(h.get(), &type);
  EXPECT_EQ(type, 7);  // recorded although the colours were not had
  // The depth is still the 8 bits of type 5, since the failed change stops before the header.
  EXPECT_EQ(info(h.get()).biBitCount, 8);

  // By type: the correction library's depth and palette.
  ZelBmpHandle* raw = nullptr;
  ASSERT_EQ(ZelBmpCreateHandleEx(&raw, "grey", 1, 4, 4, 200, 200, 0, nullptr), 0);
  Handle grey(raw);
  EXPECT_EQ(info(grey.get()).biBitCount, 4);
  EXPECT_EQ(grey->record.colorCount, 16u);
  // Without the palette entry, creation by type cannot learn its colours and must fail. The entry
  // is bound again right after, because the rest of the test should run with it.
  zel::setPaletteEntry(nullptr);
  EXPECT_EQ(ZelBmpCreateHandleEx(&raw, "", 1, 4, 4, 200, 200, 0, nullptr), ZEL_ILIB_NO_PALETTE);
  EXPECT_EQ(raw, nullptr);
  ASSERT_TRUE(zeltest::bindRealPalettes());

  // Colour counts above 256 are recorded and copy nothing.
  RGBQUAD mark[256];
  // mark has 256 entries, so copying the announced 300 would read past its end. The table is
  // zeroed before reading back, to show that nothing is copied out either.
  std::memset(mark, 0x5A, sizeof mark);
  ASSERT_EQ(ZelBmpSetColor(h.get(), 300, mark), 0);
  std::memset(table, 0, sizeof table);
  ASSERT_EQ(ZelBmpGetColor(h.get(), &colours, table), 0);
  EXPECT_EQ(colours, 300u);
  EXPECT_EQ(table[0].rgbBlue, 0);
  ASSERT_EQ(ZelBmpSetColor(h.get(), 3, mark), 0);
  ASSERT_EQ(ZelBmpGetColor(h.get(), &colours, table), 0);
  // Index 2 is the last of the three entries set.
  EXPECT_EQ(table[2].rgbBlue, 0x5A);

  ASSERT_EQ(ZelBmpSetResolution(h.get(), 200, 300), 0);
  EXPECT_EQ(info(h.get()).biXPelsPerMeter, 7874);
  EXPECT_EQ(info(h.get()).biYPelsPerMeter, 11811);

  // Pixels: black-and-white handles take exactly the new bytes (the file
  // grows for real); other types take what both hold.
  Handle bw = make(0, 16, 2, 1);
  // The black-and-white picture starts with 8 bytes, so 20 forces its file to grow.
  const std::vector<uint8_t> bigger(20, 0x11);
  ASSERT_EQ(ZelBmpSetBitmapMemory(bw.get(), 20, bigger.data()), 0);
  EXPECT_EQ(pixels(bw.get()), bigger);
  EXPECT_EQ(info(bw.get()).biSizeImage, 20u);
  EXPECT_EQ(fs::file_size(bw->record.tempPath), 20u);
  Handle colour = make(6, 2, 2, 24);
  ASSERT_EQ(ZelBmpSetBitmapMemory(colour.get(), 20, bigger.data()), 0);
  // 2 x 3 bytes are padded to 8 a row, 16 in all. Of the 20 bytes offered only those 16 fit.
  EXPECT_EQ(pixels(colour.get()), std::vector<uint8_t>(16, 0x11));
  ASSERT_EQ(ZelBmpSetBitmapMemory(colour.get(), 4, bigger.data()), 0);
  // Fewer bytes shrink the data: 4 now, no longer 16.
  EXPECT_EQ(pixels(colour.get()).size(), 4u);
  EXPECT_EQ(ZelBmpSetBitmapMemory(colour.get(), 0, bigger.data()), ZEL_BMP_BAD_FORMAT);
}
