// The TIFF back-end's operations: opens, blocks, thumbnails, closes and the
// file questions, with the hand-over to the imaging kit for every page it
// does not serve itself.
#include "tiff_backend.h"
#include "building_file.h"
#include "tiff_state.h"

#include "backend.h"
#include "kit_backend.h"
#include "lines.h"
#include <scribe/paths.h>

#include <plat/file.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>

#include <algorithm>
#include <cstring>

namespace scribe {

namespace {

namespace fs = plat::file;
using tiffio::currentFaxCompression;
using tiffio::decodePage;

constexpr int kTiffPageBuffer = 0;  // the slot the Original back-end's block reads and thumbnails use

// What the back-end keeps per entry; it outlives the entry's close while a
// whole document is being written.
struct TiffEntry {
  bool kitServed = false;
  // The page being written: its handle, and the file it builds beside the
  // target, which replaces the target at the close.
  TIFHANDLE* write = nullptr;
  tiffio::BuildingFile building;
  std::string target;
  uint16_t kind = TIF_KIND_FX;
  uint8_t coding = 0;
  // Page by page into an existing multi-page file: the old pages are copied
  // from the target itself, which stays untouched until the close.
  bool rebuild = false;
  uint32_t oldCount = 0;
  bool pageWritten = false;  // the page's last block was coded and written
  // A whole document: one handle across the pages' opens and closes.
  bool whole = false;
  TIFHANDLE* wholeHandle = nullptr;
  std::string wholeTarget;
  tiffio::BuildingFile wholeBuilding;
};

TiffEntry& tiffState(Entry& e) {
  auto*& p = e.backendData[kFamilyTiff];
  if (!p) p = new TiffEntry;
  return *static_cast<TiffEntry*>(p);
}

const Backend& kit() { return kitBackend(); }

// --- The TIFF library ------------------------------------------------------------

// A reading handle, closed with the object.
class ReadHandle {
 public:
  ReadHandle(const ScribeBindings& b, const std::string& name) : b_(b) {
    uint16_t rc = TIF_OK;
    h_ = b.TIFOpen(name.c_str(), TIF_MODE_READ, 0, 0, &rc);
    if (h_ && rc != TIF_OK) close();
  }
  ~ReadHandle() { close(); }
  ReadHandle(const ReadHandle&) = delete;
  ReadHandle& operator=(const ReadHandle&) = delete;
  TIFHANDLE* get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void close() {
    if (h_) b_.TIFClose(h_, nullptr, nullptr);
    h_ = nullptr;
  }

 private:
  const ScribeBindings& b_;
  TIFHANDLE* h_ = nullptr;
};

uint32_t tiffPageCount(const ScribeBindings& b, TIFHANDLE* h) {
  uint16_t n = 0;
  return h && b.TIFGetTotalPage(h, &n) == TIF_OK ? n : 0;
}

uint32_t tiffPageCount(const ScribeBindings& b, const std::string& name) {
  if (!b.TIFOpen) return 0;
  ReadHandle h(b, name);
  return tiffPageCount(b, h.get());
}

uint16_t faxPageCompression(const ScribeBindings& b, TIFHANDLE* h, uint32_t page, bool checkDepth) {
  if (b.TIFPageSeek(h, page - 1) != TIF_OK) return 0;
  return currentFaxCompression(b, h, checkDepth);
}

// A page of a walked file (one FxPages' page table cannot describe) is read
// here only where the imaging kit, which read such files before, would
// report it as this back-end does: as TIFF (the kit knows no TIFF-FX), MH,
// MR or MMR, without both resolution tags (the kit's 72 x 72 dpi), and
// WhiteIsZero, BlackIsZero or neither.
// The kit must also count the file's pages as the walk does: a page its
// reader refuses ends its count, and leaves the file to it.
bool walkedPageServed(Frame& f, const std::string& name, const tiffio::HandlePages& pages, const TIFPAGEATTR& a,
                      bool fx, uint16_t compression) {
  if (fx || (compression != 3 && compression != 4) || pages.resolutionGiven() ||
      (a.photometric != 0 && a.photometric != 1 && a.photometric != 255) || !kit().countPages)
    return false;
  ScribeOpenParam file{};
  plat::text::putTerminated(file.szFileName, name);
  return kit().countPages(f, file) == pages.count();
}

// The working compression of a page: a TIFF compression code, or the
// coding field of a TIFF-FX option byte.
uint8_t compressionCode(uint16_t compression, uint32_t t4, bool fx) {
  switch (compression) {
    case 3: return (t4 & 1) ? (fx ? 1 : 4) : (fx ? 0 : 3);
    case 4: return fx ? 2 : 6;
    default: return fx ? 3 : 15;
  }
}

uint32_t t4OptionsOf(const ScribeBindings& b, TIFHANDLE* h) {
  uint32_t t4 = 0;
  if (b.TIFGetField(h, 292, &t4) != TIF_OK) t4 = 0;
  return t4;
}

bool isFx(uint8_t format) { return format == CFILEFRM_FxPages || format == CFILEFRM_FxPagesMLTPG; }
bool isMulti(uint8_t format) { return format == CFILEFRM_TIFFMLTPG || format == CFILEFRM_FxPagesMLTPG; }

// --- Reading ---------------------------------------------------------------------

int8_t tiffReadOpen(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  const ScribeBindings& b = f.bind;
  TiffEntry& st = tiffState(e);
  st.kitServed = false;
  void* buffer = nullptr;
  bool walked = false;
  bool served = [&] {
    if (!b.TIFOpen) return false;
    ReadHandle h(b, e.work.name);
    tiffio::HandlePages pages(b, h.get(), e.work.name);
    uint32_t count = pages.count();
    if (count == 0) return false;
    e.work.count = count;
    uint32_t page = std::clamp<uint32_t>(e.work.page, 1, count);
    if (!pages.walkServes(page)) return false;
    TIFPAGEATTR a{};
    if (!pages.seek(page, a)) return false;
    uint16_t compression = currentFaxCompression(b, h.get(), true);
    if (!compression) return false;
    bool fx = isFx(e.work.format);
    if (pages.walked() && !walkedPageServed(f, e.work.name, pages, a, fx, compression)) return false;
    uint8_t format = fx ? (count == 1 ? CFILEFRM_FxPages : CFILEFRM_FxPagesMLTPG)
                        : (count == 1 ? CFILEFRM_TIFF : CFILEFRM_TIFFMLTPG);
    uint8_t code = compressionCode(compression, compression == 3 ? t4OptionsOf(b, h.get()) : 0, fx);
    // A walked page is decoded strictly: any doubt leaves it to the kit.
    if (tiffio::decodeCurrentPage(b, h.get(), a, pages.walked(), buffer) != 0 || !buffer) return false;
    e.work.format = format;
    e.work.compression = code;
    e.work.page = page;
    walked = pages.walked();
    return true;
  }();
  if (!served) {
    iiGlobalFree(buffer);
    st.kitServed = true;
    return kit().readOpen ? kit().readOpen(f, entry) : FIER_NOTSUPPORT;
  }
  iiGlobalFree(e.blocks[kTiffPageBuffer]);
  e.blocks[kTiffPageBuffer] = buffer;
  const II_PGIMGINFO* h = pageBufferHead(buffer);
  II_PGIMGINFO& p = e.pgImgInfo;
  p.dwSize = II_PGIMGINFO_SIZE;
  copyPageHeadFields(p, *h);
  p.dwLineBytes = h->dwLineBytes;
  // A walked page keeps the kit's unpadded lines, which its readers got
  // before; the block reads copy across the two line lengths.
  if (walked)
    p.dwLineBytes = b.icCalculateBytesOf1Line ? b.icCalculateBytesOf1Line(0, h->dwNumHPxl) : (h->dwNumHPxl + 7) / 8;
  p.dwNumLines = h->dwNumLines;
  p.dwImgSize = uint32_t(uint64_t(p.dwLineBytes) * p.dwNumLines);
  e.state = kOpenRead;
  return static_cast<int8_t>(entry);
}

bool tiffReadBlock(Frame& f, int entry, ScribeAccessParam& param) {
  // A page decoded here is read as an inline Original page is.
  if (!f.entries[entry].blocks[kTiffPageBuffer]) return kit().readBlock && kit().readBlock(f, entry, param);
  return originalBackend().readBlock(f, entry, param);
}

bool tiffMakeThumbnail(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  if (e.blocks[kTiffPageBuffer] && originalBackend().makeThumbnail(f, entry, param)) return true;
  return kit().makeThumbnail && kit().makeThumbnail(f, entry, param);
}

bool tiffPageInfo(Frame& f, ScribeOpenParam& rec) {
  const ScribeBindings& b = f.bind;
  uint32_t n = rec.dwPgNo, total = rec.dwNumPgs;
  if (n == 0 || total == 0 || total < n) return false;
  std::string name = nativePath(plat::text::terminatedText(rec.szFileName));
  bool ok = [&] {
    if (!b.TIFOpen) return false;
    ReadHandle h(b, name);
    TIFPAGEATTR a{};
    if (tiffPageCount(b, h.get()) < n || !faxPageCompression(b, h.get(), n, true) || b.TIFGetPageAttr(h.get(), n - 1, &a) != TIF_OK)
      return false;
    II_PGIMGINFO& r = rec.PgImgInfo;
    r.dwSize = II_PGIMGINFO_SIZE;
    r.dwImgType = 0;
    r.dwBpp = 1;
    r.dwXRes = a.xResolution ? a.xResolution : 72;
    r.dwYRes = a.yResolution ? a.yResolution : 72;
    r.dwNumHPxl = a.width;
    r.dwNumVPxl = a.length;
    r.wNumColors = 2;
    std::memset(r.byPalette, 0, sizeof r.byPalette);
    // The file's own sense of the bits: WhiteIsZero (or not given, as fax
    // pages are) white first.
    bool whiteFirst = a.photometric == 0 || a.photometric == 255;
    std::memset(r.byPalette + (whiteFirst ? 0 : 3), 255, 3);
    r.dwLineBytes = b.icCalculateBytesOf1Line ? b.icCalculateBytesOf1Line(0, a.width) : (a.width + 7) / 8;
    r.dwNumLines = a.length;
    r.dwImgSize = uint32_t(uint64_t(r.dwLineBytes) * r.dwNumLines);
    return true;
  }();
  return ok || (kit().pageInfo && kit().pageInfo(f, rec));
}

uint32_t tiffCountPages(Frame& f, const ScribeOpenParam& rec) {
  return tiffPageCount(f.bind, nativePath(plat::text::terminatedText(rec.szFileName)));
}

bool tiffCheckFormat(Frame& f, const std::string& file, uint32_t page, uint8_t& format, uint8_t& compression,
                     uint8_t& quality) {
  const ScribeBindings& b = f.bind;
  std::string name = nativePath(file);
  if (!b.TIFOpen) return false;
  ReadHandle h(b, name);
  uint32_t count = tiffPageCount(b, h.get());
  if (count == 0) return false;
  uint16_t c = faxPageCompression(b, h.get(), std::clamp<uint32_t>(page, 1, count), false);
  if (!c) return false;
  bool fx = fioGetFileFormat(f, file) == CFILEFRM_FxPages;
  format = fx ? CFILEFRM_FxPages : CFILEFRM_TIFF;
  compression = compressionCode(c, c == 3 ? t4OptionsOf(b, h.get()) : 0, fx);
  quality = 0;
  return true;
}

// --- Writing ---------------------------------------------------------------------

std::string softwareText(const Frame& f) { return f.config.manufacturer + " " + f.config.name; }

// A new file beside `target` for the TIFF library to write into `file`;
// false when none can be made.
bool fileBeside(const Frame& f, const std::string& target, tiffio::BuildingFile& file) {
  return file.create(fioGetFolderPart(target), "~" + f.config.format(kSecTiff).extension);
}

TIFHANDLE* openWriting(const ScribeBindings& b, const std::string& name, uint16_t kind) {
  uint16_t rc = TIF_OK;
  TIFHANDLE* h = b.TIFOpen(name.c_str(), TIF_MODE_WRITE, kind, TIF_LITTLE_ENDIAN, &rc);
  if (h && rc != TIF_OK) {
    b.TIFClose(h, nullptr, nullptr);
    h = nullptr;
  }
  return h;
}

uint8_t codingOf(const Entry& e) {
  if (isFx(e.work.format)) return e.work.compression & 3;
  switch (e.work.compression) {
    case 4: return 1;
    case 6: return 2;
    case 15: return 3;
    default: return 0;
  }
}

uint16_t writeKindOf(const Entry& e) { return codingOf(e) == 3 ? TIF_KIND_FX_JBIG : TIF_KIND_FX; }

void forgetWhole(const ScribeBindings& b, Entry& e, TiffEntry& st) {
  if (st.wholeHandle) b.TIFClose(st.wholeHandle, nullptr, nullptr);
  st.wholeBuilding.drop();
  st.wholeHandle = nullptr;
  st.whole = false;
  st.wholeTarget.clear();
  e.multiPageName.clear();
}

// Ends the page being written without keeping it: the target stays as it was.
void abandonPage(const ScribeBindings& b, Entry& e, TiffEntry& st) {
  if (st.write) b.TIFClose(st.write, nullptr, nullptr);
  st.building.drop();
  st.write = nullptr;
  st.rebuild = false;
  if (st.whole) forgetWhole(b, e, st);
}

bool tiffPrepareMultiPage(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  const ScribeBindings& b = f.bind;
  uint8_t format = e.rec.byPgFileForm;
  uint8_t c = e.rec.byCmpForm;
  bool fits = (format == CFILEFRM_TIFFMLTPG && (c == 3 || c == 4 || c == 6 || c == 15)) ||
              format == CFILEFRM_FxPagesMLTPG;
  if (!fits || e.rec.dwPgNo != 0 || e.rec.dwNumPgs < 2 || !b.TIFOpen) return false;
  TiffEntry& st = tiffState(e);
  forgetWhole(b, e, st);
  // The same document begun again: an unfinished start of it (left after
  // some pages, its entry still bound to the name) goes with the file
  // built for it, so that the pages that follow find the new start.
  const std::string name(plat::text::terminatedText(e.rec.szFileName));
  for (Entry& other : f.entries) {
    auto* o = static_cast<TiffEntry*>(other.backendData[kFamilyTiff]);
    if (&other != &e && o && other.state == kFree && other.multiPageName == name) forgetWhole(b, other, *o);
  }
  e.work.format = format;
  e.work.compression = c;
  st.wholeTarget = nativePath(name);
  // The document is built beside its target, which it replaces once the
  // last page is in: until then an existing file stays as it was.
  if (!fileBeside(f, st.wholeTarget, st.wholeBuilding)) return false;
  st.kind = writeKindOf(e);
  st.wholeHandle = openWriting(b, st.wholeBuilding.path(), st.kind);
  if (!st.wholeHandle) {
    forgetWhole(b, e, st);
    return false;
  }
  st.whole = true;
  e.multiPageName = std::string(plat::text::terminatedText(e.rec.szFileName));
  return true;
}

bool copyOldPage(Frame& f, Entry& e, TiffEntry& st, uint32_t page) {
  const ScribeBindings& b = f.bind;
  ReadHandle h(b, st.target);
  if (!h || !faxPageCompression(b, h.get(), page, true)) return false;
  void* buffer = nullptr;
  if (decodePage(b, h.get(), page, buffer) != 0 || !buffer) return false;
  // Decoded black first: the coder takes bit 1 as black.
  tiffio::invertLines(buffer);
  bool ok = tiffio::encodePage(b, st.write, st.coding, softwareText(f), buffer) == 0;
  iiGlobalFree(buffer);
  (void)e;
  return ok;
}

// False when the file cannot be written here; `refused` then says that no
// one can write the page (it would leave a gap in an existing document).
bool openForWrite(Frame& f, int entry, bool& refused) {
  Entry& e = f.entries[entry];
  const ScribeBindings& b = f.bind;
  TiffEntry& st = tiffState(e);
  st.kind = writeKindOf(e);
  st.coding = codingOf(e);
  st.rebuild = false;
  st.pageWritten = false;
  if (isMulti(e.work.format) && st.whole && st.wholeHandle) {
    st.kind = writeKindOf(e);
    return true;
  }
  st.target = e.work.name;
  uint32_t oldCount = 0;
  if (isMulti(e.work.format) && fs::File().openRead(st.target) == fs::Status::Ok) {
    oldCount = tiffPageCount(b, st.target);
    // Page n replaces old page n, or follows the last one.
    if (oldCount == 0) return false;
    if (e.rec.dwPgNo > oldCount + 1) {
      refused = true;
      return false;
    }
  }
  if (!fileBeside(f, st.target, st.building)) return false;
  st.write = openWriting(b, st.building.path(), st.kind);
  if (!st.write) {
    st.building.drop();
    return false;
  }
  if (oldCount) {
    for (uint32_t p = 1; p < e.rec.dwPgNo; ++p) {
      if (!copyOldPage(f, e, st, p)) {
        abandonPage(b, e, st);
        return false;
      }
    }
    st.rebuild = true;
    st.oldCount = oldCount;
  }
  return true;
}

int8_t tiffWriteOpen(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  const II_PGIMGINFO& p = e.pgImgInfo;
  TiffEntry& st = tiffState(e);
  st.kitServed = false;
  uint8_t c = e.work.compression;
  bool ours = p.dwImgType == 0 && f.bind.TIFOpen;
  if (e.work.format == CFILEFRM_TIFF || e.work.format == CFILEFRM_TIFFMLTPG) {
    ours = ours && (c == 3 || c == 4 || c == 6 || c == 15) &&
           tiffio::codecLimits(p.dwNumHPxl, p.dwNumVPxl, uint32_t(unpaddedLineBytes(1, p.dwNumHPxl)));
  } else if (isFx(e.work.format)) {
    tiffio::FxPaper paper;
    ours = ours && tiffio::fxPaperOf(c, paper) && p.dwNumHPxl && p.dwNumVPxl;
  } else {
    ours = false;
  }
  bool refused = false;
  bool opened = ours && openForWrite(f, entry, refused);
  if (refused) return FIER_PARAMETER;
  if (!opened) {
    st.kitServed = true;
    return kit().writeOpen ? kit().writeOpen(f, entry) : FIER_NOTSUPPORT;
  }
  uint64_t line = unpaddedLineBytes(1, p.dwNumHPxl);
  void* buffer = line * p.dwNumVPxl <= UINT32_MAX ? tiffio::newPageBuffer(uint32_t(line), p.dwNumVPxl) : nullptr;
  if (!buffer) {
    abandonPage(f.bind, e, st);
    return FIER_LOWMEMORY;
  }
  copyPageHeadFields(*pageBufferHead(buffer), p);
  iiGlobalFree(e.blocks[kTiffPageBuffer]);
  e.blocks[kTiffPageBuffer] = buffer;
  e.state = kOpenWrite;
  return static_cast<int8_t>(entry);
}

// Centres the page on the option byte's paper at its fax resolution, as
// large as the paper allows.  False when it cannot be made.
bool makeFaxStandardPage(Frame& f, Entry& e) {
  void* src = e.blocks[kTiffPageBuffer];
  II_PGIMGINFO* s = pageBufferHead(src);
  tiffio::FxPaper paper;
  if (!tiffio::fxPaperOf(e.work.compression, paper) || !f.bind.icResolutionConvert) return false;
  uint32_t W = paper.width, L = paper.length, x = paper.xRes, y = paper.yRes;
  double xs = s->dwXRes ? s->dwXRes : 72, ys = s->dwYRes ? s->dwYRes : 72;
  auto round = [](double v) { return v + 0.5 > 0 ? uint64_t(v + 0.5) : 0; };
  double w1 = double(round(s->dwNumHPxl * x / xs)), h1 = double(round(s->dwNumVPxl * x / ys));
  double L1 = double(round(double(L) * x / y));
  if (w1 <= 0 || h1 <= 0) return false;
  uint64_t w2, h2;
  if (W / w1 <= L1 / h1) {
    w2 = W;
    h2 = round(h1 * W / w1);
  } else {
    w2 = round(w1 * L1 / h1);
    h2 = uint64_t(L1);
  }
  uint64_t h3 = round(double(h2) * y / x);
  w2 = std::min<uint64_t>(w2, W);
  h3 = std::min<uint64_t>(h3, L);
  if (w2 == 0 || h3 == 0) return false;
  void* dst = tiffio::newPageBuffer(W / 8, L);
  if (!dst) return false;
  II_PGIMGINFO* d = pageBufferHead(dst);
  d->dwImgType = 0;
  d->dwBpp = 1;
  d->dwXRes = x;
  d->dwYRes = y;
  d->dwNumHPxl = W;
  d->dwNumVPxl = L;
  tiffio::blackWhitePalette(*d);
  IC_MEMINFO from{0, 0, 0, 0, 0, s->dwNumHPxl, s->dwNumVPxl, pageBufferBits(src), s->dwLineBytes, s->dwNumLines};
  IC_MEMINFO to{0,        0, 0, uint32_t((W - w2) / 2), uint32_t((L - h3) / 2), uint32_t(w2), uint32_t(h3),
                pageBufferBits(dst), d->dwLineBytes, d->dwNumLines};
  if (f.bind.icResolutionConvert(2, &from, &to, nullptr) != 0) {
    iiGlobalFree(dst);
    return false;
  }
  iiGlobalFree(src);
  e.blocks[kTiffPageBuffer] = dst;
  return true;
}

bool writeWholePage(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  TiffEntry& st = tiffState(e);
  void* buffer = e.blocks[kTiffPageBuffer];
  II_PGIMGINFO* h = pageBufferHead(buffer);
  auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&param.PgImg));
  copyPageHeadFields(*h, *img);
  if (e.rec.byAnnoMode == 2) {
    IC_IMAGE page{0, 0, 0, 0, 0, h->dwNumHPxl, h->dwNumVPxl, pageBufferBits(buffer), h->dwLineBytes, h->dwNumLines};
    IC_PALETTE pal{};
    pal.wImgType = 0;
    pal.wColors = h->wNumColors;
    std::memcpy(pal.aEntry, h->byPalette, sizeof pal.aEntry);
    if (!fioDrawAnnoToPgImg(f, entry, page, pal, h->dwXRes, h->dwYRes, param)) return false;
  }
  // The coder and the file take bit 1 as black.
  if (h->wNumColors >= 1 && h->byPalette[0] == 0 && h->byPalette[1] == 0 && h->byPalette[2] == 0)
    tiffio::invertLines(buffer);
  if (isFx(e.work.format) && !makeFaxStandardPage(f, e)) return false;
  TIFHANDLE* t = st.whole ? st.wholeHandle : st.write;
  return t && tiffio::encodePage(f.bind, t, st.coding, softwareText(f), e.blocks[kTiffPageBuffer]) == 0;
}

bool tiffWriteBlock(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  void* buffer = e.blocks[kTiffPageBuffer];
  if (!buffer) return kit().writeBlock && kit().writeBlock(f, entry, param);
  LineSide caller;
  II_PGIMGINFO* img = callerPageImage(param, caller);
  if (!img || img->dwImgType != 0) return false;
  copyLines(caller, param.dwStartLine, pageBufferSide(buffer), e.firstLine, param.dwEndLine - param.dwStartLine + 1,
            false);
  if (!(param.byAcsFlg & FIPA_PGIMGEBLK)) return true;
  if (writeWholePage(f, entry, param)) {
    tiffState(e).pageWritten = true;
    return true;
  }
  abandonPage(f.bind, e, tiffState(e));
  return false;
}

// Finishes the file built for the entry's page and moves it over the target.
bool finishPage(Frame& f, Entry& e, TiffEntry& st) {
  const ScribeBindings& b = f.bind;
  // A page opened and closed without its last block changes nothing.
  bool ok = st.pageWritten;
  if (ok && st.rebuild) {
    uint32_t last = std::min(e.work.count, st.oldCount);
    for (uint32_t p = e.rec.dwPgNo + 1; p <= last && ok; ++p) ok = copyOldPage(f, e, st, p);
  }
  uint16_t pages = 0;
  ok = b.TIFClose(st.write, nullptr, &pages) == TIF_OK && ok && pages > 0;
  st.pageWritten = false;
  st.write = nullptr;
  ok = ok && st.building.replace(st.target);
  st.building.drop();
  st.rebuild = false;
  return ok;
}

bool finishWhole(Frame& f, Entry& e, TiffEntry& st) {
  uint16_t pages = 0;
  bool ok = f.bind.TIFClose(st.wholeHandle, nullptr, &pages) == TIF_OK && pages == e.rec.dwNumPgs;
  st.wholeHandle = nullptr;
  ok = ok && st.wholeBuilding.replace(st.wholeTarget);
  forgetWhole(f.bind, e, st);
  return ok;
}

bool tiffClose(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  auto* st = static_cast<TiffEntry*>(e.backendData[kFamilyTiff]);
  if (!st || st->kitServed) return true;
  if (e.state != kOpenWrite || e.rec.dwPgNo == 0) return true;
  bool ok = true;
  if (st->write) ok = finishPage(f, e, *st);
  if (st->whole && e.rec.dwPgNo == e.rec.dwNumPgs) ok = finishWhole(f, e, *st) && ok;
  return ok;
}

bool tiffStart(Frame&) { return true; }

// The library's end: a whole document left unfinished is dropped, and its
// target stays as it was.
bool tiffStop(Frame& f) {
  for (auto& e : f.entries) {
    auto* st = static_cast<TiffEntry*>(e.backendData[kFamilyTiff]);
    if (!st) continue;
    abandonPage(f.bind, e, *st);
    forgetWhole(f.bind, e, *st);
    delete st;
    e.backendData[kFamilyTiff] = nullptr;
  }
  return true;
}

}  // namespace

const Backend& tiffBackend() {
  static const Backend b = [] {
    Backend t;
    t.name = "TIFF";
    t.start = tiffStart;
    t.stop = tiffStop;
    t.readOpen = tiffReadOpen;
    t.writeOpen = tiffWriteOpen;
    t.readBlock = tiffReadBlock;
    t.writeBlock = tiffWriteBlock;
    t.makeThumbnail = tiffMakeThumbnail;
    t.close = tiffClose;
    t.checkFormat = tiffCheckFormat;
    t.countPages = tiffCountPages;
    t.pageInfo = tiffPageInfo;
    t.prepareMultiPage = tiffPrepareMultiPage;
    return t;
  }();
  return b;
}

}  // namespace scribe
