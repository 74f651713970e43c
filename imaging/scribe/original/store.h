#pragma once
// The Original document's image information file (".pdk"): its bytes and
// the record store that creates, reads and edits it.  Every operation opens
// the file without sharing, does its work and closes it again, unless a
// HoldDocuments keeps it open for the rest of the request; nothing of the
// file's contents is kept between calls.  Every offset, count and size read
// from the file is checked against its container, so a damaged file gives
// absent records, blocks or slots and never a read outside its data.  Its
// numbers are little-endian (plat/bytes.h).
#include <plat/bytes.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scribe {
struct Frame;
}

namespace scribe::pdk {

inline constexpr uint32_t kVersionFirst = 0x00010000;
inline constexpr uint32_t kVersionCurrent = 0x00020000;
inline constexpr uint32_t kHeaderSize = 1572;  // through dwNumPgs
inline constexpr uint32_t kTableStart = 1572;
inline constexpr uint32_t kRecordHead = 20;
inline constexpr uint32_t kNewFileSize = 1596;
inline constexpr uint32_t kFileInfoAt = 16;
inline constexpr uint32_t kNumPagesAt = 1568;
inline constexpr uint32_t kPgImageHead = 825;   // IMGINFO_PGIMAGE up to byBits
inline constexpr uint32_t kPgImageExtra = 827;  // head and the 2-byte tail
inline constexpr uint32_t kTmbHead = 813;
inline constexpr uint32_t kTmbExtra = 815;
inline constexpr uint32_t kPgFileHead = 16;
inline constexpr uint32_t kAreaHead = 28;
inline constexpr uint32_t kItemHead = 300;       // current layout, through dwNumParts
inline constexpr uint32_t kItemFields = 296;     // dwSize through lHeight
inline constexpr uint32_t kFirstItemHead = 308;  // first layout, three fixed slots

using Bytes = std::vector<uint8_t>;

// The annotation of a record in resolved form: every slot either holds
// its record or is absent.
struct AnnoItem {
  Bytes fields;                             // bytes 4-295 of the item: attributes, text, kind, rotation, place
  std::vector<std::optional<Bytes>> parts;  // each part whole, from its dwSize on
  bool operator==(const AnnoItem&) const = default;
};
struct AnnoArea {
  Bytes fields;  // bytes 4-23 of the area: kind and place
  std::vector<std::optional<AnnoItem>> items;
  bool operator==(const AnnoArea&) const = default;
};
struct Annotation {
  std::vector<std::optional<AnnoArea>> areas;
  bool operator==(const Annotation&) const = default;
};

// A record in resolved form, current layout.  Blocks A and C are whole,
// from their dwSize on.
struct Record {
  uint32_t pgNo = 0;
  std::optional<Bytes> tmb;        // block A
  std::optional<Annotation> anno;  // block B
  std::optional<Bytes> image;      // block C
  bool operator==(const Record&) const = default;
};

// --- Bytes of records -----------------------------------------------------------

// The flattened annotation block (IMGINFO_ANNO) and the whole record,
// blocks laid A, B, C behind the head.  Empty when a size would not fit
// the 32-bit fields.
Bytes flattenAnnotation(const Annotation& anno);
Bytes flattenRecord(const Record& rec);
// Reads a record of the given layout version; false when its head is not
// whole.  Blocks, areas, items and parts that do not lie within their
// containers are absent.  A record of the first layout is converted.
// Without `withImage` block C is left out.
bool parseRecord(std::span<const uint8_t> bytes, uint32_t version, Record& out, bool withImage = true);
// Reads an annotation block alone (current layout unless `version` is the first).
bool parseAnnotation(std::span<const uint8_t> block, uint32_t version, Annotation& out);
// True for the layout versions this store reads: the first layout and
// every version from 0x00010001 on, which are read as the current one.
inline bool readableVersion(uint32_t v) { return v >= kVersionFirst; }

// --- Names ------------------------------------------------------------------------

// The image information file of a document: the name with its extension
// (after the last '.' behind the last folder separator) replaced by `ext`.
std::string infoFileName(std::string_view name, std::string_view ext);
// The magic: the first three characters of the extension, zero bytes up to four.
std::array<uint8_t, 4> magicOf(std::string_view ext);
// A page-file name from a record is used only when it names a file in the
// document's own folder: no separator, not "." or "..", not empty.
bool plainFileName(std::string_view name);

// --- Documents held for a request ------------------------------------------------

// While one lives on this thread, a document the store opens stays open
// (without sharing, as its first open took it) until the outermost ends, so
// that one request of the library opens each document once and not once
// an operation.  An operation still finds the file its path names now: a
// held file that was replaced or removed, or was opened for reading when
// writing is asked, is let go and the path opened again.  Nothing is held
// past the request, so other processes find the documents as free between
// requests as before.
class HoldDocuments {
 public:
  HoldDocuments();
  ~HoldDocuments();
  HoldDocuments(const HoldDocuments&) = delete;
  HoldDocuments& operator=(const HoldDocuments&) = delete;
};

// Whether `path` opens for reading with every sharing allowed, as a check
// that a file is there and readable does it; a document this request holds
// answers yes (the request's own hold would deny the open).
bool opensForReading(const std::string& path);
// Whether `path` names something that is there but is no regular file (a
// folder, a pipe, a device): it holds no page, and the open of a pipe
// would wait for a writer without end.
bool namesNoFile(const std::string& path);

// --- The store ------------------------------------------------------------------------

struct Store {
  std::string path;  // the image information file
  std::array<uint8_t, 4> magic{};
  const Frame* frame = nullptr;  // for the log; may be null

  Store() = default;
  Store(std::string p, std::string_view ext, const Frame* f = nullptr)
      : path(std::move(p)), magic(magicOf(ext)), frame(f) {}

  // True when the file is absent, or present with the right magic (or empty).
  bool usable() const;
  bool exists() const;
  // Makes a new document unless one is there; true when it exists after.
  bool create() const;
  // The first 1572 bytes; false when the file is shorter or cannot be read.
  bool readHeader(Bytes& header) const;
  // Writes bytes 0-1567 of `header` (everything but the page count).
  bool writeHeader(std::span<const uint8_t> header) const;
  uint32_t pageCount() const;
  // The layout version, 0 when the file cannot be read.
  uint32_t version() const;
  // Record n (0 the document record); false when absent or invalid.
  bool readRecord(uint32_t n, Record& out) const;
  // The stored size of record n; false when absent.
  bool recordSize(uint32_t n, uint32_t& size) const;
  // Appends a bare record for page count + 1.
  bool appendRecord() const;
  // Replaces record n by `rec` (moved to the end of the file).
  bool replaceRecord(uint32_t n, std::span<const uint8_t> rec) const;
  // Removes record n and renumbers the later pages.  The document is
  // rebuilt beside itself and replaced in one step: a failure leaves it as
  // it was.
  bool deleteRecord(uint32_t n) const;
  // Replaces one block of record n, keeping the others.
  bool setTmbBlock(uint32_t n, std::optional<Bytes> block) const;
  bool setAnnoBlock(uint32_t n, std::optional<Annotation> anno) const;
  bool setImageBlock(uint32_t n, std::optional<Bytes> block) const;
  // Converts a first-layout document whole to the current layout (in one
  // step, as a delete does); true when it is in the current layout after.
  bool toCurrentLayout() const;
  // Appends bare records until the document has `pages`; stops at the first failure.
  bool lengthenTo(uint32_t pages) const;
};

}  // namespace scribe::pdk
