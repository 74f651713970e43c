// BPD files from outside: the loader's checks and fix-up, then every walk
// and string of the image, which must stay inside the bytes.
#include <cstring>
#include <vector>

#include "ppd/bpd.h"

namespace {

size_t touch(const ppd::BpdImage& image, uint32_t field) {
  const char* s = image.string(field);
  return s ? std::strlen(s) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (auto v : {ppd::PpdVariant::kFirst, ppd::PpdVariant::kSecondWriter}) {
    auto image = ppd::loadBpdBytes(std::vector<uint8_t>(data, data + size), v);
    if (!image) continue;
    size_t sum = image->ppdPath().size() + touch(*image, ppd::hdr::kNickName);
    for (uint32_t f : image->features()) {
      sum += touch(*image, f + ppd::feat::kName) + touch(*image, f + ppd::feat::kTranslation);
      for (uint32_t o : image->options(f)) sum += touch(*image, o + ppd::opt::kName) + touch(*image, o + ppd::opt::kInvocation);
    }
    for (uint32_t f : image->fonts()) sum += touch(*image, f + ppd::font::kDisplay);
    for (uint32_t p : image->jobPatches()) sum += touch(*image, p + ppd::patch::kCode);
    image->reduceFonts(size & 1);
    sum += image->fonts().size();
    if (sum == size_t(-1)) __builtin_trap();
  }
  return 0;
}
