#pragma once
// The debug log "Scribe5.log", written while DebugMode is 1.
#include <plat/log.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace scribe {

// Milliseconds since an arbitrary start, wrapping at 2^32 like a tick count.
uint32_t tickCount();

// One line, CR LF included: "[2001/03/02 09:05:07:004]" + function + TAB,
// then for a timed line the elapsed time ("61.005sec" + TAB, the ticks
// taken modulo 2^32), then the message.  At most 2048 bytes, never cut
// inside a character.
std::string formatLogLine(const plat::log::Stamp& stamp, std::string_view function, std::string_view message,
                          uint32_t startTick, uint32_t endTick, bool timed);

// The log file for the configuration path given to ScribeInit: beside it,
// or in the current folder when the path names no folder.
std::string logFilePath(std::string_view configPath);

// Appends a line to the log of `configPath` (a line that cannot be written
// is dropped).
void fioWriteLog(std::string_view configPath, std::string_view function, std::string_view message,
                 uint32_t startTick = 0, uint32_t endTick = 0, bool timed = false);

}  // namespace scribe
