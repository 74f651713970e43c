// Pages of an Original document kept in page files beside it, and files
// attached to its pages in the attachment list of record 0.
#include "pagefiles.h"

#include "backend.h"
#include <scribe/paths.h>

#include <plat/file.h>
#include <scribe/scribe.h>

#include <cstring>
#include <ctime>

namespace scribe {

namespace {

namespace fs = plat::file;
using pdk::Bytes;

constexpr uint32_t kAttachHead = 360;   // IMGINFO_ATTACHFILE up to byData
constexpr uint32_t kAttachExtra = 363;  // head and the 3-byte tail
constexpr uint32_t kAttachName = 12;
constexpr uint32_t kAttachNameRoom = 300;
constexpr uint32_t kListHead = 8;
constexpr uint32_t kAttachFlagAt = 12;  // dwAttach of the header

bool storeOfEntry(Frame& f, int entry, pdk::Store& s) { return originalStore(f, f.entries[entry].rec, s); }

// The page-file reference of a record's block C: the name, its page and
// count; false for a page kept inline.
struct PageFileRef {
  std::string name;
  uint32_t page = 0, count = 0;
};

bool pageFileRefOf(const pdk::Record& r, PageFileRef& out) {
  if (!r.image || r.image->size() < pdk::kPgFileHead || plat::bytes::le32(r.image->data() + 4) != 1) return false;
  const Bytes& c = *r.image;
  out.page = plat::bytes::le32(c.data() + 8);
  out.count = plat::bytes::le32(c.data() + 12);
  out.name = std::string(plat::text::terminatedText(reinterpret_cast<const char*>(c.data()) + pdk::kPgFileHead,
                                                    c.size() - pdk::kPgFileHead));
  return true;
}

Bytes pageFileBlock(const PageFileRef& ref) {
  Bytes b(ref.name.size() + 20, 0);
  plat::bytes::putLe32(b.data(), uint32_t(b.size()));
  plat::bytes::putLe32(b.data() + 4, 1);
  plat::bytes::putLe32(b.data() + 8, ref.page);
  plat::bytes::putLe32(b.data() + 12, ref.count);
  std::memcpy(b.data() + pdk::kPgFileHead, ref.name.data(), ref.name.size());
  return b;
}

// The path of a page file named in a document: only a plain file name in
// the document's own folder is used, so that no document can point the
// library at files elsewhere.
bool pageFilePath(const pdk::Store& store, const std::string& name, std::string& path) {
  if (!pdk::plainFileName(name)) return false;
  path = joinFolder(fioGetFolderPart(store.path), name);
  return path.size() < II_PATH_SIZE;
}

// --- The attachment list ------------------------------------------------------------

struct AttachList {
  std::vector<std::optional<Bytes>> entries;  // each whole, from its dwSize on
};

bool attachFlag(const pdk::Store& s, bool& set) {
  Bytes h;
  if (!s.readHeader(h)) return false;
  set = (plat::bytes::le32(h.data() + kAttachFlagAt) >> 16) != 0;
  return true;
}

bool writeAttachFlag(const pdk::Store& s, bool set) {
  Bytes h;
  if (!s.readHeader(h)) return false;
  uint32_t v = plat::bytes::le32(h.data() + kAttachFlagAt) & 0xFFFFu;
  plat::bytes::putLe32(h.data() + kAttachFlagAt, set ? v | 0x10000u : v);
  return s.writeHeader(h);
}

// The list of record 0; an absent or damaged list reads as empty, and an
// entry that does not lie within the list as an empty slot.
AttachList readList(const pdk::Store& s, bool& ok) {
  AttachList out;
  pdk::Record r;
  ok = s.readRecord(0, r);
  if (!ok || !r.tmb || r.tmb->size() < kListHead) return out;
  const Bytes& a = *r.tmb;
  uint64_t count = plat::bytes::le32(a.data() + 4);
  if (kListHead + 4 * count > a.size()) return out;
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t at = plat::bytes::le32(a.data() + kListHead + 4 * i);
    if (at == 0 || at > a.size() - 4) {
      out.entries.emplace_back();
      continue;
    }
    uint32_t size = plat::bytes::le32(a.data() + at);
    if (size < kAttachExtra || size > a.size() - at || plat::bytes::le32(a.data() + at + 356) > size - kAttachExtra) {
      out.entries.emplace_back();
      continue;
    }
    out.entries.emplace_back(Bytes(a.begin() + at, a.begin() + at + size));
  }
  return out;
}

std::optional<Bytes> flattenList(const AttachList& l) {
  uint64_t size = kListHead + 4 * uint64_t(l.entries.size());
  for (const auto& e : l.entries)
    if (e) size += e->size();
  if (size > UINT32_MAX) return std::nullopt;
  Bytes b(size, 0);
  plat::bytes::putLe32(b.data(), uint32_t(size));
  plat::bytes::putLe32(b.data() + 4, uint32_t(l.entries.size()));
  uint64_t at = kListHead + 4 * uint64_t(l.entries.size());
  for (size_t i = 0; i < l.entries.size(); ++i) {
    if (!l.entries[i]) continue;
    plat::bytes::putLe32(b.data() + kListHead + 4 * i, uint32_t(at));
    std::memcpy(b.data() + at, l.entries[i]->data(), l.entries[i]->size());
    at += l.entries[i]->size();
  }
  return b;
}

// The index in the list of the k-th attachment of `page`, -1 when none.
long findAttachment(const AttachList& l, uint32_t page, uint32_t k) {
  for (size_t i = 0; i < l.entries.size(); ++i) {
    const auto& e = l.entries[i];
    if (!e || plat::bytes::le32(e->data() + 4) != page || plat::bytes::le32(e->data() + 8) != 1) continue;
    if (k-- == 0) return long(i);
  }
  return -1;
}

void putLocalTime(uint8_t* at, const timespec& t) {
  std::tm local{};
  time_t s = t.tv_sec;
  localtime_r(&s, &local);
  const int fields[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  for (int i = 0; i < 6; ++i) plat::bytes::putLe16(at + 2 * i, uint16_t(fields[i]));
  plat::bytes::putLe16(at + 12, 0);
}

// A stored local time back to a point in time; daylight-saving time is
// taken as the date had it.
timespec localTimeAt(const uint8_t* at) {
  std::tm local{};
  local.tm_year = plat::bytes::le16(at) - 1900;
  local.tm_mon = plat::bytes::le16(at + 2) - 1;
  local.tm_mday = plat::bytes::le16(at + 4);
  local.tm_hour = plat::bytes::le16(at + 6);
  local.tm_min = plat::bytes::le16(at + 8);
  local.tm_sec = plat::bytes::le16(at + 10);
  local.tm_isdst = -1;
  return timespec{mktime(&local), 0};
}

}  // namespace

// --- Page files -------------------------------------------------------------------

bool originalPageRecord(Frame& f, int entry, uint32_t page, WorkingValues& out) {
  pdk::Store store;
  pdk::Record r;
  PageFileRef ref;
  std::string path;
  if (page == 0 || !storeOfEntry(f, entry, store) || !store.readRecord(page, r) || !pageFileRefOf(r, ref) ||
      !pageFilePath(store, ref.name, path))
    return false;
  uint8_t format = 0, compression = 0, quality = 0;
  if (!fioCheckFileFormat(f, path, ref.page, format, compression, quality)) return false;
  out = WorkingValues{};
  out.name = path;
  out.format = format;
  out.compression = compression;
  out.quality = quality;
  out.page = ref.page;
  out.count = ref.count;
  out.storePage = true;
  return true;
}

bool originalPageFile(Frame& f, int entry, std::string& path) {
  WorkingValues v;
  if (!originalPageRecord(f, entry, f.entries[entry].rec.dwPgNo, v)) return false;
  f.entries[entry].work = v;
  path = v.name;
  return true;
}

bool originalEnterPageFile(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  if (e.rec.dwPgNo == 0) return true;
  PageFileRef ref;
  ref.name = fioGetFileNamePart(nativePath(e.work.name));
  ref.page = e.work.page;
  ref.count = e.work.count;
  pdk::Store store;
  if (ref.name.empty() || ref.name.size() >= II_PATH_SIZE || !storeOfEntry(f, entry, store)) return false;
  return store.create() && store.lengthenTo(e.rec.dwPgNo) && store.setImageBlock(e.rec.dwPgNo, pageFileBlock(ref));
}

bool originalSetPageFile(Frame& f, int entry, const std::string& path) {
  Entry& e = f.entries[entry];
  e.work = WorkingValues{};
  e.work.name = nativePath(path);
  e.work.page = e.work.count = 1;
  return originalEnterPageFile(f, entry);
}

bool originalRenumberPages(Frame& f, int entry) {
  pdk::Store store;
  if (!storeOfEntry(f, entry, store)) return false;
  uint32_t pages = store.pageCount();
  for (uint32_t m = std::max<uint32_t>(f.entries[entry].rec.dwPgNo, 1); m <= pages; ++m) {
    pdk::Record r;
    PageFileRef ref;
    std::string oldPath, newName, newPath;
    if (!store.readRecord(m, r) || !pageFileRefOf(r, ref) || !pageFilePath(store, ref.name, oldPath)) continue;
    if (!fioMakePageFileName(newName, ref.name, m, true) || newName == ref.name ||
        !pageFilePath(store, newName, newPath))
      continue;
    fs::Status moved = fs::renameNoReplace(oldPath, newPath);
    if (moved == fs::Status::Ok) {
      ref.name = newName;
    } else if (moved == fs::Status::NotFound && fs::File().openRead(oldPath) != fs::Status::Ok) {
      // The file is gone: the page keeps an empty reference.
      ref = PageFileRef{};
    } else {
      // Another file holds the new name: it is never replaced, and the page
      // keeps the file it has.
      continue;
    }
    store.setImageBlock(m, pageFileBlock(ref));
  }
  return true;
}

// --- Attachments ------------------------------------------------------------------

uint32_t originalAttachFile(Frame& f, int entry, const std::string& name, const std::string& path) {
  pdk::Store store;
  std::vector<uint8_t> content;
  std::string source = nativePath(path);
  // The times are taken before the read, which may move the access time on.
  fs::Times t;
  uint8_t attr = 0;
  if (!storeOfEntry(f, entry, store) || fs::times(source, t) != fs::Status::Ok ||
      fs::attributes(source, attr) != fs::Status::Ok || fs::readWhole(source, content) != fs::Status::Ok ||
      content.empty() || content.size() > UINT32_MAX - kAttachExtra)
    return 0;
  Bytes a(content.size() + kAttachExtra, 0);
  plat::bytes::putLe32(a.data(), uint32_t(a.size()));
  plat::bytes::putLe32(a.data() + 4, f.entries[entry].rec.dwPgNo);
  plat::bytes::putLe32(a.data() + 8, 1);
  std::memcpy(a.data() + kAttachName, name.data(), std::min<size_t>(name.size(), kAttachNameRoom - 1));
  // Without a recorded birth time the file's last write stands for it.
  putLocalTime(a.data() + 312, t.hasBirth ? t.birth : t.written);
  putLocalTime(a.data() + 326, t.written);
  putLocalTime(a.data() + 340, t.accessed);
  a[354] = attr;
  plat::bytes::putLe32(a.data() + 356, uint32_t(content.size()));
  std::memcpy(a.data() + kAttachHead, content.data(), content.size());

  bool flag = false;
  if (!store.create() || !attachFlag(store, flag)) return 0;
  if (!flag && !writeAttachFlag(store, true)) return 0;
  bool ok;
  AttachList list = readList(store, ok);
  if (!flag) list.entries.clear();
  list.entries.emplace_back(std::move(a));
  std::optional<Bytes> flat = flattenList(list);
  ok = ok && flat && store.setTmbBlock(0, std::move(flat));
  if (!ok && !flag) writeAttachFlag(store, false);
  return ok ? 1 : 0;
}

uint32_t originalAttachCount(Frame& f, int entry) {
  pdk::Store store;
  bool flag = false, ok;
  if (!storeOfEntry(f, entry, store) || !attachFlag(store, flag) || !flag) return 0;
  AttachList list = readList(store, ok);
  uint32_t n = 0;
  while (findAttachment(list, f.entries[entry].rec.dwPgNo, n) >= 0) ++n;
  return n;
}

namespace {

// The k-th attachment of the entry's page; false when there is none.
bool attachmentOf(Frame& f, int entry, uint32_t k, pdk::Store& store, AttachList& list, long& index) {
  bool flag = false, ok;
  if (!storeOfEntry(f, entry, store) || !attachFlag(store, flag) || !flag) return false;
  list = readList(store, ok);
  index = findAttachment(list, f.entries[entry].rec.dwPgNo, k);
  return ok && index >= 0;
}

}  // namespace

bool originalAttachName(Frame& f, int entry, uint32_t index, std::string& name) {
  pdk::Store store;
  AttachList list;
  long i;
  if (!attachmentOf(f, entry, index, store, list, i)) return false;
  name = std::string(plat::text::terminatedText(reinterpret_cast<const char*>(list.entries[i]->data()) + kAttachName,
                                                kAttachNameRoom));
  return true;
}

uint32_t originalAttachGet(Frame& f, int entry, uint32_t index, const std::string& destination) {
  pdk::Store store;
  AttachList list;
  long i;
  if (!attachmentOf(f, entry, index, store, list, i)) return 0;
  const Bytes& a = *list.entries[i];
  uint32_t length = plat::bytes::le32(a.data() + 356);
  fs::File out;
  bool ok = out.open(destination, fs::kReadWrite, fs::kShareNone, fs::Create::Always) == fs::Status::Ok &&
            out.writeAt(0, a.data() + kAttachHead, length) == fs::Status::Ok && out.close() == fs::Status::Ok;
  ok = ok && fs::setTimes(destination, localTimeAt(a.data() + 326), localTimeAt(a.data() + 340)) == fs::Status::Ok;
  ok = ok && fs::setAttributes(destination, a[354]) == fs::Status::Ok;
  if (!ok) {
    out.close();
    fs::remove(destination);
  }
  return ok ? 1 : 0;
}

uint32_t originalAttachDelete(Frame& f, int entry, uint32_t index) {
  pdk::Store store;
  AttachList list;
  long i;
  if (!attachmentOf(f, entry, index, store, list, i)) return 0;
  size_t present = 0;
  for (const auto& e : list.entries) present += e.has_value();
  if (present == 1) {
    if (!writeAttachFlag(store, false)) return 0;
    if (store.setTmbBlock(0, std::nullopt)) return 1;
    writeAttachFlag(store, true);
    return 0;
  }
  list.entries.erase(list.entries.begin() + i);
  std::optional<Bytes> flat = flattenList(list);
  return flat && store.setTmbBlock(0, std::move(flat)) ? 1 : 0;
}

}  // namespace scribe
