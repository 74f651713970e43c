/*
 * Opens ICC profiles from paths and translates between the HS_ numbers and Little CMS's own
 * constants. A profile file is read whole into memory and handed over as bytes under one shared
 * context. A failure travels as a value: an empty Profile gives colour type 0, which in turn gives
 * HS_BM_NONE, so a caller can test the end of that chain.
 */
#include "profiles.h"

#include <fcntl.h>
#include <plat/path.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace hueshift {
namespace {

// Profiles of displays and printers stay far below this.
constexpr off_t kMostProfileBytes = off_t(32) << 20;

struct Context {
  cmsContext ctx = cmsCreateContext(nullptr, nullptr);
  Context() {
    cmsUInt16Number grey[cmsMAXCHANNELS];
    for (auto& c : grey) c = 0x8080;
    // Skipped for a null context, which Little CMS would take as its global one.
    if (ctx) cmsSetAlarmCodesTHR(ctx, grey);
  }
  ~Context() {
    if (ctx) cmsDeleteContext(ctx);
  }
};

bool readPlainFile(const std::string& path, std::vector<uint8_t>& out) {
  // Non-blocking, so that a pipe or a device named in the settings is
  // neither waited on nor read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // Checked on the open descriptor, so the size and kind belong to the very file that is read
  // below.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMostProfileBytes;
  if (ok) {
    out.resize(size_t(st.st_size));
    size_t got = 0;
    while (ok && got < out.size()) {
      // A read may return less than asked, hence the loop; an end of file before the measured
      // size, or an error, fails the whole read.
      ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n > 0) got += size_t(n);
      else ok = false;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

cmsContext context() {
  static Context c;
  return c.ctx;
}

Profile openProfile(const char* path) {
  // Must come first: every cms call below goes through lcms2Library(), which ends the process when
  // the library is absent.
  if (!lcms2LibraryPresent()) return Profile();
  if (!path || !*path) return Profile(cmsCreate_sRGBProfileTHR(context()));
  std::string native = plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : std::string(path);
  std::vector<uint8_t> bytes;
  if (!readPlainFile(native, bytes)) return Profile();
  return Profile(cmsOpenProfileFromMemTHR(context(), bytes.data(), cmsUInt32Number(bytes.size())));
}

uint32_t colorTypeOf(const Profile& p) {
  if (!p) return 0;
  switch (cmsGetColorSpace(p.get())) {
    case cmsSigRgbData: return HS_COLOR_RGB;
    case cmsSigGrayData: return HS_COLOR_GRAY;
    case cmsSigCmykData: return HS_COLOR_CMYK;
    default: return 0;
  }
}

cmsUInt32Number pixelTypeOf(uint32_t format) {
  switch (format) {
    case HS_BM_BGR: return TYPE_BGR_8;
    case HS_BM_GRAY: return TYPE_GRAY_8;
    case HS_BM_CMYK: return TYPE_CMYK_8;
    default: return 0;
  }
}

uint32_t bytesPerPixel(uint32_t format) {
  switch (format) {
    case HS_BM_BGR: return 3;
    case HS_BM_GRAY: return 1;
    case HS_BM_CMYK: return 4;
    default: return 0;
  }
}

uint32_t formatOfType(uint32_t colorType) {
  switch (colorType) {
    case HS_COLOR_RGB: return HS_BM_BGR;
    case HS_COLOR_GRAY: return HS_BM_GRAY;
    case HS_COLOR_CMYK: return HS_BM_CMYK;
    default: return HS_BM_NONE;
  }
}

uint64_t lineBytes(uint32_t format, uint32_t width) {
  // Widened before multiplying, so no 32-bit width overflows. Five pixels of HS_BM_BGR are 15
  // bytes, padded to 16; five of HS_BM_CMYK stay 20. An unknown format gives 0.
  const uint64_t bytes = uint64_t(bytesPerPixel(format)) * width;
  return bytesPerPixel(format) <= 3 ? (bytes + 3) / 4 * 4 : bytes;
}

// Success is returned apart from the value because INTENT_PERCEPTUAL is itself 0; `out` is left
// alone on false.
bool intentOf(uint32_t intent, cmsUInt32Number& out) {
  switch (intent) {
    case HS_INTENT_SATURATION: out = INTENT_SATURATION; return true;
    case HS_INTENT_RELATIVE: out = INTENT_RELATIVE_COLORIMETRIC; return true;
    case HS_INTENT_PERCEPTUAL: out = INTENT_PERCEPTUAL; return true;
    case HS_INTENT_ABSOLUTE: out = INTENT_ABSOLUTE_COLORIMETRIC; return true;
    default: return false;
  }
}

}  // namespace hueshift
