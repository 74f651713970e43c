#pragma once
// The debug log "adjunct.log": one time-stamped line per call while
// [Common sub-routine library] "DebugMode" is 1.
#include <plat/log.h>

#include <string>

namespace adjunct {

// "[2002/02/01 09:05:03:007]\t<text>\r\n" for the given local time.
std::string formatLogLine(const plat::log::Stamp& local, const char* text);

// The log file of a configuration path: the folder of the path (the current
// folder when it names none) followed by "adjunct.log".
std::string logPathFor(const std::string& configPath);

}  // namespace adjunct

// Appends one line to the log; nothing when the log is off or the file
// cannot be opened.
void CommSubDebugLog(const char* text);

// The name the plug-in bar code knows it by.
inline void WriteDebugLog(const char* text) { CommSubDebugLog(text); }
