#pragma once
// The libraries the viewer library's start binds besides the image file
// library, the document-access library and the outside resolution and
// colour-translation libraries (zelcmn/resolution.h, zelcmn/colour.h): the
// image correction library (its palette entry, for the colours of image
// types) and the common sub-routine library (started with its
// configuration).
#include <cstdint>
#include <string>

namespace zel::bindings {

int32_t initRetouch(const std::string& path);
void exitRetouch();
int32_t initCmnSub(const std::string& path, const std::string& configPath);
void exitCmnSub();

}  // namespace zel::bindings
