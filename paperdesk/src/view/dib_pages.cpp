// Page images of packed DIBs.
#include "dib_pages.h"

#include <plat/bytes.h>

#include <cmath>
#include <cstring>

namespace paperdesk {

namespace {

using plat::bytes::le16;
using plat::bytes::le32;
int32_t i32(const uint8_t* p) { return int32_t(le32(p)); }

// Returning false lets a check record its reason and leave in one statement; `why` may be null.
bool fault(std::string* why, const char* what) {
  if (why) *why = what;
  return false;
}

constexpr uint32_t kRgb = 0, kBitFields = 3;

// One channel of a 16- or 32-bit pixel through its mask, scaled to 8 bits.
uint8_t channel(uint32_t pixel, uint32_t mask) {
  // A zero mask has no lowest set bit, so the search below would not end properly.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const uint32_t top = mask >> shift;
  // Scales by the mask's largest value: for pixel 0x4000 and mask 0x7C00 the shift is 10, and 16 *
  // 255 / 31 gives 131. The product is 64-bit because a mask may be up to 32 bits wide.
  return uint8_t(uint64_t((pixel & mask) >> shift) * 255 / top);
}

// `table` and `pixels` point into the caller's block, so a Dib is usable only as long as that
// block. `rows` is the height without its sign, which `topDown` keeps.
struct Dib {
  uint32_t headerSize = 0, compression = 0, colours = 0;
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  int32_t xPels = 0, yPels = 0;
  uint32_t masks[3] = {};
  const uint8_t* table = nullptr;
  const uint8_t* pixels = nullptr;
  uint64_t stride = 0;
  uint32_t rows = 0;
  bool topDown = false;
};

bool parse(const uint8_t* p, size_t size, Dib& d, std::string* why) {
  if (!p || size < 40) return fault(why, "shorter than a bitmap header");
  d.headerSize = le32(p);
  if (d.headerSize < 40 || d.headerSize > size) return fault(why, "header size outside the block");
  d.width = i32(p + 4);
  d.height = i32(p + 8);
  d.bits = le16(p + 14);
  d.compression = le32(p + 16);
  d.xPels = i32(p + 24);
  d.yPels = i32(p + 28);
  const uint32_t used = le32(p + 32);
  if (d.width <= 0 || d.height == 0 || d.height == INT32_MIN) return fault(why, "no pixels");
  d.topDown = d.height < 0;
  // Widened before the sign is changed, so the negation is done in 64 bits.
  d.rows = uint32_t(d.topDown ? -int64_t(d.height) : d.height);
  uint64_t offset = d.headerSize;
  switch (d.bits) {
    case 1:
    case 4:
    case 8:
      if (d.compression != kRgb) return fault(why, "compressed bits");
      // A count of 0 stands for the full table, 16 entries at 4 bits. The limit below also bounds
      // the palette copy in pageImageFromDib to 256 entries.
      d.colours = used ? used : 1u << d.bits;
      if (d.colours > (1u << d.bits)) return fault(why, "colour table larger than its depth");
      break;
    case 24:
      if (d.compression != kRgb) return fault(why, "compressed bits");
      break;
    case 16:
    case 32:
      if (d.compression == kBitFields) {
        // The masks follow a plain header; later headers hold them.
        if (d.headerSize == 40) {
          if (offset + 12 > size) return fault(why, "masks outside the block");
          offset += 12;
        }
        for (int i = 0; i < 3; ++i) d.masks[i] = le32(p + 40 + 4 * i);
      } else if (d.compression == kRgb) {
        // Without masks of its own, a 16-bit pixel has five bits a channel and a 32-bit pixel has
        // eight, red highest in both.
        d.masks[0] = d.bits == 16 ? 0x7C00 : 0xFF0000;
        d.masks[1] = d.bits == 16 ? 0x03E0 : 0x00FF00;
        d.masks[2] = d.bits == 16 ? 0x001F : 0x0000FF;
      } else {
        return fault(why, "compressed bits");
      }
      break;
    default: return fault(why, "bit count not 1, 4, 8, 16, 24 or 32");
  }
  // A table beyond the palette (allowed for the deeper DIBs) is stepped over.
  const uint64_t tableEntries = d.bits <= 8 ? d.colours : used;
  d.table = p + offset;
  offset += 4 * tableEntries;
  // Lines are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, and (240 + 31) / 32 * 4 gives
  // 32 bytes.
  d.stride = (uint64_t(uint32_t(d.width)) * d.bits + 31) / 32 * 4;
  // The offset is tested first, since size - offset would wrap if it lay beyond the end.
  if (offset > size || d.stride * d.rows > size - offset) return fault(why, "bits outside the block");
  d.pixels = p + offset;
  return true;
}

}  // namespace

uint32_t dotsPerInch(int32_t pixelsPerMetre) {
  // Fewer than 20 pixels a metre would round to no resolution at all.
  const uint32_t dpi = pixelsPerMetre < 1 ? 0 : uint32_t(std::floor(double(pixelsPerMetre) / 100.0 * 2.54 + 0.5));
  return dpi ? dpi : 72;
}

// The result is a new block from iiGlobalAlloc that the caller owns; the DIB is only read. Null
// means failure, with the reason in `why` if given.
II_PGIMGINFO* pageImageFromDib(const uint8_t* p, size_t size, std::string* why) {
  Dib d;
  if (!parse(p, size, d, why)) return nullptr;
  const bool converted = d.bits == 16 || d.bits == 32;
  const uint32_t bpp = converted ? 24 : d.bits;
  // For depths that are kept, this equals the stride parse worked out, which lets whole lines be
  // copied below. For 16 and 32 bits it is the length of the 24-bit line instead.
  const uint64_t lineBytes = (uint64_t(uint32_t(d.width)) * bpp + 31) / 32 * 4;
  const uint64_t imageBytes = lineBytes * d.rows;
  // The page's size fields are 32-bit, so a larger image is refused before the casts can cut it
  // short.
  if (imageBytes > UINT32_MAX - II_PGIMGINFO_SIZE) {
    fault(why, "too large");
    return nullptr;
  }
  auto* page = static_cast<II_PGIMGINFO*>(iiGlobalAlloc(II_PGIMGINFO_BLOCK(imageBytes)));
  if (!page) {
    fault(why, "no memory");
    return nullptr;
  }
  page->dwSize = uint32_t(II_PGIMGINFO_BLOCK(imageBytes));
  page->dwBpp = bpp;
  page->dwXRes = dotsPerInch(d.xPels);
  page->dwYRes = dotsPerInch(d.yPels);
  page->dwNumHPxl = uint32_t(d.width);
  page->dwNumVPxl = d.rows;
  page->dwChannelOrder = 1;
  page->dwBottomUp = 1;
  page->dwImgSize = uint32_t(imageBytes);
  page->dwLineBytes = uint32_t(lineBytes);
  page->dwNumLines = d.rows;
  if (bpp <= 8) {
    // The table's entries are blue, green, red and a reserved byte.
    bool colour = false;
    // One entry with unequal channels is enough to count as colour. An 8-bit page then gets type
    // 5, an all-grey one type 2; a 1-bit page gets 0 either way.
    for (uint32_t i = 0; i < d.colours; ++i) {
      const uint8_t* e = d.table + 4 * i;
      page->byPalette[3 * i] = e[2];
      page->byPalette[3 * i + 1] = e[1];
      page->byPalette[3 * i + 2] = e[0];
      colour = colour || e[0] != e[1] || e[1] != e[2];
    }
    page->wNumColors = uint16_t(1u << bpp);
    page->dwImgType = bpp == 1 ? 0 : bpp == 4 ? (colour ? 4 : 1) : (colour ? 5 : 2);
  } else {
    page->dwImgType = 6;
  }
  uint8_t* out = iiPageBits(page);
  for (uint32_t r = 0; r < d.rows; ++r) {
    // Stored bottom-up: the first line of the page's bits is the bottom line.
    const uint8_t* src = d.pixels + d.stride * (d.topDown ? d.rows - 1 - r : r);
    uint8_t* dst = out + lineBytes * r;
    if (!converted) {
      std::memcpy(dst, src, size_t(lineBytes));
      continue;
    }
    for (uint32_t x = 0; x < uint32_t(d.width); ++x) {
      const uint32_t pixel = d.bits == 16 ? le16(src + 2 * size_t(x)) : le32(src + 4 * size_t(x));
      // Blue goes first to match the channel order of 1 set above, hence the masks are taken from
      // last to first.
      dst[3 * size_t(x)] = channel(pixel, d.masks[2]);      // blue
      dst[3 * size_t(x) + 1] = channel(pixel, d.masks[1]);  // green
      dst[3 * size_t(x) + 2] = channel(pixel, d.masks[0]);  // red
    }
  }
  return page;
}

}  // namespace paperdesk
