// The document file names and the OpenInformation record.
#include <paperdesk/document_records.h>
#include <plat/process.h>

#include <algorithm>
#include <cstring>

namespace paperdesk {

namespace {
// `name` into a NUL-terminated field of `size` bytes, cut at size - 1.
void putName(char* field, size_t size, const std::string& name) {
  std::memset(field, 0, size);
  std::memcpy(field, name.data(), std::min(name.size(), size - 1));
}
}  // namespace

bool SetOpenInformation(OpenInformation& out) {
  const std::string computer = plat::process::computerName();
  const std::string user = plat::process::userName();
  if (computer.empty() || user.empty()) return false;
  putName(out.computer, sizeof out.computer, computer);
  putName(out.user, sizeof out.user, user);
  return true;
}

bool SameOpenInformation(const OpenInformation& a, const OpenInformation& b) {
  return strncmp(a.computer, b.computer, sizeof a.computer) == 0 && strncmp(a.user, b.user, sizeof a.user) == 0;
}

std::string documentFileStem(const char* prefix, FolderKind kind, FolderNo folder, DocumentNo document,
                             uint32_t naming) {
  const std::string f = std::to_string(folder), d = std::to_string(document);
  if (naming == kOldNaming) return prefix + f + d;
  return kind == DesktopFolder ? prefix + f + "'s" + d : prefix + d;
}

std::string inFolder(const std::string& folder, const std::string& name) {
  // No trail byte of a double-byte character is '/', so the last byte tells.
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

}  // namespace paperdesk
