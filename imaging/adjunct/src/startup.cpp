// Start and end of the library: the configuration, the debug log switch,
// and the binding of the image correction and image file libraries by name.
#include <adjunct/adjunct.h>
#include <plat/path.h>
#include <plat/registry.h>

#include <cstdlib>
#include <cstring>

#include "config_reader.h"
#include "debug_log.h"
#include "state.h"
#include "window_part.h"

namespace adjunct {

namespace {

constexpr const char* kLibrarySection = "Common sub-routine library";
// The registry read of a folder takes at most this many bytes with its end.
constexpr size_t kFolderValueLimit = 260;

bool readRequired(const char* section, const char* key, std::string& out, const std::string& path) {
  return CommSubReadCfgValue(section, key, "", out, path.c_str()) > 0;
}

std::string componentKey(const CommSubState& st) {
  return "SOFTWARE\\" + st.manufacturer + "\\" + st.group + "\\" + st.name;
}

// A folder value of the component key under HKEY_LOCAL_MACHINE, or "".
std::string folderValue(const CommSubState& st, const char* value) {
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, componentKey(st), key) !=
      plat::registry::Result::Ok) {
    return {};
  }
  std::string folder;
  if (key.queryString(value, folder) != plat::registry::Result::Ok || folder.size() >= kFolderValueLimit) {
    return {};
  }
  return folder;
}

std::string inFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char sep = plat::path::isWindowsPath(folder) ? '\\' : '/';
  if (folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + sep + name;
}

bool CommSubReadConfiguration(CommSubState& st) {
  const std::string& path = st.configPath;
  std::string value;
  if (CommSubReadCfgValue(kLibrarySection, "DebugMode", "", value, path.c_str()) > 0 && std::atoi(value.c_str()) == 1) {
    st.logOn = 1;
    st.logPath = logPathFor(path);
    CommSubDebugLog("Common sub-routines debug logging");
  }
  if (CommSubReadCfgValue("Registry", "Registry Root", "", value, path.c_str()) > 0) st.registryRoot = value;
  else st.registryRoot = "HKEY_LOCAL_MACHINE";
  if (!readRequired("Registry", "Manufacturer", st.manufacturer, path) ||
      !readRequired("Registry", "Group", st.group, path) || !readRequired("Registry", "Name", st.name, path)) {
    return false;
  }
  std::string retouchName;
  if (!readRequired("Image correction library", "Name", retouchName, path)) return false;
  st.retouchPath = inFolder(folderValue(st, "Image correction library Path"), retouchName);
  std::string scribeName, scribeConfig;
  if (!readRequired("File I/O library", "Name", scribeName, path) ||
      !readRequired("File I/O library", "Config", scribeConfig, path)) {
    return false;
  }
  std::string scribeFolder = folderValue(st, "File I/O library path");
  st.scribePath = inFolder(scribeFolder, scribeName);
  st.scribeConfigPath = inFolder(scribeFolder, scribeConfig);
  // Without a folder the library is the program folder's, and so is its
  // configuration: a bare name would otherwise mean the current folder.
  if (scribeFolder.empty()) {
    std::string file = plat::Library::resolve(scribeName);
    if (!file.empty()) st.scribeConfigPath = inFolder(plat::path::folderOf(file), scribeConfig);
  }
  return true;
}

// Loads a library by path; a bare name is looked for in the program folder
// only, never along the system's search path.
plat::Library loadByName(const std::string& name) {
  bool bare =
      name.find('/') == std::string::npos && name.find('\\') == std::string::npos && !plat::path::isWindowsPath(name);
  if (!bare) return plat::Library::load(name);
  std::string file = plat::Library::resolve(name);
  if (file.empty()) return plat::Library{};
  return plat::Library::load(file);
}

// Binds `count` entries by name into `entries` (a record of function
// pointers); false at the first one missing.
bool bindAll(const plat::Library& lib, void* entries, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) {
    void* entry = lib.symbol(names[i]);
    std::memcpy(static_cast<char*>(entries) + size_t(i) * sizeof entry, &entry, sizeof entry);
    if (!entry) return false;
  }
  return true;
}

void clearEntries(CommSubState& st) {
  st.bound = false;
  st.rt = RetouchEntries{};
  st.sc = ScribeEntries{};
  st.mapiSendDocuments = nullptr;
}

int32_t CommSubFreeLibraries(CommSubState& st) {
  st.scribe.unload();
  st.retouch.unload();
  st.mail.unload();
  return 1;
}

constexpr const char* kMailLibrary = "MAPI32.DLL";
constexpr uint32_t kMapiFailure = 2;

// MAPISendDocuments of the mail library, loaded on the first call.
uint32_t sendThroughMailLibrary(uintptr_t window, const char* delimiter, const char* paths, const char* names,
                                uint32_t reserved) {
  CommSubState& st = commSubState();
  if (!st.mail) st.mail = loadByName(kMailLibrary);
  auto send = st.mail ? reinterpret_cast<MapiSendDocumentsFn>(st.mail.symbol("MAPISendDocuments")) : nullptr;
  return send ? send(window, delimiter, paths, names, reserved) : kMapiFailure;
}

bool CommSubBindLibraries(CommSubState& st) {
  if (st.retouch.loaded()) return false;
  st.retouch = loadByName(st.retouchPath);
  if (!st.retouch) return false;
  if (!bindAll(st.retouch, &st.rt, kRetouchEntryNames, kRetouchEntryCount)) {
    st.retouch.unload();
    clearEntries(st);
    return false;
  }
  st.scribe = loadByName(st.scribePath);
  if (!st.scribe || !bindAll(st.scribe, &st.sc, kScribeEntryNames, kScribeEntryCount)) {
    st.scribe.unload();
    st.retouch.unload();
    clearEntries(st);
    return false;
  }
  // The mail library, with the mail transfer libraries it brings, loads
  // with the first mail sent: a start only sees that it is there.
  if (!plat::Library::resolve(kMailLibrary).empty()) st.mapiSendDocuments = sendThroughMailLibrary;
  st.bound = true;
  return true;
}

int32_t failStart(CommSubState& st, bool release) {
  if (release) {
    CommSubFreeLibraries(st);
    clearEntries(st);
  }
  st.started = 0;
  return 0;
}

}  // namespace

}  // namespace adjunct

namespace adjunct {
namespace {

int32_t startLibrary(const char* configPath) {
  CommSubState& st = commSubState();
  if (st.started) return 0;
  st.started = 1;
  st.logOn = 0;
  st.configPath = configPath ? configPath : "";
  if (!CommSubReadConfiguration(st)) return failStart(st, false);
  st.retouch.unload();
  st.scribe.unload();
  st.mail.unload();
  if (!CommSubBindLibraries(st)) return failStart(st, false);
  // Without a format to send in, the library does not start.
  st.transferLists = pluginbar::readTransferLists(st.configPath);
  if (!pluginbar::BuildTransferFormatCatalogue(pluginbar::boundScribeSupport(), st.scribeConfigPath, st.transferLists,
                                               st.catalogue)) {
    return failStart(st, true);
  }
  // A failed start of the window parts releases what the binding took, so
  // that a later start can bind again.
  if (!startWindowPart()) return failStart(st, true);
  return 1;
}

int32_t endLibrary() {
  CommSubState& st = commSubState();
  if (st.started != 1) return 0;
  stopWindowPart();
  CommSubFreeLibraries(st);
  // No entry outlives its library: drawing after the end fails cleanly.
  clearEntries(st);
  st.started = 0;
  return 1;
}

}  // namespace
}  // namespace adjunct

NV_ENTRY int32_t CommSubRoutinesInit(const char* configPath) {
  constexpr int32_t kNoMemory = -1;
  int32_t started = plat::guardedEntry<int32_t>(kNoMemory, [&] { return adjunct::startLibrary(configPath); });
  if (started != kNoMemory) return started;
  // Memory ran out on the way: the start failed and holds nothing.
  adjunct::failStart(adjunct::commSubState(), true);
  return 0;
}

NV_ENTRY int32_t CommSubRoutinesExit() {
  return plat::guardedEntry<int32_t>(0, [] { return adjunct::endLibrary(); });
}
