#pragma once
// Whether a program can start on the suite root, and the words for the user
// when it cannot.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::path {

// Why `program` cannot start on the suite root, as the user is told: none
// named (no home folder), or one that cannot be made or written; "" when it
// can (the root is made when missing).
PLAT_EXPORT std::string suiteRootRefusal(std::string_view program);

namespace detail {
// The words for a suite root `root` that cannot be made (`made` false) or
// written, by the system's error: what to do follows the cause.
PLAT_EXPORT std::string suiteRootRefusalFor(std::string_view program, const std::string& root, bool made, int error);
// The error of a store that found no room to open: EFBIG when the file size
// limit `limit` (RLIM_INFINITY for none) is below the `needed` bytes of one
// of its files while the disk's `freeRoom` would hold more than the limit,
// else ENOSPC (a full disk, or a quota the free room does not show).
PLAT_EXPORT int storeNoRoomError(uint64_t limit, uint64_t freeRoom, uint64_t needed);
}  // namespace detail

}  // namespace plat::path
