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
#include <memory>
#include <mutex>
#include <vector>

namespace adjunct {

namespace {

constexpr plat::profile::CfgRules kRules{.lineFeedEnds = true, .blanksAreEmpty = true};

uint32_t clipped(size_t n) { return uint32_t(std::min<size_t>(n, UINT32_MAX)); }

}  // namespace

uint32_t findCfgValue(std::string_view file, std::string_view section, std::string_view key, std::string& value) {
  return clipped(plat::profile::findCfgValue(file, section, key, value, kRules));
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

// A file's text with its sections found once.
struct IndexedCfg {
  explicit IndexedCfg(std::string t) : text(std::move(t)), sections(plat::profile::indexCfgSections(text, kRules)) {}
  IndexedCfg(const IndexedCfg&) = delete;
  IndexedCfg& operator=(const IndexedCfg&) = delete;

  const std::string text;
  const plat::profile::CfgSectionIndex sections;  // refers to `text`
};

// The file read last, with the identity seen before the read.
struct KeptCfg {
  std::mutex mutex;
  std::string path;
  CfgIdentity id;
  std::shared_ptr<const IndexedCfg> cfg;
};

KeptCfg& keptCfg() {
  static KeptCfg kept;
  return kept;
}

// The text of the file at `path` and its sections; nothing when it cannot be read.
std::shared_ptr<const IndexedCfg> cfgText(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const CfgIdentity id{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
  KeptCfg& kept = keptCfg();
  {
    std::lock_guard lock(kept.mutex);
    if (kept.path == path && kept.id == id) return kept.cfg;
  }
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return nullptr;
  auto cfg = std::make_shared<const IndexedCfg>(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (now - std::max(id.modified, id.changed) >= kSettleNs) {
    std::lock_guard lock(kept.mutex);
    kept.path = path;
    kept.id = id;
    kept.cfg = cfg;
  }
  return cfg;
}

}  // namespace

}  // namespace adjunct

uint32_t CommSubReadCfgValue(const char* section, const char* key, const char* def, std::string& value,
                             const char* path) {
  value = def ? def : "";
  if (!section || !key || !path) return 0;
  std::string native = plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : std::string(path);
  const std::shared_ptr<const adjunct::IndexedCfg> cfg = adjunct::cfgText(native);
  if (!cfg) return 0;
  return adjunct::clipped(plat::profile::findCfgValue(cfg->sections, section, key, value, adjunct::kRules));
}
