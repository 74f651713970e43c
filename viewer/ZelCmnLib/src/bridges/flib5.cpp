// The image file library bridge: binding, readers into bitmap handles,
// page writers and information calls.
#include "bridges/flib5.h"

#include <plat/export.h>
#include <plat/library.h>
#include <scribe/memblk.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "records/ann_convert.h"
#include "base/gen.h"
#include "document/pgmem.h"

namespace zel::flib5 {
namespace {

struct Binding {
  plat::Library module;
  Entries entries{};
};
Binding* binding = nullptr;

constexpr const char* kEntryNames[] = {"ScribeInit",      "ScribeExit",          "ScribeOpenFile",
                                       "ScribeReadFile",  "ScribeWriteFile",     "ScribeCloseFile",
                                       "ScribeDeleteFile", "ScribeGetInformation", "ScribeSelectOpenName",
                                       "ScribeSelectSaveName"};
constexpr size_t kRequired = sizeof(kEntryNames) / sizeof(kEntryNames[0]);
static_assert((kRequired + 2) * sizeof(void*) == sizeof(Entries));

void copyName(char* to, size_t size, const std::string& path) {
  std::memset(to, 0, size);
  std::memcpy(to, path.data(), std::min(path.size(), size - 1));
}

}  // namespace

const Entries* bound() { return binding ? &binding->entries : nullptr; }

int32_t initScribe(HWND owner, const std::string& libraryPath, const std::string& configPath) {
  exitScribe();
  auto made = std::unique_ptr<Binding>(new (std::nothrow) Binding);
  if (!made) return ZEL_FLIB_NO_MEMORY;
  made->module = plat::Library::load(libraryPath);
  if (!made->module) return ZEL_FLIB_NOT_LOADED;
  void* entries[kRequired];
  for (size_t i = 0; i < kRequired; ++i) {
    entries[i] = made->module.symbol(kEntryNames[i]);
    if (!entries[i]) return ZEL_FLIB_NO_ENTRY;
  }
  std::memcpy(&made->entries, entries, sizeof entries);
  made->entries.getPageFile =
      reinterpret_cast<decltype(Entries::getPageFile)>(made->module.symbol("ScribeGetPageFile"));
  made->entries.setPageFile =
      reinterpret_cast<decltype(Entries::setPageFile)>(made->module.symbol("ScribeSetPageFile"));
  binding = made.release();
  if (!binding->entries.init(reinterpret_cast<void*>(uintptr_t(owner)), configPath.c_str())) {
    delete binding;
    binding = nullptr;
    return ZEL_FLIB_INIT_FAILED;
  }
  return 0;
}

void exitScribe() {
  if (!binding) return;
  binding->entries.exit();
  delete binding;
  binding = nullptr;
}

uint8_t blockFlags(uint32_t first, uint32_t step, uint32_t lines, uint8_t only, uint32_t& last) {
  uint64_t end = uint64_t(first) + step - 1;
  last = end < lines - 1 ? uint32_t(end) : lines - 1;
  bool isFirst = first == 0, isLast = last == lines - 1;
  if (isFirst && isLast) return only;
  return isFirst ? FIPA_PGIMGSBLK : isLast ? FIPA_PGIMGEBLK : FIPA_PGIMGCBLK;
}

bool readLines(int8_t entry, ScribeAccessParam& access, uint32_t lines, uint32_t step, uint8_t firstExtra,
               ZelProgressProc progress) {
  const Entries* f = bound();
  bool ok = f != nullptr;
  for (uint32_t s = 0; ok && s < lines; s += step) {
    uint32_t last;
    access.byAcsFlg = uint8_t(blockFlags(s, step, lines, FIPA_PGIMGSBLK, last) | (s == 0 ? firstExtra : 0));
    access.dwStartLine = s;
    access.dwEndLine = last;
    ok = f->read(entry, &access) != 0;
    if (ok && progress) progress(int32_t(s), int32_t(lines));
  }
  if (progress) progress(0, 0);
  return ok;
}

ScribeOpenParam openRecord(uint8_t access, const std::string& path) {
  ScribeOpenParam r;
  std::memset(&r, 0, sizeof r);
  r.byAType = access;
  copyName(r.szFileName, sizeof r.szFileName, path);
  return r;
}

ScribeInfoRequest infoRequest(uint8_t request, const std::string& path, uint32_t page) {
  ScribeInfoRequest r;
  std::memset(&r, 0, sizeof r);
  r.byReq = request;
  copyName(r.szFileName, sizeof r.szFileName, path);
  r.dwPgNo = page;
  r.PgImg.dwSize = r.Tmb.dwSize = r.Anno.dwSize = II_MEMBLK_SIZE;
  return r;
}

int32_t fileInfo(const std::string& path, uint32_t& pages, uint8_t& format, uint8_t& compression) {
  pages = 0;
  format = compression = 0;
  const Entries* f = bound();
  if (!f) return ZEL_FLIB_NOT_BOUND;
  auto r = std::make_unique<ScribeInfoRequest>(infoRequest(FIRQ_FILE, path, 0));
  if (f->information(r.get()) != 1) return ZEL_FLIB_NO_INFO;
  pages = r->dwNumPgs;
  format = r->byPgFileForm;
  compression = r->byCmpForm;
  return 0;
}

int32_t bitmapOf(II_MEMBLK& block, bool thumb, const std::string& title, ZelBmpHandle** out) {
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  if (int32_t r = pgmem::dibits(block, thumb, info, bits)) return r;
  int32_t r = ZelBmpCreateHandleIndirect(out, info, bits);
  iiGlobalFree(info);
  if (r == 0 && !title.empty()) ZelBmpSetImgTitle(*out, title.c_str());
  if (r == 0 && thumb) ZelBmpSetImgType(*out, int32_t(pgmem::thumbHead(block)->dwImgType));
  if (r == 0 && !thumb) {
    const II_PGIMGINFO* h = pgmem::pageHead(block);
    ZelBmpSetImgType(*out, int32_t(h->dwImgType));
    ZelBmpSetResolution(*out, int32_t(h->dwXRes), int32_t(h->dwYRes));
  }
  return r;
}

namespace {

// Reads one page into a new bitmap handle, `step` lines a read call.
int32_t loadBitmap(ZelBmpHandle** out, const std::string& path, uint8_t& format, uint8_t& compression,
                   uint8_t& quality, uint32_t page, uint32_t step, ZelProgressProc progress) {
  const Entries* f = bound();
  if (!f) return ZEL_FLIB_NOT_BOUND;
  auto open = std::make_unique<ScribeOpenParam>(openRecord(FIAT_READ, path));
  open->byPgFileForm = format;
  open->byCmpForm = compression;
  open->byQuality = quality;
  open->dwPgNo = open->dwNumPgs = page;
  open->PgImgInfo.dwSize = 324;
  open->TmbInfo.dwSize = II_TMBINFO_SIZE;
  open->byAnnoMode = 1;
  int8_t entry = f->open(open.get());
  if (entry < 0) return entry;
  II_MEMBLK block;
  if (int32_t r = pgmem::createPageIndirect(block, open->PgImgInfo, nullptr, false, "")) {
    f->close(entry);
    return r;
  }
  auto access = std::make_unique<ScribeAccessParam>();
  std::memset(access.get(), 0, sizeof *access);
  access->PgImg = block;
  access->Tmb.dwSize = access->Anno.dwSize = II_MEMBLK_SIZE;
  bool ok = readLines(entry, *access, open->PgImgInfo.dwNumVPxl, step, 0, progress);
  f->close(entry);
  int32_t r = ok ? 0 : ZEL_FLIB_READ_FAILED;
  if (ok) {
    r = bitmapOf(block, false, std::string(access->FileInfo.szTitle, strnlen(access->FileInfo.szTitle, 256)), out);
    format = open->byPgFileForm;
    compression = open->byCmpForm;
    quality = open->byQuality;
  }
  pgmem::release(block);
  return r;
}

int32_t loadThumbBitmap(ZelBmpHandle** out, const std::string& path, uint32_t page, int32_t width, int32_t height,
                        uint8_t format, uint8_t compression) {
  const Entries* f = bound();
  if (!f) return ZEL_FLIB_NOT_BOUND;
  auto* head = static_cast<II_TMBINFO*>(iiGlobalAlloc(II_TMBINFO_SIZE));
  if (!head) return ZEL_FLIB_NO_MEMORY;
  head->dwSize = II_TMBINFO_SIZE;
  head->dwNumHPxl = uint32_t(width > 0 ? width : 1);
  head->dwNumVPxl = uint32_t(height > 0 ? height : 1);
  head->dwChannelOrder = head->dwBottomUp = 1;
  auto r = std::make_unique<ScribeInfoRequest>(infoRequest(FIRQ_TMBIMG, path, page));
  r->dwNumPgs = page;
  r->byPgFileForm = format;
  r->byCmpForm = compression;
  r->Tmb.dwKind = II_MEMBLK_GLOBAL;
  r->Tmb.hGlobal = r->Tmb.lpData = head;
  uint32_t ok = f->information(r.get());
  int32_t result = ok ? bitmapOf(r->Tmb, true, "", out) : ZEL_FLIB_NO_INFO;
  pgmem::release(r->Tmb);
  return result;
}

}  // namespace

}  // namespace zel::flib5

namespace flib5 = zel::flib5;

NV_ENTRY int32_t ZelFLib5InitScribe(HWND owner, const char* libraryPath, const char* configPath) {
  return plat::guardedEntry(ZEL_FLIB_NOT_LOADED, [&] {
    return flib5::initScribe(owner, libraryPath ? libraryPath : "", configPath ? configPath : "");
  });
}

NV_ENTRY void ZelFLib5ExitScribe(void) { plat::guardedEntry([] { flib5::exitScribe(); }); }

NV_ENTRY int32_t ZelFLib5LoadBmpHandle(ZelBmpHandle** out, const char* path, uint32_t page, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_FLIB_READ_FAILED, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out || !path) return ZEL_FLIB_NO_MEMORY;
    uint8_t format = CFILEFRM_BMP, compression = 0, quality = 2;
    return flib5::loadBitmap(out, path, format, compression, quality, page, 10, progress);
  });
}

NV_ENTRY int32_t ZelFLib5LoadBmpHandleEx(ZelBmpHandle** out, const char* path, int32_t format, int32_t compression,
                                         int32_t quality, uint32_t page, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_FLIB_READ_FAILED, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out || !path) return ZEL_FLIB_NO_MEMORY;
    uint8_t f = uint8_t(format), c = uint8_t(compression), q = uint8_t(quality);
    return flib5::loadBitmap(out, path, f, c, q, page, 100, progress);
  });
}

NV_ENTRY int32_t ZelFLib5LoadBmpHandleEx2(ZelBmpHandle** out, const char* path, int32_t* format, int32_t* compression,
                                          int32_t* quality, uint32_t page, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_FLIB_READ_FAILED, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out || !path || !format || !compression || !quality) return ZEL_FLIB_NO_MEMORY;
    uint8_t f = uint8_t(*format), c = uint8_t(*compression), q = uint8_t(*quality);
    int32_t r = flib5::loadBitmap(out, path, f, c, q, page, 10, progress);
    if (r == 0) {
      *format = f;
      *compression = c;
      *quality = q;
    }
    return r;
  });
}

NV_ENTRY int32_t ZelFLib5LoadThumbBmpHandle(ZelBmpHandle** out, const char* path, uint32_t page, int32_t width,
                                            int32_t height, ZelProgressProc) {
  return plat::guardedEntry(ZEL_FLIB_NO_INFO, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out || !path) return ZEL_FLIB_NO_MEMORY;
    return flib5::loadThumbBitmap(out, path, page, width, height, 0, 0);
  });
}

NV_ENTRY int32_t ZelFLib5LoadThumbBmpHandleEx(ZelBmpHandle** out, const char* path, uint32_t page, int32_t width,
                                              int32_t height, int32_t format, int32_t compression) {
  return plat::guardedEntry(ZEL_FLIB_NO_INFO, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out || !path) return ZEL_FLIB_NO_MEMORY;
    return flib5::loadThumbBitmap(out, path, page, width, height, uint8_t(format), uint8_t(compression));
  });
}

NV_ENTRY int32_t ZelFLib5SavePageImage(int8_t entry, ScribeAccessParam* access, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_FLIB_WRITE_FAILED, [&]() -> int32_t {
    const flib5::Entries* f = flib5::bound();
    if (!f) return ZEL_FLIB_NOT_BOUND;
    if (!access) return ZEL_FLIB_WRITE_FAILED;
    uint8_t extras = uint8_t((access->Tmb.dwKind ? FIPA_TMBIMG : 0) | (access->Anno.dwKind ? FIPA_ANNO : 0));
    auto* page = access->PgImg.dwKind ? static_cast<const II_PGIMGINFO*>(zel::pgmem::data(access->PgImg)) : nullptr;
    if (page) {
      const uint32_t lines = page->dwNumLines;
      for (uint32_t s = 0; s < lines; s += 100) {
        uint32_t last;
        uint8_t flags = flib5::blockFlags(s, 100, lines, FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, last);
        access->byAcsFlg = uint8_t(flags | (s == 0 ? extras : 0));
        access->dwStartLine = s;
        access->dwEndLine = last;
        if (!f->write(entry, access)) {
          if (progress) progress(0, 0);
          return ZEL_FLIB_WRITE_FAILED;
        }
        if (progress) progress(int32_t(s), int32_t(lines));
      }
    } else {
      access->byAcsFlg = access->dwStartLine == 0 ? extras : 0;
      if (!f->write(entry, access)) {
        if (progress) progress(0, 0);
        return ZEL_FLIB_WRITE_FAILED;
      }
    }
    if (progress) progress(0, 0);
    return 0;
  });
}

NV_ENTRY int32_t ZelFLib5SaveZeroPageImage(int8_t entry, ScribeAccessParam* access, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_FLIB_WRITE_FAILED, [&]() -> int32_t {
    const flib5::Entries* f = flib5::bound();
    if (!f) return ZEL_FLIB_NOT_BOUND;
    if (!access) return ZEL_FLIB_WRITE_FAILED;
    access->byAcsFlg = access->Anno.dwKind && access->dwStartLine == 0 ? FIPA_ANNO : 0;
    if (!f->write(entry, access)) return ZEL_FLIB_WRITE_FAILED;
    if (progress) progress(0, 0);
    return 0;
  });
}

NV_ENTRY int32_t ZelFLib5SaveBmpHandle(ZelBmpHandle* bitmap, const char* path) {
  return plat::guardedEntry(ZEL_FLIB_WRITE_FAILED, [&]() -> int32_t {
    const flib5::Entries* f = flib5::bound();
    if (!f) return ZEL_FLIB_NOT_BOUND;
    if (!bitmap || !path) return ZEL_BMP_NO_HANDLE;
    BITMAPINFOHEADER* info = nullptr;
    uint8_t* bits = nullptr;
    int32_t rowSize = 0;
    uint32_t dataSize = 0;
    if (int32_t r = ZelBmpGetBitmapInfo(bitmap, &info)) return r;
    if (int32_t r = ZelBmpGetBitmapMemory(bitmap, &rowSize, &dataSize, &bits)) return r;
    int32_t imgType = 0, xres = 0, yres = 0;
    if (int32_t r = ZelBmpGetImgType(bitmap, &imgType)) return r;
    if (int32_t r = ZelBmpGetResolution(bitmap, &xres, &yres)) return r;
    if (info->biBitCount != zel::pgmem::bitsOfType(imgType) || info->biWidth <= 0 || info->biHeight <= 0 ||
        dataSize < zel::gen::rowBytes(info->biBitCount, info->biWidth) * uint64_t(info->biHeight))
      return ZEL_FLIB_BAD_PAGE;
    auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + info->biSize);
    zel::pgmem::Layout l{imgType, info->biWidth, info->biHeight, xres, yres, info->biBitCount < 16 ? table : nullptr};
    II_MEMBLK block;
    if (int32_t r = zel::pgmem::createPage(block, l, bits, false, "")) return r;
    auto open = std::make_unique<ScribeOpenParam>(flib5::openRecord(FIAT_WRITE, path));
    open->byPgFileForm = CFILEFRM_RQTN;
    open->byQuality = 2;
    open->dwPgNo = open->dwNumPgs = 1;
    std::memcpy(&open->PgImgInfo, block.lpData, II_PGIMGINFO_SIZE);
    open->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    open->TmbInfo.dwSize = II_TMBINFO_SIZE;
    int8_t entry = f->open(open.get());
    if (entry < 0) {
      zel::pgmem::release(block);
      return entry;
    }
    auto access = std::make_unique<ScribeAccessParam>();
    std::memset(access.get(), 0, sizeof *access);
    access->PgImg = block;
    access->Tmb.dwSize = access->Anno.dwSize = II_MEMBLK_SIZE;
    const uint32_t lines = uint32_t(info->biHeight);
    int32_t result = 0;
    for (uint32_t s = 0; s < lines && !result; s += 10) {
      uint32_t last;
      access->byAcsFlg = flib5::blockFlags(s, 10, lines, FIPA_PGIMGSBLK, last);
      access->dwStartLine = s;
      access->dwEndLine = last;
      if (!f->write(entry, access.get())) result = ZEL_FLIB_WRITE_FAILED;
    }
    zel::pgmem::release(block);
    f->close(entry);
    return result;
  });
}

NV_ENTRY int32_t ZelFLib5GetPageImgInfo(const char* path, uint32_t page, int32_t* imgType, int32_t* width,
                                        int32_t* height, int32_t* xres, int32_t* yres, uint32_t* imageBytes) {
  return plat::guardedEntry(ZEL_FLIB_NO_INFO, [&]() -> int32_t {
    for (int32_t* p : {imgType, width, height, xres, yres})
      if (p) *p = 0;
    if (imageBytes) *imageBytes = 0;
    const flib5::Entries* f = flib5::bound();
    if (!f) return ZEL_FLIB_NOT_BOUND;
    if (!path) return ZEL_FLIB_NO_INFO;
    auto r = std::make_unique<ScribeInfoRequest>(flib5::infoRequest(FIRQ_FILE | FIRQ_PGIMGINFO, path, page));
    r->PgImg.dwKind = II_MEMBLK_GLOBAL;
    uint32_t ok = f->information(r.get());
    uint64_t bytes = 0;
    auto* h = static_cast<const II_PGIMGINFO*>(zel::pgmem::data(r->PgImg, &bytes));
    int32_t result = ZEL_FLIB_NO_INFO;
    if (ok && h && bytes >= II_PGIMGINFO_BITS) {
      if (imgType) *imgType = int32_t(h->dwImgType);
      if (width) *width = int32_t(h->dwNumHPxl);
      if (height) *height = int32_t(h->dwNumVPxl);
      if (xres) *xres = int32_t(h->dwXRes);
      if (yres) *yres = int32_t(h->dwYRes);
      if (imageBytes) *imageBytes = h->dwLineBytes * h->dwNumLines;
      result = 0;
    }
    zel::pgmem::release(r->PgImg);
    return result;
  });
}

NV_ENTRY int32_t ZelFLib5GetImgInfo(const char* path, int32_t* format, int32_t* compression, int32_t* quality,
                                    uint32_t* pages) {
  return plat::guardedEntry(ZEL_FLIB_NO_INFO, [&]() -> int32_t {
    for (int32_t* p : {format, compression, quality})
      if (p) *p = 0;
    if (pages) *pages = 0;
    if (!path) return ZEL_FLIB_NO_INFO;
    uint32_t n;
    uint8_t f, c;
    if (int32_t r = flib5::fileInfo(path, n, f, c)) return r;
    if (format) *format = f;
    if (compression) *compression = c;
    if (quality) *quality = 128;
    if (pages) *pages = n;
    return 0;
  });
}

namespace zel::flib5 {
namespace {

// The areas of a document's annotation information, as many as both its
// count and its block hold.
std::vector<II_ANNOAREA*> areasOf(II_ANNOINFO* info) {
  std::vector<II_ANNOAREA*> areas;
  const uint64_t block = iiGlobalSize(info);
  const uint64_t size = std::min<uint64_t>(info->dwSize, block);
  const uint64_t slots = size >= II_ANNOINFO_HEAD ? (size - II_ANNOINFO_HEAD) / II_MEMBLK_SIZE : 0;
  for (uint64_t i = 0; i < std::min<uint64_t>(info->dwNumAreas, slots); ++i)
    areas.push_back(static_cast<II_ANNOAREA*>(anncv::childOf(info->Area[i])));
  return areas;
}

// The last area of the kind, or null.
II_ANNOAREA* lastOfKind(const std::vector<II_ANNOAREA*>& areas, uint32_t kind) {
  II_ANNOAREA* found = nullptr;
  for (II_ANNOAREA* a : areas)
    if (a && iiGlobalSize(a) >= II_ANNOAREA_HEAD && a->dwAreaKind == kind) found = a;
  return found;
}

}  // namespace
}  // namespace zel::flib5

NV_ENTRY int32_t ZelFLib5GetAnnotationInfo(const char* path, uint32_t pageNo, uint32_t xres, uint32_t yres,
                                           ZelAntInfo** out) {
  return plat::guardedEntry(ZEL_FLIB_NO_INFO, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_INFO;
    *out = nullptr;
    if (!path) return ZEL_FLIB_NO_INFO;
    const flib5::Entries* f = flib5::bound();
    if (!f) return ZEL_FLIB_NOT_BOUND;
    auto request = std::make_unique<ScribeInfoRequest>(flib5::infoRequest(FIRQ_ANNO, path, pageNo));
    request->Anno.dwKind = II_MEMBLK_GLOBAL;
    if (f->information(request.get()) == 0) return ZEL_FLIB_NO_INFO;
    auto* info = static_cast<II_ANNOINFO*>(zel::anncv::childOf(request->Anno));
    if (!info) return ZEL_FLIB_NO_ANNOTATION;
    const std::vector<II_ANNOAREA*> areas = flib5::areasOf(info);
    int32_t r = areas.empty() || !areas.front() ? ZEL_FLIB_NO_ANNOTATION : 0;
    // The first group, a page's, with the second as its companion.
    if (r == 0 && areas.front()->dwAreaKind == 0)
      r = ZelFLib5CreateAntInfoByAnnGrpInfo(out, areas.front(), areas.size() > 1 ? areas[1] : nullptr, 0, xres, yres);
    ZelFLib5FreeAnnInfo(info);
    return r;
  });
}

NV_ENTRY int32_t ZelFLib5GetCommonAnnotationInfo(const char* path, uint32_t xres, uint32_t yres, ZelAntInfo** header,
                                                 ZelAntInfo** footer, ZelAntInfo** bookmarks) {
  return plat::guardedEntry(ZEL_FLIB_NO_INFO, [&]() -> int32_t {
    for (ZelAntInfo** out : {header, footer, bookmarks})
      if (out) *out = nullptr;
    if (!path) return ZEL_FLIB_NO_INFO;
    const flib5::Entries* f = flib5::bound();
    if (!f) return ZEL_FLIB_NOT_BOUND;
    auto request = std::make_unique<ScribeInfoRequest>(flib5::infoRequest(FIRQ_ANNO, path, 0));
    request->Anno.dwSize = II_MEMBLK_SIZE;
    request->Anno.dwKind = II_MEMBLK_GLOBAL;
    if (f->information(request.get()) == 0) return ZEL_FLIB_NO_INFO;
    auto* info = static_cast<II_ANNOINFO*>(zel::anncv::childOf(request->Anno));
    if (!info || iiGlobalSize(info) < II_ANNOINFO_HEAD) {
      if (info) iiGlobalFree(info);
      return 0;
    }
    const std::vector<II_ANNOAREA*> areas = flib5::areasOf(info);
    struct Common {
      ZelAntInfo** out;
      uint32_t kind;
    };
    for (const Common& c : {Common{header, 1}, Common{footer, 2}}) {
      II_ANNOAREA* area = flib5::lastOfKind(areas, c.kind);
      if (c.out && area)
        ZelFLib5CreateAntInfoByAnnGrpInfo(c.out, area, flib5::lastOfKind(areas, c.kind + 100), int32_t(c.kind),
                                          xres, yres);
    }
    for (II_ANNOAREA* area : areas) {
      if (!bookmarks || !area || *bookmarks) continue;
      ZelFLib5CreateAntInfoByAnnGrpInfo(bookmarks, area, nullptr, 3, 72, 72);
    }
    ZelFLib5FreeAnnInfo(info);
    return 0;
  });
}
