#pragma once
// The files the annotation parts own: stamp files ("~Zel" names) and the
// private copies of linked files ("Qv" names).  Each is made here by a
// create that fails on an existing name and is recorded; only a recorded
// file (this exact path, made by this process) is ever deleted, so a path
// that came from a caller or a document never costs a file.
#include <string>
#include <string_view>

namespace zel::antfiles {

inline constexpr const char* kStampPrefix = "~Zel";
inline constexpr const char* kCopyPrefix = "Qv";

// A new empty file "<prefix>XXXXXXXX.tmp" in the folder ('/' at its end
// or not), owner-only; "" when none can be made.
std::string makeFile(std::string_view folder, const char* prefix);
// Records a file made otherwise (a rename of a made file).
void adopt(const std::string& path);
// True when the path is a file this library made and still owns.
bool isOurs(std::string_view path);
// Deletes the file when it is ours (never through a link); the record goes
// either way.
void release(std::string_view path);
// Forgets a path without deleting (a made file that was renamed).
void forget(std::string_view path);

// The folder part of a path, with '/' at its end ("" when none).
std::string folderOf(std::string_view path);

}  // namespace zel::antfiles
