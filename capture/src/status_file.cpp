// The end of a capture job whose process is gone (capture/status_file.h).
#include <capture/records.h>
#include <capture/status_file.h>
#include <plat/file.h>
#include <plat/process.h>
#include <plat/profile.h>

#include <optional>
#include <string_view>
#include <vector>

#include <strings.h>

namespace capture {

namespace {

// The first value of `key` in the first section `name` of `sections`, as
// the profile functions find it.
std::optional<std::string_view> valueIn(const std::vector<plat::profile::Section>& sections, const char* name,
                                        const char* key) {
  for (const plat::profile::Section& s : sections) {
    if (::strcasecmp(s.name.c_str(), name) != 0) continue;
    for (const plat::profile::Entry& e : s.entries)
      if (e.hasValue && ::strcasecmp(e.key.c_str(), key) == 0) return plat::profile::unquote(e.value);
    return std::nullopt;
  }
  return std::nullopt;
}

int32_t intIn(const std::vector<plat::profile::Section>& sections, const char* name, const char* key) {
  const std::optional<std::string_view> v = valueIn(sections, name, key);
  return v ? plat::profile::parseInt(*v).value_or(0) : 0;
}

}  // namespace

LeftStatus endJobOfGoneWriter(const std::string& sts) {
  LeftStatus left;
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(sts, bytes) != plat::file::Status::Ok) return left;
  const std::vector<plat::profile::Section> sections =
      plat::profile::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  left.status = intIn(sections, "Status", "Status");
  if (left.status != CC_STATUS_RUNNING) return left;
  const std::optional<std::string_view> writer = valueIn(sections, "Status", kStatusWriterKey);
  if (!writer || writer->empty() || plat::process::ownerRunning(*writer)) return left;
  left.writerGone = true;
  left.pages = intIn(sections, "Store", "Page Count");
  if (left.pages <= 0) {
    plat::file::remove(sts);
    left.status = 0;
    return left;
  }
  const plat::profile::Write ended[] = {{"Status", "Status", std::to_string(CC_STATUS_DONE)},
                                        {"Status", "Error Status", "0"},
                                        {"Status", kStatusWriterKey, "", true}};
  if (plat::profile::writeStringsLocked(ended, sts)) left.status = CC_STATUS_DONE;
  return left;
}

}  // namespace capture
