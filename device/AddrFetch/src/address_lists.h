#pragma once
// The upload requests and the reading of their replies into lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace addrfetch {

// The request of a list: one command line between two exit sequences.
std::string UploadRequest(bool abbreviated);

// One entry as the reply gives it (the device's bytes).
struct ReplyEntry {
  std::string name;
  std::string number;
};
// The entries of a reply: its bytes up to `length` or the first zero byte;
// key prefix "A" for the abbreviated-dial list, "" for the one-touch list.
std::vector<ReplyEntry> ParseReply(const uint8_t* reply, size_t length, std::string_view prefix);

// The line of an entry in the file: name, TAB, number with '-' as ',', CR
// LF, converted to UTF-8.  False when the number or the line exceed the
// file's limits.
bool FormatLine(const ReplyEntry& entry, std::string& line);

// Writes the lines of a reply into `path`, anew or appended: 0, the create
// failure -1, the append open failure -2, or -3 when a line is not written
// whole.  Entries beyond the file's limits are skipped and counted.
int32_t WriteList(const std::string& path, const std::vector<ReplyEntry>& entries, bool anew, size_t& skipped);

// MfpGetAddressNote's work.
int32_t FetchAddressNote(const char* folder);

}  // namespace addrfetch
