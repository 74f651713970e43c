// Flattening a parsed PPD into a BPD image: header, PPD path, header
// strings, the two tables, features with their options, fonts and job
// patches, each item on a 4-byte boundary in a zero-filled image.
#include <algorithm>
#include <cstring>

#include "ppd/bpd.h"

namespace ppd {

std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0) n = 4, cp = c & 0x07;
    else if (c >= 0xE0) n = 3, cp = c & 0x0F;
    else if (c >= 0xC0) n = 2, cp = c & 0x1F;
    if (i + n > s.size()) n = 1, cp = 0xFFFD;
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 | (cp >> 10));
      out += char16_t(0xDC00 | (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string fromUtf16(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | cp >> 6);
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | cp >> 12);
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | cp >> 18);
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string bpdPathFor(const std::string& ppdPath) {
  const size_t dot = ppdPath.rfind('.');
  if (dot == std::string::npos) return ppdPath + ".BPD";
  return ppdPath.substr(0, dot + 1) + "BPD";
}

namespace {

class ImageWriter {
 public:
  uint32_t reserve(uint32_t n) {
    const uint32_t at = uint32_t(bytes.size());
    bytes.resize(at + align4(n), 0);
    return at;
  }
  uint32_t string(const char* s) {
    if (!s) return 0;
    const uint32_t n = uint32_t(std::strlen(s)) + 1;
    const uint32_t at = reserve(n);
    std::memcpy(&bytes[at], s, n);
    return at;
  }
  void u16(uint32_t at, uint16_t v) { plat::bytes::putLe16(&bytes[at], v); }
  void u32(uint32_t at, uint32_t v) { plat::bytes::putLe32(&bytes[at], v); }
  std::vector<uint8_t> bytes;
};

int indexOf(const PpdFeature* list, std::string_view name, const PpdFeature** found) {
  int i = 0;
  for (const PpdFeature* f = list; f; f = f->next, ++i)
    if (name == f->name) {
      *found = f;
      return i;
    }
  return -1;
}

int optionIndex(const PpdFeature* f, std::string_view name) {
  int i = 0;
  for (const PpdOption* o = f->options; o; o = o->next, ++i)
    if (name == o->name) return i;
  return -1;
}

// Feature index and option index (255 none); false when either is unknown.
bool resolve(const PpdFeature* list, const char* keyword, const char* option, int16_t& fi, int16_t& oi) {
  const PpdFeature* f = nullptr;
  fi = int16_t(indexOf(list, keyword ? keyword : "", &f));
  oi = int16_t(kAnyOption);
  if (fi < 0) return false;
  if (option) {
    oi = int16_t(optionIndex(f, option));
    if (oi < 0) return false;
  }
  return true;
}

uint32_t defaultValue(const PpdFeature* f) {
  if (f->predefined == kResolution) {
    const char* name = f->defaultName ? f->defaultName : (f->options ? f->options->name : nullptr);
    uint64_t n = 0;
    for (const char* p = name; p && *p >= '0' && *p <= '9'; ++p)
      n = std::min<uint64_t>(n * 10 + uint64_t(*p - '0'), 0xFFFFFFFF);
    return n ? uint32_t(n) : 300;
  }
  if (!f->defaultName) return 0;
  const int i = optionIndex(f, f->defaultName);
  return i < 0 ? 0 : uint32_t(i);
}

}  // namespace

std::vector<uint8_t> buildBpdImage(PpdModel& m, std::u16string_view ppdPath, PpdVariant variant) {
  const BpdHeaderLayout& L = layoutOf(variant);
  PpdHeader& h = m.header;

  // InputSlot's RequiresPageRegion All applies to each of its options.
  for (PpdFeature* f = m.features; f; f = f->next) {
    if (f->predefined != kInputSlot || !(f->flags & (feat::kRegionAllTrue | feat::kRegionAllFalse))) continue;
    for (PpdOption* o = f->options; o; o = o->next) o->value = (f->flags & feat::kRegionAllTrue) ? 1 : 0;
  }
  // Ordinary features first, then installable ones, first mention kept.
  PpdFeature* ordinary = nullptr;
  PpdFeature* installable = nullptr;
  PpdFeature** ot = &ordinary;
  PpdFeature** it = &installable;
  uint16_t counts[2] = {0, 0};
  for (PpdFeature* f = m.features; f;) {
    PpdFeature* next = f->next;
    f->next = nullptr;
    if (f->installable) {
      f->groupIndex = counts[1]++;
      *it = f;
      it = &f->next;
    } else {
      f->groupIndex = counts[0]++;
      *ot = f;
      ot = &f->next;
    }
    f = next;
  }
  *ot = installable;
  m.features = ordinary;
  h.freeVm = std::max<uint32_t>(h.freeVm, 102400);
  if (h.maxMediaWidth == 0 && h.maxMediaHeight == 0) h.customPageSize = 0;

  ImageWriter w;
  w.bytes.reserve(16384);
  w.reserve(L.headerSize);
  {
    const uint32_t n = uint32_t(ppdPath.size() + 1) * 2;
    const uint32_t at = w.reserve(n);
    for (size_t i = 0; i < ppdPath.size(); ++i) plat::bytes::putLe16(&w.bytes[at + 2 * i], ppdPath[i]);
    w.u32(hdr::kPpdPath, at);
  }
  w.u32(hdr::kNickName, w.string(h.nickName));
  w.u32(hdr::kPassword, w.string(h.password));
  w.u32(hdr::kExitServer, w.string(h.exitServer));
  w.u32(hdr::kCustomPageSizeCode, w.string(h.customPageSizeCode));
  w.u32(hdr::kJclBegin, w.string(h.jclBegin));
  w.u32(hdr::kJclToPs, w.string(h.jclToPs));
  w.u32(hdr::kJclEnd, w.string(h.jclEnd));
  w.u32(hdr::kUmpdName, w.string(h.umpdName));
  w.u32(hdr::kDlgName, w.string(h.dlgName));
  w.u32(hdr::kGamma300, w.string(h.gamma300));
  w.u32(hdr::kGamma600, w.string(h.gamma600));
  if (L.uiIniFile >= 0) w.u32(uint32_t(L.uiIniFile), w.string(h.uiIniFile));

  {
    uint16_t n = 0;
    for (auto* e = m.orders; e; e = e->next) ++n;
    const uint32_t at = w.reserve(4 + kOrderEntrySize * n);
    w.u32(L.orderTable, at);
    w.u16(at, n);
    w.u16(at + 2, uint16_t(kOrderEntrySize));
    uint32_t p = at + 4;
    for (auto* e = m.orders; e; e = e->next, p += kOrderEntrySize) {
      int16_t fi, oi;
      if (!resolve(m.features, e->keyword, e->option, fi, oi)) fi = -1, oi = int16_t(kAnyOption);
      w.u16(p, uint16_t(fi));
      w.u16(p + 2, uint16_t(oi));
      w.u32(p + 4, uint32_t(e->order));
      w.u16(p + 8, e->section);
    }
  }
  {
    uint16_t n = 0;
    for (auto* e = m.constraints; e; e = e->next) ++n;
    const uint32_t at = w.reserve(4 + kConstraintEntryRoom * n);
    w.u32(L.constraintTable, at);
    w.u16(at, n);
    w.u16(at + 2, uint16_t(kConstraintEntrySize));
    uint32_t p = at + 4;
    for (auto* e = m.constraints; e; e = e->next, p += kConstraintEntrySize) {
      int16_t f1, o1, f2, o2;
      const bool ok1 = resolve(m.features, e->keyword1, e->option1, f1, o1);
      const bool ok2 = resolve(m.features, e->keyword2, e->option2, f2, o2);
      w.u16(p, uint16_t(ok1 && ok2 ? f1 : -1));
      w.u16(p + 2, uint16_t(o1));
      w.u16(p + 4, uint16_t(f2));
      w.u16(p + 6, uint16_t(o2));
    }
  }

  uint32_t link = uint32_t(L.firstFeature);
  for (const PpdFeature* f = m.features; f; f = f->next) {
    const uint32_t at = w.reserve(feat::kSize);
    w.u32(link, at);
    link = at + feat::kNext;
    w.u32(at + feat::kName, w.string(f->name));
    w.u32(at + feat::kHash, f->hash);
    w.u32(at + feat::kTranslation, w.string(f->translation));
    w.u32(at + feat::kDefault, defaultValue(f));
    const uint32_t size = optionSize(f->predefined);
    w.u32(at + feat::kOptionSize, size);
    w.u16(at + feat::kPredefined, f->predefined);
    w.u16(at + feat::kFlags, f->flags);
    w.u16(at + feat::kUiType, f->uiType);
    w.u16(at + feat::kGroupIndex, f->groupIndex);
    w.u32(at + feat::kInstallable, f->installable);
    uint32_t olink = at + feat::kFirstOption;
    for (const PpdOption* o = f->options; o; o = o->next) {
      const uint32_t oa = w.reserve(size);
      w.u32(olink, oa);
      olink = oa + opt::kNext;
      w.u32(oa + opt::kName, w.string(o->name));
      w.u32(oa + opt::kHash, o->hash);
      w.u32(oa + opt::kTranslation, w.string(o->translation));
      w.u32(oa + opt::kInvocation, w.string(o->invocation));
      switch (f->predefined) {
        case kPageSize: {
          w.u32(oa + opt::kPageRegion, w.string(o->pageRegion));
          PpdFixed wd = o->width, ht = o->height;
          if (wd == 0 || ht == 0) wd = ht = 0;
          PpdFixed a[4] = {o->area[0], o->area[1], o->area[2], o->area[3]};
          if (uint32_t(a[2]) > uint32_t(wd)) a[2] = wd;
          if (uint32_t(a[3]) > uint32_t(ht)) a[3] = ht;
          if (a[0] >= a[2] || a[1] >= a[3]) {
            a[0] = a[1] = 0;
            a[3] = ht;
          }
          w.u32(oa + opt::kWidth, uint32_t(wd));
          w.u32(oa + opt::kHeight, uint32_t(ht));
          for (int i = 0; i < 4; ++i) w.u32(oa + opt::kFaxDimension + 4 * uint32_t(i), o->fax[i]);
          for (int i = 0; i < 4; ++i) w.u32(oa + opt::kImageableArea + 4 * uint32_t(i), uint32_t(a[i]));
          w.u32(oa + opt::kDuplexAvailable, o->duplexAvailable);
          break;
        }
        case kResolution:
          w.u32(oa + opt::kJclResolution, w.string(o->jclResolution));
          w.u32(oa + opt::kSetResolution, w.string(o->setResolution));
          w.u32(oa + opt::kResScreenAngle, uint32_t(o->resScreenAngle));
          w.u32(oa + opt::kResScreenFreq, uint32_t(o->resScreenFreq));
          break;
        case kInputSlot:
        case kVmOption:
        case kStaple:
        case kBinding:
        case kReverseOrder:
        case kFinisher:
        case kTonorSave: w.u32(oa + opt::kValue, o->value); break;
        default: break;
      }
    }
  }
  link = L.firstFont;
  for (const PpdFont* f = m.fonts; f; f = f->next) {
    const uint32_t at = w.reserve(font::kSize);
    w.u32(link, at);
    link = at + font::kNext;
    w.u32(at + font::kName, w.string(f->name));
    w.u32(at + font::kHash, f->hash);
    w.u32(at + font::kDisplay, w.string(f->display));
    w.u16(at + font::kEncoding, f->encoding);
    w.u16(at + font::kCharSet, f->charSet);
    w.u16(at + font::kId, f->id);
    w.u16(at + font::kCodePage, f->codePage);
    w.u16(at + font::kVertical, f->vertical);
  }
  link = L.firstJobPatch;
  for (const PpdJobPatch* p = m.patches; p; p = p->next) {
    const uint32_t at = w.reserve(patch::kSize);
    w.u32(link, at);
    link = at + patch::kNext;
    w.u32(at + patch::kName, w.string(p->name));
    w.u32(at + patch::kHash, p->hash);
    w.u32(at + patch::kTranslation, w.string(p->translation));
    w.u32(at + patch::kCode, w.string(p->code));
  }

  w.u32(hdr::kTotalSize, uint32_t(w.bytes.size()));
  w.u16(hdr::kVersion, L.version);
  w.u16(hdr::kChecksum, h.checksum);
  w.u16(hdr::kProtocols, h.protocols);
  w.u16(hdr::kLandscape, h.landscape);
  w.u16(hdr::kTtRasterizer, h.ttRasterizer);
  w.u16(hdr::kLanguageEncoding, h.languageEncoding);
  w.u32(hdr::kFreeVm, h.freeVm);
  w.u32(hdr::kLanguageLevel, h.languageLevel);
  w.u32(hdr::kJobTimeout, h.jobTimeout);
  w.u32(hdr::kWaitTimeout, h.waitTimeout);
  w.u32(hdr::kColorDevice, h.colorDevice);
  w.u32(hdr::kPrintPsError, h.printPsError);
  w.u32(hdr::kCustomPageSize, h.customPageSize);
  w.u32(hdr::kHwMarginsPresent, h.hwMarginsPresent);
  for (int i = 0; i < 4; ++i) w.u32(hdr::kHwMargins + 4 * uint32_t(i), uint32_t(h.hwMargins[i]));
  for (int i = 0; i < 5; ++i) {
    const uint32_t at = hdr::kParamCustomPageSize + hdr::kParamEntrySize * uint32_t(i);
    w.u32(at, h.params[i].order);
    w.u16(at + 4, h.params[i].type);
    w.u32(at + 8, uint32_t(h.params[i].minimum));
    w.u32(at + 12, uint32_t(h.params[i].maximum));
  }
  w.u32(hdr::kMaxMediaWidth, uint32_t(h.maxMediaWidth));
  w.u32(hdr::kMaxMediaHeight, uint32_t(h.maxMediaHeight));
  w.u16(hdr::kExtensions, h.extensions);
  w.u16(hdr::kResolutionKeyword, h.resolutionKeyword);
  w.u32(hdr::kScreenAngle, uint32_t(h.screenAngle));
  w.u32(hdr::kScreenFreq, uint32_t(h.screenFreq));
  w.u32(hdr::kAddFaxWhite, h.addFaxWhite);
  w.u32(L.copies, h.copies);
  w.u32(L.duplexUnit, h.duplexUnit);
  w.u32(L.finisherUnit, h.finisherUnit);
  w.u32(L.nin1, h.nin1);
  w.u32(L.duplexTurn, h.duplexTurn);
  if (L.memoryOption >= 0) w.u32(uint32_t(L.memoryOption), h.memoryOption);
  w.u32(L.inputSlotNum, h.inputSlotNum);
  w.u16(L.fixedBins, h.fixedBins);
  w.u16(L.maxBins, h.maxBins);
  w.u16(L.minBins, h.minBins);
  if (L.logoBmpId >= 0) w.u32(uint32_t(L.logoBmpId), h.logoBmpId);
  w.u16(L.codec, h.codec);
  w.u16(L.ordinaryCount, counts[0]);
  w.u16(L.installableCount, counts[1]);
  w.u16(L.fontOrder, m.fonts ? 0xFFFF : 0);
  return std::move(w.bytes);
}

}  // namespace ppd
