/*
 * Takes a program from its device entry to a session and a model folder. MfpOpenSession runs
 * MfpConnectDevice and, if the answer is to work offline, MfpChooseOfflineModel. Either way it
 * yields a device id, from the session or from a folder's name, and MfpMakeModelFolder turns such
 * an id into the folder path and the tags of both logs.
 */
#include <toollib/mfp_instance.h>
#include <toollib/mfp_log.h>
#include <toollib/mfp_session.h>
#include <toollib/tool_start.h>

#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace toollib {

namespace {

// The session's sixteen connection texts, in its order.
const char* const kConnectTextKeys[kMsgCount] = {
    "ConnectClass1",        "ConnectClass2Printer",  "ConnectClass2Scanner", "ConnectClass2Fax",
    "ConnectClass2Status",  "ConnectClass2SetupIn",  "ConnectClass2SetupOut", "ConnectClass2Other",
    "ConnectClass3",        "ConnectClass4",         "ConnectClass5",        "ConnectClass6",
    "ConnectClassReceiveCode", "ConnectClassOnline", "ConnectClassOffline",  "ConnectClassUnSupport"};

int decimal(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

// The name and key are set first, as ReadDevice takes no arguments. On failure the user is told
// and device stays unchanged.
bool MfpReadDeviceEntry(CMfpSession& session, const std::string& deviceName, const std::string& listKey,
                        const std::string& title, CMfpDevice& device) {
  session.SetDeviceName(deviceName);
  session.SetRegKey(listKey);
  if (!session.ReadDevice()) {
    plat::ui::messageBox(nullptr, "Read Error RegistryDevice", title, plat::ui::mb::IconInformation);
    return false;
  }
  device = session.GetDevice();
  return true;
}

void MfpConfigureSession(CMfpSession& session, const SessionSettings& settings) {
  session.SetLog(settings.log);
  std::vector<std::string> texts;
  // The position in the list tells the texts apart, so without errorText an empty one still fills
  // each place.
  for (const char* key : kConnectTextKeys) texts.push_back(settings.errorText ? settings.errorText(key) : "");
  session.SetMessages(texts);
  session.SetTitle(settings.title);
  session.SetPrnRegParam(static_cast<uint32_t>(decimal(settings.cfpWaitTime)));
  session.SetBufferSize(static_cast<uint32_t>(decimal(settings.maxBufferSize)));
  session.SetReceiveTimeOut(decimal(settings.receiveTimeOut), decimal(settings.binaryReceiveTimeOut));
}

// Without a device the type is 1 and the port LPT1:, so the prefix "Tool" gives
// "Tool.00000001..LPT1:".
std::string MfpInstanceName(const std::string& prefix, const CMfpDevice* device) {
  char type[16];
  std::snprintf(type, sizeof type, "%08x", device ? device->DeviceType : 1u);
  return prefix + "." + type + "." + (device ? device->IPAddress : "") + "." + (device ? device->Port : "LPT1:");
}

// Open is repeated at once on 1, and on -10 askNoReply decides: 0 closes the session and tries
// again, 1 goes offline, anything else fails. With no askNoReply, -10 fails.
ConnectResult MfpConnectDevice(CMfpSession& session, const std::function<int()>& askNoReply) {
  for (;;) {
    const int opened = session.Open();
    if (opened == 0) return session.InfoIDRetry() == 1 ? ConnectResult::Online : ConnectResult::Failed;
    if (opened == 1) continue;
    if (opened != -10) return ConnectResult::Failed;
    const int choice = askNoReply ? askNoReply() : 2;
    if (choice == 1) return ConnectResult::Offline;
    if (choice != 0) return ConnectResult::Failed;
    session.Close();
  }
}

// Returns 0 for no subfolder, 1 for exactly one and 2 for several. A folder that cannot be opened
// counts as having none.
int MfpFindModelFolder(const std::string& folder, std::string& name) {
  name.clear();
  std::error_code ec;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  if (names.empty()) return 0;
  // A directory is listed in no fixed order; sorting makes the name returned for several folders
  // predictable.
  std::sort(names.begin(), names.end());
  name = names.front();
  return names.size() == 1 ? 1 : 2;
}

int MfpBrowseModelFolder(const std::string& start, std::string& path, std::string& name) {
  const std::optional<std::string> chosen = plat::ui::folderName(nullptr, "", start);
  if (!chosen) return 0;
  path = *chosen;
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  // The slashes had to go first, since "/cfg/M1/" has an empty filename() and "/cfg/M1" gives
  // "M1".
  name = std::filesystem::path(path).filename().string();
  return 1;
}

// The model counts only when true is returned: if the user cancels the choice among several, it
// still holds the first folder's name.
bool MfpChooseOfflineModel(const std::string& cfgFolder, std::string& model) {
  std::string folder = cfgFolder;
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  switch (MfpFindModelFolder(folder, model)) {
    case 0:
      return false;
    case 1:
      return true;
    default: {
      std::string path;
      return MfpBrowseModelFolder(folder, path, model) == 1 && !model.empty();
    }
  }
}

int MfpOpenSession(CMfpSession& session, const std::function<int()>& askNoReply, const std::string& cfgFolder,
                   std::string& deviceId, bool& online) {
  const ConnectResult result = MfpConnectDevice(session, askNoReply);
  if (result == ConnectResult::Online) {
    deviceId = session.DeviceId();
    online = true;
    return 1;
  }
  if (result != ConnectResult::Offline) return 0;
  // MfpConnectDevice returns Offline without closing the session, so it is closed here.
  session.Close();
  if (!MfpChooseOfflineModel(cfgFolder, deviceId)) return 0;
  online = false;
  return 1;
}

std::string MfpMakeModelFolder(const std::string& cfgFolder, const std::string& deviceId, bool online,
                               CMfpLog& commLog, CMfpLog& cfgLog) {
  const std::string id = deviceId.empty() ? kMfpDefaultModel : deviceId;
  std::string name;
  CMfpFileUtil::MakeFileName(id, name);
  const std::string folder = cfgFolder + name + "/";
  // Offline the path is only put together, and nothing is created on disk. cfgFolder has to end
  // with a slash, as the name is appended directly.
  if (online) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
  }
  commLog.SetTag(id);
  cfgLog.SetTag(id);
  return folder;
}

void MfpRemoveEmptyFolder(const std::string& folder) {
  std::error_code ec;
  // is_empty gives false on an error, so a folder that does not exist is passed over quietly.
  if (std::filesystem::is_empty(folder, ec)) std::filesystem::remove(folder, ec);
}

// Puts exactly one separator after a help path that has none: "/opt/tool/", "\help" and "a.chm"
// give "/opt/tool/help/a.chm". An empty help path leaves the file directly in the program folder.
std::string MfpHelpFile(const std::string& programFolder, std::string helpPath, const std::string& helpFile,
                        const std::string& fallback) {
  if (helpPath.starts_with('\\') || helpPath.starts_with('/')) helpPath.erase(0, 1);
  if (!helpPath.empty() && !helpPath.ends_with('\\') && !helpPath.ends_with('/')) helpPath += '/';
  return programFolder + helpPath + (helpFile.empty() ? fallback : helpFile);
}

}  // namespace toollib
