// Saving to a file chosen in the image file library's save dialog: the
// whole image, one page, a bitmap handle, or a selection of pages as a
// new document.  A document written into one file goes through a new file
// beside the target that takes its place once written whole.
#include <plat/export.h>
#include <plat/text.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_bundle.h>
#include <zelcmn/save.h>

#include <cstring>
#include <vector>

#include "bridges/flib5.h"
#include "base/gen.h"
#include "document/idx_list.h"
#include "document/image.h"
#include "document/page_store.h"
#include "document/pgmem.h"
#include "output/save_steps.h"

namespace zel::save {
namespace {

// Records of the pages to write, each head carrying its page's type, depth,
// resolutions and size, and the answer of the dialog: 1311 when cancelled.
// A choice that would draw the pages' annotations into them is asked
// about; when the answer is no, the dialog comes again.
int32_t choose(const char* folder, std::vector<ScribeOpenParam>& records, const std::string& suggested,
               ZelImgHandle* image, const std::vector<ZelPageImg*>& pages) {
  // The writers below call the bound library without testing it again, so an unbound library has
  // to end the save here, before a dialog or file is opened.
  const flib5::Entries* f = flib5::bound();
  if (!f) return ZEL_FLIB_NOT_BOUND;
  // The dialog writes its choices into the records. Each round starts again from these copies, so
  // a declined choice leaves nothing behind but the file name.
  const std::vector<ScribeOpenParam> heads = records;
  std::string name = suggested;
  while (true) {
    ScribeSaveDlgParam request;
    std::memset(&request, 0, sizeof request);
    if (folder) plat::text::copyToBuffer(request.szTitle, sizeof request.szTitle, folder);
    request.dwNumPages = uint32_t(records.size());
    request.byUpdateCheck = 1;
    records = heads;
    // Only the first record carries the name to the dialog, and the file name, forms and modes are
    // read back from that record too.
    plat::text::copyToBuffer(records.front().szFileName, sizeof records.front().szFileName, name);
    // The document's own format, which the dialog offers first.
    if (image && image->formatType > 0 && image->formatType <= CFILEFRM_PDF)
      records.front().byPgFileForm = uint8_t(image->formatType);
    // Any nonzero answer counts as a cancel, and since nothing has been written yet there is
    // nothing to undo.
    if (f->selectSaveName(&request, records.data()) != 0) return ZEL_DOC_CANCELLED;
    if (burnInAgreed(records.front().byAnnoMode, image, pages)) return 0;
    // The name just chosen becomes the next suggestion. strnlen keeps the read inside the field
    // even when the name fills it without a terminating zero.
    name.assign(records.front().szFileName, strnlen(records.front().szFileName, sizeof records.front().szFileName));
  }
}

// The size field is set after the copy, so the record states the right size whatever the source
// head held there.
void setHead(ScribeOpenParam& record, const II_PGIMGINFO& head) {
  std::memcpy(&record.PgImgInfo, &head, II_PGIMGINFO_SIZE);
  record.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
}

// Reads the head of the full image (which 1) and lets the page go at once, so describing a long
// document does not hold all its pages. The head is a local copy and outlives the unmap.
int32_t headOf(ZelPageImg* page, ScribeOpenParam& record) {
  II_PGIMGINFO head;
  if (int32_t r = page::pageInfo(page, 1, head, nullptr)) return r;
  page::unmap(page, true);
  setHead(record, head);
  return 0;
}

// The values fill Target by position. Format, compression, quality and pages are all uint32_t, so
// two swapped entries would still compile. Split and annotation receive the dialog's bytes here
// and so never keep their -1 default.
Target targetOf(const ScribeOpenParam& r) {
  std::string path(r.szFileName, strnlen(r.szFileName, sizeof r.szFileName));
  return {path, r.byPgFileForm, r.byCmpForm, r.byQuality, r.dwNumPgs, r.byPgFileMode, r.byAnnoMode};
}

// Writes one file beside the target and puts it in place; page files (split
// mode) are written where the file library names them.
int32_t writeTarget(const Target& t, const std::function<int32_t(const Target&)>& write) {
  // The library derives the page files' names from the path it is given, so a temporary path would
  // end up in those names, and writeBeside puts only one file in place.
  if (t.split == 1) return write(t);
  // Only the copy gets the temporary path. The caller's target keeps the final one, which
  // saveImageAs still needs after the write.
  return writeBeside(t.path, [&](const std::string& temp) {
    Target beside = t;
    beside.path = temp;
    return write(beside);
  });
}

// Describes all pages, asks for the target, writes, and only then makes the image belong to the
// new file. Every error returns before that last part, so the image goes on describing its old
// file.
int32_t saveImageAs(const char* folder, ZelImgHandle* image, ZelProgressProc proc) {
  if (!image) return ZEL_IMG_NONE;
  uint32_t pages = 0;
  if (int32_t r = pagelist::count(image->pages, pages)) return r;
  const bool vpf = image->formatType == image::kVpfFormat;
  std::vector<ScribeOpenParam> records(pages);
  ZelPageImg* first = nullptr;
  if (int32_t r = image::page(image, 1, &first)) return r;
  // Every page of a .vpf image is described by page 1, read once.
  for (uint32_t i = 1; i <= pages; ++i) {
    // Page 1 goes through headOf in the first round, so records[0] is filled before any later page
    // copies it.
    if (vpf && i > 1) {
      records[i - 1].PgImgInfo = records[0].PgImgInfo;
      continue;
    }
    ZelPageImg* page = nullptr;
    if (int32_t r = image::page(image, int32_t(i), &page)) return r;
    if (int32_t r = headOf(page, records[i - 1])) return r;
  }
  if (int32_t r = choose(folder, records, page::text(first->title), image, pagesOf(image))) return r;
  // Checked before the first write, so a failure here leaves an existing target untouched.
  if (int32_t r = image::pagesReadable(image)) return r;
  const Target t = targetOf(records.front());
  Progress p{proc, int32_t(50 * pages + 30)};
  if (proc) proc(10, p.total);
  p.at = 10;
  if (int32_t r = writeTarget(t, [&](const Target& to) { return writeAll(image, to, p, vpf); })) return r;
  if (proc) proc(p.total, p.total);
  // These use t.path and not the path seen by the writer, which named a temporary file that no
  // longer exists under that name.
  page::setText(image->path, t.path);
  image->formatType = t.format;
  image->compression = t.compression;
  image->quality = t.quality;
  page::setText(image->title, gen::fileTitle(t.path));
  resetChanged(image, t.path, pages);
  return 0;
}

// Unlike saveImageAs this only exports: the image keeps its path, format and changed state. The
// page becomes page 1 of the new document.
int32_t savePageAs(const char* folder, ZelPageImg* page, ZelProgressProc proc) {
  if (!page) return ZEL_PAGE_NONE;
  std::vector<ScribeOpenParam> records(1);
  if (int32_t r = headOf(page, records[0])) return r;
  ZelImgHandle* image = page::imageOf(page);
  if (int32_t r = choose(folder, records, page::text(page->title), image, {page})) return r;
  // The document-level entry takes three steps of 10 and the page four, so 30 + 40 = 70. A page
  // without an image gets no such entry, which leaves 40.
  Progress p{proc, image ? 70 : 40};
  return writeTarget(targetOf(records[0]), [&](const Target& to) {
    if (image) {
      if (int32_t r = writeZero(image, to, p)) return r;
    }
    return writePage(page, to, 1, p);
  });
}

// The pages may belong to different images. The first page's image alone supplies the suggested
// format, the header and footer for the burn-in question, and the document-level entry.
int32_t saveSelectionAs(const char* folder, ZelIdxInfo* list, ZelProgressProc proc) {
  uint32_t count = 0;
  if (int32_t r = idx::count(list, count)) return r;
  std::vector<ZelPageImg*> pages(count);
  std::vector<ScribeOpenParam> records(count);
  for (uint32_t i = 0; i < count; ++i) {
    void* item = nullptr;
    // The list counts from 1 and the vectors from 0. A null item ends the save before the dialog
    // appears.
    if (int32_t r = idx::get(list, int32_t(i + 1), item)) return r;
    pages[i] = static_cast<ZelPageImg*>(item);
    if (!pages[i]) return ZEL_PAGE_NONE;
    if (int32_t r = headOf(pages[i], records[i])) return r;
  }
  ZelImgHandle* image = page::imageOf(pages[0]);
  if (int32_t r = choose(folder, records, page::text(pages[0]->title), image, pages)) return r;
  Progress p{proc, int32_t(40 * count + 30)};
  return writeTarget(targetOf(records[0]), [&](const Target& to) {
    if (image) {
      if (int32_t r = writeZero(image, to, p)) return r;
    }
    for (uint32_t i = 0; i < count; ++i) {
      // Pages are numbered by their place in the selection: choosing pages 5 and 9 of a document
      // writes pages 1 and 2.
      if (int32_t r = writePage(pages[i], to, i + 1, p)) return r;
      // Looked up for each page, because one selection can mix pages of .vpf images with others.
      ZelImgHandle* owner = page::imageOf(pages[i]);
      if (owner && owner->formatType == image::kVpfFormat) page::clearTempFiles(pages[i]);
    }
    return 0;
  });
}

// There is no page or image behind the bitmap, so the burn-in question is never put, whatever
// annotation mode is chosen. Here `image` is only a head record made from the bitmap.
int32_t saveBitmapAs(const char* folder, ZelBmpHandle* bitmap) {
  if (!bitmap) return ZEL_BMP_NO_HANDLE;
  char title[260];
  if (int32_t r = ZelBmpGetImgTitle(bitmap, title)) return r;
  II_PGIMGINFO* image = nullptr;
  if (int32_t r = ZelFLib5CreatePgImgInfoByBmp(bitmap, &image)) return r;
  std::vector<ScribeOpenParam> records(1);
  setHead(records[0], *image);
  // From here the result is carried in r instead of returned, so that a cancel and a failed write
  // both reach the release of `image` at the end.
  int32_t r = choose(folder, records, title, nullptr, {});
  if (r == 0) {
    Target t = targetOf(records[0]);
    // Overrides the dialog's flags: a bitmap is always written as one file, and therefore always
    // through writeBeside.
    t.split = t.annotation = 0;
    r = writeTarget(t, [&](const Target& to) {
      const flib5::Entries* f = flib5::bound();
      auto open = openRecord(to, 1);
      setHead(*open, *image);
      int8_t entry = f->open(open.get());
      if (entry < 0) return ZEL_DOC_WRITE_FAILED;
      II_PGINFO bundle{};
      bundle.PgImg.dwKind = II_MEMBLK_GLOBAL;
      // The bundle only borrows the record. It is released once, after the write, and the bundle
      // itself must not be freed.
      bundle.PgImg.hGlobal = bundle.PgImg.lpData = image;
      auto access = accessOf(bundle, title);
      access->Tmb.dwKind = access->Anno.dwKind = 0;
      int32_t written = ZelFLib5SavePageImage(entry, access.get(), nullptr) ? ZEL_DOC_WRITE_FAILED : 0;
      // Has to be closed before the writer returns, because writeBeside then puts the file in
      // place.
      f->close(entry);
      return written;
    });
  }
  ZelFLib5FreePgImgInfo(image);
  return r;
}

// A rectangle of page n as a new one-page document: the cut-out with the
// page's annotations and the common ones moved to its corner, no
// thumbnail, no document-level entry.
int32_t saveAreaAs(const char* folder, ZelImgHandle* image, int32_t pageNo, const int32_t* rect,
                   ZelProgressProc proc) {
  ZelPageImg* page = nullptr;
  if (int32_t r = image::page(image, pageNo, &page)) return r;
  std::vector<ScribeOpenParam> records(1);
  if (int32_t r = headOf(page, records[0])) return r;
  // Tested before the dialog, so nobody picks a file name for an area that was never given.
  if (!rect) return ZEL_ILIB_COPY_AREA;
  if (int32_t r = choose(folder, records, page::text(page->title), image, {page})) return r;
  Progress p{proc, 40};
  return writeTarget(targetOf(records[0]), [&](const Target& to) {
    const flib5::Entries* f = flib5::bound();
    II_PGIMGINFO head;
    // headOf let the page go before the dialog, so its head is read again here. The page's own
    // resolution and size are passed on, which keeps the cut-out at full scale.
    if (int32_t r = page::pageInfo(page, 1, head, nullptr)) return r;
    II_PGINFO* bundle = nullptr;
    if (int32_t r = ZelFLib5CreatePgInfoByPageImgArea(page, 13, &bundle, 0, 0, proc, head.dwXRes, head.dwYRes,
                                                      int32_t(head.dwNumHPxl), int32_t(head.dwNumVPxl), rect, 10000))
      return r;
    p.step();
    std::memset(&bundle->Tmb, 0, sizeof bundle->Tmb);
    auto open = openRecord(to, 1);
    // The head shown in the dialog describes the whole page. The file needs the head of the
    // cut-out, whose width and height are smaller for a partial rectangle.
    if (const II_PGIMGINFO* cut = pgmem::pageHead(bundle->PgImg)) std::memcpy(&open->PgImgInfo, cut, II_PGIMGINFO_SIZE);
    open->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    // Preset to failure so that a failed open skips the writing but still passes through the
    // release of bundle and page below.
    int32_t r = ZEL_DOC_WRITE_FAILED;
    int8_t entry = f->open(open.get());
    if (entry >= 0) {
      p.step();
      auto access = accessOf(*bundle, "");
      r = ZelFLib5SavePageImage(entry, access.get(), nullptr) ? ZEL_DOC_WRITE_FAILED : 0;
      f->close(entry);
    }
    ZelFLib5FreePgInfo(bundle, 1);
    page::unmap(page, true);
    p.step();
    return r;
  });
}

}  // namespace
}  // namespace zel::save

// The two unnamed numbers have no effect on the save.
NV_ENTRY int32_t ZelILSaveImgInfoWithCmnDialog(const char* folder, ZelImgHandle* image, int32_t, int32_t,
                                               ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&] { return zel::save::saveImageAs(folder, image, progress); });
}

NV_ENTRY int32_t ZelILSavePageImgInfoWithCmnDialog(const char* folder, ZelPageImg* page, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&] { return zel::save::savePageAs(folder, page, progress); });
}

// The progress callback is accepted but never called, as saveBitmapAs reports no progress.
NV_ENTRY int32_t ZelILSaveAreaImgInfoWithCmnDialog(const char* folder, ZelBmpHandle* bitmap, ZelProgressProc) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&] { return zel::save::saveBitmapAs(folder, bitmap); });
}

NV_ENTRY int32_t ZelILSaveSelectPageWithCmnDialog(const char* folder, ZelIdxInfo* list, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED,
                            [&] { return zel::save::saveSelectionAs(folder, list, progress); });
}

NV_ENTRY int32_t ZelILSaveAreaPageImageWithCmnDialog(const char* folder, ZelImgHandle* image, int32_t pageNo,
                                                     const int32_t* rect, void*, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED,
                            [&] { return zel::save::saveAreaAs(folder, image, pageNo, rect, progress); });
}
