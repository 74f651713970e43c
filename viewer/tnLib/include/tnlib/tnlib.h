#pragma once
// tnLib: black-and-white pages reduced for display, as 16-level grey
// reduced by a whole factor or as black and white resampled to a size, and
// quarter turns of black-and-white images.  Images are TNBITMAP records over
// the caller's memory; the library allocates no image memory.  README.md
// says what every entry accepts.
#include <cstddef>
#include <cstdint>

#define TN_ENTRY extern "C" __attribute__((visibility("default")))

// An image in memory: seven words, the last a pointer to the first byte of
// line 0 (the line first in memory, whichever way up the caller keeps it).
struct TNBITMAP {
  uint32_t reserved0;     // 0
  uint32_t width;         // pixels
  uint32_t height;        // lines
  uint32_t bytesPerLine;  // distance of one line to the next
  uint32_t lines;         // the height again
  uint32_t reserved5;     // 0
  uint8_t* bits;
};
static_assert(offsetof(TNBITMAP, bytesPerLine) == 12 && offsetof(TNBITMAP, bits) == 24, "TNBITMAP layout");

// Modes of TnZoomImg*: black and white resampled to the destination's size
// (factor 100), and black and white to 16-level grey reduced by the factor.
inline constexpr int32_t TN_ZOOM_BW = 1;
inline constexpr int32_t TN_ZOOM_GRAY16 = 3;
inline constexpr int32_t TN_ZOOM_BW_FACTOR = 100;

// Results are 1 on success and 0 when the entry refuses.  Memory to memory;
// the forms with a file on either side keep no files and refuse.
TN_ENTRY int32_t TnZoomImgMM(const TNBITMAP* source, TNBITMAP* destination, int32_t mode, int32_t factor);
TN_ENTRY int32_t TnZoomImgMF(const TNBITMAP* source, const char* destination, int32_t mode, int32_t factor);
TN_ENTRY int32_t TnZoomImgFM(const char* source, TNBITMAP* destination, int32_t mode, int32_t factor);
TN_ENTRY int32_t TnZoomImgFF(const char* source, const char* destination, int32_t mode, int32_t factor);
// Turn 1 a quarter turn clockwise (line 0 taken as the top), 2 a half turn,
// 3 a quarter turn counter-clockwise.
TN_ENTRY int32_t TnRotImgMM(const TNBITMAP* source, TNBITMAP* destination, int32_t turn);
TN_ENTRY int32_t TnRotImgMF(const TNBITMAP* source, const char* destination, int32_t turn);
TN_ENTRY int32_t TnRotImgFM(const char* source, TNBITMAP* destination, int32_t turn);
TN_ENTRY int32_t TnRotImgFF(const char* source, const char* destination, int32_t turn);

// Run-length images and bitmap files: not kept by this library; every one
// refuses (the handles they give are 0).
TN_ENTRY int32_t TnRl2BmpMM(const void* runs, TNBITMAP* destination);
TN_ENTRY int32_t TnRl2BmpMF(const void* runs, const char* destination);
TN_ENTRY int32_t TnRl2BmpFM(const char* source, TNBITMAP* destination);
TN_ENTRY int32_t TnRl2BmpFF(const char* source, const char* destination);
TN_ENTRY int32_t TnBm_open(const char* path, int32_t mode);
TN_ENTRY int32_t TnBm_close(int32_t file);
TN_ENTRY int32_t TnBm_read(int32_t file, TNBITMAP* image);
TN_ENTRY int32_t TnBm_hread(int32_t file, TNBITMAP* head);
TN_ENTRY int32_t TnBm_write(int32_t file, const TNBITMAP* image);
TN_ENTRY int32_t TnRl_open(const char* path, int32_t mode);
TN_ENTRY int32_t TnRl_close(int32_t file);
TN_ENTRY int32_t TnRl_hread(int32_t file, void* head);
