// Packed DIBs of pages and thumbnails for the command protocol.
#include "protocol_dib.h"

#include <zelcmn/bitmap.h>
#include <zelcmn/document.h>
#include <zelcmn/page_bitmap.h>
#include <zelcmn/page_edit.h>

#include <cstring>

namespace zelmain {

std::vector<uint8_t> PackedDib(ZelBmpHandle* bitmap) {
  if (!bitmap) return {};
  // The view is left as it was found: only one opened here is closed at the end.
  const bool mapped = ZelILGetIsBitmapMapped(bitmap) != 0;
  if (!mapped && ZelILBitmapMapView(bitmap) != 0) return {};
  std::vector<uint8_t> out;
  BITMAPINFOHEADER* info = nullptr;
  uint8_t* bits = nullptr;
  if (ZelILGetBitmapInfo(bitmap, &info, &bits) == 0 && info && bits && info->biWidth > 0 && info->biHeight != 0) {
    BITMAPINFOHEADER h = *info;
    // A negative height marks a top-down bitmap. The copied header keeps the sign; only the size
    // calculation needs the positive row count.
    const int32_t rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const int32_t size = ZelBmpGetAllLineSize(h.biBitCount, h.biWidth, rows);
    const bool paletted = h.biBitCount < 16;
    // At 8 bits this gives 256 entries, so the pixels start at 40 + 1024 = 1064; at 24 bits one
    // entry, so they start at 44.
    const size_t colours = paletted ? size_t(1) << h.biBitCount : 1;
    h.biSize = sizeof h;
    h.biSizeImage = uint32_t(size);
    // Below 16 bits, 0 tells a reader that the table has its full length for the bit depth.
    h.biClrUsed = paletted ? 0 : 1;
    h.biClrImportant = 0;
    const size_t offset = sizeof h + colours * sizeof(RGBQUAD);
    if (size > 0) {
      // The zero fill supplies the single blank entry at 16 bits and more, and the palette entries
      // the library does not deliver.
      out.assign(offset + size_t(size), 0);
      std::memcpy(out.data(), &h, sizeof h);
      if (paletted) {
        std::vector<RGBQUAD> table(colours);
        uint32_t count = 0;
        if (ZelILGetBitmapColorInfo(bitmap, &count, table.data()) == 0)
          std::memcpy(out.data() + sizeof h, table.data(), std::min<size_t>(count, colours) * sizeof(RGBQUAD));
      }
      std::memcpy(out.data() + offset, bits, size_t(size));
    }
  }
  // Must follow the copying, since `bits` points into the view.
  if (!mapped) ZelILBitmapUnMapView(bitmap);
  return out;
}

std::vector<uint8_t> PageDib(ZelImgHandle* image, uint32_t page) {
  ZelPageImg* p = nullptr;
  ZelBmpHandle* bitmap = nullptr;
  if (!image || ZelILGetPageImg(image, int32_t(page), &p, nullptr) != 0 || !p ||
      ZelILGetBitmapHandle(p, &bitmap, nullptr) != 0)
    return {};
  std::vector<uint8_t> dib = PackedDib(bitmap);
  // The DIB is a copy of its own, so the handle can be deleted and the page unmapped before it is
  // returned.
  ZelILDeleteBitmapHandle(bitmap);
  ZelILUnmapPageImage(image, int32_t(page));
  return dib;
}

std::vector<uint8_t> ThumbnailDib(ZelImgHandle* image, uint32_t page, ThumbSize size, ThumbSize usual) {
  ZelPageImg* p = nullptr;
  ZelBmpHandle* bitmap = nullptr;
  if (!image || ZelILGetPageImg(image, int32_t(page), &p, nullptr) != 0 || !p) return {};
  // The size call takes no document or page, so it changes a setting shared with other thumbnail
  // users. It is put back before r is checked, so a failure restores it too.
  ZelILSetThumbSize(size.width, size.height);
  const int32_t r = ZelILGetThumbBitmapHandle(p, &bitmap, nullptr, nullptr, nullptr);
  ZelILSetThumbSize(usual.width, usual.height);
  if (r != 0) return {};
  std::vector<uint8_t> dib = PackedDib(bitmap);
  ZelILDeleteBitmapHandle(bitmap);
  return dib;
}

}  // namespace zelmain
