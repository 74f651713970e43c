#pragma once
// The library's start: the default font of new annotations and bookmarks
// (ZelDefaultFont), the first family the system's font list gives.
#include <zelcmn/win32.h>

namespace zel::app {

// Takes the first record of the font family list (all zero when the list
// is empty); the library's start does this once per load.
void captureDefaultFont();
// ZelDefaultFont: all zero until captured.
LOGFONTA defaultFont();

}  // namespace zel::app
