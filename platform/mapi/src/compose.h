#pragma once
// The hand-over of files to the desktop's mail composer.
#include <plat/mapi.h>

#include <string>
#include <vector>

namespace plat::mapi {

// HKEY_CURRENT_USER kMailKey value naming the composer program; without it
// the desktop's own (xdg-email).
inline constexpr const char* kComposerValue = "Composer";
inline constexpr const char* kDefaultComposer = "xdg-email";

std::string composerProgram();
// The paths of a MAPISendDocuments list, split at the delimiter's first
// character (";" when none), empty items left out.
std::vector<std::string> splitDocumentPaths(const char* delimiter, const char* paths);
// Starts the composer with one "--attach <file>" pair a file and waits for
// it; a Simple MAPI result.
ULONG composeDocuments(const char* delimiter, const char* paths);

}  // namespace plat::mapi
