#pragma once
// A file copied whole through the file layer, for the attached files the
// store keeps and hands out: a full disk fails as a full disk (the file
// layer leaves its error as the last error, which the import's failure box
// shows; the attached files dialog shows none), not as the input/output
// error that a stream copy reports once the disk stops it.  The copy is
// written beside its target and takes the target's place only when whole,
// so a failed copy leaves no part of itself and the old target as it was.
// One stopped by a crash leaves its ".copy.<digits>.tmp" there, which the
// next copy into the same folder removes once no running copy holds it.
#include <string>
#include <string_view>

namespace paperdesk {

// The prefix of the file a copy is written in beside its target.
inline constexpr std::string_view kCopyPrefix = ".copy.";

// What a copy takes from its source besides the bytes.
enum class ReadOnlyCopy { No, Yes, AsSource };
struct CopyKeeps {
  bool times = false;                        // last-write and last-access times
  ReadOnlyCopy readOnly = ReadOnlyCopy::No;  // made read-only, always or as the source is
};

// Removes the copies' files in `folder` that copies stopped by a crash left
// there: those no running copy holds.
void removeLeftCopies(const std::string& folder);

// Copies `from` to `to`, replacing it, as a new file of mode 0644 (the
// umask applies) that nobody may run, with what `keeps` asks.  false, with
// `to` as it was, when any step failed.
bool copyWholeFile(const std::string& from, const std::string& to, CopyKeeps keeps = {});

}  // namespace paperdesk
