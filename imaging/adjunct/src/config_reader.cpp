// Adjunct.cfg is read whole, from its first line, for every key.  It is
// read into memory rather than mapped, so that a file cut short while it is
// read gives a short text and never a fault.  A line ends at LF (a CR before
// it is not part of the line), so files with LF-only line ends and a last
// line without a line end read as well as CR LF files; a value of nothing but
// blanks reads as empty (plat::profile::findCfgValue's rules).
#include "config_reader.h"

#include <plat/file.h>
#include <plat/mapped_profile.h>
#include <plat/path.h>

#include <algorithm>
#include <vector>

namespace adjunct {

uint32_t findCfgValue(std::string_view file, std::string_view section, std::string_view key, std::string& value) {
  const size_t n =
      plat::profile::findCfgValue(file, section, key, value, {.lineFeedEnds = true, .blanksAreEmpty = true});
  return uint32_t(std::min<size_t>(n, UINT32_MAX));
}

}  // namespace adjunct

uint32_t CommSubReadCfgValue(const char* section, const char* key, const char* def, std::string& value,
                             const char* path) {
  value = def ? def : "";
  if (!section || !key || !path) return 0;
  std::string native = plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : std::string(path);
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(native, bytes) != plat::file::Status::Ok) return 0;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return adjunct::findCfgValue(text, section, key, value);
}
