// The one-time duties of a start: the folder and document management files
// brought up to the current formats, and the sample documents of a new
// installation filed on its Desktop.  Both remember in the program key.
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/registry.h>

#include <sys/stat.h>
#include <unistd.h>

#include "main_frame.h"

namespace paperdesk {

namespace {

namespace reg = plat::registry;
constexpr uint32_t kManagementFileVersion = 65537;

// `keyOpened` lets the caller tell a key that cannot be opened from a value that is absent, as
// both return false.
bool readDword(const std::string& keyPath, const char* name, uint32_t& out, bool& keyOpened) {
  reg::Key key;
  keyOpened = reg::Key::open(reg::Hive::LocalMachine, keyPath, key) == reg::Result::Ok;
  return keyOpened && key.queryDword(name, out) == reg::Result::Ok;
}

void writeDword(const std::string& keyPath, const char* name, uint32_t v) {
  reg::Key key;
  if (reg::Key::open(reg::Hive::LocalMachine, keyPath, key) == reg::Result::Ok) key.setDword(name, v);
}

}  // namespace

// Returns 1 when nothing was due or all that was due succeeded, and 0 when a conversion failed or
// had no main frame to run it.
int CPaperdeskApp::VersionUpManagementFiles() {
  const uint32_t start = TickCount();
  const std::string keyPath = registryKeyNames().programKey();
  int result = 1;
  // One conversion: due when the value is absent or below `current`.
  const auto convert = [&](const char* value, uint32_t current, int (CMainFrame::*run)()) {
    uint32_t v = 0;
    bool opened = false;
    const bool present = readDword(keyPath, value, v, opened);
    // An absent value counts as due, but a key that does not open skips the conversion without an
    // error. With `current` at 2, a stored 1 is due, while 2 or 3 is not.
    if (!opened || (present && v >= current)) return;
    if (main_) {
      SetSplashMessage(4);
      if (!(main_->*run)()) result = 0;
      SetSplashMessage(3);
    } else {
      result = 0;
    }
    // Written only after success, so a failed conversion is due again at the next start.
    if (result == 1) writeDword(keyPath, value, current);
  };
  convert("Management file version", kManagementFileVersion, &CMainFrame::VersionUpDocumentManagementFiles);
  // Documents are converted only once the management files are up to date, and only for a major
  // version above 1.
  if (result == 1 && settings().majorVer > 1)
    convert("Document version", settings().majorVer, &CMainFrame::VersionUpAllFolderDocument);
  if (settings().debugMode == 1) WriteLog("Management file version up : ", "", start, TickCount(), true);
  return result;
}

int CPaperdeskApp::CreateSampleDocument() {
  const std::string& cfg = GetConfigFilePath();
  // A key counts only when present with a value.
  const auto given = [&](const std::string& key, std::string& v) {
    return GetConfigString("Sample Document", key, "", v, cfg) != 0;
  };
  const auto number = [&](const std::string& key) {
    std::string v;
    // A missing key or a text without a number gives 0, so missing counts simply leave the loops
    // below empty.
    return given(key, v) ? uint32_t(std::strtoul(v.c_str(), nullptr, 10)) : 0u;
  };
  // Leaves before the registry is touched, so the samples can still become due if the setting is
  // turned on later.
  if (number("CreateSample") != 1) return 1;
  const std::string keyPath = registryKeyNames().programKey();
  bool due = false;
  {
    reg::Key key;
    if (reg::Key::open(reg::Hive::LocalMachine, keyPath, key) == reg::Result::Ok) {
      uint32_t v = 0;
      std::string s;
      // Due only when neither value can be read; either one marks an installation that is already
      // in use. A key that does not open also leaves this false.
      due = key.queryDword("Sample document", v) != reg::Result::Ok &&
            key.queryString("Desktop Path", s) != reg::Result::Ok;
    }
  }
  const bool subFolders = number("CreateSubFolder") == 1;
  const uint32_t desktopCount = number("NumberOfDocumentsOfDesktop");
  // With sub-folders turned off the count is 0, which skips both the filing and the deleting of
  // their documents.
  const uint32_t folderCount = subFolders ? number("NumberOfSubFolders") : 0;
  const auto importAll = [&](uint32_t count, const auto& keyOf) {
    // The keys are numbered from 1, and a gap in them is passed over without ending the loop.
    for (uint32_t i = 1; i <= count; ++i) {
      std::string v;
      if (given(keyOf(i), v)) ImportDocumentFromSpecificationFile(directoryPath() + v, 1, nullptr, 1, 0, 0);
    }
    AllUnselectionOfFolderDocument(1);
  };
  const auto desktopKey = [](uint32_t i) { return "DocumentOfDesktop_" + std::to_string(i); };
  const auto subKey = [](uint32_t j) {
    // j is captured by value because the returned function outlives this call. subKey(2)(3) gives
    // "DocumentOfSubFolder2_3".
    return [j](uint32_t k) { return "DocumentOfSubFolder" + std::to_string(j) + "_" + std::to_string(k); };
  };
  if (due) {
    SetSplashMessage(3);
    // The filing below changes the current folder, so the user's own is kept here and selected
    // again at the end.
    const FolderNo remembered = GetCurrentFolderNo();
    if (desktopCount > 0) {
      if (GetCurrentFolderNo() != kDesktopRoot) SelectFolder(kDesktopRoot);
      importAll(desktopCount, desktopKey);
    }
    for (uint32_t j = 1; j <= folderCount; ++j) {
      std::string name;
      if (!given("SubFolderName" + std::to_string(j), name)) continue;
      const FolderNo f = CreateFolder(kDesktopRoot, name, desktopPath());
      // A folder that could not be made is left out, and the remaining ones are still tried.
      if (f == 0 || f == kSharedRoot) continue;
      SelectFolder(f);
      importAll(number("NumberOfDocumentsOfSubFolder" + std::to_string(j)), subKey(j));
    }
    SelectFolder(remembered);
  }
  // Written even when nothing was due, so that later starts find the value and file no samples.
  writeDword(keyPath, "Sample document", 1);
  // Does not depend on `due`: the deletion is tried at each start that has the setting, and files
  // already gone are passed over by the access check.
  if (number("DeleteSampleDocument") == 1) {
    const auto remove = [&](const std::string& key) {
      std::string v;
      if (!given(key, v)) return;
      const std::string path = directoryPath() + v;
      if (::access(path.c_str(), R_OK) != 0) return;
      (void)::chmod(path.c_str(), 0644);
      (void)::unlink(path.c_str());
    };
    for (uint32_t i = 1; i <= desktopCount; ++i) remove(desktopKey(i));
    for (uint32_t j = 1; j <= folderCount; ++j) {
      const uint32_t p = number("NumberOfDocumentsOfSubFolder" + std::to_string(j));
      for (uint32_t k = 1; k <= p; ++k) remove(subKey(j)(k));
    }
  }
  return 1;
}

}  // namespace paperdesk
