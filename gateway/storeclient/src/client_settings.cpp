// Where the client reads its settings: the connection values below the
// send client's key, and the settings reader of the send client.
#include <cstring>

#include <plat/registry.h>
#include <plat/text.h>

#include "gatedb/server.h"
#include "storeclient/StoreClient.h"

namespace storeclient {

namespace {

namespace reg = plat::registry;

constexpr int kKindText = 1;
constexpr int kKindNumber = 4;

}  // namespace

ConnectionSettings readConnectionSettings() {
  ConnectionSettings s;
  reg::Key key;
  if (reg::Key::open(reg::Hive::LocalMachine, kClientKey, key) == reg::Result::Ok) {
    uint32_t v = 0;
    if (key.queryDword("RequestPort", v) == reg::Result::Ok && v != 0 && v <= 0xFFFF) s.requestPort = uint16_t(v);
    if (key.queryDword("ReplyPort", v) == reg::Result::Ok && v != 0 && v <= 0xFFFF) s.replyPort = uint16_t(v);
    if (key.queryDword("Timeout", v) == reg::Result::Ok && v != 0 && v <= 600000) s.timeoutMs = int(v);
    key.queryString("SharedSecret", s.secret);
  }
  if (s.secret.empty()) {
    reg::Key server;
    if (reg::Key::open(reg::Hive::LocalMachine, gatedb::kServerKey, server) == reg::Result::Ok)
      server.queryString("SharedSecret", s.secret);
  }
  return s;
}

}  // namespace storeclient

NV_ENTRY int ReadGatewaySetting(const char* name, int kind, int size, void* out) {
  return plat::guardedEntry(0, [&] {
    namespace reg = plat::registry;
    if (name == nullptr || out == nullptr || size <= 0) return 0;
    reg::Key key;
    if (reg::Key::open(reg::Hive::LocalMachine, storeclient::kGatewayKey, key) != reg::Result::Ok) return 0;
    if (kind == storeclient::kKindNumber) {
      uint32_t v = 0;
      if (size < 4 || key.queryDword(name, v) != reg::Result::Ok) return 0;
      std::memcpy(out, &v, sizeof v);
      return 1;
    }
    if (kind != storeclient::kKindText) return 0;
    std::string text;
    if (key.queryString(name, text) != reg::Result::Ok) return 0;
    // The send client writes its texts without a terminator; one stored
    // with its NUL reads the same.
    if (size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    // A text longer than the buffer is not read, as a value too long for
    // its field is not shown.
    if (text.size() >= static_cast<size_t>(size)) return 0;
    std::memcpy(out, text.data(), text.size());
    static_cast<char*>(out)[text.size()] = '\0';
    return 1;
  });
}
