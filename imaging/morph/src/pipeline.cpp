// The conversion pipeline: any type at any size in, the requested type at
// the requested size out, through 16M-colour (or 256-grey) work images:
// to colour, resolution conversion, colour correction, early grey,
// sharpening, gamma correction, final conversion, palette.
#include "helpers.h"
#include "image.h"
#include "mtf.h"

namespace {

using morph::bitsPerPixel;
using morph::Buffer;
using morph::Channels;
using morph::channelsOf;
using morph::common;
using morph::copyColourRow;
using morph::Extent;
using morph::ImgCvCnvTo16mRGBColor;
using morph::MtfAccepts;
using morph::MtfSharpens;
using morph::product;
using morph::rowAt;
using morph::rowBytes;
using morph::whiteByte;

// A work image: a descriptor and the buffer it owns.
struct WorkImage {
  ImgCvImage image{};
  Buffer buffer;

  // Rows of exactly `pixel` bytes a pixel of the width, `height` of them.
  void shape(unsigned pixel) {
    image.bytesPerLine = pixel * image.width;
    image.lines = image.height;
  }
  // Gives `image` a buffer of its shape; a buffer already large enough is
  // reused (every step writes each byte of the image it makes).
  bool allocate(unsigned pixel) {
    shape(pixel);
    const uint64_t bytes = product(image.bytesPerLine, image.lines);
    if (!buffer || buffer.size() < bytes) {
      if (!buffer.allocate(bytes)) return false;
    }
    image.bits = buffer.data();
    return true;
  }
};

ImgCvImage colourImage(const ImgCvImage& size, uint8_t bgrOrder, uint8_t bottomUp) {
  return {IMGCV_16MRGB, 0, size.resolution, size.width, size.height, bgrOrder, bottomUp, nullptr, 0, 0};
}

// `to` takes the picture of `from` in place of a copy: the buffers change
// places, and `from` keeps no picture.
void takePicture(WorkImage& from, WorkImage& to) {
  std::swap(to.buffer, from.buffer);
  to.image.bits = to.buffer.data();
  from.image.bits = nullptr;
}

using Conversion = int32_t (*)(ImgCvConvRec*);

// The final conversion into the destination type.
Conversion finalConversion(const ImgCvImage& dst) {
  static const Conversion kByType[IMGCV_16MRGB] = {nullptr,  // black and white: threshold or halftone, below
                                                   ImgCvCnv256GrayTo4Gray,
                                                   ImgCvCnv256GrayTo8Gray,
                                                   ImgCvCnv256GrayTo16Gray,
                                                   ImgCvCnv256GrayTo32Gray,
                                                   ImgCvCnv256GrayTo64Gray,
                                                   ImgCvCnv256GrayTo128Gray,
                                                   ImgCvCnv16mRGBColorTo256Gray,
                                                   nullptr,  // 8 colours: threshold or halftone, below
                                                   ImgCvCnv16mRGBColorTo16RGBColor,
                                                   ImgCvCnv16mRGBColorTo64RGBColor,
                                                   ImgCvCnv16mRGBColorTo256RGB233Color,
                                                   ImgCvCnv16mRGBColorTo256RGB323Color,
                                                   ImgCvCnv16mRGBColorTo256RGB332Color,
                                                   ImgCvCnv16mRGBColorTo512RGBColor,
                                                   ImgCvCnv16mRGBColorTo4tRGBColor,
                                                   ImgCvCnv16mRGBColorTo32tRGBColor,
                                                   ImgCvCnv16mRGBColorTo65tRGB655Color,
                                                   ImgCvCnv16mRGBColorTo65tRGB565Color,
                                                   ImgCvCnv16mRGBColorTo65tRGB556Color,
                                                   ImgCvCnv16mRGBColorTo262tRGBColor,
                                                   ImgCvCnv16mRGBColorTo2mRGBColor};
  if (dst.type == IMGCV_BW) return dst.halftone ? ImgCvCnv256GrayToBwHalftone : ImgCvCnv256GrayToBw;
  if (dst.type == IMGCV_8RGB) return dst.halftone ? ImgCvCnv16mRGBColorTo8RGBHalftone : ImgCvCnv16mRGBColorTo8RGBColor;
  return kByType[dst.type];
}

// A 16M-colour result takes the work image's pixels in its own colour and
// row order.
int copyColour(const ImgCvImage& from, const ImgCvImage& to) {
  const Extent e = common(from, to);
  const Channels fc = channelsOf(from), tc = channelsOf(to);
  for (uint32_t y = 0; y < e.height; ++y)
    copyColourRow(rowAt(from, y, from.lines), fc, rowAt(to, y, to.height), tc, e.width);
  return 1;
}

// A descriptor whose pixels lie inside the buffer it declares, of a known type.
bool usable(const ImgCvImage& im) {
  if (im.type >= IMGCV_TYPE_COUNT || im.height > im.lines) return false;
  if (rowBytes(bitsPerPixel(im.type), im.width) > im.bytesPerLine) return false;
  return im.bits != nullptr;
}

}  // namespace

NV_ENTRY int32_t ImgCvImgConv(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!rec || !usable(rec->src) || !usable(rec->dst) || rec->src.width == 0 || rec->src.height == 0) return 0;
    const ImgCvImage& src = rec->src;
    const ImgCvImage& dst = rec->dst;
    // Each step runs on a work record with copies of the caller's settings,
    // so the tables and the matrix it writes never reach the caller.
    ImgCvConvRec work{};
    auto prepare = [&](const ImgCvImage& from, const ImgCvPalette& fromPalette, const ImgCvImage& to,
                       const ImgCvPalette& toPalette) {
      work.src = from;
      work.srcPalette = fromPalette;
      work.dst = to;
      work.dstPalette = toPalette;
      work.settings = rec->settings;
      work.area = rec->area;
    };
    ImgCvPalette palette[2];
    auto paletteOf = [&](unsigned slot, unsigned type) -> const ImgCvPalette& {
      ImgCvGetPalette(type, &palette[slot]);
      return palette[slot];
    };

    // 1. To colour, at the source's size.  The conversion writes every pixel.
    WorkImage a, b;
    a.image = colourImage(src, src.bgrOrder, src.bottomUp);
    if (!a.allocate(3) || ImgCvCnvTo16mRGBColor(&src, &a.image, &rec->srcPalette) != 1) return 0;

    // 2. To the destination's size; at the same size the picture is just taken
    // over.  The resolution conversion writes every byte of a work image.
    b.image = colourImage(dst, a.image.bgrOrder, a.image.bottomUp);
    if (b.image.width == a.image.width && b.image.height == a.image.height) {
      b.shape(3);
      takePicture(a, b);
    } else if (!b.allocate(3) || ImgCvResConv(&a.image, &b.image, &rec->srcPalette) != 1) {
      return 0;
    }

    // 3. Colour correction, only between colour types.
    if (src.type < IMGCV_8RGB || dst.type < IMGCV_8RGB) {
      a.image = b.image;
      takePicture(b, a);
    } else {
      a.image = b.image;
      if (!a.allocate(3)) return 0;
      prepare(b.image, rec->srcPalette, a.image, rec->srcPalette);
      if (ImgCvColorCorrection(&work) != 1) return 0;
    }

    // 4. Early grey for black and white and fewer than 256 greys.
    if (dst.type < IMGCV_256GRAY) {
      b.image.type = IMGCV_256GRAY;
      if (!b.allocate(1)) return 0;
      prepare(a.image, rec->srcPalette, b.image, paletteOf(0, IMGCV_256GRAY));
      if (ImgCvCnv16mRGBColorTo256Gray(&work) != 1) return 0;
    } else {
      takePicture(a, b);
    }

    // 5. Sharpening, into an image like B (the copy that sharpening makes when
    // it is switched off is a takeover).  6. Gamma correction back into B.
    // Both write every byte of their destination.
    const unsigned pixel = b.image.type == IMGCV_256GRAY ? 1 : 3;
    a.image = b.image;
    prepare(b.image, paletteOf(0, b.image.type), b.image, paletteOf(1, b.image.type));
    if (!MtfSharpens(work.settings)) {
      if (!MtfAccepts(work)) return 0;
      takePicture(b, a);
      if (!b.allocate(pixel)) return 0;
    } else {
      if (!a.allocate(pixel)) return 0;
      work.dst = a.image;
      if (ImgCvMtfCorrection(&work) != 1) return 0;
    }
    prepare(a.image, palette[1], b.image, palette[0]);
    if (ImgCvGammaCorrection(&work) != 1) return 0;

    // 7. Final conversion into the caller's buffer, first filled with the
    // destination type's white.
    int result;
    if (dst.type == IMGCV_16MRGB) {
      result = copyColour(b.image, dst);
    } else {
      std::memset(dst.bits, whiteByte(dst.type), uint64_t(dst.bytesPerLine) * dst.lines);
      prepare(b.image, paletteOf(0, b.image.type), dst, paletteOf(1, dst.type));
      result = finalConversion(dst)(&work);
    }
    // 8. The destination palette.
    if (result == 1) ImgCvGetPalette(dst.type, &rec->dstPalette);
    return result;
  });
}
