// The imaging-kit back-end: pages of BMP, JPEG, PNG and TIFF files read
// whole into a bitmap at the open and handed out block by block; pages
// written gathered into a bitmap and saved at their last block.
#include "kit_backend.h"

#include "lines.h"
#include <scribe/paths.h>

#include <plat/file.h>
#include <scribe/memblk.h>

#include <cstring>

namespace scribe {

namespace ik = plat::imagekit;

namespace {

constexpr int kKitThumb = 1;  // the entry's thumbnail block

// The entry's bitmap, kept from its open to its close.  A colour page of a
// TIFF file is decoded only when it is first needed: straight into the
// caller's page image when a block call takes the whole page in the
// bitmap's layout, into the bitmap otherwise.  A page written is gathered
// into it only when its lines come in more than one block or are drawn
// on; `gathering` says it holds the page's lines.
struct KitEntry {
  ik::Bitmap dib;
  uint32_t deferredPage = 0;  // the page still to decode; 0 when none
  bool gathering = false;
};

// A page read from a file: no more than the largest page a device scans,
// unless the store holds it (a page it took in within the wider bound of
// a page's 32-bit fields stays readable) and the caller is not taking the
// document in from outside.  A page written comes from the caller's
// memory and is weighed by that wider bound.
ik::Limits kitReadLimits(const Entry& e) {
  return e.work.storePage && !ik::readingOutsideFiles() ? ik::kStoredPageLimits : ik::kDocumentPageLimits;
}
constexpr ik::Limits kWriteLimits = ik::kStoredPageLimits;

// The bitmap of the last page closed, kept for the next open: a page read,
// changed and written again goes through bitmaps of one size, and memory
// the process has touched already costs far less than fresh memory of a
// page's size.  Only one is kept, of at most 128 MB; the stop frees it.
// With it the bytes of the last file read whole.  The stop may run from
// the library's unloading, after this file's objects are gone: then there
// is nothing to keep or free.
constexpr size_t kSpareLimit = size_t(128) << 20;
struct Spares {
  ik::Bitmap bitmap;
  plat::memory::BlockBytes bytes;
  ~Spares() { gone = true; }
  static inline bool gone = false;
};
Spares theSpares;
Spares* spares() { return Spares::gone ? nullptr : &theSpares; }

// A load through the kept file bytes (bytes of its own once the spares
// are gone); bytes grown past the limit are not kept.
template <class Load>
ik::Status withKeptBytes(Load load) {
  plat::memory::BlockBytes own;
  plat::memory::BlockBytes& bytes = spares() ? spares()->bytes : own;
  const ik::Status s = load(bytes);
  if (bytes.capacity() > kSpareLimit) bytes = plat::memory::BlockBytes();
  return s;
}

// Page `page` of the file `name` into `dib`, read through the kept bytes.
ik::Status kitLoad(const Entry& e, uint32_t page, uint16_t bits, ik::Bitmap& dib) {
  const ik::Status s = withKeptBytes(
      [&](plat::memory::BlockBytes& bytes) { return ik::load(e.work.name, page, bits, dib, kitReadLimits(e), bytes); });
  if (s != ik::Status::Ok) dib.clear();
  return s;
}

KitEntry* kitState(Entry& e, bool make) {
  auto*& p = e.backendData[kFamilyKit];
  if (!p && make) {
    auto* k = new KitEntry;
    if (Spares* spare = spares()) k->dib = std::move(spare->bitmap);
    p = k;
  }
  return static_cast<KitEntry*>(p);
}

void dropKitState(Entry& e) {
  auto* k = static_cast<KitEntry*>(e.backendData[kFamilyKit]);
  Spares* spare = spares();
  if (k && spare && k->dib.capacity() <= kSpareLimit && k->dib.capacity() > spare->bitmap.capacity())
    spare->bitmap = std::move(k->dib);
  delete k;
  e.backendData[kFamilyKit] = nullptr;
}

int8_t kitResultOf(ik::Status s) {
  switch (s) {
    case ik::Status::NoMemory: return FIER_LOWMEMORY;
    case ik::Status::Format: return FIER_FORMAT;
    default: return FIER_FILE;
  }
}

IC_PALETTE kitFixedPalette(const Frame& f, uint32_t type) {
  IC_PALETTE pal{};
  pal.wImgType = static_cast<uint16_t>(type);
  if (f.bind.icGetColorPalette) f.bind.icGetColorPalette(&pal);
  return pal;
}

uint64_t kitLineBytesOf(const Frame& f, uint32_t type, uint32_t width) {
  if (f.bind.icCalculateBytesOf1Line) return f.bind.icCalculateBytesOf1Line(static_cast<uint16_t>(type), width);
  return unpaddedLineBytes(bppOfType(type), width);
}

// The first page of the file as a probe; false when it cannot be examined.
bool kitProbeFile(const std::string& name, uint32_t page, ik::Probe& p) {
  return ik::probe(name, page, p) == ik::Status::Ok && p.pages >= 1;
}

// --- The file questions -------------------------------------------------------

bool kitCheckFormat(Frame&, const std::string& file, uint32_t page, uint8_t& format, uint8_t& compression,
                 uint8_t& quality) {
  ik::Probe p;
  std::string name = nativePath(file);
  if (!kitProbeFile(name, 1, p)) return false;
  if (page > p.pages) page = p.pages;
  if (page > 1 && !kitProbeFile(name, page, p)) return false;
  return kitFormatCodes(p, format, compression, quality);
}

uint32_t kitCountPages(Frame&, const ScribeOpenParam& rec) {
  ik::Probe p;
  return kitProbeFile(nativePath(plat::text::terminatedText(rec.szFileName)), 32767, p) ? p.pages : 0;
}

bool kitPageInfo(Frame& f, ScribeOpenParam& rec) {
  if (rec.dwPgNo < 1 || rec.dwNumPgs < 1 || rec.dwPgNo > rec.dwNumPgs) return false;
  ik::Probe p;
  if (!kitProbeFile(nativePath(plat::text::terminatedText(rec.szFileName)), rec.dwPgNo, p)) return false;
  II_PGIMGINFO& info = rec.PgImgInfo;
  uint16_t bits = kitClampBits(p.page.bits);
  info.dwSize = II_PGIMGINFO_SIZE;
  info.dwBpp = bits;
  info.dwNumHPxl = p.page.width;
  info.dwNumVPxl = p.page.height;
  info.dwXRes = p.page.xDpi;
  info.dwYRes = p.page.yDpi;
  uint32_t type = bits == 1 ? 0 : bits == 4 ? (p.page.grey ? 1 : 4) : bits == 8 ? (p.page.grey ? 2 : 5) : 6;
  info.dwImgType = type;
  info.wNumColors = static_cast<uint16_t>(bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0);
  IC_PALETTE pal = kitFixedPalette(f, type);
  std::memset(info.byPalette, 0, sizeof info.byPalette);
  std::memcpy(info.byPalette, pal.aEntry, 3u * (info.wNumColors > 256 ? 256 : info.wNumColors));
  uint64_t line = kitLineBytesOf(f, type, p.page.width), bytes = line * p.page.height;
  if (bytes > UINT32_MAX) return false;
  info.dwLineBytes = static_cast<uint32_t>(line);
  info.dwNumLines = p.page.height;
  info.dwImgSize = static_cast<uint32_t>(bytes);
  return true;
}

// The bitmap's palette into a page record (red, green, blue).
void kitTakePalette(const ik::Bitmap& dib, II_PGIMGINFO& info) {
  info.wNumColors = static_cast<uint16_t>(dib.paletteEntries());
  for (uint32_t i = 0; i < dib.paletteEntries(); ++i) {
    const uint8_t* q = dib.palette() + 4 * i;
    info.byPalette[3 * i] = q[2];
    info.byPalette[3 * i + 1] = q[1];
    info.byPalette[3 * i + 2] = q[0];
  }
}

// --- Reading ----------------------------------------------------------------------

int8_t kitReadOpen(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  const std::string& name = e.work.name;
  // One look at the file: its page count, and the page asked for (beyond
  // the last page, the last one).
  ik::Probe p;
  if (!kitProbeFile(name, e.work.page ? e.work.page : 1, p)) return FIER_FILE;
  uint8_t format = 0, compression = e.work.compression, quality = 0;
  uint32_t page = e.work.page < p.pages ? e.work.page : p.pages;
  if (page == 0) page = 1;
  if (!kitFormatCodes(p, format, compression, quality)) return FIER_FORMAT;
  // A file opened as one kind that holds another reads on as what it is.
  e.work.format = format;
  e.work.compression = compression;
  KitEntry* k = kitState(e, true);
  if (p.kind == ik::Kind::Tiff && kitClampBits(p.page.bits) == 24) {
    // A page its decoding would refuse is refused before a caller makes
    // room for it.
    if (const ik::Limits limits = kitReadLimits(e); !ik::Bitmap::fits(p.page.width, p.page.height, 24, limits)) {
      dropKitState(e);
      return kitResultOf(ik::refuseTooLarge(p.page.width, p.page.height, 24, limits));
    }
    // The page's head from the probe, as its decoding would give it.
    II_PGIMGINFO& info = e.pgImgInfo;
    info.dwSize = II_PGIMGINFO_SIZE;
    info.dwNumHPxl = p.page.width;
    info.dwNumVPxl = p.page.height;
    info.dwXRes = ik::dpiFromPpm(static_cast<int32_t>(ik::ppmFromDpi(p.page.xDpi)));
    info.dwYRes = ik::dpiFromPpm(static_cast<int32_t>(ik::ppmFromDpi(p.page.yDpi)));
    info.dwBpp = 24;
    info.dwImgType = 6;
    info.wNumColors = 0;
    std::memset(info.byPalette, 0, sizeof info.byPalette);
    uint64_t line = kitLineBytesOf(f, 6, p.page.width);
    if (line * p.page.height > UINT32_MAX) {
      dropKitState(e);
      return FIER_LOWMEMORY;
    }
    info.dwLineBytes = static_cast<uint32_t>(line);
    info.dwNumLines = p.page.height;
    info.dwImgSize = static_cast<uint32_t>(line * p.page.height);
    k->deferredPage = page;
    e.state = kOpenRead;
    return static_cast<int8_t>(entry);
  }
  ik::Status s = kitLoad(e, page, kitClampBits(p.page.bits), k->dib);
  if (s != ik::Status::Ok) {
    dropKitState(e);
    iiGlobalFree(e.blocks[kKitThumb]);
    e.blocks[kKitThumb] = nullptr;
    return kitResultOf(s);
  }
  ik::Bitmap& dib = k->dib;
  II_PGIMGINFO& info = e.pgImgInfo;
  info.dwSize = II_PGIMGINFO_SIZE;
  info.dwNumHPxl = dib.width();
  info.dwNumVPxl = dib.height();
  info.dwXRes = dib.xDpi();
  info.dwYRes = dib.yDpi();
  info.dwBpp = dib.bits();
  std::memset(info.byPalette, 0, sizeof info.byPalette);
  info.dwImgType = kitImageType(dib, kitFixedPalette(f, 3));
  if (info.dwImgType == 0) {
    // A page of two colours is a BW page: it leaves the back-end with 0 as
    // black and 1 as white, as every BW page does, and the BW palette.  The
    // lighter colour first (white on black, or white and a colour): the
    // bits are inverted.  Keeping another pair of colours with the BW type
    // showed the page in those colours where a reader takes the palette
    // and inverted where it takes the type.
    const uint8_t* e0 = dib.palette();
    const auto lightness = [](const uint8_t* bgr) { return 114u * bgr[0] + 587u * bgr[1] + 299u * bgr[2]; };
    if (lightness(e0) > lightness(e0 + 4)) {
      for (uint32_t y = 0; y < dib.height(); ++y) {
        uint8_t* r = dib.row(y);
        for (uint32_t i = 0; i < dib.stride(); ++i) r[i] = static_cast<uint8_t>(~r[i]);
      }
    }
    IC_PALETTE bw = kitFixedPalette(f, 0);
    for (uint32_t i = 0; i < 2; ++i) dib.setPaletteEntry(i, bw.aEntry[i].red, bw.aEntry[i].green, bw.aEntry[i].blue);
  }
  kitTakePalette(dib, info);
  uint64_t line = kitLineBytesOf(f, info.dwImgType, dib.width());
  info.dwLineBytes = static_cast<uint32_t>(line);
  info.dwNumLines = dib.height();
  info.dwImgSize = static_cast<uint32_t>(line * dib.height());
  e.state = kOpenRead;
  return static_cast<int8_t>(entry);
}

LineSide kitDibSide(ik::Bitmap& dib) {
  return {dib.row(0), static_cast<uint64_t>(dib.stride()) * dib.height(), dib.stride(), dib.height(), true};
}

// The entry's bitmap and the caller's page image of a block call, the
// block's lines copied one way or the other; null when either is missing.
II_PGIMGINFO* kitCopyBlock(Entry& e, ScribeAccessParam& param, bool toBitmap, ik::Bitmap*& dib) {
  KitEntry* k = kitState(e, false);
  LineSide caller;
  II_PGIMGINFO* img = k && !k->dib.empty() ? callerPageImage(param, caller) : nullptr;
  if (!img) return nullptr;
  dib = &k->dib;
  LineSide mine = kitDibSide(k->dib);
  uint32_t count = param.dwEndLine - param.dwStartLine + 1;
  bool swap = img->dwImgType == 6 && img->dwChannelOrder != 1;
  if (toBitmap) copyLines(caller, param.dwStartLine, mine, param.dwStartLine, count, swap);
  else copyLines(mine, param.dwStartLine, caller, param.dwStartLine, count, swap);
  return img;
}


// A deferred colour page decoded into the entry's bitmap; false when it
// cannot be.
bool kitDecodeDeferred(Entry& e) {
  KitEntry* k = kitState(e, false);
  if (!k || !k->deferredPage) return k != nullptr;
  const uint32_t page = k->deferredPage;
  k->deferredPage = 0;
  return kitLoad(e, page, 24, k->dib) == ik::Status::Ok;
}

// A deferred colour page decoded straight into the caller's page image of a
// block call that takes the whole page in lines of the bitmap's layout or
// longer (either orientation and channel order): true when it was, with
// the page's head fields set as a read of the bitmap sets them.  False
// when the call does not take it so; `failed` when the decoding failed
// (the page is then not decoded again).
bool kitDecodeIntoCaller(Entry& e, ScribeAccessParam& param, bool& failed) {
  failed = false;
  KitEntry* k = kitState(e, false);
  if (!k || !k->deferredPage) return false;
  const II_PGIMGINFO& page = e.pgImgInfo;
  LineSide caller;
  II_PGIMGINFO* img = callerPageImage(param, caller);
  const uint64_t stride = (uint64_t(page.dwNumHPxl) * 24 + 31) / 32 * 4;
  if (!img || param.dwStartLine != 0 || uint64_t(param.dwEndLine) + 1 != page.dwNumVPxl ||
      caller.lines != page.dwNumVPxl || caller.lineBytes < stride ||
      caller.capacity < uint64_t(caller.lineBytes) * caller.lines)
    return false;
  ik::Rows rows{caller.bits, caller.lineBytes, caller.lines, caller.bottomUp, img->dwChannelOrder != 1};
  uint32_t xDpi = 0, yDpi = 0;
  const ik::Status s = withKeptBytes([&](plat::memory::BlockBytes& bytes) {
    return ik::loadInto(e.work.name, k->deferredPage, rows, kitReadLimits(e), bytes, xDpi, yDpi);
  });
  if (s == ik::Status::Format || s == ik::Status::InvalidArgument) return false;  // nothing written
  if (s != ik::Status::Ok) {
    k->deferredPage = 0;
    failed = true;
    return false;
  }
  // The page stays deferred: a thumbnail made of it later decodes it again.
  // A line's bytes past its pixels, up to the bitmap's line length, are
  // zero, as the bitmap's padding copied would give them.
  const uint64_t pixels = 3ull * page.dwNumHPxl;
  if (stride > pixels)
    for (uint32_t y = 0; y < caller.lines; ++y) std::memset(caller.bits + y * caller.lineBytes + pixels, 0, stride - pixels);
  if (param.byAcsFlg & FIPA_PGIMGEBLK) {
    img->dwBpp = 24;
    img->dwXRes = xDpi;
    img->dwYRes = yDpi;
    img->dwNumHPxl = page.dwNumHPxl;
    img->dwNumVPxl = page.dwNumVPxl;
  }
  return true;
}

bool kitReadBlock(Frame& f, int entry, ScribeAccessParam& param) {
  bool failed = false;
  if (kitDecodeIntoCaller(f.entries[entry], param, failed)) return true;
  if (failed || !kitDecodeDeferred(f.entries[entry])) return false;
  ik::Bitmap* bitmap = nullptr;
  II_PGIMGINFO* img = kitCopyBlock(f.entries[entry], param, false, bitmap);
  if (!img) return false;
  const ik::Bitmap& dib = *bitmap;
  if (param.byAcsFlg & FIPA_PGIMGEBLK) {
    img->dwBpp = dib.bits();
    img->dwXRes = dib.xDpi();
    img->dwYRes = dib.yDpi();
    img->dwNumHPxl = dib.width();
    img->dwNumVPxl = dib.height();
    if (dib.bits() <= 8) kitTakePalette(dib, *img);
  }
  return true;
}

bool kitMakeThumbnail(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  auto* req = static_cast<II_TMBINFO*>(fioGetMemBlkData(&param.Tmb));
  if (!req || fioMemBlkCapacity(&param.Tmb) < II_TMBINFO_SIZE) return false;
  KitEntry* k = kitState(e, false);
  if (!e.blocks[kKitThumb] && k && k->deferredPage && !kitDecodeDeferred(e)) return false;
  if (!e.blocks[kKitThumb] && k && !k->dib.empty()) {
    II_PGIMGINFO head = e.pgImgInfo;
    head.dwChannelOrder = 1;
    head.dwBottomUp = 1;
    head.dwLineBytes = k->dib.stride();
    head.dwNumLines = k->dib.height();
    uint64_t size = static_cast<uint64_t>(k->dib.stride()) * k->dib.height();
    e.blocks[kKitThumb] = makePageThumbnail(f.bind, head, k->dib.row(0), size, *req);
  }
  return e.blocks[kKitThumb] && deliverThumbnail(e.blocks[kKitThumb], param.Tmb);
}

// --- Writing ----------------------------------------------------------------------

// The depth a page written is kept at.
uint16_t kitWriteBits(const II_PGIMGINFO& p) {
  return p.dwBpp == 1 || p.dwBpp == 4 || p.dwBpp == 8 ? static_cast<uint16_t>(p.dwBpp) : 24;
}

// The bitmap the page's blocks are gathered into, made at the first block
// that needs it: a page given whole is coded from the caller's lines.
bool kitGatherInto(const Entry& e, KitEntry& k) {
  if (k.gathering) return true;
  const II_PGIMGINFO& p = e.pgImgInfo;
  if (!k.dib.create(p.dwNumHPxl, p.dwNumVPxl, kitWriteBits(p), p.dwXRes, p.dwYRes, kWriteLimits)) return false;
  k.gathering = true;
  return true;
}

int8_t kitWriteOpen(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  const II_PGIMGINFO& p = e.pgImgInfo;
  if (!ik::Bitmap::fits(p.dwNumHPxl, p.dwNumVPxl, kitWriteBits(p), kWriteLimits)) return FIER_LOWMEMORY;
  KitEntry* k = kitState(e, true);
  k->gathering = false;
  k->deferredPage = 0;
  e.state = kOpenWrite;
  return static_cast<int8_t>(entry);
}

// The page's palette as a bitmap holds it (blue, green, red, 0 for each of
// `entries`): all entries zero (white with `whiteFirst`), then the page's own.
void kitPagePalette(uint8_t* palette, uint32_t entries, const II_PGIMGINFO& page, bool whiteFirst) {
  const uint8_t v = whiteFirst ? 255 : 0;
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t* q = palette + 4 * i;
    q[0] = q[1] = q[2] = v;
    q[3] = 0;
  }
  uint32_t given = page.wNumColors < entries ? page.wNumColors : entries;
  for (uint32_t i = 0; i < given; ++i) {
    uint8_t* q = palette + 4 * i;
    q[0] = page.byPalette[3 * i + 2];
    q[1] = page.byPalette[3 * i + 1];
    q[2] = page.byPalette[3 * i];
  }
}

void kitPutPagePalette(ik::Bitmap& dib, const II_PGIMGINFO& page, bool whiteFirst) {
  kitPagePalette(dib.palette(), dib.paletteEntries(), page, whiteFirst);
}

// True for an 8-bit palette whose first `colours` entries are grey.
bool kitGreyInUse(const uint8_t* palette, uint16_t bits, uint32_t colours) {
  if (bits != 8) return false;
  for (uint32_t i = 0; i < colours && i < 256; ++i) {
    const uint8_t* q = palette + 4 * i;
    if (q[0] != q[1] || q[1] != q[2]) return false;
  }
  return true;
}

uint32_t kitPagesOf(const std::string& name) {
  ik::Probe p;
  return kitProbeFile(name, 32767, p) ? p.pages : 0;
}

// The page of a call that gives it whole, its lines as they stand (no
// annotations drawn on them), as the lines a TIFF save codes from the
// caller's block, read exactly as the bitmap would have been filled from
// them; false for any other call, which the bitmap takes.
bool kitCallerLines(const Entry& e, const ScribeAccessParam& param, const II_PGIMGINFO& img, const LineSide& caller,
                    uint8_t* palette, ik::PageLines& lines) {
  const II_PGIMGINFO& p = e.pgImgInfo;
  const uint16_t bits = kitWriteBits(p);
  if (e.rec.byAnnoMode == 2 || !(param.byAcsFlg & FIPA_PGIMGEBLK)) return false;
  if (param.dwStartLine != 0 || param.dwEndLine + 1 != p.dwNumVPxl || p.dwNumHPxl == 0) return false;
  // Every line lies whole in the block and holds the line's pixels.
  if (caller.lines < p.dwNumVPxl || caller.lineBytes < (uint64_t(p.dwNumHPxl) * bits + 7) / 8) return false;
  const uint64_t rows = caller.bottomUp ? caller.lines : p.dwNumVPxl;
  if (rows * caller.lineBytes > caller.capacity) return false;
  const bool swap = img.dwImgType == 6 && img.dwChannelOrder != 1;
  if (swap && bits != 24) return false;
  if (bits <= 8) kitPagePalette(palette, 1u << bits, img, false);
  lines.width = p.dwNumHPxl;
  lines.height = p.dwNumVPxl;
  lines.bits = bits;
  lines.xDpi = img.dwXRes;
  lines.yDpi = img.dwYRes;
  lines.palette = bits <= 8 ? palette : nullptr;
  const uint64_t first = caller.bottomUp ? caller.lines - 1 : 0;
  lines.top = caller.bits + first * caller.lineBytes;
  lines.step = caller.bottomUp ? -ptrdiff_t(caller.lineBytes) : ptrdiff_t(caller.lineBytes);
  lines.rgb = swap;
  return true;
}

bool kitWriteBlock(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  const char* fn = "fioWritePgImgByLead()";
  KitEntry* k = kitState(e, false);
  LineSide caller;
  II_PGIMGINFO* given = k ? callerPageImage(param, caller) : nullptr;
  if (!given) return false;
  // A one-page file given whole is coded from the caller's lines.
  uint8_t palette[4 * 256];
  ik::PageLines lines;
  if (!k->gathering && kitCallerLines(e, param, *given, caller, palette, lines)) {
    KitSave save = kitSaveFor(e.work.format, e.work.compression, e.work.quality, lines.bits,
                              kitGreyInUse(palette, lines.bits, given->wNumColors));
    const bool newFile = !(save.pages && e.work.count >= 2);
    if (newFile && ik::savesLines(lines, save.options)) {
      if (ik::saveLines(e.work.name, lines, save.options) == ik::Status::Ok) return true;
      f.log(fn, "Save() error.");
      return false;
    }
  }
  if (!kitGatherInto(e, *k)) return false;
  ik::Bitmap* bitmap = nullptr;
  II_PGIMGINFO* img = kitCopyBlock(e, param, true, bitmap);
  if (!img) return false;
  ik::Bitmap& dib = *bitmap;
  if (!(param.byAcsFlg & FIPA_PGIMGEBLK)) return true;
  if (e.rec.byAnnoMode == 2) {
    IC_IMAGE page{static_cast<uint16_t>(img->dwImgType), 1, 1, 0, 0, dib.width(), dib.height(), dib.row(0),
                  dib.stride(), dib.height()};
    IC_PALETTE pal{};
    pal.wImgType = static_cast<uint16_t>(img->dwImgType);
    pal.wColors = img->wNumColors;
    std::memcpy(pal.aEntry, img->byPalette, sizeof pal.aEntry);
    if (!fioDrawAnnoToPgImg(f, entry, page, pal, img->dwXRes, img->dwYRes, param)) return false;
  }
  dib.setResolution(img->dwXRes, img->dwYRes);
  if (dib.bits() <= 8) kitPutPagePalette(dib, *img, false);
  KitSave save = kitSaveFor(e.work.format, e.work.compression, e.work.quality, dib.bits(),
                            kitGreyInUse(dib.palette(), dib.bits(), img->wNumColors));
  const std::string& name = e.work.name;
  uint32_t position = save.pages ? e.work.page : 1, count = save.pages ? e.work.count : 1;
  if (position == 0) position = 1;
  uint32_t have = 0;  // the pages the file held before the padding and the trim
  if (count >= 2) {
    // Pad the document with white pages up to the page's position.
    have = kitPagesOf(name);
    if (have + 1 < position) {
      ik::Bitmap blank;
      if (!blank.create(dib.width(), dib.height(), dib.bits(), dib.xDpi(), dib.yDpi(), kWriteLimits)) return false;
      if (blank.bits() <= 8) kitPutPagePalette(blank, *img, true);
      for (uint32_t y = 0; y < blank.height(); ++y) std::memset(blank.row(y), 0xFF, blank.stride());
      for (uint32_t i = have + 1; i < position; ++i)
        if (ik::save(name, blank, save.options, ik::PageMode::Insert, i) != ik::Status::Ok) return false;
    }
    // Trim it to its announced length.
    for (uint32_t n = kitPagesOf(name); n > count; --n)
      if (ik::deletePage(name, n) != ik::Status::Ok) return false;
  }
  // A one-page file is replaced whole, in one step: a failed save keeps the old file.
  ik::PageMode mode = save.pages && count >= 2 ? ik::PageMode::Replace : ik::PageMode::NewFile;
  // The first page of a document over a file that holds no page to rebuild
  // (another kind of file, an empty one), which the save dialog asked to
  // replace, begins the file anew.
  if (mode == ik::PageMode::Replace && position == 1 && have == 0) mode = ik::PageMode::NewFile;
  ik::Status s = ik::save(name, dib, save.options, mode, position);
  if (s != ik::Status::Ok) {
    f.log(fn, "Save() error.");
    return false;
  }
  return true;
}

// --- Close, delete, life ---------------------------------------------------------

bool kitClose(Frame& f, int entry) {
  dropKitState(f.entries[entry]);
  return true;
}

bool kitDeletePage(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  ik::Probe p;
  if (!kitProbeFile(e.work.name, 32767, p)) return true;
  if (p.pages < 2) plat::file::remove(e.work.name);
  else ik::deletePage(e.work.name, e.work.page ? e.work.page : 1);
  return true;
}

// The kit works when a small page goes through it and back.
bool kitStart(Frame&) {
  ik::Bitmap b;
  if (!b.create(8, 2, 8)) return false;
  b.setGreyPalette();
  std::memset(b.row(0), 0x40, b.stride());
  std::vector<uint8_t> png;
  ik::Bitmap back;
  return ik::encode(b, {ik::Coding::Png, 0, 0}, png) == ik::Status::Ok &&
         ik::loadMemory(png, 1, 8, back) == ik::Status::Ok && back.row(0)[0] == 0x40;
}

bool kitStop(Frame& f) {
  for (Entry& e : f.entries) dropKitState(e);
  if (Spares* spare = spares()) {
    spare->bitmap = ik::Bitmap();
    spare->bytes = plat::memory::BlockBytes();
  }
  return true;
}

}  // namespace

uint16_t kitClampBits(uint32_t bits) {
  if (bits == 1 || bits == 4 || bits == 8 || bits == 24) return static_cast<uint16_t>(bits);
  if (bits < 4) return 4;
  if (bits < 8) return 8;
  return 24;
}

uint32_t kitImageType(const ik::Bitmap& bmp, const IC_PALETTE& rgb8) {
  auto entry = [&](uint32_t i) { return bmp.palette() + 4 * i; };
  auto grey = [&](uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
      if (entry(i)[0] != entry(i)[1] || entry(i)[1] != entry(i)[2]) return false;
    return true;
  };
  switch (bmp.bits()) {
    case 1: return 0;
    case 4: {
      if (grey(16)) return 1;
      for (uint32_t i = 0; i < 8; ++i) {
        const uint8_t* q = entry(i);
        if (q[2] != rgb8.aEntry[i].red || q[1] != rgb8.aEntry[i].green || q[0] != rgb8.aEntry[i].blue) return 4;
      }
      for (uint32_t i = 8; i < 16; ++i) {
        const uint8_t* q = entry(i);
        bool black = q[0] == 0 && q[1] == 0 && q[2] == 0, white = q[0] == 255 && q[1] == 255 && q[2] == 255;
        if (!black && !white) return 4;
      }
      return 3;
    }
    case 8: return grey(256) ? 2 : 5;
    default: return 6;
  }
}

bool kitFormatCodes(const ik::Probe& p, uint8_t& format, uint8_t& compression, uint8_t& quality) {
  uint8_t tiff = p.pages > 1 ? CFILEFRM_TIFFMLTPG : CFILEFRM_TIFF;
  auto set = [&](uint8_t fm, uint8_t c, uint8_t q) {
    format = fm;
    compression = c;
    quality = q;
    return true;
  };
  switch (p.page.coding) {
    case ik::Coding::TiffNone:
    case ik::Coding::TiffLossless: return set(tiff, 0, 0);
    case ik::Coding::TiffCcittRle: return set(tiff, 1, 0);
    case ik::Coding::TiffPackBits: return set(tiff, 2, 0);
    case ik::Coding::TiffT4OneD: return set(tiff, 3, 0);
    case ik::Coding::TiffT4TwoD: return set(tiff, 4, 0);
    case ik::Coding::TiffT6: return set(tiff, 6, 0);
    case ik::Coding::TiffJpeg444: return set(tiff, 7, 2);
    case ik::Coding::TiffJpeg422: return set(tiff, 8, 2);
    case ik::Coding::TiffJpeg411: return set(tiff, 9, 2);
    case ik::Coding::None: return set(CFILEFRM_BMP, 0, 0);
    case ik::Coding::BmpRle: return set(CFILEFRM_BMP, 1, 0);
    case ik::Coding::Jpeg444: return set(CFILEFRM_JPEG, 1, 2);
    case ik::Coding::Jpeg422: return set(CFILEFRM_JPEG, 2, 2);
    case ik::Coding::Jpeg411: return set(CFILEFRM_JPEG, 3, 2);
    case ik::Coding::Png: return set(CFILEFRM_PNG, compression, 0);  // the compression stays as it was
  }
  return false;
}

KitSave kitSaveFor(uint8_t format, uint8_t compression, uint8_t quality, uint16_t bits, bool greyPalette) {
  KitSave s;
  ik::SaveOptions& o = s.options;
  o.bits = bits;
  auto jpeg = [&](ik::Coding c) {
    o.coding = c;
    o.bits = bits == 8 && greyPalette ? 8 : 24;
    o.quality = quality < 2 ? 65 : quality;
  };
  switch (format) {
    case CFILEFRM_BMP: o.coding = (bits == 4 || bits == 8) && compression == 1 ? ik::Coding::BmpRle : ik::Coding::None; break;
    case CFILEFRM_TIFF:
    case CFILEFRM_TIFFMLTPG:
      o.coding = ik::Coding::TiffNone;
      s.pages = format == CFILEFRM_TIFFMLTPG;
      if (bits == 1 && compression == 1) o.coding = ik::Coding::TiffCcittRle;
      if (bits == 1 && compression == 3) o.coding = ik::Coding::TiffT4OneD;
      if (bits == 1 && compression == 4) o.coding = ik::Coding::TiffT4TwoD;
      if (bits == 1 && compression == 6) o.coding = ik::Coding::TiffT6;
      if (compression == 2) o.coding = ik::Coding::TiffPackBits;
      if (compression == 7 || compression == 11) jpeg(ik::Coding::TiffJpeg444);
      if (compression == 8 || compression == 12) jpeg(ik::Coding::TiffJpeg422);
      if (compression == 9 || compression == 13) jpeg(ik::Coding::TiffJpeg411);
      break;
    case CFILEFRM_FxPages:
    case CFILEFRM_FxPagesMLTPG:
      o.coding = ik::Coding::TiffNone;
      s.pages = format == CFILEFRM_FxPagesMLTPG;
      if (bits == 1 && (compression & 3) == 0) o.coding = ik::Coding::TiffT4OneD;
      if (bits == 1 && (compression & 3) == 1) o.coding = ik::Coding::TiffT4TwoD;
      if (bits == 1 && (compression & 3) == 2) o.coding = ik::Coding::TiffT6;
      break;
    case CFILEFRM_JPEG:
      // Every compression code gives a JPEG file: 4:4:4 unless another class is asked for.
      if (compression == 2 || compression == 6) jpeg(ik::Coding::Jpeg422);
      else if (compression == 3 || compression == 7) jpeg(ik::Coding::Jpeg411);
      else jpeg(ik::Coding::Jpeg444);
      break;
    default: o.coding = ik::Coding::Png; break;
  }
  return s;
}

const Backend& kitBackend() {
  static const Backend b = [] {
    Backend k;
    k.name = "imaging kit";
    k.start = kitStart;
    k.stop = kitStop;
    k.readOpen = kitReadOpen;
    k.writeOpen = kitWriteOpen;
    k.readBlock = kitReadBlock;
    k.writeBlock = kitWriteBlock;
    k.makeThumbnail = kitMakeThumbnail;
    k.close = kitClose;
    k.deletePage = kitDeletePage;
    k.checkFormat = kitCheckFormat;
    k.countPages = kitCountPages;
    k.pageInfo = kitPageInfo;
    return k;
  }();
  return b;
}

}  // namespace scribe
