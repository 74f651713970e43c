#pragma once
// The open-file handle and the helpers that the entry points share.
#include <plat/tiff.h>
#include <fxpages/fxpages.h>
#include <plat/file.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fxpages {

inline constexpr plat::file::Status kFileOk = plat::file::Status::Ok;

// The library's files deny no other open, as its callers expect.
inline plat::file::Status openTiffFile(plat::file::File& f, const std::string& path, unsigned access,
                                       plat::file::Create create) {
  return f.open(path, access, plat::file::kShareAll, create);
}

enum State : uint16_t {
  kReading = 1,
  kWriting = 2,
  kReadingClosed = 3,
  kWritingClosed = 4,
};

// The TIFF vocabulary the library uses: tags, field types, sizes, byte
// orders, directories.
using plat::tiff::ByteOrder;
using plat::tiff::ChainGuard;
using plat::tiff::Directory;
using plat::tiff::DirectoryRead;
using plat::tiff::DirectoryWalk;
using plat::tiff::Entry;
using plat::tiff::entryAt;
using plat::tiff::fieldValue;
using plat::tiff::header;
using plat::tiff::kAscii;
using plat::tiff::kBitsPerSample;
using plat::tiff::kCompression;
using plat::tiff::kDateTime;
using plat::tiff::kDocumentName;
using plat::tiff::kEntryBytes;
using plat::tiff::kFillOrder;
using plat::tiff::kHeaderBytes;
using plat::tiff::kImageDescription;
using plat::tiff::kImageLength;
using plat::tiff::kImageWidth;
using plat::tiff::kLong;
using plat::tiff::kNewSubfileType;
using plat::tiff::kPageNumber;
using plat::tiff::kPhotometric;
using plat::tiff::kRational;
using plat::tiff::kResolutionUnit;
using plat::tiff::kRowsPerStrip;
using plat::tiff::kSamplesPerPixel;
using plat::tiff::kShort;
using plat::tiff::kSoftware;
using plat::tiff::kStripByteCounts;
using plat::tiff::kStripOffsets;
using plat::tiff::kT4;
using plat::tiff::kT4Options;
using plat::tiff::kT6;
using plat::tiff::kT6Options;
using plat::tiff::kXResolution;
using plat::tiff::kYResolution;
using plat::tiff::parseHeader;
using plat::tiff::putEntry;
using plat::tiff::Rational;
using plat::tiff::ValueRead;

// Page counts stop here, whatever the chain says.
inline constexpr uint32_t kMaxPages = 10000;
// The largest offset the format can name.
inline constexpr uint64_t kMaxOffset = 0xFFFFFFFFu;

}  // namespace fxpages

struct TIFHANDLE {
  plat::file::File file;
  // Reading: the entries of the current directory as stored.  Writing: the
  // directory template (entries, next-directory field and value area).
  std::vector<uint8_t> tags;
  bool hasTags = false;
  uint32_t nextIfd = 0;
  // Reading: the directory before the current one.  Writing: the last page
  // that the file holds.
  uint32_t previousIfd = 0;
  // Reading: the current page's directory.  Writing: where the next page goes.
  uint32_t currentIfd = 0;
  uint16_t state = 0;
  uint16_t writeKind = 0;
  uint16_t byteOrderMark = 0;
  uint16_t entryCount = 0;
  uint16_t pageIndex = 0;
  uint16_t pageCount = 0;
  bool pageTableBuilt = false;
  bool pageBack = false;
  std::vector<TIFPAGEATTR> pageTable;

  // Strip tables of the current page.
  uint32_t stripCount = 0;
  uint32_t currentStrip = 0;
  std::vector<uint32_t> stripOffsets;
  std::vector<uint32_t> stripByteCounts;

  // The strip being read in pieces.
  uint32_t readRemaining = 0;
  uint32_t readPosition = 0;

  // The page being written in pieces.
  bool writeUnderWay = false;
  bool writeFailed = false;
  uint32_t writeTotal = 0;
  uint32_t writeDataPosition = 0;
  // Directories of the pages written and still counted, in chain order.
  std::vector<uint32_t> pageIfds;

  // Directories met since the first page, while no page table is built:
  // a chain that comes back to one of them, or goes past the page limit,
  // ends there.
  plat::tiff::ChainGuard walked{fxpages::kMaxPages};

  // The native path of the file, for reopening.
  std::string fileName;

  fxpages::ByteOrder order() const { return {byteOrderMark == TIF_BIG_ENDIAN}; }
};

namespace fxpages {

// Runs an entry point's body; a failed allocation gives TIF_ERR_MEMORY.
template <class Body>
uint16_t guarded(Body&& body) noexcept {
  return plat::guardedEntry<uint16_t>(TIF_ERR_MEMORY, body);
}

// The size of the open file, 0 when it cannot be told.
uint64_t fileSize(const TIFHANDLE& h);

// --- directories (directory.cpp)
// Loads the directory at `offset`: its entries and its next-directory offset.
uint16_t loadIfd(const TIFHANDLE& h, uint32_t offset, std::vector<uint8_t>& entries, uint16_t& count, uint32_t& next);
// Reads the next directory of the chain into the handle (TIFIfdRead's work).
uint16_t readNextIfd(TIFHANDLE& h, bool first);
void dropStripTables(TIFHANDLE& h);
void dropPageTable(TIFHANDLE& h);

// --- tag lookup (fields.cpp)
// What a tag's value looks like at the caller's pointer.
enum class Form { Short, Long, ShortPair, Rational, Text };
Form formOf(uint32_t tag);
// The first entry with the tag, or null.
const uint8_t* findEntry(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag);
uint16_t getField(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag, void* out);
// A Short or Long tag as a 32-bit number.
uint16_t getNumber(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag, uint32_t& out);
uint16_t getValueCount(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag, uint32_t& out);

// The current directory of a reading handle.
inline uint16_t currentField(const TIFHANDLE& h, uint32_t tag, void* out) {
  return h.hasTags ? getField(h, h.tags.data(), h.entryCount, tag, out) : TIF_ERR_NO_TAG;
}
inline uint16_t currentNumber(const TIFHANDLE& h, uint32_t tag, uint32_t& out) {
  return h.hasTags ? getNumber(h, h.tags.data(), h.entryCount, tag, out) : TIF_ERR_NO_TAG;
}
inline uint16_t currentCount(const TIFHANDLE& h, uint32_t tag, uint32_t& out) {
  return h.hasTags ? getValueCount(h, h.tags.data(), h.entryCount, tag, out) : TIF_ERR_NO_TAG;
}

// --- writing (writer.cpp, template.cpp)
// Closes a writing handle's file as a finished TIFF.
uint16_t finishWrittenFile(TIFHANDLE& h, uint32_t& size);

}  // namespace fxpages
