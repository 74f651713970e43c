// Edited images installed in pages (with their display images and
// thumbnails), and pages made from DIBs.
#include <plat/export.h>
#include <plat/file.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_edit.h>

#include <cstring>

#include "document/image.h"
#include "document/page_store.h"
#include "corrections/pg_correction.h"
#include "document/pgmem.h"
#include "document/undo.h"

namespace zel::page {
namespace {

namespace pf = plat::file;

// A page keeps its images in its own files, which the bundles made of it
// share and its unmap lets go: a block held in memory (a plug-in hands
// its pages back so) is written to a file of its own and its memory
// freed.  This comes before anything of the page is touched, so that a
// failure here leaves the page as it was.
bool toFile(II_MEMBLK& made, bool thumb) {
  if (made.dwKind != II_MEMBLK_GLOBAL) return true;
  II_MEMBLK file{};
  if (pgmem::copyBlock(file, made, thumb, true) != 0) return false;
  if (file.dwKind != II_MEMBLK_FILE) {
    pgmem::release(file);
    return false;
  }
  pgmem::release(made);
  made = file;
  return true;
}

// Moves a new block's file to the page's file `name`.  Nothing here fails
// the install: a file that cannot be moved stays the block's own under
// its present name, and one that cannot be opened again is opened on
// use, the way an unmapped page's files are.
void place(II_MEMBLK& made, const std::string& name) {
  if (made.dwKind != II_MEMBLK_FILE || pgmem::pathOf(made) == name) return;
  pgmem::closeFile(made);
  if (pf::replace(pgmem::pathOf(made), name) != pf::Status::Ok) return;
  pgmem::setPath(made, name);
  pgmem::reopen(made);
}

// Lets a page's old block go for `made`: a file the new image now fills
// is kept, any other is deleted.
void letGo(II_MEMBLK& old, const II_MEMBLK& made) {
  if (old.dwKind == II_MEMBLK_FILE && pgmem::pathOf(old) == pgmem::pathOf(made)) pgmem::closeFile(old);
  else pgmem::release(old);
}

// Whether a block sits under one of the page's own file names, where
// freeing it would delete the page's image.
bool ownFile(const ZelPageImg* page, const II_MEMBLK& block) {
  if (block.dwKind != II_MEMBLK_FILE) return false;
  const std::string path = pgmem::pathOf(block);
  for (uint32_t mask : {0x01u, 0x02u, 0x04u})
    if (path == fileName(page, mask)) return true;
  return false;
}

}  // namespace

uint32_t atDisplay(uint32_t v, uint32_t d, uint32_t r) {
  if (!r) return v;
  int64_t scaled = int64_t(v) * ((int64_t(d) * 10000) / r);
  return uint32_t(std::max<int64_t>((scaled + 5000) / 10000, 1));
}

int32_t replaceImage(ZelPageImg* page, II_MEMBLK* image, ZelProgressProc progress) {
  if (!image) {
    if (int32_t r = load(page, 1, progress)) return r;
  }
  II_MEMBLK& source = image ? *image : page->full;
  const bool highRes = isHighRes(page);
  II_MEMBLK display{}, thumb{};
  // Before the page is touched: the new blocks go, save one the page
  // already holds under its own name.
  auto fail = [&](int32_t r) {
    pgmem::release(display);
    pgmem::release(thumb);
    if (image && !ownFile(page, *image)) pgmem::release(*image);
    return r;
  };
  int32_t r = 0;
  if (highRes) {
    const II_PGIMGINFO* head = pgmem::pageHead(source);
    if (!head) return fail(ZEL_FLIB_NO_DATA);
    uint32_t dx = 0, dy = 0;
    image::displayDpi(imageOf(page), head->dwImgType, dx, dy);
    int32_t mode = head->dwImgType == 0 ? 2 : 1;
    if ((r = ZelILibPgMemResolutionConvert(&source, &display, mode, atDisplay(head->dwNumHPxl, dx, head->dwXRes),
                                           atDisplay(head->dwNumVPxl, dy, head->dwYRes), nullptr)))
      return fail(r);
    auto* made = static_cast<II_PGIMGINFO*>(display.lpData);
    made->dwXRes = dx;
    made->dwYRes = dy;
  }
  if ((r = ZelILibPgMemCreateThumb(highRes ? &display : &source, &thumb, uint32_t(pgmem::thumbWidth()),
                                   uint32_t(pgmem::thumbHeight()), nullptr)))
    return fail(r);
  if ((image && !toFile(*image, false)) || !toFile(display, false) || !toFile(thumb, true))
    return fail(ZEL_PAGE_FILE_PLACE);
  // From here the page takes the new blocks whatever comes.
  unmap(page, true);
  if (image) {
    place(*image, fileName(page, 0x01));
    letGo(page->full, *image);
    page->full = *image;
  }
  if (highRes) {
    place(display, fileName(page, 0x02));
    letGo(page->display, display);
    page->display = display;
  }
  place(thumb, fileName(page, 0x04));
  letGo(page->thumb, thumb);
  page->thumb = thumb;
  page->flags |= kFullLoaded | kThumbLoaded | kLoadedOnce | (highRes ? kDisplayLoaded : 0);
  setChanged(page, true);
  return 0;
}

}  // namespace zel::page

namespace zel::edit {
namespace {

// The page image head a packed DIB describes, and where its bits start.
const uint8_t* headOfDib(const BITMAPINFOHEADER& bi, II_PGIMGINFO& h) {
  std::memset(&h, 0, sizeof h);
  auto dpi = [](int32_t perMetre) {
    int64_t v = (int64_t(perMetre) * 254 / 100 + 50) / 100;
    return uint32_t(v > 0 && v <= 65535 ? v : 72);
  };
  h.dwSize = II_PGIMGINFO_SIZE;
  h.dwXRes = dpi(bi.biXPelsPerMeter);
  h.dwYRes = dpi(bi.biYPelsPerMeter);
  h.dwNumHPxl = uint32_t(bi.biWidth);
  h.dwNumVPxl = uint32_t(bi.biHeight);
  h.dwBpp = bi.biBitCount;
  // Grey types for palette depths, whatever the colours.
  uint32_t entries = 0;
  switch (bi.biBitCount) {
    case 1: h.dwImgType = 0, entries = 2; break;
    case 4: h.dwImgType = 1, entries = 16; break;
    case 8: h.dwImgType = 2, entries = 256; break;
    default: h.dwImgType = 6, h.dwBpp = 24; break;
  }
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(&bi) + bi.biSize);
  h.wNumColors = uint16_t(entries);
  for (uint32_t i = 0; i < entries; ++i) {
    h.byPalette[i * 3] = table[i].rgbRed;
    h.byPalette[i * 3 + 1] = table[i].rgbGreen;
    h.byPalette[i * 3 + 2] = table[i].rgbBlue;
  }
  h.dwChannelOrder = h.dwBottomUp = 1;
  uint32_t tableBytes = bi.biBitCount < 16 ? 4u << bi.biBitCount : 0;
  return reinterpret_cast<const uint8_t*>(&bi) + bi.biSize + tableBytes;
}

int32_t addFromDib(ZelImgHandle* image, int32_t position, const void* dib, ZelUndoItem** undo) {
  if (undo) *undo = nullptr;
  if (!dib) return ZEL_DOC_NO_DIB;
  if (!image) return ZEL_IMG_NONE;
  if (!image->pages) return ZEL_PLIST_NONE;
  const auto& bi = *static_cast<const BITMAPINFOHEADER*>(dib);
  // Only plain bottom-up DIBs of the depths a page holds.
  if (bi.biSize < sizeof(BITMAPINFOHEADER) || bi.biCompression != 0 || bi.biWidth <= 0 || bi.biHeight <= 0 ||
      (bi.biBitCount != 1 && bi.biBitCount != 4 && bi.biBitCount != 8 && bi.biBitCount != 24))
    return ZEL_FLIB_BAD_PAGE;
  II_PGIMGINFO head;
  const uint8_t* bits = headOfDib(bi, head);
  uint32_t count = 0;
  pagelist::count(image->pages, count);
  if (position < 1 || uint32_t(position) > count) position = int32_t(count + 1);
  ZelPageImg* page = nullptr;
  if (int32_t r = page::create(&page)) return r;
  page::setText(page->baseName, image::nextBaseName(image));
  if (image->formatType == image::kVpfFormat) page->flags |= page::kHighRes;
  if (int32_t r = image::insertPage(image, position, page)) {
    page::destroy(page);
    return r;
  }
  II_MEMBLK block{};
  int32_t r = pgmem::createPageIndirect(block, head, bits, true, "");
  if (!r) r = page::replaceImage(page, &block, nullptr);
  if (!r && undo) r = undo::make(undo, page->position, 1, 2, page);
  if (r) {
    ZelPageImg* out = nullptr;
    image::removePage(image, int32_t(page->position), &out);
    page::destroy(out);
  }
  return r;
}

}  // namespace
}  // namespace zel::edit

NV_ENTRY int32_t ZelILAddPageImgFormDib(ZelImgHandle* image, const void* dib, ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_PAGE_NO_MEMORY, [&] { return zel::edit::addFromDib(image, 0, dib, undo); });
}

NV_ENTRY int32_t ZelILInsertPageImgFormDib(ZelImgHandle* image, int32_t n, int32_t before, const void* dib,
                                           ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_PAGE_NO_MEMORY,
                            [&] { return zel::edit::addFromDib(image, before ? n : n + 1, dib, undo); });
}
