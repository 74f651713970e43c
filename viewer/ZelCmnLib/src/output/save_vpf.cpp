// Saving a .vpf document: the annotations through a new working copy
// that takes the old one's place in one step once written whole, the
// changed pages as page files that the document-access library takes
// into the document.
#include <plat/file.h>
#include <plat/path.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_bundle.h>

#include <cstring>

#include "bridges/fleacs.h"
#include "bridges/flib5.h"
#include "base/gen.h"
#include "document/image.h"
#include "document/page_store.h"
#include "output/save_steps.h"

namespace zel::save {

namespace pf = plat::file;

// `which` selects both the head and the bundle's image, so the two must stay in step. The page is
// not unmapped here: saveVpf writes both images of a page first and then lets it go once. The
// library's own nonzero code is returned on a failed write.
int32_t pageToTiff(ZelPageImg* page, int32_t which, const std::string& path) {
  const flib5::Entries* f = flib5::bound();
  II_PGIMGINFO head;
  if (int32_t r = page::pageInfo(page, which, head, nullptr)) return r;
  II_PGINFO* bundle = nullptr;
  if (int32_t r = ZelFLib5CreatePgInfoByPageImgEx(page, ZEL_PGINFO_IMAGE | (which == 2 ? ZEL_PGINFO_DISPLAY : 0),
                                                  &bundle, 0, 0, nullptr, head.dwXRes, head.dwYRes,
                                                  int32_t(head.dwNumHPxl), int32_t(head.dwNumVPxl), 10000))
    return r;
  Target t{path, CFILEFRM_TIFF, head.dwImgType == 0 ? 6u : 7u, 0, 1};
  auto open = openRecord(t, 1);
  open->byAnnoMode = 0;
  if (const auto* h = static_cast<const II_PGIMGINFO*>(bundle->PgImg.lpData)) std::memcpy(&open->PgImgInfo, h, II_PGIMGINFO_SIZE);
  open->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  int8_t entry = f->open(open.get());
  if (entry < 0) {
    ZelFLib5FreePgInfo(bundle, 0);
    return ZEL_FLIB_NOT_OPENED;
  }
  auto access = accessOf(*bundle, page->title);
  // Kind 0 leaves a block out, so only the image is written.
  access->Tmb.dwKind = access->Anno.dwKind = 0;
  int32_t r = ZelFLib5SavePageImage(entry, access.get(), nullptr);
  ZelFLib5FreePgInfo(bundle, 0);
  f->close(entry);
  return r;
}

int32_t writeAnnotations(ZelPageImg* page, const Target& t, uint32_t pageNo, Progress& p) {
  ZelAntInfo* info = nullptr;
  if (int32_t r = page::loadAntInfo(page, &info)) return r;
  int32_t items = 0;
  // A page without items leaves a gap in the entries instead of moving later pages up: with items
  // on pages 1 and 3, the file gets entries 1 and 3. The 20 matches the two steps of a written
  // page.
  if (!info || AntGetItemCount(info, &items) != 0 || items == 0) {
    p.step(20);
    return 0;
  }
  II_PGIMGINFO head;
  if (int32_t r = page::pageInfo(page, 1, head, nullptr)) return r;
  // Scales a pixel count to 72 dpi, rounding down: 2480 pixels at 300 dpi give 595. The 64-bit
  // product keeps counts above 59 million from overflowing, and a resolution of 0 returns the
  // count unscaled instead of dividing by zero.
  const auto at72 = [](uint32_t v, uint32_t res) { return int32_t(res ? uint64_t(v) * 72 / res : v); };
  II_PGINFO* bundle = nullptr;
  if (int32_t r = ZelFLib5CreatePgInfoByPageImgEx(page, ZEL_PGINFO_ANNOTATION, &bundle, 0, 0, nullptr, 72, 72,
                                                  at72(head.dwNumHPxl, head.dwXRes),
                                                  at72(head.dwNumVPxl, head.dwYRes), 10000))
    return r;
  p.step();
  const flib5::Entries* f = flib5::bound();
  auto open = openRecord(t, pageNo);
  int8_t entry = f->open(open.get());
  if (entry < 0) {
    ZelFLib5FreePgInfo(bundle, 0);
    return ZEL_DOC_WRITE_FAILED;
  }
  auto access = accessOf(*bundle, page->title);
  access->PgImg.dwKind = access->Tmb.dwKind = 0;
  int32_t r = ZelFLib5SavePageImage(entry, access.get(), nullptr) ? ZEL_DOC_WRITE_FAILED : 0;
  page::unmap(page, true);
  // The access record was built from this bundle, so the bundle may only go after the save call.
  ZelFLib5FreePgInfo(bundle, 0);
  f->close(entry);
  p.step();
  return r;
}

int32_t writeClosing(const Target& t) {
  II_ANNOINFO* dummy = nullptr;
  if (int32_t r = ZelFLib5CreateDummyAnnInfo(&dummy)) return r;
  const flib5::Entries* f = flib5::bound();
  Target past = t;
  // For a document of 5 pages this writes entry 6 of 6. The count is raised in a copy, so the
  // caller's target still says 5.
  past.pages = t.pages + 1;
  auto open = openRecord(past, past.pages);
  int8_t entry = f->open(open.get());
  if (entry < 0) {
    ZelFLib5FreeAnnInfo(dummy);
    return ZEL_DOC_WRITE_FAILED;
  }
  auto access = std::make_unique<ScribeAccessParam>();
  std::memset(access.get(), 0, sizeof *access);
  // The blocks carry their size even when unused. Image and thumbnail keep kind 0 from the memset,
  // so the placeholder annotation is the only content.
  access->PgImg.dwSize = access->Tmb.dwSize = access->Anno.dwSize = II_MEMBLK_SIZE;
  access->Anno.dwKind = II_MEMBLK_GLOBAL;
  access->Anno.hGlobal = access->Anno.lpData = dummy;
  int32_t r = ZelFLib5SavePageImage(entry, access.get(), nullptr) ? ZEL_DOC_WRITE_FAILED : 0;
  ZelFLib5FreeAnnInfo(dummy);
  f->close(entry);
  return r;
}

// Runs in a fixed order: annotations into a fresh working copy, that copy into the document,
// changed pages as TIFF files, the document's update, and last the references read back.
int32_t saveVpf(ZelImgHandle* image, uint32_t pages, ZelProgressProc proc) {
  const fleacs::Entries* acs = fleacs::bound();
  if (!acs) return ZEL_FLEACS_NOT_BOUND;
  const std::string path = page::text(image->path), folder = page::text(image->tempFolder);
  const std::string working = folder + "/Org.pdk", fresh = folder + "/OrgTmp.pdk";
  // Each entry is written by its own open of this path, so a file left by an earlier run must be
  // gone before the first one.
  pf::remove(fresh);
  Target t{fresh, CFILEFRM_RQTN, image->compression, image->quality, pages};
  Progress p{proc, int32_t(80 * pages + 20)};
  if (proc) proc(10, p.total);
  p.at = 10;
  int32_t r = writeZero(image, t, p);
  for (uint32_t i = 1; r == 0 && i <= pages; ++i) {
    ZelPageImg* page = nullptr;
    r = image::page(image, int32_t(i), &page);
    p.step();
    if (r == 0) r = writeAnnotations(page, t, i, p);
  }
  if (r == 0) r = writeClosing(t);
  // Reached only with every entry and the closing one written. Up to this point a failure leaves
  // both the old working copy and the document as they were.
  if (r == 0 && pf::replace(fresh, working) != pf::Status::Ok) r = ZEL_DOC_WRITE_FAILED;
  if (r) {
    pf::remove(fresh);
    return r;
  }
  gen::CurrentFolder in(plat::path::folderOf(path));
  if (acs->updateRqtnFile(path.c_str(), working.c_str())) return ZEL_DOC_VPF_NOT_UPDATED_ANNOTATIONS;
  void* document = nullptr;
  if (acs->vpfNewOpen(path.c_str(), &document)) return ZEL_DOC_VPF_NO_PAGES;
  for (uint32_t i = 1; i <= pages; ++i) {
    ZelPageImg* page = nullptr;
    r = image::page(image, int32_t(i), &page);
    // Unchanged pages get no new TIFF files, but their reference is still set below. They advance
    // by 20, the same as the two steps of a changed page.
    if (r == 0 && (page->flags & page::kChanged)) {
      r = pageToTiff(page, 1, page::fileName(page, 0x11));
      p.step();
      if (r == 0) r = pageToTiff(page, 2, page::fileName(page, 0x12));
      p.step();
    } else {
      p.step(20);
    }
    // The call takes no page number, only 1 for the first page and 0 for each following one, so
    // pages must be visited in order from 1.
    if (r == 0 && acs->vpfSetFleCommandStr(document, i == 1 ? 1 : 0, page->sourceReference)) r = ZEL_DOC_VPF_NO_REFERENCE;
    // `page` stays null when image::page failed, and this line runs before the error is acted on.
    if (page) page::unmap(page, true);
    if (r) {
      acs->vpfClose(document);
      return r;
    }
  }
  // The document is closed before the update, which works on the file by its path, and opened
  // again afterwards.
  acs->vpfClose(document);
  if (acs->updateVpfFile(path.c_str())) return ZEL_DOC_VPF_NOT_UPDATED;
  // The TIFF files are removed only now, after the update has taken them in. A page that cannot be
  // fetched is passed over, since the document itself is already written.
  for (uint32_t i = 1; i <= pages; ++i) {
    ZelPageImg* page = nullptr;
    if (image::page(image, int32_t(i), &page) == 0 && page::isUpdated(page)) {
      pf::remove(page::fileName(page, 0x11));
      pf::remove(page::fileName(page, 0x12));
    }
    p.step(20);
  }
  // Reads each page's reference back from the updated document, so that the next save hands over
  // the current ones.
  if (acs->vpfOpen(path.c_str(), &document)) return ZEL_DOC_VPF_NO_PAGES;
  char reference[fleacs::kTextSize];
  for (uint32_t i = 1; i <= pages; ++i) {
    ZelPageImg* page = nullptr;
    p.step();
    if (image::page(image, int32_t(i), &page)) continue;
    reference[0] = 0;
    if (acs->vpfGetFleCommandStr(document, i == 1 ? 1 : 0, reference) == 0) page::setText(page->sourceReference, reference);
  }
  acs->vpfClose(document);
  // Comes last because the loops above still decide by the pages' changed state. An earlier return
  // leaves the pages marked, so the next save writes them again.
  resetChanged(image, "", pages);
  return 0;
}

}  // namespace zel::save
