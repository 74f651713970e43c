// The library's start: where Win32 ran the application object's
// InitInstance, the first load of the library (NvLibraryAttach) captures
// the default font.
#include "base/app.h"

#include <plat/export.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace zel::app {
namespace {

std::mutex fontMutex;
LOGFONTA zelDefaultFont{};

}  // namespace

void captureDefaultFont() {
  std::vector<LOGFONTA> families = plat::gfx::fonts::enumerateFamilies();
  std::lock_guard lock(fontMutex);
  if (families.empty()) std::memset(&zelDefaultFont, 0, sizeof zelDefaultFont);
  else zelDefaultFont = families.front();
}

LOGFONTA defaultFont() {
  std::lock_guard lock(fontMutex);
  return zelDefaultFont;
}

}  // namespace zel::app

NV_ENTRY int NvLibraryAttach() {
  plat::guardedEntry([] { zel::app::captureDefaultFont(); });
  return 1;
}
