// The editor's texts from its label file.
#include <coverlet/designer/labels.h>

#include <plat/profile.h>
#include <plat/text.h>

namespace coverlet::designer {

std::string labelKey(int n) { return "name" + std::to_string(300 + n); }

std::string Labels::get(int n) const {
  char buffer[256];
  plat::profile::getString(std::string(kLabelSection).c_str(), labelKey(n).c_str(), "", buffer, sizeof buffer, file_);
  return std::string(plat::text::trim(buffer));
}

}  // namespace coverlet::designer
