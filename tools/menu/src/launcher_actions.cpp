#include <menu/launcher_actions.h>

#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>

#include <filesystem>
#include <cstdlib>
#include <thread>
#include <utility>

namespace menu {
namespace {

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// The calling codes, and Canada's own country code 2.
constexpr std::pair<const char*, int> kCallingCodes[] = {
    {"US", 1},   {"CA", 2},   {"RU", 7},   {"EG", 20},  {"ZA", 27},  {"GR", 30},  {"NL", 31},  {"BE", 32},
    {"FR", 33},  {"ES", 34},  {"HU", 36},  {"IT", 39},  {"RO", 40},  {"CH", 41},  {"AT", 43},  {"GB", 44},
    {"DK", 45},  {"SE", 46},  {"NO", 47},  {"PL", 48},  {"DE", 49},  {"PE", 51},  {"MX", 52},  {"AR", 54},
    {"BR", 55},  {"CL", 56},  {"CO", 57},  {"VE", 58},  {"MY", 60},  {"AU", 61},  {"ID", 62},  {"PH", 63},
    {"NZ", 64},  {"SG", 65},  {"TH", 66},  {"JP", 81},  {"KR", 82},  {"VN", 84},  {"CN", 86},  {"TR", 90},
    {"IN", 91},  {"PK", 92},  {"PT", 351}, {"LU", 352}, {"IE", 353}, {"IS", 354}, {"FI", 358}, {"CZ", 420},
    {"SK", 421}, {"HK", 852}, {"TW", 886}, {"IL", 972}, {"SA", 966}, {"AE", 971},
};

std::optional<std::string> defaultValueOf(const std::string& path, size_t limit) {
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, path, key) != plat::registry::Result::Ok) {
    return std::nullopt;
  }
  std::string value;
  key.queryString("", value);
  if (value.size() > limit) value.resize(limit);
  return value;
}

}  // namespace

std::string localDocumentPath(const std::string& document) {
  return plat::path::isWindowsPath(document) ? plat::path::fromWindows(document) : document;
}

plat::ui::ProgramInfo LauncherProgram() {
  plat::ui::ProgramInfo info;
  info.name = "menu";
  info.instance.later = plat::ui::InstanceRule::Later::End;
  info.instance.name = kInstanceName;
  info.instance.waitMs = 3000;
  return info;
}

int callingCodeOf(const std::string& territory) {
  for (const auto& [name, code] : kCallingCodes) {
    if (territory == name) return code;
  }
  return 0;
}

std::string localeTerritory() {
  const char* locale = nullptr;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      locale = v;
      break;
    }
  }
  if (!locale) return "";
  // language[_TERRITORY][.codeset][@modifier]
  std::string s = locale;
  const size_t under = s.find('_');
  if (under == std::string::npos) return "";
  s = s.substr(under + 1);
  const size_t end = s.find_first_of(".@");
  return end == std::string::npos ? s : s.substr(0, end);
}

int countryCode() {
  const std::string territory = localeTerritory();
  return territory.empty() ? 1 : callingCodeOf(territory);
}

std::string viewerProgram(const std::string& registered, const std::string& programFilesDir) {
  if ((registered.size() > 0 && registered[0] == '%') || (registered.size() > 1 && registered[1] == '%')) {
    const size_t slash = registered.find('\\');
    if (slash == std::string::npos) return programFilesDir;
    const size_t quote = registered.find('"', slash);
    return programFilesDir + registered.substr(slash, quote == std::string::npos ? std::string::npos : quote - slash);
  }
  return registered;
}

ViewerStart viewerCommand(Viewer viewer, const std::string& document) {
  const std::string appPaths = std::string(kCurrentVersion) + "\\App Paths\\";
  std::optional<std::string> registered;
  size_t limit = 63;
  if (viewer == Viewer::WordPad) {
    registered = defaultValueOf(appPaths + "WORDPAD.EXE", limit);
    if (!registered) return {std::nullopt, "Please Install the WORDPAD."};
  } else {
    limit = 1023;
    registered = defaultValueOf(appPaths + "AcroRd32.exe", limit);
    if (!registered) registered = defaultValueOf(appPaths + "Acrobat.exe", limit);
    if (!registered) return {std::nullopt, "Please Install the Acrobat Reader."};
  }
  std::string programFiles;
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, kCurrentVersion, key) ==
      plat::registry::Result::Ok) {
    key.queryString("ProgramFilesDir", programFiles);
    if (programFiles.size() > limit) programFiles.resize(limit);
  }
  // The viewers of this platform take local paths.
  return {"\"" + viewerProgram(*registered, programFiles) + "\" \"" + localDocumentPath(document) + "\"", nullptr};
}

bool startViewer(const ViewerStart& start) {
  if (!start.commandLine) return false;
  plat::process::Process p;
  return plat::process::Process::start(*start.commandLine, {}, p) == plat::process::Result::Ok;
}

Installers::Installers() : busy_(std::make_shared<std::array<std::atomic<bool>, kInstallerCount>>()) {
  for (auto& b : *busy_) b = false;
}

bool Installers::busy(Installer installer) const { return (*busy_)[installer]; }

bool Installers::run(Installer installer, const InstallerStart& start) {
  if ((*busy_)[installer].exchange(true)) return false;
  // The worker only starts the installer, waits for it and clears its flag;
  // it ends with the launcher, the installer goes on.
  std::thread([flags = busy_, installer, start] {
    plat::process::StartOptions options;
    options.currentFolder = start.folder;
    plat::process::Process p;
    // The path is one argument even where it holds blanks, and names the
    // installer from the launcher's folder, whatever folder it starts in.
    std::error_code ec;
    const std::string program = std::filesystem::absolute(localDocumentPath(start.commandLine), ec).string();
    if (plat::process::Process::start(std::vector<std::string>{program}, options, p) ==
        plat::process::Result::Ok) {
      p.wait();
    }
    (*flags)[installer] = false;
  }).detach();
  return true;
}

}  // namespace menu
