#pragma once
// One-bit page images and the codec images the page output loads beside
// the driver.
#include <cstdint>
#include <cstdio>
#include <string>

#include "device.h"

namespace renderer {

// A one-bit image, 1 black, rows padded to 4 bytes.
struct PageImage {
  uint8_t* bits = nullptr;
  uint32_t width = 0, height = 0, stride = 0;
};

// A bitmap of the device's list, freed with the scope.
struct ScopedBits {
  AllocList* mem;
  void* p = nullptr;
  ~ScopedBits() {
    if (p) mem->release(p);
  }
};

inline std::u16string imageBeside(const std::u16string& driver, std::u16string_view name) {
  const auto at = driver.find_last_of(u"\\/");
  return (at == std::u16string::npos ? std::u16string() : driver.substr(0, at + 1)) + std::u16string(name);
}

// A codec image beside the driver, loaded for one use, and one entry of it.
// A missing image or entry is logged: the page then goes out without it.
struct CodecImage {
  plat::ddi::HIMAGE h;
  std::u16string path;
  CodecImage(const RendererDevice& dev, std::u16string_view name)
      : h(nullptr), path(imageBeside(dev.driverPath, name)) {
    h = plat::ddi::EngLoadImage(path.c_str());
  }
  ~CodecImage() { plat::ddi::EngUnloadImage(h); }
  CodecImage(const CodecImage&) = delete;
  CodecImage& operator=(const CodecImage&) = delete;
  template <class F>
  F entry(const char* name) const {
    void* p = h ? plat::ddi::EngFindImageProcAddress(h, name) : nullptr;
    if (!p)
      std::fprintf(stderr, "QTXNTRZM: codec image %s or its entry %s not found; page sent without it\n",
                   fromUtf16(path, 1252).c_str(), name);
    return reinterpret_cast<F>(p);
  }
};

// Compresses one image into the g and h records.
bool compressImage(RendererDevice& dev, const PageImage& img);
// Hands the prepared page to the N-up and duplex composition, which
// compresses it now, later or as part of a sheet.
bool composePage(RendererDevice& dev, PageImage& img);

}  // namespace renderer
