#pragma once
// Bitmap handles: a device-independent bitmap (header, colour table and
// pixels) with the viewer's description of it (title, ImgType, resolution,
// colour count).  The pixels of a handle made by the create operations live
// in a temporary file mapped only while used (memory kind 1); those of a
// handle read from a stamp file in a global memory block (kind 0).  The
// caller of a create owns the handle and frees it with ZelBmpDeleteHandle.
//
// A stamp file (ZelStampFile) is an uncompressed Windows BMP file followed
// by the handle's 564-byte record.
//
// Results are 0 or the ZEL_BMP_ codes of zelcmn/errors.h.  Checks run in
// the order handle (102), header (103), pixels (104); getters clear their
// outputs first, except ZelBmpGetBitmapInfo and ZelBmpGetColor.
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>

// The handle's record, byte for byte as a stamp file carries it after the
// bitmap.  Its two 32-bit pointer fields hold 0 (the header and the pixels
// are kept beside the record); the handle fields hold the HANDLEs of the
// temporary file and its mapping.
#pragma pack(push, 1)
struct ZelBmpRecord {
  char title[260];  // NUL-terminated, at most 259 bytes
  int32_t imgType;  // ImgType 0-6
  int32_t xDpi;
  int32_t yDpi;
  uint32_t colorCount;  // entries of the colour table in use
  uint32_t header;      // pointer field, 0
  uint32_t dataSize;    // bytes of pixel data
  uint32_t bits;        // pointer field, 0
  uint32_t file;        // memory kind 1: the temporary file
  uint32_t mapping;     // memory kind 1: its mapping
  char tempPath[264];   // memory kind 1: the temporary file's path
  int32_t memKind;      // 1 mapped temporary file, 0 global memory
};
#pragma pack(pop)
static_assert(sizeof(ZelBmpRecord) == 564, "ZelBmpRecord layout");
static_assert(offsetof(ZelBmpRecord, imgType) == 260 && offsetof(ZelBmpRecord, colorCount) == 272 &&
                  offsetof(ZelBmpRecord, dataSize) == 280 && offsetof(ZelBmpRecord, file) == 288 &&
                  offsetof(ZelBmpRecord, tempPath) == 296 && offsetof(ZelBmpRecord, memKind) == 560,
              "ZelBmpRecord layout");

inline constexpr int32_t ZEL_BMP_MEM_GLOBAL = 0;
inline constexpr int32_t ZEL_BMP_MEM_FILE = 1;

struct ZelBmpHandle;

// A handle whose pixels are a new mapped temporary file (mapped on return):
// `dataSize` 0 computes row size x height; without `data` every byte is
// 0xFF.  The colour count is cut to 2^bitCount (0 from 16 bits).  Widths
// and heights must be positive, bit counts 1 to 24 or 32; 109 otherwise.
NV_ENTRY int32_t ZelBmpCreateHandle(ZelBmpHandle** out, const char* title, int32_t imgType, int32_t width,
                                    int32_t height, int32_t bitCount, uint32_t colorCount, const RGBQUAD* colors,
                                    int32_t xDpi, int32_t yDpi, uint32_t dataSize, const void* data);
// The same with the bit count and colours of the image type, from the image
// correction library (1405 when it cannot give them).
NV_ENTRY int32_t ZelBmpCreateHandleEx(ZelBmpHandle** out, const char* title, int32_t imgType, int32_t width,
                                      int32_t height, int32_t xDpi, int32_t yDpi, uint32_t dataSize,
                                      const void* data);
// A copy of a foreign DIB: the header (BITMAPINFOHEADER, biSize 40 to 124,
// the colour table behind its biSize bytes) and its bits (white when
// null).  A negative height (rows top-down) gives a handle of the same
// picture in bottom-up rows; compressed headers give 109.
NV_ENTRY int32_t ZelBmpCreateHandleIndirect(ZelBmpHandle** out, const BITMAPINFOHEADER* header, const void* bits);
// An independent copy, always of memory kind 1; the source is left mapped
// or unmapped as it was.
NV_ENTRY int32_t ZelBmpReplicateHandle(ZelBmpHandle* source, ZelBmpHandle** copy);
NV_ENTRY void ZelBmpDeleteHandle(ZelBmpHandle* handle);

// The padded row size (16 and 32 bits count 2 and 4 bytes a pixel), and
// that times the rows; 0 when it does not fit 32 bits.
NV_ENTRY int32_t ZelBmpGetOneLineSize(int32_t bitCount, int32_t width);
NV_ENTRY int32_t ZelBmpGetAllLineSize(int32_t bitCount, int32_t width, int32_t rows);

// The header block: BITMAPINFOHEADER, then 2^bitCount colour entries below
// 16 bits.  It stays the handle's.
NV_ENTRY int32_t ZelBmpGetBitmapInfo(ZelBmpHandle* handle, BITMAPINFOHEADER** header);
NV_ENTRY int32_t ZelBmpGetBpp(ZelBmpHandle* handle, int32_t* bitCount);
NV_ENTRY int32_t ZelBmpGetMemType(ZelBmpHandle* handle, int32_t* memKind);

// Mapping of a kind-1 handle's pixels: map (106 when the view cannot be
// made), flush, unmap; nothing for kind 0.  ZelBmpIsMapped answers 1 for
// kind 0, 1 or 0 for kind 1, 102 for no handle.
NV_ENTRY int32_t ZelBmpMapView(ZelBmpHandle* handle);
NV_ENTRY int32_t ZelBmpMapFlush(ZelBmpHandle* handle);
NV_ENTRY int32_t ZelBmpUnMapView(ZelBmpHandle* handle);
NV_ENTRY int32_t ZelBmpIsMapped(ZelBmpHandle* handle);

NV_ENTRY int32_t ZelBmpGetRectSize(ZelBmpHandle* handle, int32_t* width, int32_t* height);
// Writes biWidth and biHeight only.
NV_ENTRY int32_t ZelBmpSetRectSize(ZelBmpHandle* handle, int32_t width, int32_t height);
NV_ENTRY int32_t ZelBmpGetResolution(ZelBmpHandle* handle, int32_t* xDpi, int32_t* yDpi);
// Stores both and sets the header's pels per metre.
NV_ENTRY int32_t ZelBmpSetResolution(ZelBmpHandle* handle, int32_t xDpi, int32_t yDpi);
// Titles: 260-byte buffers; longer titles are cut at a character boundary.
NV_ENTRY int32_t ZelBmpGetImgTitle(ZelBmpHandle* handle, char* out);
NV_ENTRY int32_t ZelBmpSetImgTitle(ZelBmpHandle* handle, const char* title);
NV_ENTRY int32_t ZelBmpGetImgType(ZelBmpHandle* handle, int32_t* imgType);
// Records the type only (no conversion).
NV_ENTRY int32_t ZelBmpSetImgType(ZelBmpHandle* handle, int32_t imgType);
// Re-describes the bitmap for another type: the type's bit count and colour
// table in a new header; the pixels, the data size and biSizeImage stay
// (the caller converts the pixels).
NV_ENTRY int32_t ZelBmpChangeImgType(ZelBmpHandle* handle, int32_t imgType);
// Row size from the header, data size from the record, the pixel pointer.
NV_ENTRY int32_t ZelBmpGetBitmapMemory(ZelBmpHandle* handle, int32_t* rowSize, uint32_t* dataSize, uint8_t** data);
// Replaces the pixels with `length` bytes of `data`: for image type 0 the
// pixels become exactly those bytes; for the other types as many as both
// the handle's pixels and `length` hold are copied in.  The data size and
// biSizeImage follow.
NV_ENTRY int32_t ZelBmpSetBitmapMemory(ZelBmpHandle* handle, uint32_t length, const void* data);
// The recorded colour count and, when it is at most 256, as many entries
// as the header's table holds (a table of 256 entries).
NV_ENTRY int32_t ZelBmpGetColor(ZelBmpHandle* handle, uint32_t* count, RGBQUAD* table);
NV_ENTRY int32_t ZelBmpSetColor(ZelBmpHandle* handle, uint32_t count, const RGBQUAD* table);

// Stamp files.  The save builds the file beside the path and replaces it
// in one step (105 when it cannot be made, 108 when a write failed; the old
// file then stays).  The load checks every size and offset against the
// file (107 for a file that does not fit) and gives a kind-0 handle; a BMP
// written the same way without the record reads with the record's values
// taken from its header.
NV_ENTRY int32_t ZelBmpLoadBmpFile(ZelBmpHandle** out, const char* path);
NV_ENTRY int32_t ZelBmpSaveBmpFile(ZelBmpHandle* handle, const char* path);
