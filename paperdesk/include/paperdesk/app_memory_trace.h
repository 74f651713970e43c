#pragma once
// The memory trace lines: developers' diagnostics of the physical memory
// in use, written to Paperdesk.log, from the platform's memory status or a
// source a test sets.
#include <plat/memory_status.h>

#include <cstdint>
#include <functional>
#include <string_view>

namespace paperdesk {

class CPaperdeskApp;

class AppMemoryTrace {
 public:
  explicit AppMemoryTrace(const CPaperdeskApp& app);

  uint64_t GetUsedPhysicalMemory() const;
  void WritePhysicalMemoryLog(std::string_view message) const;
  void WritePhysicalMemoryChangeLog(std::string_view message, uint64_t before, uint64_t after) const;
  void SetMemoryStatusSource(std::function<plat::MemoryStatus()> fn) { source_ = std::move(fn); }

 private:
  plat::MemoryStatus memoryStatus() const;

  const CPaperdeskApp& app_;
  std::function<plat::MemoryStatus()> source_;
};

}  // namespace paperdesk
