// PPD text from outside through the parser of each build and the image
// builder; the image must load back.  The text sits in an allocation of its
// own size, so a read past its end is caught.
#include <cstring>
#include <vector>

#include "ppd/bpd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> text(data, data + size);
  static const ppd::FontNames names = ppd::builtinFontNames();
  for (auto v : {ppd::PpdVariant::kFirst, ppd::PpdVariant::kSecondWriter}) {
    auto model = ppd::parsePpd(text.data(), text.size(), v, size % 2 ? &names : nullptr);
    if (!model) continue;
    auto image = ppd::loadBpdBytes(ppd::buildBpdImage(*model, u"/f/FUZZ.PPD", v), v);
    if (!image) __builtin_trap();
    image->reduceFonts(size % 3 ? 0 : 1);
  }
  return 0;
}
