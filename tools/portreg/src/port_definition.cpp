#include <portreg/port_definition.h>

#include <plat/bytes.h>
#include <plat/mapped_profile.h>
#include <plat/registry.h>
#include <plat/text.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace portreg {
namespace {

constexpr uint32_t kProfileBuffer = 256;

struct ListKeys {
  const char* section;
  const char* countKey;
  const char* entryKey;  // the port list's texts, else the numbers
};
constexpr ListKeys kListKeys[kListCount] = {
    {"Port", "NumOfPort", "Port"},           {"Baud Rate", "NumOfRate", "Rate"},
    {"Data Bit", "NumOfDataBit", "Bit"},     {"Parity", "NumOfParity", "Parity"},
    {"Stop Bits", "NumOfStopBit", "StopBit"}, {"Flow Control", "NumOfControl", "Control"},
};

// A required key's value, cut to the length kept; none when missing or empty.
std::optional<std::string> readKey(const std::string& path, const char* section, const std::string& key,
                                   size_t kept) {
  char buffer[kProfileBuffer];
  const uint32_t n = plat::profile::getMappedString(section, key, "", buffer, sizeof buffer, path);
  if (n == 0) return std::nullopt;
  return std::string(buffer, std::min<size_t>(n, kept));
}

template <typename T>
std::optional<T> readNumber(const std::string& path, const char* section, const std::string& key) {
  const std::optional<std::string> text = readKey(path, section, key, kProfileBuffer);
  if (!text) return std::nullopt;
  T v{};
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return v;
}

// The registry tree a root name stands for: the emulated registry holds the
// machine's and the user's trees; the classes are the machine's
// "SOFTWARE\Classes"; there is no tree of other users.
bool hiveOf(RootKey root, const std::string& keyPath, plat::registry::Hive& hive, std::string& path) {
  switch (root) {
    case RootKey::LocalMachine: hive = plat::registry::Hive::LocalMachine, path = keyPath; return true;
    case RootKey::CurrentUser: hive = plat::registry::Hive::CurrentUser, path = keyPath; return true;
    case RootKey::ClassesRoot:
      hive = plat::registry::Hive::LocalMachine, path = "SOFTWARE\\Classes\\" + keyPath;
      return true;
    case RootKey::Users: return false;
  }
  return false;
}

bool loadList(PortSetupDefinition& def, int index, const std::string& path) {
  const ListKeys& k = kListKeys[index];
  ChoiceList& list = def.lists[index];
  const auto setup = readNumber<uint8_t>(path, k.section, "Setup");
  if (!setup || *setup > 1) return false;
  list.shown = *setup == 1;
  if (!list.shown) return true;
  // Counts beyond the 20-entry table make the definition incomplete.
  const auto count = readNumber<uint8_t>(path, k.section, k.countKey);
  if (!count || *count > kMaxEntries) return false;
  list.count = *count;
  if (index == kPortList) {
    for (int i = 0; i < list.count; ++i) {
      auto text = readKey(path, k.section, k.entryKey + std::to_string(i), 127);
      if (!text) return false;
      list.texts[i] = *text;
    }
  } else {
    if (list.count == 0) list.shown = false;
    for (int i = 0; i < list.count; ++i) {
      const auto number = readNumber<int64_t>(path, k.section, k.entryKey + std::to_string(i));
      if (!number || *number < INT32_MIN || *number > UINT32_MAX) return false;
      list.numbers[i] = static_cast<uint32_t>(*number);
      auto text = readKey(path, k.section, "Text" + std::to_string(i), 127);
      if (!text) return false;
      list.texts[i] = *text;
    }
  }
  if (!list.shown) return true;
  auto label = readKey(path, k.section, "String", 127);
  auto value = readKey(path, k.section, "RegistryKey", 127);
  if (!label || !value) return false;
  list.label = *label;
  list.valueName = *value;
  return true;
}

}  // namespace

std::string PortSetupDefinition::keyPath() const {
  return subRoot + "\\" + manufacturer + "\\" + productFamily + "\\" + productName;
}

bool loadPortDefinition(PortSetupDefinition& def, const std::string& path) {
  def = PortSetupDefinition{};
  auto caption = readKey(path, "Port Setup", "Caption", 127);
  if (!caption) return false;
  def.caption = *caption;
  def.information = readKey(path, "Port Setup", "Information", 255).value_or("");
  auto ok = readKey(path, "Port Setup", "OKButton", 39);
  if (!ok) return false;
  auto cancel = readKey(path, "Port Setup", "CancelButton", 39);
  if (!cancel) return false;
  def.okText = *ok;
  def.cancelText = *cancel;

  const auto root = readKey(path, "Registry Class", "Root", kProfileBuffer);
  if (!root) return false;
  if (*root == "HKEY_CLASSES_ROOT") {
    def.root = RootKey::ClassesRoot;
  } else if (*root == "HKEY_CURRENT_USER") {
    def.root = RootKey::CurrentUser;
  } else if (*root == "HKEY_LOCAL_MACHINE") {
    def.root = RootKey::LocalMachine;
  } else if (*root == "HKEY_USERS") {
    def.root = RootKey::Users;
  } else {
    return false;
  }
  std::string* parts[] = {&def.subRoot, &def.manufacturer, &def.productFamily, &def.productName};
  const char* partKeys[] = {"SubRoot", "Manufacturer", "ProductFamily", "ProductName"};
  for (int i = 0; i < 4; ++i) {
    auto v = readKey(path, "Registry Class", partKeys[i], 127);
    if (!v) return false;
    *parts[i] = *v;
  }
  for (int i = 0; i < kListCount; ++i) {
    if (!loadList(def, i, path)) return false;
  }
  return true;
}

Selection readCurrentSelection(const PortSetupDefinition& def) {
  Selection sel{};
  plat::registry::Hive hive;
  std::string path;
  plat::registry::Key key;
  if (!hiveOf(def.root, def.keyPath(), hive, path) || plat::registry::Key::open(hive, path, key) != plat::registry::Result::Ok) {
    return sel;
  }
  for (int i = 0; i < kListCount; ++i) {
    const ChoiceList& list = def.lists[i];
    if (!list.shown) continue;
    plat::registry::Value v;
    if (key.query(list.valueName, v) != plat::registry::Result::Ok) continue;
    for (int e = 0; e < list.count; ++e) {
      bool match = false;
      if (i == kPortList) {
        const std::string_view text = plat::text::terminatedText(reinterpret_cast<const char*>(v.data.data()),
                                                                 std::min<size_t>(v.data.size(), 256));
        match = text == list.texts[e];
      } else if (v.data.size() == 4) {
        const uint32_t number = plat::bytes::le32(v.data.data());
        match = number == list.numbers[e];
      }
      if (match) {
        sel[i] = e;
        break;
      }
    }
  }
  return sel;
}

bool writePortSettings(const Selection& sel, const PortSetupDefinition& def) {
  plat::registry::Hive hive;
  std::string path;
  plat::registry::Key key;
  if (!hiveOf(def.root, def.keyPath(), hive, path) ||
      plat::registry::Key::create(hive, path, key) != plat::registry::Result::Ok) {
    return false;
  }
  bool written = true;
  for (int i = 0; i < kListCount; ++i) {
    const ChoiceList& list = def.lists[i];
    // A shown list without entries has nothing to write.
    if (!list.shown || list.count == 0 || sel[i] < 0 || sel[i] >= list.count) continue;
    const plat::registry::Result r = i == kPortList ? key.setString(list.valueName, list.texts[sel[i]])
                                                    : key.setDword(list.valueName, list.numbers[sel[i]]);
    if (r != plat::registry::Result::Ok) written = false;
  }
  return written;
}

}  // namespace portreg
