#pragma once
// The steps every save is made of: the open and access records, the
// document-level entry, one page, the progress, and the reset of the
// changed state after a whole image was written.
#include <scribe/records.h>
#include <zelcmn/document.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zel::save {

// Counts the progress of a save: a growing position of a fixed total, and
// (0, 0) at the end whatever the outcome.
struct Progress {
  ZelProgressProc proc;
  int32_t total;
  int32_t at = 0;
  void step(int32_t by = 10) {
    at += by;
    if (proc) proc(at, total);
  }
  ~Progress() {
    if (proc) proc(0, 0);
  }
};

struct Target {
  std::string path;
  uint32_t format, compression, quality, pages;
  int32_t split = -1, annotation = -1;  // the flag bytes chosen in the dialog; -1: by format
};

std::unique_ptr<ScribeOpenParam> openRecord(const Target& t, uint32_t pageNo);
std::unique_ptr<ScribeAccessParam> accessOf(const II_PGINFO& bundle, const char* name);
// The document-level entry (page 0); three progress steps.
int32_t writeZero(ZelImgHandle* image, const Target& t, Progress& p);
// What a written page's bundle holds (ZEL_PGINFO_ flags) and at which
// resolutions (0: the page's own); the thumbnail box of its thumbnail.
struct PageShape {
  uint32_t flags = 7;
  uint32_t xres = 0, yres = 0;
  int32_t thumbWidth = 0, thumbHeight = 0;
};
// Page `pageNo` (by default with its annotations and thumbnail); four
// progress steps.
int32_t writePage(ZelPageImg* page, const Target& t, uint32_t pageNo, Progress& p, const PageShape& shape = {});
// Nothing of the image is changed any more and page i is page i of the
// written document (read from `path` when given).
void resetChanged(ZelImgHandle* image, const std::string& path, uint32_t pages);
// Writes a document through `write` into a new file beside `path` that
// replaces it in one step once written whole; a failure leaves `path` as
// it was and nothing beside it.  A link is followed, a document marked
// read-only is refused, and the new file keeps the old one's permissions.
int32_t writeBeside(const std::string& path, const std::function<int32_t(const std::string& temp)>& write);
// The document-level entry and every page of the image; pages of a .vpf
// image let their page files go after they are written.
// Whether writing with annotation mode `annoMode` may go on: only a mode
// that draws annotations into the pages (2) of pages that hold items asks
// the burn-in question.  `image` adds its header and footer records.
bool burnInAgreed(uint8_t annoMode, ZelImgHandle* image, const std::vector<ZelPageImg*>& pages);
std::vector<ZelPageImg*> pagesOf(ZelImgHandle* image);
int32_t writeAll(ZelImgHandle* image, const Target& t, Progress& p, bool releaseVpfPages);
// One image of a page as a one-page TIFF file: the full-resolution image
// (which 1) or the display image (2), without thumbnail or annotation.
int32_t pageToTiff(ZelPageImg* page, int32_t which, const std::string& path);
// A page's annotations alone, at 72 dpi, as entry `pageNo` of an Original
// annotation file; a page without annotation items gets no entry.  Twenty
// progress steps.
int32_t writeAnnotations(ZelPageImg* page, const Target& t, uint32_t pageNo, Progress& p);
// The closing entry of an Original annotation file: one page past the end,
// holding the placeholder annotation.
int32_t writeClosing(const Target& t);
int32_t saveVpf(ZelImgHandle* image, uint32_t pages, ZelProgressProc proc);
// The page files that hold the pages of an Original document, in page
// order; empty when it keeps its pages itself.
std::vector<std::string> pageFilesOf(const std::string& document);
// After a document written with page files (under the names of the file it
// was written as) replaced `document`: every page file takes the name of
// its page, and the `old` page files that no page names any more go.
void settlePageFiles(const std::string& document, uint32_t pages, const std::vector<std::string>& old);

}  // namespace zel::save
