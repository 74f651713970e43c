// The phone-book editor's texts from the label file.
#include <phonebook/labels.h>

#include <plat/profile.h>
#include <plat/text.h>

namespace phonebook {

std::string labelKey(int n) { return "name" + std::to_string(1000 + n); }

std::string Labels::get(int n) const {
  const std::string key = labelKey(n);
  const std::optional<std::string> v = plat::profile::value(kLabelSection, key, file_);
  if (!v) {
    missing_.insert(key);
    return std::string(kMissingLabel);
  }
  // What a buffer of 260 characters holds, up to its terminating null.
  return std::string(plat::text::cutAtBoundary(*v, 259));
}

std::string Labels::titled(int n, std::string_view value) const { return get(n) + get(100) + std::string(value); }

}  // namespace phonebook
