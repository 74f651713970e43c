/*
 * Runs the image operations of the bound correction library on page blocks, giving a new block, a
 * DIB, a thumbnail or a measured angle and leaving the source unchanged. Conversions, filters,
 * turns and resampling go through intoNew, which builds a second block and lets a step write from
 * one to the other; tone and colour corrections go through correctCopy, which copies the area and
 * changes the copy. In both, the library functions are fetched first, and a block whose step
 * failed is released, not handed out. The records passed to the library point straight into the
 * blocks' memory, so the blocks must stay mapped during a call.
 */
#include "corrections/pg_correction.h"

#include <scribe/records.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstring>

#include "document/block_view.h"
#include "base/gen.h"
#include "corrections/ic_ops.h"
#include "bitmaps/img_type_colours.h"
#include "document/pgmem.h"

namespace zel {
namespace {

using ic::Area;

// The largest display image handed out.
constexpr uint64_t kMostDibBytes = uint64_t(1) << 30;

using pgmem::BlockView;

// Describes part of an image without moving the pointer: lpBits is the start of the whole image,
// and the corner travels in dwX and dwY. The pixels are found at a fixed distance behind the
// head's own address, so h must be the head inside its block and never a copy.
IC_MEMINFO areaOf(const II_PGIMGINFO& h, const Area& a) {
  IC_MEMINFO m{};
  m.wImgType = uint16_t(h.dwImgType);
  m.wBGROrder = int16_t(h.dwChannelOrder);
  m.wBottomUp = int16_t(h.dwBottomUp);
  m.dwX = a.x;
  m.dwY = a.y;
  m.dwWidth = a.width;
  m.dwHeight = a.height;
  // One record type serves for sources and destinations, hence the cast; a step must write only
  // through the record given to it as destination.
  m.lpBits = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(&h) + II_PGIMGINFO_BITS);
  m.dwBytesPerLine = h.dwLineBytes;
  m.dwLines = h.dwNumLines;
  return m;
}

Area wholeOf(const II_PGIMGINFO& h) { return {0, 0, h.dwNumHPxl, h.dwNumVPxl}; }

IC_PALINFO paletteOf(const II_PGIMGINFO& h) {
  IC_PALINFO p;
  std::memset(&p, 0, sizeof p);
  p.wImgType = uint16_t(h.dwImgType);
  // The count is limited to 256 before it sizes the copy. Entries are three bytes each, so 16
  // colours copy 48 bytes and the rest stays zero.
  p.wColors = std::min<uint16_t>(h.wNumColors, 256);
  std::memcpy(p.aEntry, h.byPalette, 3 * size_t(p.wColors));
  return p;
}

// The mapped source and its checked head.
struct Source {
  // Opening is separate from construction so that it can return a code. Until open has returned 0,
  // head is null and must not be used; afterwards it points into the mapped block, so the object
  // has to outlive every record made from it.
  explicit Source(II_MEMBLK& b) : view(b), block(b) {}
  int32_t open() {
    // Mapping comes first, since the head is read from the mapped memory.
    if (int32_t r = view.map()) return r;
    head = pgmem::pageHead(block);
    return head ? 0 : ZEL_FLIB_NO_DATA;
  }
  BlockView view;
  II_MEMBLK& block;
  const II_PGIMGINFO* head = nullptr;
};

// The new block of an operation.
struct Target {
  int32_t type = -1;               // a conversion's target; -1 keeps the source's
  // Taken before the swap, so these are the sizes as they lie in the source.
  uint32_t width = 0, height = 0;  // 0: the area's
  bool swap = false;               // quarter turns
  // Null writes the whole new block.
  const int32_t* destination = nullptr;  // the area written, inside the new block
  // Has no effect without a table; above 256, only 256 entries are taken.
  uint32_t colorCount = 0;               // caller's first palette entries
  const RGBQUAD* table = nullptr;
};

// Makes the new block from the adjusted head, calls the step from the
// source area into it and hands it out only when all went well.
int32_t intoNew(II_MEMBLK* sourceBlock, II_MEMBLK* out, const int32_t* rect, const Target& t, const ic::Step& step,
                IcProgressProc progress, int32_t emptyCode) {
  int32_t r = 0;
  // bound puts the reason into r when it gives null. From here until the new block exists, a
  // failure returns without writing to out; a failure after that zeroes it.
  const ZelRetouchProcs* p = ic::bound(r);
  if (!p) return r;
  if (!sourceBlock || !out) return ZEL_FLIB_NO_DATA;
  Source s(*sourceBlock);
  if ((r = s.open())) return r;
  Area from;
  // Nothing of the rectangle lies inside the image: the operation's own code tells the caller
  // which one was refused.
  if (!ic::clip(rect, s.head->dwNumHPxl, s.head->dwNumVPxl, from)) return emptyCode;
  II_PGIMGINFO head;
  // Starting from a copy of the source's head carries over whatever is not changed below, such as
  // resolution and palette, without touching the source.
  std::memcpy(&head, s.head, II_PGIMGINFO_SIZE);
  if (t.type >= 0 && (r = ZelFLib5ConvertImgTypePgImgInfo(&head, t.type))) return r;
  head.dwNumHPxl = t.width ? t.width : from.width;
  head.dwNumVPxl = t.height ? t.height : from.height;
  // Resolutions change places along with the sides, or the print size would be wrong: 2480 by 3508
  // pixels at 300 by 600 dpi become 3508 by 2480 at 600 by 300.
  if (t.swap) {
    std::swap(head.dwNumHPxl, head.dwNumVPxl);
    std::swap(head.dwXRes, head.dwYRes);
  }
  // Written after the type conversion, so the caller's colours have the last word. Entries past
  // the count keep what the head held.
  if (t.table) {
    for (uint32_t i = 0; i < std::min(t.colorCount, 256u); ++i) {
      head.byPalette[i * 3] = t.table[i].rgbRed;
      head.byPalette[i * 3 + 1] = t.table[i].rgbGreen;
      head.byPalette[i * 3 + 2] = t.table[i].rgbBlue;
    }
  }
  II_MEMBLK made{};
  if ((r = pgmem::createPageIndirect(made, head, nullptr, true, ""))) return r;
  // The new block's own head is read back because areaOf finds the pixels behind the address it is
  // given; the local head has none behind it.
  const II_PGIMGINFO* madeHead = pgmem::pageHead(made);
  Area to = madeHead ? wholeOf(*madeHead) : Area{};
  if (!madeHead) r = ZEL_ILIB_NOT_MAPPED;
  else if (t.destination && !ic::clip(t.destination, madeHead->dwNumHPxl, madeHead->dwNumVPxl, to)) r = emptyCode;
  if (!r) {
    IC_MEMINFO source = areaOf(*s.head, from), destination = areaOf(*madeHead, to);
    // The palette is the source's, since the step needs it to read the source pixels.
    r = step(*p, source, destination, paletteOf(*s.head), progress);
  }
  if (r) {
    pgmem::release(made);
    std::memset(out, 0, sizeof *out);
    return r;
  }
  *out = made;
  return 0;
}

// The code given here is returned when the rectangle leaves nothing to convert; the step's own
// failures return whatever the step gives.
int32_t convert(II_MEMBLK* source, II_MEMBLK* out, const int32_t* rect, const ic::Conversion& c,
                IcProgressProc progress, int32_t code) {
  Target t;
  t.type = c.target;
  return intoNew(source, out, rect, t, c.step, progress, code);
}

// Copies the area and corrects the copy in place.
int32_t correctCopy(II_MEMBLK* source, II_MEMBLK* out, const int32_t* rect, const ic::InPlace& apply,
                    IcProgressProc progress) {
  int32_t r = 0;
  // Asked before copying, so without the library no block is made at all.
  const ZelRetouchProcs* p = ic::bound(r);
  if (!p) return r;
  // The copy runs without progress, so the caller's callback hears only of the correction itself.
  if ((r = ZelILibPgMemCopyArea(source, out, rect, nullptr))) return r;
  const II_PGIMGINFO* head = pgmem::pageHead(*out);
  r = head ? 0 : ZEL_ILIB_NOT_MAPPED;
  if (!r) {
    // The copy holds just the rectangle, so the correction covers all of it and needs no offsets.
    IC_MEMINFO area = areaOf(*head, wholeOf(*head));
    r = apply(*p, area, progress);
  }
  if (r) pgmem::release(*out);
  return r;
}

// The display DIB of a block: `grey` gives 8-bit greys of a BW image.
int32_t toDib(II_MEMBLK* block, BITMAPINFOHEADER** info, void** bits, const int32_t* rect, int32_t mode,
              uint32_t width, uint32_t height, bool grey, IcProgressProc progress) {
  if (info) *info = nullptr;
  if (bits) *bits = nullptr;
  int32_t r = 0;
  const ZelRetouchProcs* p = ic::bound(r);
  if (!p) return r;
  if (!block || !info || !bits) return ZEL_FLIB_NO_DATA;
  Source s(*block);
  if ((r = s.open())) return r;
  Area from;
  if (!ic::clip(rect, s.head->dwNumHPxl, s.head->dwNumVPxl, from)) return ZEL_ILIB_RESAMPLE;
  // Each axis falls back separately to the size of the area, so giving one size alone stretches
  // the image.
  if (!width) width = from.width;
  if (!height) height = from.height;
  uint32_t bitCount = grey ? 8 : s.head->dwBpp;
  // The product is formed in 64 bits, so a huge request is refused and does not wrap. 40000 by
  // 40000 pixels at 24 bits need 120000 * 40000 = 4800000000 bytes; in 32 bits this would come out
  // as 505032704 and pass the limit.
  uint64_t row = gen::rowBytes(int32_t(bitCount), width), bytes = row * height;
  if (!row || bytes > kMostDibBytes) return ZEL_ILIB_NO_MEMORY;
  IC_PALINFO greys;
  std::memset(&greys, 0, sizeof greys);
  // The type goes in as the question: the library fills in the palette that belongs to its 256
  // greys.
  greys.wImgType = IC_GRAY256;
  if (grey && p->icGetColorPalette(&greys) != IC_OK) return ZEL_ILIB_NO_PALETTE;
  BITMAPINFOHEADER* header = grey ? newDibHeader(width, height, 8, int32_t(s.head->dwXRes), int32_t(s.head->dwYRes),
                                                 greys.wColors, &greys.aEntry[0].red)
                                  : newDibHeader(width, height, bitCount, int32_t(s.head->dwXRes),
                                                 int32_t(s.head->dwYRes), s.head->wNumColors, s.head->byPalette);
  auto* pixels = static_cast<uint8_t*>(iiGlobalAlloc(bytes));
  // Judged together, so that the allocation that worked is freed when the other did not.
  if (!header || !pixels) {
    iiGlobalFree(header);
    iiGlobalFree(pixels);
    return ZEL_ILIB_NO_MEMORY;
  }
  // Bytes that the resampling leaves alone hold 0xFF and not what the allocation contained.
  if (!grey) std::memset(pixels, 0xFF, bytes);
  IC_MEMINFO source = areaOf(*s.head, from);
  // The DIB's own layout: rows bottom-up, pixels blue, green, red.
  IC_MEMINFO destination{};
  destination.wImgType = grey ? uint16_t(IC_GRAY256) : uint16_t(s.head->dwImgType);
  destination.wBGROrder = 1;
  destination.wBottomUp = 1;
  // The corner stays 0,0 from the initialisation: the DIB holds the area alone, while the source
  // record keeps its offset in the page.
  destination.dwWidth = width;
  destination.dwHeight = destination.dwLines = height;
  destination.lpBits = pixels;
  destination.dwBytesPerLine = uint32_t(row);
  uint8_t done = 0;
  if (grey) {
    // The source palette goes along because it says which colour each of the two bit values stands
    // for. This call scales as well, and mode plays no part in it.
    IC_PALINFO palette = paletteOf(*s.head);
    done = p->icResolutionAndImageTypeConvertToGrayscaleFromBW(&palette, &source, &destination, progress);
  } else {
    // At equal size there is nothing to interpolate, so the plain mode 0 replaces the caller's: a
    // 300 by 200 area asked for at 300 by 200 uses 0, at 300 by 201 the given mode.
    if (width == from.width && height == from.height) mode = 0;
    done = p->icResolutionConvert(mode, &source, &destination, progress);
  }
  // The caller's pointers are still null from the start of the function, so only the two
  // allocations need undoing.
  if (done != IC_OK) {
    iiGlobalFree(header);
    iiGlobalFree(pixels);
    return ZEL_ILIB_RESAMPLE;
  }
  *info = header;
  *bits = pixels;
  // Both now belong to the caller. They are two separate allocations, not one packed DIB, so each
  // has to be freed.
  return 0;
}

}  // namespace

// The record points into the memory behind head and is good only while that block stays in place;
// a copied head would give a wrong pixel address.
IC_MEMINFO pageImageOf(const II_PGIMGINFO& head) { return areaOf(head, wholeOf(head)); }
IC_PALINFO pagePaletteOf(const II_PGIMGINFO& head) { return paletteOf(head); }

// The palette comes in as red, green, blue bytes and is read only below 16 bits per pixel. The
// size field has 32 bits, so callers must limit the image first, as toDib does. Null means that
// the memory ran out; otherwise the caller owns the header.
BITMAPINFOHEADER* newDibHeader(uint32_t width, uint32_t height, uint32_t bitCount, int32_t xres, int32_t yres,
                               uint32_t colours, const uint8_t* rgbPalette) {
  // 1 bit gives 2 entries, 4 bits 16 and 8 bits 256. With the 40-byte header, an 8-bit image takes
  // 40 + 4 * 256 = 1064 bytes.
  uint32_t entries = bitCount < 16 ? 1u << bitCount : 1;  // one spare entry from 16 bits on
  auto* info = static_cast<BITMAPINFOHEADER*>(iiGlobalAlloc(sizeof(BITMAPINFOHEADER) + 4ull * entries));
  if (!info) return nullptr;
  info->biSize = sizeof(BITMAPINFOHEADER);
  info->biWidth = int32_t(width);
  // A positive height means rows stored bottom-up, which toDib matches with wBottomUp = 1.
  info->biHeight = int32_t(height);
  info->biPlanes = 1;
  info->biBitCount = uint16_t(bitCount);
  info->biSizeImage = uint32_t(gen::rowBytes(int32_t(bitCount), width) * height);
  // Dots per inch to dots per metre, rounded: 300 / 2.54 * 100 is 11811.02, plus 0.5 and cut gives
  // 11811.
  info->biXPelsPerMeter = int32_t(xres / 2.54 * 100 + 0.5);
  info->biYPelsPerMeter = int32_t(yres / 2.54 * 100 + 0.5);
  if (bitCount < 16) {
    auto* table = reinterpret_cast<RGBQUAD*>(info + 1);
    // The smaller count bounds the loop, so a palette that claims more colours than the depth
    // allows cannot run past the table. RGBQUAD begins with blue, hence the reversed indices.
    for (uint32_t i = 0; i < std::min(colours, entries); ++i)
      table[i] = {rgbPalette[i * 3 + 2], rgbPalette[i * 3 + 1], rgbPalette[i * 3], 0};
  }
  return info;
}

// --- Conversions ---------------------------------------------------------------------

int32_t ZelILibPgMemConvertToBW(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect, int32_t level,
                                int32_t scale, IcProgressProc progress) {
  // Level and scale are bound into the conversion, which carries both the target type and the
  // step; the functions below differ only in the conversion and the code for an empty area.
  return convert(source, out, rect, ic::toBW(level, scale), progress, ZEL_ILIB_TO_BW);
}
int32_t ZelILibPgMemConvertToBWDith(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    int32_t matrixKind, IcProgressProc progress) {
  return convert(source, out, rect, ic::toBWDither(matrixKind), progress, ZEL_ILIB_TO_BW_DITHER);
}
int32_t ZelILibPgMemConvertToBWErrDith(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                       int16_t random, IcProgressProc progress) {
  return convert(source, out, rect, ic::toBWDiffusion(random), progress, ZEL_ILIB_TO_BW_DIFFUSION);
}
int32_t ZelILibPgMemConvertTo16Gray(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    IcProgressProc progress) {
  return convert(source, out, rect, ic::to16Gray(), progress, ZEL_ILIB_TO_GRAY16);
}
int32_t ZelILibPgMemConvertTo256Gray(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                     uint32_t channel, IcProgressProc progress) {
  return convert(source, out, rect, ic::to256Gray(channel), progress, ZEL_ILIB_TO_GRAY256);
}
int32_t ZelILibPgMemConvertTo256GrayFromBW(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                           uint32_t window, IcProgressProc progress) {
  // Shares its empty-area code with the other two conversions to 256 greys, so the code alone does
  // not tell which one was called.
  return convert(source, out, rect, ic::to256GrayFromBW(window), progress, ZEL_ILIB_TO_GRAY256);
}
int32_t ZelILibPgMemConvertToGray(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                  IcProgressProc progress) {
  return convert(source, out, rect, ic::toGray(), progress, ZEL_ILIB_TO_GRAY256);
}
int32_t ZelILibPgMemConvertTo8RGB(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect, int32_t level,
                                  int32_t scale, IcProgressProc progress) {
  return convert(source, out, rect, ic::to8RGB(level, scale), progress, ZEL_ILIB_TO_RGB8);
}
int32_t ZelILibPgMemConvertTo8RGBDith(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                      int32_t matrixKind, IcProgressProc progress) {
  return convert(source, out, rect, ic::to8RGBDither(matrixKind), progress, ZEL_ILIB_TO_RGB8_DITHER);
}
int32_t ZelILibPgMemConvertTo8RGBErrDith(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                         int16_t random, IcProgressProc progress) {
  return convert(source, out, rect, ic::to8RGBDiffusion(random), progress, ZEL_ILIB_TO_RGB8_DIFFUSION);
}
int32_t ZelILibPgMemConvertTo16RGB(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                   IcProgressProc progress) {
  return convert(source, out, rect, ic::to16RGB(), progress, ZEL_ILIB_TO_RGB16);
}
int32_t ZelILibPgMemConvertTo256RGB(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    IcProgressProc progress) {
  return convert(source, out, rect, ic::to256RGB(), progress, ZEL_ILIB_TO_RGB256);
}
int32_t ZelILibPgMemConvertTo256RGBEx(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                      uint32_t colorCount, const RGBQUAD* table, IcProgressProc progress) {
  ic::Conversion c = ic::to256RGB();
  // Built by hand because convert sets the type alone and has no place for the caller's table. A
  // null table leaves the colours of the type conversion.
  Target t;
  t.type = c.target;
  t.colorCount = colorCount;
  t.table = table;
  return intoNew(source, out, rect, t, c.step, progress, ZEL_ILIB_TO_RGB256);
}
int32_t ZelILibPgMemConvertTo16MRGB(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    IcProgressProc progress) {
  return convert(source, out, rect, ic::to16MRGB(), progress, ZEL_ILIB_TO_RGB16M);
}

// --- Type-keeping operations ---------------------------------------------------------

int32_t ZelILibPgMemMTFCorrection(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect, int16_t mode,
                                  uint32_t strength, IcProgressProc progress) {
  // The default Target keeps type and area size. Source and result are separate blocks, unlike in
  // the tone corrections, which work in place.
  return intoNew(source, out, rect, Target{}, ic::mtf(mode, strength), progress, ZEL_ILIB_MTF);
}
int32_t ZelILibPgMemMedianFiltering(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    uint32_t parameter, IcProgressProc progress) {
  return intoNew(source, out, rect, Target{}, ic::median(parameter), progress, ZEL_ILIB_MEDIAN);
}
int32_t ZelILibPgMemRotationBySimpleAngle(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                          uint32_t turn, IcProgressProc progress) {
  Target t;
  // Only turns 1 and 3 exchange width and height; with any other value the sides stay as they are.
  t.swap = turn == 1 || turn == 3;
  return intoNew(source, out, rect, t, ic::quarterTurn(turn), progress, ZEL_ILIB_QUARTER_TURN);
}
int32_t ZelILibPgMemRotationByAngle(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, double angle,
                                    IcProgressProc progress) {
  // No rectangle and no new size: the result has the dimensions of the source at any angle.
  return intoNew(source, out, nullptr, Target{}, ic::rotate(angle), progress, ZEL_ILIB_ROTATE);
}
int32_t ZelILibPgMemCopyArea(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                             IcProgressProc progress) {
  if (!source || !out) return ZEL_FLIB_NO_DATA;
  Source s(*source);
  if (int32_t r = s.open()) return r;
  // A rectangle that holds the whole image copies as no rectangle does:
  // byte for byte, not pixel by pixel.
  Area from;
  // The rectangle is clipped before it is compared, so one that reaches beyond the image on all
  // sides counts as whole too. One that misses the image does not, and intoNew then refuses it.
  const bool whole = !rect || (ic::clip(rect, s.head->dwNumHPxl, s.head->dwNumVPxl, from) && from.x == 0 &&
                               from.y == 0 && from.width == s.head->dwNumHPxl && from.height == s.head->dwNumVPxl);
  if (!whole) return intoNew(source, out, rect, Target{}, ic::resample(0, ZEL_ILIB_COPY_AREA), progress, ZEL_ILIB_COPY_AREA);
  II_MEMBLK made{};
  // This path needs no library functions and does not call progress.
  if (int32_t r = pgmem::copyBlock(made, *source, false, true)) return r;
  *out = made;
  return 0;
}
int32_t ZelILibPgMemResolutionConvert(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, int32_t mode, uint32_t width,
                                      uint32_t height, IcProgressProc progress) {
  // Must be refused here, because Target reads 0 as the size of the area and would return an
  // unscaled image.
  if (!width || !height) return ZEL_ILIB_COPY_AREA;
  Target t;
  t.width = width;
  t.height = height;
  return intoNew(source, out, nullptr, t, ic::resample(mode, ZEL_ILIB_COPY_AREA), progress, ZEL_ILIB_COPY_AREA);
}
int32_t ZelILibPgMemCopyRectToRect(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, int32_t mode, uint32_t width,
                                   uint32_t height, const int32_t* sourceRect, const int32_t* destinationRect,
                                   IcProgressProc progress) {
  // A null destination would mean the whole new block to Target, so both rectangles are required
  // here.
  if (!sourceRect || !destinationRect || !width || !height) return ZEL_ILIB_COPY_AREA;
  Target t;
  t.width = width;
  t.height = height;
  t.destination = destinationRect;
  return intoNew(source, out, sourceRect, t, ic::resample(mode, ZEL_ILIB_COPY_AREA), progress, ZEL_ILIB_COPY_AREA);
}

// --- Tone and colour ------------------------------------------------------------------

int32_t ZelILibPgMemGammaCorrection(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    const IC_FRACTION* level1, const IC_FRACTION* level2, const IC_FRACTION* level3,
                                    const IC_FRACTION* level4, const IC_FRACTION* level5, IcProgressProc progress) {
  int32_t r = 0;
  const ZelRetouchProcs* p = ic::bound(r);
  if (!p) return r;
  const IC_FRACTION* const levels[5] = {level1, level2, level3, level4, level5};
  ic::InPlace apply;
  // Levels are turned into a correction before any copying, so a refusal returns with out
  // untouched.
  if ((r = ic::tone(*p, levels, false, apply))) return r;
  return correctCopy(source, out, rect, apply, progress);
}
int32_t ZelILibPgMemInvert(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                           IcProgressProc progress) {
  int32_t r = 0;
  const ZelRetouchProcs* p = ic::bound(r);
  if (!p) return r;
  ic::InPlace apply;
  // Inverting is a tone correction with fixed levels; the flag true sets it apart from the gamma
  // call.
  if ((r = ic::tone(*p, ic::kInvertLevels, true, apply))) return r;
  return correctCopy(source, out, rect, apply, progress);
}
int32_t ZelILibPgMemColorCorrection(ZelPgImgInfoMem* source, ZelPgImgInfoMem* out, const int32_t* rect,
                                    const IC_FRACTION* level1, const IC_FRACTION* level2, const IC_FRACTION* level3,
                                    IcProgressProc progress) {
  int32_t r = 0;
  const ZelRetouchProcs* p = ic::bound(r);
  if (!p) return r;
  const IC_FRACTION* const levels[3] = {level1, level2, level3};
  ic::InPlace apply;
  if ((r = ic::colour(*p, levels, apply))) return r;
  return correctCopy(source, out, rect, apply, progress);
}

// --- Measurements and products --------------------------------------------------------

int32_t ZelILibPgMemDetectionSlantAngle(ZelPgImgInfoMem* source, double* angle, IcProgressProc progress) {
  if (angle) *angle = 0;
  int32_t r = 0;
  const ZelRetouchProcs* p = ic::bound(r);
  if (!p) return r;
  if (!source) return ZEL_FLIB_NO_DATA;
  Source s(*source);
  if ((r = s.open())) return r;
  // Measured into a local, so after a failure the caller's angle is still the 0 set at the start.
  double measured = 0;
  if ((r = ic::skew(*p, areaOf(*s.head, wholeOf(*s.head)), paletteOf(*s.head), measured, progress))) return r;
  if (angle) *angle = measured;
  return 0;
}

int32_t ZelILibPgMemCreateThumb(ZelPgImgInfoMem* source, ZelThumbImgInfoMem* out, uint32_t maxWidth,
                                uint32_t maxHeight, IcProgressProc progress) {
  int32_t r = 0;
  const ZelRetouchProcs* p = ic::bound(r);
  if (!p) return r;
  if (!source || !out) return ZEL_FLIB_NO_DATA;
  Source s(*source);
  if ((r = s.open())) return r;
  const II_PGIMGINFO& h = *s.head;
  // Unequal resolutions: the page's proportions as printed.
  uint64_t w = h.dwNumHPxl, ht = h.dwNumVPxl, x = h.dwXRes, y = h.dwYRes;
  // The axis of the lower resolution is stretched, with a factor of ten and + 5 for rounding. 1700
  // by 1100 pixels at 200 by 100 dpi: (1100 * 200 * 10 / 100 + 5) / 10 = 2200, so the page counts
  // as 1700 by 2200. A resolution of 0 skips both lines and with them the division.
  if (x && y && x > y) ht = (ht * x * 10 / y + 5) / 10;
  if (x && y && y > x) w = (w * y * 10 / x + 5) / 10;
  uint32_t width = maxWidth, height = maxHeight;
  // The longer side takes its limit and the other follows from the proportions: 1700 by 2200 with
  // a height limit of 160 gives a width of 160 / 2200 * 1700 + 0.5, cut to 124.
  if (w > ht)
    height = uint32_t(double(maxWidth) / double(w) * double(ht) + 0.5);
  else
    width = uint32_t(double(maxHeight) / double(ht) * double(w) + 0.5);
  // A very long strip rounds to nothing on its short side: 10000 by 10 at a width of 160 gives a
  // height of 0, raised to 1.
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  ic::Thumb t;
  if ((r = ic::thumb(*p, areaOf(h, wholeOf(h)), width, height, t, progress))) return r;
  RGBQUAD table[256] = {};
  // The library may choose another type for the thumbnail. The page's palette fits only if the
  // type stayed the same; otherwise the colours belonging to the new type are used.
  if (t.area.wImgType == h.dwImgType) {
    for (int i = 0; i < 256; ++i) table[i] = {h.byPalette[i * 3 + 2], h.byPalette[i * 3 + 1], h.byPalette[i * 3], 0};
  } else {
    int32_t bits = 0;
    uint32_t count = 0;
    if ((r = imgTypeColours(t.area.wImgType, bits, count, table))) return r;
  }
  // The last two flags are the reverse of the library's fields: they are true when the order is
  // not blue first and the rows are not bottom-up.
  pgmem::Layout layout{t.area.wImgType, int32_t(width), int32_t(height), 0, 0, table, t.area.wBGROrder != 1,
                       t.area.wBottomUp != 1};
  II_MEMBLK made{};
  if ((r = pgmem::createThumb(made, layout, t.bits.data(), t.bits.size(), true, ""))) return r;
  *out = made;
  return 0;
}

int32_t ZelILibPgMemToDib(ZelPgImgInfoMem* source, BITMAPINFOHEADER** info, void** bits, const int32_t* rect,
                          int32_t mode, uint32_t width, uint32_t height, IcProgressProc progress) {
  return toDib(source, info, bits, rect, mode, width, height, false, progress);
}

int32_t ZelILibPgMemToGrayDib(ZelPgImgInfoMem* source, BITMAPINFOHEADER** info, void** bits, const int32_t* rect,
                              uint32_t width, uint32_t height, IcProgressProc progress) {
  // Mode is passed as 0 because the grey path does not use it.
  return toDib(source, info, bits, rect, 0, width, height, true, progress);
}

}  // namespace zel
