// Loading BPD images: the header checks, the fix-up that turns every bad
// offset into 0, the font-order reduction, and load-or-compile beside the PPD.
#include <plat/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "ppd/bpd.h"

namespace ppd {

// Turns the bytes of a BPD into an image whose offsets can be followed, taking them from the file
// beside the PPD or from a fresh compile. Both sources pass through loadBpdBytes, so fixUp has run
// before a caller gets the image. The lookups and list walks build on its result: bad offsets are
// 0 and links point forward. fixUp also fills the table behind predefined(). reduceFonts comes
// last and changes just the bytes in memory, not the file.
const char* BpdImage::string(uint32_t field) const {
  const uint32_t off = u32(field);
  if (!off || off >= bytes_.size()) return nullptr;
  const void* nul = std::memchr(&bytes_[off], 0, bytes_.size() - off);
  return nul ? reinterpret_cast<const char*>(&bytes_[off]) : nullptr;
}

std::u16string BpdImage::ppdPath() const {
  std::u16string out;
  const uint32_t off = u32(hdr::kPpdPath);
  if (!off) return out;
  for (uint32_t at = off; at + 2 <= bytes_.size(); at += 2) {
    const uint16_t c = plat::bytes::le16(&bytes_[at]);
    if (!c) return out;
    out += char16_t(c);
  }
  // The bytes ran out before a terminator, so the partial path is dropped and the caller sees an
  // empty one.
  return {};
}

std::vector<uint32_t> BpdImage::walk(uint32_t first) const {
  std::vector<uint32_t> out;
  // fixUp leaves only forward links, so every walk ends.
  for (uint32_t at = first; at; at = u32(at)) {
    out.push_back(at);
    // A link back or to itself ends the walk after its record has been listed: 300 linking to 400
    // and 400 back to 300 gives {300, 400}.
    if (u32(at) && u32(at) <= at) break;
  }
  return out;
}

uint32_t BpdImage::findFeature(std::string_view name) const {
  const uint32_t h = nameHash(name);
  for (uint32_t f : features()) {
    const char* n = string(f + feat::kName);
    // The hash alone does not decide, because different names can share one: "ab" and "bd" both
    // hash to 160. With duplicate names the first in list order wins. 0 can mean "not found"
    // because offset 0 is the header.
    if (u32(f + feat::kHash) == h && n && name == n) return f;
  }
  return 0;
}

// The feature must be a real record offset, so test findFeature's result for 0 first: with 0, the
// first-option field at 36 would be read from the header.
uint32_t BpdImage::findOption(uint32_t feature, std::string_view name) const {
  const uint32_t h = nameHash(name);
  for (uint32_t o : options(feature)) {
    const char* n = string(o + opt::kName);
    if (u32(o + opt::kHash) == h && n && name == n) return o;
  }
  return 0;
}

void BpdImage::fixString(uint32_t field) {
  const uint32_t off = u32(field);
  // A nonzero offset also proves that the field itself lies inside the image, since u32 gives 0
  // for any field outside it; the write is therefore in bounds.
  if (off && (off >= bytes_.size() || !std::memchr(&bytes_[off], 0, bytes_.size() - off)))
    plat::bytes::putLe32(&bytes_[field], 0);
}

void BpdImage::fixRecord(uint32_t field, uint32_t need) {
  // An absent record (0) does not fit either and is simply written as 0 again, so the field must
  // lie inside the image.
  if (!fits(u32(field), need)) plat::bytes::putLe32(&bytes_[field], 0);
}

// A list link must point forward to a whole record.
void BpdImage::fixList(uint32_t field, uint32_t recordSize, uint32_t after) {
  const uint32_t off = u32(field);
  // Offsets that strictly grow and stay below the image size are what makes the loops in fixUp
  // end. A bad link cuts the list at that point, and the records behind it are lost.
  if (off && (off <= after || !fits(off, recordSize))) plat::bytes::putLe32(&bytes_[field], 0);
}

bool BpdImage::fixUp() {
  const BpdHeaderLayout& L = *layout_;
  // Comes first because the steps below write to header fields without checking that they exist.
  // For version 5 the minimum is 336 + 20, so a file of 356 bytes is refused.
  if (bytes_.size() <= L.minimumFileSize() || u32(hdr::kTotalSize) != bytes_.size() || u16(hdr::kVersion) != L.version)
    return false;
  // The PPD path must end in a NUL inside the image.
  {
    const uint32_t off = u32(hdr::kPpdPath);
    bool ended = false;
    // The position has 64 bits so that adding 2 cannot wrap: in 32 bits 0xFFFFFFFE + 2 would be 0
    // and pass the check.
    for (uint64_t at = off; off && at + 2 <= bytes_.size(); at += 2)
      if (!plat::bytes::le16(&bytes_[at])) {
        ended = true;
        break;
      }
    if (!ended) plat::bytes::putLe32(&bytes_[hdr::kPpdPath], 0);
  }
  for (uint32_t f : {hdr::kNickName, hdr::kPassword, hdr::kExitServer, hdr::kCustomPageSizeCode, hdr::kJclBegin,
                     hdr::kJclEnd, hdr::kJclToPs, hdr::kUmpdName, hdr::kDlgName, hdr::kGamma300, hdr::kGamma600})
    fixString(f);
  if (L.uiIniFile >= 0) fixString(uint32_t(L.uiIniFile));
  // Tables: the count must fit the image.
  fixRecord(L.orderTable, 4);
  // The 4-byte check above makes the count readable; now the entries must fit as well. Ten order
  // entries need 4 + 12 * 10 = 124 bytes.
  if (uint32_t t = u32(L.orderTable)) fixRecord(L.orderTable, 4 + kOrderEntrySize * u16(t));
  fixRecord(L.constraintTable, 4);
  if (uint32_t t = u32(L.constraintTable)) fixRecord(L.constraintTable, 4 + kConstraintEntrySize * u16(t));

  predefined_.fill(0);
  // One less than the header size, because fixList wants an offset greater than this: a first
  // record right behind the header is allowed, one inside it is not.
  fixList(L.firstFeature, feat::kSize, L.headerSize - 1);
  for (uint32_t f = u32(L.firstFeature); f; f = u32(f)) {
    // The link is repaired before the loop step follows it; the option, font and patch loops keep
    // the same order.
    fixList(f + feat::kNext, feat::kSize, f);
    fixString(f + feat::kName);
    fixString(f + feat::kTranslation);
    const uint16_t pre = std::min<uint16_t>(u16(f + feat::kPredefined), kNoPredefined);
    const uint32_t size = optionSize(pre);
    // The option checks below use the size that belongs to the predefined index. A feature that
    // states another size has a different record layout, so the whole image is given up.
    if (u32(f + feat::kOptionSize) != size) return false;
    if (pre < kPredefinedCount && !predefined_[pre]) predefined_[pre] = f;
    fixList(f + feat::kFirstOption, size, f);
    for (uint32_t o = u32(f + feat::kFirstOption); o; o = u32(o)) {
      fixList(o + opt::kNext, size, o);
      fixString(o + opt::kName);
      fixString(o + opt::kTranslation);
      fixString(o + opt::kInvocation);
      // Offset 20 is a string just for some features. For a VMOption it holds a plain number,
      // which fixString could overwrite with 0, so the tails are checked by feature.
      if (pre == kPageSize) fixString(o + opt::kPageRegion);
      if (pre == kResolution) {
        fixString(o + opt::kJclResolution);
        fixString(o + opt::kSetResolution);
      }
    }
  }
  fixList(L.firstFont, font::kSize, L.headerSize - 1);
  for (uint32_t f = u32(L.firstFont); f; f = u32(f)) {
    fixList(f + font::kNext, font::kSize, f);
    fixString(f + font::kName);
    fixString(f + font::kDisplay);
  }
  fixList(L.firstJobPatch, patch::kSize, L.headerSize - 1);
  for (uint32_t p = u32(L.firstJobPatch); p; p = u32(p)) {
    fixList(p + patch::kNext, patch::kSize, p);
    fixString(p + patch::kName);
    fixString(p + patch::kTranslation);
    fixString(p + patch::kCode);
  }
  return true;
}

void BpdImage::reduceFonts(unsigned mode) {
  const BpdHeaderLayout& L = *layout_;
  if (mode > 1) return;  // other modes keep the parsed order
  const auto list = fonts();
  // Without a font of encoding 6 both the list and the font-order field stay as they are. An empty
  // list returns here too.
  if (std::none_of(list.begin(), list.end(), [&](uint32_t f) { return u16(f + font::kEncoding) == 6; })) return;
  std::vector<uint32_t> kept;
  for (size_t i = 0; i < list.size();) {
    size_t j = i;
    while (j < list.size() && u16(list[j] + font::kId) == u16(list[i] + font::kId)) ++j;
    // Only neighbours form a run: ids 5, 5, 7, 5 keep three fonts. The last font of a run is the
    // fallback when no wanted character set is found.
    uint32_t keep = list[j - 1];
    const uint16_t wanted[2] = {uint16_t(mode ? 10 : 12), uint16_t(mode ? 0xFFFF : 8)};
    bool found = false;
    // The sets are tried in order of preference over the whole run. In mode 0 a run with sets 8,
    // 12, 3 keeps the 12, a run with 8, 3 keeps the 8, and 3, 4 falls back to the 4.
    for (uint16_t cs : wanted) {
      for (size_t k = i; k < j && !found; ++k)
        if (u16(list[k] + font::kCharSet) == cs) keep = list[k], found = true;
      if (found) break;
    }
    kept.push_back(keep);
    i = j;
  }
  plat::bytes::putLe32(&bytes_[L.firstFont], kept.empty() ? 0 : kept[0]);
  // The kept fonts are still in list order, so the new links point forward as walk needs. Dropped
  // records stay in the bytes but are no longer reached.
  for (size_t i = 0; i < kept.size(); ++i)
    plat::bytes::putLe32(&bytes_[kept[i] + font::kNext], i + 1 < kept.size() ? kept[i + 1] : 0);
  plat::bytes::putLe16(&bytes_[L.fontOrder], uint16_t(mode ? 1 : 0));
}

namespace {

// The file-name part: after the last "/" or "\".
std::u16string_view fileNamePart(std::u16string_view p) {
  const size_t cut = p.find_last_of(u"/\\");
  return cut == std::u16string_view::npos ? p : p.substr(cut + 1);
}

bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Only ASCII letters are folded; other characters must match exactly.
    if (x < 128) x = char16_t(std::tolower(x));
    if (y < 128) y = char16_t(std::tolower(y));
    if (x != y) return false;
  }
  return true;
}

bool modified(const std::string& path, timespec& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  out = st.st_mtim;
  return true;
}

bool earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

std::unique_ptr<BpdImage> loadBpdBytes(std::vector<uint8_t> bytes, PpdVariant variant) {
  auto image = std::make_unique<BpdImage>(std::move(bytes), layoutOf(variant));
  if (!image->fixUp()) return nullptr;
  return image;
}

std::unique_ptr<BpdImage> loadOrCompileBpd(const std::string& ppdPath, const FontNames* names, unsigned fontOrderMode,
                                           PpdVariant variant) {
  const std::string bpdPath = bpdPathFor(ppdPath);
  const std::u16string wide = toUtf16(ppdPath);
  timespec ppdTime{}, bpdTime{};
  // Equal times count as fresh. If either file cannot be examined, the PPD is parsed, so a BPD
  // without its PPD is not used.
  if (modified(ppdPath, ppdTime) && modified(bpdPath, bpdTime) && !earlier(bpdTime, ppdTime)) {
    std::vector<uint8_t> bytes;
    if (plat::file::readWhole(bpdPath, bytes) == plat::file::Status::Ok) {
      auto image = loadBpdBytes(std::move(bytes), variant);
      // Two files can share one BPD path: "a.ppd" and "a.txt" both map to "a.BPD". The stored name
      // tells them apart, and since folders are ignored, a pair moved together still matches.
      if (image && sameIgnoringCase(fileNamePart(image->ppdPath()), fileNamePart(wide))) {
        image->reduceFonts(fontOrderMode);
        return image;
      }
    }
  }
  auto model = parsePpdFile(ppdPath, variant, names);
  if (!model) return nullptr;
  std::vector<uint8_t> bytes = buildBpdImage(*model, wide, variant);
  // Built beside the BPD and moved into place, so a reader never meets a
  // half-written file; a failed write only costs the next reader a parse.
  (void)plat::file::replaceContent(bpdPath, bytes);
  // The file was written before this move empties the buffer and before the fonts are reduced. It
  // therefore keeps the full font list, and a later load can apply another order mode.
  auto image = loadBpdBytes(std::move(bytes), variant);
  if (image) image->reduceFonts(fontOrderMode);
  return image;
}

}  // namespace ppd
