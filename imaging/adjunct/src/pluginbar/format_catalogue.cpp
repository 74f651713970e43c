// The transfer lists, the format catalogue and the per-kind defaults.
#include <adjunct/pluginbar/format_catalogue.h>

#include <plat/message.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "config_reader.h"
#include "state.h"

namespace adjunct::pluginbar {

namespace {

constexpr const char* kCatalogueSection = "Plug-in window";
constexpr const char* kOwnerWindowClass = "File I/O Owner Window";

// A key's text; empty when the key is absent or empty.
std::string listKey(const std::string& path, const std::string& key) {
  std::string v;
  CommSubReadCfgValue(kCatalogueSection, key.c_str(), "", v, path.c_str());
  return v;
}

int32_t listNumber(const std::string& text) { return int32_t(std::strtol(text.c_str(), nullptr, 10)); }

// Reads entries 0..n-1 of one list; `entry` reads one and is false at the
// first absent or empty key.  An incomplete list (or n above the limit)
// becomes its single fallback entry; n = 0 leaves it empty.
template <class T, class ReadOne>
bool readList(const std::string& path, const char* countKey, std::vector<T>& out, ReadOne entry, T fallback) {
  out.clear();
  int32_t n = listNumber(listKey(path, countKey));
  if (n <= 0) return true;
  if (n <= int32_t(kTransferListLimit)) {
    for (int32_t k = 0; k < n; ++k) {
      T one;
      if (!entry(std::to_string(k), one)) break;
      out.push_back(std::move(one));
    }
    if (out.size() == size_t(n)) return true;
  }
  out.assign(1, std::move(fallback));
  return false;
}

template <class F>
F scribeEntry(const char* name) {
  const CommSubState& st = commSubState();
  for (int i = 0; i < kScribeEntryCount; ++i) {
    if (std::strcmp(kScribeEntryNames[i], name) == 0) return reinterpret_cast<F>(st.sc.slot[i]);
  }
  return nullptr;
}

std::string choiceName(const ScribeChoiceList& list, uint32_t i) {
  return std::string(list.szChoiceName[i], strnlen(list.szChoiceName[i], sizeof list.szChoiceName[i]));
}

template <size_t N>
std::string fixedText(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

// The image types one compression of a format takes, each with at least
// one resolution the library accepts.
std::vector<CatalogueImageType> imageTypesOf(const ScribeSupport& scribe, const TransferLists& lists, uint8_t format,
                                             uint8_t compression, const ScribeChoiceList& papers) {
  std::vector<CatalogueImageType> out;
  for (const NamedCode& type : lists.imageTypes) {
    if (out.size() == kCatalogueImageTypes) break;
    if (!scribe.imageType(uint32_t(type.code), format, compression)) continue;
    CatalogueImageType entry;
    entry.name = type.name;
    entry.code = type.code;
    if (type.code == 0 || type.code == 3) {
      size_t n = std::min(lists.halftones.size(), kCatalogueHalftones);
      entry.halftones.assign(lists.halftones.begin(), lists.halftones.begin() + ptrdiff_t(n));
    }
    uint32_t paperCount = std::min<uint32_t>(papers.dwNumChoices, uint32_t(std::min(kCataloguePaperSizes, size_t(SCRIBE_MAX_CHOICES))));
    for (uint32_t p = 0; p < paperCount; ++p) entry.paperSizes.push_back({choiceName(papers, p), papers.byCode[p]});
    for (const NamedResolution& res : lists.resolutions) {
      if (entry.resolutions.size() == kCatalogueResolutions) break;
      if (scribe.resolution(uint32_t(type.code), uint32_t(res.hRes), uint32_t(res.vRes), format, compression)) {
        entry.resolutions.push_back(res);
      }
    }
    if (!entry.resolutions.empty()) out.push_back(std::move(entry));
  }
  return out;
}

// Fills the catalogue from the library's answers; the owner window and
// the library's start are the caller's.
bool catalogueFormats(const ScribeSupport& scribe, const TransferLists& lists, TransferFormatCatalogue& out) {
  auto formats = std::make_unique<ScribeFormatList>();
  std::memset(formats.get(), 0, sizeof *formats);
  if (!scribe.formats(formats.get()) || formats->dwNumFormats == 0) return false;
  uint32_t reported = std::min<uint32_t>(formats->dwNumFormats, uint32_t(std::min<size_t>(kCatalogueFormats, SCRIBE_MAX_FORMATS)));
  auto compressions = std::make_unique<ScribeChoiceList>();
  auto papers = std::make_unique<ScribeChoiceList>();
  for (uint32_t f = 0; f < reported; ++f) {
    const ScribeFormatEntry& reportedFormat = formats->aFormat[f];
    uint8_t code = reportedFormat.byPgFileForm;
    uint32_t readable = 0, writable = 0;
    if (!scribe.operation(code, &readable, &writable)) writable = 0;
    std::memset(compressions.get(), 0, sizeof *compressions);
    std::memset(papers.get(), 0, sizeof *papers);
    if (!scribe.compressions(code, compressions.get())) compressions->dwNumChoices = 0;
    if (!scribe.paperSizes(code, papers.get())) papers->dwNumChoices = 0;
    if (!writable) continue;
    CatalogueFormat format;
    format.name = fixedText(reportedFormat.szFormatName);
    format.extension = fixedText(reportedFormat.szExtension);
    format.code = code;
    format.readable = readable != 0;
    uint32_t named = std::min<uint32_t>(compressions->dwNumChoices,
                                        uint32_t(std::min<size_t>(kCatalogueCompressions, SCRIBE_MAX_CHOICES)));
    if (named == 0) {
      CatalogueCompression only;
      only.imageTypes = imageTypesOf(scribe, lists, code, 0, *papers);
      if (!only.imageTypes.empty()) format.compressions.push_back(std::move(only));
    }
    for (uint32_t c = 0; c < named; ++c) {
      CatalogueCompression comp;
      comp.name = choiceName(*compressions, c);
      comp.code = compressions->byCode[c];
      comp.qualityFactor = scribe.qualityFactor(code, comp.code) != 0;
      comp.imageTypes = imageTypesOf(scribe, lists, code, comp.code, *papers);
      if (!comp.imageTypes.empty()) format.compressions.push_back(std::move(comp));
    }
    if (format.compressions.empty()) continue;
    format.compressionCount = named == 0 ? 0 : uint32_t(format.compressions.size());
    out.formats.push_back(std::move(format));
  }
  return !out.formats.empty();
}

// Format F's highest compression index.
int32_t compressionLimit(int32_t f) {
  switch (f) {
    case 2: return 1;
    case 3: case 4: case 5: case 6: return 3;
    case 7: return 2;
    case 9: return 5;
    default: return 0;
  }
}

// The compression code of index C under format F.
uint8_t compressionCode(int32_t f, int32_t c) {
  static const uint8_t tiff[] = {0, 1, 2, 7};
  static const uint8_t fx[] = {0, 1, 2, 3};
  static const uint8_t jpeg[] = {1, 2, 3};
  static const uint8_t pdf[] = {0, 4, 1, 2, 3, 16};
  switch (f) {
    case 2: return uint8_t(c);
    case 3: case 4: return tiff[c];
    case 5: case 6: return fx[c];
    case 7: return jpeg[c];
    case 9: return pdf[c];
    default: return 0;
  }
}

void resolutionOfCode(int32_t r, int32_t& h, int32_t& v) {
  static const int32_t table[14][2] = {{0, 0},     {204, 98},  {204, 196}, {204, 391}, {408, 391},
                                       {50, 50},   {72, 72},   {100, 100}, {150, 150}, {200, 100},
                                       {200, 200}, {300, 300}, {400, 400}, {600, 600}};
  if (r < 0 || r > 13) r = 0;
  h = table[r][0];
  v = table[r][1];
}

struct KindName {
  const char* prefix;
  uint32_t appType;
};
constexpr KindName kKinds[kKindCount] = {
    {"DrawGraphic", 1}, {"Ocr", 2}, {"DeDid", 3}, {"EMail", 5}, {"Other", 0}};

}  // namespace

const CatalogueFormat* TransferFormatCatalogue::find(uint8_t code) const {
  for (const CatalogueFormat& f : formats) {
    if (f.code == code) return &f;
  }
  return nullptr;
}

ScribeSupport boundScribeSupport() {
  ScribeSupport s;
  auto init = scribeEntry<uint32_t (*)(void*, const char*)>("ScribeInit");
  auto exit = scribeEntry<uint32_t (*)()>("ScribeExit");
  auto formats = scribeEntry<uint32_t (*)(ScribeFormatList*)>("ScribeGetSupportFormat");
  auto operation = scribeEntry<uint32_t (*)(uint8_t, uint32_t*, uint32_t*)>("ScribeGetSupportOperation");
  auto compressions = scribeEntry<uint32_t (*)(uint8_t, ScribeChoiceList*)>("ScribeGetSupportCompression");
  auto papers = scribeEntry<uint32_t (*)(uint8_t, ScribeChoiceList*)>("ScribeGetSupportPaperSize");
  auto quality = scribeEntry<uint32_t (*)(uint8_t, uint8_t)>("ScribeCheckQualityFactor");
  auto imageType = scribeEntry<uint32_t (*)(uint32_t, uint8_t, uint8_t)>("ScribeCheckImageType");
  auto resolution =
      scribeEntry<uint32_t (*)(uint32_t, uint32_t, uint32_t, uint8_t, uint8_t)>("ScribeCheckResolution");
  if (!init || !exit || !formats || !operation || !compressions || !papers || !quality || !imageType || !resolution) {
    return s;
  }
  // The owner travels as the window's handle in the pointer-wide argument.
  s.init = [init](uint32_t owner, const char* cfg) { return init(reinterpret_cast<void*>(uintptr_t(owner)), cfg); };
  s.exit = exit;
  s.formats = formats;
  s.operation = operation;
  s.compressions = compressions;
  s.paperSizes = papers;
  s.qualityFactor = quality;
  s.imageType = imageType;
  s.resolution = resolution;
  return s;
}

TransferLists readTransferLists(const std::string& path) {
  TransferLists lists;
  // An entry of a name and a code under two numbered keys.
  auto codeEntry = [&](const char* nameKey, const char* codeKey) {
    return [&path, nameKey, codeKey](const std::string& k, NamedCode& one) {
      one.name = listKey(path, nameKey + k);
      std::string code = listKey(path, codeKey + k);
      one.code = listNumber(code);
      return !one.name.empty() && !code.empty();
    };
  };
  const NamedCode noHalftone{"Non-Halftone", 0};
  if (readList(path, "ImgTypeListNum", lists.imageTypes, codeEntry("ImgTypeListName", "ImgTypeListType"),
               NamedCode{"No Change", 255})) {
    readList(path, "HalfToneListNum", lists.halftones, codeEntry("HalfToneListName", "HalfToneListType"), noHalftone);
  } else {
    lists.halftones.assign(1, noHalftone);
  }
  readList(
      path, "ResolutionListNum", lists.resolutions,
      [&](const std::string& k, NamedResolution& one) {
        one.name = listKey(path, "ResListName" + k);
        std::string h = listKey(path, "ResListHRes" + k), v = listKey(path, "ResListVRes" + k);
        one.hRes = listNumber(h);
        one.vRes = listNumber(v);
        return !one.name.empty() && !h.empty() && !v.empty();
      },
      NamedResolution{"No-Convert", 0, 0});
  return lists;
}

bool BuildTransferFormatCatalogue(const ScribeSupport& scribe, const std::string& scribeConfig,
                                  const TransferLists& lists, TransferFormatCatalogue& out) {
  out.formats.clear();
  if (!scribe.init || !scribe.formats) return false;
  // A message window needs no window system: the library also starts in
  // programs without one.
  plat::message::Window owner;
  if (plat::message::Window::create(kOwnerWindowClass, "", plat::message::defWindowProc, owner) !=
      plat::message::Result::Ok) {
    return false;
  }
  bool started = scribe.init(owner.handle(), scribeConfig.c_str()) != 0;
  bool built = catalogueFormats(scribe, lists, out);
  if (!built) out.formats.clear();
  if (started) scribe.exit();
  return built;
}

PluginKindDefaults kindDefaultsFromKeys(uint32_t appType, const KindKeys& keys) {
  PluginKindDefaults d;
  d.appType = appType;
  d.enabled = !keys.setting.empty() && listNumber(keys.setting) == 1;
  if (!d.enabled) return d;
  auto present = [](const std::string& t) { return !t.empty(); };
  int32_t f = listNumber(keys.format);
  if (f < 1 || f > 9) f = 2;
  int32_t c = present(keys.compression) ? listNumber(keys.compression) : 0;
  if (c < 0 || c > compressionLimit(f)) c = 0;
  int32_t q = present(keys.qFactor) ? std::clamp(listNumber(keys.qFactor), 2, 255) : 128;
  bool takesQuality = f == 7 || ((f == 3 || f == 4) && c == 3) || (f == 9 && c == 5);
  if (!takesQuality) q = 128;
  int32_t t = present(keys.imageType) ? listNumber(keys.imageType) : 255;
  if (t < 0 || t > 6) t = 255;
  if (f == 3 || f == 4) {
    if (c == 1) t = 0;
    else if (c == 3) t = 6;
  } else if (f == 5 || f == 6) {
    t = 0;
  } else if (f == 7) {
    t = 6;
  } else if (f == 9) {
    if (c >= 2 && c <= 4) t = 0;
    else if (c == 5) t = 6;
  }
  int32_t h = 0;
  if (t == 0) {
    h = listNumber(keys.halftone);
    if (h < 0 || h > 2) h = 0;
  }
  bool fx = f == 5 || f == 6;
  int32_t r = present(keys.resolution) ? listNumber(keys.resolution) : -1;
  if (r > 13) r = -1;
  if (r < 0) r = fx ? 1 : 0;
  if (fx && (r == 0 || (r >= 5 && r <= 8) || r == 13)) r = 1;
  if (!fx && ((r >= 1 && r <= 4) || r == 9)) r = 0;
  int32_t p = 0;
  if (fx) {
    p = listNumber(keys.paperSize);
    if (p < 0 || p > 4) p = 0;
  }
  d.fileFormat = uint8_t(f);
  uint8_t code = compressionCode(f, c);
  static const uint8_t paperBits[5] = {0, 0x60, 0x80, 0x20, 0x40};
  if (fx) code = uint8_t(code | paperBits[p]);
  d.compression = code;
  d.qualityFactor = uint8_t(q);
  // The final type follows the stored code (for TIFF-FX without its
  // paper-size bits).
  uint8_t base = fx ? uint8_t(code & 0x1F) : code;
  if (f == 2 && base == 1 && (t == 0 || t == 6 || t == 255)) t = 5;
  if (f == 3 || f == 4) {
    if (base == 1) t = 0;
    else if (base == 7 && t != 2) t = 6;
  }
  if (fx) t = 0;
  if (f == 7 && t != 2) t = 6;
  if (f == 9) {
    if (base >= 1 && base <= 3) t = 0;
    else if (base == 16 && t != 2) t = 6;
  }
  d.imageType = t;
  d.halftone = (t == 0 || t == 3) ? h : 0;
  resolutionOfCode(r, d.hRes, d.vRes);
  return d;
}

std::array<PluginKindDefaults, kKindCount> readPluginKindDefaults(const std::string& path) {
  std::array<PluginKindDefaults, kKindCount> kinds;
  for (size_t i = 0; i < kKindCount; ++i) {
    const std::string prefix = kKinds[i].prefix;
    KindKeys keys;
    keys.setting = listKey(path, prefix + "DefaultSetting");
    if (listNumber(keys.setting) == 1) {
      keys.format = listKey(path, prefix + "DefaultFormat");
      keys.compression = listKey(path, prefix + "DefaultCompression");
      keys.qFactor = listKey(path, prefix + "DefaultQFactor");
      keys.imageType = listKey(path, prefix + "DefaultImageType");
      keys.halftone = listKey(path, prefix + "DefaultHalfTone");
      keys.resolution = listKey(path, prefix + "DefaultResolution");
      keys.paperSize = listKey(path, prefix + "DefaultPaperSize");
    }
    kinds[i] = kindDefaultsFromKeys(kKinds[i].appType, keys);
  }
  return kinds;
}

const PluginKindDefaults* kindDefaultsFor(const std::array<PluginKindDefaults, kKindCount>& kinds, int32_t appType) {
  for (const PluginKindDefaults& k : kinds) {
    if (int32_t(k.appType) == appType) return &k;
  }
  return nullptr;
}

}  // namespace adjunct::pluginbar
