#pragma once
// ICC profiles read as plain files, and what the entries ask of them.
#include <hueshift/hueshift.h>
#include "lcms2_library.h"

#include <cstdint>

namespace hueshift {

// The library's own Little CMS context (its alarm colour is mid grey).
cmsContext context();

// A profile closed with the object.
class Profile {
 public:
  Profile() = default;
  explicit Profile(cmsHPROFILE p) : p_(p) {}
  Profile(Profile&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Profile& operator=(Profile&& o) noexcept {
    if (this != &o) {
      if (p_) cmsCloseProfile(p_);
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;
  ~Profile() {
    if (p_) cmsCloseProfile(p_);
  }
  cmsHPROFILE get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  cmsHPROFILE p_ = nullptr;
};

// The profile at `path` (a native or Win32 path; empty or null: sRGB).
// Only a regular file of a profile's size is read; nothing else is opened.
Profile openProfile(const char* path);

// HS_COLOR_ type of a profile's colour space, 0 for one not handled.
uint32_t colorTypeOf(const Profile& p);

// Little CMS's pixel type of a bitmap format, and bytes per pixel (0 for
// none).
cmsUInt32Number pixelTypeOf(uint32_t format);
uint32_t bytesPerPixel(uint32_t format);
uint32_t formatOfType(uint32_t colorType);
// Bytes of a line: padded to 4 bytes up to 3 bytes a pixel.
uint64_t lineBytes(uint32_t format, uint32_t width);

// Little CMS's intent of an HS_INTENT_ value; false for another value.
bool intentOf(uint32_t intent, cmsUInt32Number& out);

}  // namespace hueshift
