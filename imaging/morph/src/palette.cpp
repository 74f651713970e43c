// The fixed palette of every palette type.
#include <morph/imgcv.h>

#include <cstring>

namespace {

// Level k of a component with n levels as the palettes store it: products
// in double precision with these factors, rounded half up.
uint8_t level(unsigned k, unsigned n) {
  switch (n) {
    case 2: return static_cast<uint8_t>(255 * k);
    case 4: return static_cast<uint8_t>(85 * k);
    case 8: return static_cast<uint8_t>(k * 36.42857142857143 + 0.5);
    case 16: return static_cast<uint8_t>(17 * k);
    case 32: return static_cast<uint8_t>(k * 8.225806451612904 + 0.5);
    case 64: return static_cast<uint8_t>(k * 4.0476190476190474 + 0.5);
    case 128: return static_cast<uint8_t>(k * 2.0078740157480315 + 0.5);
    default: return static_cast<uint8_t>(k);
  }
}

// Bit fields of a packed colour index: red, green and blue widths, low bits first.
struct Packing {
  unsigned redBits, greenBits, blueBits;
};

void fillColours(ImgCvPalette* p, unsigned count, Packing f) {
  p->count = static_cast<uint16_t>(count);
  for (unsigned k = 0; k < count; ++k) {
    unsigned r = k & ((1u << f.redBits) - 1);
    unsigned g = (k >> f.redBits) & ((1u << f.greenBits) - 1);
    unsigned b = (k >> (f.redBits + f.greenBits)) & ((1u << f.blueBits) - 1);
    p->entries[k] = {level(r, 1u << f.redBits), level(g, 1u << f.greenBits), level(b, 1u << f.blueBits)};
  }
}

void fillGreys(ImgCvPalette* p, unsigned count) {
  p->count = static_cast<uint16_t>(count);
  for (unsigned k = 0; k < count; ++k) {
    uint8_t v = level(k, count);
    p->entries[k] = {v, v, v};
  }
}

}  // namespace

NV_ENTRY void ImgCvGetPalette(uint32_t type, ImgCvPalette* palette) {
  plat::guardedEntry([&] {
    if (!palette) return;
    std::memset(palette->entries, 0, sizeof palette->entries);
    switch (type & 0xFF) {
      case IMGCV_BW: fillGreys(palette, 2); break;
      case IMGCV_4GRAY: fillGreys(palette, 4); break;
      case IMGCV_8GRAY: fillGreys(palette, 8); break;
      case IMGCV_16GRAY: fillGreys(palette, 16); break;
      case IMGCV_32GRAY: fillGreys(palette, 32); break;
      case IMGCV_64GRAY: fillGreys(palette, 64); break;
      case IMGCV_128GRAY: fillGreys(palette, 128); break;
      case IMGCV_256GRAY: fillGreys(palette, 256); break;
      case IMGCV_8RGB: fillColours(palette, 8, {1, 1, 1}); break;
      case IMGCV_16RGB: fillColours(palette, 16, {1, 1, 2}); break;
      case IMGCV_64RGB: fillColours(palette, 64, {2, 2, 2}); break;
      case IMGCV_256RGB233: fillColours(palette, 256, {2, 3, 3}); break;
      case IMGCV_256RGB323: fillColours(palette, 256, {3, 2, 3}); break;
      case IMGCV_256RGB332: fillColours(palette, 256, {3, 3, 2}); break;
      default:
        // Direct-colour types have no palette; an unknown type keeps its count.
        if ((type & 0xFF) < IMGCV_TYPE_COUNT) palette->count = 0;
        break;
    }
  });
}
