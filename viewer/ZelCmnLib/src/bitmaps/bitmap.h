#pragma once
// The bitmap handle's insides, for the library's own code: the record as
// stamp files carry it, with the header block, the pixels and the mapped
// view kept beside it.
#include <plat/file.h>
#include <zelcmn/bitmap.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

struct ZelBmpHandle {
  ZelBmpRecord record{};
  // BITMAPINFOHEADER and 2^n colour entries below 16 bits, else the header
  // and one spare word: a zeroed global memory block.
  uint8_t* header = nullptr;
  // The pixels: the view of the temporary file (kind 1, null while not
  // mapped) or a global memory block (kind 0).
  uint8_t* bits = nullptr;
  plat::file::Mapping view;
};

namespace zel::bmp {

inline BITMAPINFOHEADER* infoOf(ZelBmpHandle* h) { return reinterpret_cast<BITMAPINFOHEADER*>(h->header); }
inline RGBQUAD* tableOf(ZelBmpHandle* h) { return reinterpret_cast<RGBQUAD*>(h->header + sizeof(BITMAPINFOHEADER)); }

// Entries of the colour table a header block of `bitCount` holds, and the
// block's size.
uint32_t tableEntries(int32_t bitCount);
size_t headerBytes(int32_t bitCount);

// Bit counts a handle holds: those whose padded row is never shorter than
// the pixels need.
bool heldBitCount(int32_t bitCount);

// The depth class of an ImgType and of a bit count (1, 4, 8 or 24):
// a handle's type and header agree when both classes are equal.
int32_t typeDepth(int32_t imgType);
int32_t bitCountDepth(int32_t bitCount);

// Resolutions and the header's pels per metre.
int32_t pelsPerMetre(int32_t dpi);
int32_t dpiOfPels(int32_t pelsPerMetre);

// ZelBmpCreateHandle; `topDown` takes the given rows from the top.
int32_t create(ZelBmpHandle** out, std::string_view title, int32_t imgType, int32_t width, int32_t height,
               int32_t bitCount, uint32_t colorCount, const RGBQUAD* colors, int32_t xDpi, int32_t yDpi,
               uint32_t dataSize, const void* data, bool topDown = false);

// Frees a handle that holds global memory or nothing else yet.
void freeHandle(ZelBmpHandle* h);

// A title cut to the record's field at a character boundary.
void setTitle(ZelBmpRecord& r, std::string_view title);

}  // namespace zel::bmp
