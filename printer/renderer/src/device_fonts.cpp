// Device fonts and the TrueType substitution table.  The engine draws all
// text into the page bitmap, so the device offers it no fonts; it still
// keeps a metrics record of every font the printer holds (the BPD's fonts
// from the driver's own font table, and the installed Type 1 fonts made for
// the device) and the table of TrueType faces and their device fonts.
#include <plat/spool.h>
#include <ppd/ppd_model.h>
#include <rqtnsettings/driver_settings.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "device.h"

namespace renderer {

namespace {

bool nameHas(std::string_view name, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return name.find(p) != name.npos; });
}

// The part of a PFM file the records take: its device and face names and
// the font's cell.
namespace pfm {
inline constexpr size_t kAscent = 74, kItalic = 80, kWeight = 83, kCharSet = 85, kPitchAndFamily = 90, kAvgWidth = 91,
                        kMaxWidth = 93, kFirstChar = 95, kLastChar = 96, kDevice = 101, kFace = 105, kHeaderSize = 117;
}

// A zero-terminated string at an offset of the file, or empty.
std::string_view pfmString(const uint8_t* p, size_t size, uint32_t at) {
  if (!at || at >= size) return {};
  const auto* s = reinterpret_cast<const char*>(p + at);
  return std::string_view(s, strnlen(s, size - at));
}

// Records of the machine's own Type 1 fonts, shared by every device and
// made again when the engine's list changes.
struct SharedType1 {
  int64_t stamp = -1;
  std::shared_ptr<const std::vector<DeviceFontMetrics>> records;
};
SharedType1& sharedType1() {
  static SharedType1 s;
  return s;
}

// TrueType faces and the device fonts that stand in for them, when the
// printer data holds no table of its own.
constexpr std::pair<const char16_t*, const char*> kBuiltinSubstitutes[] = {
    {u"Arial", "Helvetica"},
    {u"Arial Narrow", "Helvetica-Narrow"},
    {u"Book Antiqua", "Palatino-Roman"},
    {u"Bookman Old Style", "Bookman-Light"},
    {u"Century Gothic", "AvantGarde-Book"},
    {u"Century Schoolbook", "NewCenturySchlbk-Roman"},
    {u"Courier New", "Courier"},
    {u"Monotype Corsiva", "ZapfChancery-MediumItalic"},
    {u"Symbol", "Symbol"},
    {u"Times New Roman", "Times-Roman"},
    {u"Wingdings", "ZapfDingbats"},
};

}  // namespace

std::optional<DeviceFontMetrics> fontResource(uint16_t id, std::string_view name, uint8_t charSet) {
  // The driver's font table knows each of its fonts by name and id; a font
  // whose id the table gives to another name (or to none) has no resource.
  if (ppd::standardFontId(name) != id) return std::nullopt;
  DeviceFontMetrics m{};
  m.id = id;
  const auto display = ppd::builtinFontNames()(id);
  copyZeroFill(m.face, 32, toUtf16(display ? *display : name, display ? currentCodePage() : 1252));
  m.charSet = charSet;
  m.weight = nameHas(name, {"Bold", "Demi", "Black", "Heavy", "heavy", "Ultra", "W7", "W9"}) ? 700
             : nameHas(name, {"Light", "W3"})                                                ? 300
                                                                                             : 400;
  m.italic = nameHas(name, {"Italic", "Oblique", "Kursiv"}) ? 1 : 0;
  const bool eastAsian = id >= 100;
  const bool fixed = eastAsian || nameHas(name, {"Courier"});
  const uint8_t family = nameHas(name, {"Symbol", "Dingbats"})                              ? 0x50
                         : fixed && !eastAsian                                              ? 0x30
                         : nameHas(name, {"Times", "Roman", "Min", "Sung", "Ming", "Song"}) ? 0x10
                                                                                            : 0x20;
  m.pitchAndFamily = uint8_t(family | (fixed ? 1 : 2));
  m.ascent = 750;
  m.descent = 250;
  m.avgWidth = eastAsian ? 1000 : fixed ? 600 : 500;
  m.maxWidth = eastAsian ? 1000 : fixed ? 600 : 1000;
  m.firstChar = 32;
  m.lastChar = 255;
  return m;
}

std::optional<DeviceFontMetrics> type1Metrics(const uint8_t* file, size_t size) {
  if (!file || size < pfm::kHeaderSize) return std::nullopt;
  if (!equalsAsciiNoCase(pfmString(file, size, plat::bytes::le32(file + pfm::kDevice)), "POSTSCRIPT"))
    return std::nullopt;
  DeviceFontMetrics m{};
  copyZeroFill(m.face, 32, toUtf16(pfmString(file, size, plat::bytes::le32(file + pfm::kFace)), 1252));
  m.weight = plat::bytes::le16(file + pfm::kWeight);
  m.italic = file[pfm::kItalic] ? 1 : 0;
  m.charSet = file[pfm::kCharSet];
  m.pitchAndFamily = file[pfm::kPitchAndFamily];
  m.ascent = int16_t(plat::bytes::le16(file + pfm::kAscent));
  m.avgWidth = int16_t(plat::bytes::le16(file + pfm::kAvgWidth));
  m.maxWidth = int16_t(plat::bytes::le16(file + pfm::kMaxWidth));
  m.firstChar = file[pfm::kFirstChar];
  m.lastChar = file[pfm::kLastChar];
  return m;
}

namespace {

// The records of the engine's Type 1 fonts from `first` to `last`.
std::vector<DeviceFontMetrics> type1Records(const std::vector<plat::ddi::TYPE1_FONT>& list, size_t first, size_t last,
                                            bool remote) {
  std::vector<DeviceFontMetrics> out;
  for (size_t i = first; i < last && i < list.size(); ++i) {
    size_t size = 0;
    void* view = plat::ddi::EngMapFile(list[i].metricsFile, &size);
    if (!view) continue;
    if (auto m = type1Metrics(static_cast<const uint8_t*>(view), size)) {
      m->remote = remote ? 1 : 0;
      out.push_back(*m);
    }
    plat::ddi::EngUnmapFile(view);
  }
  return out;
}

}  // namespace

bool buildDeviceFonts(RendererDevice& dev) {
  const ppd::BpdImage& bpd = *dev.bpd;
  dev.deviceFonts.clear();
  if (!(dev.printerData.flags & rqtn::kPdOtherCodePage)) {
    for (uint32_t f : bpd.fonts()) {
      const char* name = bpd.string(f + ppd::font::kName);
      auto m = fontResource(bpd.u16(f + ppd::font::kId), name ? name : "", uint8_t(bpd.u16(f + ppd::font::kCharSet)));
      if (!m) return false;
      dev.deviceFonts.push_back(*m);
    }
  }
  uint32_t local = 0, remote = 0;
  int64_t stamp = 0;
  plat::ddi::EngGetType1FontList(dev.hdev, nullptr, 0, &local, &remote, &stamp);
  std::vector<plat::ddi::TYPE1_FONT> list(local + remote);
  if (!list.empty())
    plat::ddi::EngGetType1FontList(dev.hdev, list.data(), uint32_t(list.size() * sizeof list[0]), &local, &remote,
                                   &stamp);
  {
    auto& locks = driverLocks();
    plat::ddi::EngAcquireSemaphore(locks.type1);
    auto& shared = sharedType1();
    if (shared.stamp != stamp || !shared.records) {
      shared.records = std::make_shared<const std::vector<DeviceFontMetrics>>(type1Records(list, 0, local, false));
      shared.stamp = stamp;
    }
    dev.type1Fonts = shared.records;
    plat::ddi::EngReleaseSemaphore(locks.type1);
  }
  auto own = type1Records(list, local, list.size(), true);
  dev.deviceFonts.insert(dev.deviceFonts.end(), own.begin(), own.end());
  return true;
}

void readFontSubstitutions(RendererDevice& dev) {
  dev.fontSubstitutions.clear();
  std::vector<uint8_t> table;
  // Stored as pairs of zero-terminated UTF-16 names, ended by an empty one.
  if (rqtn::readPair(static_cast<plat::spool::Handle>(dev.printer), 0, table)) {
    std::vector<std::u16string> names(1);
    for (size_t at = 0; at + 2 <= table.size(); at += 2) {
      const char16_t c = char16_t(plat::bytes::le16(&table[at]));
      if (c) {
        names.back() += c;
        continue;
      }
      if (names.back().empty()) break;
      names.emplace_back();
    }
    for (size_t i = 0; i + 1 < names.size() && !names[i + 1].empty(); i += 2)
      dev.fontSubstitutions.emplace_back(names[i], names[i + 1]);
    return;
  }
  const auto fonts = dev.bpd->fonts();
  for (const auto& [face, device] : kBuiltinSubstitutes) {
    const bool held = std::any_of(fonts.begin(), fonts.end(), [&, d = device](uint32_t f) {
      const char* name = dev.bpd->string(f + ppd::font::kName);
      return name && std::string_view(name) == d;
    });
    dev.fontSubstitutions.emplace_back(face, (held ? u"" : u"!") + toUtf16(device, 1252));
  }
}

}  // namespace renderer
