#pragma once
// Damaging a device job file the way a user or a full disk may leave it.
#include <testkit/suite_root.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// One record of a device job file: where it starts, its letter ('\'' for
// the job-start record, 0 for the job end) and its whole size.
struct JobFileRecord {
  size_t at;
  char letter;
  size_t size;
};

// The records of a device job file in order, up to the first one that is
// not whole.
inline std::vector<JobFileRecord> JobFileRecords(std::string_view bytes) {
  std::vector<JobFileRecord> records;
  for (size_t at = 0; at + 3 <= bytes.size() && bytes[at] == '\x1b';) {
    if (bytes[at + 1] == '\'' && bytes[at + 2] == '1') {
      records.push_back({at, '\'', 3});
      at += 3;
      continue;
    }
    const size_t length = static_cast<unsigned char>(bytes[at + 1]) | static_cast<unsigned char>(bytes[at + 2]) << 8;
    if (at + 3 + length > bytes.size()) break;
    records.push_back({at, length == 0 ? '\0' : bytes[at + 3], 3 + length});
    at += 3 + length;
  }
  return records;
}

// Where page `page` (from 1) of the file starts: its "p" record; past the
// file's end when the file has no such page, so that a cut there, or a few
// bytes further, fails instead of cutting somewhere else.
inline size_t JobFilePageTop(std::string_view bytes, int page) {
  for (const JobFileRecord& r : JobFileRecords(bytes))
    if (r.letter == 'p' && --page == 0) return r.at;
  return bytes.size() + 1;
}

// The middle of page `page`'s first block of data (its first "h" record),
// where a test cuts the file inside that page's data; past the file's end
// when the page has none.
inline size_t JobFilePageDataMiddle(std::string_view bytes, int page) {
  const size_t top = JobFilePageTop(bytes, page);
  for (const JobFileRecord& r : JobFileRecords(bytes))
    if (r.letter == 'h' && r.at > top && top <= bytes.size()) return r.at + r.size / 2;
  return bytes.size() + 1;
}

// Keeps the first `size` bytes of the file at `path`.
inline bool CutFile(const std::string& path, size_t size) {
  const std::string bytes = readFile(path);
  return size <= bytes.size() && writeFile(path, std::string_view(bytes).substr(0, size));
}

// Cuts the device job file at `path` just before its first block of page
// data (an "h" record), as a write that stopped there leaves it: the first
// page's top and set-up stay, none of its data; false when the file holds
// no such record.
inline bool CutBeforeFirstPageData(const std::string& path) {
  for (const JobFileRecord& r : JobFileRecords(readFile(path)))
    if (r.letter == 'h') return CutFile(path, r.at);
  return false;
}

}  // namespace testkit
