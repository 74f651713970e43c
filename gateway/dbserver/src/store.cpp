// The server's store: every operation reads the open file anew, so sessions
// that share a read-only database always see its present content.
#include "gatedb/store.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <new>

#include <plat/bytes.h>
#include <plat/path.h>

namespace gatedb {

namespace {

namespace pf = plat::file;

// Candidate lists of the code query hold at most this many records; further
// candidates are not listed.
constexpr size_t kStoreCandidateLimit = 500;

// The index counts records, not bytes, and is not checked here; callers keep it below the record
// count.
const GatewayRecord* recordAt(const char* all, size_t index) {
  return reinterpret_cast<const GatewayRecord*>(all + index * kRecordSize);
}

// The lengths are compared first, so "49" does not match "491". Two empty codes are equal.
bool sameCode(const char* a, const char* b) {
  size_t la = GetStringLength(a);
  size_t lb = GetStringLength(b);
  return la == lb && std::memcmp(a, b, la) == 0;
}

// Whole texts of at most `max` characters, case-sensitive.
bool sameText(const char* a, const char* b, size_t max) { return std::strncmp(a, b, max) == 0; }

// Gives null when memory runs out, which the callers turn into E_FAIL, and at least one byte for a
// size of 0. The arrays go back through ClearArray.
char* allocate(size_t n) { return new (std::nothrow) char[n == 0 ? 1 : n]; }

// The prefix of the new files a record-list rewrite writes beside its
// database.
constexpr const char* kRewritePrefix = ".gatedb-";

}  // namespace

// A field that is full and has no terminator gives max, and no byte past it is read.
size_t GetStringLength(const char* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n] != '\0') ++n;
  return n;
}

CDBServerStore::~CDBServerStore() { Close(); }

// May be called at any time and more than once; the destructor relies on that. Afterwards OpenDB
// can open another database.
void CDBServerStore::Close() {
  if (file_.isOpen()) file_.close();
  path_.clear();
  access_ = 0;
}

// Only for a store made with new, and the caller must not touch it afterwards.
void CDBServerStore::Disconnect() { delete this; }

HRESULT CDBServerStore::GetInterfaceVersion(int& version) {
  version = 0x10000;
  return S_OK;
}

// Leaves the file open; it is Close that closes it.
HRESULT CDBServerStore::CloseDB() { return S_OK; }

HRESULT CDBServerStore::ClearArray(char* buffer) {
  delete[] buffer;
  return S_OK;
}

HRESULT CDBServerStore::OpenDB(const char* path, int openExisting, int readOnly) {
  if (path == nullptr || path[0] == '\0') return E_FAIL;
  // A file that is already open is kept, and the answer is kOpened whatever path was given, so
  // Close must come before a different database is opened.
  if (!file_.isOpen()) {
    // Read-only applies to existing files alone, since a new database has to be written to.
    unsigned access = (openExisting && readOnly) ? pf::kRead : pf::kReadWrite;
    pf::Create create = openExisting ? pf::Create::OpenExisting : pf::Create::Always;
    // Opened descriptors are close-on-exec, so no child process inherits
    // the file or its share rules.
    if (file_.open(path, access, pf::kShareRead, create) == pf::Status::Ok) {
      // SetRecordList needs both values later: the path to replace the file, and the access to
      // reopen its successor in the same way.
      path_ = path;
      access_ = access;
      // A rewrite stopped before its move (the server killed) leaves its new
      // file, a whole copy of a database, beside the database.  A running
      // rewrite holds its file, apart from the moment between writing it
      // and taking it over.
      if (access & pf::kWrite) pf::removeLeftTemporaries(plat::path::folderOf(path_), kRewritePrefix, ".tmp", false);
    }
  }
  return file_.isOpen() ? kOpened : kOpenFailed;
}

HRESULT CDBServerStore::GetHeader(char* header) {
  if (!file_.isOpen()) return E_HANDLE;
  return file_.readAt(0, header, kHeaderSize) == pf::Status::Ok ? S_OK : E_FAIL;
}

HRESULT CDBServerStore::SetHeader(const char* header) {
  if (!file_.isOpen()) return E_HANDLE;
  return file_.writeAt(0, header, kHeaderSize) == pf::Status::Ok ? S_OK : E_FAIL;
}

HRESULT CDBServerStore::GetLog(char** out, int& length) {
  if (!file_.isOpen()) return E_HANDLE;
  uint64_t size = 0;
  // A log has no header: its entries start at offset 0, so the whole size must divide by the entry
  // size. The upper limit keeps the length within an int.
  if (file_.size(size) != pf::Status::Ok || size % kLogEntrySize != 0 || size > 0x7FFFFFFFu) return E_FAIL;
  std::unique_ptr<char[]> buffer(allocate(size));
  if (!buffer) return E_FAIL;
  if (size != 0 && file_.readAt(0, buffer.get(), size) != pf::Status::Ok) return E_FAIL;
  *out = buffer.release();
  length = static_cast<int>(size);
  return S_OK;
}

HRESULT CDBServerStore::AppendToLog(const char* entry) {
  if (!file_.isOpen()) return E_HANDLE;
  uint64_t size = 0;
  if (file_.size(size) != pf::Status::Ok) return E_FAIL;
  return appendAt(size, entry, kLogEntrySize);
}

// Failure has two forms. A file that could not be read gives S_OK with status 2 and no array,
// while a malformed file gives an error code. Callers must therefore check both the result and the
// status word.
HRESULT CDBServerStore::GetRecordList(char** out, uint32_t& status, uint32_t& length) {
  if (!file_.isOpen()) return E_HANDLE;
  uint64_t size = 0;
  if (file_.size(size) != pf::Status::Ok) {
    status = statusWord(2, 0);
    length = 0;
    return S_OK;
  }
  if (size < kHeaderSize) return E_FAIL;
  uint64_t rest = size - kHeaderSize;
  // The area behind the header must be whole records and its size must fit the 32-bit length.
  if (rest % kRecordSize != 0 || rest > 0xFFFFFFFFu) return E_FAIL;
  std::unique_ptr<char[]> buffer(allocate(rest));
  if (!buffer) return E_FAIL;
  if (rest != 0 && file_.readAt(kHeaderSize, buffer.get(), rest) != pf::Status::Ok) {
    status = statusWord(2, static_cast<uint32_t>(rest));
    length = 0;
    return S_OK;
  }
  *out = buffer.release();
  // The length is returned apart from the status word as well, because that word cannot hold the
  // size of a longer list.
  status = statusWord(1, static_cast<uint32_t>(rest));
  length = static_cast<uint32_t>(rest);
  return S_OK;
}

// The record area is written to a new file beside the database (with the
// header copied) that then replaces it in one step, so a failed write leaves
// the database as it was.  The new file is opened with this session's access
// and share rules before it takes the database's name, so no other session
// can slip in between.
HRESULT CDBServerStore::SetRecordList(const char* records, uint32_t length) {
  if (!file_.isOpen()) return E_HANDLE;
  if (!(access_ & pf::kWrite)) return E_FAIL;
  char header[kHeaderSize] = {};
  size_t got = 0;
  // The buffer starts zeroed and a short read is accepted, so a database that was just created and
  // is still empty gets a header of zeros.
  if (file_.readSomeAt(0, header, kHeaderSize, got) != pf::Status::Ok) return E_FAIL;
  struct stat st {};
  if (::fstat(file_.fd(), &st) != 0) return E_FAIL;

  std::string tempPath;
  pf::File temp;
  // The new file takes over the database's permission bits; otherwise a rewrite would change who
  // can open it.
  if (pf::createTemp(plat::path::folderOf(path_), kRewritePrefix, tempPath, temp, st.st_mode & 07777) != pf::Status::Ok)
    return E_FAIL;
  // Each step runs only if the one before it succeeded. The data is synced before the file can
  // take the database's name, so after a crash that name does not stand for content that was not
  // yet on disk.
  bool ok = temp.writeAt(0, header, kHeaderSize) == pf::Status::Ok &&
            (length == 0 || temp.writeAt(kHeaderSize, records, length) == pf::Status::Ok) &&
            temp.sync() == pf::Status::Ok && temp.close() == pf::Status::Ok;
  pf::File next;
  ok = ok && next.open(tempPath, access_, pf::kShareRead, pf::Create::OpenExisting) == pf::Status::Ok;
  ok = ok && pf::replace(tempPath, path_) == pf::Status::Ok;
  // file_ has not been touched up to here, so after a failure the session goes on with the old
  // database.
  if (!ok) {
    next.close();
    pf::remove(tempPath);
    return E_FAIL;
  }
  // The old descriptor still refers to the replaced file. Without this change the session would go
  // on reading the former content and writing to a file that no longer has the name.
  file_ = std::move(next);
  return S_OK;
}

HRESULT CDBServerStore::AppendRecords(const char* records, uint32_t length) {
  if (!file_.isOpen()) return E_HANDLE;
  uint64_t size = 0;
  if (file_.size(size) != pf::Status::Ok) return E_FAIL;
  // Nothing to add is a success, and the file is not written. The caller must pass whole records,
  // as the dispatcher has checked, or the list can no longer be read.
  if (length == 0) return S_OK;
  return appendAt(size, records, length);
}

// A write that stops part way (a full disk, a size limit) would leave a
// piece of an entry at the end, and the file would then be refused whole
// as malformed: the file is cut back to the length it had.
HRESULT CDBServerStore::appendAt(uint64_t end, const char* data, size_t length) {
  if (file_.writeAt(end, data, length) == pf::Status::Ok) return S_OK;
  file_.resize(end);
  return E_FAIL;
}

// Merges records into the stored list by domain and rewrites the whole list. With a and b stored,
// incoming b and c give a, the new b, and c at the end.
HRESULT CDBServerStore::SetRecord(const char* records, uint32_t length, int keepCounter) {
  char* stored = nullptr;
  uint32_t status = 0;
  uint32_t storedLength = 0;
  HRESULT hr = GetRecordList(&stored, status, storedLength);
  // Takes the array over before the checks, so it is freed on the failing return as well.
  std::unique_ptr<char[]> own(stored);
  if (hr != S_OK || statusOf(status) != 1) return E_FAIL;
  size_t storedCount = storedLength / kRecordSize;
  std::vector<char> fresh;
  for (size_t i = 0; i < length / kRecordSize; ++i) {
    const char* incoming = records + i * kRecordSize;
    const auto* in = reinterpret_cast<const GatewayRecord*>(incoming);
    bool found = false;
    // The first stored record with the domain is replaced in its place, and any further one stays
    // as it is.
    for (size_t j = 0; j < storedCount; ++j) {
      auto* target = reinterpret_cast<GatewayRecord*>(stored + j * kRecordSize);
      if (!sameText(target->domain, in->domain, kDomainChars)) continue;
      // Saved before the copy overwrites it. Clients' updates keep the stored count, while
      // packMatches passes 0 so that its raised count is the one written.
      uint32_t usage = target->usage;
      std::memcpy(target, incoming, kRecordSize);
      if (keepCounter) target->usage = usage;
      found = true;
      break;
    }
    // New records are not compared with each other, so two with the same new domain are both
    // appended.
    if (!found) fresh.insert(fresh.end(), incoming, incoming + kRecordSize);
  }
  std::vector<char> all(stored, stored + storedLength);
  all.insert(all.end(), fresh.begin(), fresh.end());
  return SetRecordList(all.data(), static_cast<uint32_t>(all.size())) == S_OK ? S_OK : E_FAIL;
}

// Loads the list for a lookup. When any is false there is nothing to search, either through an
// error or because the list is empty, and the caller returns hr at once.
CDBServerStore::Loaded CDBServerStore::recordsForLookup(uint32_t* status) {
  Loaded loaded;
  char* raw = nullptr;
  uint32_t listStatus = 0, bytes = 0;
  if (GetRecordList(&raw, listStatus, bytes) != S_OK) {
    loaded.hr = file_.isOpen() ? E_FAIL : E_HANDLE;
    return loaded;
  }
  loaded.records.reset(raw);
  if (statusOf(listStatus) != 1 || bytes == 0) {
    // Keeps the status of the list, 1 for an empty one or 2 for a failed read, with a length of 0.
    if (status) *status = statusWord(statusOf(listStatus), 0);
    return loaded;
  }
  loaded.count = bytes / kRecordSize;
  loaded.any = true;
  return loaded;
}

// Turns the listed indexes into the array for the client: all of them, the least used, or, for any
// other mode, the first.
HRESULT CDBServerStore::packMatches(const char* all, const std::vector<uint32_t>& listed, int32_t mode, char** out,
                                    uint32_t& status) {
  if (listed.empty()) {
    status = statusWord(1, 0);
    return S_OK;
  }
  if (mode == kAllMatches) {
    size_t bytes = listed.size() * kRecordSize;
    char* buffer = allocate(bytes);
    if (!buffer) return E_FAIL;
    for (size_t i = 0; i < listed.size(); ++i)
      std::memcpy(buffer + i * kRecordSize, all + size_t{listed[i]} * kRecordSize, kRecordSize);
    *out = buffer;
    status = statusWord(1, static_cast<uint32_t>(bytes));
    return S_OK;
  }
  uint32_t chosen = listed.front();
  if (mode == kLeastUsed) {
    // The comparison is strict, so among equals the earliest listed wins: with counts 5, 3 and 3
    // the second record is chosen.
    for (uint32_t index : listed)
      if (recordAt(all, index)->usage < recordAt(all, chosen)->usage) chosen = index;
  }
  char* buffer = allocate(kRecordSize);
  if (!buffer) return E_FAIL;
  std::memcpy(buffer, all + size_t{chosen} * kRecordSize, kRecordSize);
  if (mode == kLeastUsed) {
    auto* record = reinterpret_cast<GatewayRecord*>(buffer);
    // The client gets the raised count, so a record stored with 3 is returned with 4. Writing it
    // back goes through SetRecord and rewrites the whole list.
    record->usage = record->usage + 1;
    // A read-only database keeps its count (its write would fail); the
    // choice stands either way.
    if (access_ & pf::kWrite) SetRecord(buffer, kRecordSize, 0);
  }
  *out = buffer;
  status = statusWord(1, kRecordSize);
  return S_OK;
}

HRESULT CDBServerStore::GetRecordByName(const char* names, uint32_t length, char** out, uint32_t& status,
                                        int32_t mode) {
  Loaded loaded = recordsForLookup(&status);
  if (!loaded.any) return loaded.hr;
  const char* all = loaded.records.get();
  const uint32_t count = loaded.count;
  std::vector<uint32_t> listed;
  // Whole names are counted, so a piece of a name at the end is ignored.
  size_t nameCount = length / kNameChars;
  for (uint32_t i = 0; i < count; ++i) {
    for (size_t n = 0; n < nameCount; ++n) {
      if (!sameText(recordAt(all, i)->name, names + n * kNameChars, kNameChars)) continue;
      listed.push_back(i);
      // When a single record is wanted, one matching name is enough. In the other two modes a
      // record is listed once for each name it matches, so the same name sent twice lists it
      // twice.
      if (mode != kAllMatches && mode != kLeastUsed) break;
    }
  }
  return packMatches(all, listed, mode, out, status);
}

HRESULT CDBServerStore::GetRecordById(const char* ids, uint32_t length, char** out, uint32_t& status) {
  Loaded loaded = recordsForLookup(&status);
  if (!loaded.any) return loaded.hr;
  const char* all = loaded.records.get();
  const uint32_t count = loaded.count;
  std::vector<uint32_t> listed;
  size_t idCount = length / sizeof(int32_t);
  for (uint32_t i = 0; i < count; ++i) {
    for (size_t n = 0; n < idCount; ++n) {
      // The ids arrive as little-endian bytes at any alignment, so they are put together from
      // bytes and not read through an int pointer.
      const auto id = static_cast<int32_t>(plat::bytes::le32(ids + n * sizeof(int32_t)));
      if (recordAt(all, i)->id == id) {
        listed.push_back(i);
        // A record is listed once even when the client sent its id twice.
        break;
      }
    }
  }
  return packMatches(all, listed, kAllMatches, out, status);
}

HRESULT CDBServerStore::QueryDomain(const char* domain, char** out, uint32_t& status, int32_t mode) {
  Loaded loaded = recordsForLookup(&status);
  if (!loaded.any) return loaded.hr;
  const char* all = loaded.records.get();
  const uint32_t count = loaded.count;
  std::vector<uint32_t> listed;
  for (uint32_t i = 0; i < count; ++i) {
    if (!sameText(recordAt(all, i)->domain, domain, kDomainChars)) continue;
    listed.push_back(i);
    // packMatches would take the first match anyway, so the rest of the list need not be searched.
    if (mode != kAllMatches && mode != kLeastUsed) break;
  }
  return packMatches(all, listed, mode, out, status);
}

// Looks for gateways in falling order of fit: records of the country and area themselves, then
// service groups that list the area, then groups that cover the whole country, and last the
// records flagged as fallback. The first kind with a match supplies the candidates, and the mode
// picks among them.
HRESULT CDBServerStore::QueryCode(const char* key, char** out, uint32_t& status, int32_t mode) {
  // Without records the status word stays as it was.
  Loaded loaded = recordsForLookup(nullptr);
  if (!loaded.any) {
    if (loaded.hr != S_OK) status = statusWord(0, 0);
    return loaded.hr;
  }
  const char* all = loaded.records.get();
  const uint32_t count = loaded.count;
  const char* country = key + kKeyCountryOffset;
  const char* area = key + kKeyAreaOffset;

  std::vector<uint32_t> result, countryList, wholeCountry, fallback;
  bool countryMatched = false;
  for (uint32_t i = 0; i < count; ++i) {
    const GatewayRecord* r = recordAt(all, i);
    // A record is a fallback if bit 0x100 is set, or if 0x10 and 0x01 are both set: flags of 0x11
    // qualify, 0x10 alone does not.
    if (((r->flags & 0x100) || (r->flags & 0x11) == 0x11) && fallback.size() < kStoreCandidateLimit)
      fallback.push_back(i);
    if (sameCode(r->country, country)) {
      countryMatched = true;
      if (countryList.size() < kStoreCandidateLimit) countryList.push_back(i);
      if (sameCode(r->area, area)) result.push_back(i);
    }
  }
  // Adds a record by its service groups. The first group for the country decides, as the loop ends
  // after it, and later groups for the same country are not looked at.
  auto searchGroups = [&](uint32_t i) {
    const GatewayRecord* r = recordAt(all, i);
    for (const ServiceGroup& g : r->groups) {
      if (!sameCode(g.country, country)) continue;
      if (g.allAreas != 0) {
        if (wholeCountry.size() < kStoreCandidateLimit) wholeCountry.push_back(i);
      } else {
        // The count comes from the file, so it is held between 0 and 40 before it is used as a
        // bound: -1 becomes 0 and 50 becomes 40.
        int32_t used = g.areaCount < 0 ? 0 : (g.areaCount > 40 ? 40 : g.areaCount);
        for (int32_t a = 0; a < used; ++a) {
          if (sameCode(g.areas[a], area)) {
            result.push_back(i);
            break;
          }
        }
      }
      break;
    }
  };
  if (result.empty()) {
    // If some record belongs to the country, only the groups of such records are searched.
    // Otherwise those of all records are, since a gateway elsewhere may serve the country.
    if (countryMatched) {
      for (uint32_t i : countryList) searchGroups(i);
    } else {
      for (uint32_t i = 0; i < count; ++i) searchGroups(i);
    }
  }
  // Group matches on the area are already in result, so a group for the whole country counts only
  // when no record names the area.
  if (result.empty()) result = !wholeCountry.empty() ? wholeCountry : fallback;
  // The error makes replyLookup send the failure word, so here the client does not see an empty
  // match list as it does from the other lookups.
  if (result.empty()) {
    status = statusWord(1, 0);
    return E_FAIL;
  }
  return packMatches(all, result, mode, out, status);
}

}  // namespace gatedb
