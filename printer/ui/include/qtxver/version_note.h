#pragma once
// The version note a driver deliverable carries: one definition per
// library, read by the About dialog's Detail list.
#define QTX_VERSION_NOTE(text) \
  extern "C" __attribute__((section(".nv_version"), used, visibility("hidden"))) const char qtxVersionNote[] = text

#include <string>

namespace qtxrzdlg {
// The version note of a suite binary ("" for a file without one).
std::string versionNoteOf(const std::string& path);
}  // namespace qtxrzdlg
