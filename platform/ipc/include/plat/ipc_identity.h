#pragma once
// The user a process is, as the system's first user namespace sees it.  A
// process in a user namespace of its own (a spooler backend started by a
// cupsd in a namespace, for one) has another numeric id there, yet is the
// same user: named objects are kept per outer user, so both meet.
#include <plat/export.h>

#include <cstdint>
#include <string_view>

namespace plat::ipc {

// The effective user id of this process mapped through /proc/self/uid_map
// to the first namespace; the id itself when no map says otherwise.
PLAT_EXPORT uint32_t outerUserId();

// The same from a uid_map text ("inside outside count" lines).
PLAT_EXPORT uint32_t outerIdOf(std::string_view uidMap, uint32_t id);

}  // namespace plat::ipc
