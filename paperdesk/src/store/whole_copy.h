#pragma once
// A file copied whole through the file layer, for the attached files the
// store keeps and hands out: a full disk fails as a full disk (the file
// layer leaves its error as the last error, whose words the failure's box
// shows), not as the input/output error that a stream copy reports once the
// disk stops it, and no part of a failed copy is left.
#include <string>

namespace paperdesk {

// Copies `from` to `to`, replacing it, as a new file of mode 0644 (the
// umask applies).  false, with `to` removed, when any step failed.
bool copyWholeFile(const std::string& from, const std::string& to);

}  // namespace paperdesk
