// The drag bar's limits and the stored placement numbers.
#include <faxtools/twip_layout.h>

#include <plat/text.h>

#include <cmath>
#include <cstdlib>

namespace dispatcher {

double barPosition(double wanted, int size) {
  if (wanted < 500) return 500;
  if (wanted > size - 500) return size - 500;
  return wanted;
}

std::optional<double> settingNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string t(plat::text::trim(*text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(v) || std::fabs(v) > 1e7) return std::nullopt;
  return v;
}

}  // namespace dispatcher
