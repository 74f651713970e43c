#pragma once
// The line format of Paperdesk.log and of the memory trace lines, as pure
// functions.
#include <paperdesk/app.h>

#include <optional>
#include <string>
#include <string_view>

namespace paperdesk {

// Lines are assembled in a buffer of this many bytes, CR LF included.
inline constexpr size_t kLogLineBytes = 2048;

// "[2001/11/03 09:05:07:004]" name TAB [elapsed "sec" TAB] message CR LF,
// cut at a character boundary so that the whole line fits kLogLineBytes.
std::string formatLogLine(const LogStamp& t, std::string_view name, std::string_view message,
                          std::optional<uint32_t> elapsedMs);

// "12.045sec": the milliseconds from start to end across a wrap of the
// 32-bit tick count.
std::string elapsedText(uint32_t startTick, uint32_t endTick);

// The names of the memory trace lines.
std::string physicalMemoryName(const MemoryStatus& m);
std::string memoryChangeName(uint64_t before, uint64_t after);

}  // namespace paperdesk
