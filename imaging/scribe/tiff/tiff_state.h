#pragma once
// Inside the TIFF back-end: the page coder and the helpers its halves share.
#include <scribe/bindings.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scribe::tiffio {

// Compression 3, 4, 9 or 34661: the fax codings this back-end handles.
bool faxCompression(uint16_t compression);
// The current page's compression when it is a one-bit page (`checkDepth`:
// with BitsPerSample given as 1) in a fax coding; 0 otherwise.
uint16_t currentFaxCompression(const ScribeBindings& b, TIFHANDLE* h, bool checkDepth);
// True when a page fits the codec record's 16-bit width, line counts and
// line pitch (in bits).
bool codecLimits(uint32_t width, uint32_t lines, uint32_t lineBytes);
// Bytes of a decoded line: width / 8 rounded up, then to a multiple of 4.
uint32_t paddedLineBytes(uint32_t width);
// A zeroed page buffer of `lines` lines of `lineBytes`, its sizes filled in.
void* newPageBuffer(uint32_t lineBytes, uint32_t lines);
void invertLines(void* buffer);
// Two palette entries: black, then white.
void blackWhitePalette(II_PGIMGINFO& head);
// Codes the page (bit 1 black) with coding 0 MH, 1 MR, 2 MMR, 3 JBIG, sets
// its tags and appends it to `t` as one strip.  0, kFierLowMemory or kFierError.
uint8_t encodePage(const ScribeBindings& b, TIFHANDLE* t, uint8_t coding, const std::string& software, void* buffer);

// Decodes the current page of a reading handle, described by `a`, as
// decodePage does.  `strict` also refuses a page of which a strip gives
// other than its RowsPerStrip lines or a line is bad.
uint8_t decodeCurrentPage(const ScribeBindings& b, TIFHANDLE* h, const TIFPAGEATTR& a, bool strict, void*& out);

// The pages of an open reading handle.  FxPages' page table describes them
// when every page carries the tags the table records; a file one of whose
// pages lacks one (a fax page without resolution tags, as writers often
// leave them out) is walked directory by directory instead, each page
// described from its own tags.  `name` is the file the handle reads.
class HandlePages {
 public:
  HandlePages(const ScribeBindings& b, TIFHANDLE* h, const std::string& name);
  uint32_t count() const { return count_; }  // 0 when the pages cannot be found
  bool walked() const { return walked_; }
  // Makes page `page` (from 1) current and describes it; false when it
  // cannot.  A walked page's resolutions are 0 unless it gives both.
  bool seek(uint32_t page, TIFPAGEATTR& a);
  // Walked: the page last described gives XResolution and YResolution.
  bool resolutionGiven() const { return resolutionGiven_; }
  // False for a page of a walked file that is left to the kit (which reads
  // such a page as this back-end does) without walking to it: one that the
  // walk found not to be a one-bit page in a fax coding, or one more than
  // kWalkReach directories on from where the handle stands (the kit opens a
  // page of a settled file at its directory; walking there again at every
  // open would make a page-by-page read quadratic in the pages).
  bool walkServes(uint32_t page) const;
  static constexpr uint32_t kWalkReach = 32;

 private:
  bool describeCurrent(TIFPAGEATTR& a);
  const ScribeBindings& b_;
  TIFHANDLE* h_;
  uint32_t count_ = 0;
  bool walked_ = false;
  // Walked: whether each page, from page 1, is a one-bit page in a fax coding.
  std::shared_ptr<const std::vector<bool>> faxPages_;
  uint32_t current_ = 0;  // walked: the handle's current page, 0 when unknown
  bool resolutionGiven_ = false;
};

}  // namespace scribe::tiffio
