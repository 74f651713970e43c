#pragma once
// Turns a result of the platform's named objects into the last-error value.
#include <plat/ipc.h>
#include <plat/last_error.h>

#include <cstdint>

namespace conduit_detail {

inline uint32_t win32ErrorOf(plat::ipc::Result r) {
  using plat::ipc::Result;
  namespace e = plat::winerr;
  switch (r) {
    case Result::Ok: return e::ERROR_SUCCESS;
    case Result::AlreadyExists: return e::ERROR_ALREADY_EXISTS;
    case Result::NotFound: return e::ERROR_FILE_NOT_FOUND;
    case Result::WrongType: return e::ERROR_INVALID_HANDLE;
    case Result::InvalidArgument: return e::ERROR_INVALID_PARAMETER;
    case Result::NotOwner: return e::ERROR_NOT_OWNER;
    case Result::LimitExceeded: return e::ERROR_TOO_MANY_POSTS;
    case Result::Timeout: return e::ERROR_TIMEOUT;
    case Result::AccessDenied: return e::ERROR_ACCESS_DENIED;
    default: return e::ERROR_GEN_FAILURE;
  }
}

// 1 for Ok; otherwise sets the last error and gives 0.
inline int okOrSetError(plat::ipc::Result r) {
  if (r == plat::ipc::Result::Ok) return 1;
  plat::SetLastError(win32ErrorOf(r));
  return 0;
}

}  // namespace conduit_detail
