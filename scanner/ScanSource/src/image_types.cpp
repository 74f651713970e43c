/*
 * Turns the host's table of image types into lists the application can choose from, and carries a
 * settings block from one image type to another. The lists pair a value with the index of the
 * first image type that offers it, so a choice leads straight back to the table. Counts from the
 * table are capped to the array sizes before any loop uses them. The functions keep no state;
 * those that take an index expect the caller to have checked it, for which SettingsFit is the
 * test.
 */
#include "image_types.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scansource {

namespace {

using scanner::kMaxResolutions;
using scanner::kMaxTypes;
using scanner::ScanArea;
using scanner::ScanConfigTable;
using scanner::ScanParaBlock;
using scanner::ScanParamRange;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;

// Position k here belongs to Head.Values[k]: RefitToImageType walks both with one index, so the
// order must not change on its own.
constexpr ScanParamRange ScanTypeEntry::* kRanges[9] = {
    &ScanTypeEntry::Threshold, &ScanTypeEntry::Brightness, &ScanTypeEntry::Contrast,
    &ScanTypeEntry::GammaCurve, &ScanTypeEntry::Hue,        &ScanTypeEntry::Saturation,
    &ScanTypeEntry::Luminance, &ScanTypeEntry::Highlight,  &ScanTypeEntry::Shadow,
};

bool knownUnit(const ScanResEntry& r) { return r.Unit == 0 || r.Unit == 1; }

// The cap keeps loops and index tests inside Resolutions even when the table claims more entries.
size_t resolutionCount(const ScanTypeEntry& e) { return std::min<size_t>(e.ResolutionNum, kMaxResolutions); }

// Unit 0 is dots per millimetre: 8 becomes 203.2. Bringing both units to one scale lets
// RefitToImageType divide resolutions of different units.
double dotsPerInch(const ScanResEntry& r, bool horizontal) {
  const double v = horizontal ? r.XResolution : r.YResolution;
  return r.Unit == 0 ? v * 25.4 : v;
}

// A scaled area edge: truncated, and kept within 32 bits.
uint32_t edge(double v) {
  // Written as a negation so that NaN, which fails every comparison, also gives 0; a ratio of two
  // zero resolutions would produce one.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

// The old value survives only if both types support the setting and it lies in the new range on a
// multiple of Step, counted from 0. With 0 to 100 in steps of 10, 40 is kept and 45 is not.
bool keeps(const ScanParamRange& from, const ScanParamRange& to, int32_t v) {
  // A step of 0 leaves no grid to test the value against.
  return to.Support == from.Support && to.Support == 1 && to.Min <= v && v <= to.Max && to.Step != 0 &&
         int64_t{v} % to.Step == 0;
}

}  // namespace

size_t TypeCount(const ScanConfigTable& t) { return std::min<size_t>(t.TypeNum, kMaxTypes); }

TW_UINT16 PixelTypeOf(uint8_t pixelKind) {
  switch (pixelKind) {
    case 0: return TWPT_BW;
    case 1: return TWPT_GRAY;
    case 3: return TWPT_PALETTE;
    default: return TWPT_RGB;
  }
}

std::vector<TypeChoice> PixelTypeList(const ScanConfigTable& t) {
  std::vector<TypeChoice> list;
  for (size_t i = 0; i < TypeCount(t); ++i) {
    const TW_UINT16 p = PixelTypeOf(t.Types[i].PixelType);
    // Different raw kinds can map to one TWAIN type, so duplicates are judged on the mapped value
    // and the first image type wins.
    if (std::none_of(list.begin(), list.end(), [&](const TypeChoice& c) { return c.value == p; }))
      list.push_back({p, static_cast<uint8_t>(i)});
  }
  return list;
}

// The outer loop runs over the preferences, so list order does not matter: for grey, RGB the
// result is 1. An empty list also gives 0, so callers must check for that before indexing.
size_t DefaultPixelTypeIndex(const std::vector<TypeChoice>& list) {
  for (TW_UINT16 preferred : {TWPT_RGB, TWPT_PALETTE, TWPT_GRAY, TWPT_BW})
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].value == preferred) return i;
  return 0;
}

std::vector<TypeChoice> BitDepthList(const ScanConfigTable& t, uint8_t pixelKind) {
  std::vector<TypeChoice> list;
  for (size_t i = 0; i < TypeCount(t); ++i) {
    const ScanTypeEntry& e = t.Types[i];
    // Compares the raw kind, not the mapped TWPT_ value, so two kinds that both map to RGB keep
    // separate depth lists.
    if (e.PixelType != pixelKind) continue;
    if (std::none_of(list.begin(), list.end(), [&](const TypeChoice& c) { return c.value == e.BitDepth; }))
      list.push_back({e.BitDepth, static_cast<uint8_t>(i)});
  }
  return list;
}

size_t DefaultBitDepthIndex(const std::vector<TypeChoice>& list) {
  const auto largest = std::max_element(list.begin(), list.end(),
                                        [](const TypeChoice& a, const TypeChoice& b) { return a.value < b.value; });
  return largest == list.end() ? 0 : static_cast<size_t>(largest - list.begin());
}

// Returns table indexes, not positions in a filtered list, so they can be stored in
// Head.Resolution directly.
std::vector<uint8_t> ResolutionEntries(const ScanTypeEntry& e) {
  std::vector<uint8_t> entries;
  for (size_t k = 0; k < resolutionCount(e); ++k)
    if (knownUnit(e.Resolutions[k])) entries.push_back(static_cast<uint8_t>(k));
  return entries;
}

bool SettingsFit(const ScanConfigTable& t, const ScanParaBlock& s) {
  // The type index must pass before Types is indexed on the next line.
  if (s.Head.ImageType >= TypeCount(t)) return false;
  const ScanTypeEntry& e = t.Types[s.Head.ImageType];
  return s.Head.Resolution < resolutionCount(e) && knownUnit(e.Resolutions[s.Head.Resolution]);
}

// The indexes from, to and s.Head.Resolution are used unchecked, so s must fit type from and to
// must be below TypeCount. Work goes into the copy b; s stays the source of the old values
// throughout.
ScanParaBlock RefitToImageType(const ScanConfigTable& t, const ScanParaBlock& s, uint8_t from, uint8_t to) {
  const ScanTypeEntry& c = t.Types[from];
  const ScanTypeEntry& n = t.Types[to];
  const ScanResEntry& oldRes = c.Resolutions[s.Head.Resolution];
  ScanParaBlock b = s;
  b.Head.ImageType = to;

  const std::vector<uint8_t> entries = ResolutionEntries(n);
  b.Head.Resolution = entries.empty() ? 0 : entries.front();
  for (uint8_t k : entries) {
    const ScanResEntry& r = n.Resolutions[k];
    // The unit must match too: 8 dots per millimetre and 203.2 per inch are not taken as the same
    // entry.
    if (r.Unit == oldRes.Unit && r.XResolution == oldRes.XResolution && r.YResolution == oldRes.YResolution) {
      b.Head.Resolution = k;
      break;
    }
  }

  for (size_t k = 0; k < 9; ++k) {
    const ScanParamRange& range = n.*kRanges[k];
    if (!keeps(c.*kRanges[k], range, s.Head.Values[k])) b.Head.Values[k] = range.Default;
  }
  if (n.DropOutColor != c.DropOutColor) b.Head.DropOutColor = 0;
  const uint8_t level = s.Head.EdgeEnhancement;
  // Unlike the nine ranges above, the edge level has no step to satisfy, only its limits.
  if (!(n.EdgeSupport == c.EdgeSupport && n.EdgeSupport == 1 && n.EdgeMin <= level && level <= n.EdgeMax))
    b.Head.EdgeEnhancement = n.EdgeDefault;
  if (n.Invert != c.Invert) b.Head.Invert = 0;

  const ScanResEntry& newRes = n.Resolutions[b.Head.Resolution];
  const double rx = dotsPerInch(newRes, true) / dotsPerInch(oldRes, true);
  const double ry = dotsPerInch(newRes, false) / dotsPerInch(oldRes, false);
  const ScanArea& a = s.Area;
  const double left = rx * a.Left, top = ry * a.Top;
  b.Area.Left = edge(left);
  b.Area.Top = edge(top);
  // Scales the pixel count, not the inclusive edge, then returns to an inclusive edge; 0.5 rounds.
  // Going from 300 to 600 dpi, 100..199 has Left 200 and 2 * 100 - 1 + 200 + 0.5 = 399.5, so Right
  // is 399 and 100 pixels become 200.
  b.Area.Right = edge(rx * static_cast<uint32_t>(a.Right - a.Left + 1) - 1 + left + 0.5);
  b.Area.Bottom = edge(ry * static_cast<uint32_t>(a.Bottom - a.Top + 1) - 1 + top + 0.5);
  return b;
}

// Units other than centimetres are answered in inches. 8 dots per millimetre gives 80 per
// centimetre or 203.2 per inch.
float ResolutionInUnit(const ScanResEntry& r, bool horizontal, TW_UINT16 unit) {
  const float v = horizontal ? r.XResolution : r.YResolution;
  if (unit == TWUN_CENTIMETERS) return r.Unit == 0 ? v * 10.0f : v / 2.54f;
  return r.Unit == 0 ? v * 25.4f : v;
}

float PaperInUnit(int32_t millimetres, TW_UINT16 unit) {
  const auto m = static_cast<float>(millimetres);
  return unit == TWUN_CENTIMETERS ? m / 10.0f : m / 25.4f;
}

int ChooseResolution(const ScanTypeEntry& e, uint8_t current, float value, TW_UINT16 unit, bool horizontal) {
  // The request is held in both units, so each entry is compared in its own; a value in inches
  // reaches a dots-per-inch entry without any arithmetic.
  float perInch = value, perMm = value / 25.4f;
  if (unit == TWUN_CENTIMETERS) {
    perMm = value / 10.0f;
    perInch = perMm * 25.4f;
  }
  const ScanResEntry& cur = e.Resolutions[current];
  const float other = horizontal ? cur.YResolution : cur.XResolution;
  const float otherMm = cur.Unit == 0 ? other : other / 25.4f;
  const float otherInch = cur.Unit == 0 ? other * 25.4f : other;
  int choice = -1;
  bool first = true;
  for (uint8_t k : ResolutionEntries(e)) {
    const ScanResEntry& r = e.Resolutions[k];
    const float mine = horizontal ? r.XResolution : r.YResolution;
    const float theirs = horizontal ? r.YResolution : r.XResolution;
    if (mine != (r.Unit == 0 ? perMm : perInch)) continue;
    // The first match is only a fallback. With entries 300x300 and 300x600, a current 600x600 and
    // a horizontal request for 300, the first sets choice 0, then the second replaces it because
    // its vertical 600 equals the current one.
    if (first || theirs == (r.Unit == 0 ? otherMm : otherInch)) choice = k;
    first = false;
  }
  return choice;
}

int32_t ThresholdScale(const ScanParamRange& r) {
  // The subtraction is done in 64 bits so that extreme limits cannot overflow, and the lower bound
  // prevents a division by zero. A range of 0 to 100 gives 255 / 100 = 2; equal limits give 255.
  const int64_t width = std::clamp<int64_t>(int64_t{r.Max} - r.Min, 1, 255);
  return static_cast<int32_t>(255 / width);
}

}  // namespace scansource
