// The store's operations as requests on one server session.  A reply that
// breaks off leaves the stream out of step, so the session is then closed
// and every later operation fails until the next Connect.
#include <plat/bytes.h>

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gatedb/client.h"
#include "gatedb/commands.h"
#include "storeclient/StoreClient.h"

namespace {

using gatedb::E_FAIL;
using gatedb::HRESULT;
using gatedb::kRecordSize;
using gatedb::S_OK;

// Replies grow as their bytes arrive, a slice at a time, so that a length
// a peer announces never allocates more than it really sends.
constexpr size_t kReplySlice = 1u << 20;
// The longest reply taken: a record list of 100000 gateways.
constexpr uint64_t kMaxReplyBytes = uint64_t{100000} * kRecordSize;

constexpr size_t kAdminOffset = offsetof(gatedb::GatewayDBHeader, owner);
constexpr size_t kPasswordOffset = offsetof(gatedb::GatewayDBHeader, password);

char* allocateReply(size_t n) { return new (std::nothrow) char[n == 0 ? 1 : n]; }

}  // namespace

struct CStoreClient::Impl {
  gatedb::CClientProtocol session;
  storeclient::ConnectionSettings settings;
  bool haveSettings = false;

  bool connected() const { return session.IsOpen(); }
  void drop() { session.Close(); }

  bool send(const void* data, size_t n) {
    if (session.Write(data, static_cast<unsigned>(n)) == S_OK) return true;
    drop();
    return false;
  }
  bool sendWord(int32_t v) { return send(&v, sizeof v); }
  bool receive(void* data, size_t n) {
    if (n == 0) return true;
    if (session.Read(data, static_cast<unsigned>(n)) == S_OK) return true;
    drop();
    return false;
  }
  bool receiveWord(int32_t& v) { return receive(&v, sizeof v); }

  // `n` bytes into a new buffer.
  bool receiveBlock(uint64_t n, std::unique_ptr<char[]>& out) {
    if (n > kMaxReplyBytes) {
      drop();
      return false;
    }
    std::vector<char> grown;
    while (grown.size() < n) {
      size_t take = static_cast<size_t>(std::min<uint64_t>(kReplySlice, n - grown.size()));
      size_t at = grown.size();
      grown.resize(at + take);
      if (!receive(grown.data() + at, take)) return false;
    }
    out.reset(allocateReply(grown.size()));
    if (!out) return false;
    if (!grown.empty()) std::memcpy(out.get(), grown.data(), grown.size());
    return true;
  }

  // A reply of int32 1 or 2.
  HRESULT simpleReply() {
    int32_t word = 0;
    if (!receiveWord(word)) return E_FAIL;
    if (word == gatedb::kReplyOk) return S_OK;
    if (word != gatedb::kReplyFailed) drop();
    return E_FAIL;
  }

  // The reply of a lookup: the sub-operation and the status word, then the
  // records its length half counts.
  HRESULT lookupReply(int32_t subop, char** out, uint32_t& status) {
    if (out) *out = nullptr;
    int32_t word = 0;
    if (!receiveWord(word)) return E_FAIL;
    if (word == gatedb::kReplyFailed) return E_FAIL;
    if (word != subop || !receive(&status, sizeof status)) {
      drop();
      return E_FAIL;
    }
    uint16_t length = gatedb::lengthOf(status);
    if (length % kRecordSize != 0) {
      drop();
      return E_FAIL;
    }
    if (gatedb::statusOf(status) != 1 || length == 0) return S_OK;
    std::unique_ptr<char[]> records;
    if (!receiveBlock(length, records)) return E_FAIL;
    if (out) *out = records.release();
    return S_OK;
  }

  // A request of the length, then the blocks.
  HRESULT sendRecords(int32_t code, const char* records, uint32_t length) {
    if (length % kRecordSize != 0 || (length != 0 && records == nullptr)) return storeclient::E_INVALIDARG;
    if (!sendWord(code) || !send(&length, sizeof length)) return E_FAIL;
    for (uint32_t at = 0; at < length; at += kRecordSize)
      if (!send(records + at, kRecordSize)) return E_FAIL;
    return simpleReply();
  }

  HRESULT headerField(size_t offset, size_t width, char* buffer, uint32_t capacity, CStoreClient& self) {
    if (buffer == nullptr || capacity == 0) return storeclient::E_INVALIDARG;
    char header[gatedb::kHeaderSize];
    HRESULT hr = self.GetHeader(header);
    if (hr != S_OK) return hr;
    size_t n = gatedb::GetStringLength(header + offset, width);
    if (n >= capacity) n = capacity - 1;
    std::memcpy(buffer, header + offset, n);
    buffer[n] = '\0';
    return S_OK;
  }

  HRESULT setHeaderField(size_t offset, size_t width, const char* text, CStoreClient& self) {
    if (text == nullptr || std::strlen(text) >= width) return storeclient::E_INVALIDARG;
    char header[gatedb::kHeaderSize];
    HRESULT hr = self.GetHeader(header);
    if (hr != S_OK) return hr;
    std::memset(header + offset, 0, width);
    std::memcpy(header + offset, text, std::strlen(text));
    return self.SetHeader(header);
  }
};

CStoreClient::CStoreClient() : impl_(std::make_unique<Impl>()) {}
CStoreClient::~CStoreClient() = default;

bool CStoreClient::IsConnected() const { return impl_->connected(); }

void CStoreClient::SetConnectionSettings(const storeclient::ConnectionSettings& settings) {
  impl_->settings = settings;
  impl_->haveSettings = true;
}

HRESULT CStoreClient::Connect(const char* host, const char* fallbackHost) {
  impl_->drop();
  if (!impl_->haveSettings) impl_->settings = storeclient::readConnectionSettings();
  const storeclient::ConnectionSettings& s = impl_->settings;
  // This machine's own name may resolve to an address its server does not
  // listen on (Debian gives it 127.0.1.1): the server of this machine is
  // reached on the loopback.
  char self[256] = {};
  ::gethostname(self, sizeof self - 1);
  for (const char* named : {host, fallbackHost}) {
    const char* h = named != nullptr && self[0] != '\0' && strcasecmp(named, self) == 0 ? "localhost" : named;
    if (h == nullptr || h[0] == '\0') continue;
    if (gatedb::ConnectSession(impl_->session, h, s.requestPort, s.replyPort, s.secret, s.timeoutMs) == S_OK) {
      // Inside a session only the replies are timed: commands may wait.
      impl_->session.SetTimeout(s.timeoutMs);
      return S_OK;
    }
    impl_->drop();
  }
  return E_FAIL;
}

void CStoreClient::Disconnect() { impl_->drop(); }

void CStoreClient::AdoptSession(int readingFd, int writingFd, int timeoutMs) {
  impl_->drop();
  impl_->session.Adopt(readingFd, writingFd);
  impl_->session.SetTimeout(timeoutMs);
}

HRESULT CStoreClient::GetInterfaceVersion(int& version) {
  version = 0x10000;
  return S_OK;
}

HRESULT CStoreClient::GetRecordByName(const char* names, uint32_t length, char** out, uint32_t& status,
                                      int32_t mode) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  if (length % gatedb::kNameChars != 0 || (length != 0 && names == nullptr)) return storeclient::E_INVALIDARG;
  if (!impl_->sendWord(gatedb::kLookup) || !impl_->sendWord(gatedb::kByName) || !impl_->send(&length, sizeof length) ||
      !impl_->send(names, length) || !impl_->sendWord(mode))
    return E_FAIL;
  return impl_->lookupReply(gatedb::kByName, out, status);
}

HRESULT CStoreClient::GetRecordById(const char* ids, uint32_t length, char** out, uint32_t& status) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  if (length % sizeof(int32_t) != 0 || (length != 0 && ids == nullptr)) return storeclient::E_INVALIDARG;
  if (!impl_->sendWord(gatedb::kLookup) || !impl_->sendWord(gatedb::kById) || !impl_->send(&length, sizeof length) ||
      !impl_->send(ids, length))
    return E_FAIL;
  return impl_->lookupReply(gatedb::kById, out, status);
}

HRESULT CStoreClient::GetHeader(char* header) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  if (header == nullptr) return storeclient::E_INVALIDARG;
  int32_t word = 0;
  if (!impl_->sendWord(gatedb::kGetHeader) || !impl_->receiveWord(word)) return E_FAIL;
  if (word == gatedb::kReplyFailed) return E_FAIL;
  if (word != gatedb::kGetHeader) {
    impl_->drop();
    return E_FAIL;
  }
  return impl_->receive(header, gatedb::kHeaderSize) ? S_OK : E_FAIL;
}

HRESULT CStoreClient::SetHeader(const char* header) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  if (header == nullptr) return storeclient::E_INVALIDARG;
  if (!impl_->sendWord(gatedb::kSetHeader) || !impl_->send(header, gatedb::kHeaderSize)) return E_FAIL;
  return impl_->simpleReply();
}

HRESULT CStoreClient::GetLog(char** out, int& length) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  if (out == nullptr) return storeclient::E_INVALIDARG;
  *out = nullptr;
  length = 0;
  int32_t word = 0;
  uint32_t n = 0;
  if (!impl_->sendWord(gatedb::kGetLog) || !impl_->receiveWord(word)) return E_FAIL;
  if (word == gatedb::kReplyFailed) return E_FAIL;
  if (word != gatedb::kGetLog || !impl_->receive(&n, sizeof n) || n % gatedb::kLogEntrySize != 0 || n > INT32_MAX) {
    impl_->drop();
    return E_FAIL;
  }
  std::unique_ptr<char[]> log;
  if (!impl_->receiveBlock(n, log)) return E_FAIL;
  *out = log.release();
  length = static_cast<int>(n);
  return S_OK;
}

HRESULT CStoreClient::AppendToLog(const char* entry) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  if (entry == nullptr) return storeclient::E_INVALIDARG;
  if (!impl_->sendWord(gatedb::kAppendToLog) || !impl_->send(entry, gatedb::kLogEntrySize)) return E_FAIL;
  return impl_->simpleReply();
}

HRESULT CStoreClient::GetRecordList(char** out, uint32_t& status, uint32_t& length) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  if (out == nullptr) return storeclient::E_INVALIDARG;
  *out = nullptr;
  length = 0;
  int32_t word = 0;
  uint32_t head[2] = {0, 0};
  if (!impl_->sendWord(gatedb::kGetRecordList) || !impl_->receiveWord(word)) return E_FAIL;
  if (word == gatedb::kReplyFailed) return E_FAIL;
  if (word != gatedb::kGetRecordList || !impl_->receive(head, sizeof head) || head[1] % kRecordSize != 0) {
    impl_->drop();
    return E_FAIL;
  }
  status = head[0];
  if (gatedb::statusOf(status) != 1 || head[1] == 0) return S_OK;
  std::unique_ptr<char[]> records;
  if (!impl_->receiveBlock(head[1], records)) return E_FAIL;
  *out = records.release();
  length = head[1];
  return S_OK;
}

HRESULT CStoreClient::SetRecordList(const char* records, uint32_t length) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  return impl_->sendRecords(gatedb::kSetRecordList, records, length);
}

HRESULT CStoreClient::SetRecord(const char* records, uint32_t length, int /*keepCounter*/) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  return impl_->sendRecords(gatedb::kSetRecord, records, length);
}

HRESULT CStoreClient::AppendRecords(const char* records, uint32_t length) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  return impl_->sendRecords(gatedb::kAppendRecords, records, length);
}

HRESULT CStoreClient::QueryDomain(const char* domain, char** out, uint32_t& status, int32_t mode) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  if (domain == nullptr) return storeclient::E_INVALIDARG;
  char field[gatedb::kDomainChars] = {};
  std::memcpy(field, domain, gatedb::GetStringLength(domain, sizeof field));
  if (!impl_->sendWord(gatedb::kQuery) || !impl_->sendWord(gatedb::kByDomain) || !impl_->send(field, sizeof field) ||
      !impl_->sendWord(mode))
    return E_FAIL;
  return impl_->lookupReply(gatedb::kByDomain, out, status);
}

HRESULT CStoreClient::QueryCode(const char* key, char** out, uint32_t& status, int32_t mode) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  if (key == nullptr) return storeclient::E_INVALIDARG;
  if (!impl_->sendWord(gatedb::kQuery) || !impl_->sendWord(gatedb::kByCode) || !impl_->send(key, kRecordSize) ||
      !impl_->sendWord(mode))
    return E_FAIL;
  return impl_->lookupReply(gatedb::kByCode, out, status);
}

HRESULT CStoreClient::OpenDB(const char* path, int openExisting, int readOnly) {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  if (path == nullptr || path[0] == '\0') return E_FAIL;
  size_t n = std::strlen(path);
  if (n >= gatedb::kPathSize) return storeclient::E_INVALIDARG;
  char field[gatedb::kPathSize] = {};
  std::memcpy(field, path, n);
  int32_t code = !openExisting ? gatedb::kCreate : readOnly ? gatedb::kOpenReadOnly : gatedb::kOpenReadWrite;
  int32_t result = 0;
  if (!impl_->sendWord(code) || !impl_->send(field, sizeof field) || !impl_->receiveWord(result)) return E_FAIL;
  return result;
}

HRESULT CStoreClient::ListDatabases(std::vector<std::string>& names) {
  names.clear();
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  int32_t code = 0;
  uint32_t count = 0;
  if (!impl_->sendWord(gatedb::kListDatabases) || !impl_->receiveWord(code) || code != gatedb::kListDatabases ||
      !impl_->receive(&count, sizeof count) || count > gatedb::kMaxListed)
    return E_FAIL;
  for (uint32_t i = 0; i < count; ++i) {
    char field[gatedb::kPathSize + 1] = {};
    if (!impl_->receive(field, gatedb::kPathSize)) return E_FAIL;
    names.emplace_back(field);
  }
  return S_OK;
}

HRESULT CStoreClient::CloseDB() {
  if (!impl_->connected()) return storeclient::E_NOTCONNECTED;
  return impl_->sendWord(gatedb::kCloseFile) ? S_OK : E_FAIL;
}

HRESULT CStoreClient::ClearArray(char* buffer) {
  delete[] buffer;
  return S_OK;
}

HRESULT CStoreClient::GetDBVersion(int& version) {
  char header[gatedb::kHeaderSize];
  HRESULT hr = GetHeader(header);
  if (hr == S_OK) version = static_cast<int32_t>(plat::bytes::le32(header + offsetof(gatedb::GatewayDBHeader, version)));
  return hr;
}

HRESULT CStoreClient::GetRecordCount(int& count) {
  char header[gatedb::kHeaderSize];
  HRESULT hr = GetHeader(header);
  if (hr == S_OK)
    count = static_cast<int32_t>(plat::bytes::le32(header + offsetof(gatedb::GatewayDBHeader, recordCount)));
  return hr;
}

HRESULT CStoreClient::GetDBAdminName(char* buffer, uint32_t capacity) {
  return impl_->headerField(kAdminOffset, sizeof(gatedb::GatewayDBHeader::owner), buffer, capacity, *this);
}

HRESULT CStoreClient::SetDBAdminName(const char* name) {
  return impl_->setHeaderField(kAdminOffset, sizeof(gatedb::GatewayDBHeader::owner), name, *this);
}

HRESULT CStoreClient::GetDBPassword(char* buffer, uint32_t capacity) {
  return impl_->headerField(kPasswordOffset, sizeof(gatedb::GatewayDBHeader::password), buffer, capacity, *this);
}

HRESULT CStoreClient::SetDBPassword(const char* password) {
  return impl_->setHeaderField(kPasswordOffset, sizeof(gatedb::GatewayDBHeader::password), password, *this);
}

NV_ENTRY void DWordToStr(uint32_t word, uint16_t halves[2]) {
  plat::guardedEntry([&] {
    if (halves == nullptr) return;
    halves[0] = gatedb::statusOf(word);
    halves[1] = gatedb::lengthOf(word);
  });
}

NV_ENTRY uint32_t GetStringLength(const char* text, uint32_t max) {
  return plat::guardedEntry(0u, [&] {
    return text == nullptr ? 0u : static_cast<uint32_t>(gatedb::GetStringLength(text, max));
  });
}
