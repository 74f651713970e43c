// The library's entries: transforms kept under small numbers, each with its
// two profiles and one Little CMS transform per pair of formats and gamut
// setting, made on first use.
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>

#include "profiles.h"

namespace hueshift {
namespace {

// Owns both profiles and the Little CMS transforms made from them. It has no lock of its own, and
// between() changes the cache, so once an object is in the table it is used under the table's
// lock.
class Transform {
 public:
  Transform(Profile source, Profile destination, cmsUInt32Number intent)
      : source_(std::move(source)), destination_(std::move(destination)), intent_(intent) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform() {
    // Runs before the members are destroyed, so the transforms go while their profiles are still
    // open.
    for (auto& [key, t] : made_) cmsDeleteTransform(t);
  }
  // The transform between two formats, null when the formats do not suit
  // the profiles or Little CMS cannot make it.
  cmsHTRANSFORM between(uint32_t in, uint32_t out, uint8_t gamut) {
    // The gamut setting is part of the key because marking needs a different Little CMS transform
    // for the same two formats.
    const auto key = std::make_tuple(in, out, gamut);
    if (auto it = made_.find(key); it != made_.end()) return it->second;
    // Each profile admits exactly one format. This also turns away HS_BM_NONE, since
    // CreateTransform keeps no profile of that format.
    if (formatOfType(colorTypeOf(source_)) != in || formatOfType(colorTypeOf(destination_)) != out) return nullptr;
    // For marking, the destination also serves as the proofing profile, so the gamut tested is the
    // destination's own; colours outside it come out in the context's alarm colour.
    cmsHTRANSFORM t = gamut == HS_GAMUT_MARK
                          ? cmsCreateProofingTransformTHR(context(), source_.get(), pixelTypeOf(in), destination_.get(),
                                                          pixelTypeOf(out), destination_.get(), intent_,
                                                          INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_GAMUTCHECK)
                          : cmsCreateTransformTHR(context(), source_.get(), pixelTypeOf(in), destination_.get(),
                                                  pixelTypeOf(out), intent_, 0);
    // A failure is not remembered, so the next call with the same key tries again.
    if (t) made_.emplace(key, t);
    return t;
  }
  uint32_t inputFormat() const { return formatOfType(colorTypeOf(source_)); }
  uint32_t outputFormat() const { return formatOfType(colorTypeOf(destination_)); }

 private:
  Profile source_, destination_;
  cmsUInt32Number intent_;
  std::map<std::tuple<uint32_t, uint32_t, uint8_t>, cmsHTRANSFORM> made_;
};

// All live transforms, under one lock that also guards their caches. `last` is the number given
// out most recently.
struct Table {
  std::mutex lock;
  std::map<uint32_t, std::unique_ptr<Transform>> transforms;
  uint32_t last = 0;
};

Table& table() {
  static Table t;
  return t;
}

bool validGamut(uint8_t gamut) { return gamut == HS_GAMUT_MAP || gamut == HS_GAMUT_MARK; }

}  // namespace
}  // namespace hueshift

using hueshift::bytesPerPixel;
using hueshift::colorTypeOf;
using hueshift::formatOfType;
using hueshift::intentOf;
using hueshift::lineBytes;
using hueshift::openProfile;
using hueshift::pixelTypeOf;
using hueshift::Profile;
using hueshift::Table;
using hueshift::table;
using hueshift::Transform;
using hueshift::validGamut;

HS_ENTRY uint32_t CreateTransform(const char* source, const char* destination, const char* target, uint32_t intent) {
  cmsUInt32Number lcmsIntent = 0;
  if (target || !intentOf(intent, lcmsIntent)) return 0;
  try {
    Profile from = openProfile(source), to = openProfile(destination);
    // Catches profiles that did not open as well as colour spaces other than RGB, grey and CMYK.
    if (formatOfType(colorTypeOf(from)) == HS_BM_NONE || formatOfType(colorTypeOf(to)) == HS_BM_NONE) return 0;
    auto made = std::make_unique<Transform>(std::move(from), std::move(to), lcmsIntent);
    // Made now, so that a pair Little CMS cannot join fails here.
    if (!made->between(made->inputFormat(), made->outputFormat(), HS_GAMUT_MAP)) return 0;
    Table& t = table();
    // Taken only now, so reading files and building the first transform do not hold up other
    // threads.
    std::lock_guard<std::mutex> hold(t.lock);
    // Numbers count up from 1. After 0xFFFFFFFF the counter wraps to 0, which means no transform
    // and is passed over, as is any number still in use.
    do {
      ++t.last;
    } while (t.last == 0 || t.transforms.count(t.last));
    t.transforms.emplace(t.last, std::move(made));
    return t.last;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

HS_ENTRY void DeleteTransform(uint32_t transform) {
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  // An unknown number, 0 included, erases nothing. The lock makes a deletion wait for a conversion
  // that is running.
  t.transforms.erase(transform);
}

HS_ENTRY uint32_t TransColor(uint32_t transform, const void* source, void* destination, uint32_t width, uint32_t height,
                             uint32_t inputFormat, uint32_t outputFormat, uint8_t gamut, uint32_t flags) {
  if (!source || !destination || !width || !height || flags || !validGamut(gamut)) return 0;
  // Strides follow from format and width alone, so the caller's buffers must be laid out that way:
  // five pixels from HS_BM_BGR to HS_BM_CMYK step 16 bytes a line in the source and 20 in the
  // destination.
  const uint64_t in = lineBytes(inputFormat, width), out = lineBytes(outputFormat, width);
  // Zero means an unknown format. Little CMS takes 32-bit strides, so longer lines are refused
  // before the casts below could cut them: 1431655765 BGR pixels pad to 4294967296 bytes, one too
  // many.
  if (!in || !out || in > UINT32_MAX || out > UINT32_MAX) return 0;
  try {
    Table& t = table();
    // Held through the conversion, so the transform cannot be deleted under it; conversions
    // therefore run one at a time.
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.transforms.find(transform);
    if (it == t.transforms.end()) return 0;
    cmsHTRANSFORM x = it->second->between(inputFormat, outputFormat, gamut);
    if (!x) return 0;
    // The two trailing zeros are plane strides, which these interleaved formats do not need.
    cmsDoTransformLineStride(x, source, destination, width, height, cmsUInt32Number(in), cmsUInt32Number(out), 0, 0);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

HS_ENTRY uint32_t GetInputColorType(const char* source) {
  try {
    return colorTypeOf(openProfile(source));
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

HS_ENTRY uint32_t GetOutputColorType(const char* source, const char* destination, const char* target, uint8_t gamut) {
  if (target || !validGamut(gamut)) return 0;
  try {
    // The source does not affect the type returned, but one that cannot be opened or handled makes
    // the answer 0.
    if (!colorTypeOf(openProfile(source))) return 0;
    return colorTypeOf(openProfile(destination));
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

HS_ENTRY uint32_t GetBMFORMATFromColorType(uint32_t colorType) { return formatOfType(colorType); }

HS_ENTRY uint32_t GetColorTypeFromBMFORMAT(uint32_t format) {
  // Searches formatOfType backwards, so the two mappings cannot disagree; HS_BM_NONE matches no
  // listed type and gives 0.
  for (uint32_t type : {HS_COLOR_RGB, HS_COLOR_GRAY, HS_COLOR_CMYK})
    if (formatOfType(type) == format) return type;
  return 0;
}

HS_ENTRY uint32_t GetColorChannelFromBMFORMAT(uint32_t format) {
  // The channel count is unpacked from Little CMS's pixel type: 3 for BGR, 1 for grey, 4 for CMYK.
  return pixelTypeOf(format) ? T_CHANNELS(pixelTypeOf(format)) : 0;
}

HS_ENTRY uint32_t GetBytePerPixelFromBMFORMAT(uint32_t format) { return bytesPerPixel(format); }

HS_ENTRY uint32_t SelectCMEngine(uint8_t engine) { return engine == HS_ENGINE_LCMS ? 1 : 0; }

HS_ENTRY uint32_t HueShift(void) { return 0x0100; }
