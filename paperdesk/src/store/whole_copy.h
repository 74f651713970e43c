#pragma once
// A file copied whole through the file layer, for the attached files the
// store keeps and hands out: a full disk fails as a full disk (the file
// layer leaves its error as the last error, which the import's failure box
// shows; the attached files dialog shows none), not as the input/output
// error that a stream copy reports once the disk stops it.  The copy is
// written beside its target and takes the target's place only when whole,
// so a failed copy leaves no part of itself and the old target as it was.
// One stopped by a crash leaves its ".copy.<digits>.tmp" there; in the
// store's own folders the next import, and the folder's delete, remove it.
#include <chrono>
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

// How long a copy's file in the store that no running copy holds stays
// unchanged before an import takes it for left: a copy of an older build on
// another computer holds none, and the server's clock may differ from ours.
inline constexpr std::chrono::minutes kLeftCopyAge{10};

// Removes the copies' files in `folder` that copies stopped by a crash left
// there: this user's, that no running copy holds, unchanged for `age`.
void removeLeftCopies(const std::string& folder, std::chrono::seconds age);

// Copies `from` to `to`, replacing it, as a new file of mode 0644 (the
// umask applies) that nobody may run, with what `keeps` asks.  false, with
// `to` as it was, when any step failed.
bool copyWholeFile(const std::string& from, const std::string& to, CopyKeeps keeps = {});

// copyWholeFile into a folder of the store, which first loses the copies'
// files left there (removeLeftCopies, kLeftCopyAge).  Only the store's own
// folders are swept: elsewhere such a name may be another program's file.
bool copyIntoStore(const std::string& from, const std::string& to, CopyKeeps keeps);

}  // namespace paperdesk
