#pragma once
// The BPD file: one flat image of a parsed PPD in which every pointer is a
// u32 byte offset from the first byte (0: absent).  This header is the one
// description of the layout, used by the compiler, by the query library and
// by the renderers' loaders.  All integers are little-endian.
#include <plat/bytes.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ppd {

// Signed 32-bit fixed point with 8 fraction bits (45.0 is 0x2D00).
using PpdFixed = int32_t;
inline constexpr PpdFixed kFixedOne = 256;

// h = (h << 1) ^ byte over the name's bytes, from 0.
inline uint32_t nameHash(std::string_view name) {
  uint32_t h = 0;
  for (unsigned char c : name) h = (h << 1) ^ c;
  return h;
}

// CRC-16/XMODEM: polynomial 0x1021, initial 0, not reflected, no final XOR.
uint16_t crc16Xmodem(const uint8_t* data, size_t size, uint16_t crc = 0);

// Where the header fields of one format version lie.  Offsets 0 to 215 are
// common to both versions; -1 marks a field the version does not have.
struct BpdHeaderLayout {
  uint16_t version;
  uint32_t headerSize;
  int32_t uiIniFile;
  uint32_t copies, duplexUnit, finisherUnit, nin1, duplexTurn;
  int32_t memoryOption;
  uint32_t inputSlotNum, fixedBins, maxBins, minBins;
  int32_t logoBmpId;
  uint32_t codec, ordinaryCount, installableCount, firstFeature, predefinedTable, firstJobPatch, firstFont, fontOrder,
      orderTable, constraintTable;
  // A file must be longer than this to be read at all.
  uint32_t minimumFileSize() const { return headerSize + 20; }
};

// Version 5: the first driver build.
inline constexpr BpdHeaderLayout kBpdV5{5,   336, 216, 220, 224, 228, 232, 236, -1,  240, 244, 246,
                                        248, 252, 256, 258, 260, 264, 268, 316, 320, 324, 328, 332};
// Version 3: the second driver build, written and read with MemoryOption.
inline constexpr BpdHeaderLayout kBpdV3{3,   328, -1,  216, 220, 224, 228, 232, 236, 240, 244, 246,
                                        248, -1,  250, 252, 254, 256, 260, 308, 312, 316, 320, 324};

// Common header fields.
namespace hdr {
inline constexpr uint32_t kTotalSize = 0, kPpdPath = 4, kNickName = 8, kVersion = 12, kChecksum = 14, kProtocols = 16,
                          kLandscape = 18, kTtRasterizer = 20, kLanguageEncoding = 22, kFreeVm = 24,
                          kLanguageLevel = 28, kPassword = 32, kExitServer = 36, kJobTimeout = 40, kWaitTimeout = 44,
                          kColorDevice = 48, kPrintPsError = 52, kCustomPageSize = 56, kHwMarginsPresent = 60,
                          kHwMargins = 64, kCustomPageSizeCode = 80, kParamCustomPageSize = 84, kMaxMediaWidth = 164,
                          kMaxMediaHeight = 168, kExtensions = 172, kResolutionKeyword = 174, kScreenAngle = 176,
                          kScreenFreq = 180, kJclBegin = 184, kJclEnd = 188, kJclToPs = 192, kUmpdName = 196,
                          kAddFaxWhite = 200, kDlgName = 204, kGamma300 = 208, kGamma600 = 212;
inline constexpr uint32_t kParamEntrySize = 16;
}  // namespace hdr

inline constexpr unsigned kPredefinedCount = 12;
inline constexpr uint16_t kNoPredefined = 12;
enum Predefined : uint16_t {
  kPageSize,
  kInputSlot,
  kManualFeed,
  kDuplex,
  kCollate,
  kResolution,
  kVmOption,
  kStaple,
  kBinding,
  kReverseOrder,
  kFinisher,
  kTonorSave
};

// BpdFeature, 40 bytes.
namespace feat {
inline constexpr uint32_t kNext = 0, kName = 4, kHash = 8, kTranslation = 12, kDefault = 16, kOptionSize = 20,
                          kPredefined = 24, kFlags = 26, kUiType = 28, kGroupIndex = 30, kInstallable = 32,
                          kFirstOption = 36, kSize = 40;
inline constexpr uint16_t kRegionAllTrue = 1, kRegionAllFalse = 2, kJclOpenUi = 4;
}  // namespace feat

// Option records: the common BpdOption part and the tails by feature.
namespace opt {
inline constexpr uint32_t kNext = 0, kName = 4, kHash = 8, kTranslation = 12, kInvocation = 16, kCommonSize = 20;
inline constexpr uint32_t kValue = 20;  // InputSlot, VMOption, Staple ... TonorSave (24 bytes)
inline constexpr uint32_t kJclResolution = 20, kSetResolution = 24, kResScreenAngle = 28, kResScreenFreq = 32;
inline constexpr uint32_t kPageRegion = 20, kWidth = 24, kHeight = 28, kFaxDimension = 32, kImageableArea = 48,
                          kDuplexAvailable = 64;
}  // namespace opt

// Option record size of each predefined feature; 20 for every other one.
inline constexpr uint32_t kPredefinedOptionSize[kPredefinedCount] = {68, 24, 20, 20, 20, 36, 24, 24, 24, 24, 24, 24};
inline uint32_t optionSize(uint16_t predefined) {
  return predefined < kPredefinedCount ? kPredefinedOptionSize[predefined] : opt::kCommonSize;
}

// BpdFont, 28 bytes.
namespace font {
inline constexpr uint32_t kNext = 0, kName = 4, kHash = 8, kDisplay = 12, kEncoding = 16, kCharSet = 18, kId = 20,
                          kCodePage = 22, kVertical = 24, kSize = 28;
}
// BpdJobPatch, 20 bytes.
namespace patch {
inline constexpr uint32_t kNext = 0, kName = 4, kHash = 8, kTranslation = 12, kCode = 16, kSize = 20;
}
// Tables: u16 count, u16 entry size, then the entries; 12 bytes a constraint
// entry are reserved although an entry is 8.
inline constexpr uint32_t kOrderEntrySize = 12, kConstraintEntrySize = 8, kConstraintEntryRoom = 12;
inline constexpr uint16_t kAnyOption = 255;

inline constexpr uint32_t align4(uint32_t n) { return (n + 3u) & ~3u; }

}  // namespace ppd
