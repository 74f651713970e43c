/*
 * Turns this process's effective user id into the id it has outside its user namespace, using the
 * kernel's map.
 */
#include <plat/ipc_identity.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace plat::ipc {

uint32_t outerIdOf(std::string_view uidMap, uint32_t id) {
  std::istringstream in{std::string(uidMap)};
  unsigned long long inside = 0, outside = 0, count = 0;
  while (in >> inside >> outside >> count) {
    // With the line "0 1000 1", id 0 gives 1000. Testing id >= inside first keeps the subtraction
    // from wrapping.
    if (id >= inside && id - inside < count) return static_cast<uint32_t>(outside + (id - inside));
  }
  return id;
}

uint32_t outerUserId() {
  const auto id = static_cast<uint32_t>(::geteuid());
  std::ifstream f("/proc/self/uid_map");
  if (!f) return id;
  std::stringstream text;
  text << f.rdbuf();
  return outerIdOf(text.str(), id);
}

}  // namespace plat::ipc
