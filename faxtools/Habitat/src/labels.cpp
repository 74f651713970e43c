#include <habitat/labels.h>

#include <plat/text.h>

namespace habitat {

std::string Labels::trimmed(int n) const { return std::string(plat::text::trim(get(n))); }

}  // namespace habitat
