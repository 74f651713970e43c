#pragma once
// What the library keeps per process: the install folder and the code texts
// queued for the next device job file.  The entries are called from one
// thread of a process; the lock only keeps a stray second thread safe.
#include <string>
#include <vector>

namespace sheetkit {

void setInstallFolder(const std::string& folder);
// "" until ImgGetInstallDirectory was called.
std::string installFolder();

// Queues a code text; false when the list is full.
bool queueFaxCode(const std::string& code);
// The queued texts, leaving the list empty.
std::vector<std::string> takeFaxCodes();

inline constexpr size_t kMaxFaxCodes = 255;

}  // namespace sheetkit
