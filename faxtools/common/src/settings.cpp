// Dedid.cfg and the registry values of the fax sender.
#include <faxtools/ansi_text.h>
#include <faxtools/settings.h>

#include <plat/folders.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/text.h>

#include <filesystem>

namespace dispatcher {

namespace {

// Texts of a 260-character buffer.
constexpr size_t kBufferBytes = 259;

// The settings keep their paths in the Windows form in which the registry holds them. The
// accessors below convert at each call, so code that uses a field directly gets the unconverted
// text.
std::string native(const std::string& windowsPath) { return plat::path::fromWindows(windowsPath); }

}  // namespace

std::string DispatcherSettings::documentTiff() const { return native(tiffFileName); }
std::string DispatcherSettings::outFolder() const { return native(outDataPath); }
std::string DispatcherSettings::deviceFolder() const { return native(directoryPath); }
// Gives a path even when there is no table: a folder that cannot be opened and a folder without a
// match both end at the plain join in the last line. A returned path is therefore no proof that
// the file exists.
std::string DispatcherSettings::capabilityTable() const {
  // The port server writes "LCAPA.TBL"; the name is matched without regard
  // to case, as the system it was written for matched it.
  const std::string folder = native(mfpDataPath);
  // With an error code, directory_iterator does not throw for a folder it cannot open; the loop
  // then runs zero times.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (plat::text::iequals(entry.path().filename().string(), "Lcapa.tbl")) return entry.path().string();
  return plat::path::join(folder, "Lcapa.tbl");
}
// Depends on countryCode, which checkSettings fills in, so it is meant to be asked after that
// call.
unsigned DispatcherSettings::codePage() const { return codePageOfCountry(countryCode); }

// Has to run before the steps that build on it: checkSettings reads its first values from
// dedidCfg, and setTempFileNames joins its names to programFolder.
void setProgramPaths(DispatcherSettings& s, const std::string& programFolder) {
  s.programFolder = programFolder;
  auto in = [&](std::string_view name) { return plat::path::join(programFolder, name); };
  s.dedidCfg = in(kDedidCfg);
  s.database = in(kFaxDatabase);
  s.languageIni = in(kLanguageIni);
  s.sendOptions = in(kSendOptionsFile);
  s.habitatExe = in("Habitat.exe");
  s.logbookExe = in("Logbook.exe");
  s.coverletExe = in("Coverlet.exe");
  s.phonebookExe = in("Phonebook.exe");
  s.commonFolder = in("common");
}

// Works commonFolder out again from programFolder, so the program folder must be set by now.
void setTempFileNames(DispatcherSettings& s, std::string_view coverSheetName) {
  s.commonFolder = plat::path::join(s.programFolder, "common");
  s.coverSheetName = coverSheetName;
  s.previewTif = plat::path::join(s.commonFolder, "Preview.tif");
  s.workCoverSheet = plat::path::join(s.commonFolder, "CStmp.psf");
  s.renderedCoverSheet = plat::path::join(s.commonFolder, "coverlettmp.tif");
}

// Uses commonFolder as it stands; setProgramPaths or setTempFileNames must have filled it in.
void setConversionTempNames(DispatcherSettings& s) {
  s.toResolutionTif = plat::path::join(s.commonFolder, "ToResolution.tif");
  s.resizeTif = plat::path::join(s.commonFolder, "Resize.tif");
  s.crossToResolutionTif = plat::path::join(s.commonFolder, "CrossToResolution.tif");
  s.crossResizeTif = plat::path::join(s.commonFolder, "CrossResize.tif");
}

// Another country code leaves the column as it was. checkSettings refuses codes other than 1 and
// 81, so after a successful check one of the two lines applies.
void setNameSortColumn(DispatcherSettings& s) {
  if (s.countryCode == 1) s.nameSortColumn = "name";
  if (s.countryCode == 81) s.nameSortColumn = "kananame";
}

void readComputerName(DispatcherSettings& s) {
  s.computerName = std::string(plat::text::cutAtBoundary(plat::process::computerName(), 31));
}

void setHandoffIniPath(DispatcherSettings& s) {
  s.handoffIni = plat::path::join(plat::folders::windowsFolder(), kHandoffIni);
}

// A missing key and a blank value both come back as an empty text, and callers treat them alike.
// The cut comes before the trim, so leading blanks count towards the limit: a value arriving with
// 10 blanks and 255 letters is cut to 259 bytes and returned as 249 letters.
std::string readDedidCfg(const std::string& dedidCfg, std::string_view section, std::string_view key) {
  std::optional<std::string> v = plat::profile::value(section, key, dedidCfg);
  if (!v) return {};
  return std::string(plat::text::trim(plat::text::cutAtBoundary(*v, kBufferBytes)));
}

// Accepts a whole number and nothing else: an optional sign, then digits to the end. "+5" gives 5,
// while "3 times", "0x10" and a lone "-" give the default instead of the digits they begin with.
int32_t readDedidNumber(const std::string& dedidCfg, std::string_view section, std::string_view key, int32_t def) {
  const std::string text = readDedidCfg(dedidCfg, section, key);
  if (text.empty()) return def;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return def;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return def;
  // The digits are known to be well formed here, but the number may still be one that parseInt
  // gives no result for; that also ends in the default.
  std::optional<int32_t> n = plat::profile::parseInt(text);
  return n ? *n : def;
}

// An absent key, an absent value and an empty text all give an empty string, which checkSettings
// reports as missing.
std::string readRegistryString(std::string_view subkey, std::string_view valueName) {
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, subkey, key) != plat::registry::Result::Ok)
    return {};
  plat::registry::Value v;
  if (key.query(valueName, v) != plat::registry::Result::Ok) return {};
  // The view points into v.data, so v has to live until the copy is made in the return.
  std::string_view text(reinterpret_cast<const char*>(v.data.data()), v.data.size());
  // Registry strings may be stored with or without their terminator. Four bytes "ABC" and a null
  // give "ABC"; without a null, find returns npos and substr keeps the whole text.
  text = text.substr(0, text.find('\0'));
  return std::string(plat::text::cutAtBoundary(text, kBufferBytes));
}

// Both failures give the same kMissingNumber. The key is queried only if it was opened, as the
// second test is skipped when the first one fails.
uint32_t readRegistryDword(std::string_view subkey, std::string_view valueName) {
  plat::registry::Key key;
  uint32_t v = 0;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, subkey, key) != plat::registry::Result::Ok ||
      key.queryDword(valueName, v) != plat::registry::Result::Ok)
    return kMissingNumber;
  return v;
}

// Fills the settings step by step and returns at the first gap, so after a failure the later
// fields still hold their earlier contents. The order matters: the two subkeys come from the
// configuration file and name the registry keys that the later reads open.
SettingsCheck checkSettings(DispatcherSettings& s) {
  auto incomplete = [](std::string what) {
    return SettingsCheck{false, "Message50", "MessageCaption13", std::move(what)};
  };
  auto missingValue = [](std::string what) {
    return SettingsCheck{false, "Message51", "MessageCaption18", std::move(what)};
  };
  const std::string& cfg = s.dedidCfg;
  s.faxSubkey = readDedidCfg(cfg, "Initialization", "fax_subkey");
  if (s.faxSubkey.empty()) return incomplete("fax_subkey");
  s.mfpSubkey = readDedidCfg(cfg, "Initialization", "mfp_subkey");
  if (s.mfpSubkey.empty()) return incomplete("mfp_subkey");
  // Only the two phone books the tools know (Latin names and Japanese
  // names) are usable; any other country code is as incomplete as none.
  s.countryCode = readDedidNumber(cfg, "Initialization", "CountryCode", 0);
  if (s.countryCode != 1 && s.countryCode != 81) return incomplete("CountryCode");
  s.fontSwitch = readDedidNumber(cfg, "Initialization", "FontSwitch", 0);
  // Zero stands for missing here: no key, a text that is not a number and a written "0" all arrive
  // as 0 and are refused alike.
  s.retry = readDedidNumber(cfg, "device_com", "retry", 0);
  if (s.retry == 0) return incomplete("retry");
  s.interval = readDedidNumber(cfg, "device_com", "interval", 0);
  if (s.interval == 0) return incomplete("interval");

  struct Text {
    const char* name;
    std::string* into;
  };
  // The order of this table decides which name is reported when several values are missing. Each
  // entry points at the field to fill, so a further required text needs just one more entry.
  for (const Text& t : {Text{"SOFTWARE NAME", &s.softwareName}, Text{"TIFFFILE NAME", &s.tiffFileName},
                        Text{"Mfp Data Path", &s.mfpDataPath}, Text{"PRINTER DRIVER NAME", &s.printerDriverName},
                        Text{"OBJECT NAME", &s.objectName}}) {
    *t.into = readRegistryString(s.faxSubkey, t.name);
    if (t.into->empty()) return missingValue(t.name);
  }
  s.tiffTimeout = readRegistryDword(s.faxSubkey, "TIFFFILE TIME OUT");
  if (s.tiffTimeout == 0) return missingValue("TIFFFILE TIME OUT");
  s.connectedForm = readRegistryString(s.faxSubkey, "Connected Form");
  if (s.connectedForm.empty()) return missingValue("Connected Form");
  // These two are not checked, so a missing value passes and leaves kMissingNumber in the field
  // for its user to deal with.
  s.portctrlSendStart = readRegistryDword(s.faxSubkey, "PORTCTRL SEND START");
  s.portctrlStartedStart = readRegistryDword(s.faxSubkey, "PORTCTRL STARTED START");

  s.outDataPath = readRegistryString(s.mfpSubkey, "Out Data Path");
  if (s.outDataPath.empty()) return missingValue("Out Data Path");
  s.directoryPath = readRegistryString(s.mfpSubkey, "Directory Path");
  if (s.directoryPath.empty()) return missingValue("Directory Path");
  return {};
}

}  // namespace dispatcher
