#pragma once
// "VormImg32.Log": the wrap-around log of the page operations, in the
// caller's current folder.  Lines are 128 bytes (126 of text, CR LF).  Line 0
// holds the offset of the next entry in decimal; every other line is one
// entry: the local time "yy/mm/dd hh:mm:ss", the result code in five
// columns, and the message.  After the last line below 1,280,000 bytes the
// entries start again at line 1.  Writing the log never changes a result.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace sheetkit {

inline constexpr const char* kLogFileName = "VormImg32.Log";
inline constexpr uint32_t kLogLineBytes = 128;
inline constexpr uint32_t kLogWrapOffset = 1'280'000;
// The room for the message in an entry.
inline constexpr size_t kLogMessageBytes = 102;

// One entry line: the message is taken up to its first control character,
// at most 102 bytes, never cut inside a character.
std::string logEntryLine(const std::tm& localTime, int32_t code, std::string_view message);

// The offset of the entry after the one at `offset`.
uint32_t nextLogOffset(uint32_t offset);

// Writes one entry into the log of the current folder.
void writeImgLog(int32_t code, std::string_view message);

// The same with a printf-style message.
void imgLog(int32_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace sheetkit
