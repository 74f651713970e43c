// Adjunct.cfg is read whole into memory rather than mapped, so that a file
// cut short while it is read gives a short text and never a fault.  The
// text is kept for the next key (the plug-in bar's start asks for some
// ninety) as long as the file's device, inode, size and modification and
// change times are the ones seen before it was read (plat/file_identity.h:
// a file changed less than two seconds before is read again for every
// key).  A line ends at LF (a CR before it is not part of the line), so
// files with LF-only line ends and a last line without a line end read as
// well as CR LF files; a value of nothing but blanks reads as empty
// (plat::profile::findCfgValue's rules).
#include "config_reader.h"

#include <plat/file.h>
#include <plat/file_identity.h>
#include <plat/mapped_profile.h>
#include <plat/path.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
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
  plat::file::Identity id;
  std::shared_ptr<const IndexedCfg> cfg;
};

KeptCfg& keptCfg() {
  static KeptCfg kept;
  return kept;
}

// The text of the file at `path` and its sections; nothing when it cannot be read.
std::shared_ptr<const IndexedCfg> cfgText(const std::string& path) {
  const std::optional<plat::file::Identity> id = plat::file::identityAt(path);
  if (!id) return nullptr;
  KeptCfg& kept = keptCfg();
  {
    std::lock_guard lock(kept.mutex);
    if (kept.path == path && kept.id == *id) return kept.cfg;
  }
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return nullptr;
  auto cfg = std::make_shared<const IndexedCfg>(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (plat::file::settledAt(*id, plat::file::realTimeNow())) {
    std::lock_guard lock(kept.mutex);
    kept.path = path;
    kept.id = *id;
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
