// Cross-checks of the resolution conversion against libvips: enlargement by
// whole factors must equal its pixel replication (zoom), reduction by whole
// factors its first-pixel subsampling, and block means its box shrink to
// within one level (libvips rounds, the kernels truncate).
#include <gtest/gtest.h>
#include <retouch/resolution.h>
#include <testkit/pages.h>
#include <vips/vips.h>

#include <cstdlib>
#include <vector>

#include "resolution_support.h"

using restest::bitsPerPixel;
using restest::Image;

namespace {

// A page of the type with reproducible content from the test kit.
Image page(uint16_t type, uint32_t w, uint32_t h) {
  Image img(type, w, h);
  if (type == IC_BW) {  // a corner of a fax page of text
    // Static, so the page is built once and each BW image is a top left corner of the same text,
    // whatever its size. A set bit means white, hence the negated black().
    static const testkit::Page p = testkit::textPage(testkit::kA4Standard, 7);
    for (uint32_t r = 0; r < h; ++r)
      for (uint32_t c = 0; c < w; ++c) img.set(c, r, !p.black(int(c), int(r)));
  } else if (type == IC_RGB16M) {
    const testkit::Page p = testkit::colourPage(int(w), int(h), 7, testkit::ColourOrder::RGB);
    for (uint32_t r = 0; r < h; ++r)
      for (uint32_t c = 0; c < w; ++c) {
        const uint8_t* px = p.row(int(r)) + 3 * c;
        // Red goes into the low byte, the order in which unpack() takes the channels out again.
        img.set(c, r, px[0] | px[1] << 8 | px[2] << 16);
      }
  } else {
    const testkit::Page p = testkit::greyPage(int(w), int(h), 7);
    // Types of four bits a pixel keep the high nibble of the grey value, so 0xB7 becomes code 0xB.
    // For the palette types the result is just a number to carry along, not a shade.
    const int shift = bitsPerPixel(type) == 4 ? 4 : 0;
    for (uint32_t r = 0; r < h; ++r)
      for (uint32_t c = 0; c < w; ++c) img.set(c, r, p.row(int(r))[c] >> shift);
  }
  return img;
}

// The area's pixels as unsigned bytes, one band per channel.
std::vector<uint8_t> unpack(const Image& img) {
  // Rows come out top to bottom without line padding and with the channels interleaved, which is
  // the layout libvips expects. Palette pixels stay codes and BW pixels stay 0 or 1, so the
  // comparison is of stored values and not of colours.
  std::vector<uint8_t> out;
  const int bands = img.info.wImgType == IC_RGB16M ? 3 : 1;
  for (uint32_t r = 0; r < img.info.dwHeight; ++r)
    for (uint32_t c = 0; c < img.info.dwWidth; ++c) {
      const uint32_t v = img.get(c, r);
      for (int b = 0; b < bands; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
  return out;
}

enum class Op { Zoom, Subsample, Shrink };

// What libvips makes of the area.
std::vector<uint8_t> vipsOf(const Image& img, Op op, int xf, int yf) {
  // The static initialiser runs the libvips start-up only once for the process; later calls reuse
  // its outcome.
  static const bool started = [] {
    if (VIPS_INIT("retouch-crosscheck")) return false;
    vips_concurrency_set(1);
    return true;
  }();
  EXPECT_TRUE(started);
  // libvips does not copy this memory, so the vector has to outlive the source image and anything
  // computed from it.
  std::vector<uint8_t> in = unpack(img);
  const int bands = img.info.wImgType == IC_RGB16M ? 3 : 1;
  VipsImage* source = vips_image_new_from_memory(in.data(), in.size(), int(img.info.dwWidth), int(img.info.dwHeight),
                                                 bands, VIPS_FORMAT_UCHAR);
  VipsImage* result = nullptr;
  int failed = -1;
  switch (op) {
    case Op::Zoom: failed = vips_zoom(source, &result, xf, yf, nullptr); break;
    case Op::Subsample: failed = vips_subsample(source, &result, xf, yf, nullptr); break;
    case Op::Shrink: failed = vips_shrink(source, &result, double(xf), double(yf), nullptr); break;
  }
  std::vector<uint8_t> out;
  if (!failed) {
    size_t size = 0;
    // libvips evaluates lazily: the operation above only sets up the work, and the pixels are
    // computed here, while the input vector is still alive. The returned block belongs to the
    // caller, hence g_free.
    void* mem = vips_image_write_to_memory(result, &size);
    out.assign(static_cast<uint8_t*>(mem), static_cast<uint8_t*>(mem) + size);
    g_free(mem);
    g_object_unref(result);
  }
  // Reached on failure too, so the source is released either way; a failed operation then returns
  // an empty vector besides failing the check below.
  g_object_unref(source);
  EXPECT_EQ(failed, 0) << vips_error_buffer();
  return out;
}

struct Factors {
  int x, y;
};
// Both axes alike, each axis alone, and two different factors, so that swapped axes would show.
const Factors kFactors[] = {{2, 2}, {3, 1}, {1, 4}, {5, 3}};

struct Method {
  uint16_t type;
  int32_t mode;
};

TEST(ResolutionCrossCheck, WholeFactorEnlargementReplicatesLikeVipsZoom) {
  // Every sampling method, and the averaging methods, which repeat pixels
  // where nothing shrinks.
  const Method methods[] = {{IC_BW, 0},   {IC_BW, 1},    {IC_GRAY16, 0}, {IC_GRAY256, 0}, {IC_RGB8, 0},
                            {IC_RGB8, 1}, {IC_RGB16, 0}, {IC_RGB256, 0}, {IC_RGB16M, 0}};
  for (const auto& m : methods)
    for (const auto& f : kFactors) {
      // The odd width makes packed lines end inside a byte: 61 BW pixels fill seven bytes and five
      // bits of the eighth.
      const Image src = page(m.type, 61, 43);
      Image dst(m.type, 61 * f.x, 43 * f.y);
      ASSERT_EQ(icResolutionConvert(m.mode, &src.info, &dst.info, nullptr), IC_OK);
      EXPECT_EQ(unpack(dst), vipsOf(src, Op::Zoom, f.x, f.y))
          << m.type << " mode " << m.mode << " x" << f.x << " y" << f.y;
    }
}

TEST(ResolutionCrossCheck, WholeFactorReductionSamplesLikeVipsSubsample) {
  const Method methods[] = {{IC_BW, 0},    {IC_GRAY16, 0}, {IC_GRAY256, 0}, {IC_RGB8, 0},
                            {IC_RGB16, 0}, {IC_RGB256, 0}, {IC_RGB16M, 0}};
  for (const auto& m : methods)
    for (const auto& f : kFactors) {
      // The source is an exact multiple of the destination, so no fraction builds up and
      // destination pixel (c, r) must be source pixel (c * f.x, r * f.y).
      const Image src = page(m.type, 60 * f.x, 40 * f.y);
      Image dst(m.type, 60, 40);
      ASSERT_EQ(icResolutionConvert(m.mode, &src.info, &dst.info, nullptr), IC_OK);
      EXPECT_EQ(unpack(dst), vipsOf(src, Op::Subsample, f.x, f.y)) << m.type << " x" << f.x << " y" << f.y;
    }
}

TEST(ResolutionCrossCheck, WholeFactorMeansAgreeWithVipsShrink) {
  // In these two types a stored byte is an intensity, so a mean of bytes has a meaning. A block
  // mean of 10.75 is 10 when truncated and 11 when rounded, which is why a difference of one level
  // is allowed.
  for (const uint16_t type : {IC_GRAY256, IC_RGB16M})
    for (const auto& f : kFactors) {
      const Image src = page(type, 60 * f.x, 40 * f.y);
      Image dst(type, 60, 40);
      ASSERT_EQ(icResolutionConvert(1, &src.info, &dst.info, nullptr), IC_OK);
      const std::vector<uint8_t> ours = unpack(dst), theirs = vipsOf(src, Op::Shrink, f.x, f.y);
      // Has to stop the test on a mismatch, since the loop below indexes both vectors by the size
      // of the first.
      ASSERT_EQ(ours.size(), theirs.size());
      int worst = 0;
      for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
      EXPECT_LE(worst, 1) << type << " x" << f.x << " y" << f.y;
    }
}

}  // namespace
