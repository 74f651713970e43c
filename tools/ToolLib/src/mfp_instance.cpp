#include <toollib/mfp_instance.h>

#include <toollib/cfg_text.h>

#include <plat/path.h>
#include <plat/ui/help.h>

#include <sys/stat.h>

namespace toollib {
namespace {

constexpr uint32_t kHelpContextPopup = 0x8;

}  // namespace

int CMfpFileUtil::CreateFolders(const std::string& path) {
  size_t at = path.find('\\');
  if (at == std::string::npos) return -1;
  std::string growing = path.substr(0, at);
  // The root exists on Win32; here a drive is a folder of the suite root.
  const std::string root = plat::path::fromWindows(growing + "\\");
  if (!plat::path::exists(root)) ::mkdir(root.c_str(), 0777);
  while (at + 1 < path.size()) {
    const size_t next = path.find('\\', at + 1);
    const std::string part = path.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    if (part.empty()) break;
    growing += "\\" + part;
    const std::string native = plat::path::fromWindows(growing);
    if (!plat::path::exists(native)) ::mkdir(native.c_str(), 0777);
    if (next == std::string::npos) break;
    at = next;
  }
  return 1;
}

void CMfpFileUtil::MakeFileName(std::string_view text, std::string& name) {
  name.clear();
  for (size_t i = 0; i < text.size();) {
    const size_t n = MfpCharBytes(text, i);
    if (n == 1 && std::string_view("\\/:*?<>|;,").find(text[i]) != std::string_view::npos)
      name.push_back('_');
    else
      name.append(text.substr(i, n));
    i += n;
  }
  // The name becomes a folder: "." and ".." (from a device's identifier)
  // must not name the folder itself or its parent.
  if (!name.empty() && name.find_first_not_of('.') == std::string::npos) name.assign(name.size(), '_');
}

int CMfpHelp::OnHelp(QWidget* window, const std::string& helpFile, uint32_t controlId, bool leftButtonDown,
                     bool f1Down, const MfpHelpEntry* table) {
  if (!window || !table) return 0;
  for (const MfpHelpEntry* e = table; e->controlId != 0; ++e) {
    if (e->controlId != controlId) continue;
    if (leftButtonDown && !f1Down)
      plat::ui::winHelp(window, helpFile, kHelpContextPopup, e->topicId);
    else
      plat::ui::winHelp(window, helpFile, plat::ui::help::WmHelp, controlId);
    return 1;
  }
  return 0;
}

}  // namespace toollib
