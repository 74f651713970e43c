// The image information file: record bytes and the record store.
#include "store.h"

#include <scribe/frame.h>

#include <plat/file.h>
#include <plat/file_identity.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <list>

namespace scribe::pdk {

namespace {

namespace fs = plat::file;

constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();

// A span of `n` bytes at `at` of `outer`, or none when it does not lie inside.
bool within(uint64_t at, uint64_t n, uint64_t outer) { return at <= outer && n <= outer - at; }

// --- Parsing ----------------------------------------------------------------

// A sized record (block, area, item or part) at `at` of `outer`: its own
// dwSize must be at least `least` and lie inside.
std::optional<std::span<const uint8_t>> sizedAt(std::span<const uint8_t> outer, uint64_t at, uint32_t least) {
  if (at == 0 || !within(at, 4, outer.size())) return std::nullopt;
  uint32_t size = plat::bytes::le32(outer.data() + at);
  if (size < least || !within(at, size, outer.size())) return std::nullopt;
  return outer.subspan(at, size);
}

// The slot table of `count` offsets at `tableAt` of `rec`; false when it
// does not fit the record.
bool slotTable(std::span<const uint8_t> rec, uint32_t tableAt, uint32_t count) {
  return within(tableAt, uint64_t(count) * 4, rec.size());
}

// A first-layout part converted to the current layout: the kind word goes
// in behind dwSize and every later field moves 4 bytes on.
std::optional<Bytes> convertFirstPart(std::span<const uint8_t> old, uint32_t kind) {
  uint64_t size;
  switch (kind) {
    case 0:  // text: the length at 312
      if (old.size() < 316) return std::nullopt;
      size = 324 + uint64_t(plat::bytes::le32(old.data() + 312));
      break;
    case 1: size = 44; break;
    default:  // stamp: the image bytes at 832
      if (old.size() < 836) return std::nullopt;
      size = 851 + uint64_t(plat::bytes::le32(old.data() + 832));
      break;
  }
  if (size > kMax32) return std::nullopt;
  Bytes part(size, 0);
  plat::bytes::putLe32(part.data(), uint32_t(size));
  plat::bytes::putLe32(part.data() + 4, kind);
  size_t n = std::min<size_t>(old.size() - 4, size - 8);
  std::memcpy(part.data() + 8, old.data() + 4, n);
  // The text is NUL-terminated and the rest of a part is padding: a stored
  // part that ran short leaves zero bytes.
  return part;
}

std::optional<AnnoItem> parseItem(std::span<const uint8_t> item, uint32_t version) {
  AnnoItem out;
  out.fields.assign(item.begin() + 4, item.begin() + kItemFields);
  if (version == kVersionFirst) {
    for (uint32_t slot = 0; slot < 3; ++slot) {
      auto part = sizedAt(item, plat::bytes::le32(item.data() + 296 + 4 * slot), 4);
      if (!part) continue;
      auto converted = convertFirstPart(*part, slot);
      if (converted) out.parts.push_back(std::move(*converted));
    }
    return out;
  }
  uint32_t count = plat::bytes::le32(item.data() + 296);
  if (!slotTable(item, kItemHead, count)) return std::nullopt;
  out.parts.reserve(std::min<uint32_t>(count, 4096));
  for (uint32_t i = 0; i < count; ++i) {
    auto part = sizedAt(item, plat::bytes::le32(item.data() + kItemHead + 4 * i), 8);
    if (part) out.parts.emplace_back(Bytes(part->begin(), part->end()));
    else out.parts.emplace_back(std::nullopt);
  }
  return out;
}

std::optional<AnnoArea> parseArea(std::span<const uint8_t> area, uint32_t version) {
  uint32_t count = plat::bytes::le32(area.data() + 24);
  if (!slotTable(area, kAreaHead, count)) return std::nullopt;
  AnnoArea out;
  out.fields.assign(area.begin() + 4, area.begin() + 24);
  uint32_t itemHead = version == kVersionFirst ? kFirstItemHead : kItemHead;
  for (uint32_t i = 0; i < count; ++i) {
    auto item = sizedAt(area, plat::bytes::le32(area.data() + kAreaHead + 4 * i), itemHead);
    std::optional<AnnoItem> parsed = item ? parseItem(*item, version) : std::nullopt;
    // The first layout drops absent items; the current keeps their slots.
    if (parsed || version != kVersionFirst) out.items.push_back(std::move(parsed));
  }
  return out;
}

// --- Flattening ------------------------------------------------------------------

// Appends `bytes` to `out`; false when the result outgrows 32 bits.
bool appendBytes(Bytes& out, std::span<const uint8_t> bytes) {
  if (out.size() + bytes.size() > kMax32) return false;
  out.insert(out.end(), bytes.begin(), bytes.end());
  return true;
}

// A record with a slot table: `head` fixed bytes, then the table, then the
// children, each placed relative to the record.
template <typename Child, typename Flatten>
bool flattenSlots(Bytes& out, uint32_t head, const std::vector<std::optional<Child>>& slots, Flatten flatten) {
  uint64_t tableEnd = uint64_t(head) + 4 * uint64_t(slots.size());
  if (tableEnd > kMax32) return false;
  out.resize(tableEnd, 0);
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]) continue;
    Bytes child;
    if (!flatten(*slots[i], child)) return false;
    uint32_t at = uint32_t(out.size());
    if (!appendBytes(out, child)) return false;
    plat::bytes::putLe32(out.data() + head + 4 * i, at);
  }
  plat::bytes::putLe32(out.data(), uint32_t(out.size()));
  return true;
}

bool flattenItem(const AnnoItem& item, Bytes& out) {
  out.assign(kItemHead, 0);
  std::memcpy(out.data() + 4, item.fields.data(), std::min<size_t>(item.fields.size(), kItemFields - 4));
  plat::bytes::putLe32(out.data() + 296, uint32_t(item.parts.size()));
  return flattenSlots(out, kItemHead, item.parts, [](const Bytes& p, Bytes& o) {
    o = p;
    return true;
  });
}

bool flattenArea(const AnnoArea& area, Bytes& out) {
  out.assign(kAreaHead, 0);
  std::memcpy(out.data() + 4, area.fields.data(), std::min<size_t>(area.fields.size(), 20));
  plat::bytes::putLe32(out.data() + 24, uint32_t(area.items.size()));
  return flattenSlots(out, kAreaHead, area.items, flattenItem);
}

}  // namespace

bool parseAnnotation(std::span<const uint8_t> block, uint32_t version, Annotation& out) {
  out = {};
  if (block.size() < 8) return false;
  uint32_t count = plat::bytes::le32(block.data() + 4);
  if (!slotTable(block, 8, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    auto area = sizedAt(block, plat::bytes::le32(block.data() + 8 + 4 * i), kAreaHead);
    std::optional<AnnoArea> parsed = area ? parseArea(*area, version) : std::nullopt;
    if (parsed || version != kVersionFirst) out.areas.push_back(std::move(parsed));
  }
  return true;
}

bool parseRecord(std::span<const uint8_t> bytes, uint32_t version, Record& out, bool withImage) {
  out = {};
  if (bytes.size() < kRecordHead) return false;
  uint32_t size = plat::bytes::le32(bytes.data());
  if (size < kRecordHead || size > bytes.size()) return false;
  std::span<const uint8_t> rec = bytes.first(size);
  out.pgNo = plat::bytes::le32(rec.data() + 4);
  // A block offset that is 0 or not below the record's size is absent, and
  // so is a block whose own size runs past the record.
  if (auto a = sizedAt(rec, plat::bytes::le32(rec.data() + 8), 4)) out.tmb.emplace(a->begin(), a->end());
  if (auto b = sizedAt(rec, plat::bytes::le32(rec.data() + 12), 8)) {
    Annotation anno;
    if (parseAnnotation(*b, version, anno)) out.anno = std::move(anno);
  }
  if (!withImage) return true;
  if (auto c = sizedAt(rec, plat::bytes::le32(rec.data() + 16), 8)) out.image.emplace(c->begin(), c->end());
  return true;
}

Bytes flattenAnnotation(const Annotation& anno) {
  Bytes out(8, 0);
  plat::bytes::putLe32(out.data() + 4, uint32_t(anno.areas.size()));
  if (!flattenSlots(out, 8, anno.areas, flattenArea)) return {};
  return out;
}

Bytes flattenRecord(const Record& rec) {
  Bytes out(kRecordHead, 0);
  plat::bytes::putLe32(out.data() + 4, rec.pgNo);
  auto place = [&out](uint32_t slotAt, std::span<const uint8_t> block) {
    uint32_t at = uint32_t(out.size());
    if (!appendBytes(out, block)) return false;
    plat::bytes::putLe32(out.data() + slotAt, at);
    return true;
  };
  if (rec.tmb && !place(8, *rec.tmb)) return {};
  if (rec.anno) {
    Bytes b = flattenAnnotation(*rec.anno);
    if (b.empty() || !place(12, b)) return {};
  }
  if (rec.image && !place(16, *rec.image)) return {};
  plat::bytes::putLe32(out.data(), uint32_t(out.size()));
  return out;
}

// --- Names ------------------------------------------------------------------------

std::string infoFileName(std::string_view name, std::string_view ext) {
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.rfind('.');
  std::string out(name);
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) out.resize(dot);
  out += '.';
  out += ext;
  return out;
}

std::array<uint8_t, 4> magicOf(std::string_view ext) {
  std::array<uint8_t, 4> m{};
  for (size_t i = 0; i < 3 && i < ext.size(); ++i) m[i] = uint8_t(ext[i]);
  return m;
}

bool plainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

// --- The store ------------------------------------------------------------------------

namespace {

// --- Documents held for a request ----------------------------------------------

struct HeldDocument {
  std::string path;
  fs::File file;
  bool writable = false;
  uint64_t device = 0, inode = 0;
};

// What the HoldDocuments of this thread keep; none outside them.  Made by
// the outermost and deleted at its end: a thread-local with a destructor
// would run it at the thread's exit, after this library may have been
// unloaded.
thread_local int holdDepth = 0;
thread_local std::list<HeldDocument>* heldDocuments = nullptr;

// The document a request holds at `path`, when it is still the file the
// path names and was opened for what is asked now; one that is not is let
// go, so that the caller opens the path again as an open without holding
// would.
fs::File* heldDocument(const std::string& path, bool write) {
  if (holdDepth == 0) return nullptr;
  auto it = std::find_if(heldDocuments->begin(), heldDocuments->end(), [&](const auto& h) { return h.path == path; });
  if (it == heldDocuments->end()) return nullptr;
  auto now = fs::identityAt(path);
  if (now && now->device == it->device && now->inode == it->inode && (it->writable || !write)) return &it->file;
  heldDocuments->erase(it);
  return nullptr;
}

// Keeps a document just opened for the rest of the request (outside one,
// the caller's own open is used and closed by it).
fs::File* keepDocument(const std::string& path, bool write, fs::File& opened) {
  if (holdDepth == 0) return &opened;
  auto id = fs::identityOf(opened.fd());
  if (!id) return &opened;
  return &heldDocuments->emplace_back(HeldDocument{path, std::move(opened), write, id->device, id->inode}).file;
}

// An open document: the file held without sharing and its length.  The
// file is this object's own, or one that HoldDocuments keeps for the request.
struct Open {
  Open() = default;
  Open(const Open&) = delete;
  fs::File own;
  fs::File* file = &own;
  uint64_t length = 0;
};

// Opens the document without sharing, or finds it held for the request.
fs::Status openShut(const Store& s, Open& o, bool write) {
  if (fs::File* held = heldDocument(s.path, write)) {
    o.file = held;
    return fs::Status::Ok;
  }
  unsigned access = write ? fs::kReadWrite : fs::kRead;
  fs::Status st = o.own.open(s.path, access, fs::kShareNone, fs::Create::OpenExisting);
  // The same file held under another spelling of its path denies this
  // open: the request lets its documents go and opens it alone.
  if (st == fs::Status::SharingViolation && holdDepth > 0 && !heldDocuments->empty()) {
    heldDocuments->clear();
    st = o.own.open(s.path, access, fs::kShareNone, fs::Create::OpenExisting);
  }
  if (st == fs::Status::Ok) o.file = keepDocument(s.path, write, o.own);
  return st;
}

bool openDoc(const Store& s, Open& o, bool write) {
  return openShut(s, o, write) == fs::Status::Ok && o.file->size(o.length) == fs::Status::Ok;
}

bool magicMatches(const Open& o, const Store& s) {
  if (o.length == 0) return true;
  uint8_t m[4] = {};
  size_t got = 0;
  if (o.file->readSomeAt(0, m, 4, got) != fs::Status::Ok) return false;
  return got == 4 && std::memcmp(m, s.magic.data(), 4) == 0;
}

uint32_t read32(const Open& o, uint64_t at, bool& ok) {
  uint8_t b[4];
  if (!ok || o.file->readAt(at, b, 4) != fs::Status::Ok) {
    ok = false;
    return 0;
  }
  return plat::bytes::le32(b);
}

bool write32(Open& o, uint64_t at, uint32_t v) {
  uint8_t b[4];
  plat::bytes::putLe32(b, v);
  return o.file->writeAt(at, b, 4) == fs::Status::Ok;
}

// Where record n lies: its offset and size, both checked against the file.
struct Located {
  uint32_t version = 0;
  uint32_t pages = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
};

bool locate(const Open& o, uint32_t n, Located& at) {
  if (o.length < kHeaderSize) return false;
  bool ok = true;
  at.version = read32(o, 4, ok);
  at.pages = read32(o, kNumPagesAt, ok);
  if (!ok || n > at.pages) return false;
  uint64_t tableEnd = uint64_t(kTableStart) + 4 * (uint64_t(at.pages) + 1);
  if (tableEnd > o.length) return false;
  at.offset = read32(o, kTableStart + 4 * uint64_t(n), ok);
  if (!ok || at.offset == 0 || !within(at.offset, kRecordHead, o.length)) return false;
  at.size = read32(o, at.offset, ok);
  return ok && at.size >= kRecordHead && within(at.offset, at.size, o.length);
}

void logLine(const Store& s, const char* function, const std::string& text) {
  if (s.frame) s.frame->log(function, text);
}

uint32_t nowTick() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The table and the counts of an open document, consistent with each other
// and with the file; what edits need before they move anything.
struct Layout {
  uint32_t pages = 0;
  uint32_t recordArea = 0;
  std::vector<uint32_t> table;
};

bool readLayout(const Open& o, Layout& l) {
  if (o.length < kHeaderSize + 4) return false;
  bool ok = true;
  l.recordArea = read32(o, 8, ok);
  l.pages = read32(o, kNumPagesAt, ok);
  if (!ok) return false;
  uint64_t tableEnd = uint64_t(kTableStart) + 4 * (uint64_t(l.pages) + 1);
  if (tableEnd > o.length || l.recordArea != tableEnd) return false;
  Bytes raw(tableEnd - kTableStart);
  if (o.file->readAt(kTableStart, raw.data(), raw.size()) != fs::Status::Ok) return false;
  l.table.resize(l.pages + 1);
  for (size_t i = 0; i < l.table.size(); ++i) l.table[i] = plat::bytes::le32(raw.data() + 4 * i);
  return true;
}

bool writeTable(Open& o, const Layout& l) {
  Bytes raw(4 * l.table.size());
  for (size_t i = 0; i < l.table.size(); ++i) plat::bytes::putLe32(raw.data() + 4 * i, l.table[i]);
  return o.file->writeAt(kTableStart, raw.data(), raw.size()) == fs::Status::Ok;
}

}  // namespace

HoldDocuments::HoldDocuments() {
  if (holdDepth++ == 0) heldDocuments = new std::list<HeldDocument>;
}

HoldDocuments::~HoldDocuments() {
  if (--holdDepth == 0) {
    delete heldDocuments;
    heldDocuments = nullptr;
  }
}

bool opensForReading(const std::string& path) {
  if (heldDocument(path, false)) return true;
  if (namesNoFile(path)) return false;
  fs::File f;
  return f.openRead(path) == fs::Status::Ok;
}

bool namesNoFile(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st);
}

bool Store::exists() const {
  if (heldDocument(path, false)) return true;
  fs::File f;
  return f.open(path, fs::kRead, fs::kShareAll, fs::Create::OpenExisting) == fs::Status::Ok;
}

namespace {

// What one open finds at the document's path: a file that cannot be opened
// is left to the caller (it may be made), one that opens is a document of
// this kind or not.
enum class Found { NotOpened, Document, Other };

Found look(const Store& s) {
  if (s.path.empty()) return Found::Other;
  Open o;
  // A document this request holds answers for itself (an open of our own
  // beside it would meet its share mode); any other is looked at with
  // every sharing allowed and not kept.
  if (fs::File* held = heldDocument(s.path, false)) o.file = held;
  else if (o.own.open(s.path, fs::kRead, fs::kShareAll, fs::Create::OpenExisting) != fs::Status::Ok)
    return Found::NotOpened;
  return o.file->size(o.length) == fs::Status::Ok && magicMatches(o, s) ? Found::Document : Found::Other;
}

}  // namespace

bool Store::usable() const { return look(*this) != Found::Other; }

bool Store::create() const {
  Found found = look(*this);
  if (found == Found::Other) return false;
  // The open that found the document is the existence check as well.
  if (found == Found::Document || exists()) {
    logLine(*this, "fioCreateImgInfoFile()", "Image information file exists.");
    return true;
  }
  logLine(*this, "fioCreateImgInfoFile()", "No image information file. [" + path + "]");
  Bytes b(kNewFileSize, 0);
  std::memcpy(b.data(), magic.data(), 4);
  plat::bytes::putLe32(b.data() + 4, kVersionCurrent);
  plat::bytes::putLe32(b.data() + 8, kTableStart + 4);
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  std::tm tm{};
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &tm);
  uint16_t t[7] = {uint16_t(tm.tm_year + 1900),   uint16_t(tm.tm_mon + 1), uint16_t(tm.tm_mday),
                   uint16_t(tm.tm_hour),          uint16_t(tm.tm_min),     uint16_t(tm.tm_sec),
                   uint16_t(ts.tv_nsec / 1000000)};
  for (int i = 0; i < 7; ++i) plat::bytes::putLe16(b.data() + 272 + 2 * i, t[i]);
  plat::bytes::putLe32(b.data() + kTableStart, kTableStart + 4);
  plat::bytes::putLe32(b.data() + kTableStart + 4, kRecordHead);
  fs::File f;
  // New, never replacing: a file that appeared since the check stays.
  if (f.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::New) != fs::Status::Ok) return exists();
  bool ok = f.resize(kNewFileSize) == fs::Status::Ok && f.writeAt(0, b.data(), b.size()) == fs::Status::Ok;
  if (f.close() != fs::Status::Ok) ok = false;
  if (!ok) fs::remove(path);
  return ok;
}

bool Store::readHeader(Bytes& header) const {
  Open o;
  if (!openDoc(*this, o, false) || o.length < kHeaderSize || !magicMatches(o, *this)) return false;
  header.assign(kHeaderSize, 0);
  return o.file->readAt(0, header.data(), kHeaderSize) == fs::Status::Ok;
}

bool Store::writeHeader(std::span<const uint8_t> header) const {
  if (header.size() < kNumPagesAt) return false;
  Open o;
  if (!openDoc(*this, o, true) || o.length < kHeaderSize || !magicMatches(o, *this)) return false;
  return o.file->writeAt(0, header.data(), kNumPagesAt) == fs::Status::Ok;
}

uint32_t Store::pageCount() const {
  Bytes h;
  return readHeader(h) ? plat::bytes::le32(h.data() + kNumPagesAt) : 0;
}

uint32_t Store::version() const {
  Bytes h;
  return readHeader(h) ? plat::bytes::le32(h.data() + 4) : 0;
}

bool Store::recordSize(uint32_t n, uint32_t& size) const {
  Open o;
  Located at;
  if (!openDoc(*this, o, false) || !magicMatches(o, *this) || !locate(o, n, at)) return false;
  size = at.size;
  return true;
}

bool Store::readRecord(uint32_t n, Record& out) const {
  Open o;
  Located at;
  if (!openDoc(*this, o, false) || !magicMatches(o, *this) || !locate(o, n, at)) return false;
  if (!readableVersion(at.version)) return false;
  Bytes rec(at.size);
  if (o.file->readAt(at.offset, rec.data(), rec.size()) != fs::Status::Ok) return false;
  if (!parseRecord(rec, at.version, out, false)) return false;
  auto image = sizedAt(rec, plat::bytes::le32(rec.data() + 16), 8);
  if (!image) return true;
  size_t from = size_t(image->data() - rec.data());
  if (from + image->size() != rec.size()) {
    out.image.emplace(image->begin(), image->end());
    return true;
  }
  // The page image, laid last by the writers, keeps the bytes just read
  // instead of a second copy of the page.
  rec.erase(rec.begin(), rec.begin() + from);
  out.image = std::move(rec);
  return true;
}

bool Store::appendRecord() const {
  uint32_t start = nowTick();
  Open o;
  Layout l;
  if (!openDoc(*this, o, true) || !magicMatches(o, *this) || !readLayout(o, l)) return false;
  if (l.pages == kMax32) return false;
  // The table grows into the 4 bytes behind it.  A record lying there moves
  // to the end of the file; every other record stays where it is, so an
  // append costs the same in a long document as in a short one.
  const uint64_t gapEnd = uint64_t(l.recordArea) + 4;
  uint64_t end = o.length;
  std::vector<std::pair<uint32_t, uint32_t>> moved;  // old offset, new offset
  for (uint32_t i = 0; i < l.table.size(); ++i) {
    uint32_t& e = l.table[i];
    if (e == 0 || e >= gapEnd) continue;
    Located at;
    if (!locate(o, i, at)) {
      if (e < gapEnd) e = 0;  // would point into the table
      continue;
    }
    if (uint64_t(at.offset) + at.size <= l.recordArea) continue;
    auto same = std::find_if(moved.begin(), moved.end(), [&](const auto& m) { return m.first == e; });
    if (same != moved.end()) {
      e = same->second;
      continue;
    }
    if (end + at.size > kMax32) return false;
    Bytes rec(at.size);
    if (o.file->readAt(at.offset, rec.data(), rec.size()) != fs::Status::Ok ||
        o.file->writeAt(end, rec.data(), rec.size()) != fs::Status::Ok)
      return false;
    moved.emplace_back(e, uint32_t(end));
    e = uint32_t(end);
    end += at.size;
  }
  if (end + kRecordHead > kMax32) return false;
  uint32_t newAt = uint32_t(end);
  l.table.push_back(newAt);
  uint8_t head[kRecordHead] = {};
  plat::bytes::putLe32(head, kRecordHead);
  plat::bytes::putLe32(head + 4, l.pages + 1);
  bool ok = o.file->writeAt(newAt, head, kRecordHead) == fs::Status::Ok && writeTable(o, l) &&
            write32(o, 8, uint32_t(gapEnd)) && write32(o, kNumPagesAt, l.pages + 1);
  if (frame) frame->logTimed("fioAddPgInfoToImgInfoFile()", "", start, nowTick());
  return ok;
}

bool Store::lengthenTo(uint32_t pages) const {
  for (uint32_t have = pageCount(); have < pages; ++have)
    if (!appendRecord()) return false;
  return true;
}

namespace {
bool currentLayout(const Store& s);
}  // namespace

bool Store::toCurrentLayout() const { return currentLayout(*this); }

bool Store::replaceRecord(uint32_t n, std::span<const uint8_t> rec) const {
  uint32_t start = nowTick();
  if (rec.size() < kRecordHead || plat::bytes::le32(rec.data()) != rec.size() || !currentLayout(*this)) return false;
  Open o;
  Located at;
  if (!openDoc(*this, o, true) || !magicMatches(o, *this) || !locate(o, n, at)) return false;
  Layout l;
  if (!readLayout(o, l)) return false;
  uint64_t L = o.length, S = at.size, P = at.offset;
  // The new record takes the old one's place when that is the file's last
  // record or holds it, else it goes to the end; nothing else moves.
  const bool last = P + S == L;
  const uint64_t newAt = last || rec.size() <= S ? P : L;
  const uint64_t newLength = last ? P + rec.size() : std::max<uint64_t>(L, newAt + rec.size());
  if (newLength > kMax32) return false;
  if (newLength > L && o.file->resize(newLength) != fs::Status::Ok) return false;
  if (o.file->writeAt(newAt, rec.data(), rec.size()) != fs::Status::Ok) return false;
  for (uint32_t i = 0; i < l.table.size(); ++i) {
    uint32_t& e = l.table[i];
    if (i == n) e = uint32_t(newAt);
    else if (e >= P && e < P + S) e = 0;  // pointed into the record that was replaced
  }
  bool ok = writeTable(o, l);
  if (ok && newLength < L) ok = o.file->resize(newLength) == fs::Status::Ok;
  if (frame) frame->logTimed("fioSetPgInfoToImgInfoFile()", "", start, nowTick());
  return ok;
}

namespace {

// Builds the document anew, its records packed behind the table in page
// order, leaving out record `skip` (none when beyond the table) and
// renumbering the pages behind it; a first-layout document comes out in the
// current layout.  The result replaces the document in one step, while
// this process holds it unshared: a failure leaves it as it was.
bool rebuild(const Store& s, const Open& o, const Layout& l, uint32_t skip) {
  Bytes old(o.length);
  if (o.file->readAt(0, old.data(), old.size()) != fs::Status::Ok) return false;
  uint32_t version = plat::bytes::le32(old.data() + 4);
  bool convert = version == kVersionFirst;
  if (!readableVersion(version)) return false;
  uint32_t pages = skip <= l.pages ? l.pages - 1 : l.pages;
  uint64_t tableEnd = uint64_t(kTableStart) + 4 * (uint64_t(pages) + 1);
  Bytes out(old.begin(), old.begin() + kHeaderSize);
  if (convert) plat::bytes::putLe32(out.data() + 4, kVersionCurrent);
  plat::bytes::putLe32(out.data() + 8, uint32_t(tableEnd));
  plat::bytes::putLe32(out.data() + kNumPagesAt, pages);
  out.resize(tableEnd, 0);
  uint32_t slot = 0;
  for (uint32_t i = 0; i <= l.pages; ++i) {
    if (i == skip) continue;
    uint32_t entryAt = kTableStart + 4 * slot++;
    Located at;
    if (!locate(o, i, at)) continue;  // an invalid entry stays absent
    std::span<const uint8_t> rec(old.data() + at.offset, at.size);
    Bytes converted;
    if (convert) {
      Record r;
      if (!parseRecord(rec, version, r) || (converted = flattenRecord(r)).empty()) continue;
      rec = converted;
    }
    uint32_t newAt = uint32_t(out.size());
    if (!appendBytes(out, rec)) return false;
    if (i > skip) plat::bytes::putLe32(out.data() + newAt + 4, plat::bytes::le32(out.data() + newAt + 4) - 1);
    plat::bytes::putLe32(out.data() + entryAt, newAt);
  }
  // A delete leaves the length the table's shrinking gives: 4 zero bytes
  // follow the last record.  Slack between records is not kept.
  if (skip <= l.pages) out.resize(out.size() + 4, 0);
  return fs::replaceContent(s.path, out) == fs::Status::Ok;
}

// A first-layout document is converted whole before anything is written
// into it, so that it never holds records of both layouts.
bool currentLayout(const Store& s) {
  Open o;
  Layout l;
  if (!openDoc(s, o, false) || !magicMatches(o, s) || o.length < kHeaderSize) return false;
  bool ok = true;
  if (read32(o, 4, ok) != kVersionFirst) return ok;
  return readLayout(o, l) && rebuild(s, o, l, kMax32);
}

}  // namespace

bool Store::deleteRecord(uint32_t n) const {
  Open o;
  Layout l;
  Located target;
  if (n == 0 || !openDoc(*this, o, false) || !magicMatches(o, *this) || !readLayout(o, l) || !locate(o, n, target))
    return false;
  return rebuild(*this, o, l, n);
}

namespace {

bool setBlock(const Store& s, uint32_t n, int slot, std::optional<Bytes>* block, std::optional<Annotation>* anno) {
  Record r;
  if (!s.readRecord(n, r)) return false;
  if (slot == 0) r.tmb = std::move(*block);
  if (slot == 1) r.anno = std::move(*anno);
  if (slot == 2) r.image = std::move(*block);
  Bytes flat = flattenRecord(r);
  return !flat.empty() && s.replaceRecord(n, flat);
}

}  // namespace

bool Store::setTmbBlock(uint32_t n, std::optional<Bytes> block) const { return setBlock(*this, n, 0, &block, nullptr); }
bool Store::setAnnoBlock(uint32_t n, std::optional<Annotation> anno) const {
  return setBlock(*this, n, 1, nullptr, &anno);
}
bool Store::setImageBlock(uint32_t n, std::optional<Bytes> block) const {
  return setBlock(*this, n, 2, &block, nullptr);
}

}  // namespace scribe::pdk
