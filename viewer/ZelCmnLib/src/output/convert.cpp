// Whole-document conversions through the image file library: multi-page
// TIFF with or without its annotation file, .vpf documents, TIFF and PDF
// of chosen pages; annotations burnt into a page; the page files of a
// .vpf image fetched.  Each conversion opens its source into an image of
// its own, which it deletes before it returns.
#include <plat/export.h>
#include <plat/file.h>
#include <plat/path.h>
#include <zelcmn/annotation.h>
#include <zelcmn/convert.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_bundle.h>

#include <memory>
#include <string>
#include <vector>

#include "corrections/ant_burn.h"
#include "api/ant_render.h"
#include "output/convert_range.h"
#include "bridges/fleacs.h"
#include "base/gen.h"
#include "document/image.h"
#include "document/page_store.h"
#include "corrections/page_view.h"
#include "corrections/pg_correction.h"
#include "document/pgmem.h"
#include "output/save_steps.h"
#include "document/undo.h"
#include "document/undo_recording.h"

namespace zel::convert {

// Turns a page selection into page numbers in the order written, duplicates included and without
// comparing them with count: "3-1,5" gives 1, 2, 3, 5. A null or empty text selects pages 1 to
// count. Characters other than digits, commas and hyphens are skipped, so "1 2" reads as 12.
std::vector<int32_t> pageRange(const char* text, uint32_t count) {
  std::string t = text && *text ? text : "1-" + std::to_string(count);
  std::vector<int32_t> pages;
  bool digits = false, haveFirst = false;
  int64_t current = 0, first = 0;
  auto endItem = [&] {
    if (digits && !haveFirst) {
      pages.push_back(int32_t(current));
    } else if (digits && haveFirst) {
      int64_t last = current;
      // A range written backwards is turned round, so "7-5" gives 5, 6, 7.
      if (last < first) std::swap(first, last);
      // The counter has 64 bits, so it can step past INT32_MAX and end the loop.
      for (int64_t p = first; p <= last; ++p) pages.push_back(int32_t(p));
    }
    // An item ending in "-" selects nothing.
    digits = haveFirst = false;
    current = first = 0;
  };
  for (char c : t) {
    if (c == ',') {
      endItem();
    } else if (c == '-') {
      if (!digits) continue;  // a "-" with no number before it
      // A further hyphen in the same item keeps the first number and drops the middle one: "2-4-6"
      // gives 2 to 6.
      if (!haveFirst) first = current, haveFirst = true;
      digits = false;
      current = 0;
    } else if (c >= '0' && c <= '9') {
      // Held at INT32_MAX after each digit, so a long row of digits cannot overflow the sum or the
      // later cast.
      current = std::min<int64_t>(current * 10 + (c - '0'), INT32_MAX);
      digits = true;
    }
  }
  // The last item has no comma after it and is ended here.
  endItem();
  return pages;
}

namespace {

// Lets the early returns of the conversions delete their source image without code of their own.
struct ImageDeleter {
  void operator()(ZelImgHandle* image) const { ZelILDeleteImgHandle(image); }
};
using Image = std::unique_ptr<ZelImgHandle, ImageDeleter>;

int32_t openSource(const char* path, Image& out) {
  ZelImgHandle* image = nullptr;
  if (int32_t r = ZelILCreateImgHandleEx(&image, path, 0, nullptr, nullptr, nullptr)) return r;
  out.reset(image);
  return 0;
}

// The output path with a new extension (folder and file title kept); a
// file of that name goes first.
std::string outputName(const char* path, const char* extension) {
  const std::string native = plat::path::fromWindows(path ? path : "");
  std::string stem = gen::fileTitle(native);
  // Cuts at the last dot, so "a.b.pdk" becomes "a.b". A dot in first place stays, as cutting there
  // would leave no name.
  if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  std::string folder = plat::path::folderOf(native);
  std::string out = (folder.empty() ? "" : folder + "/") + stem + extension;
  plat::file::remove(out);
  return out;
}

// Reports (step, total) after each page step and (0, 0) at the end.
using Steps = save::Progress;

// A .pdk annotation file of the image: the document-level entry, then each
// page with items as an annotation-only page j of n, and the closing entry.
int32_t writeAnnotationFile(ZelImgHandle* image, const std::string& path, uint32_t n, Steps* steps) {
  save::Target t{path, CFILEFRM_RQTN, 0, 0, n};
  // The save steps get a progress without a callback, because the caller's steps are counted here,
  // one for each page.
  save::Progress quiet{nullptr, 0};
  if (save::writeZero(image, t, quiet)) return ZEL_DOC_WRITE_FAILED;
  for (uint32_t j = 1; j <= n; ++j) {
    ZelPageImg* page = nullptr;
    if (int32_t r = image::page(image, int32_t(j), &page)) return r;
    if (int32_t r = save::writeAnnotations(page, t, j, quiet)) return r;
    page::unmap(page, true);
    if (steps) steps->step(1);
  }
  return save::writeClosing(t) ? ZEL_DOC_WRITE_FAILED : 0;
}

// Goes over the pages twice, or three times in mode 0, which also writes the annotation file. The
// first pass settles the compression before any page is written, since one target serves the whole
// TIFF.
int32_t toMultiTiff(const char* source, const char* output, int32_t mode, ZelProgressProc progress) {
  Image image;
  const std::string tif = outputName(output, ".tif");
  const std::string pdk = outputName(output, ".pdk");
  Steps steps{progress, 0};
  if (int32_t r = openSource(source, image)) return r;
  uint32_t n = 0;
  if (int32_t r = ZelILGetPageCount(image.get(), &n)) return r;
  // One step for each page in each pass: 5 pages make 15 steps in mode 0 (survey, annotations,
  // image) and 10 in the other modes.
  steps.total = int32_t((mode == 0 ? 3 : 2) * n);
  bool allBw = true;
  for (uint32_t i = 1; i <= n; ++i) {
    ZelPageImg* page = nullptr;
    II_PGIMGINFO head;
    if (int32_t r = image::page(image.get(), int32_t(i), &page)) return r;
    if (int32_t r = page::pageInfo(page, 1, head, nullptr)) return r;
    // A single page of another image type clears this for good, and the whole file then takes the
    // second pair of compression values below.
    allBw = allBw && head.dwImgType == 0;
    page::unmap(page, true);
    steps.step(1);
  }
  if (mode == 0) {
    if (int32_t r = writeAnnotationFile(image.get(), pdk, n, &steps)) return r;
  }
  save::Target t{tif, CFILEFRM_TIFFMLTPG, allBw ? 4u : 7u, allBw ? 0u : 128u, n, 0, mode == 2 ? 2 : 0};
  save::PageShape shape{mode == 2 ? 15u : 7u, 0, 0, pgmem::thumbWidth(), pgmem::thumbHeight()};
  save::Progress quiet{nullptr, 0};
  for (uint32_t i = 1; i <= n; ++i) {
    ZelPageImg* page = nullptr;
    if (int32_t r = image::page(image.get(), int32_t(i), &page)) return r;
    if (int32_t r = save::writePage(page, t, i, quiet, shape)) return r;
    steps.step(1);
  }
  return 0;
}

int32_t toVpf(const char* source, const char* output, uint32_t* count) {
  const fleacs::Entries* acs = fleacs::bound();
  if (!acs) return ZEL_FLEACS_NOT_BOUND;
  Image image;
  const std::string vpf = outputName(output, ".vpf");
  const std::string pdk = outputName(output, ".pdk");
  if (int32_t r = openSource(source, image)) return r;
  uint32_t n = 0;
  if (int32_t r = ZelILGetPageCount(image.get(), &n)) return r;
  save::Target t{pdk, CFILEFRM_RQTN, 0, 0, n};
  save::Progress quiet{nullptr, 0};
  if (save::writeZero(image.get(), t, quiet)) return ZEL_DOC_WRITE_FAILED;
  gen::CurrentFolder in(plat::path::folderOf(vpf));
  void* document = nullptr;
  if (acs->vpfNewOpen(vpf.c_str(), &document) || !document) return ZEL_DOC_VPF_NO_PAGES;
  // Closes the document on the early returns below. It refers to the variable rather than copying
  // it, so setting document to null later turns it off.
  struct Closer {
    const fleacs::Entries* acs;
    void*& document;
    ~Closer() {
      if (document) acs->vpfClose(document);
    }
  } closer{acs, document};
  for (uint32_t i = 1; i <= n; ++i) {
    ZelPageImg* page = nullptr;
    if (int32_t r = image::page(image.get(), int32_t(i), &page)) return r;
    if (int32_t r = page::load(page, 1, nullptr)) return r;
    // The second image is loaded only for a high-resolution page. If the page is not one, or that
    // load fails, replaceImage runs before images 1 and 2 are written to their files.
    if (!page::isHighRes(page) || page::load(page, 2, nullptr) != 0) {
      if (int32_t r = page::replaceImage(page, nullptr, nullptr)) return r;
    }
    const std::string full = page::fileName(page, 0x11), shown = page::fileName(page, 0x12);
    // A file that cannot be opened is reported as a failed write; other codes pass through
    // unchanged.
    if (int32_t r = save::pageToTiff(page, 1, full)) return r == ZEL_FLIB_NOT_OPENED ? ZEL_DOC_WRITE_FAILED : r;
    if (int32_t r = save::pageToTiff(page, 2, shown)) return r == ZEL_FLIB_NOT_OPENED ? ZEL_DOC_WRITE_FAILED : r;
    page::setChanged(page, true);
    const std::string command = "L," + full + "," + shown;
    // The first page's command is set with 1, the later ones with 0.
    if (acs->vpfSetFleCommandStr(document, i == 1 ? 1 : 0, command.c_str())) return ZEL_DOC_VPF_NO_REFERENCE;
    if (int32_t r = save::writeAnnotations(page, t, i, quiet)) return r;
    page::unmap(page, true);
  }
  if (save::writeClosing(t)) return ZEL_DOC_WRITE_FAILED;
  acs->vpfClose(document);
  // Without this the closer would close the document a second time on return.
  document = nullptr;
  if (acs->updateVpfFile(vpf.c_str())) return ZEL_DOC_VPF_NOT_UPDATED;
  // The document names its annotation file.
  if (acs->updateRqtnFile(vpf.c_str(), pdk.c_str())) return ZEL_DOC_VPF_NOT_UPDATED_ANNOTATIONS;
  // Set only when all steps succeeded; the entry function has put 0 there beforehand.
  if (count) *count = n;
  return 0;
}

// Writes the selected pages one after another under new numbers: with the range "5,2", source page
// 5 becomes page 1 of the output. A selection without pages returns 0 and writes nothing.
int32_t ofPages(const char* source, const char* output, int32_t compression, const char* range, bool pdf) {
  Image image;
  const std::string path = outputName(output, pdf ? ".pdf" : ".tif");
  if (int32_t r = openSource(source, image)) return r;
  uint32_t n = 0;
  if (int32_t r = ZelILGetPageCount(image.get(), &n)) return r;
  const std::vector<int32_t> pages = pageRange(range, n);
  const uint8_t format = pdf ? CFILEFRM_PDF : CFILEFRM_TIFFMLTPG;
  save::Progress quiet{nullptr, 0};
  for (size_t c = 1; c <= pages.size(); ++c) {
    ZelPageImg* page = nullptr;
    if (int32_t r = image::page(image.get(), pages[c - 1], &page)) return r;
    // The document-level entry is written once, and only after the first selected page was
    // obtained, so a failure there starts no output file.
    if (c == 1) {
      save::Target zero{path, format, 0, 0, 1, 0, 2};
      if (save::writeZero(image.get(), zero, quiet)) return ZEL_DOC_WRITE_FAILED;
    }
    II_PGIMGINFO head;
    if (int32_t r = page::pageInfo(page, 1, head, nullptr)) return r;
    const bool bw = head.dwImgType == 0;
    // A negative compression leaves the choice to the page's own image type, so pages of one
    // output may differ. For example, a page of type 0 gets 3 in a PDF and 6 in a TIFF.
    const uint32_t cmp = compression >= 0 ? uint32_t(compression) : pdf ? (bw ? 3u : 16u) : (bw ? 6u : 7u);
    // A PDF page announces whether more follow, so that the file library
    // knows when the document ends.
    const uint32_t announced = pdf && c < pages.size() ? uint32_t(c + 1) : uint32_t(c);
    save::Target t{path, format, cmp, 44, announced, 0, 2};
    save::PageShape shape{ZEL_PGINFO_IMAGE | ZEL_PGINFO_ANNOTATION};
    if (int32_t r = save::writePage(page, t, uint32_t(c), quiet, shape)) return r;
  }
  return 0;
}

// Burns the page's annotations into its image and clears them, with the
// records of both at the head of the list.
int32_t merge(ZelImgHandle* image, int32_t pageNo, UndoList& list) {
  ZelPageImg* page = nullptr;
  if (int32_t r = image::page(image, pageNo, &page)) return r;
  ZelAntInfo* info = nullptr;
  if (int32_t r = page::loadAntInfo(page, &info)) return r;
  ZelUndoItem* pageRecord = nullptr;
  ZelUndoItem* antRecord = nullptr;
  // Both records are made before anything changes, as they have to hold the state to return to. A
  // page without annotation info gets no second record.
  if (int32_t r = undo::create(&pageRecord, 1, 1, page)) return r;
  if (info && undo::create(&antRecord, 4, 1, info) != 0) {
    undo::release(pageRecord);
    return ZEL_UNDO_NO_MEMORY;
  }
  // For failures up to the installing of the new image: nothing is to be reversed yet, so the
  // records are released and not undone.
  auto freeBoth = [&](int32_t r) {
    undo::release(pageRecord);
    undo::release(antRecord);
    return r;
  };
  if (int32_t r = page::load(page, 1, nullptr)) return freeBoth(r);
  const II_PGIMGINFO* head = pgmem::pageHead(page->full);
  if (!head) return freeBoth(ZEL_FLIB_NO_DATA);
  // A copy, because head points into the page's own block, which is replaced further down while
  // these values are still needed.
  const II_PGIMGINFO h = *head;
  // Drawing uses the higher resolution on both axes: a page of 200 by 100 is drawn at 200 by 200
  // and brought back to its own pixel size afterwards.
  const uint32_t m = std::max(h.dwXRes, h.dwYRes);
  pageview::OwnedBlock work;
  if (int32_t r = pageview::squareCopy(page->full, h, 0, work.b)) return freeBoth(r);
  if (int32_t r = antburn::draw(info, work.b, m, m, h.dwNumHPxl, h.dwNumVPxl)) return freeBoth(r);
  pageview::OwnedBlock result;
  if (h.dwXRes != h.dwYRes) {
    if (int32_t r = ZelILibPgMemResolutionConvert(work.get(), result.get(), 0, h.dwNumHPxl, h.dwNumVPxl, nullptr))
      return freeBoth(r);
    // The header gets the page's two different resolutions back, so that the result matches the
    // original in more than its pixel counts.
    if (auto* made = static_cast<II_PGIMGINFO*>(pgmem::data(result.b))) made->dwXRes = h.dwXRes, made->dwYRes = h.dwYRes;
  } else {
    result.b = work.b;
    // The block has moved to result; emptying work keeps the two owners from freeing it twice.
    work.b = II_MEMBLK{};
  }
  II_MEMBLK installed{};
  // Ownership leaves result here, so its destructor does not free the block that goes into the
  // page.
  result.handOut(installed);
  if (int32_t r = page::replaceImage(page, &installed, nullptr)) return freeBoth(r);
  if (info && AntDeleteAllItems(info) != 0) {
    // The new image is already in the page, so from here on a failure must undo the page record;
    // releasing it would leave the annotations both burnt in and listed.
    undo::undo(image, pageRecord);
    undo::release(antRecord);
    return ZEL_INFO_NONE;
  }
  if (int32_t r = ZelILAddUndoItemToTop(list.list(), pageRecord)) {
    // Undone in reverse order of the changes: first the annotations return, then the image.
    if (antRecord) undo::undo(image, antRecord);
    undo::undo(image, pageRecord);
    return r;
  }
  // Added second, so this record lies above the page record and is undone before it.
  if (antRecord) {
    if (int32_t r = ZelILAddUndoItemToTop(list.list(), antRecord)) {
      undo::undo(image, antRecord);
      return r;
    }
  }
  return 0;
}

}  // namespace
}  // namespace zel::convert

namespace cv = zel::convert;

// Mode 0 also writes a .pdk annotation file beside the TIFF; modes 1 and 2 write the TIFF alone.
NV_ENTRY int32_t ZelILConvertPdkToMTiff(const char* source, const char* output, int32_t mode,
                                        ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&] { return cv::toMultiTiff(source, output, mode, progress); });
}

NV_ENTRY int32_t ZelILConvertToVpf(const char* source, const char* output, uint32_t* count) {
  if (count) *count = 0;
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&] { return cv::toVpf(source, output, count); });
}

// A null or empty range takes all pages.
NV_ENTRY int32_t ZelILConvertToTif(const char* source, const char* output, int32_t compression, const char* range) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&] { return cv::ofPages(source, output, compression, range, false); });
}

NV_ENTRY int32_t ZelILConvertToPdf(const char* source, const char* output, int32_t compression, const char* range) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&] { return cv::ofPages(source, output, compression, range, true); });
}

// With a list in *undo the records go on top of it. With *undo null a new list is handed back, on
// success only. With undo itself null the merge stands and its records are freed with the list.
NV_ENTRY int32_t ZelILMergeAnnotation(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    zel::UndoList list(undo);
    if (int32_t r = list.prepare()) return r;
    // On failure the destructor of list frees a list made here, while one from the caller stays
    // the caller's.
    if (int32_t r = cv::merge(image, pageNo, list)) return r;
    list.finish();
    return 0;
  });
}

// Goes through the pages in any format, so a page that cannot be obtained ends the call with its
// error, but files are fetched for the .vpf format alone.
NV_ENTRY int32_t ZelILLoadAllFleFile(ZelImgHandle* image) {
  return plat::guardedEntry(ZEL_PAGE_NO_MEMORY, [&]() -> int32_t {
    if (!image) return ZEL_IMG_NONE;
    uint32_t n = 0;
    if (int32_t r = ZelILGetPageCount(image, &n)) return r;
    for (uint32_t i = 1; i <= n; ++i) {
      ZelPageImg* page = nullptr;
      if (int32_t r = zel::image::page(image, int32_t(i), &page)) return r;
      if (image->formatType == zel::image::kVpfFormat) zel::page::fetchOrgFiles(page);
    }
    return 0;
  });
}
