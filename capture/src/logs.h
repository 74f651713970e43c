#pragma once
// The capture printer's logs, both in the suite root's Windows folder: the
// error log "capdrv.err" shared by every capture module (one dated line per
// message, the file opened and closed for each), and the trace log of the
// module (written only while the trace level is non-zero; a START and an
// END line per step).
#include <cstdint>
#include <string>

namespace capture {

// The error log's path.
std::string errorLogPath();
// Appends "[yyyy/mm/dd hh:mm:ss]: <message>\n"; a file that cannot be
// opened drops the line.
void errorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// capdrv's own form: the message as it stands, no time, no line end.
void plainErrorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The trace log of this module: "capdrv.log", or "Fiocapdrv.log" for the
// converter program.
void setTraceFileName(const std::string& name);
std::string traceLogPath();
// The module's name in its log lines: "[Converter]" in the converter
// program (whose trace log is "Fiocapdrv.log"), else "[Capdrvcmn]".
const char* sourceTag();
// The process-wide trace level (0 none, 1 main steps, 2 every step).
void setTraceLevel(int32_t level);
int32_t traceLevel();
// Deletes the trace log (its next line starts a new file).
void resetTraceLog();
// Closes the trace log when it is kept open.
void closeTraceLog();

// One step of the trace: a START line when made, an END line when
// destroyed, both only when the trace level reaches the step's level.
class TraceStep {
 public:
  TraceStep(int level, const char* label, const char* description, std::string detail1 = {},
            std::string detail2 = {});
  ~TraceStep();
  TraceStep(const TraceStep&) = delete;
  TraceStep& operator=(const TraceStep&) = delete;

  // The first detail of the END line.
  std::string endDetail;

 private:
  int level_;
  const char* label_;
  const char* description_;
  uint64_t start_ = 0;
};

}  // namespace capture
