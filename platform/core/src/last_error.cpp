/*
 * Keeps one last-error value per thread, starting at 0, and separately words three Windows error
 * codes through the C library's text for a matching errno. Other codes give an empty string.
 */
#include <plat/last_error.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {
thread_local uint32_t tlsLastErrorValue = 0;
}  // namespace

uint32_t GetLastError() { return tlsLastErrorValue; }
void SetLastError(uint32_t error) { tlsLastErrorValue = error; }

namespace {
std::string wordsOf(int error) {
  char buffer[256];
  // The returned pointer may name a fixed string instead of buffer, so only text is read.
  const char* text = ::strerror_r(error, buffer, sizeof buffer);
  return std::string(text) + ".";
}
}  // namespace

std::string systemMessage(uint32_t error) {
  switch (error) {
    case winerr::ERROR_DISK_FULL: return wordsOf(ENOSPC);
    case winerr::ERROR_ACCESS_DENIED: return wordsOf(EACCES);
    case winerr::ERROR_WRITE_PROTECT: return wordsOf(EROFS);
    default: return {};
  }
}

}  // namespace plat
