#include <plat/last_error.h>

namespace plat {

namespace {
thread_local uint32_t tlsLastErrorValue = 0;
}  // namespace

uint32_t GetLastError() { return tlsLastErrorValue; }
void SetLastError(uint32_t error) { tlsLastErrorValue = error; }

}  // namespace plat
