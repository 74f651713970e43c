#pragma once
// The calling thread's last-error value, as GetLastError and SetLastError
// keep it, and the Win32 error numbers that the suite's libraries leave
// there.
#include <plat/export.h>

#include <cstdint>
#include <string>

namespace plat {

PLAT_EXPORT uint32_t GetLastError();
PLAT_EXPORT void SetLastError(uint32_t error);

namespace winerr {
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
// A file or folder the user may not change, and a read-only file system:
// the file layer leaves them where it refuses a file for that reason.
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr uint32_t ERROR_WRITE_PROTECT = 19;
inline constexpr uint32_t ERROR_GEN_FAILURE = 31;
// A write refused for want of room (a full disk, a quota, a file size
// limit): the file layer leaves it at every such failure.
inline constexpr uint32_t ERROR_DISK_FULL = 112;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr uint32_t ERROR_PROC_NOT_FOUND = 127;
inline constexpr uint32_t ERROR_ALREADY_EXISTS = 183;
inline constexpr uint32_t ERROR_NOT_OWNER = 288;
inline constexpr uint32_t ERROR_TOO_MANY_POSTS = 298;
inline constexpr uint32_t ERROR_CONNECTION_INVALID = 1229;
inline constexpr uint32_t ERROR_TIMEOUT = 1460;
}  // namespace winerr

// The system's own words for an error the platform layer leaves as the
// last error, for a message that says why; empty for an error it has no
// words for.
PLAT_EXPORT std::string systemMessage(uint32_t error);

}  // namespace plat
