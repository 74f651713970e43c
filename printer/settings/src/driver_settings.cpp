// Defaults, validation and storage of the driver's settings records.
#include <rqtnsettings/driver_settings.h>

#include <algorithm>
#include <cstring>

namespace rqtn {
namespace {

// Reads the digits at the start of a Resolution option's name: "600dpi" gives 600 and "600x300dpi"
// also 600. The loop ends once n reaches 65536, so n can't overflow. A null name, a name without
// leading digits and a value above 65535 all give 0.
uint16_t leadingDpi(const char* name) {
  uint32_t n = 0;
  for (const char* p = name; p && *p >= '0' && *p <= '9' && n < 65536; ++p) n = n * 10 + uint32_t(*p - '0');
  return n > 0 && n < 65536 ? uint16_t(n) : 0;
}

// Keeps at most 31 characters, so the 32nd stays a terminating zero. Clearing the whole field
// first leaves no stray bytes behind a short name in a record that is stored as raw bytes.
void putName(char16_t (&field)[32], std::u16string_view name) {
  std::memset(field, 0, sizeof field);
  const size_t n = std::min<size_t>(name.size(), 31);
  std::copy_n(name.begin(), n, field);
}

constexpr uint32_t kDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_TTOPTION | DM_FORMNAME;

// The test for v > 0 matters because factsOf stores 0 for an option whose name has no leading
// number. It also turns away Win32's negative print-quality codes, which would otherwise be cast
// to large unsigned values.
bool isResolution(const PpdFacts& ppd, int v) {
  return v > 0 && std::find(ppd.resolutions.begin(), ppd.resolutions.end(), uint16_t(v)) != ppd.resolutions.end();
}

// The printer-data type codes of Win32.
constexpr uint32_t kRegBinary = 3, kRegDword = 4;
// For readRecordValue's query without a buffer this code is an expected answer: the size needed
// has been reported.
constexpr uint32_t kErrorMoreData = 234;

struct PairNames {
  const char* size;
  const char* record;
};
// The order is part of the interface: callers pass the place as a bare index, and
// SavePrinterProperties and readPrinterData rely on 2 being PrinterData.
constexpr PairNames kPairs[] = {
    {"TTFontSubTableSize", "TTFontSubTable"}, {"TrayFormSize", "TrayFormTable"}, {"PrinterDataSize", "PrinterData"}};

}  // namespace

// Collects plain copies, so the result holds nothing that points into the image. A predefined
// feature the PPD lacks comes back as 0, and its facts then keep the defaults from PpdFacts.
PpdFacts factsOf(const ppd::BpdImage& image) {
  PpdFacts f;
  const ppd::BpdHeaderLayout& L = image.layout();
  f.hasCopies = image.u32(L.copies) != 0;
  f.colorDevice = image.u32(ppd::hdr::kColorDevice) != 0;
  if (uint32_t d = image.predefined(ppd::kDuplex)) f.duplexOptions = !image.options(d).empty();
  if (uint32_t c = image.predefined(ppd::kCollate)) f.collate = !image.options(c).empty();
  if (uint32_t r = image.predefined(ppd::kResolution)) {
    // For Resolution the default field is taken as a dpi value, while for the other features it is
    // an option's place. That is why the list built below holds 255 for Resolution instead of this
    // number.
    f.defaultResolution = uint16_t(std::min<uint32_t>(image.u32(r + ppd::feat::kDefault), 0xFFFF));
    for (uint32_t o : image.options(r)) f.resolutions.push_back(leadingDpi(image.string(o + ppd::opt::kName)));
  }
  f.checksum = image.u16(ppd::hdr::kChecksum);
  const uint32_t duplex = image.predefined(ppd::kDuplex);
  int place = 0;
  for (uint32_t feature : image.features()) {
    if (duplex && feature == duplex) f.duplexPosition = place;
    ++place;
    const bool installable = image.u32(feature + ppd::feat::kInstallable) != 0;
    auto& list = installable ? f.installableDefaults : f.ordinaryDefaults;
    // The records have room for 64 selections per list. Further features are skipped with
    // continue, not break, because the other list may still have room and Duplex may still have to
    // be found.
    if (list.size() >= 64) continue;
    const bool resolution = image.u16(feature + ppd::feat::kPredefined) == ppd::kResolution;
    const uint32_t def = image.u32(feature + ppd::feat::kDefault);
    // Capping at 254 keeps a real option's place from being mistaken for the 255 that marks
    // Resolution.
    list.push_back(resolution ? 255 : uint8_t(std::min<uint32_t>(def, 254)));
  }
  f.languageLevel = image.u32(ppd::hdr::kLanguageLevel);
  f.landscapeMinus90 = image.u16(ppd::hdr::kLandscape) == 2;
  f.freeVm = std::max<uint32_t>(image.u32(ppd::hdr::kFreeVm), 102400);
  f.jobTimeout = image.u32(ppd::hdr::kJobTimeout);
  f.waitTimeout = image.u32(ppd::hdr::kWaitTimeout);
  return f;
}

bool listedCodePage(unsigned cp) { return cp == 1252 || cp == 932 || cp == 936 || cp == 949 || cp == 950; }

// An unlisted size with a zero dmSpecVersion gives 0, which takeInDevMode treats as a refusal. A
// dmSize of 156 with version 0x0300 gives 0x0300 and is accepted.
uint16_t specVersionOf(uint16_t dmSize, uint16_t dmSpecVersion) {
  switch (dmSize) {
    case 188: return 0x0320;
    case 212: return 0x0400;
    case 220: return 0x0401;
    default: return dmSpecVersion;
  }
}

// Starts from an all-zero record, so whatever isn't set here, such as paper length and width or
// nUp, is 0. takeInDevMode builds on this record when it has no stored default.
RQTN_DevMode defaultDevMode(const PpdFacts& ppd, uint32_t printerDataFlags, unsigned codePage,
                            std::u16string_view deviceName) {
  RQTN_DevMode r{};
  DevModeW& dm = r.dm;
  putName(dm.dmDeviceName, deviceName);
  dm.dmSpecVersion = kSpecVersion;
  dm.dmDriverVersion = kDriverVersion;
  dm.dmSize = sizeof(DevModeW);
  dm.dmDriverExtra = sizeof(DevModePrivate);
  // The optional bits tell applications which settings this printer honours. With copies, duplex
  // and collate but no colour the result is 0x14203 | 0x100 | 0x1000 | 0x8000 = 0x1D303.
  dm.dmFields = kDefaultFields | (ppd.hasCopies ? DM_COPIES : 0) | (ppd.colorDevice ? DM_COLOR : 0) |
                (ppd.duplexOptions ? DM_DUPLEX : 0) | (ppd.collate ? DM_COLLATE : 0);
  const bool metric = printerDataFlags & kPdMetric;
  dm.dmOrientation = 1;
  dm.dmPaperSize = metric ? DMPAPER_A4 : DMPAPER_LETTER;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = DMBIN_FORMSOURCE;
  dm.dmPrintQuality = int16_t(ppd.defaultResolution);
  // Monochrome even on a colour device; colour has to be asked for through DM_COLOR.
  dm.dmColor = 1;
  dm.dmDuplex = 1;
  dm.dmTTOption = 3;
  dm.dmCollate = 0;
  putName(dm.dmFormName, metric ? u"A4" : u"Letter");

  DevModePrivate& p = r.priv;
  p.signature = kPrivSignature;
  p.flags = kDefaultPrivFlags | (listedCodePage(codePage) ? kPrivCodePage : 0) |
            (ppd.languageLevel > 1 ? kPrivLevel2 : 0) | (ppd.landscapeMinus90 ? kPrivLandscapeMinus90 : 0);
  p.colorAdjustment = {24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
  p.ppdChecksum = ppd.checksum;
  // The count is set before the copy because the copy uses it as its length; the cap matches the
  // 64 bytes of features.
  p.featureCount = uint16_t(std::min<size_t>(ppd.ordinaryDefaults.size(), 64));
  std::copy_n(ppd.ordinaryDefaults.begin(), p.featureCount, p.features);
  p.zoom = 100;
  // The resolution is held twice, in the public and the private part, and both start out equal.
  p.resolution = uint16_t(dm.dmPrintQuality);
  return r;
}

// Copies the caller's bytes into a zero-filled record c, then moves into r only those settings
// that are flagged in dmFields and pass their check. The result is written at the very end, so
// `out` is untouched on failure and `base` may point to the same record as `out`.
bool takeInDevMode(const uint8_t* in, size_t size, const PpdFacts& ppd, uint32_t printerDataFlags, unsigned codePage,
                   RQTN_DevMode& out, const RQTN_DevMode* base) {
  // 72 bytes are the device name (64) and the four 16-bit words up to dmDriverExtra. Those sizes
  // are needed before anything else can be located.
  if (!in || size < 72) return false;
  DevModeW head{};
  std::memcpy(&head, in, 72);
  const uint16_t version = specVersionOf(head.dmSize, head.dmSpecVersion);
  if (version == 0) return false;
  // The caller's parts, cut to the driver's sizes and to the bytes there.
  RQTN_DevMode c{};
  // The smallest of three limits: what the caller declares, what the driver's struct holds and
  // what was handed in. Fields past the cut stay 0, and if dmFields itself is cut off, no public
  // setting counts as flagged.
  const size_t pub = std::min<size_t>({head.dmSize, sizeof(DevModeW), size});
  std::memcpy(&c.dm, in, pub);
  // The private part begins at the caller's dmSize, not at 220: in a 212-byte DEVMODE it starts at
  // offset 212. This test also keeps size - dmSize from wrapping below zero.
  if (head.dmSize < size) {
    const size_t priv = std::min<size_t>({head.dmDriverExtra, sizeof(DevModePrivate), size - head.dmSize});
    std::memcpy(&c.priv, in + head.dmSize, priv);
  }
  RQTN_DevMode r = base ? *base : defaultDevMode(ppd, printerDataFlags, codePage, {});
  std::memcpy(r.dm.dmDeviceName, c.dm.dmDeviceName, sizeof r.dm.dmDeviceName);
  // The caller's name may fill all 32 characters, so the terminator is forced; the form name gets
  // the same treatment.
  r.dm.dmDeviceName[31] = 0;
  const uint32_t f = c.dm.dmFields;
  if (f & DM_ORIENTATION)
    r.dm.dmOrientation = (c.dm.dmOrientation == 1 || c.dm.dmOrientation == 2) ? c.dm.dmOrientation : 1;
  // A custom size counts only when both dimensions are flagged and positive. The two bits are then
  // added to dmFields because the driver's defaults don't include them.
  if ((f & DM_PAPERLENGTH) && (f & DM_PAPERWIDTH) && c.dm.dmPaperLength > 0 && c.dm.dmPaperWidth > 0) {
    r.dm.dmPaperLength = c.dm.dmPaperLength;
    r.dm.dmPaperWidth = c.dm.dmPaperWidth;
    r.dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  }
  if (f & DM_PAPERSIZE) r.dm.dmPaperSize = c.dm.dmPaperSize;
  if (f & DM_FORMNAME) {
    std::memcpy(r.dm.dmFormName, c.dm.dmFormName, sizeof r.dm.dmFormName);
    r.dm.dmFormName[31] = 0;
  }
  if (f & DM_DEFAULTSOURCE) r.dm.dmDefaultSource = c.dm.dmDefaultSource;
  // A flagged value out of range becomes 100, not the value in `base`: a scale of 20 gives 100
  // even over a stored 75. Copies, orientation, duplex and collate likewise fall back to fixed
  // values.
  if (f & DM_SCALE) r.dm.dmScale = (c.dm.dmScale >= 50 && c.dm.dmScale <= 200) ? c.dm.dmScale : 100;
  if ((f & DM_COPIES) && ppd.hasCopies) r.dm.dmCopies = (c.dm.dmCopies >= 1 && c.dm.dmCopies <= 99) ? c.dm.dmCopies : 1;
  // Unlike the scale, a quality the PPD doesn't offer leaves the earlier value standing: 1200 on a
  // 300/600 dpi printer with default 600 stays 600. The flag is kept because it also decides below
  // whether the private resolution follows.
  const bool qualityTaken = (f & DM_PRINTQUALITY) && isResolution(ppd, c.dm.dmPrintQuality);
  if (qualityTaken) r.dm.dmPrintQuality = c.dm.dmPrintQuality;
  if (f & DM_COLOR) r.dm.dmColor = (ppd.colorDevice && c.dm.dmColor == 2) ? 2 : 1;
  if (f & DM_DUPLEX)
    r.dm.dmDuplex = (ppd.duplexOptions && c.dm.dmDuplex >= 1 && c.dm.dmDuplex <= 3) ? c.dm.dmDuplex : 1;
  if (f & DM_COLLATE)
    r.dm.dmCollate = (ppd.collate && (c.dm.dmCollate == 0 || c.dm.dmCollate == 1)) ? c.dm.dmCollate : 0;
  // A stored default keeps its own resolution unless the caller names one.
  if (!base || qualityTaken) r.priv.resolution = uint16_t(r.dm.dmPrintQuality);
  // Zoom and resolution are taken even from a private part made for another PPD, as neither
  // depends on the places of that PPD's features.
  if (c.priv.flags & kPrivZoomValid) {
    r.priv.zoom = (c.priv.zoom >= 50 && c.priv.zoom <= 200) ? c.priv.zoom : 100;
    r.priv.flags |= kPrivZoomValid;
  }
  if (c.priv.flags & kPrivResolutionValid) {
    // A resolution this PPD doesn't list becomes the PPD's default, not the one in `base`.
    r.priv.resolution = isResolution(ppd, c.priv.resolution) ? c.priv.resolution : ppd.defaultResolution;
    r.priv.flags |= kPrivResolutionValid;
  }
  // Has to come before the checksum comparison: it gives a record of the earlier release the
  // current checksum, without which the private part would be dropped. Only the copy c changes,
  // not the caller's bytes.
  carryOverEarlierPpd(c.priv, ppd);
  if (c.priv.signature == kPrivSignature && c.priv.ppdChecksum == ppd.checksum) {
    // The feature bytes are option places and mean something only for the PPD they were made with,
    // hence the checksum test. The private part is replaced as a whole, including the zoom and
    // resolution set above.
    r.priv = c.priv;
    r.priv.featureCount = std::min<uint16_t>(r.priv.featureCount, 64);
  }
  out = r;
  return true;
}

PrinterData defaultPrinterData(const PpdFacts& ppd, std::optional<uint32_t> freeMemKb,
                               std::optional<uint32_t> printerHt, unsigned codePage) {
  PrinterData d{};
  d.version = kPrinterDataVersion;
  d.size = sizeof(PrinterData);
  d.memory = ppd.freeVm;
  d.jobTimeout = ppd.jobTimeout;
  d.waitTimeout = ppd.waitTimeout;
  refreshForPpd(d, ppd);
  // Computed in 64 bits because 4194304 KB times 1024 is 2^32, which would wrap to 0. The upper
  // limit is the largest multiple of 1024 below 2^32; at the lower end, 64 KB gives 65536, which
  // is raised to 102400.
  if (freeMemKb) d.memory = uint32_t(std::clamp<uint64_t>(uint64_t(*freeMemKb) * 1024, 102400, 0xFFFFFC00));
  if (printerHt && *printerHt) d.flags |= kPdPrinterHt;
  // The opposite sense to the private flags: here the bit marks a code page that is not listed.
  if (!listedCodePage(codePage)) d.flags |= kPdOtherCodePage;
  return d;
}

// Replaces the user's installable selections with the PPD's defaults and leaves memory, timeouts,
// flags and PIN alone. Call carryOverEarlierPpd first where selections should survive, since after
// this the record has the current checksum and is no longer recognised. Clearing the array removes
// leftovers of a longer list.
void refreshForPpd(PrinterData& d, const PpdFacts& ppd) {
  d.ppdChecksum = ppd.checksum;
  d.installableCount = uint16_t(std::min<size_t>(ppd.installableDefaults.size(), 64));
  std::memset(d.installables, 0, sizeof d.installables);
  std::copy_n(ppd.installableDefaults.begin(), d.installableCount, d.installables);
}

namespace {

// The shipped PPD's checksum in its current release (Duplex options None,
// DuplexTumble, DuplexNoTumble), where the renderer's choice of Duplex
// option by place gives the binding asked for.
constexpr uint16_t kCurrentPpdChecksum = 0x8E75;

// Both sides must match, so with any other PPD loaded a record with the earlier checksum is not
// converted.
bool earlierRelease(uint16_t stored, const PpdFacts& ppd) {
  return stored == kEarlierPpdChecksum && ppd.checksum == kCurrentPpdChecksum;
}

}  // namespace

bool carryOverEarlierPpd(DevModePrivate& priv, const PpdFacts& ppd) {
  if (priv.signature != kPrivSignature || !earlierRelease(priv.ppdChecksum, ppd)) return false;
  const int at = ppd.duplexPosition;
  // Without a Duplex position inside the record's own count nothing is swapped, but the record
  // still gets the current checksum.
  if (at >= 0 && at < std::min<int>(priv.featureCount, sizeof priv.features)) {
    uint8_t& duplex = priv.features[at];
    // Swaps the two places: 1 becomes 2 and 2 becomes 1. None (0) and other values such as 255
    // stay.
    if (duplex == 1 || duplex == 2) duplex = uint8_t(3 - duplex);
  }
  // The new checksum also keeps a second call from swapping the options back, since the record is
  // no longer recognised as an earlier one.
  priv.ppdChecksum = ppd.checksum;
  return true;
}

bool carryOverEarlierPpd(PrinterData& data, const PpdFacts& ppd) {
  // The installable options kept their places.
  if (!earlierRelease(data.ppdChecksum, ppd)) return false;
  data.ppdChecksum = ppd.checksum;
  return true;
}

DevHtInfo defaultDevHtInfo() {
  DevHtInfo h{};
  h.htFlags = 2;
  h.htPatternSize = 5;
  // The values follow the member order of ColorInfo, so reordering that struct would silently
  // shift them. As in Win32's COLORINFO they are in ten-thousandths: the alignment white 3127,
  // 3290 means x 0.3127 and y 0.3290.
  h.colorInfo = {{6380, 3350, 0},
                 {2345, 6075, 0},
                 {1410, 932, 0},
                 {2000, 2450, 0},
                 {5210, 2100, 0},
                 {4750, 5100, 0},
                 {3127, 3290, 0},
                 12500,
                 12500,
                 12500,
                 585,
                 120,
                 0,
                 0,
                 0,
                 10000};
  return h;
}

// Reads the size value first and then exactly that many bytes. A missing or zero size, a failed
// read or a record of another length returns false with `out` empty, so callers never see part of
// a record.
bool readPair(plat::spool::Handle printer, unsigned index, std::vector<uint8_t>& out) {
  out.clear();
  if (index >= std::size(kPairs)) return false;
  uint32_t size = 0, type = 0, needed = 0;
  if (plat::spool::getPrinterData(printer, kPairs[index].size, &type, &size, sizeof size, &needed) != 0 || size == 0)
    return false;
  out.resize(size);
  if (plat::spool::getPrinterData(printer, kPairs[index].record, &type, out.data(), size, &needed) != 0 ||
      needed != size) {
    out.clear();
    return false;
  }
  return true;
}

// Both values are attempted even if the first fails. Should only one be stored and the sizes then
// disagree, readPair rejects the pair.
bool writePair(plat::spool::Handle printer, unsigned index, const void* data, uint32_t size) {
  if (index >= std::size(kPairs)) return false;
  const bool sized = plat::spool::setPrinterData(printer, kPairs[index].size, kRegDword, &size, sizeof size) == 0;
  const bool stored = plat::spool::setPrinterData(printer, kPairs[index].record, kRegBinary, data, size) == 0;
  return sized && stored;
}

bool SavePrinterProperties(plat::spool::Handle printer, const PrinterData& data) {
  // Bytes to kilobytes, the unit defaultPrinterData expects for freeMemKb: 4194304 becomes 4096.
  const uint32_t freeMem = data.memory >> 10;
  const uint32_t ht = (data.flags & kPdPrinterHt) ? 1 : 0;
  bool ok = plat::spool::setPrinterData(printer, "FreeMem", kRegDword, &freeMem, sizeof freeMem) == 0;
  // The call stands before `&& ok` so that an earlier failure doesn't skip it; the last write is
  // arranged the same way.
  ok = plat::spool::setPrinterData(printer, "PrinterHT", kRegBinary, &ht, sizeof ht) == 0 && ok;
  return writePair(printer, 2, &data, sizeof data) && ok;
}

bool SaveDeviceHalftoneSetup(plat::spool::Handle printer, const DevHtInfo& info) {
  return plat::spool::setPrinterData(printer, "CurDevHTInfo", kRegBinary, &info, sizeof info) == 0;
}

DevHtInfo readDeviceHalftoneSetup(plat::spool::Handle printer) {
  DevHtInfo h{};
  uint32_t type = 0, needed = 0;
  if (plat::spool::getPrinterData(printer, "CurDevHTInfo", &type, &h, sizeof h, &needed) != 0 || needed != sizeof h)
    return defaultDevHtInfo();
  return h;
}

std::optional<PrinterData> readPrinterData(plat::spool::Handle printer, uint16_t minVersion) {
  std::vector<uint8_t> bytes;
  // A longer record is accepted and only its first 136 bytes are used.
  if (!readPair(printer, 2, bytes) || bytes.size() < sizeof(PrinterData)) return std::nullopt;
  PrinterData d;
  std::memcpy(&d, bytes.data(), sizeof d);
  if (d.version < minVersion) return std::nullopt;
  // The stored bytes may lack a terminator; with it forced, the PIN can be read as a C string.
  d.pin[sizeof d.pin - 1] = 0;
  return d;
}

uint16_t readOptionWord(plat::spool::Handle printer) {
  auto d = readPrinterData(printer);
  return d ? d->optionWord : 0;
}

std::vector<uint8_t> readRecordValue(plat::spool::Handle printer, std::string_view value, size_t recordSize) {
  uint32_t type = 0, needed = 0;
  const uint32_t r = plat::spool::getPrinterData(printer, value, &type, nullptr, 0, &needed);
  size_t size = (r == 0 || r == kErrorMoreData) ? needed : 1024;
  // Callers can copy recordSize bytes out of the buffer without checking its length, even when the
  // stored value is shorter.
  size = std::max(size, recordSize);
  std::vector<uint8_t> buf(size, 0);
  if (plat::spool::getPrinterData(printer, value, &type, buf.data(), uint32_t(buf.size()), &needed) != 0)
    std::fill(buf.begin(), buf.end(), 0);
  return buf;
}

std::optional<RQTN_DevMode> storedDefaultFor(const std::vector<uint8_t>& stored, const PpdFacts& ppd) {
  RQTN_DevMode record{};
  // Works on a copy, zero-filled where `stored` is short. A missing value, read as zeros,
  // therefore fails the signature test below.
  std::memcpy(&record, stored.data(), std::min(stored.size(), sizeof record));
  carryOverEarlierPpd(record.priv, ppd);
  // dmSize must be exactly 220 because the bytes were laid over the struct as they are, which puts
  // the private part at offset 220.
  if (record.priv.signature != kPrivSignature || record.dm.dmSize != sizeof(DevModeW) ||
      record.priv.ppdChecksum != ppd.checksum)
    return std::nullopt;
  return record;
}

}  // namespace rqtn
