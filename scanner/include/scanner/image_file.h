#pragma once
// The scanner's image file library (ScanFiles) as the scanner host and the
// TWAIN source call it: the save dialog's record, the open record, the
// strip record and the colour map, all packed and little-endian, and the
// entries as they are bound by name.
#include <cstddef>
#include <cstdint>

namespace scanner {

inline constexpr size_t kSaveFormats = 20;
inline constexpr size_t kSaveFormatText = 256;

// File formats of the open record (byte 261): the TWAIN file-format codes.
enum ImageFileFormat : uint8_t { IFF_TIFF = 0, IFF_PICT = 1, IFF_BMP = 2, IFF_XBM = 3, IFF_JFIF = 4 };

// Results of ScribeOpenFile and ScribeSelectSaveName besides a file number.
inline constexpr int8_t kScribeNotSupported = -2;  // a format or depth the library cannot write
inline constexpr int8_t kScribeNoMemory = -5;
inline constexpr int8_t kScribeFailed = -8;        // anything else
inline constexpr int32_t kScribeCancelled = 1;     // ScribeSelectSaveName: the user chose nothing

#pragma pack(push, 1)

// ScribeSelectSaveName's first record: where the dialog starts and what it
// offers.
struct ScribeSaveNameParam {
  uint8_t Reserved[256];
  char Folder[260];
  uint8_t FormatCount;
  char FormatName[kSaveFormats][kSaveFormatText];
  char FormatFilter[kSaveFormats][kSaveFormatText];
  uint8_t FormatType[kSaveFormats];
};
static_assert(sizeof(ScribeSaveNameParam) == 10777);
static_assert(offsetof(ScribeSaveNameParam, FormatName) == 517);
static_assert(offsetof(ScribeSaveNameParam, FormatFilter) == 5637);
static_assert(offsetof(ScribeSaveNameParam, FormatType) == 10757);

// ScribeOpenFile's record; the save dialog fills the name, the format and
// the byte after it.
struct ScribeScanOpenParam {
  uint8_t Access;  // 2 write
  char FileName[260];
  uint8_t Format;  // ImageFileFormat
  uint8_t One;     // 1
  uint8_t BitsPerPixel;
  uint32_t Width;
  uint32_t Height;
  uint32_t XDpi;
  uint32_t YDpi;
  uint32_t Pages;  // 1
};
static_assert(sizeof(ScribeScanOpenParam) == 284);
static_assert(offsetof(ScribeScanOpenParam, Format) == 261);
static_assert(offsetof(ScribeScanOpenParam, BitsPerPixel) == 263);
static_assert(offsetof(ScribeScanOpenParam, Width) == 264);
static_assert(offsetof(ScribeScanOpenParam, Pages) == 280);

// ScribeWriteFile's record: lines FirstLine to LastLine, top line 0, taken
// from Lines lines of memory at Address.
struct ScribeScanAccessParam {
  uint32_t One;  // 1
  uint32_t FirstLine;
  uint32_t LastLine;
  uint8_t One1, One2;  // 1 and 1
  uint32_t Address;    // a fixed global memory block (plat/global_memory.h) whose first byte is line FirstLine
  uint32_t BytesPerLine;
  uint32_t Lines;
};
static_assert(sizeof(ScribeScanAccessParam) == 26);
static_assert(offsetof(ScribeScanAccessParam, Address) == 14);

struct ScribeColorMap {
  uint8_t One;  // 1
  uint16_t Count;
  uint8_t Entries[256][4];  // red, green, blue, 0
  uint8_t Unused;
};
static_assert(sizeof(ScribeColorMap) == 1028);

#pragma pack(pop)

extern "C" {
using ScribeOpenFileFn = int8_t (*)(const ScribeScanOpenParam* open);
using ScribeWriteFileFn = int32_t (*)(int8_t file, const ScribeScanAccessParam* access);
using ScribeCloseFileFn = int32_t (*)(int8_t file);
using ScribeDeleteFileFn = int32_t (*)(int8_t file);
using ScribeWriteColorMapFn = int32_t (*)(int8_t file, const ScribeColorMap* map);
using ScribeSelectSaveNameFn = int32_t (*)(uint32_t owner, const ScribeSaveNameParam* names,
                                           ScribeScanOpenParam* open);
}

}  // namespace scanner
