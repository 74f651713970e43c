#pragma once
// The bitmaps the command protocol hands out: packed DIBs of a page at
// full size or as a thumbnail.  Below 16 bits per pixel the header is
// followed by the whole colour table; at 16 bits and more by one zero
// colour entry that the header declares (biClrUsed 1), so the pixels start
// 44 bytes in both for the viewer library's page-list window and for any
// standard reader of a packed DIB.
#include <cstdint>
#include <vector>

struct ZelBmpHandle;
struct ZelImgHandle;

namespace zelmain {

// Empty when the bitmap cannot be read.
std::vector<uint8_t> PackedDib(ZelBmpHandle* bitmap);
// Page n of the document at full size, or as a thumbnail of a size (the
// library's thumbnail size is put back to `usual` after).
struct ThumbSize {
  int32_t width = 0, height = 0;
};
std::vector<uint8_t> PageDib(ZelImgHandle* image, uint32_t page);
std::vector<uint8_t> ThumbnailDib(ZelImgHandle* image, uint32_t page, ThumbSize size, ThumbSize usual);

}  // namespace zelmain
