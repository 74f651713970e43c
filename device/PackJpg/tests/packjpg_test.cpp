// PackJpg against independent references: libjpeg-turbo's own samples for
// the CIELAB values, and LittleCMS for their RGB colours; and bad data.
#include <packjpg/packjpg.h>

#include <devsim/scanner.h>

#include <lcms2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Borrows the page bytes, which must outlive the decoding.
struct Feed {
  const Bytes* data = nullptr;
  size_t at = 0;
  size_t piece = 0;  // bytes per callback, 0 all that fit
};
// Global because the callback receives only the context, which has no field for user data. It is
// set anew before each open that is to read a page.
Feed g_feed;

// Returns 0 once everything has been handed out, which the decoder takes as the end of the data.
uint32_t feedRead(JpegDecodeContext* c, uint8_t* dest) {
  const Bytes& d = *g_feed.data;
  size_t n = std::min<size_t>(c->InputBufferSize, d.size() - g_feed.at);
  if (g_feed.piece) n = std::min(n, g_feed.piece);
  std::memcpy(dest, d.data() + g_feed.at, n);
  g_feed.at += n;
  return uint32_t(n);
}

// The context points into `page` for its tables, so the page must stay alive while the context is
// in use.
void defaultContext(JpegDecodeContext& c, const devsim::PageData& page) {
  c = JpegDecodeContext{};
  c.ReadCallback = feedRead;
  c.InputBufferSize = 32768;
  c.TableLength = uint32_t(page.jpegTable.size());
  c.Table = page.jpegTable.data();
  JpegSetT42Defaults(c);
}

// Asks for five lines at a time so that a page spans several calls. An empty result means that the
// open failed; `lines` counts what was really decoded.
Bytes decodeAll(const devsim::PageData& page, uint32_t bytesPerLine, int& lines, size_t piece = 0) {
  JpegDecodeContext c;
  defaultContext(c, page);
  g_feed = {&page.data, 0, piece};
  lines = 0;
  if (JpegDecodeOpen(&c) != 1) return {};
  Bytes out(size_t(c.LineCount) * bytesPerLine);
  for (uint32_t at = 0; at < c.LineCount;) {
    const int n = JpegDecodeLines(&c, out.data() + size_t(at) * bytesPerLine, bytesPerLine, 5);
    // Without this a page that fails midway would loop forever, as `at` would stop growing.
    if (n <= 0) break;
    at += uint32_t(n);
    lines += n;
  }
  JpegDecodeClose(&c);
  return out;
}

devsim::ScanSetup jpegSetup(int type, int width, int height) {
  devsim::ScanSetup s;
  s.imageType = type;
  s.coding = devsim::ScanCoding::JPEG;
  s.width = width;
  s.height = height;
  s.seed = 3;
  return s;
}

// The reference colour space: the default chromaticities, and the sRGB curve from encoded to
// linear, the reverse of the decoder's tone table. The profile keeps its own copy of the curve, so
// the curve is freed here.
cmsHPROFILE rgbProfile() {
  cmsCIExyY white = {0.3457, 0.3585, 1.0};
  cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return p;
}

TEST(PackJpg, CielabColoursMatchLittleCms) {
  const devsim::PageData page = devsim::encodePage(jpegSetup(22, 97, 61), 0);
  int w = 0, h = 0, comps = 0;
  const Bytes lab = devsim::jpegSamples(page, w, h, comps);
  ASSERT_EQ(comps, 3);
  int lines = 0;
  const Bytes rgb = decodeAll(page, uint32_t(w * 3), lines);
  ASSERT_EQ(lines, h);

  cmsHPROFILE labProfile = cmsCreateLab4Profile(cmsD50_xyY());
  cmsHPROFILE outProfile = rgbProfile();
  cmsHTRANSFORM x = cmsCreateTransform(labProfile, TYPE_Lab_DBL, outProfile, TYPE_RGB_DBL,
                                       INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
  ASSERT_NE(x, nullptr);
  int worst = 0;
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const uint8_t* v = lab.data() + 3 * i;
    // Spells out the default ranges independently of the decoder's tables: an a* sample of 128
    // gives -85.33 + 85.33 = 0.
    cmsCIELab in{v[0] * 100.0 / 255.0, -21760.0 / 255.0 + v[1] * (21590.0 + 21760.0) / 255.0 / 255.0,
                 -19200.0 / 255.0 + v[2] * (31800.0 + 19200.0) / 255.0 / 255.0};
    double out[3];
    cmsDoTransform(x, &in, out, 1);
    for (int c = 0; c < 3; ++c) {
      // The transform works in doubles and may leave 0 to 1 for colours outside the gamut; they
      // are clamped as the decoder does.
      const int ref = int(std::lround(std::clamp(out[c], 0.0, 1.0) * 255.0));
      worst = std::max(worst, std::abs(ref - int(rgb[3 * i + c])));
    }
  }
  cmsDeleteTransform(x);
  cmsCloseProfile(labProfile);
  cmsCloseProfile(outProfile);
  // Leaves room for rounding: in dark colours a single step of the tone table is already about 0.8
  // of a level.
  EXPECT_LE(worst, 2);
}

TEST(PackJpg, GreyLightnessAndPiecesOfAnySize) {
  const devsim::PageData page = devsim::encodePage(jpegSetup(7, 130, 40), 0);
  int w = 0, h = 0, comps = 0;
  const Bytes L = devsim::jpegSamples(page, w, h, comps);
  ASSERT_EQ(comps, 1);
  int lines = 0;
  const Bytes grey = decodeAll(page, uint32_t(w), lines);
  ASSERT_EQ(lines, h);
  // White and black ends and the middle of the lightness scale.
  for (size_t i = 0; i < L.size(); ++i) {
    // Computes each grey level directly from the formulas, without the stepped tone table, hence
    // the tolerance of one level.
    const double Lstar = L[i] * 100.0 / 255.0;
    const double fy = (Lstar + 16.0) / 116.0;
    const double Y = fy > 6.0 / 29.0 ? fy * fy * fy : 3 * (6.0 / 29.0) * (6.0 / 29.0) * (fy - 4.0 / 29.0);
    const double e = Y <= 0.0031308 ? 12.92 * Y : 1.055 * std::pow(Y, 1 / 2.4) - 0.055;
    ASSERT_LE(std::abs(int(std::lround(e * 255)) - int(grey[i])), 1) << i;
  }
  // One byte per callback gives the same lines; lines wider than the
  // caller's are cut.
  int again = 0;
  // With single bytes each marker, segment and code word is split across refills, yet the result
  // must be identical.
  EXPECT_TRUE(decodeAll(page, uint32_t(w), again, 1) == grey);
  // Lines of 10 bytes out of 130: each must hold the start of the full line, and the line count
  // must not change.
  const Bytes narrow = decodeAll(page, 10, again);
  ASSERT_EQ(again, h);
  for (int y = 0; y < h; ++y) EXPECT_EQ(0, std::memcmp(narrow.data() + y * 10, grey.data() + y * w, 10));
}

TEST(PackJpg, BadDataAndContexts) {
  const devsim::PageData page = devsim::encodePage(jpegSetup(22, 64, 64), 0);
  // Cut short: the lines that can be decoded come, then none; no crash.
  devsim::PageData cut = page;
  // When the feed runs dry the decoder sees an end marker, so the number of lines is only bounded,
  // not fixed.
  cut.data.resize(cut.data.size() / 2);
  int lines = 0;
  decodeAll(cut, 64 * 3, lines);
  EXPECT_LE(lines, 64);
  // Not a JPEG at all.
  devsim::PageData junk;
  // No start marker, so libjpeg's error exit is taken and the open fails.
  junk.data.assign(500, 0x5A);
  EXPECT_TRUE(decodeAll(junk, 100, lines).empty());
  // A table that is no table, no callback, zero denominators.
  JpegDecodeContext c;
  defaultContext(c, page);
  const uint8_t noise[7] = {1, 2, 3, 4, 5, 6, 7};
  c.Table = noise;
  c.TableLength = sizeof noise;
  g_feed = {&page.data, 0, 0};
  // The page itself is good; the open must fail on the table stream, which is read first.
  EXPECT_EQ(JpegDecodeOpen(&c), 0);
  JpegDecodeClose(&c);
  defaultContext(c, page);
  c.ReadCallback = nullptr;
  EXPECT_EQ(JpegDecodeOpen(&c), 0);
  defaultContext(c, page);
  // The denominator of the highest L*.
  c.Ranges[3] = 0;
  EXPECT_EQ(JpegDecodeOpen(&c), 0);
  // Lines without an open decoder.
  uint8_t line[10];
  // A zero-filled context holds no decoder, so reading lines yields 0 and closing does nothing.
  JpegDecodeContext empty{};
  EXPECT_EQ(JpegDecodeLines(&empty, line, 10, 1), 0);
  JpegDecodeClose(&empty);
}

}  // namespace
