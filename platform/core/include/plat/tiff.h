#pragma once
// Classic TIFF files in either byte order, the one module every reader and
// writer of TIFF in the suite stands on.
//
// The layout: tag numbers, field types and their sizes, the header and entry
// sizes.  The walk, never past the file's end: the byte order a header
// names, one directory's entry count, entries and next-directory offset, one
// entry's fields, and the chain of directories from the header.  A chain
// ends at a zero offset, at a directory it met before (a loop), or past a
// limit of directories; each reader decides what a loop or the limit means
// for it.
#include <plat/bytes.h>
#include <plat/export.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

namespace plat::file {
class File;
}

namespace plat::tiff {

// Numbers in a file's byte order ("II" little-endian, "MM" big-endian).
using plat::bytes::ByteOrder;
using plat::bytes::kBigEndian;
using plat::bytes::kLittleEndian;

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
// The number after the byte order mark of every classic TIFF header.
inline constexpr uint16_t kMagic = 42;

// Writing: the header ("II" or "MM", 42 and the offset of the first
// directory) and one directory entry at a time; the writers lay out their
// own directories and values.
PLAT_EXPORT std::array<uint8_t, kHeaderBytes> header(ByteOrder order, uint32_t firstDirectory);

// Writes the 12 bytes of an entry at `p`.  `value` is the value field read
// as one number: the offset of the values when they do not fit in it, else
// the values themselves, the first in its low bits.  One SHORT or BYTE
// value stands at the field's start and the rest of the field is zero (a
// wider number is cut to the type).
PLAT_EXPORT void putEntry(ByteOrder order, uint8_t* p, uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
// The same with the value field's four bytes as they stand.
PLAT_EXPORT void putEntryField(ByteOrder order, uint8_t* p, uint16_t tag, uint16_t type, uint32_t count,
                               const uint8_t field[kInlineValueBytes]);
// putEntry at the end of `out`.
PLAT_EXPORT void appendEntry(ByteOrder order, std::vector<uint8_t>& out, uint16_t tag, uint16_t type, uint32_t count,
                             uint32_t value);

// The byte order of a header's first two bytes: "II" or "MM"; nothing for
// anything else (or fewer than two bytes).
PLAT_EXPORT std::optional<ByteOrder> headerOrder(std::span<const uint8_t> header);

// What a classic header says: its byte order and the first directory's
// offset.
struct Header {
  ByteOrder order;
  uint32_t firstDirectory = 0;
};
// The header of the file whose first bytes are `bytes`: nothing unless they
// are at least the header's 8 bytes, begin "II" or "MM" and carry 42.
PLAT_EXPORT std::optional<Header> parseHeader(std::span<const uint8_t> bytes);

// Where a file's bytes come from: held whole in memory, or read from a file
// as they are needed.
class PLAT_EXPORT Source {
 public:
  // The file's size in bytes.
  virtual uint64_t size() const = 0;
  // Reads bytes [at, at + n); false unless all of them were read.
  virtual bool read(uint64_t at, void* dst, size_t n) const = 0;
  // Reads what there is of bytes [at, at + n) into `dst`: `got` is fewer
  // than `n` only where the file ends.  False when a read failed.
  virtual bool readSome(uint64_t at, void* dst, size_t n, size_t& got) const = 0;

 protected:
  ~Source() = default;
};

class PLAT_EXPORT MemorySource final : public Source {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  bool read(uint64_t at, void* dst, size_t n) const override;
  bool readSome(uint64_t at, void* dst, size_t n, size_t& got) const override;
  // Whether bytes [at, at + n) lie in the file.
  bool has(uint64_t at, uint64_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }

 private:
  std::span<const uint8_t> bytes_;
};

// An open file, read where needed (its position does not move).
class PLAT_EXPORT FileSource final : public Source {
 public:
  explicit FileSource(const plat::file::File& file) : file_(file) {}
  uint64_t size() const override;
  bool read(uint64_t at, void* dst, size_t n) const override;
  bool readSome(uint64_t at, void* dst, size_t n, size_t& got) const override;

 private:
  const plat::file::File& file_;
};

// One directory: where it stands, its entry count and the offset of the
// next directory (0 for the last).
struct Directory {
  uint32_t offset = 0;
  uint16_t count = 0;
  uint32_t next = 0;

  // Positions in the file of entry `i` and of the next-directory field.
  uint64_t entryAt(size_t i) const { return uint64_t{offset} + 2 + kEntryBytes * i; }
  uint64_t nextAt() const { return entryAt(count); }
  // The directory's bytes: its count, entries and next-directory field.
  uint64_t bytes() const { return 2 + kEntryBytes * uint64_t{count} + 4; }
};

// One entry as stored.
struct Entry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  // The value field's four bytes as they stand, and read as one number:
  // the offset of the values when they do not fit in the field.
  uint8_t field[4] = {};
  uint32_t offset = 0;

  // Bytes of all the values (0 for a type TIFF does not define).
  uint64_t valueBytes() const { return uint64_t{count} * fieldTypeSize(type); }
  bool valuesInField() const { return valueBytes() <= kInlineValueBytes; }
};

// The entry whose 12 bytes begin at `p`.
PLAT_EXPORT Entry entryAt(ByteOrder order, const uint8_t* p);

// Typed values.  Whole numbers are BYTE, SHORT and LONG (their signed
// forms and UNDEFINED read as the same bits); a RATIONAL is two LONGs.
struct Rational {
  uint32_t numerator = 0;
  uint32_t denominator = 0;
  // The quotient; nothing for a zero denominator.
  std::optional<double> value() const {
    if (denominator == 0) return std::nullopt;
    return static_cast<double>(numerator) / denominator;
  }
};

// Whether the entry's type is one of the whole-number types.
PLAT_EXPORT bool holdsNumbers(const Entry& e);

// The first value as it stands in the value field: the first BYTE or
// SHORT of the field for those types, else the field read as one LONG.
PLAT_EXPORT uint32_t fieldValue(ByteOrder order, const Entry& e);

enum class ValueRead {
  Ok,
  // The entry's type is not the one asked for.
  WrongType,
  // More values than the reader's bound: nothing is read.
  TooMany,
  // The values do not lie whole in the file, or a read failed.
  Outside,
};

// The values of an entry as they are stored (count × the type's size
// bytes), from its field when they fit there, else from the offset the
// field names; for readers that copy or check values in the file's order.
PLAT_EXPORT ValueRead readValueBytes(const Source& file, const Entry& e, std::vector<uint8_t>& out,
                                     uint32_t maxCount = UINT32_MAX);
// All values of a whole-number entry, from its field when they fit there,
// else from the offset the field names.
PLAT_EXPORT ValueRead readNumbers(const Source& file, ByteOrder order, const Entry& e, std::vector<uint32_t>& out,
                                  uint32_t maxCount = UINT32_MAX);
// All values of a RATIONAL entry (always at the offset the field names).
PLAT_EXPORT ValueRead readRationals(const Source& file, ByteOrder order, const Entry& e, std::vector<Rational>& out,
                                    uint32_t maxCount = UINT32_MAX);

// The tags of one page that a fax or bitmap reader needs, with the values
// TIFF gives a page that leaves a tag out.
struct Page {
  uint32_t width = 0;
  uint32_t length = 0;
  uint32_t bitsPerSample = 1;
  uint32_t samplesPerPixel = 1;
  uint32_t compression = kUncompressed;
  uint32_t photometric = 0;
  uint32_t fillOrder = 1;
  uint32_t t4Options = 0;
  uint32_t t6Options = 0;
  Rational xResolution;
  Rational yResolution;
  uint32_t resolutionUnit = 2;  // inch
  uint32_t rowsPerStrip = UINT32_MAX;
  std::vector<uint32_t> stripOffsets;
  std::vector<uint32_t> stripByteCounts;
  // The offset of the next page's directory (0 for the last).
  uint32_t next = 0;
};

enum class PageRead {
  Ok,
  // A page tag's values have a type it cannot have, or lie outside the file.
  BadEntry,
  // A strip list is longer than the reader's bound.
  TooManyStrips,
};

// The page of directory `dir`, whose entries as stored are `entries`.
// Single-valued tags take their first value; tags not named in Page are
// passed over.
PLAT_EXPORT PageRead readPage(const Source& file, ByteOrder order, const Directory& dir,
                              std::span<const uint8_t> entries, Page& out, uint32_t maxStrips = UINT32_MAX);

enum class DirectoryRead {
  Ok,
  // The entry count is above the reader's bound: `count` is set, nothing
  // more is read.
  TooManyEntries,
  // The directory does not lie whole in the file, or a read failed.
  Outside,
};

// Reads the directory at `offset`.  With `entries`, its entries as stored
// (count × 12 bytes) are read too, after the directory is known to lie in
// the file.
PLAT_EXPORT DirectoryRead readDirectory(const Source& file, ByteOrder order, uint32_t offset, Directory& out,
                            std::vector<uint8_t>* entries = nullptr, uint16_t maxEntries = 0xFFFF);

// The rule that ends a chain: at a directory it passed before, or when it
// would pass more than `limit` directories.
class PLAT_EXPORT ChainGuard {
 public:
  enum class Stop { None, Loop, Limit };
  explicit ChainGuard(size_t limit) : limit_(limit) {}
  // Passes the directory at `offset`, or says why the chain stops there.
  Stop pass(uint32_t offset);
  // Whether pass(offset) would stop, without passing it.
  Stop check(uint32_t offset) const;
  void reset() { seen_.clear(); }
  size_t passed() const { return seen_.size(); }

 private:
  std::unordered_set<uint32_t> seen_;
  size_t limit_;
};

// The directories of the chain from `first`, one at a time.
class PLAT_EXPORT DirectoryWalk {
 public:
  enum class End { Open, Zero, Loop, Limit, TooManyEntries, Outside };
  DirectoryWalk(const Source& file, ByteOrder order, uint32_t first, size_t limit = SIZE_MAX,
                uint16_t maxEntries = 0xFFFF)
      : file_(file), order_(order), at_(first), guard_(limit), maxEntries_(maxEntries) {}

  // The next directory, with its entries when asked; false once the chain
  // has ended (end() says how; after TooManyEntries or Outside `out` holds
  // the offset of the directory that ended it, and its count when read).
  bool next(Directory& out, std::vector<uint8_t>* entries = nullptr);
  End end() const { return end_; }
  // Directories given so far.
  size_t walked() const { return guard_.passed(); }

 private:
  const Source& file_;
  ByteOrder order_;
  uint32_t at_;
  ChainGuard guard_;
  uint16_t maxEntries_;
  End end_ = End::Open;
};

}  // namespace plat::tiff
