// Job-level records and job-control text: the header written at the first
// page, the page-size and paper-source rule, and the job-control end.
#include <jobstream/jobstream.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "device.h"

namespace renderer {

namespace {

constexpr uint16_t kProtoPjl = 1, kProtoSic = 8;
constexpr uint16_t kSectionExitServer = 1, kSectionProlog = 2, kSectionDocument = 4, kSectionJcl = 16, kSectionAny = 32;
constexpr uint32_t kNoOrder = 0xFFFFFFFF;
constexpr char kUniversalExit[] = "\x1B%-12345X";
constexpr uint8_t kSicHeader[31] = {0x1B, 0x5B, 0x4B, 0x18, 0x00, 0x06, 0x31, 0x08, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04,
                                    0x1B, 0x5B, 0x4B, 0x03, 0x00, 0x06, 0x31, 0x08, 0x04};
constexpr uint8_t kSicEnd[7] = {0x1B, 0x5B, 0x4B, 0x01, 0x00, 0x06, 0x00};

struct OrderEntry {
  int feature;
  int option;
  uint16_t section;
  uint32_t order;
};

const char* headerText(const ppd::BpdImage& bpd, uint32_t field) { return bpd.string(field); }

const char* invocation(const ppd::BpdImage& bpd, uint32_t option) {
  return option ? bpd.string(option + ppd::opt::kInvocation) : nullptr;
}

uint16_t predefinedOf(const ppd::BpdImage& bpd, uint32_t feature) { return bpd.u16(feature + ppd::feat::kPredefined); }

// The option order list of the job's selections, sorted by order value with
// a selection sort (each round swaps the first smallest to the front).
std::vector<OrderEntry> orderList(const RendererDevice& dev) {
  const ppd::BpdImage& bpd = *dev.bpd;
  const auto& priv = dev.devmode.priv;
  std::vector<OrderEntry> list;
  const size_t count = std::min<size_t>(priv.featureCount, sizeof priv.features);
  for (size_t f = 0; f < count; ++f) {
    if (priv.features[f] == 255) continue;
    OrderEntry e{int(f), priv.features[f], kSectionDocument, kNoOrder};
    if (const uint32_t at = orderDependency(bpd, int(f), priv.features[f])) {
      e.order = bpd.u32(at + 4);
      e.section = bpd.u16(at + 8);
    }
    if (e.section == kSectionExitServer || e.section == kSectionProlog) continue;
    list.push_back(e);
  }
  for (size_t i = 0; i < list.size(); ++i) {
    size_t best = i;
    for (size_t j = i + 1; j < list.size(); ++j)
      if (list[j].order < list[best].order) best = j;
    std::swap(list[i], list[best]);
  }
  return list;
}

void writeFeatureText(JobOutput& out, std::string_view keywordValue, std::string_view body) {
  out.write("[{\n%%BeginFeature: *");
  out.write(keywordValue);
  out.write(body);
  out.write("\n%%EndFeature\n} stopped cleartomark\n");
}

// The option's invocation as a hex template, or its compression pseudo record.
void writeOption(RendererDevice& dev, uint32_t option) {
  const char* inv = invocation(*dev.bpd, option);
  if (!inv) return;
  if (auto code = jobstream::pseudoCompression(inv)) {
    dev.compression = *code;
    return;
  }
  dev.out.writeHex(inv);
}

void writeManualFeed(RendererDevice& dev, bool on) {
  const ppd::BpdImage& bpd = *dev.bpd;
  uint32_t f = bpd.predefined(ppd::kManualFeed);
  uint32_t o = f ? bpd.findOption(f, on ? "True" : "False") : 0;
  writeFeatureText(dev.out, format("ManualFeed %s\n", {on ? "True" : "False"}),
                   invocation(bpd, o) ? invocation(bpd, o) : "");
  dev.manualFeed = on;
}

void writeOptionList(RendererDevice& dev, const std::vector<OrderEntry>& list, uint16_t mask) {
  const ppd::BpdImage& bpd = *dev.bpd;
  const auto& dm = dev.devmode.dm;
  const auto& priv = dev.devmode.priv;
  const auto& pd = dev.printerData;
  for (const auto& e : list) {
    if (!(e.section & mask)) continue;
    const uint32_t f = featureAt(bpd, e.feature);
    if (!f) continue;
    const uint16_t pre = predefinedOf(bpd, f);
    auto flagged = [&](uint32_t bit) { return optionAt(bpd, f, (priv.flags & bit) ? 1 : 0); };
    switch (pre) {
      case ppd::kPageSize: writePageSizeRecords(dev); break;
      case ppd::kDuplex: {
        if (!(dm.dmFields & rqtn::DM_DUPLEX) || dm.dmDuplex == 1) break;
        int o = dm.dmDuplex == 3 ? 1 : dm.dmDuplex == 2 ? 2 : 0;
        if (bpd.u32(bpd.layout().duplexUnit) == 1 && !(pd.flags & rqtn::kPdDuplexUnit)) {
          o = 0;
          plat::ddi::engNoteJob(dev.hdev,
                                "Two-sided printing was asked for, but the printer has no duplex unit installed "
                                "(its Device Options): the job prints one-sided.");
        }
        writeOption(dev, optionAt(bpd, f, o));
        break;
      }
      case ppd::kStaple: {
        uint32_t fin = bpd.predefined(ppd::kFinisher);
        size_t n = fin ? bpd.options(fin).size() : 0;
        if (n && priv.outputTray + 1u == n) writeOption(dev, flagged(rqtn::kPrivStaple));
        break;
      }
      case ppd::kBinding: writeOption(dev, flagged(rqtn::kPrivBinding)); break;
      case ppd::kReverseOrder: writeOption(dev, flagged(rqtn::kPrivDescending)); break;
      case ppd::kTonorSave: writeOption(dev, flagged(rqtn::kPrivTonerSave)); break;
      case ppd::kFinisher:
        if (bpd.u32(bpd.layout().finisherUnit) == 0 || (pd.flags & rqtn::kPdFinisher1))
          writeOption(dev, optionAt(bpd, f, priv.outputTray));
        break;
      case ppd::kResolution:
      case ppd::kInputSlot:
      case ppd::kManualFeed: break;
      case ppd::kCollate:
        if (dev.copies != 1) writeOption(dev, optionAt(bpd, f, e.option));
        break;
      default:
        // A JCL feature's invocation is job-control text (PJL), not a
        // template of records: it goes out as it stands.
        if (bpd.u16(f + ppd::feat::kFlags) & ppd::feat::kJclOpenUi) {
          if (const char* text = invocation(bpd, optionAt(bpd, f, e.option))) dev.out.write(text);
        } else {
          writeOption(dev, optionAt(bpd, f, e.option));
        }
        break;
    }
  }
}

void selectFeature(RendererDevice& dev, unsigned predefined, int option) {
  const int pos = positionOf(*dev.bpd, dev.bpd->predefined(predefined));
  auto& priv = dev.devmode.priv;
  if (pos >= 0 && size_t(pos) < sizeof priv.features && pos < priv.featureCount) priv.features[pos] = uint8_t(option);
}

void synchroniseSelections(RendererDevice& dev) {
  const ppd::BpdImage& bpd = *dev.bpd;
  const auto& dm = dev.devmode.dm;
  int pos = -1;
  if (dev.resolution && bpd.u16(ppd::hdr::kResolutionKeyword) == 0) {
    if (uint32_t o = resolutionOption(bpd, dev.resolution)) {
      auto opts = bpd.options(bpd.predefined(ppd::kResolution));
      selectFeature(dev, ppd::kResolution, int(std::find(opts.begin(), opts.end(), o) - opts.begin()));
    }
  }
  if (dm.dmFields & rqtn::DM_DUPLEX) {
    optionByName(bpd, ppd::kDuplex,
                 dm.dmDuplex == 3   ? "DuplexTumble"
                 : dm.dmDuplex == 2 ? "DuplexNoTumble"
                                    : "None",
                 &pos);
    if (pos >= 0) selectFeature(dev, ppd::kDuplex, pos);
  }
  if (dm.dmFields & rqtn::DM_COLLATE) {
    optionByName(bpd, ppd::kCollate, dm.dmCollate ? "True" : "False", &pos);
    if (pos >= 0) selectFeature(dev, ppd::kCollate, pos);
  }
  selectFeature(dev, ppd::kPageSize, 0);
  selectFeature(dev, ppd::kInputSlot, 255);
  selectFeature(dev, ppd::kManualFeed, 255);
}

// "None" or "False": an option that switches its feature off.
uint32_t trayOption(RendererDevice& dev, bool& manual) {
  const ppd::BpdImage& bpd = *dev.bpd;
  const auto& dm = dev.devmode.dm;
  manual = false;
  if ((dm.dmFields & rqtn::DM_DEFAULTSOURCE) && dm.dmDefaultSource != rqtn::DMBIN_FORMSOURCE) {
    const int src = dm.dmDefaultSource;
    if (src == rqtn::DMBIN_MANUAL || src == rqtn::DMBIN_ENVMANUAL) {
      manual = true;
      return 0;
    }
    uint32_t inputSlotNum = 0, type = 0, needed = 0;
    plat::spool::getPrinterData(static_cast<plat::spool::Handle>(dev.printer), "InputSlotNum", &type, &inputSlotNum,
                                sizeof inputSlotNum, &needed);
    const int n = int(bpd.u16(bpd.layout().fixedBins)) + int(inputSlotNum);
    const uint32_t slot = src >= 256 ? optionAt(bpd, bpd.predefined(ppd::kInputSlot), src - 256) : 0;
    if (src >= 256 && src < 256 + n) return slot;
    // A source that is no slot of the PPD (the automatic source, a bin
    // number of another driver) is the automatic source without a word; a
    // slot the printer lacks is named.
    if (!slot) return 0;
    const char* name = bpd.string(slot + ppd::opt::kTranslation);
    if (!name || !*name) name = bpd.string(slot + ppd::opt::kName);
    const std::string which = name && *name ? "\"" + std::string(name) + "\"" : std::to_string(src - 255);
    plat::ddi::engNoteJob(dev.hdev, ("The paper source " + which +
                                     " is not installed on the printer (its Device Options): the paper comes from "
                                     "the printer's automatic source.")
                                        .c_str());
    return 0;
  }
  if (!dev.paper.formName[0]) return 0;
  std::vector<uint8_t> table;
  if (!rqtn::readPair(static_cast<plat::spool::Handle>(dev.printer), 1, table) || table.size() < 2 ||
      plat::bytes::le16(table.data()) != table.size())
    return 0;
  const std::u16string_view form(dm.dmFormName, std::find(dm.dmFormName, dm.dmFormName + 32, u'\0') - dm.dmFormName);
  size_t at = 2;
  auto readString = [&](std::u16string& s) {
    s.clear();
    while (at + 2 <= table.size()) {
      char16_t c = char16_t(plat::bytes::le16(&table[at]));
      at += 2;
      if (!c) return true;
      s += c;
    }
    return false;
  };
  std::u16string slot, formName, printerForm;
  while (readString(slot) && !slot.empty() && readString(formName) && readString(printerForm) &&
         at + 2 <= table.size()) {
    const uint16_t selected = plat::bytes::le16(&table[at]);
    at += 2;
    if (selected && formName == form) {
      if (slot == u"Manual Feed") {
        manual = true;
        return 0;
      }
      std::string name = fromUtf16(slot, 0);
      if (name.size() > 63) name.resize(63);
      return optionByName(bpd, ppd::kInputSlot, name);
    }
  }
  return 0;
}

}  // namespace

void writeCustomPageSize(RendererDevice& dev, const char* invocation) {
  const ppd::BpdImage& bpd = *dev.bpd;
  const PaperRecord& p = dev.paper;
  // The form as defined (before any landscape exchange), in the PPD's units.
  int32_t width = (p.swapped ? p.height : p.width) / kPpdLengthScale;
  int32_t height = (p.swapped ? p.width : p.height) / kPpdLengthScale;
  auto param = [&](int i, uint32_t field) {
    return bpd.u32(ppd::hdr::kParamCustomPageSize + i * ppd::hdr::kParamEntrySize + field);
  };
  const int32_t widthOffset = int32_t(param(2, 8)), heightOffset = int32_t(param(3, 8));
  int32_t orientation = 0;
  if (!bpd.u32(ppd::hdr::kHwMarginsPresent)) {
    const int64_t maxWidth = bpd.fixed(ppd::hdr::kMaxMediaWidth), maxHeight = bpd.fixed(ppd::hdr::kMaxMediaHeight);
    if (height < width || height > maxWidth - widthOffset || width > maxHeight - heightOffset)
      orientation = ppd::kFixedOne;
    else std::swap(width, height);
  }
  const int32_t values[5] = {width, height, widthOffset, heightOffset, orientation};
  // Each value goes to the place its order position names (1 to 5).
  std::string body;
  for (uint32_t place = 1; place <= 5; ++place)
    for (int i = 0; i < 5; ++i)
      if (param(i, 0) == place) body += format("%f ", {values[i]});
  body += invocation;
  body += "\n";
  writeFeatureText(dev.out, "CustomPageSize\n", body);
}

void writePageSizeRecords(RendererDevice& dev) {
  const ppd::BpdImage& bpd = *dev.bpd;
  const char* custom = headerText(bpd, ppd::hdr::kCustomPageSizeCode);
  if (dev.customPaper && custom) writeCustomPageSize(dev, custom);
  else writeOption(dev, optionAt(bpd, bpd.predefined(ppd::kPageSize), dev.paper.pageSizeOption));
  bool manual = false;
  const uint32_t tray = trayOption(dev, manual);
  if (manual) {
    if (!dev.manualFeed) writeManualFeed(dev, true);
    return;
  }
  if (dev.manualFeed) writeManualFeed(dev, false);
  if (const char* inv = invocation(bpd, tray)) dev.out.writeHex(inv);
  else if (!dev.colourDevice) dev.out.writeHex("1B02006C80");
}

bool writeJobHeader(RendererDevice& dev) {
  const ppd::BpdImage& bpd = *dev.bpd;
  const auto& priv = dev.devmode.priv;
  const auto& pd = dev.printerData;
  JobOutput& out = dev.out;
  const uint16_t codec = bpd.u16(bpd.layout().codec);
  dev.compression = codec >= kCodeMh && codec <= kCodeJbig ? uint8_t(codec) : uint8_t(kCodeMh);
  out.writeHex("1B2731");
  out.writeHex("1B02006301");
  out.writeHex(dev.colourPages ? "1B02006A04" : "1B02006A10");
  const uint32_t vm = bpd.predefined(ppd::kVmOption);
  if ((!vm || bpd.options(vm).empty() || (pd.flags & rqtn::kPdMemoryOption)) && (pd.flags & rqtn::kPdSecurityPrint) &&
      (priv.flags & rqtn::kPrivSecurity)) {
    std::vector<uint8_t> rec;
    const char* pw = headerText(bpd, ppd::hdr::kPassword);
    if (pw && jobstream::appendPinRecord(pw, std::string_view(pd.pin, strnlen(pd.pin, sizeof pd.pin)), rec))
      out.write(rec.data(), rec.size());
  }
  synchroniseSelections(dev);
  const auto list = orderList(dev);
  const uint16_t protocols = bpd.u16(ppd::hdr::kProtocols);
  const uint16_t style = bpd.u16(ppd::hdr::kResolutionKeyword);
  const uint32_t resOption = resolutionOption(bpd, dev.resolution);
  if (!(priv.flags & (rqtn::kPrivNoJcl | rqtn::kPrivNoJcl2))) {
    if (protocols & kProtoPjl) {
      const char* begin = headerText(bpd, ppd::hdr::kJclBegin);
      out.write(begin ? begin : kUniversalExit);
      if (style == 1 && resOption)
        if (const char* jcl = bpd.string(resOption + ppd::opt::kJclResolution)) out.write(jcl);
      writeOptionList(dev, list, kSectionJcl);
      const char* toPs = headerText(bpd, ppd::hdr::kJclToPs);
      out.write(toPs ? toPs : "@PJL ENTER LANGUAGE=POSTSCRIPT\n");
    } else if (protocols & kProtoSic) {
      out.write(kSicHeader, sizeof kSicHeader);
    } else if (priv.flags & rqtn::kPrivCtrlD) {
      out.writeByte(0x04);
    }
  }
  for (uint32_t patch : bpd.jobPatches()) {
    const char* name = bpd.string(patch + ppd::patch::kName);
    const char* code = bpd.string(patch + ppd::patch::kCode);
    writeFeatureText(out, std::string("JobPatchFile ") + (name ? name : "") + "\n", code ? code : "");
  }
  if (style == 2 && resOption) {
    if (const char* set = bpd.string(resOption + ppd::opt::kSetResolution)) {
      const char* pw = headerText(bpd, ppd::hdr::kPassword);
      out.write("%%BeginExitServer: ");
      out.write(pw ? pw : "0");
      out.write(format("\n%%%%Resolution: %d\n", {int32_t(dev.resolution)}));
      out.write(pw ? pw : "0");
      out.write("\n");
      out.write(set);
      out.write("\n%%EndExitServer\n");
    }
  } else if (style == 0 && resOption) {
    writeOption(dev, resOption);
  }
  if (dev.copies != 1) {
    out.writeHex("1B02006F");
    out.writeByte(uint8_t(dev.copies));
  }
  writeOptionList(dev, list, kSectionDocument | kSectionAny);
  if (priv.flags & rqtn::kPrivNegative)
    out.write("[currenttransfer /exec load {1 exch sub} /exec load] cvx settransfer\n");
  // Colour devices take their pages uncompressed.
  if (dev.colourDevice) dev.compression = 0;
  out.writeHex("1B020064");
  out.writeByte(dev.compression);
  writeFeedAndSheetRecords(dev);
  return !out.failed();
}

void writeFeedAndSheetRecords(RendererDevice& dev) {
  const auto& priv = dev.devmode.priv;
  // Feed direction from the form as defined, whatever the orientation.
  const auto& p = dev.paper;
  const int32_t formW = p.swapped ? p.height : p.width, formH = p.swapped ? p.width : p.height;
  dev.out.writeHex(formH < formW ? "1B02006D02" : "1B02006D01");
  // A colour device puts no two pages on one sheet.
  const bool twoUp = (priv.flags & rqtn::kPrivNUp) && priv.nUp == 1 && !dev.colourDevice;
  dev.out.writeHex(bool(p.swapped) != twoUp ? "1B02004D01" : "1B02004D00");
}

void writeJobControlEnd(RendererDevice& dev) {
  if (dev.manualFeed) writeManualFeed(dev, false);
  const auto& priv = dev.devmode.priv;
  if (priv.flags & (rqtn::kPrivNoJcl | rqtn::kPrivNoJcl2)) return;
  const uint16_t protocols = dev.bpd->u16(ppd::hdr::kProtocols);
  if (protocols & kProtoPjl) {
    const char* end = headerText(*dev.bpd, ppd::hdr::kJclEnd);
    dev.out.write(end ? end : kUniversalExit);
  } else if (protocols & kProtoSic) {
    dev.out.write(kSicEnd, sizeof kSicEnd);
  }
}

}  // namespace renderer
