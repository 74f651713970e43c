// Page memory blocks and their loaders.
#include "document/pgmem.h"

#include <plat/export.h>
#include <plat/file.h>
#include <plat/path.h>
#include <scribe/memblk.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "bridges/flib5.h"
#include "base/gen.h"
#include "bitmaps/img_type_colours.h"

namespace zel::pgmem {
namespace {

namespace pf = plat::file;

pf::File* fileOf(const II_MEMBLK& b) { return static_cast<pf::File*>(b.hFile); }
pf::Mapping* mappingOf(const II_MEMBLK& b) { return static_cast<pf::Mapping*>(b.hMapping); }

int32_t thumbBoxWidth = 120;
int32_t thumbBoxHeight = 120;

// The image bytes of a block of this shape, or 0 when no block holds it.
uint64_t imageBytesOf(const Layout& l, bool thumb) {
  int32_t bits = bitsOfType(l.imgType);
  if (!bits || l.width <= 0 || l.height <= 0 || uint32_t(l.width) > kMostSide || uint32_t(l.height) > kMostSide)
    return 0;
  if (!thumb && (l.xres <= 0 || l.yres <= 0 || l.xres > 65535 || l.yres > 65535)) return 0;
  uint64_t bytes = gen::rowBytes(bits, l.width) * uint64_t(l.height);
  return bytes <= kMostImageBytes ? bytes : 0;
}

// How many InMemoryBlocks this thread holds.
thread_local int inMemoryDepth = 0;

// Gives the descriptor `size` zeroed bytes in the form asked for.

int32_t allocate(II_MEMBLK& out, uint64_t size, bool fileBacked, const std::string& path) {
  std::memset(&out, 0, sizeof out);
  out.dwSize = II_MEMBLK_SIZE;
  if (!fileBacked || (inMemoryDepth > 0 && path.empty())) {
    void* block = iiGlobalAlloc(size);
    if (!block) return ZEL_FLIB_NO_MEMORY;
    out.dwKind = II_MEMBLK_GLOBAL;
    out.hGlobal = out.lpData = block;
    return 0;
  }
  auto file = std::make_unique<pf::File>();
  std::string made = path;
  if (made.empty()) {
    std::string folder = gen::userTempFolder();
    if (folder.empty() || pf::createTemp(folder, "~Ze", made, *file, 0600) != pf::Status::Ok) return ZEL_FLIB_NO_MEMORY;
  } else if (file->open(made, pf::kReadWrite, pf::kShareAll, pf::Create::Always, 0600) != pf::Status::Ok) {
    return ZEL_FLIB_NO_MEMORY;
  }
  auto mapping = std::make_unique<pf::Mapping>();
  if (made.size() >= II_PATH_SIZE || file->resize(size) != pf::Status::Ok || mapping->map(*file, true) != pf::Status::Ok ||
      mapping->size() < size) {
    file->close();
    pf::remove(made);
    return ZEL_FLIB_NO_MEMORY;
  }
  out.dwKind = II_MEMBLK_FILE;
  out.lpData = mapping->data();
  out.hFile = file.release();
  out.hMapping = mapping.release();
  setPath(out, made);
  return 0;
}

// Colour entries of the type: from the caller's table or the standard one.
int32_t paletteOf(const Layout& l, uint32_t& count, RGBQUAD (&table)[256]) {
  std::memset(table, 0, sizeof table);
  int32_t bits = 0;
  if (int32_t r = imgTypeColours(l.imgType, bits, count, table)) {
    if (!l.colors) return r;
    count = bitsOfType(l.imgType) < 16 ? 1u << bitsOfType(l.imgType) : 0;
  }
  if (l.colors) std::copy(l.colors, l.colors + count, table);
  return 0;
}

void putPalette(uint16_t& numColors, uint8_t* palette, uint32_t count, const RGBQUAD* table) {
  numColors = uint16_t(count);
  std::memset(palette, 0, 768);
  for (uint32_t i = 0; i < count && i < 256; ++i) {
    palette[i * 3] = table[i].rgbRed;
    palette[i * 3 + 1] = table[i].rgbGreen;
    palette[i * 3 + 2] = table[i].rgbBlue;
  }
}

void tableFrom(const uint8_t* palette, RGBQUAD (&table)[256]) {
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], 0};
}

// The head fields both records share, from lines on.
template <class Head>
void putLayout(Head& h, const Layout& l, uint64_t imageBytes) {
  h.dwImgType = uint32_t(l.imgType);
  h.dwBpp = uint32_t(bitsOfType(l.imgType));
  h.dwNumHPxl = uint32_t(l.width);
  h.dwNumVPxl = uint32_t(l.height);
  h.dwChannelOrder = l.rgbOrder ? 0 : 1;
  h.dwBottomUp = l.topDown ? 0 : 1;
  h.dwImgSize = uint32_t(imageBytes);
  h.dwLineBytes = uint32_t(gen::rowBytes(int32_t(h.dwBpp), l.width));
  h.dwNumLines = uint32_t(l.height);
}

template <class Head>
int32_t create(II_MEMBLK& out, const Layout& l, const void* bits, uint64_t bitsSize, bool fileBacked,
               const std::string& path, uint32_t extra, uint32_t bitsAt) {
  std::memset(&out, 0, sizeof out);
  const bool thumb = std::is_same_v<Head, II_TMBINFO>;
  uint64_t imageBytes = imageBytesOf(l, thumb);
  if (!imageBytes) return ZEL_FLIB_BAD_PAGE;
  uint32_t count = 0;
  RGBQUAD table[256];
  if (int32_t r = paletteOf(l, count, table)) return r;
  if (int32_t r = allocate(out, imageBytes + extra, fileBacked, path)) return r;
  auto* h = static_cast<Head*>(out.lpData);
  h->dwSize = uint32_t(imageBytes + extra);
  putLayout(*h, l, imageBytes);
  putPalette(h->wNumColors, h->byPalette, count, table);
  uint8_t* image = static_cast<uint8_t*>(out.lpData) + bitsAt;
  uint64_t copied = bits ? std::min(bitsSize, imageBytes) : 0;
  if (copied) std::memcpy(image, bits, copied);
  std::memset(image + copied, 0xFF, imageBytes - copied);
  return 0;
}

// A head's shape checked against the bytes that hold it.
template <class Head>
const Head* headOf(II_MEMBLK& block, uint32_t bitsAt) {
  uint64_t bytes = 0;
  auto* h = static_cast<const Head*>(data(block, &bytes));
  if (!h || bytes < bitsAt) return nullptr;
  if (uint64_t(h->dwImgSize) > bytes - bitsAt || uint64_t(h->dwLineBytes) * h->dwNumLines > h->dwImgSize) return nullptr;
  return h;
}

// Header and colour table of a block's packed bitmap.
uint32_t tableEntriesOf(uint32_t bpp) { return bpp < 16 ? 1u << bpp : 0; }

template <class Head>
void putDibHeader(const Head& h, int32_t xres, int32_t yres, uint8_t* out) {
  BITMAPINFOHEADER bi{};
  bi.biSize = sizeof bi;
  bi.biWidth = int32_t(h.dwNumHPxl);
  bi.biHeight = int32_t(h.dwNumVPxl);
  bi.biPlanes = 1;
  bi.biBitCount = uint16_t(h.dwBpp);
  bi.biSizeImage = h.dwImgSize;
  bi.biXPelsPerMeter = int32_t(xres / 2.54 * 100 + 0.5);
  bi.biYPelsPerMeter = int32_t(yres / 2.54 * 100 + 0.5);
  std::memcpy(out, &bi, sizeof bi);
  auto* table = reinterpret_cast<RGBQUAD*>(out + sizeof bi);
  uint32_t count = std::min<uint32_t>(h.wNumColors, tableEntriesOf(h.dwBpp));
  for (uint32_t i = 0; i < count; ++i)
    table[i] = RGBQUAD{h.byPalette[i * 3 + 2], h.byPalette[i * 3 + 1], h.byPalette[i * 3], 0};
}

}  // namespace

int32_t bitsOfType(int32_t imgType) {
  static constexpr int32_t kBits[] = {1, 4, 8, 4, 4, 8, 24};
  return imgType >= 0 && imgType <= 6 ? kBits[imgType] : 0;
}

int32_t createPage(II_MEMBLK& out, const Layout& layout, const void* bits, bool fileBacked, const std::string& path) {
  int32_t r = create<II_PGIMGINFO>(out, layout, bits, UINT64_MAX, fileBacked, path, 823, II_PGIMGINFO_BITS);
  if (r) return r;
  auto* h = static_cast<II_PGIMGINFO*>(out.lpData);
  h->dwXRes = uint32_t(layout.xres);
  h->dwYRes = uint32_t(layout.yres);
  return 0;
}

int32_t createPageIndirect(II_MEMBLK& out, const II_PGIMGINFO& info, const void* bits, bool fileBacked,
                           const std::string& path) {
  RGBQUAD table[256];
  tableFrom(info.byPalette, table);
  Layout l{int32_t(info.dwImgType), int32_t(info.dwNumHPxl), int32_t(info.dwNumVPxl), int32_t(info.dwXRes),
           int32_t(info.dwYRes), table};
  if (info.dwImgType > 6 || info.dwNumHPxl > kMostSide || info.dwNumVPxl > kMostSide) {
    std::memset(&out, 0, sizeof out);
    return ZEL_FLIB_BAD_PAGE;
  }
  return createPage(out, l, bits, fileBacked, path);
}

int32_t createThumb(II_MEMBLK& out, const Layout& layout, const void* bits, uint64_t bitsSize, bool fileBacked,
                    const std::string& path) {
  return create<II_TMBINFO>(out, layout, bits, bitsSize, fileBacked, path, 815, II_TMBINFO_BITS);
}

int32_t createThumbIndirect(II_MEMBLK& out, const II_TMBINFO& info, bool fileBacked, const std::string& path) {
  RGBQUAD table[256];
  tableFrom(info.byPalette, table);
  Layout l{int32_t(info.dwImgType), int32_t(info.dwNumHPxl), int32_t(info.dwNumVPxl), 0, 0, table,
           info.dwChannelOrder == 0, info.dwBottomUp == 0};
  if (info.dwImgType > 6 || info.dwNumHPxl > kMostSide || info.dwNumVPxl > kMostSide) {
    std::memset(&out, 0, sizeof out);
    return ZEL_FLIB_BAD_PAGE;
  }
  return createThumb(out, l, nullptr, 0, fileBacked, path);
}

int32_t copyBlock(II_MEMBLK& out, II_MEMBLK& source, bool thumb, bool fileBacked) {
  const void* h = thumb ? static_cast<const void*>(thumbHead(source)) : pageHead(source);
  uint64_t held = 0;
  data(source, &held);
  if (!h) return ZEL_FLIB_NO_DATA;
  uint64_t whole = thumb ? II_TMBINFO_BLOCK(static_cast<const II_TMBINFO*>(h)->dwImgSize)
                         : II_PGIMGINFO_BLOCK(static_cast<const II_PGIMGINFO*>(h)->dwImgSize);
  if (int32_t r = allocate(out, whole, fileBacked, "")) return r;
  std::memcpy(out.lpData, h, std::min(whole, held));
  return 0;
}

InMemoryBlocks::InMemoryBlocks() { ++inMemoryDepth; }
InMemoryBlocks::~InMemoryBlocks() { --inMemoryDepth; }

void release(II_MEMBLK& block) {
  if (block.dwKind == II_MEMBLK_FILE || block.dwKind == II_MEMBLK_GLOBAL) {
    if (block.dwKind == II_MEMBLK_FILE) unmapView(block);
    fioFreeMemBlk(&block);
  }
  std::memset(&block, 0, sizeof block);
}

void* data(II_MEMBLK& block, uint64_t* bytes) {
  if (bytes) *bytes = 0;
  if (block.dwKind == II_MEMBLK_FILE && !block.lpData && reopen(block) != 0) return nullptr;
  if (block.dwKind == II_MEMBLK_GLOBAL && !block.lpData) block.lpData = block.hGlobal;
  if (block.dwKind != II_MEMBLK_FILE && block.dwKind != II_MEMBLK_GLOBAL) return nullptr;
  if (bytes && block.lpData) *bytes = fioMemBlkCapacity(&block);
  return block.lpData;
}

void unmapView(II_MEMBLK& block) {
  if (block.dwKind != II_MEMBLK_FILE) return;
  // Page files are temporary: the file sees what the view wrote without a
  // flush to the disk, which would cost a write of every page let go.
  delete mappingOf(block);
  block.hMapping = nullptr;
  block.lpData = nullptr;
}

void closeFile(II_MEMBLK& block) {
  if (block.dwKind != II_MEMBLK_FILE) return;
  unmapView(block);
  delete fileOf(block);
  block.hFile = nullptr;
}

int32_t reopen(II_MEMBLK& block) {
  if (block.dwKind != II_MEMBLK_FILE) return ZEL_PAGE_FILE_OPEN;
  if (!block.hFile) {
    auto file = std::make_unique<pf::File>();
    if (file->open(pathOf(block), pf::kReadWrite, pf::kShareAll, pf::Create::OpenExisting) != pf::Status::Ok)
      return ZEL_PAGE_FILE_OPEN;
    block.hFile = file.release();
  }
  if (!block.hMapping) {
    auto mapping = std::make_unique<pf::Mapping>();
    if (mapping->map(*fileOf(block), true) != pf::Status::Ok || !mapping->data()) return ZEL_PAGE_FILE_OPEN;
    block.hMapping = mapping.release();
  }
  block.lpData = mappingOf(block)->data();
  return 0;
}

bool isFile(const II_MEMBLK& block) { return block.dwKind == II_MEMBLK_FILE; }

std::string pathOf(const II_MEMBLK& block) { return std::string(block.szPath, strnlen(block.szPath, II_PATH_SIZE)); }

void setPath(II_MEMBLK& block, const std::string& path) {
  std::memset(block.szPath, 0, sizeof block.szPath);
  std::memcpy(block.szPath, path.data(), std::min(path.size(), II_PATH_SIZE - 1));
}

const II_PGIMGINFO* pageHead(II_MEMBLK& block) { return headOf<II_PGIMGINFO>(block, II_PGIMGINFO_BITS); }
const II_TMBINFO* thumbHead(II_MEMBLK& block) { return headOf<II_TMBINFO>(block, II_TMBINFO_BITS); }

int64_t packedDib(II_MEMBLK& block, bool thumb, void* out, int32_t& result) {
  result = 0;
  bool wasMapped = block.lpData != nullptr;
  auto finish = [&](int64_t value) {
    if (!wasMapped) unmapView(block);
    return value;
  };
  const II_PGIMGINFO* page = thumb ? nullptr : pageHead(block);
  const II_TMBINFO* tmb = thumb ? thumbHead(block) : nullptr;
  if (!page && !tmb) {
    result = ZEL_FLIB_NO_DATA;
    return finish(ZEL_FLIB_NO_DATA);
  }
  uint32_t bpp = page ? page->dwBpp : tmb->dwBpp;
  uint32_t imageBytes = page ? page->dwImgSize : tmb->dwImgSize;
  uint64_t headBytes = sizeof(BITMAPINFOHEADER) + 4ull * tableEntriesOf(bpp);
  if (!out) return finish(int64_t(headBytes + imageBytes));
  auto* o = static_cast<uint8_t*>(out);
  if (page) {
    putDibHeader(*page, int32_t(page->dwXRes), int32_t(page->dwYRes), o);
    std::memcpy(o + headBytes, reinterpret_cast<const uint8_t*>(page) + II_PGIMGINFO_BITS, imageBytes);
  } else {
    putDibHeader(*tmb, 72, 72, o);
    std::memcpy(o + headBytes, reinterpret_cast<const uint8_t*>(tmb) + II_TMBINFO_BITS, imageBytes);
  }
  return finish(0);
}

int32_t dibits(II_MEMBLK& block, bool thumb, BITMAPINFOHEADER*& info, void*& bits) {
  info = nullptr;
  bits = nullptr;
  const II_PGIMGINFO* page = thumb ? nullptr : pageHead(block);
  const II_TMBINFO* tmb = thumb ? thumbHead(block) : nullptr;
  if (!page && !tmb) return ZEL_FLIB_NO_DATA;
  uint32_t bpp = page ? page->dwBpp : tmb->dwBpp;
  auto* made = static_cast<uint8_t*>(iiGlobalAlloc(sizeof(BITMAPINFOHEADER) + 4ull * std::max(1u, tableEntriesOf(bpp))));
  if (!made) return ZEL_FLIB_NO_MEMORY;
  if (page) {
    putDibHeader(*page, int32_t(page->dwXRes), int32_t(page->dwYRes), made);
    bits = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(page) + II_PGIMGINFO_BITS);
  } else {
    putDibHeader(*tmb, 72, 72, made);
    bits = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(tmb) + II_TMBINFO_BITS);
  }
  info = reinterpret_cast<BITMAPINFOHEADER*>(made);
  return 0;
}

void setThumbBox(int32_t width, int32_t height) {
  thumbBoxWidth = width;
  thumbBoxHeight = height;
}
int32_t thumbWidth() { return thumbBoxWidth; }
int32_t thumbHeight() { return thumbBoxHeight; }

namespace {

void stopProgress(ZelProgressProc progress) {
  if (progress) progress(0, 0);
}

// Opens page `pageNo` for reading with the thumbnail box asked for.
int8_t openForReading(const flib5::Entries& f, ScribeOpenParam& open, const std::string& path, uint8_t format,
                      uint8_t compression, uint32_t pageNo) {
  open = flib5::openRecord(FIAT_READ, path);
  open.byPgFileForm = format;
  open.byCmpForm = compression;
  open.dwPgNo = open.dwNumPgs = pageNo;
  open.PgImgInfo.dwSize = 324;
  open.TmbInfo.dwSize = II_TMBINFO_SIZE;
  open.TmbInfo.dwNumHPxl = uint32_t(std::max(1, thumbBoxWidth));
  open.TmbInfo.dwNumVPxl = uint32_t(std::max(1, thumbBoxHeight));
  open.TmbInfo.dwChannelOrder = open.TmbInfo.dwBottomUp = 1;
  open.byAnnoMode = 1;
  return f.open(&open);
}

}  // namespace

int32_t loadPage(II_MEMBLK& page, II_MEMBLK* thumb, const std::string& path, uint8_t format, uint8_t compression,
                 uint32_t pageNo, bool fileBacked, const std::string& pagePath, const std::string& thumbPath,
                 std::string* name, ZelProgressProc progress) {
  std::memset(&page, 0, sizeof page);
  if (thumb) std::memset(thumb, 0, sizeof *thumb);
  if (name) name->clear();
  const flib5::Entries* f = flib5::bound();
  if (!f) return ZEL_FLIB_NOT_BOUND;
  ScribeOpenParam open;
  int8_t entry = openForReading(*f, open, path, format, compression, pageNo);
  if (entry < 0) return entry;
  if (int32_t r = createPageIndirect(page, open.PgImgInfo, nullptr, fileBacked, pagePath)) {
    f->close(entry);
    return r;
  }
  II_MEMBLK ownThumb{};
  if (thumb) {
    if (int32_t r = createThumbIndirect(ownThumb, open.TmbInfo, fileBacked, thumbPath)) {
      f->close(entry);
      release(page);
      return r;
    }
    unmapView(ownThumb);
  }
  auto access = std::make_unique<ScribeAccessParam>();
  std::memset(access.get(), 0, sizeof *access);
  access->PgImg = page;
  access->Tmb = ownThumb;
  access->Anno.dwSize = II_MEMBLK_SIZE;
  const uint32_t lines = static_cast<const II_PGIMGINFO*>(page.lpData)->dwNumLines;
  bool ok = flib5::readLines(entry, *access, lines, 100, thumb ? FIPA_TMBIMG : 0, progress);
  f->close(entry);
  // The file library may have replaced the thumbnail's data.
  ownThumb = access->Tmb;
  if (!ok) {
    release(page);
    release(ownThumb);
    return ZEL_FLIB_READ_FAILED;
  }
  if (thumb) *thumb = ownThumb;
  if (name) *name = std::string(access->FileInfo.szTitle, strnlen(access->FileInfo.szTitle, 256));
  return 0;
}

int32_t loadThumb(II_MEMBLK& thumb, const std::string& path, uint8_t format, uint8_t compression, uint32_t pageNo,
                  bool fileBacked, const std::string& thumbPath, ZelProgressProc progress) {
  std::memset(&thumb, 0, sizeof thumb);
  const flib5::Entries* f = flib5::bound();
  if (!f) return ZEL_FLIB_NOT_BOUND;
  ScribeOpenParam open;
  int8_t entry = openForReading(*f, open, path, format, compression, pageNo);
  if (entry < 0) return entry;
  if (int32_t r = createThumbIndirect(thumb, open.TmbInfo, fileBacked, thumbPath)) {
    f->close(entry);
    return r;
  }
  unmapView(thumb);
  auto access = std::make_unique<ScribeAccessParam>();
  std::memset(access.get(), 0, sizeof *access);
  access->byAcsFlg = FIPA_TMBIMG;
  access->PgImg.dwSize = access->Anno.dwSize = II_MEMBLK_SIZE;
  access->Tmb = thumb;
  bool ok = f->read(entry, access.get()) != 0;
  f->close(entry);
  stopProgress(progress);
  thumb = access->Tmb;
  if (!ok) {
    release(thumb);
    return ZEL_FLIB_READ_FAILED;
  }
  return 0;
}

}  // namespace zel::pgmem

namespace pgmem = zel::pgmem;

NV_ENTRY int32_t ZelFLib5CreatePgImgInfoMem(ZelPgImgInfoMem* out, int32_t imgType, int32_t width, int32_t height,
                                            int32_t xres, int32_t yres, const RGBQUAD* colors, const void* bits,
                                            int32_t rgbOrder, int32_t topDown, int32_t fileBacked, const char* path) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&] {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    pgmem::Layout l{imgType, width, height, xres, yres, colors, rgbOrder != 0, topDown != 0};
    return pgmem::createPage(*out, l, bits, fileBacked != 0, path ? path : "");
  });
}

NV_ENTRY int32_t ZelFLib5CreatePgImgInfoMemIndirect(ZelPgImgInfoMem* out, const II_PGIMGINFO* info, const void* bits,
                                                    int32_t fileBacked, const char* path) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&] {
    if (!out || !info) return ZEL_FLIB_NO_MEMORY;
    return pgmem::createPageIndirect(*out, *info, bits, fileBacked != 0, path ? path : "");
  });
}

NV_ENTRY int32_t ZelFLib5DeletePgImgInfoMem(ZelPgImgInfoMem* block) {
  return plat::guardedEntry(0, [&] {
    if (block) pgmem::release(*block);
    return 0;
  });
}

NV_ENTRY int32_t ZelFLib5GetPgImgInfoFromPgImgInfoMem(ZelPgImgInfoMem* block, II_PGIMGINFO* out) {
  return plat::guardedEntry(ZEL_FLIB_NO_DATA, [&] {
    if (out) std::memset(out, 0, sizeof *out);
    const II_PGIMGINFO* h = block && out ? pgmem::pageHead(*block) : nullptr;
    if (!h) return ZEL_FLIB_NO_DATA;
    std::memcpy(out, h, II_PGIMGINFO_SIZE);
    return 0;
  });
}

NV_ENTRY int32_t ZelFLib5GetDibFromPgImgInfoMem(ZelPgImgInfoMem* block, void* out) {
  return plat::guardedEntry(ZEL_FLIB_NO_DATA, [&] {
    if (!block) return ZEL_FLIB_NO_DATA;
    int32_t result = 0;
    int64_t size = pgmem::packedDib(*block, false, out, result);
    return result ? result : int32_t(size);
  });
}

NV_ENTRY int32_t ZelFLib5GetDibitsFromPgImgInfoMem(ZelPgImgInfoMem* block, BITMAPINFOHEADER** info, void** bits) {
  return plat::guardedEntry(ZEL_FLIB_NO_DATA, [&] {
    BITMAPINFOHEADER* i = nullptr;
    void* b = nullptr;
    int32_t r = block ? pgmem::dibits(*block, false, i, b) : ZEL_FLIB_NO_DATA;
    if (info) *info = i;
    else iiGlobalFree(i);
    if (bits) *bits = b;
    return r;
  });
}

NV_ENTRY int32_t ZelFLib5ConvertImgTypePgImgInfo(II_PGIMGINFO* info, int32_t imgType) {
  return plat::guardedEntry(0, [&] {
    if (!info || int32_t(info->dwImgType) == imgType || !pgmem::bitsOfType(imgType)) return 0;
    uint32_t count = 0;
    int32_t bits = 0;
    RGBQUAD table[256] = {};
    if (int32_t r = zel::imgTypeColours(imgType, bits, count, table)) return r;
    info->dwImgType = uint32_t(imgType);
    info->dwBpp = uint32_t(pgmem::bitsOfType(imgType));
    info->wNumColors = uint16_t(count);
    std::memset(info->byPalette, 0, sizeof info->byPalette);
    for (uint32_t i = 0; i < count && i < 256; ++i) {
      info->byPalette[i * 3] = table[i].rgbRed;
      info->byPalette[i * 3 + 1] = table[i].rgbGreen;
      info->byPalette[i * 3 + 2] = table[i].rgbBlue;
    }
    return 0;
  });
}

NV_ENTRY int32_t ZelFLib5CreateThumbImgInfoMem(ZelThumbImgInfoMem* out, int32_t imgType, int32_t width, int32_t height,
                                               const RGBQUAD* colors, const void* bitsBlock, int32_t rgbOrder,
                                               int32_t topDown, int32_t fileBacked, const char* path) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&] {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    pgmem::Layout l{imgType, width, height, 0, 0, colors, rgbOrder != 0, topDown != 0};
    uint64_t size = bitsBlock ? iiGlobalSize(const_cast<void*>(bitsBlock)) : 0;
    return pgmem::createThumb(*out, l, bitsBlock, size, fileBacked != 0, path ? path : "");
  });
}

NV_ENTRY int32_t ZelFLib5CreateThumbImgInfoMemIndirect(ZelThumbImgInfoMem* out, const II_TMBINFO* info, void*,
                                                       int32_t fileBacked, const char* path) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&] {
    if (!out || !info) return ZEL_FLIB_NO_MEMORY;
    return pgmem::createThumbIndirect(*out, *info, fileBacked != 0, path ? path : "");
  });
}

NV_ENTRY int32_t ZelFLib5DeleteThumbImgInfoMem(ZelThumbImgInfoMem* block) { return ZelFLib5DeletePgImgInfoMem(block); }

NV_ENTRY int32_t ZelFLib5GetDibitsFromThumbImgInfoMem(ZelThumbImgInfoMem* block, BITMAPINFOHEADER** info,
                                                      void** bits) {
  return plat::guardedEntry(ZEL_FLIB_NO_DATA, [&] {
    BITMAPINFOHEADER* i = nullptr;
    void* b = nullptr;
    int32_t r = block ? pgmem::dibits(*block, true, i, b) : ZEL_FLIB_NO_DATA;
    if (info) *info = i;
    else iiGlobalFree(i);
    if (bits) *bits = b;
    return r;
  });
}

NV_ENTRY int32_t ZelFLib5LoadPgImgInfoMem(ZelPgImgInfoMem* page, ZelThumbImgInfoMem* thumb, const char* path,
                                          int32_t format, int32_t compression, uint32_t pageNo, int32_t withThumb,
                                          int32_t fileBacked, const char* pagePath, const char* thumbPath, char* name,
                                          ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_FLIB_READ_FAILED, [&] {
    if (name) name[0] = 0;
    if (!page || !path || (withThumb && !thumb)) return ZEL_FLIB_NO_MEMORY;
    std::string title;
    int32_t r = pgmem::loadPage(*page, withThumb ? thumb : nullptr, path, uint8_t(format), uint8_t(compression), pageNo,
                                fileBacked != 0, pagePath ? pagePath : "", thumbPath ? thumbPath : "", &title, progress);
    if (r == 0 && name) zel::gen::copyOut(name, 256, title);
    return r;
  });
}

NV_ENTRY int32_t ZelFLib5LoadThumbImgInfoMem(ZelThumbImgInfoMem* thumb, const char* path, int32_t format,
                                             int32_t compression, uint32_t pageNo, int32_t fileBacked,
                                             const char* thumbPath, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_FLIB_READ_FAILED, [&] {
    if (!thumb || !path) return ZEL_FLIB_NO_MEMORY;
    return pgmem::loadThumb(*thumb, path, uint8_t(format), uint8_t(compression), pageNo, fileBacked != 0,
                            thumbPath ? thumbPath : "", progress);
  });
}
