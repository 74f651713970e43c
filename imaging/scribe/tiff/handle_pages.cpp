// The pages of a TIFF reading handle: found through FxPages' page table,
// or, in a file the table cannot describe for a missing tag, by walking
// the directory chain and reading each page's own tags.
#include "tiff_state.h"

#include <plat/kept_by_identity.h>

#include <algorithm>

namespace scribe::tiffio {

namespace {

constexpr uint16_t kNoValue = 255;  // FillOrder or Photometric not given

// What the walks of files read lately found: the page count, and which
// pages are one-bit pages in a fax coding.  A document read page by page
// opens its file once a page; each open would walk the whole chain again to
// count it, and the chain up to its page to learn that the kit serves it.
struct WalkedFile {
  uint32_t pages = 0;
  std::shared_ptr<const std::vector<bool>> faxPages;
};

plat::file::KeptByIdentity<WalkedFile>& walkedFiles() {
  static plat::file::KeptByIdentity<WalkedFile> files(8);
  return files;
}

uint16_t shortField(const ScribeBindings& b, TIFHANDLE* h, int32_t tag, uint16_t absent) {
  uint16_t v = 0;
  return b.TIFGetField(h, tag, &v) == TIF_OK ? v : absent;
}

// The strips of the current page: 1 for a page of one strip (or none,
// which its read then finds), else the entries of its loaded tables.
uint32_t currentStrips(const ScribeBindings& b, TIFHANDLE* h) {
  if (b.TIFStripSeek(h, 0) != TIF_OK) return 1;
  uint32_t n = 0, offset = 0, bytes = 0;
  while (n < 0xFFFF && b.TIFStripGet(h, n, &offset, &bytes) == TIF_OK) ++n;
  return n;
}

}  // namespace

HandlePages::HandlePages(const ScribeBindings& b, TIFHANDLE* h, const std::string& name) : b_(b), h_(h) {
  if (!h) return;
  uint16_t n = 0;
  uint16_t rc = b.TIFGetTotalPage(h, &n);
  if (rc == TIF_OK) {
    count_ = n;
    return;
  }
  if (rc != TIF_ERR_NO_TAG || !b.TIFReadDirectory || !b.TIFTempClose || !b.TIFReOpen) return;
  // The first page is current after the open; the walk leaves the last
  // current.  FxPages ends a looping or endless chain with "no directory".
  const std::optional<plat::file::Identity> id = plat::file::identityAt(name);
  if (std::optional<WalkedFile> kept = id ? walkedFiles().find(*id) : std::nullopt) {
    walked_ = true;
    count_ = kept->pages;
    faxPages_ = std::move(kept->faxPages);
    current_ = 1;
    return;
  }
  const timespec walkedAt = plat::file::realTimeNow();
  auto faxPages = std::make_shared<std::vector<bool>>();
  faxPages->push_back(currentFaxCompression(b, h, true) != 0);
  while ((rc = b.TIFReadDirectory(h)) == TIF_OK) faxPages->push_back(currentFaxCompression(b, h, true) != 0);
  if (rc != TIF_ERR_NO_IFD) return;
  walked_ = true;
  count_ = uint32_t(faxPages->size());
  current_ = count_;
  faxPages_ = std::move(faxPages);
  if (id) walkedFiles().keep(*id, {count_, faxPages_}, walkedAt);
}

bool HandlePages::walkServes(uint32_t page) const {
  if (!walked_ || page == 0 || page > count_) return true;
  if (faxPages_ && page <= faxPages_->size() && !(*faxPages_)[page - 1]) return false;
  // The walk starts from the current page, or from the first after a reopen.
  const uint32_t from = current_ != 0 && page >= current_ ? current_ : 1;
  return page - from <= kWalkReach;
}

bool HandlePages::seek(uint32_t page, TIFPAGEATTR& a) {
  if (page == 0 || page > count_) return false;
  if (!walked_) return b_.TIFPageSeek(h_, page - 1) == TIF_OK && b_.TIFGetPageAttr(h_, page - 1, &a) == TIF_OK;
  // Back to the first page by closing and reopening the handle, then on.
  if (current_ == 0 || page < current_) {
    current_ = 0;
    if (b_.TIFTempClose(h_, 0) != TIF_OK || b_.TIFReOpen(h_) != TIF_OK) return false;
    current_ = 1;
  }
  while (current_ < page) {
    if (b_.TIFReadDirectory(h_) != TIF_OK) {
      current_ = 0;
      return false;
    }
    ++current_;
  }
  return describeCurrent(a);
}

bool HandlePages::describeCurrent(TIFPAGEATTR& a) {
  const ScribeBindings& b = b_;
  a = TIFPAGEATTR{};
  uint32_t width = 0, length = 0;
  uint16_t compression = 0;
  if (b.TIFGetField(h_, 256, &width) != TIF_OK || b.TIFGetField(h_, 257, &length) != TIF_OK ||
      b.TIFGetField(h_, 259, &compression) != TIF_OK)
    return false;
  a.width = width;
  a.length = length;
  a.compression = compression;
  a.strips = uint16_t(currentStrips(b, h_));
  uint32_t options = 0;
  if ((compression == 3 || compression == 4) && b.TIFGetField(h_, compression == 3 ? 292 : 293, &options) != TIF_OK)
    options = 0;
  a.codingOptions = uint8_t(options);
  a.fillOrder = uint8_t(shortField(b, h_, 266, kNoValue));
  a.photometric = uint8_t(shortField(b, h_, 262, kNoValue));
  // Both resolutions as the page table takes them, or neither.
  uint32_t x[2] = {0, 0}, y[2] = {0, 0};
  resolutionGiven_ = b.TIFGetField(h_, 282, x) == TIF_OK && b.TIFGetField(h_, 283, y) == TIF_OK;
  if (resolutionGiven_) {
    a.xResolution = uint16_t(std::min<uint32_t>(x[1] ? x[0] / x[1] : 0, 0xFFFF));
    a.yResolution = uint16_t(std::min<uint32_t>(y[1] ? y[0] / y[1] : 0, 0xFFFF));
  }
  return true;
}

}  // namespace scribe::tiffio
