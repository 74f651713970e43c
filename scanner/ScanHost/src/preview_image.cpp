/*
 * Turns paper sizes into pixels and panel settings into the parameters of the conversion library.
 * The size helpers build on one another: millimetres become pixels through RoundPixels, and
 * PreviewSizeOf adds the bytes per line from which the preview block is allocated.
 * MasterConversion joins master, entry, settings and such a size into one ImgConv call. Nothing
 * here allocates or keeps state; images are described by pointers to memory the caller owns, which
 * has to stay valid until the conversion is done.
 */
#include <scanhost/preview_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scanhost {

using scanner::GetBytesPerLine;
using scanner::kEdgeLevels;
using scanner::kMaxPapers;
using scanner::kMaxTypes;
using scanner::PrescanInfo;
using scanner::PrescanLast;
using scanner::ScanConfigTable;
using scanner::ScanParamRange;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;

// Rounds by the first decimal: 1653.54 has a 5 there and gives 1654, 1653.49 gives 1653. The
// negated test sends NaN to 0 along with zero and negative values.
uint32_t RoundPixels(double v) {
  if (!(v > 0)) return 0;
  const double whole = std::floor(v);
  const double firstDecimal = std::floor((v - whole) * 10.0);
  const double r = whole + (firstDecimal >= 5 ? 1 : 0);
  return r >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(r);
}

uint32_t PixelsAtDpi(int64_t mm, double dpi) { return RoundPixels(static_cast<double>(mm) / 25.4 * dpi); }

uint32_t PixelsAtEntry(int64_t mm, const ScanResEntry& r, bool height) {
  const double res = height ? r.YResolution : r.XResolution;
  return r.Unit == 1 ? PixelsAtDpi(mm, res) : RoundPixels(static_cast<double>(mm) * res);
}

// Clamps first, because casting a double outside the range of uint32_t is undefined.
uint32_t TruncU32(double v) {
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

const ScanTypeEntry* EntryAt(const ScanConfigTable& table, uint8_t index) {
  return index < table.TypeNum && index < kMaxTypes ? &table.Types[index] : nullptr;
}

bool PreviewSizeOf(const ScanConfigTable& table, uint8_t paperIndex, double dpi, uint8_t bitDepth, PreviewSize& out) {
  // Zeroed first, so a caller that ignores the result sees an empty size for an unknown paper.
  out = {};
  if (paperIndex >= table.PaperNum || paperIndex >= kMaxPapers) return false;
  out.width = PixelsAtDpi(table.PaperWidth[paperIndex], dpi);
  out.height = PixelsAtDpi(table.PaperHeight[paperIndex], dpi);
  out.bytesPerLine = GetBytesPerLine(bitDepth, out.width);
  return out.width != 0 && out.height != 0 && out.bytesPerLine != 0;
}

void SetDisplayTables(const ConversionEntries& cv, const ScanTypeEntry& e, PrescanInfo& p) {
  cv.GetDefGamma(p.DisplayGamma);
  if (e.GammaCurve.Support == 1) cv.RefGammaGamma(p.Values[3], e.GammaCurve.Min, e.GammaCurve.Max, p.DisplayGamma);
  static constexpr uint8_t kPrimaries[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  std::memcpy(p.Primaries, kPrimaries, sizeof kPrimaries);
  if (e.Hue.Support == 1) {
    ImgCvColorMatrix matrix{};
    // ImgCvSlider takes the maximum before the minimum, the reverse of ImgCvRange in
    // MasterConversion. Hue.Support alone decides for all three sliders.
    const ImgCvSlider hue{p.Values[4], e.Hue.Max, e.Hue.Min}, sat{p.Values[5], e.Saturation.Max, e.Saturation.Min},
        lum{p.Values[6], e.Luminance.Max, e.Luminance.Min};
    cv.GetColorMatrix(&hue, &sat, &lum, &matrix);
    for (int k = 0; k < 3; ++k) cv.Crt1Pixel(&p.Primaries[3 * k], &p.Primaries[3 * k + 1], &p.Primaries[3 * k + 2], &matrix);
  }
}

// Copies settings but no handles or line sizes, so a roll back restores the former and keeps the
// shown block.
void CopyToLast(const PrescanInfo& p, PrescanLast& last) {
  last.TypeIndex = p.TypeIndex;
  last.PreviewDpi = p.PreviewDpi;
  std::memcpy(last.Values, p.Values, sizeof last.Values);
  last.DropOutColor = p.DropOutColor;
  last.EdgeEnhancement = p.EdgeEnhancement;
  last.Invert = p.Invert;
  last.PaperIndex = p.PaperIndex;
  last.SelLeft = p.SelLeft;
  last.SelTop = p.SelTop;
  last.SelRight = p.SelRight;
  last.SelBottom = p.SelBottom;
}

ImgCvImage MasterImage(const PreviewMaster& m) {
  return {m.type, m.halftone, m.resolution, m.width, m.height, 1, 1, Bits(m.handle), m.bytesPerLine, m.lines};
}

ImgCvConvParam MasterConversion(const PreviewMaster& master, const ScanTypeEntry& e, const PrescanInfo& p,
                                const PreviewSize& size, uint8_t* bits) {
  ImgCvConvParam c;
  std::memset(&c, 0, sizeof c);
  c.src = MasterImage(master);
  c.srcPalette.count = master.palette.Count;
  std::memcpy(c.srcPalette.entries, master.palette.Entries, sizeof c.srcPalette.entries);
  // Source and destination both have 1 in the seventh field, as both hold the bottom row first.
  c.dst = {e.ImageType, e.Halftone, p.PreviewDpi, size.width, size.height, 1, 1, bits, size.bytesPerLine, size.height};
  // A setting the entry doesn't support falls back to its default, whatever the panel sent: with
  // Support 0 and Default 0, a value of 30 becomes 0.
  const auto value = [&](const ScanParamRange& r, int32_t v) {
    return ImgCvRange{r.Support == 1 ? v : r.Default, r.Min, r.Max};
  };
  ImgCvSettings& s = c.settings;
  s.threshold = value(e.Threshold, p.Values[0]);
  s.brightness = value(e.Brightness, p.Values[1]);
  s.contrast = value(e.Contrast, p.Values[2]);
  s.gamma = value(e.GammaCurve, p.Values[3]);
  s.hue = value(e.Hue, p.Values[4]);
  s.saturation = value(e.Saturation, p.Values[5]);
  s.luminance = value(e.Luminance, p.Values[6]);
  s.highlight = value(e.Highlight, p.Values[7]);
  s.shadow = value(e.Shadow, p.Values[8]);
  s.invert = e.Invert == 1 ? p.Invert : 0;
  s.dropOutColor = e.DropOutColor == 1 ? p.DropOutColor : 0;
  s.mtfMode = e.EdgeSupport == 1 ? e.EdgeKind : 0;
  // A level beyond the coefficient tables takes their last column instead of reading past them.
  const size_t level = std::min<size_t>(p.EdgeEnhancement, kEdgeLevels - 1);
  s.K1 = e.EdgeCoefA[level];
  s.K2 = e.EdgeCoefB[level];
  s.K3 = e.EdgeCoefC[level];
  s.K4 = e.EdgeCoefD[level];
  c.area = {static_cast<int32_t>(p.SelLeft), static_cast<int32_t>(p.SelTop), static_cast<int32_t>(p.SelRight),
            static_cast<int32_t>(p.SelBottom)};
  return c;
}

}  // namespace scanhost
