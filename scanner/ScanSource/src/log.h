#pragma once
// Scndrv.log, the trace that the source shares with the scanner host: one
// line per text, appended whole, and the "[Start]" and "[End]" lines of
// every triplet.  Nothing is written unless Config.cfg turned the log on.
#include <plat/twain.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace scansource {

// The log file: the driver folder's Scndrv.log (the current directory's
// while the driver folder is not known).
std::string LogPath();

// Appends one line; the texts of the link ("[Twain I/F]...") get two tabs.
void TwnIfLog(std::string_view text);

// The line of a triplet: the start line with both codes -1, else the end.
void TwnIfTrace(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data,
                int32_t returnCode, int32_t conditionCode);
// Its text, without the time stamp.
std::string TraceText(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data,
                      int32_t returnCode, int32_t conditionCode, uint8_t state);

// Each open starts a new log: Scndrv.log becomes Drvlog.old.
void RotateLog();

// A window handle as the log writes it, in lower-case hexadecimal.
std::string Hex(uint32_t value);

}  // namespace scansource
