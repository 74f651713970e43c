// The trace channel's sending end and the process's trace functions.
#include <conduit/IpcTrace.h>

#include <plat/process.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Room for a whole line and the terminator that the formatting writes.
constexpr size_t kLineRoom = IPC_TRACE_LINE_MAX + 1;

// snprintf returns the uncut length, so a result equal to IPC_TRACE_NAME_SIZE already means that a
// character was lost. Such a name is refused, since two long channels could otherwise end up
// sharing one. Channel "A" gives "IpcTrace.SMap.A".
int NameOf(char* out, const char* prefix, const char* channel) {
  const int n = channel ? std::snprintf(out, IPC_TRACE_NAME_SIZE, "%s.%s", prefix, channel)
                        : std::snprintf(out, IPC_TRACE_NAME_SIZE, "%s", prefix);
  return n >= 0 && static_cast<uint32_t>(n) < IPC_TRACE_NAME_SIZE ? 1 : 0;
}

// tm_mon counts from 0, hence the + 1. Process 7 on 4 March at 09:05:02 gives "[7]03/04 09:05:02
// ", 18 characters.
size_t WritePrefix(char* line, uint32_t processId, const std::tm& when) {
  const int n = std::snprintf(line, kLineRoom, "[%u]%02d/%02d %02d:%02d:%02d ", processId, when.tm_mon + 1,
                              when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// The line's end: `total` is the length that prefix and text would have
// uncut; the first min(total, 256) bytes of `line` are written.
uint32_t FinishLine(char* line, size_t total) {
  if (total >= IPC_TRACE_LINE_MAX) {
    line[IPC_TRACE_LINE_MAX - 2] = '\r';
    line[IPC_TRACE_LINE_MAX - 1] = '\n';
    return IPC_TRACE_LINE_MAX;
  }
  // A final newline becomes CR LF, one byte longer. The longest case is total 255: the pair lands
  // at 254 and 255 and fills the 256 bytes exactly. A short line without a newline gets none.
  if (total > 0 && line[total - 1] == '\n') {
    line[total - 1] = '\r';
    line[total] = '\n';
    ++total;
  }
  return static_cast<uint32_t>(total);
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  return when;
}

}  // namespace

// Each buffer needs IPC_TRACE_NAME_SIZE bytes. The first name that does not fit stops the rest, so
// later buffers may be left unwritten.
int IpcTraceNames(const char* channel, char* mapName, char* lockName, char* eventName) {
  return NameOf(mapName, "IpcTrace.SMap", channel) && NameOf(lockName, "IpcTrace.Lock", channel) &&
         NameOf(eventName, "IpcTrace.Ev", channel);
}

IpcTraceSender::IpcTraceSender(const char* channel) : processId_(plat::process::currentProcessId()) {
  if (channel) {
    const size_t n = std::strlen(channel) + 1;
    channel_.reset(new char[n]);
    std::memcpy(channel_.get(), channel, n);
  }
}

IpcTraceSender::~IpcTraceSender() = default;

int IpcTraceSender::OpenTrace() {
  std::lock_guard<std::mutex> guard(openLock_);
  // Checked under the lock, so of several threads arriving together one opens and the others find
  // it done.
  if (opened_.load()) return 1;
  char map[IPC_TRACE_NAME_SIZE], lock[IPC_TRACE_NAME_SIZE], event[IPC_TRACE_NAME_SIZE];
  int ok = IpcTraceNames(channel_.get(), map, lock, event) && Open(processId_, map, lock, event);
  // Drops whatever a partial Open acquired. opened_ then stays 0, and the next MfpTraceSend tries
  // again.
  if (!ok) Close();
  opened_.store(ok);
  return ok;
}

void IpcTraceSender::CloseTrace() {
  std::lock_guard<std::mutex> guard(openLock_);
  // The exchange makes a second CloseTrace do nothing.
  if (opened_.exchange(0)) Close();
}

int IpcTraceSender::SendTrace(const void* data, uint32_t length) { return data ? Send(data, length) : 0; }

IpcTraceSender& MfpTraceSender() {
  // Built on the first call; the language makes that initialization happen once even with several
  // threads.
  static IpcTraceSender sender(IPC_TRACE_CHANNEL);
  return sender;
}

int MfpTraceSend(const void* data, uint32_t length) {
  IpcTraceSender& sender = MfpTraceSender();
  if (!sender.IsOpened() && !sender.OpenTrace()) return 0;
  return sender.SendTrace(data, length);
}

// `line` needs room for IPC_TRACE_LINE_MAX bytes and gets no terminator; the returned length marks
// its end. Formatting uses a local buffer because it writes a terminator too.
uint32_t MfpTraceLine(char* line, uint32_t processId, const std::tm& when, const char* text) {
  char buffer[kLineRoom];
  const size_t prefix = WritePrefix(buffer, processId, when);
  const int n = std::snprintf(buffer + prefix, kLineRoom - prefix, "%s", text ? text : "");
  const uint32_t length = FinishLine(buffer, prefix + (n > 0 ? static_cast<size_t>(n) : 0));
  std::memcpy(line, buffer, length);
  return length;
}

int MfpTrace(const char* format, ...) {
  if (!format) return 0;
  char line[kLineRoom];
  const size_t prefix = WritePrefix(line, MfpTraceSender().ProcessId(), LocalNow());
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line + prefix, kLineRoom - prefix, format, args);
  va_end(args);
  // vsnprintf reports the uncut length, which is how FinishLine learns of a cut. If formatting
  // fails, the prefix alone is sent.
  const uint32_t length = FinishLine(line, prefix + (n > 0 ? static_cast<size_t>(n) : 0));
  return MfpTraceSend(line, length);
}

int MfpTraceString(const char* text) {
  char line[IPC_TRACE_LINE_MAX];
  const uint32_t length = MfpTraceLine(line, MfpTraceSender().ProcessId(), LocalNow(), text);
  return MfpTraceSend(line, length);
}
