#include <plat/last_error.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {
thread_local uint32_t tlsLastErrorValue = 0;
}  // namespace

uint32_t GetLastError() { return tlsLastErrorValue; }
void SetLastError(uint32_t error) { tlsLastErrorValue = error; }

std::string systemMessage(uint32_t error) {
  switch (error) {
    case winerr::ERROR_DISK_FULL: {
      char buffer[256];
      const char* text = ::strerror_r(ENOSPC, buffer, sizeof buffer);
      return std::string(text) + ".";
    }
    default: return {};
  }
}

}  // namespace plat
