#pragma once
// The suite root's Windows and temporary folders, and the free space of a
// disk: what GetWindowsDirectory, GetTempPath and GetDiskFreeSpaceEx gave.
#include <plat/export.h>

#include <cstdint>
#include <string>

namespace plat::folders {

// "C:\Windows" in the suite root, made when missing (native path, no
// trailing slash).  Bare INI names and the suite's shared logs live here.
PLAT_EXPORT std::string windowsFolder();

// The temporary folder: "C:\Windows\Temp" in the suite root, made when
// missing (native path, no trailing slash).
PLAT_EXPORT std::string tempFolder();

// The bytes free to this user on the disk that holds `path` (a native or
// Windows path; "" is the current folder).  False when the disk cannot be
// asked.
PLAT_EXPORT bool freeBytes(const std::string& path, uint64_t& out);

}  // namespace plat::folders
