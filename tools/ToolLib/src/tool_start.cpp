#include <toollib/mfp_session.h>
#include <toollib/tool_start.h>

#include <plat/ui/dialogs.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace toollib {

std::string MfpInstanceName(const std::string& prefix, const CMfpDevice* device) {
  char type[16];
  std::snprintf(type, sizeof type, "%08x", device ? device->DeviceType : 1u);
  return prefix + "." + type + "." + (device ? device->IPAddress : "") + "." + (device ? device->Port : "LPT1:");
}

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

int MfpFindModelFolder(const std::string& folder, std::string& name) {
  name.clear();
  std::error_code ec;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  if (names.empty()) return 0;
  std::sort(names.begin(), names.end());
  name = names.front();
  return names.size() == 1 ? 1 : 2;
}

int MfpBrowseModelFolder(const std::string& start, std::string& path, std::string& name) {
  const std::optional<std::string> chosen = plat::ui::folderName(nullptr, "", start);
  if (!chosen) return 0;
  path = *chosen;
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  name = std::filesystem::path(path).filename().string();
  return 1;
}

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

}  // namespace toollib
