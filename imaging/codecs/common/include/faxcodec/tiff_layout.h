#pragma once
// The layout of a TIFF file as the fax libraries read and write it: tag
// numbers, field types and their sizes, the header and entry sizes, and
// numbers in either byte order.  Each library keeps its own reader and writer
// (their rules differ) over the directory walker of tiff_directory.h; this
// is the vocabulary they share.
#include <plat/bytes.h>

#include <cstddef>
#include <cstdint>

namespace faxcodec {

// Numbers in a file's byte order ("II" little-endian, "MM" big-endian).
using plat::bytes::ByteOrder;
using plat::bytes::kBigEndian;
using plat::bytes::kLittleEndian;

namespace tiff {

enum Tag : uint16_t {
  kNewSubfileType = 254,
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kFillOrder = 266,
  kDocumentName = 269,
  kImageDescription = 270,
  kStripOffsets = 273,
  kOrientation = 274,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kXResolution = 282,
  kYResolution = 283,
  kT4Options = 292,
  kT6Options = 293,
  kResolutionUnit = 296,
  kPageNumber = 297,
  kSoftware = 305,
  kDateTime = 306,
};

enum FieldType : uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kSByte = 6,
  kUndefined = 7,
  kSShort = 8,
  kSLong = 9,
  kSRational = 10,
  kFloat = 11,
  kDouble = 12,
};

// Bytes of one value of a field type; 0 for a type TIFF does not define.
inline constexpr size_t fieldTypeSize(uint16_t type) {
  switch (type) {
    case kByte:
    case kAscii:
    case kSByte:
    case kUndefined: return 1;
    case kShort:
    case kSShort: return 2;
    case kLong:
    case kSLong:
    case kFloat: return 4;
    case kRational:
    case kSRational:
    case kDouble: return 8;
    default: return 0;
  }
}

// Compression values of fax pages.
enum Compression : uint16_t { kUncompressed = 1, kT4 = 3, kT6 = 4, kPackBits = 32773 };

inline constexpr size_t kHeaderBytes = 8;
inline constexpr size_t kEntryBytes = 12;
// The value field of an entry holds the values themselves up to this size.
inline constexpr size_t kInlineValueBytes = 4;

}  // namespace tiff
}  // namespace faxcodec
