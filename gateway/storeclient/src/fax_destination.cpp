// The gateway address of a fax number: the gateway that serves it, found
// in the gateway database through the server (or in a local database file
// off-line), or the default gateway of the send client's settings; then
// the mail address that makes that gateway dial the number:
//
//   <relay password> "#" <dial string> "@" <gateway's domain>
//
// The dial string is what the gateway dials from where it stands: its
// local dial-out prefix and the number for a number of its own area; its
// long-distance dial-out prefix, the long-distance access code, the area
// code and the number for another area of its country; its long-distance
// dial-out prefix, the international access code, the country code, the
// area code and the number for another country.  The PIN goes first
// (position 0), last (1), or after the dial-out prefix (any other).
// What separates the digits for the eye is left out (`dialDigits`).
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <plat/path.h>
#include <plat/registry.h>

#include "storeclient/StoreClient.h"

namespace {

namespace reg = plat::registry;
using gatedb::HRESULT;
using gatedb::S_OK;

constexpr uint32_t kModeOnline = 51;
constexpr uint32_t kModeOffline = 102;
constexpr uint32_t kModeDefault = 153;

// Where a gateway stands and how it dials.
struct DialPlan {
  std::string password, domain, country, area;
  std::string localDial, distanceDial, international, longDistance, pin;
  int32_t pinPosition = 0;
};

std::string fieldText(const char* field, size_t width) { return std::string(field, gatedb::GetStringLength(field, width)); }

DialPlan planOf(const gatedb::GatewayRecord& r) {
  DialPlan p;
  p.password = fieldText(r.text6, sizeof r.text6);
  p.domain = fieldText(r.domain, sizeof r.domain);
  p.country = fieldText(r.country, sizeof r.country);
  p.area = fieldText(r.area, sizeof r.area);
  p.localDial = fieldText(r.text1, sizeof r.text1);
  p.distanceDial = fieldText(r.text2, sizeof r.text2);
  p.international = fieldText(r.text3, sizeof r.text3);
  p.longDistance = fieldText(r.text4, sizeof r.text4);
  p.pin = fieldText(r.text5, sizeof r.text5);
  p.pinPosition = r.value;
  return p;
}

std::string textValue(const reg::Key& key, const char* name) {
  std::string v;
  if (key.queryString(name, v) != reg::Result::Ok) return {};
  if (size_t nul = v.find('\0'); nul != std::string::npos) v.resize(nul);
  return v;
}

// What is written between the digits of a number for the eye (blanks,
// dashes, brackets, dots, slashes and the "+" of an international number,
// as address books hold numbers) is not dialled: kept, it would make a
// code of the own country or area another one, and it has no place in the
// mail address.
std::string dialDigits(const std::string& s) {
  std::string out;
  for (char c : s)
    if (std::string_view(" \t-().+/").find(c) == std::string_view::npos) out += c;
  return out;
}

bool sameCodeText(const std::string& a, const std::string& b) { return a == b; }

struct Number {
  std::string country, area, local;
};

std::string dialString(const DialPlan& p, const Number& n) {
  std::string prefix, body;
  if (!n.country.empty() && !sameCodeText(n.country, p.country)) {
    prefix = p.distanceDial;
    body = p.international + n.country + n.area + n.local;
  } else if (!n.area.empty() && !sameCodeText(n.area, p.area)) {
    prefix = p.distanceDial;
    body = p.longDistance + n.area + n.local;
  } else {
    prefix = p.localDial;
    body = n.local;
  }
  std::string dial = p.pinPosition == 0   ? p.pin + prefix + body
                     : p.pinPosition == 1 ? prefix + body + p.pin
                                          : prefix + p.pin + body;
  return dialDigits(dial);
}

char* copyOut(const std::string& s) {
  char* out = new char[s.size() + 1];
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// The address for a number through a dial plan; empty without a domain.
std::string formGatewayAddress(const DialPlan& plan, const Number& number) {
  if (plan.domain.empty()) return {};
  return plan.password + "#" + dialString(plan, number) + "@" + plan.domain;
}

}  // namespace

struct FaxDestinationAddress::Impl {
  Number number;
  std::string extra, alias;
  gatedb::GatewayRecord chosen{};
  bool haveChosen = false;
  storeclient::ConnectionSettings settings;
  bool haveSettings = false;

  // The number as the lookup and the dial string take it: the user's own
  // country and area code stand in for missing ones.
  Number completed(const reg::Key& key) const {
    Number n = number;
    if (n.country.empty()) n.country = textValue(key, "CountryCode");
    if (n.area.empty()) n.area = textValue(key, "AreaCode");
    n.country = dialDigits(n.country);
    n.area = dialDigits(n.area);
    n.local = dialDigits(n.local);
    return n;
  }

  unsigned long answer(const DialPlan& plan, const Number& n, char*& address) {
    std::string a = formGatewayAddress(plan, n);
    if (a.empty()) return FaxDestinationAddress::kFailed;
    address = copyOut(a);
    return FaxDestinationAddress::kOk;
  }

  unsigned long byDefaultGateway(const reg::Key& key, char*& address) {
    DialPlan p;
    p.password = textValue(key, "Default Gateway Password");
    p.domain = textValue(key, "Default Gateway Domain");
    p.country = dialDigits(textValue(key, "Default Gateway Country Code"));
    p.area = dialDigits(textValue(key, "Default Gateway Area Code"));
    p.localDial = textValue(key, "Default Gateway Local Dial");
    p.distanceDial = textValue(key, "Default Gateway Distance Dial");
    p.international = textValue(key, "InternatCode");
    p.longDistance = textValue(key, "LongDistCode");
    p.pin = textValue(key, "PIN");
    uint32_t position = 0;
    if (key.queryDword("PINLocation", position) == reg::Result::Ok) p.pinPosition = static_cast<int32_t>(position);
    if (p.domain.empty()) return FaxDestinationAddress::kNoDefaultGateway;
    Number n = completed(key);
    if (n.local.empty()) return FaxDestinationAddress::kBadNumber;
    return answer(p, n, address);
  }

  // The key block of the code query; false for codes that do not fit.
  static bool keyOf(const Number& n, std::vector<char>& key) {
    if (n.country.size() >= gatedb::kKeyAreaOffset || n.area.size() > gatedb::kCodeChars) return false;
    key.assign(gatedb::kRecordSize, 0);
    std::memcpy(key.data() + gatedb::kKeyCountryOffset, n.country.data(), n.country.size());
    std::memcpy(key.data() + gatedb::kKeyAreaOffset, n.area.data(), n.area.size());
    return true;
  }

  // Takes the one record of a least-used lookup.
  unsigned long take(gatedb::CStoreBase& store, HRESULT hr, char* found, uint32_t status, const Number& n,
                     char*& address) {
    if (hr != S_OK || found == nullptr || gatedb::statusOf(status) != 1 ||
        gatedb::lengthOf(status) < gatedb::kRecordSize) {
      if (found) store.ClearArray(found);
      return FaxDestinationAddress::kNoGateway;
    }
    std::memcpy(&chosen, found, sizeof chosen);
    store.ClearArray(found);
    haveChosen = true;
    return answer(planOf(chosen), n, address);
  }

  // Opens for reading and writing so that the usage count is written back,
  // read-only when another holds the file.  A session that has just ended
  // (the last lookup's: its close has no answer, so the server may still be
  // letting the file go) holds it for a moment only: the read-write open is
  // tried again for a tenth of a second before the lookup settles for
  // reading.
  static HRESULT openForLookup(gatedb::CStoreBase& store, const char* path) {
    constexpr int kTries = 6;
    constexpr auto kPause = std::chrono::milliseconds(20);
    for (int attempt = 1;; ++attempt) {
      HRESULT hr = store.OpenDB(path, 1, 0);
      if (hr == gatedb::kOpened || hr < 0) return hr;
      if (attempt == kTries) break;
      std::this_thread::sleep_for(kPause);
    }
    return store.OpenDB(path, 1, 1);
  }

  unsigned long online(const reg::Key& key, const Number& n, const std::vector<char>& lookupKey, char*& address) {
    std::string server = textValue(key, "Server");
    std::string database = textValue(key, "Gateway Database");
    if (database.empty()) return FaxDestinationAddress::kNoDatabasePath;
    if (server.empty()) return FaxDestinationAddress::kNoDatabase;
    CStoreClient client;
    if (haveSettings) client.SetConnectionSettings(settings);
    if (client.Connect(server.c_str(), nullptr) != S_OK) return FaxDestinationAddress::kNoConnection;
    HRESULT opened = openForLookup(client, database.c_str());
    if (opened != gatedb::kOpened) {
      bool reachable = client.IsConnected();
      client.Disconnect();
      return reachable ? FaxDestinationAddress::kNoDatabase : FaxDestinationAddress::kNoConnection;
    }
    char* found = nullptr;
    uint32_t status = 0;
    HRESULT hr = client.QueryCode(lookupKey.data(), &found, status, gatedb::kLeastUsed);
    bool broken = hr != S_OK && !client.IsConnected();
    client.Disconnect();
    if (broken) return FaxDestinationAddress::kNoConnection;
    return take(client, hr, found, status, n, address);
  }

  unsigned long offline(const reg::Key& key, const Number& n, const std::vector<char>& lookupKey, char*& address) {
    std::string database = textValue(key, "Gateway Database");
    if (database.empty()) return FaxDestinationAddress::kNoDatabasePath;
    std::string native = plat::path::isWindowsPath(database) ? plat::path::fromWindows(database) : database;
    gatedb::CDBServerStore store;
    if (native.empty() || openForLookup(store, native.c_str()) != gatedb::kOpened)
      return FaxDestinationAddress::kNoDatabase;
    char* found = nullptr;
    uint32_t status = 0;
    HRESULT hr = store.QueryCode(lookupKey.data(), &found, status, gatedb::kLeastUsed);
    return take(store, hr, found, status, n, address);
  }

  unsigned long build(char*& address, int mode) {
    address = nullptr;
    haveChosen = false;
    reg::Key key;
    bool haveKey = reg::Key::open(reg::Hive::LocalMachine, storeclient::kGatewayKey, key) == reg::Result::Ok;
    if (mode == FaxDestinationAddress::kDefaultGateway)
      return haveKey ? byDefaultGateway(key, address) : FaxDestinationAddress::kNoDefaultGateway;
    if (mode != FaxDestinationAddress::kLookUp) return FaxDestinationAddress::kFailed;
    if (!haveKey) return FaxDestinationAddress::kNoDatabasePath;
    uint32_t use = kModeOnline;
    key.queryDword("UseGatewayDatabase", use);
    if (use == kModeDefault) return byDefaultGateway(key, address);
    Number n = completed(key);
    std::vector<char> lookupKey;
    if (n.local.empty() || !keyOf(n, lookupKey)) return FaxDestinationAddress::kBadNumber;
    return use == kModeOffline ? offline(key, n, lookupKey, address) : online(key, n, lookupKey, address);
  }
};

FaxDestinationAddress::FaxDestinationAddress(const char* country, const char* area, const char* number,
                                             const char* extra, const char* alias)
    : impl_(std::make_unique<Impl>()) {
  impl_->number = {country ? country : "", area ? area : "", number ? number : ""};
  impl_->extra = extra ? extra : "";
  impl_->alias = alias ? alias : "";
}

FaxDestinationAddress::~FaxDestinationAddress() = default;

unsigned long FaxDestinationAddress::BuildEmailAddress(char*& address, int mode) {
  address = nullptr;
  try {
    return impl_->build(address, mode);
  } catch (...) {
    delete[] address;
    address = nullptr;
    return kFailed;
  }
}

unsigned long FaxDestinationAddress::FreeEmailAddress(char* address) {
  delete[] address;
  return kOk;
}

const gatedb::GatewayRecord* FaxDestinationAddress::ChosenGateway() const {
  return impl_->haveChosen ? &impl_->chosen : nullptr;
}

void FaxDestinationAddress::SetConnectionSettings(const storeclient::ConnectionSettings& settings) {
  impl_->settings = settings;
  impl_->haveSettings = true;
}
