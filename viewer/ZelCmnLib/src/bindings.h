#pragma once
// The libraries the viewer library's start binds besides the image file
// library and the document-access library: the image correction library
// (its palette entry, for the colours of image types), the common
// sub-routine library (started with its configuration), and the outside
// resolution and colour-translation libraries (loaded when present).
#include <cstdint>
#include <string>

namespace zel::bindings {

int32_t initRetouch(const std::string& path);
void exitRetouch();
int32_t initCmnSub(const std::string& path, const std::string& configPath);
void exitCmnSub();
// Loaded when present; their features answer "not loaded" otherwise.
int32_t initTnLib(const std::string& path);
void exitTnLib();
int32_t initCmmLib(const std::string& path);
void exitCmmLib();

}  // namespace zel::bindings
