// The exports of qtxrzers.
#include <plat/path.h>
#include <plat/profile.h>
#include <qtxrzers/qtxrzers.h>
#include <rqtnsettings/driver_settings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ppd/bpd.h"

namespace {

namespace spool = plat::spool;
using ppd::BpdImage;

// Answers questions about a parsed PPD and about the printer's spooler data through plain C-style
// calls. PpdCreate makes the image that the Ps and Ppd queries read, and PpdDelete ends its life.
// The list queries return a count and fill only the output arrays that are not null, so a caller
// can count first and fetch second. They take no array capacity, so the caller has to provide
// enough room. Forms and driver information come back instead as one calloc block, with the
// records first and their strings behind them.
constexpr uint32_t kBinSlot = 24, kWideSlot = 64, kMatchBuffer = 32, kUiString = 80, kIniNameMax = 29;

// The option's translation when present and not empty, else its keyword.
const char* displayName(const BpdImage& image, uint32_t option) {
  const char* t = image.string(option + ppd::opt::kTranslation);
  if (t && *t) return t;
  const char* n = image.string(option + ppd::opt::kName);
  return n ? n : "";
}

// buffer counts the terminating zero, so 32 keeps at most 31 bytes. Null gives an empty string,
// and buffer must be at least 1.
std::string cut(const char* s, uint32_t buffer) {
  std::string out = s ? s : "";
  if (out.size() >= buffer) out.resize(buffer - 1);
  return out;
}

// Walks the options of one feature in PPD order, writing each name into a fixed slot of slot
// bytes. The indexes are just positions 0, 1, 2 and so on. With both arrays null it only counts.
uint32_t enumNames(const BpdImage* image, unsigned predefined, char* names, uint32_t slot, uint16_t* indexes) {
  if (!image) return 0;
  const uint32_t feature = image->predefined(predefined);
  if (!feature) return 0;
  uint32_t n = 0;
  for (uint32_t o : image->options(feature)) {
    if (names) CopyString(names + size_t(n) * slot, displayName(*image, o), slot);
    if (indexes) indexes[n] = uint16_t(n);
    ++n;
  }
  return n;
}

// Any nonzero on looks for the option "True", zero for "False". Null comes back when the image,
// the feature or that option is absent.
const char* findCode(const BpdImage* image, unsigned predefined, int on) {
  if (!image) return nullptr;
  const uint32_t feature = image->predefined(predefined);
  if (!feature) return nullptr;
  const uint32_t o = image->findOption(feature, on ? "True" : "False");
  return o ? image->string(o + ppd::opt::kInvocation) : nullptr;
}

uint32_t optionCount(const BpdImage* image, unsigned predefined) {
  const uint32_t f = image ? image->predefined(predefined) : 0;
  return f ? uint32_t(image->options(f).size()) : 0;
}

// Input slots: the PPD's FixedBins plus the installed optional trays, then
// manual feed when the PPD offers it.
template <class Store>
uint32_t enumBins(const BpdImage* image, spool::Handle printer, Store store) {
  if (!image) return 0;
  uint32_t trays = 0, type = 0, needed = 0;
  // When the printer holds no readable tray count, only the fixed bins are listed.
  if (spool::getPrinterData(printer, "InputSlotNum", &type, &trays, sizeof trays, &needed) != 0) trays = 0;
  // With 2 fixed bins and 1 tray, the first 3 slots of the PPD are listed even if it names 5. The
  // sum is 64 bits wide so that a large tray count can't wrap it.
  const uint64_t wanted = uint64_t(image->u16(image->layout().fixedBins)) + trays;
  uint32_t n = 0;
  if (uint32_t slot = image->predefined(ppd::kInputSlot)) {
    for (uint32_t o : image->options(slot)) {
      if (n >= wanted) break;
      // Codes follow the position in the list: the third slot gets DMBIN_USER + 2.
      store(n, uint16_t(rqtn::DMBIN_USER + n), displayName(*image, o));
      ++n;
    }
  }
  if (uint32_t manual = image->predefined(ppd::kManualFeed)) {
    const uint32_t t = image->findOption(manual, "True");
    // Manual feed needs a "True" option with an invocation string, and it comes on top of the
    // wanted count.
    if (t && image->string(t + ppd::opt::kInvocation)) {
      store(n, rqtn::DMBIN_MANUAL, "Manual Feed");
      ++n;
    }
  }
  return n;
}

// Copies strings into one malloc block behind the records.
class Packer {
 public:
  // Works in two passes: count each string, allocate, call setHead, then put the same strings. put
  // does not check for room, so a string that was not counted would run past the block.
  explicit Packer(size_t head) : size_(head) {}
  void count(const std::string& s) { size_ += s.size() + 1; }
  bool allocate() {
    // The block is zeroed, so pointer fields that are never filled read as null. Packer has no
    // destructor that frees it; ownership passes to whoever gets head().
    block_ = static_cast<char*>(std::calloc(1, size_));
    return block_;
  }
  char* head() const { return block_; }
  // Must come before the first put, since at_ starts at 0 and the strings would otherwise
  // overwrite the records.
  void setHead(size_t head) { at_ = head; }
  char* put(const std::string& s) {
    char* p = block_ + at_;
    // The length comes from size(), so zeros inside a string, as in the dependent file list, are
    // copied too.
    std::memcpy(p, s.c_str(), s.size() + 1);
    at_ += s.size() + 1;
    return p;
  }

 private:
  size_t size_;
  size_t at_ = 0;
  char* block_ = nullptr;
};

}  // namespace

NV_ENTRY BPDIMAGE* PpdCreate(const char* ppdPath, const void* resourceModule, uint16_t glyphPreference) {
  return plat::guardedEntry<BPDIMAGE*>(nullptr, [&]() -> BPDIMAGE* {
    // The limit of 260 counts UTF-16 units, not the bytes of the UTF-8 path.
    if (!ppdPath || ppd::toUtf16(ppdPath).size() > 260) return nullptr;
    // resourceModule is only tested for null here: any other value selects the built-in font
    // names.
    const ppd::FontNames* names = resourceModule ? &ppd::builtinFontNames() : nullptr;
    // Modes other than 0 and 1 keep the parsed font order.
    auto image = ppd::loadOrCompileBpd(ppdPath, names, glyphPreference, ppd::PpdVariant::kFirst);
    // The caller now owns the image and gives it back through PpdDelete.
    return image.release();
  });
}

NV_ENTRY void PpdDelete(BPDIMAGE* image) { delete image; }

// Lists the forms that the PPD also knows as page sizes, in the order of forms. The output arrays
// that are given need room for up to formCount entries, as each form may match.
NV_ENTRY uint32_t PsEnumPaperSizes(const BPDIMAGE* image, const NvFormInfo1* forms, uint32_t formCount, char* names,
                                   uint16_t* formNumbers, int32_t* sizes, uint16_t* paperCodes) {
  if (!image || !forms) return 0;
  const uint32_t page = image->predefined(ppd::kPageSize);
  if (!page) return 0;
  const auto options = image->options(page);
  uint32_t n = 0;
  for (uint32_t i = 0; i < formCount; ++i) {
    // The form name is compared by its first 31 bytes, against the option's full text.
    const std::string name = cut(forms[i].pName, kMatchBuffer);
    int match = -1;
    // Translations of all options are tried before any keyword, so a translation match late in the
    // list wins over an earlier keyword match.
    for (size_t k = 0; k < options.size() && match < 0; ++k) {
      const char* t = image->string(options[k] + ppd::opt::kTranslation);
      if (t && name == t) match = int(k);
    }
    for (size_t k = 0; k < options.size() && match < 0; ++k) {
      const char* o = image->string(options[k] + ppd::opt::kName);
      if (o && name == o) match = int(k);
    }
    if (match < 0) continue;
    if (names) CopyString(names + size_t(n) * kWideSlot, forms[i].pName ? forms[i].pName : "", kWideSlot);
    // Form numbers count from 1 through the input array and keep its gaps: if the first and third
    // forms match, they are 1 and 3.
    if (formNumbers) formNumbers[n] = uint16_t(i + 1);
    if (sizes) {
      // The division drops the remainder: 210000 becomes 2100 and 215950 becomes 2159.
      sizes[2 * n] = forms[i].cx / 100;
      sizes[2 * n + 1] = forms[i].cy / 100;
    }
    // The paper code is the position of the matching option in the PPD's page size list, counted
    // from 0.
    if (paperCodes) paperCodes[n] = uint16_t(match);
    ++n;
  }
  return n;
}

// Codes and names both come from enumBins, so entry i here belongs to entry i of PsEnumBinNames as
// long as the tray count has not changed between the calls.
NV_ENTRY uint32_t PsEnumBins(uint16_t* codes, const BPDIMAGE* image, plat::spool::Handle printer) {
  return enumBins(image, printer, [&](uint32_t n, uint16_t code, const char*) {
    if (codes) codes[n] = code;
  });
}

NV_ENTRY uint32_t PsEnumBinNames(char* names, const BPDIMAGE* image, plat::spool::Handle printer) {
  return enumBins(image, printer, [&](uint32_t n, uint16_t, const char* name) {
    if (names) CopyString(names + size_t(n) * kBinSlot, name, kBinSlot);
  });
}

NV_ENTRY uint32_t PsEnumFinisher(uint16_t* indexes, const BPDIMAGE* image) {
  return enumNames(image, ppd::kFinisher, nullptr, 0, indexes);
}
NV_ENTRY uint32_t PsEnumFinisherNames(char* names, const BPDIMAGE* image) {
  return enumNames(image, ppd::kFinisher, names, kBinSlot, nullptr);
}
NV_ENTRY uint32_t PsEnumMemOption(char* names, const BPDIMAGE* image) {
  return enumNames(image, ppd::kVmOption, names, kWideSlot, nullptr);
}
NV_ENTRY uint32_t PpdSupportDuplex(const BPDIMAGE* image) { return optionCount(image, ppd::kDuplex) ? 1 : 0; }
NV_ENTRY uint32_t PpdSupportDuplexUnit(const BPDIMAGE* image) {
  return image ? image->u32(image->layout().duplexUnit) : 0;
}
// Returns the number of finisher options, not just 0 or 1 as the duplex and memory queries do.
NV_ENTRY uint32_t PpdSupportFinisher(const BPDIMAGE* image) { return PsEnumFinisher(nullptr, image); }
NV_ENTRY uint32_t PpdSupportFinisherUnit(const BPDIMAGE* image) {
  return image ? image->u32(image->layout().finisherUnit) : 0;
}
NV_ENTRY uint32_t PpdSupportMemOption(const BPDIMAGE* image) { return optionCount(image, ppd::kVmOption) ? 1 : 0; }
NV_ENTRY const char* PpdSupportPassword(const BPDIMAGE* image) {
  return image ? image->string(ppd::hdr::kPassword) : nullptr;
}

// The first page size whose keyword or translation equals paperName decides. The PPD's names are
// cut to 31 bytes but paperName is not, so a longer one matches nothing.
NV_ENTRY uint32_t PpdDuplexAvailable(const BPDIMAGE* image, const char* paperName) {
  if (!image || !paperName) return 0;
  const uint32_t page = image->predefined(ppd::kPageSize);
  if (!page) return 0;
  for (uint32_t o : image->options(page)) {
    const std::string name = cut(image->string(o + ppd::opt::kName), kMatchBuffer);
    const char* t = image->string(o + ppd::opt::kTranslation);
    const bool equal = name == paperName || (t && *t && cut(t, kMatchBuffer) == paperName);
    // Only a stored 1 means yes; an unknown paper also gives 0.
    if (equal) return image->u32(o + ppd::opt::kDuplexAvailable) == 1 ? 1 : 0;
  }
  return 0;
}

NV_ENTRY const char* PpdFindCollateCode(const BPDIMAGE* image, int on) { return findCode(image, ppd::kCollate, on); }
NV_ENTRY const char* PpdFindStapleCode(const BPDIMAGE* image, int on) { return findCode(image, ppd::kStaple, on); }
NV_ENTRY const char* PpdFindBindingCode(const BPDIMAGE* image, int on) { return findCode(image, ppd::kBinding, on); }
NV_ENTRY const char* PpdFindReverseOrderCode(const BPDIMAGE* image, int on) {
  return findCode(image, ppd::kReverseOrder, on);
}

// Null means failure. With no forms the result is still a block, because room for one record is
// reserved, and count is 0. count is written only on success.
NV_ENTRY NvFormInfo1* GetDatabaseForms(plat::spool::Handle printer, uint32_t* count) {
  return plat::guardedEntry<NvFormInfo1*>(nullptr, [&]() -> NvFormInfo1* {
    std::vector<spool::FormInfo> forms;
    if (spool::enumForms(printer, forms) != 0) return nullptr;
    const size_t head = sizeof(NvFormInfo1) * std::max<size_t>(forms.size(), 1);
    Packer pack(head);
    for (const auto& f : forms) pack.count(f.name);
    if (!pack.allocate()) return nullptr;
    pack.setHead(head);
    auto* out = reinterpret_cast<NvFormInfo1*>(pack.head());
    for (size_t i = 0; i < forms.size(); ++i) {
      const auto& f = forms[i];
      // put returns the address of the copy, so each name points into the same block and goes away
      // with it.
      out[i] = {f.flags, pack.put(f.name), f.width, f.height, f.left, f.top, f.right, f.bottom};
    }
    if (count) *count = uint32_t(forms.size());
    return out;
  });
}

NV_ENTRY void* MyGetPrinterDriver(plat::spool::Handle printer, uint32_t level) {
  return plat::guardedEntry<void*>(nullptr, [&]() -> void* {
    // Other levels are refused before the spooler is asked.
    if (level != 2 && level != 3) return nullptr;
    spool::DriverInfo d;
    if (spool::getPrinterDriver(printer, level, d) != 0) return nullptr;
    std::string dependents;
    // Each file name ends in a zero and put adds one more, giving a list closed by a double zero:
    // "a" and "b" are stored as a, 0, b, 0, 0.
    for (const auto& f : d.dependentFiles) dependents += f + '\0';
    const std::string texts[] = {d.name,     d.environment, d.driverPath,  d.dataFile,  d.configFile,
                                 d.helpFile, dependents,    d.monitorName, d.defaultDatatype};
    Packer pack(sizeof(NvDriverInfo3));
    for (const auto& t : texts) pack.count(t);
    if (!pack.allocate()) return nullptr;
    pack.setHead(sizeof(NvDriverInfo3));
    auto* out = reinterpret_cast<NvDriverInfo3*>(pack.head());
    out->cVersion = d.version;
    // The order must match texts entry by entry, as the two are paired by index.
    char** fields[] = {&out->pName,     &out->pEnvironment,     &out->pDriverPath,  &out->pDataFile,
                       &out->pConfigFile, &out->pHelpFile,      &out->pDependentFiles, &out->pMonitorName,
                       &out->pDefaultDataType};
    // Level 2 fills the first five fields, up to the config file, and leaves the rest null. All
    // nine strings are counted either way, so the block is large enough for both levels.
    const size_t used = level == 2 ? 5 : 9;
    for (size_t i = 0; i < used; ++i) *fields[i] = pack.put(texts[i]);
    return out;
  });
}

// buffer carries the INI name in and the text out, and must hold 80 bytes. The result is what the
// last profile lookup returns, or 0 on an early exit, which leaves the buffer empty.
NV_ENTRY uint32_t GetUiString(uint32_t stringId, char* buffer, const NvUiDataHead* uiData) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    if (!buffer) return 0;
    // The name has to be copied before the buffer is cleared; at most 29 bytes are taken, leading
    // backslash included.
    std::string ini(buffer, strnlen(buffer, kIniNameMax));
    std::memset(buffer, 0, kUiString);
    if (!uiData) return 0;
    spool::DriverInfo d;
    if (spool::getPrinterDriver(uiData->hPrinter, 3, d) != 0) return 0;
    // The INI name comes as a Win32 file name with a leading backslash.
    while (!ini.empty() && (ini[0] == '\\' || ini[0] == '/')) ini.erase(0, 1);
    // Only a bare file name is accepted, so the path below stays in the driver's version folder.
    if (ini.empty() || ini.find("..") != std::string::npos || ini.find_first_of("/\\") != std::string::npos) return 0;
    const std::string path =
        plat::path::join(plat::path::join(spool::printerDriverDirectory(), std::to_string(d.version)), ini);
    const int32_t country = plat::profile::getInt("intl", "iCountry", 0, "win.ini");
    char section[kUiString] = {};
    // The country number is the key that selects the section: with iCountry 81, entry 81 under
    // LangID names it. Without such an entry the section is DialogStringENGLISH.
    plat::profile::getString("LangID", std::to_string(country).c_str(), "DialogStringENGLISH", section,
                             sizeof section, path);
    return plat::profile::getString(section, std::to_string(stringId).c_str(), "", buffer, kUiString, path);
  });
}

NV_ENTRY uint16_t GetOutGlyPreferOption(plat::spool::Handle printer) {
  return plat::guardedEntry<uint16_t>(0, [&] { return rqtn::readOptionWord(printer); });
}

// Copies at most destSize - 1 bytes and fills the rest with zeros, so the result is terminated:
// "abcdef" into 4 bytes gives "abc". A null src clears dest. The return value is 0 in every case.
NV_ENTRY uint32_t CopyString(char* dest, const char* src, uint32_t destSize) {
  if (!dest || destSize == 0) return 0;
  const size_t n = src ? strnlen(src, destSize - 1) : 0;
  if (n) std::memcpy(dest, src, n);
  std::memset(dest + n, 0, destSize - n);
  return 0;
}
