// The send client's registry values.
#include <telvora/Settings.h>

namespace telvora {

namespace reg = plat::registry;

// Wraps the client's registry key in small readers and writers that report success as a bool. Each
// checks that the key is valid first, so a key that OpenClientKey could neither open nor create
// makes them fail quietly instead of needing a test at every call.
reg::Key OpenClientKey() {
  reg::Key key;
  if (reg::Key::open(reg::Hive::LocalMachine, kClientKey, key) == reg::Result::Ok) return key;
  reg::Key::create(reg::Hive::LocalMachine, kClientKey, key);
  return key;
}

// bufferSize counts the terminator, so a size of 8 admits at most 7 characters. On failure out
// keeps its old content, which lets callers set a default beforehand.
bool ReadText(const reg::Key& key, std::string_view name, size_t bufferSize, std::string& out) {
  if (!key.valid()) return false;
  reg::Value v;
  if (key.query(name, v) != reg::Result::Ok) return false;
  if (v.type != reg::Type::String && v.type != reg::Type::ExpandString) return false;
  std::string text(v.data.begin(), v.data.end());
  if (size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  // A value that does not fit the buffer with its terminator is not read.
  if (text.size() >= bufferSize) return false;
  out = std::move(text);
  return true;
}

bool WriteText(const reg::Key& key, std::string_view name, std::string_view text) {
  return key.valid() && key.setString(name, text) == reg::Result::Ok;
}

// Stores exactly the bytes given and adds no terminator; a caller that wants one must include it.
bool WriteTextBytes(const reg::Key& key, std::string_view name, std::string_view bytes) {
  if (!key.valid()) return false;
  reg::Value v;
  v.type = reg::Type::String;
  v.data.assign(bytes.begin(), bytes.end());
  return key.set(name, v) == reg::Result::Ok;
}

bool ReadNumber(const reg::Key& key, std::string_view name, uint32_t& out) {
  return key.valid() && key.queryDword(name, out) == reg::Result::Ok;
}

bool WriteNumber(const reg::Key& key, std::string_view name, uint32_t v) {
  return key.valid() && key.setDword(name, v) == reg::Result::Ok;
}

// The length is tested first, so short paths are never read past their end. \\server\share passes,
// C:\docs does not.
bool IsUncPath(std::string_view path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

bool ReadSendOptions(int& showClient, int& resolvedAddress) {
  showClient = 0;
  resolvedAddress = 0;
  reg::Key key;
  if (reg::Key::open(reg::Hive::LocalMachine, kClientKey, key) != reg::Result::Ok) return false;
  uint32_t v = 0;
  if (ReadNumber(key, value::kShowEmailClient, v)) showClient = static_cast<int>(v);
  // Only this value decides the result: a missing kShowEmailClient just leaves 0. On false
  // showClient may already be set, so SendWorker resets both.
  if (!ReadNumber(key, value::kSendResolved, v)) return false;
  resolvedAddress = static_cast<int>(v);
  return true;
}

void ClearDefaultGatewayValues(const reg::Key& key) {
  static constexpr const char* kDefaults[] = {value::kDefName,    value::kDefPassword,  value::kDefDomain,
                                              value::kDefCountry, value::kDefArea,      value::kDefNumber,
                                              value::kDefLocalDial, value::kDefDistanceDial};
  // The length is given because a view made from the literal alone would stop at the zero and hold
  // no bytes.
  const std::string_view zero("\0", 1);
  for (const char* name : kDefaults) WriteTextBytes(key, name, zero);
  WriteTextBytes(key, value::kPin, zero);
  WriteNumber(key, value::kPinLocation, 0);
}

}  // namespace telvora
