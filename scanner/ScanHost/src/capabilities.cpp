/*
 * Merges what the device reports with what the configuration lists, so that the table offers just
 * the types, halftones, resolutions and papers both sides name. DevIfReadDevCap opens the
 * connection, has the protocol fill the host's devCap and hands it to DevIfBuildConfigTable. That
 * works in two passes over the device's types: the first marks which resolutions match, the second
 * writes an entry for each type with a match. Papers follow, filtered by the device's list and
 * scan area and sorted if the configuration asks. A failed step is told through the panel, so the
 * panel and protocol libraries must be bound before the read.
 */
#include <scanhost/capabilities.h>

#include <scanhost/host.h>
#include "scan_memory.h"
#include "trace.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace scanhost {

namespace {

using scanner::kMaxPapers;
using scanner::kNameField;
using scanner::MMER_INITIAL;
using scanner::ScanConfigTable;
using scanner::ScanParamRange;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;

constexpr size_t kCapRoom = 15;     // TypeCap records and device resolutions
constexpr size_t kPaperRoom = 64;

// Clearing first and copying at most one byte less than the field keeps the text terminated even
// when the name is cut.
void putName(char (&field)[kNameField], const std::string& name) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), std::min(name.size(), sizeof field - 1));
}

// A device text: at most 31 characters, cut there when the device did not
// end it within its 32 bytes.
void putDeviceText(char (&field)[kNameField], const char (&text)[32]) {
  std::memset(field, 0, sizeof field);
  const size_t n = strnlen(text, sizeof text - 1);
  std::memcpy(field, text, n);
}

// The first entry of a type wins when the configuration repeats it. The pointer leads into the
// configuration's own vector, so it holds only while that stays unchanged.
const CfgImageType* configEntry(const DriverConfig& c, uint32_t type) {
  for (const CfgImageType& t : c.ImageTypes)
    if (t.Type == type) return &t;
  return nullptr;
}

// Types 0 to 7 share the monochrome list and 8 to 22 the colour one. A higher type has no list, so
// any halftone other than 0 gets it refused.
const std::vector<CfgHalftone>* halftonesOf(const DriverConfig& c, uint32_t type) {
  if (type <= 7) return &c.MonoHalftones;
  if (type <= 22) return &c.ColorHalftones;
  return nullptr;
}

const CfgHalftone* halftone(const DriverConfig& c, uint32_t type, uint32_t code) {
  if (const auto* list = halftonesOf(c, type))
    for (const CfgHalftone& h : *list)
      if (h.Type == code) return &h;
  return nullptr;
}

// An index past the lists gives an empty list instead of a failure: the type then finds no match
// in that unit but may still have one in the other. The empty list is static because it is
// returned by reference.
template <class N>
const std::vector<CfgResEntry<N>>& listAt(const std::vector<CfgResList<N>>& lists, uint8_t index) {
  static const std::vector<CfgResEntry<N>> none;
  return index < lists.size() ? lists[index].Entries : none;
}

// A value of a range's grid; a step of 0 leaves only the lowest value.
bool onGrid(uint32_t v, uint32_t min, uint32_t max, uint32_t step) {
  // The bounds come first, since the unsigned v - min would wrap below min. With 100 to 600 in
  // steps of 100, 300 passes (200 % 100 is 0) and 250 does not (150 % 100 is 50).
  if (v < min || v > max) return false;
  return step == 0 ? v == min : (v - min) % step == 0;
}

struct PixelFormat {
  uint8_t pixelType, bitDepth, samples, bitsPerSample;
};
// Each test relies on the ones before it: type 5 fails the first two and stops at the third,
// giving 8 bits in one sample.
PixelFormat pixelFormatOf(uint8_t type) {
  if (type == 0) return {0, 1, 1, 1};
  if (type <= 3) return {3, 4, 1, 4};
  if (type <= 6) return {3, 8, 1, 8};
  if (type == 7) return {1, 8, 1, 8};
  if (type <= 9) return {3, 4, 1, 4};
  if (type <= 13) return {3, 8, 1, 8};
  if (type <= 22) return {2, 24, 3, 8};
  return {0, 0, 0, 0};
}

void setRange(ScanParamRange& r, uint8_t support, int32_t def, int32_t min, int32_t max, int32_t step) {
  r = {support, def, min, max, step};
}

// The sizes are the table's, so each level array must hold at least as many floats as the table's
// field.
void copyCoefficients(ScanTypeEntry& e, const EdgeLevels& levels) {
  std::memcpy(e.EdgeCoefA, levels.CoefA.data(), sizeof e.EdgeCoefA);
  std::memcpy(e.EdgeCoefB, levels.CoefB.data(), sizeof e.EdgeCoefB);
  std::memcpy(e.EdgeCoefC, levels.CoefC.data(), sizeof e.EdgeCoefC);
  std::memcpy(e.EdgeCoefD, levels.CoefD.data(), sizeof e.EdgeCoefD);
}

// The device's own blocks of 16 coefficients (the 17th level stays 0).
void copyDeviceCoefficients(ScanTypeEntry& e, const PtlTypeCap& t) {
  // The blocks lie one after the other in Reserved, 64 bytes each: A at 0, B at 64, C at 128, D at
  // 192. Copying bytes asks no float alignment of the source.
  float* blocks[4] = {e.EdgeCoefA, e.EdgeCoefB, e.EdgeCoefC, e.EdgeCoefD};
  for (int b = 0; b < 4; ++b) std::memcpy(blocks[b], reinterpret_cast<const uint8_t*>(t.Reserved) + 64 * b, 64);
}

// Kind 1 from the device leaves the choice to the configuration: without its support there is
// none, with it an entry without halftone gets 2 and one with a halftone gets 3. The entry's
// Halftone must therefore be set before this call.
void fillEdge(ScanTypeEntry& e, const PtlTypeCap& t, const DriverConfig& c) {
  uint32_t kind = t.EdgeCntl;
  if (kind == 1) kind = c.EdgeSupport == 1 ? (e.Halftone == 0 ? 2 : 3) : 0;
  if (kind != 2 && kind != 3) return;  // nothing written: all zero
  e.EdgeSupport = 1;
  e.EdgeKind = static_cast<uint8_t>(kind);
  e.EdgeDefault = static_cast<uint8_t>(t.EdgeDefault);
  e.EdgeMin = static_cast<uint8_t>(t.EdgeMin);
  e.EdgeMax = static_cast<uint8_t>(t.EdgeMax);
  if (t.EdgeCoefCntl != 0) copyDeviceCoefficients(e, t);
  else copyCoefficients(e, kind == 2 ? c.Normal : c.Saddle);
}

// The ranges derive from the configured Range N and its half H. For N = 256, brightness, contrast,
// gamma and hue run from -127 to 128 around 0, highlight and shadow from 0 to 255, saturation and
// luminance from 0 to 256 around 128.
void fillRanges(ScanTypeEntry& e, const PtlTypeCap& t, const DriverConfig& c) {
  const uint32_t N = static_cast<uint32_t>(c.Range);
  const int32_t S = c.Steps;
  const int32_t H = static_cast<int32_t>(N / 2);
  const int32_t n = static_cast<int32_t>(N);
  // Types 0 and 8 without a halftone can offer a threshold but no tone controls; the other entries
  // can offer tone controls but no threshold.
  const bool plainBw = (e.ImageType == 0 || e.ImageType == 8) && e.Halftone == 0;
  const uint8_t tone = !plainBw && t.ToneCntl != 0 ? 1 : 0;
  const uint8_t colour = e.ImageType > 7 && t.ColorCntl == 1 ? 1 : 0;
  // The numbers are filled in even when the support flag is 0, so a reader has to look at the flag
  // first.
  setRange(e.Threshold, plainBw && t.ThresholdRange.Cntl == 1 ? 1 : 0, static_cast<int32_t>(t.ThresholdRange.Default),
           static_cast<int32_t>(t.ThresholdRange.Min), static_cast<int32_t>(t.ThresholdRange.Max),
           static_cast<int32_t>(t.ThresholdRange.Step));
  for (ScanParamRange* r : {&e.Brightness, &e.Contrast, &e.GammaCurve}) setRange(*r, tone, 0, H - n + 1, H, S);
  for (ScanParamRange* r : {&e.Highlight, &e.Shadow}) setRange(*r, tone, 0, 0, n - 1, S);
  setRange(e.Hue, colour, 0, H - n + 1, H, S);
  for (ScanParamRange* r : {&e.Saturation, &e.Luminance}) setRange(*r, colour, H, 0, 2 * H, S);
}

// Which paper group comes after the default paper's own: 0 the default's
// family, 1 the other family, 2 the rest.
int paperGroup(uint32_t d, uint32_t code) {
  // Codes 1 to 12 and 13 to 17 are the two families. For a default of 14, code 15 falls in group
  // 0, code 3 in group 1 and code 20 in group 2. A default of 18 or more puts every paper in group
  // 0, which keeps the configured order.
  const auto family = [](uint32_t v) { return v >= 1 && v <= 12 ? 0 : v >= 13 && v <= 17 ? 1 : 2; };
  if (d >= 18) return 0;
  const int f = family(code);
  if (f == 2) return 2;
  return f == family(d) ? 0 : 1;
}

}  // namespace

// Returns 0 when no type or no paper is left, and the table may then be partly filled. It is
// cleared first because the later steps leave unsupported fields untouched and count up from 0.
int DevIfBuildConfigTable(ScanConfigTable& table, const PtlDevCap& cap, const DriverConfig& c) {
  std::memset(&table, 0, sizeof table);
  bool accepted[kCapRoom] = {};
  // The second index of inchHit and mmHit is a place in the device's list, that of rangeHit a
  // place in the configured dot/inch list.
  bool inchHit[kCapRoom][kCapRoom] = {}, mmHit[kCapRoom][kCapRoom] = {}, rangeHit[kCapRoom][kCapRoom] = {};
  const size_t typeCount = std::min<size_t>(cap.TypeCnt, kCapRoom);
  if (cap.TypeCnt > kCapRoom) Trace("\t\t[Device I/F] DevIfBuildConfigTable : TypeCnt cut to 15");

  for (size_t i = 0; i < typeCount; ++i) {
    const PtlTypeCap& t = cap.TypeCap[i];
    const CfgImageType* entry = configEntry(c, t.ImageType);
    if (!entry || (t.Halftone != 0 && !halftone(c, t.ImageType, t.Halftone))) continue;
    accepted[i] = true;
    const auto& dpi = listAt(c.DpiLists, entry->DpiResolution);
    const auto& dpm = listAt(c.DpmLists, entry->DpmResolution);
    const size_t inchCount = std::min<size_t>(t.InchResList.Cnt, kCapRoom);
    const size_t mmCount = std::min<size_t>(t.MmResList.Cnt, kCapRoom);
    for (size_t k = 0; k < inchCount; ++k)
      for (const auto& r : dpi)
        if (static_cast<uint32_t>(r.XResolution) == t.InchResList.DpiRes[k].XRes &&
            static_cast<uint32_t>(r.YResolution) == t.InchResList.DpiRes[k].YRes)
          inchHit[i][k] = true;
    // These are exact float comparisons, so the configured decimal must round to the very value
    // the device sends.
    for (size_t k = 0; k < mmCount; ++k)
      for (const auto& r : dpm)
        if (r.XResolution == t.MmResList.MmRes[k].XRes && r.YResolution == t.MmResList.MmRes[k].YRes)
          mmHit[i][k] = true;
    // The device's range counts only when it lists no resolution in either unit; the configured
    // dot/inch entries on its grid are then offered.
    if (t.InchResList.Cnt == 0 && t.MmResList.Cnt == 0 && t.InchResRange.Cntl == 1) {
      const auto& g = t.InchResRange;
      if (g.XStep == 0 || g.YStep == 0)
        Trace("\t\t[Device I/F] DevIfBuildConfigTable : a resolution range without a step offers its lowest value");
      for (size_t m = 0; m < dpi.size() && m < kCapRoom; ++m) {
        const auto x = static_cast<uint32_t>(dpi[m].XResolution), y = static_cast<uint32_t>(dpi[m].YResolution);
        rangeHit[i][m] = onGrid(x, g.XMin, g.XMax, g.XStep) && onGrid(y, g.YMin, g.YMax, g.YStep);
      }
    }
    bool any = false;
    for (size_t k = 0; k < kCapRoom; ++k) any = any || inchHit[i][k] || mmHit[i][k] || rangeHit[i][k];
    // A known type without one usable resolution is dropped here.
    accepted[i] = any;
  }

  for (size_t i = 0; i < typeCount; ++i) {
    if (!accepted[i]) continue;
    const PtlTypeCap& t = cap.TypeCap[i];
    const CfgImageType& ce = *configEntry(c, t.ImageType);
    ScanTypeEntry& e = table.Types[table.TypeNum++];
    // Refused types shift the places: if record 0 is refused, record 1 becomes entry 0 with
    // CapIndex 1, which leads back to the device's record.
    e.CapIndex = static_cast<uint8_t>(i);
    e.ImageType = static_cast<uint8_t>(t.ImageType);
    e.Halftone = static_cast<uint8_t>(t.Halftone);
    putName(e.Name, ce.Name);
    if (e.Halftone != 0) putName(e.Name, halftone(c, t.ImageType, t.Halftone)->Name);
    if (t.ImageType <= 22) {
      const PixelFormat f = pixelFormatOf(e.ImageType);
      e.PixelType = f.pixelType;
      e.BitDepth = f.bitDepth;
      e.SamplesPerPixel = f.samples;
      for (uint8_t s = 0; s < f.samples; ++s) e.BitsPerSample[s] = f.bitsPerSample;
    }
    const auto& dpi = listAt(c.DpiLists, ce.DpiResolution);
    const auto& dpm = listAt(c.DpmLists, ce.DpmResolution);
    const auto add = [&](uint8_t unit, float x, float y, const std::string& name) {
      ScanResEntry& r = e.Resolutions[e.ResolutionNum++];
      r.Unit = unit;
      r.XResolution = x;
      r.YResolution = y;
      putName(r.Name, name);
    };
    for (size_t k = 0; k < kCapRoom; ++k) {
      if (!inchHit[i][k]) continue;
      const PtlDpiRes& d = t.InchResList.DpiRes[k];
      // The search cannot come up empty, as the hit was set by a match in this same list; with
      // duplicates the first one gives the name.
      const auto named = std::find_if(dpi.begin(), dpi.end(), [&](const auto& r) {
        return static_cast<uint32_t>(r.XResolution) == d.XRes && static_cast<uint32_t>(r.YResolution) == d.YRes;
      });
      add(1, static_cast<float>(d.XRes), static_cast<float>(d.YRes), named->Name);
    }
    for (size_t k = 0; k < kCapRoom; ++k) {
      if (!mmHit[i][k]) continue;
      const PtlMmRes& d = t.MmResList.MmRes[k];
      const auto named = std::find_if(dpm.begin(), dpm.end(),
                                      [&](const auto& r) { return r.XResolution == d.XRes && r.YResolution == d.YRes; });
      add(0, d.XRes, d.YRes, named->Name);
    }
    for (size_t m = 0; m < kCapRoom; ++m)
      if (rangeHit[i][m])
        add(1, static_cast<float>(dpi[m].XResolution), static_cast<float>(dpi[m].YResolution), dpi[m].Name);
    // This and fillEdge read the entry's ImageType and Halftone, so they come after those are set.
    fillRanges(e, t, c);
    e.DropOutColor = e.ImageType == 0 ? c.DropOutSupport : 0;
    fillEdge(e, t, c);
    e.Invert = t.ToneCntl != 0 ? 1 : 0;
  }
  if (table.TypeNum == 0) return 0;

  // The usable test below compares with these two, so they are set before any paper is looked at.
  table.MaxWidth = cap.MaxXScan;
  table.MaxHeight = cap.MaxYScan;
  const size_t paperCount = std::min<size_t>(cap.PaperCnt, kPaperRoom);
  if (cap.PaperCnt > kPaperRoom) Trace("\t\t[Device I/F] DevIfBuildConfigTable : PaperCnt cut to 64");
  const auto usable = [&](const CfgPaper& p) {
    const bool listed = std::find(cap.PaperList, cap.PaperList + paperCount, uint32_t{p.Type}) != cap.PaperList + paperCount;
    return listed && static_cast<uint32_t>(p.Width) <= table.MaxWidth && static_cast<uint32_t>(p.Height) <= table.MaxHeight;
  };
  const auto append = [&](const CfgPaper& p) {
    if (table.PaperNum >= kMaxPapers) return;
    const uint8_t n = table.PaperNum++;
    table.PaperType[n] = p.Type;
    putName(table.PaperName[n], p.Name);
    table.PaperWidth[n] = p.Width;
    table.PaperHeight[n] = p.Height;
  };
  const uint32_t d = cap.DefaultPaper;
  if (c.DefaultSort == 0 || d == 0) {
    for (const CfgPaper& p : c.Papers)
      if (usable(p)) append(p);
  } else {
    // Stays null when the configuration does not have the default paper; the groups are then
    // appended without a leading entry.
    const CfgPaper* first = nullptr;
    for (const CfgPaper& p : c.Papers)
      if (p.Type == d) {
        first = &p;
        break;
      }
    if (first && usable(*first)) append(*first);
    // One pass per group keeps the configured order inside it. The leading paper is skipped by
    // address, so another entry of the same code is still appended.
    for (int group = 0; group < 3; ++group)
      for (const CfgPaper& p : c.Papers)
        if (&p != first && usable(p) && paperGroup(d, p.Type) == group) append(p);
  }
  if (table.PaperNum == 0) return 0;
  putDeviceText(table.DeviceText1, cap.DeviceText1);
  putDeviceText(table.DeviceText2, cap.DeviceText2);
  putDeviceText(table.DeviceText3, cap.DeviceText3);
  return 1;
}

int DevIfReadDevCap(Host& host) {
  const ProtocolEntries& p = host.libs.protocol;
  bool connected = false;
  if (p.Start() == 0) {
    connected = true;
    if (p.GetDevCap(&host.devCap) == 0) {
      const int built = DevIfBuildConfigTable(host.table, host.devCap, host.config);
      // The device answered, but the two sides share no type or no paper, so the device's status
      // is not asked for.
      if (built != 1) host.libs.panel.ErrorMsg(MMER_INITIAL);
      p.End();
      return built == 1 ? 1 : 0;
    }
  }
  // The status reads the connection's state, so it is asked before the end.
  host.libs.panel.ErrorMsg(ErrorKindOfStatus(p.GetDevStatus(), MMER_INITIAL));
  // Only a start that succeeded is matched by an end.
  if (connected) p.End();
  return 0;
}

}  // namespace scanhost
