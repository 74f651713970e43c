/*
 * Seeds a call's generator from NORVALENT_RETOUCH_SEED when its whole text parses as a decimal
 * number, keeping the low 32 bits, and otherwise from the clock.
 */
#include "resolution/draws.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace retouch::resolution {

Draws Draws::forCall() {
  if (const char* text = std::getenv("NORVALENT_RETOUCH_SEED"); text && *text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long seed = std::strtoull(text, &end, 10);
    if (errno == 0 && *end == '\0') return Draws(static_cast<uint32_t>(seed));
  }
  return Draws(static_cast<uint32_t>(std::time(nullptr)));
}

}  // namespace retouch::resolution
