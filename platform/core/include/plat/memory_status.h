#pragma once
// Physical memory as the system reports it (the figures Win32's memory
// status gave), read from /proc/meminfo.
#include <plat/export.h>

#include <cstdint>
#include <string_view>

namespace plat {

// In bytes; all 0 when the system says nothing.
struct MemoryStatus {
  uint64_t total = 0, available = 0;
  uint32_t loadPercent = 0;  // used of total, in percent
};

// The figures of /proc/meminfo's text (MemTotal and MemAvailable, in kB).
PLAT_EXPORT MemoryStatus parseMeminfo(std::string_view text);

// The system's figures now.
PLAT_EXPORT MemoryStatus memoryStatus();

}  // namespace plat
