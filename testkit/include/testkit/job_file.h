#pragma once
// Damaging a device job file the way a user or a full disk may leave it.
#include <testkit/suite_root.h>

#include <cstddef>
#include <string>

namespace testkit {

// Cuts the device job file at `path` just before its first block of page
// data (an "h" record), as a write that stopped there leaves it: the first
// page's top and set-up stay, none of its data; false when the file holds
// no such record.
inline bool CutBeforeFirstPageData(const std::string& path) {
  const std::string bytes = readFile(path);
  for (size_t at = 0; at + 3 < bytes.size() && bytes[at] == '\x1b';) {
    if (bytes[at + 1] == '\'' && bytes[at + 2] == '1') {  // the job-start record
      at += 3;
      continue;
    }
    const size_t length = static_cast<unsigned char>(bytes[at + 1]) | static_cast<unsigned char>(bytes[at + 2]) << 8;
    if (length > 2 && bytes[at + 3] == 'h') return writeFile(path, std::string_view(bytes).substr(0, at));
    at += 3 + length;
  }
  return false;
}

}  // namespace testkit
