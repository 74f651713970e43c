// The drag bar's limits.
#include <faxtools/twip_layout.h>

namespace dispatcher {

double barPosition(double wanted, int size) {
  if (wanted < 500) return 500;
  if (wanted > size - 500) return size - 500;
  return wanted;
}

}  // namespace dispatcher
