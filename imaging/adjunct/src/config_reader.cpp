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
#include <mutex>
#include <optional>
#include <vector>

namespace adjunct {

uint32_t findCfgValue(std::string_view file, std::string_view section, std::string_view key, std::string& value) {
  const size_t n =
      plat::profile::findCfgValue(file, section, key, value, {.lineFeedEnds = true, .blanksAreEmpty = true});
  return uint32_t(std::min<size_t>(n, UINT32_MAX));
}

namespace {

// The text of the file read last, with the identity seen before the read.
struct KeptCfg {
  std::mutex mutex;
  std::string path;
  plat::file::Identity id;
  std::string text;
};

KeptCfg& keptCfg() {
  static KeptCfg kept;
  return kept;
}

// The text of the file at `path` into `text`; false when it cannot be read.
bool cfgText(const std::string& path, std::string& text) {
  const std::optional<plat::file::Identity> id = plat::file::identityAt(path);
  if (!id) return false;
  KeptCfg& kept = keptCfg();
  {
    std::lock_guard lock(kept.mutex);
    if (kept.path == path && kept.id == *id) {
      text = kept.text;
      return true;
    }
  }
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return false;
  text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (plat::file::settledAt(*id, plat::file::realTimeNow())) {
    std::lock_guard lock(kept.mutex);
    kept.path = path;
    kept.id = *id;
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
