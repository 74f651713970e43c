// The memory trace lines: developers' diagnostics that no operation calls.
// The figures are the platform's memory status.
#include <paperdesk/app_memory_trace.h>

#include "app_log.h"

namespace paperdesk {

namespace {

// The blanks that make `n` fill ten characters.
std::string blanksFor(uint64_t n) {
  // Ten digits or more get no blanks; the test comes first because the unsigned subtraction would
  // wrap. 4096 gets six.
  const std::string digits = std::to_string(n);
  return std::string(digits.size() < 10 ? 10 - digits.size() : 0, ' ');
}

}  // namespace

// The first figure is memory in use: total 1000, available 250 and load 75 give [750/1000(75%)].
std::string physicalMemoryName(const MemoryStatus& m) {
  return "Physical memory [" + std::to_string(m.total - m.available) + "/" + std::to_string(m.total) + "(" +
         std::to_string(m.loadPercent) + "%)] :";
}

std::string memoryChangeName(uint64_t before, uint64_t after) {
  // Equal figures count as not grown and read as freed with -0. Subtracting the smaller from the
  // larger keeps the unsigned change from wrapping.
  const bool grew = after > before;
  const uint64_t change = grew ? after - before : before - after;
  return std::string(grew ? "Allocated physical memory\t[" : "Freed physical memory\t\t[") + blanksFor(change) +
         (grew ? "+" : "-") + std::to_string(change) + "(" + blanksFor(after) + std::to_string(after) + ")]";
}

AppMemoryTrace::AppMemoryTrace(const CPaperdeskApp& app) : app_(app) {}

// A source_ that is set replaces the platform's reading for every figure taken through this class.
MemoryStatus AppMemoryTrace::memoryStatus() const { return source_ ? source_() : plat::memoryStatus(); }

uint64_t AppMemoryTrace::GetUsedPhysicalMemory() const {
  const MemoryStatus m = memoryStatus();
  return m.total - m.available;
}

void AppMemoryTrace::WritePhysicalMemoryLog(std::string_view message) const {
  app_.WriteLog(physicalMemoryName(memoryStatus()), message);
}

void AppMemoryTrace::WritePhysicalMemoryChangeLog(std::string_view message, uint64_t before, uint64_t after) const {
  app_.WriteLog(memoryChangeName(before, after), message);
  // The load is read anew here, so it need not match `after`. Exactly 90 percent writes no second
  // line.
  const MemoryStatus m = memoryStatus();
  if (m.loadPercent > 90) app_.WriteLog("Loaded physical memory = " + std::to_string(m.loadPercent) + "% :", message);
}

}  // namespace paperdesk
