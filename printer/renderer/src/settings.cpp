// BPD access, document settings and paper selection of the device.
#include <plat/spool.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device.h"

namespace renderer {

DriverLocks& driverLocks() {
  static DriverLocks locks;
  return locks;
}

// --- BPD ---------------------------------------------------------------------

std::unique_ptr<ppd::BpdImage> loadRendererBpd(const std::u16string& ppdPath, unsigned fontOrderMode) {
  const std::string narrow = ppd::fromUtf16(ppdPath);
  const std::u16string bpdPath = ppd::toUtf16(ppd::bpdPathFor(narrow));
  size_t size = 0;
  if (void* view = plat::ddi::EngMapFile(bpdPath.c_str(), &size)) {
    std::unique_ptr<ppd::BpdImage> image;
    const auto* bytes = static_cast<const uint8_t*>(view);
    if (size > ppd::layoutOf(kPpdVariant).minimumFileSize() && size == plat::bytes::le32(bytes))
      image = ppd::loadBpdBytes(std::vector<uint8_t>(bytes, bytes + size), kPpdVariant);
    plat::ddi::EngUnmapFile(view);
    // No freshness test: a BPD that passes these checks is used whatever its age.
    if (image && equalsAsciiNoCase(fileNamePart(std::u16string_view(image->ppdPath())),
                                   fileNamePart(std::u16string_view(ppdPath)))) {
      image->reduceFonts(fontOrderMode);
      return image;
    }
  }
  // Compiled in memory; nothing is written beside the PPD.
  void* view = plat::ddi::EngMapFile(ppdPath.c_str(), &size);
  if (!view) return nullptr;
  // Display names of East Asian fonts without translation text come from
  // the driver's own font table; the parser's standard font table is
  // sorted at its first use, under the font-table semaphore.
  auto& locks = driverLocks();
  plat::ddi::EngAcquireSemaphore(locks.fontTable);
  auto model =
      ppd::parsePpd(static_cast<const uint8_t*>(view), size, kPpdVariant, &ppd::builtinFontNames());
  plat::ddi::EngReleaseSemaphore(locks.fontTable);
  plat::ddi::EngUnmapFile(view);
  if (!model) return nullptr;
  auto image = ppd::loadBpdBytes(ppd::buildBpdImage(*model, ppdPath, kPpdVariant), kPpdVariant);
  if (image) image->reduceFonts(fontOrderMode);
  return image;
}

namespace {

std::string_view bpdText(const ppd::BpdImage& bpd, uint32_t record, uint32_t field) {
  const char* s = bpd.string(record + field);
  return s ? std::string_view(s) : std::string_view();
}

}  // namespace

uint16_t defaultResolution(const ppd::BpdImage& bpd) {
  // The Resolution feature keeps its default as dots per inch.
  uint32_t f = bpd.predefined(ppd::kResolution);
  if (!f || bpd.options(f).empty()) return 300;
  const uint32_t dpi = bpd.u32(f + ppd::feat::kDefault);
  return dpi && dpi <= 0xFFFF ? uint16_t(dpi) : 300;
}

uint32_t resolutionOption(const ppd::BpdImage& bpd, uint32_t dpi) {
  uint32_t f = bpd.predefined(ppd::kResolution);
  if (!f) return 0;
  for (uint32_t o : bpd.options(f))
    if (uint32_t(std::atol(std::string(bpdText(bpd, o, ppd::opt::kName)).c_str())) == dpi) return o;
  return 0;
}

uint32_t optionByName(const ppd::BpdImage& bpd, unsigned predefined, std::string_view name, int* position) {
  uint32_t f = bpd.predefined(predefined);
  if (position) *position = -1;
  if (!f) return 0;
  auto opts = bpd.options(f);
  for (size_t i = 0; i < opts.size(); ++i) {
    if (bpdText(bpd, opts[i], ppd::opt::kName) == name || bpdText(bpd, opts[i], ppd::opt::kTranslation) == name) {
      if (position) *position = int(i);
      return opts[i];
    }
  }
  return 0;
}

uint32_t featureAt(const ppd::BpdImage& bpd, int feature) {
  auto feats = bpd.features();
  return feature >= 0 && size_t(feature) < feats.size() ? feats[size_t(feature)] : 0;
}

uint32_t optionAt(const ppd::BpdImage& bpd, uint32_t feature, int option) {
  if (!feature || option < 0 || option == 255) return 0;
  auto opts = bpd.options(feature);
  return size_t(option) < opts.size() ? opts[size_t(option)] : 0;
}

int positionOf(const ppd::BpdImage& bpd, uint32_t feature) {
  auto feats = bpd.features();
  auto it = std::find(feats.begin(), feats.end(), feature);
  return it == feats.end() ? -1 : int(it - feats.begin());
}

bool optionIsOff(const ppd::BpdImage& bpd, int feature, int option) {
  const uint32_t o = optionAt(bpd, featureAt(bpd, feature), option);
  const std::string_view key = o ? bpdText(bpd, o, ppd::opt::kName) : std::string_view();
  return key == "None" || key == "False";
}

uint32_t orderDependency(const ppd::BpdImage& bpd, int feature, int option) {
  const uint32_t table = bpd.u32(bpd.layout().orderTable);
  const uint16_t entries = table ? bpd.u16(table) : 0;
  for (uint16_t i = 0; i < entries; ++i) {
    const uint32_t at = table + 4 + i * ppd::kOrderEntrySize;
    if (int16_t(bpd.u16(at)) != feature) continue;
    const uint16_t o = bpd.u16(at + 2);
    if (o == ppd::kAnyOption || int(o) == option) return at;
  }
  return 0;
}

bool constraintHit(const ppd::BpdImage& bpd, int featureA, int optionA, int featureB, int optionB) {
  const uint32_t table = bpd.u32(bpd.layout().constraintTable);
  const uint16_t entries = table ? bpd.u16(table) : 0;
  auto matches = [&](int16_t want, int feature, int option) {
    return want == option || (want == ppd::kAnyOption && !optionIsOff(bpd, feature, option));
  };
  for (uint16_t i = 0; i < entries; ++i) {
    const uint32_t at = table + 4 + i * ppd::kConstraintEntrySize;
    const auto fa = int16_t(bpd.u16(at)), oa = int16_t(bpd.u16(at + 2));
    const auto fb = int16_t(bpd.u16(at + 4)), ob = int16_t(bpd.u16(at + 6));
    if (fa == -1 || fa != featureA || fb != featureB) continue;
    if (matches(oa, featureA, optionA) && matches(ob, featureB, optionB)) return true;
  }
  return false;
}

size_t installableDefaults(const ppd::BpdImage& bpd, uint8_t* out, size_t room) {
  // The installable features' positions in the feature list and their choices.
  std::vector<int> feature;
  std::vector<int> choice;
  const auto feats = bpd.features();
  for (size_t i = 0; i < feats.size(); ++i) {
    if (!bpd.u32(feats[i] + ppd::feat::kInstallable)) continue;
    feature.push_back(int(i));
    choice.push_back(int(std::min<uint32_t>(bpd.u32(feats[i] + ppd::feat::kDefault), 254)));
  }
  const size_t n = feature.size();
  // Whether another installable feature's current choice blocks (F, f).
  auto blockedBy = [&](size_t f, int option, size_t skip) {
    for (size_t g = 0; g < n; ++g)
      if (g != f && g != skip && constraintHit(bpd, feature[g], choice[g], feature[f], option)) return true;
    return false;
  };
  for (size_t f = 0; f < n; ++f) {
    size_t g = 0;
    while (g < n && (g == f || !constraintHit(bpd, feature[g], choice[g], feature[f], choice[f]))) ++g;
    if (g == n) continue;
    const int options = int(bpd.options(feats[size_t(feature[f])]).size());
    bool moved = false;
    for (int o = 0; o < options && !moved; ++o)
      if (!blockedBy(f, o, n)) choice[f] = o, moved = true;
    if (moved) continue;
    const int others = int(bpd.options(feats[size_t(feature[g])]).size());
    for (int o = 0; o < others; ++o)
      if (!constraintHit(bpd, feature[g], o, feature[f], choice[f])) {
        choice[g] = o;
        break;
      }
  }
  for (size_t i = 0; i < n && i < room; ++i) out[i] = uint8_t(choice[i]);
  return n;
}

// --- Settings ------------------------------------------------------------------

namespace {

// The default paper: A4 or Letter by the printer data, else the PPD's default.
bool defaultPaper(RendererDevice& dev) {
  const ppd::BpdImage& bpd = *dev.bpd;
  int pos = -1;
  uint32_t o = optionByName(bpd, ppd::kPageSize, (dev.printerData.flags & rqtn::kPdMetric) ? "A4" : "Letter", &pos);
  if (!o) {
    uint32_t f = bpd.predefined(ppd::kPageSize);
    if (!f) return false;
    auto opts = bpd.options(f);
    if (opts.empty()) return false;
    uint32_t def = std::min<uint32_t>(bpd.u32(f + ppd::feat::kDefault), uint32_t(opts.size() - 1));
    o = opts[def];
    pos = int(def);
  }
  PaperRecord p{};
  std::string_view key = bpdText(bpd, o, ppd::opt::kName);
  copyZeroFill(p.pageSizeKeyword, sizeof p.pageSizeKeyword, key);
  copyZeroFill(p.formName, 32, ppd::toUtf16(key));
  p.width = bpd.fixed(o + ppd::opt::kWidth) * kPpdLengthScale;
  p.height = bpd.fixed(o + ppd::opt::kHeight) * kPpdLengthScale;
  p.llx = bpd.fixed(o + ppd::opt::kImageableArea) * kPpdLengthScale;
  p.lly = bpd.fixed(o + ppd::opt::kImageableArea + 4) * kPpdLengthScale;
  p.urx = bpd.fixed(o + ppd::opt::kImageableArea + 8) * kPpdLengthScale;
  p.ury = bpd.fixed(o + ppd::opt::kImageableArea + 12) * kPpdLengthScale;
  p.pageSizeOption = uint16_t(pos);
  if (p.width <= 0 || p.height <= 0 || p.urx <= p.llx || p.ury <= p.lly) return false;
  dev.paper = p;
  return true;
}

// Matches the form to a PageSize option and fills the paper from both.
bool pageSizeMatch(RendererDevice& dev, const plat::ddi::FORM_INFO_1& form) {
  const ppd::BpdImage& bpd = *dev.bpd;
  std::string name = fromUtf16(form.pName ? std::u16string_view(form.pName) : std::u16string_view(), 0);
  if (name.size() > 31) name.resize(31);
  int pos = -1;
  uint32_t o = optionByName(bpd, ppd::kPageSize, name, &pos);
  if (!o) return false;
  PaperRecord p{};
  copyZeroFill(p.formName, 32, form.pName ? std::u16string_view(form.pName) : std::u16string_view());
  copyZeroFill(p.pageSizeKeyword, sizeof p.pageSizeKeyword, bpdText(bpd, o, ppd::opt::kName));
  p.width = fromMicrometres(form.Size.cx);
  p.height = fromMicrometres(form.Size.cy);
  p.llx = fromMicrometres(form.ImageableArea.left);
  p.lly = fromMicrometres(int64_t(form.Size.cy) - form.ImageableArea.bottom);
  p.urx = fromMicrometres(form.ImageableArea.right);
  p.ury = fromMicrometres(int64_t(form.Size.cy) - form.ImageableArea.top);
  p.llx = std::max(p.llx, bpd.fixed(o + ppd::opt::kImageableArea) * kPpdLengthScale);
  p.lly = std::max(p.lly, bpd.fixed(o + ppd::opt::kImageableArea + 4) * kPpdLengthScale);
  p.urx = std::min(p.urx, bpd.fixed(o + ppd::opt::kImageableArea + 8) * kPpdLengthScale);
  p.ury = std::min(p.ury, bpd.fixed(o + ppd::opt::kImageableArea + 12) * kPpdLengthScale);
  p.pageSizeOption = uint16_t(pos);
  if (p.width <= 0 || p.height <= 0 || p.urx <= p.llx || p.ury <= p.lly) return false;
  dev.paper = p;
  return true;
}

// A size of its own: the whole sheet is imageable.
bool customPaper(RendererDevice& dev, const plat::ddi::FORM_INFO_1& form) {
  PaperRecord p{};
  p.width = p.urx = fromMicrometres(form.Size.cx);
  p.height = p.ury = fromMicrometres(form.Size.cy);
  if (p.width <= 0 || p.height <= 0) return false;
  dev.paper = p;
  dev.customPaper = true;
  return true;
}

// 0 a form chosen (copied into `chosen`), 1 a custom size built into it,
// 2 none.
int selectPaper(RendererDevice& dev, std::vector<uint8_t>& block, plat::ddi::FORM_INFO_1& chosen) {
  uint32_t needed = 0, count = 0;
  if (plat::ddi::EngEnumForms(dev.printer, 1, nullptr, 0, &needed, &count) ||
      plat::ddi::EngGetLastError() != plat::ddi::kErrorInsufficientBuffer || !needed)
    return 2;
  block.resize(needed);
  if (!plat::ddi::EngEnumForms(dev.printer, 1, block.data(), needed, &needed, &count) || !count) return 2;
  auto* forms = reinterpret_cast<const plat::ddi::FORM_INFO_1*>(block.data());
  auto& dm = dev.devmode.dm;
  const plat::ddi::FORM_INFO_1* taken = nullptr;
  int result = 2;
  // The colour build first looks for a form of the asked size (within a
  // millimetre each way); with none that close the size becomes a custom
  // form, which a form named below still replaces.
  if (kColourBuild && (dm.dmFields & rqtn::DM_PAPERLENGTH) && (dm.dmFields & rqtn::DM_PAPERWIDTH) &&
      dm.dmPaperWidth > 0 && dm.dmPaperLength > 0) {
    const int32_t w = int32_t(dm.dmPaperWidth) * 100, h = int32_t(dm.dmPaperLength) * 100;
    for (uint32_t i = 0; i < count && !taken; ++i)
      if (std::abs(forms[i].Size.cx - w) <= 1000 && std::abs(forms[i].Size.cy - h) <= 1000) taken = &forms[i];
    if (taken) {
      dm.dmFields &= ~(rqtn::DM_FORMNAME | rqtn::DM_PAPERSIZE);
    } else {
      chosen = plat::ddi::FORM_INFO_1{};
      chosen.Size = {w, h};
      chosen.ImageableArea = {0, 0, w, h};
      result = 1;
    }
  }
  if (taken) {
  } else if ((dm.dmFields & rqtn::DM_PAPERSIZE) && dm.dmPaperSize >= 1 && uint32_t(dm.dmPaperSize) <= count) {
    taken = &forms[dm.dmPaperSize - 1];
    dm.dmFields &= ~(rqtn::DM_PAPERLENGTH | rqtn::DM_PAPERWIDTH | rqtn::DM_FORMNAME);
  } else if (dm.dmFields & rqtn::DM_FORMNAME) {
    std::u16string_view want(dm.dmFormName, std::find(dm.dmFormName, dm.dmFormName + 32, u'\0') - dm.dmFormName);
    for (uint32_t i = 0; i < count && !taken; ++i)
      if (forms[i].pName && equalsAsciiNoCase(std::u16string_view(forms[i].pName), want)) taken = &forms[i];
    if (taken) dm.dmFields &= ~(rqtn::DM_PAPERSIZE | rqtn::DM_PAPERLENGTH | rqtn::DM_PAPERWIDTH);
  }
  if (!taken) return result;
  chosen = *taken;
  dm.dmPaperWidth = int16_t(taken->Size.cx / 100);
  dm.dmPaperLength = int16_t(taken->Size.cy / 100);
  dm.dmFields |= rqtn::DM_FORMNAME;
  dm.dmPaperSize = int16_t(taken - forms + 1);
  copyZeroFill(dm.dmFormName, 32, taken->pName ? std::u16string_view(taken->pName) : std::u16string_view());
  return 0;
}

// A caller without the private part (the raster filter for other
// programs' jobs) asks for N-up in the public dmNup field (offset 180,
// DM_NUP 0x40) as pages per sheet: 2 gives two on one, 4 four on one and 1
// none; other values leave the N-up as it is.
constexpr uint32_t kSettleDmNup = 0x40;
void takeInPagesPerSheet(const rqtn::DevModeW& caller, rqtn::DevModePrivate& priv) {
  if (!(caller.dmFields & kSettleDmNup) || caller.dmSize < 184) return;
  switch (caller.dmDisplayFlags) {
    case 1: priv.nUp = 0, priv.flags &= ~rqtn::kPrivNUp; break;
    case 2: priv.nUp = 1, priv.flags |= rqtn::kPrivNUp; break;
    case 4: priv.nUp = 2, priv.flags |= rqtn::kPrivNUp; break;
    default: break;
  }
}

}  // namespace

bool settleSettings(RendererDevice& dev, const void* callerDevmode) {
  const rqtn::PpdFacts facts = rqtn::factsOf(*dev.bpd);
  const unsigned cp = currentCodePage();
  auto* handle = static_cast<plat::spool::Handle>(dev.printer);
  // A record made here, or kept from another PPD, takes the installable
  // options' defaults as the PPD's constraints allow them.
  auto resolveInstallables = [&](rqtn::PrinterData& pd) {
    std::memset(pd.installables, 0, sizeof pd.installables);
    const size_t n = installableDefaults(*dev.bpd, pd.installables, sizeof pd.installables);
    pd.installableCount = uint16_t(std::min(n, sizeof pd.installables));
  };
  if (auto stored = rqtn::readPrinterData(handle)) {
    dev.printerData = *stored;
    rqtn::carryOverEarlierPpd(dev.printerData, facts);
    if (dev.printerData.ppdChecksum != facts.checksum) {
      rqtn::refreshForPpd(dev.printerData, facts);
      resolveInstallables(dev.printerData);
    }
  } else {
    dev.printerData = rqtn::defaultPrinterData(facts, std::nullopt, std::nullopt, cp);
    resolveInstallables(dev.printerData);
  }
  std::u16string name;
  if (auto* dn = plat::ddi::EngGetDriverName(dev.hdev)) name = fileNamePart(std::u16string_view(dn));
  dev.devmode = rqtn::defaultDevMode(facts, dev.printerData.flags, cp);
  // The printer's default settings, as the property sheet keeps them, stand
  // in for the driver's own (when made for this PPD): a caller's DEVMODE
  // without a private part, as the printer drawing context hands it over,
  // changes only the public fields it names.
  const std::optional<rqtn::RQTN_DevMode> printerDefault =
      rqtn::storedDefaultFor(rqtn::readRecordValue(handle, "RQTN_DevMode", sizeof(rqtn::RQTN_DevMode)), facts);
  if (printerDefault) dev.devmode = *printerDefault;
  if (callerDevmode) {
    const auto* in = static_cast<const rqtn::DevModeW*>(callerDevmode);
    const size_t size = size_t(in->dmSize) + in->dmDriverExtra;
    rqtn::RQTN_DevMode merged = dev.devmode;
    if (rqtn::takeInDevMode(static_cast<const uint8_t*>(callerDevmode), size, facts, dev.printerData.flags, cp, merged,
                            printerDefault ? &*printerDefault : nullptr)) {
      dev.devmode = merged;
      takeInPagesPerSheet(*in, dev.devmode.priv);
    }
    // A caller that asks for paper by size alone gets that size: the named
    // paper of the defaults no longer stands in for it.
    constexpr uint32_t bySize = rqtn::DM_PAPERLENGTH | rqtn::DM_PAPERWIDTH;
    if (kColourBuild && (in->dmFields & bySize) == bySize &&
        !(in->dmFields & (rqtn::DM_PAPERSIZE | rqtn::DM_FORMNAME)))
      dev.devmode.dm.dmFields &= ~(rqtn::DM_PAPERSIZE | rqtn::DM_FORMNAME);
  }
  std::vector<uint8_t> forms;
  plat::ddi::FORM_INFO_1 form{};
  const int chosen = selectPaper(dev, forms, form);
  if (chosen == 0 && pageSizeMatch(dev, form)) return true;
  if (chosen == 1 && customPaper(dev, form)) return true;
  return defaultPaper(dev);
}

}  // namespace renderer
