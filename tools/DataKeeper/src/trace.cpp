#include "datakeeper/trace.h"

#include <cstdio>
#include <shared_mutex>

namespace datakeeper {

namespace {
// Writers hold the lock shared, so a sink that was replaced is no longer
// written to once SetTraceSink has returned.
CTraceSink* g_pTraceSink = nullptr;
std::shared_mutex g_csTraceSink;
}  // namespace

CTraceSink::~CTraceSink() = default;

CTraceSink* SetTraceSink(CTraceSink* sink) {
  std::unique_lock<std::shared_mutex> lock(g_csTraceSink);
  CTraceSink* previous = g_pTraceSink;
  g_pTraceSink = sink;
  return previous;
}

void DkTraceV(const char* format, va_list args) {
  if (!format) return;
  std::shared_lock<std::shared_mutex> lock(g_csTraceSink);
  if (!g_pTraceSink) return;
  char line[1025];
  int n = std::vsnprintf(line, sizeof line, format, args);
  if (n < 0) return;
  size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
  g_pTraceSink->Write(std::string_view(line, length));
}

void DkTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  DkTraceV(format, args);
  va_end(args);
}

void CMemoryTraceSink::Write(std::string_view line) {
  std::lock_guard<std::mutex> lock(m_csLock);
  m_vLines.emplace_back(line);
}

std::vector<std::string> CMemoryTraceSink::Lines() const {
  std::lock_guard<std::mutex> lock(m_csLock);
  return m_vLines;
}

bool CMemoryTraceSink::Contains(std::string_view text) const {
  std::lock_guard<std::mutex> lock(m_csLock);
  for (const auto& line : m_vLines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

void CMemoryTraceSink::Clear() {
  std::lock_guard<std::mutex> lock(m_csLock);
  m_vLines.clear();
}

}  // namespace datakeeper
