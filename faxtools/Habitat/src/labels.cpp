#include <habitat/labels.h>

#include <plat/profile.h>
#include <plat/text.h>

namespace habitat {

std::string Labels::get(int n) const {
  char buffer[256];
  const std::string key = "name" + std::to_string(n);
  plat::profile::getString("CoverletLabelName", key.c_str(), "", buffer, sizeof buffer, file_);
  return buffer;
}

std::string Labels::trimmed(int n) const { return std::string(plat::text::trim(get(n))); }

}  // namespace habitat
