// Adjunct.cfg is read whole into memory rather than mapped, so that a file
// cut short while it is read gives a short text and never a fault.  The
// text is kept for the next key (the plug-in bar's start asks for some
// ninety) as long as the file's device, inode, size and modification and
// change times are the ones seen before it was read; a file changed less
// than two seconds before is read again for every key, since a change
// within one tick of the file system's clock could leave those as they were.  A line ends at LF (a CR before
// it is not part of the line), so files with LF-only line ends and a last
// line without a line end read as well as CR LF files; a value of nothing but
// blanks reads as empty (plat::profile::findCfgValue's rules).
#include "config_reader.h"

#include <plat/file.h>
#include <plat/mapped_profile.h>
#include <plat/path.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace adjunct {

uint32_t findCfgValue(std::string_view file, std::string_view section, std::string_view key, std::string& value) {
  const size_t n =
      plat::profile::findCfgValue(file, section, key, value, {.lineFeedEnds = true, .blanksAreEmpty = true});
  return uint32_t(std::min<size_t>(n, UINT32_MAX));
}

namespace {

constexpr int64_t kSettleNs = 2'000'000'000;

int64_t nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// The file's identity as stat gives it.
struct CfgIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0, changed = 0;
  bool operator==(const CfgIdentity&) const = default;
};

// The text of the file read last, with the identity seen before the read.
struct KeptCfg {
  std::mutex mutex;
  std::string path;
  CfgIdentity id;
  std::string text;
};

KeptCfg& keptCfg() {
  static KeptCfg kept;
  return kept;
}

// The text of the file at `path` into `text`; false when it cannot be read.
bool cfgText(const std::string& path, std::string& text) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const CfgIdentity id{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
  KeptCfg& kept = keptCfg();
  {
    std::lock_guard lock(kept.mutex);
    if (kept.path == path && kept.id == id) {
      text = kept.text;
      return true;
    }
  }
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return false;
  text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (now - std::max(id.modified, id.changed) >= kSettleNs) {
    std::lock_guard lock(kept.mutex);
    kept.path = path;
    kept.id = id;
    kept.text = text;
  }
  return true;
}

}  // namespace

}  // namespace adjunct

uint32_t CommSubReadCfgValue(const char* section, const char* key, const char* def, std::string& value,
                             const char* path) {
  value = def ? def : "";
  if (!section || !key || !path) return 0;
  std::string native = plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : std::string(path);
  std::string text;
  if (!adjunct::cfgText(native, text)) return 0;
  return adjunct::findCfgValue(text, section, key, value);
}
