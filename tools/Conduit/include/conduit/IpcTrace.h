#pragma once
// The trace channel: the device data service and the status monitor write
// their trace lines into one one-way channel, whose only receiver is the
// service's trace thread.  Each process that traces has one IpcTraceSender
// on the channel "MfpApplications"; the trace functions build a line and
// send it through that sender, opening the channel on first use.  While the
// channel does not exist (the service does not run) lines are dropped and
// every call tries to open it again; once opened, the sender stays open for
// the life of the process, unless CloseTrace lets it go (a service that
// starts again makes the channel anew, and cannot while a sender holds the
// old one).
//
// A line: "[pid]MM/DD hh:mm:ss " (local time), the text, and CR LF when the
// text ended with LF (that LF becomes CR LF).  At most 256 bytes: a longer
// line is cut to 256 bytes whose last two are CR LF.
#include <conduit/Channels.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>

inline constexpr const char* IPC_TRACE_CHANNEL = "MfpApplications";
inline constexpr uint32_t IPC_TRACE_MAP_SIZE = 2000000;
inline constexpr uint32_t IPC_TRACE_RECEIVER_ID = 1;
inline constexpr uint32_t IPC_TRACE_LINE_MAX = 256;
inline constexpr uint32_t IPC_TRACE_NAME_SIZE = 260;

// The channel's map, lock and event names: "IpcTrace.SMap", "IpcTrace.Lock"
// and "IpcTrace.Ev", each followed by "." and the channel name (the
// prefixes alone without a channel name).  Each buffer holds
// IPC_TRACE_NAME_SIZE bytes.  0 when a name does not fit.
PLAT_EXPORT int IpcTraceNames(const char* channel, char* mapName, char* lockName, char* eventName);

class PLAT_EXPORT IpcTraceSender : public IPCSender {
 public:
  // `channel` is copied; it may be null.
  explicit IpcTraceSender(const char* channel);
  ~IpcTraceSender() override;

  // Opens the channel with the process id as sender id; 1 when open
  // (already or now).  Calls from several threads open it once.
  int OpenTrace();
  // Closes the channel; the next line opens it again.
  void CloseTrace();
  // The base Send; 0 for null data.
  int SendTrace(const void* data, uint32_t length);
  int IsOpened() const { return opened_.load(); }
  uint32_t ProcessId() const { return processId_; }

 private:
  std::atomic<int> opened_{0};
  std::mutex openLock_;
  uint32_t processId_;
  std::unique_ptr<char[]> channel_;
};

// The process's sender (on IPC_TRACE_CHANNEL).
PLAT_EXPORT IpcTraceSender& MfpTraceSender();

// Sends bytes as one line, opening the channel first when needed; 0 when
// it cannot be opened (the bytes are dropped) or the send fails.
PLAT_EXPORT int MfpTraceSend(const void* data, uint32_t length);
// Builds a line from a printf format (or a plain text) and sends it.
PLAT_EXPORT int MfpTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
PLAT_EXPORT int MfpTraceString(const char* text);

// Builds the line of `text` traced by process `processId` at `when` into
// `line` (IPC_TRACE_LINE_MAX bytes) and returns its length.
PLAT_EXPORT uint32_t MfpTraceLine(char* line, uint32_t processId, const std::tm& when, const char* text);
