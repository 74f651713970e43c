#pragma once
// Starts the library linked into a benchmark or fuzz program: writes an
// Adjunct.cfg into `folder` (inside the suite root in use), points the
// registry at the stand-in image file library, and starts.
#include <string>

namespace adjtest {

bool startLinkedLibrary(const std::string& folder);

}  // namespace adjtest
