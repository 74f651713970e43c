#pragma once
// The cfg file's readers in C++ form.
#include <zelcmn/settings.h>

#include <string>

namespace zel::cfg {

// The native path a cfg path names (a Windows path is mapped into the suite
// root, as the profile routines map it).
std::string nativePath(const char* cfgPath);

// The parts of ZelCfgGetCfgInfo.
int32_t readRegistrySec(ZelRegistrySec& out, const std::string& path);
int32_t readDllSec(ZelDllSec& out, const std::string& path);
void readOptSec(ZelOptSec& out, const std::string& path);
void readScannerSec(ZelCfgScannerSec& out, const std::string& iniPath);
int32_t readFonts(LOGFONTA (&fonts)[ZEL_FONT_SLOTS], const std::string& path);

// Deletes every list a record holds and clears its slots.
void releaseLists(ZelCfgInfo& info);

}  // namespace zel::cfg
