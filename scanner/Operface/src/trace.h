#pragma once
// The panel's trace file "Operface.Log" in the current folder, written
// while "DebugMode" is on: a ring of 128-byte lines (126 columns and CR LF)
// whose line 0 holds the offset of the next line to write.  Each line has
// the date and time, a number and a text, or 16 bytes of a block in hex;
// after the line at 1,279,872 the next goes to offset 128 again.
//
// Writers hold other writers out while they write a line and its offset,
// so that lines from several processes neither overwrite nor lose each
// other; an open that finds the file taken is tried again for a while.
#include <cstddef>
#include <cstdint>
#include <string>

namespace operface {

inline constexpr const char* kTraceFile = "Operface.Log";
inline constexpr size_t kTraceLine = 128;
inline constexpr uint64_t kTraceEnd = 1280000;

// A text (up to its first character below a blank, at most 102) with a number.
void Trace(const std::string& text, int32_t number = 0);
// The bytes of a block, 16 a line.
void TraceBytes(int32_t number, const void* data, size_t length);

// The same into a given file whatever the switch: false when nothing was
// written (the file could not be opened, or its line 0 not read).
bool WriteTrace(const std::string& path, int32_t number, const std::string* text, const void* data, size_t length);

}  // namespace operface
