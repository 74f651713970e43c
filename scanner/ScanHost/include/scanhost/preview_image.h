#pragma once
// What the settings restore, the preview requests and the prescan worker
// share: pixel sizes from millimetres, the master preview record that heads
// drvcfg.dat, the display tables of a preview, and the conversion of the
// master into a preview.
#include <scanhost/part_libraries.h>

#include <scanner/records.h>

#include <plat/global_memory.h>

#include <cstddef>
#include <cstdint>

namespace scanhost {

#pragma pack(push, 1)
// The master preview: 50 dots per inch over the device's largest area.  In
// memory `handle` and `bits` both hold the image's global memory handle; in
// drvcfg.dat they mean nothing.
struct PreviewMaster {
  uint8_t type;  // 22 or 7
  uint8_t halftone;
  uint32_t resolution;  // 50
  uint8_t paperType;
  uint32_t width;  // the chosen paper at 50 dots per inch
  uint32_t height;
  scanner::PreviewPalette palette;
  uint32_t handle;
  uint32_t bits;
  uint32_t bytesPerLine;  // of the whole block
  uint32_t lines;
};
#pragma pack(pop)
static_assert(sizeof(PreviewMaster) == 801);
static_assert(offsetof(PreviewMaster, palette) == 15 && offsetof(PreviewMaster, handle) == 785 &&
              offsetof(PreviewMaster, bytesPerLine) == 793);

inline constexpr uint32_t kMasterDpi = 50;

// Rounds a pixel size half up on its first decimal (206.5 gives 207); 0
// for anything below one half.
uint32_t RoundPixels(double v);
// Millimetres at a number of dots per inch.
uint32_t PixelsAtDpi(int64_t mm, double dpi);
// Millimetres at a resolution entry: X for widths, Y for heights.
uint32_t PixelsAtEntry(int64_t mm, const scanner::ScanResEntry& r, bool height);

// A preview image's size: the paper at `paperIndex` at `dpi`, with the
// line size of the type's depth.  False when the paper names none or the
// size is empty.
struct PreviewSize {
  uint32_t width = 0, height = 0, bytesPerLine = 0;
  uint64_t bytes() const { return uint64_t{bytesPerLine} * height; }
};
bool PreviewSizeOf(const scanner::ScanConfigTable& table, uint8_t paperIndex, double dpi, uint8_t bitDepth,
                   PreviewSize& out);

// The type entry a preview names, or nullptr when the index is past the
// table.
const scanner::ScanTypeEntry* EntryAt(const scanner::ScanConfigTable& table, uint8_t index);

// DisplayGamma and Primaries of a preview from its picture values and the
// entry's ranges.
void SetDisplayTables(const ConversionEntries& cv, const scanner::ScanTypeEntry& entry, scanner::PrescanInfo& p);

// The conversion of the master into a preview block of the entry's type at
// the preview's resolution, with the preview's picture values (each where
// the entry offers it) and selection.
ImgCvConvParam MasterConversion(const PreviewMaster& master, const scanner::ScanTypeEntry& entry,
                                const scanner::PrescanInfo& p, const PreviewSize& size, uint8_t* bits);

// The preview's settings and selection as the last good preview.
void CopyToLast(const scanner::PrescanInfo& p, scanner::PrescanLast& last);

// The master as an image descriptor.
ImgCvImage MasterImage(const PreviewMaster& master);

// Global memory of a handle field.
inline uint8_t* Bits(uint32_t handle) { return plat::memory::globalLock(handle); }

// A trunc(v) kept in an unsigned 32-bit field.
uint32_t TruncU32(double v);

}  // namespace scanhost
