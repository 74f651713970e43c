#pragma once
// The service's trace lines.  Every class of the service reports what it does
// and every failure as a trace line instead of throwing; the lines go to one
// process-wide sink, which the service connects to its trace channel and
// tests replace by a sink that keeps the lines in memory.
#include <cstdarg>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace datakeeper {

// Where trace lines go.  Write may be called from any thread at once.
class CTraceSink {
 public:
  virtual ~CTraceSink();
  virtual void Write(std::string_view line) = 0;
};

// Installs the process-wide sink (null: lines are dropped) and returns the
// one it replaces.  The sink must outlive its installation.
CTraceSink* SetTraceSink(CTraceSink* sink);

// Formats one trace line (printf rules) and hands it to the sink.  Lines
// longer than 1024 bytes are cut.
void DkTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DkTraceV(const char* format, va_list args);

// A sink that keeps every line, for tests and for a service running without
// its channel.
class CMemoryTraceSink : public CTraceSink {
 public:
  void Write(std::string_view line) override;
  std::vector<std::string> Lines() const;
  // Whether some line holds `text`.
  bool Contains(std::string_view text) const;
  void Clear();

 private:
  mutable std::mutex m_csLock;
  std::vector<std::string> m_vLines;
};

// Installs a sink for the lifetime of this object and puts back the one
// that was there before.
class CScopedTraceSink {
 public:
  explicit CScopedTraceSink(CTraceSink* sink) : m_pPrevious(SetTraceSink(sink)) {}
  ~CScopedTraceSink() { SetTraceSink(m_pPrevious); }
  CScopedTraceSink(const CScopedTraceSink&) = delete;
  CScopedTraceSink& operator=(const CScopedTraceSink&) = delete;

 private:
  CTraceSink* m_pPrevious;
};

}  // namespace datakeeper
