// The gateway database header and the history file.
#include <gatedesk/Database.h>

#include <gatecommon/archive.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

namespace gatedesk {

namespace {

// The owner password's hash in the header's reserved bytes: a tag, the
// iteration count, the salt and the PBKDF2-HMAC-SHA256 of the password.
constexpr size_t kHashAt = 256;
constexpr char kHashTag[4] = {'N', 'V', 'P', '1'};
constexpr size_t kSaltSize = 16;
constexpr size_t kDigestSize = 32;
constexpr int32_t kHashIterations = 20000;

void putDbInt(DbHeader& h, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t getDbInt(const DbHeader& h, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(h[at + i]) << (8 * i);
  return static_cast<int32_t>(u);
}

void putDbText(DbHeader& h, size_t at, size_t width, const std::string& s) {
  std::memcpy(h.data() + at, s.data(), std::min(s.size(), width - 1));
}

std::string getDbText(const DbHeader& h, size_t at, size_t width) {
  const char* p = reinterpret_cast<const char*>(h.data() + at);
  return std::string(p, strnlen(p, width));
}

bool deriveDbKey(const std::string& password, const uint8_t* salt, int32_t iterations, uint8_t* out) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, kSaltSize, iterations,
                           EVP_sha256(), kDigestSize, out) == 1;
}

bool headerHasHash(const DbHeader& h) { return std::memcmp(h.data() + kHashAt, kHashTag, 4) == 0; }

}  // namespace

DbHeader BuildDbHeader(const GatewayDatabase& db, int32_t version, int32_t recordCount) {
  DbHeader h{};
  putDbInt(h, 4, version);
  putDbInt(h, 8, recordCount);
  putDbInt(h, 12, static_cast<int32_t>(kDbHeaderSize));
  putDbText(h, 16, 100, db.name);
  putDbText(h, 116, 100, db.logName);
  putDbText(h, 216, 20, db.owner);
  uint8_t* tag = h.data() + kHashAt;
  uint8_t* salt = tag + 8;
  uint8_t* digest = salt + kSaltSize;
  if (RAND_bytes(salt, kSaltSize) != 1 || !deriveDbKey(db.password, salt, kHashIterations, digest)) {
    // Without a hash the header would carry no password at all, which
    // would let anybody in: keep the password field instead.
    std::memset(tag, 0, 8 + kSaltSize + kDigestSize);
    putDbText(h, 236, 20, db.password);
    return h;
  }
  std::memcpy(tag, kHashTag, 4);
  putDbInt(h, kHashAt + 4, kHashIterations);
  return h;
}

DbHeaderFields ReadDbHeader(const DbHeader& h) {
  DbHeaderFields f;
  f.version = getDbInt(h, 4);
  f.recordCount = getDbInt(h, 8);
  f.firstRecord = getDbInt(h, 12);
  f.name = getDbText(h, 16, 100);
  f.logName = getDbText(h, 116, 100);
  f.owner = getDbText(h, 216, 20);
  f.hasHash = headerHasHash(h);
  if (!f.hasHash) f.password = getDbText(h, 236, 20);
  return f;
}

bool PasswordMatches(const DbHeader& h, const std::string& typed) {
  if (!headerHasHash(h)) return getDbText(h, 236, 20) == typed;
  const int32_t iterations = getDbInt(h, kHashAt + 4);
  if (iterations <= 0 || iterations > 10'000'000) return false;
  uint8_t digest[kDigestSize];
  if (!deriveDbKey(typed, h.data() + kHashAt + 8, iterations, digest)) return false;
  return CRYPTO_memcmp(digest, h.data() + kHashAt + 8 + kSaltSize, kDigestSize) == 0;
}

std::vector<uint8_t> EncodeHistory(const std::vector<HistoryEntry>& entries) {
  gatecommon::ArchiveWriter w;
  w.putInt32(static_cast<int32_t>(entries.size()));
  for (const HistoryEntry& e : entries) {
    w.putText(e.database);
    w.putText(e.server);
    w.putText(e.owner);
    w.putText(e.recordCount);
  }
  return w.bytes();
}

bool DecodeHistory(const std::vector<uint8_t>& bytes, std::vector<HistoryEntry>& out) {
  gatecommon::ArchiveReader r(bytes);
  int32_t n = 0;
  if (!r.getInt32(n) || n < 0) return false;
  for (int32_t i = 0; i < n; ++i) {
    HistoryEntry e;
    if (!r.getText(e.database) || !r.getText(e.server) || !r.getText(e.owner) || !r.getText(e.recordCount))
      return false;
    out.push_back(std::move(e));
  }
  return true;
}

}  // namespace gatedesk
