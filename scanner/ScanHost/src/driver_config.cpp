// drvcfg.cfg and its registry keys.
#include <scanhost/driver_config.h>

#include <plat/mapped_profile.h>
#include <plat/registry.h>

#include <cstring>
#include <optional>
#include <unistd.h>

namespace scanhost {

namespace {

// One byte less than the field, which leaves room for the terminator when the text is copied into
// a fixed field.
constexpr size_t kTextRoom = scanner::kNameField - 1;  // names and filters
constexpr size_t kPathRoom = scanner::kPathField - 1;

// One file's keys, read in order; the first missing required key stops.
class CfgReader {
 public:
  explicit CfgReader(std::string path) : path_(std::move(path)) {}

  // A return of 0 from GetCfgString counts as a missing key. The caller decides whether that ends
  // the load or a default takes its place.
  std::optional<std::string> text(const std::string& section, const std::string& key) const {
    char buffer[scanner::kPathField];
    if (GetCfgString(section.c_str(), key.c_str(), "", buffer, sizeof buffer, path_) == 0) return std::nullopt;
    return std::string(buffer);
  }
  // Decimal digits after blanks and a sign; the low bits survive.
  std::optional<uint32_t> number(const std::string& section, const std::string& key) const {
    // Only a missing key gives no value; text without digits reads as 0, and reading stops at the
    // first other character, so "12abc" is 12.
    const auto t = text(section, key);
    if (!t) return std::nullopt;
    const char* p = t->c_str();
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint32_t value = 0;
    // Unsigned arithmetic wraps modulo 2 to the 32nd instead of overflowing: "4294967297" reads as
    // 1.
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    // "-5" becomes 4294967291 here, which a caller's cast to int32_t turns back into -5.
    return negative ? 0u - value : value;
  }
  // Unlike number, this path skips no blanks and takes no plus sign, so text that begins with
  // either reads as 0.
  std::optional<double> decimal(const std::string& section, const std::string& key) const {
    const auto t = text(section, key);
    if (!t) return std::nullopt;
    return ParseDecimal(t->c_str());
  }

 private:
  std::string path_;
};

std::string cut(std::string s, size_t room) {
  if (s.size() > room) s.resize(room);
  return s;
}

// A count cut to its room, noted for the trace.
size_t room(uint32_t count, size_t limit, const char* what, DriverConfig& config) {
  // Entries past the limit are never read, so a missing key among them does not fail the load.
  if (count <= limit) return count;
  config.Notes.push_back(std::string("\t\t[Device I/F] ") + what + " SupportNum " + std::to_string(count) +
                         " cut to " + std::to_string(limit));
  return limit;
}

// Missing means that the key could not be opened, Failed that it opened but its values could not
// be taken. The load accepts the first for the saved settings and stops on the second.
enum class KeyRead { Ok, Missing, Failed };

// Enumerates a key's values: `take` sees each (name, text); false from it
// ends the walk.  A value that does not fit 260 bytes fails the walk.
template <class Take>
KeyRead readKey(const std::string& path, Take take) {
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, path, key) != plat::registry::Result::Ok)
    return KeyRead::Missing;
  std::vector<plat::registry::ValueInfo> values;
  if (key.values(values) != plat::registry::Result::Ok) return KeyRead::Failed;
  for (const auto& v : values) {
    // Text needs one more byte for its terminator: 259 bytes of text still fit the 260, while
    // other data may fill all of them.
    const bool text = v.value.type == plat::registry::Type::String || v.value.type == plat::registry::Type::ExpandString;
    // The check is made value by value during the walk, so an oversized value after the point
    // where `take` stops does no harm.
    if (v.name.size() >= scanner::kPathField || v.value.data.size() + (text ? 1 : 0) > scanner::kPathField)
      return KeyRead::Failed;
    const auto* bytes = reinterpret_cast<const char*>(v.value.data.data());
    // Stored data may carry its own terminator; the text ends at the first zero byte or, without
    // one, at the end of the data.
    std::string data(bytes, strnlen(bytes, v.value.data.size()));
    if (!take(v.name, cut(std::move(data), kPathRoom))) break;
  }
  return KeyRead::Ok;
}

// The "Directory Path" of a key with its separator; empty when the key
// cannot be read or has none.
std::optional<std::string> directoryPath(const std::string& keyPath) {
  std::optional<std::string> folder;
  // Returning true passes over the other values, and false ends the walk once the wanted one is
  // found.
  const KeyRead r = readKey(keyPath, [&](const std::string& name, std::string data) {
    if (name != "Directory Path") return true;
    folder = WithSeparator(std::move(data));
    return false;
  });
  if (r != KeyRead::Ok || !folder || folder->empty()) return std::nullopt;
  return folder;
}

// Numbered keys count from 0 without a separator: "Type" and 3 give "Type3".
std::string indexed(const char* name, size_t i) { return name + std::to_string(i); }

bool readHalftones(const CfgReader& cfg, const char* section, std::vector<CfgHalftone>& out, DriverConfig& config) {
  const auto num = cfg.number(section, "SupportNum");
  if (!num) return false;
  // Only the low byte of the count is used, so 300 means 44 and 256 means none. An empty list is
  // still a success.
  const size_t n = room(*num & 0xFF, kListRoom, section, config);
  for (size_t i = 0; i < n; ++i) {
    const auto type = cfg.number(section, indexed("Type", i));
    if (!type) return false;
    const auto name = cfg.text(section, indexed("Name", i));
    if (!name) return false;
    out.push_back({static_cast<uint8_t>(*type), cut(*name, kTextRoom)});
  }
  return true;
}

// N is the stored number type, and readNumber is the matching reader, which returns an empty
// optional for a missing key. A false result leaves the lists finished so far in `out`.
template <class N, class Read>
bool readResLists(const CfgReader& cfg, size_t lists, const char* sectionBase, std::vector<CfgResList<N>>& out,
                  DriverConfig& config, Read readNumber) {
  for (size_t j = 0; j < lists; ++j) {
    // Each list has its own section, named by the base, a blank and the list's number from 0.
    const std::string section = std::string(sectionBase) + " " + std::to_string(j);
    const auto num = cfg.number(section, "SupportNum");
    if (!num) return false;
    CfgResList<N> list;
    const size_t n = room(*num & 0xFF, kListRoom, section.c_str(), config);
    for (size_t k = 0; k < n; ++k) {
      const auto name = cfg.text(section, indexed("Name", k));
      if (!name) return false;
      const auto x = readNumber(section, indexed("XResolution", k));
      if (!x) return false;
      const auto y = readNumber(section, indexed("YResolution", k));
      if (!y) return false;
      list.Entries.push_back({cut(*name, kTextRoom), static_cast<N>(*x), static_cast<N>(*y)});
    }
    // Empty lists are kept too: an image type names its list by position, and leaving one out
    // would shift all that follow.
    out.push_back(std::move(list));
  }
  return true;
}

// Every key here is optional: the level falls back to 8 within 1 to 16 and the coefficients to 0.
// The prefix joins the key name, as in "NormalCoefA0".
void readEdge(const CfgReader& cfg, const char* prefix, EdgeLevels& out) {
  const char* section = "Configuration of Edge Enhancement";
  const std::string p = prefix;
  out.Default = static_cast<uint8_t>(cfg.number(section, p + "Default").value_or(8));
  out.Min = static_cast<uint8_t>(cfg.number(section, p + "Min").value_or(1));
  out.Max = static_cast<uint8_t>(cfg.number(section, p + "Max").value_or(16));
  for (size_t i = 0; i < scanner::kEdgeLevels; ++i) {
    const std::string n = std::to_string(i);
    out.CoefA[i] = static_cast<float>(cfg.decimal(section, p + "CoefA" + n).value_or(0.0));
    out.CoefB[i] = static_cast<float>(cfg.decimal(section, p + "CoefB" + n).value_or(0.0));
    out.CoefC[i] = static_cast<float>(cfg.decimal(section, p + "CoefC" + n).value_or(0.0));
    out.CoefD[i] = static_cast<float>(cfg.decimal(section, p + "CoefD" + n).value_or(0.0));
  }
}

// The field must be kNameField bytes long, since the pointer carries no size. Clearing it first
// keeps a cut text terminated.
void putText(char* field, const std::string& value) {
  std::memset(field, 0, scanner::kNameField);
  std::memcpy(field, value.data(), std::min(value.size(), kTextRoom));
}

}  // namespace

std::string WithSeparator(std::string folder) {
  // A backslash is chosen only for a folder that has backslashes and no slash: "a\b" becomes
  // "a\b\", while "a/b" and a plain "a" get a slash.
  const char sep = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? '\\' : '/';
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return cut(std::move(folder), kPathRoom);
  // Cut one shorter than the room, so that the added separator still fits.
  folder = cut(std::move(folder), kPathRoom - 1);
  folder += sep;
  return folder;
}

// Reads a minus sign, digits, a point and digits, but no exponent. Whole and decimal digits share
// a limit of 15. "-12.5" gives 12 and 5 * 0.1, hence -12.5.
double ParseDecimal(const char* text) {
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  double value = 0.0;
  double fraction = 0.0;
  int digits = 0;
  while (digit(*p) && digits < 15) {
    value = value * 10.0 + (*p++ - '0');
    ++digits;
  }
  if (*p == '.') {
    ++p;
    // With the 15 digits used up before the point, the first decimal only rounds the whole part: 5
    // or more adds 1.
    if (digits >= 15) {
      if (*p >= '5' && *p <= '9') value += 1.0;
    } else {
      double weight = 0.1;
      while (digit(*p) && digits < 15) {
        fraction += (*p++ - '0') * weight;
        weight /= 10.0;
        ++digits;
      }
    }
  }
  // Subtracting from 0.0 instead of negating makes "-0" a plain zero, without a negative sign.
  return negative ? 0.0 - (value + fraction) : value + fraction;
}

// Returns 0 at the first required key that is missing, with everything read up to then left in
// `setup` and `config`. The lists are appended to, so `config` must come in fresh; a second load
// into the same one would double them.
int LoadDriverConfig(scanner::OperfaceSetupInfo& setup, DriverConfig& config) {
  char cwd[scanner::kPathField] = {};
  // The configuration is looked for in the working directory, so that must be set before the load.
  // A directory path too long for the buffer ends the load here.
  if (!::getcwd(cwd, sizeof cwd - 1)) return 0;
  config.CfgPath = cut(std::string(cwd), kPathRoom) + "/drvcfg.cfg";
  const CfgReader cfg(config.CfgPath);

  const char* info = "Driver Information";
  const auto manufacturer = cfg.text(info, "Manufacturer");
  if (!manufacturer) return 0;
  putText(setup.Manufacturer, *manufacturer);
  const auto family = cfg.text(info, "ProductFamily");
  if (!family) return 0;
  putText(setup.ProductFamily, *family);
  const auto name = cfg.text(info, "Name");
  if (!name) return 0;
  putText(setup.Name, *name);
  const auto major = cfg.number(info, "MajorVersion");
  if (!major) return 0;
  setup.MajorVersion = static_cast<uint16_t>(*major);
  const auto minor = cfg.number(info, "MinorVersion");
  if (!minor) return 0;
  setup.MinorVersion = static_cast<uint16_t>(*minor);
  // The one text of this section that may be missing; the field then keeps what the caller put
  // there.
  if (const auto information = cfg.text(info, "Information")) putText(setup.Information, *information);

  // Built from the copies in `setup`, so a name cut to its field is also cut in the registry path.
  // The driver's key and the protocol's key both hang below this base.
  const std::string base = std::string("SOFTWARE\\") + setup.Manufacturer + "\\" + setup.ProductFamily + "\\";
  const std::string driverKey = base + setup.Name;
  const auto driverDir = directoryPath(driverKey);
  if (!driverDir) return 0;
  // Ends in a separator, which is why the library and file names below are appended directly.
  config.DriverDir = *driverDir;

  config.PrescanMode = static_cast<uint8_t>(cfg.number("Device Interface", "PrescanMode").value_or(0));

  const char* panel = "Manmachine Interface";
  const auto panelName = cfg.text(panel, "Name");
  if (!panelName) return 0;
  config.ManmachineLibPath = cut(config.DriverDir + *panelName, kPathRoom);
  const auto panelCfg = cfg.text(panel, "ConfigurationFile");
  if (!panelCfg) return 0;
  config.ManmachineCfgPath = cut(config.DriverDir + *panelCfg, kPathRoom);
  const auto preview = cfg.number(panel, "Preview");
  if (!preview) return 0;
  config.Preview = static_cast<uint8_t>(*preview);
  // Without the key the panel counts as interface version 1, and the host's NewPanel is then
  // false.
  config.Version = static_cast<uint8_t>(cfg.number(panel, "Version").value_or(1));

  const char* protocol = "Protocol Control";
  const auto subKey = cfg.text(protocol, "ProductRegSubKey");
  if (!subKey) return 0;
  // The protocol library is found through a registry key and directory of its own, while the other
  // three libraries lie in the driver's directory.
  const auto protocolDir = directoryPath(base + *subKey);
  if (!protocolDir) return 0;
  const auto protocolName = cfg.text(protocol, "Name");
  if (!protocolName) return 0;
  config.ProtocolLibPath = cut(*protocolDir + *protocolName, kPathRoom);

  const char* fileIo = "File Io";
  const auto fileLib = cfg.text(fileIo, "Name");
  if (!fileLib) return 0;
  config.ImageFileLibPath = cut(config.DriverDir + *fileLib, kPathRoom);

  // The walk goes through all values, so the two may come in any order. A key that cannot be
  // opened is no error and leaves both texts as they were.
  const KeyRead settings = readKey(driverKey + "\\Parameteres", [&](const std::string& valueName, std::string data) {
    if (valueName == "Save Directory") config.SaveDirectory = std::move(data);
    if (valueName == "Save File Name") config.SaveFileName = std::move(data);
    return true;
  });
  if (settings == KeyRead::Failed) return 0;

  const auto formats = cfg.number(fileIo, "SupportNum");
  if (!formats) return 0;
  for (size_t i = 0, n = room(*formats & 0xFF, kListRoom, fileIo, config); i < n; ++i) {
    const auto type = cfg.number(fileIo, indexed("Type", i));
    if (!type) return 0;
    const auto formatName = cfg.text(fileIo, indexed("Name", i));
    if (!formatName) return 0;
    const auto filter = cfg.text(fileIo, indexed("Filter", i));
    if (!filter) return 0;
    config.Formats.push_back({static_cast<uint8_t>(*type), cut(*formatName, kTextRoom), cut(*filter, kTextRoom)});
  }

  const auto convLib = cfg.text("Image Conversion/Correction", "Name");
  if (!convLib) return 0;
  config.ImageConvLibPath = cut(config.DriverDir + *convLib, kPathRoom);

  const char* types = "Configuration of Image Type";
  const auto typeNum = cfg.number(types, "SupportNum");
  if (!typeNum) return 0;
  for (size_t i = 0, n = room(*typeNum & 0xFF, kListRoom, types, config); i < n; ++i) {
    const auto type = cfg.number(types, indexed("Type", i));
    if (!type) return 0;
    const auto typeName = cfg.text(types, indexed("Name", i));
    if (!typeName) return 0;
    // This and DpmResolution are positions in the resolution lists read further down. They are not
    // checked here; the merge treats one past the end as an empty list.
    const auto dpi = cfg.number(types, indexed("DpiResolution", i));
    if (!dpi) return 0;
    const auto dpm = cfg.number(types, indexed("DpmResolution", i));
    if (!dpm) return 0;
    config.ImageTypes.push_back({static_cast<uint8_t>(*type), cut(*typeName, kTextRoom), static_cast<uint8_t>(*dpi),
                                 static_cast<uint8_t>(*dpm)});
  }
  if (!readHalftones(cfg, "Configuration of Monochrome Halftone", config.MonoHalftones, config)) return 0;
  if (!readHalftones(cfg, "Configuration of Color Halftone", config.ColorHalftones, config)) return 0;

  const char* dpiSection = "Configuration of dot/inch Resolution List";
  const auto dpiLists = cfg.number(dpiSection, "SupportNum");
  if (!dpiLists) return 0;
  // This one count serves both units, so every dot/inch list needs a dot/mm section of the same
  // number, even if that holds no entries.
  const size_t lists = room(*dpiLists & 0xFF, kListRoom, dpiSection, config);
  if (!readResLists<int32_t>(cfg, lists, dpiSection, config.DpiLists, config,
                             [&](const std::string& s, const std::string& k) { return cfg.number(s, k); }))
    return 0;
  // The dot/mm lists are as many as the dot/inch ones: the same key again.
  if (!cfg.number(dpiSection, "SupportNum")) return 0;
  // Read as decimals, since dot/mm resolutions can have a fraction; the dot/inch ones above are
  // whole numbers.
  if (!readResLists<float>(cfg, lists, "Configuration of dot/mm Resolution List", config.DpmLists, config,
                           [&](const std::string& s, const std::string& k) { return cfg.decimal(s, k); }))
    return 0;

  const char* papers = "Configuration of Paper Size";
  const auto paperNum = cfg.number(papers, "SupportNum");
  // At least one paper is required, unlike the lists above, which may be empty. The test is on the
  // low byte, so a count of 256 fails as well.
  if (!paperNum || (*paperNum & 0xFF) == 0) return 0;
  // 0, also when the key is missing, keeps the papers in the order of this section; otherwise the
  // merge puts the device's default paper first.
  config.DefaultSort = static_cast<uint8_t>(cfg.number(papers, "DefaultSort").value_or(0));
  for (size_t i = 0, n = room(*paperNum & 0xFF, scanner::kMaxPapers, papers, config); i < n; ++i) {
    const auto type = cfg.number(papers, indexed("Type", i));
    if (!type) return 0;
    const auto paperName = cfg.text(papers, indexed("Name", i));
    if (!paperName) return 0;
    const auto width = cfg.number(papers, indexed("Width", i));
    if (!width) return 0;
    const auto height = cfg.number(papers, indexed("Height", i));
    if (!height) return 0;
    config.Papers.push_back({static_cast<uint8_t>(*type), cut(*paperName, kTextRoom), static_cast<int32_t>(*width),
                             static_cast<int32_t>(*height)});
  }

  // The two Support keys must be present even when the feature is off.
  const auto dropOut = cfg.number("Configuration of Drop Out Color", "Support");
  if (!dropOut) return 0;
  config.DropOutSupport = static_cast<uint8_t>(*dropOut);
  const auto edge = cfg.number("Configuration of Edge Enhancement", "Support");
  if (!edge) return 0;
  config.EdgeSupport = static_cast<uint8_t>(*edge);
  // The level keys are looked at only for a support of exactly 1; otherwise both sets keep their
  // initial values.
  if (config.EdgeSupport == 1) {
    readEdge(cfg, "Normal", config.Normal);
    readEdge(cfg, "Saddle", config.Saddle);
  }

  const char* range = "Configuration of Parameter Range";
  const auto rangeValue = cfg.number(range, "Range");
  if (!rangeValue) return 0;
  // Range and Steps are the N and S from which the merge derives the limits and steps of the
  // picture values.
  config.Range = static_cast<int32_t>(*rangeValue);
  const auto steps = cfg.number(range, "Steps");
  if (!steps) return 0;
  config.Steps = static_cast<int32_t>(*steps);

  config.DebugMode = static_cast<uint8_t>(cfg.number(info, "DebugMode").value_or(0));
  return 1;
}

}  // namespace scanhost
