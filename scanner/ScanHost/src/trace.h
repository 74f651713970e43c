#pragma once
// Scndrv.log, the trace of the scanner host (and of the TWAIN source, which
// appends to the same file): with DebugMode 1, every line is the local time,
// a tab, the text and CR LF, appended whole.
#include <scanner/driver_files.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace scanhost {

// Switches the trace on for a driver folder ("" = the current directory);
// before this, and with a DebugMode other than 1, nothing is written.
void SetTrace(uint8_t debugMode, const std::string& driverDir);

// Writes one line (cut to the 2048-byte line, CR LF kept).
void Trace(std::string_view text);

// The text followed by " hDlg = 0x" and the window in lower-case hex.
void TraceWindow(std::string_view text, uint32_t hwnd, std::string_view label = " hDlg = 0x");

// The file the trace goes to.
std::string TracePath();

// One line as it is written, for a given time.
using scanner::TraceLine;

}  // namespace scanhost
