// DocumentFigures: the figures a document's record keeps about it as a
// whole (image types with their page counters, data size, update date).
// Every operation pairs its one lock with one unlock.
#include <paperdesk/document_figures.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <scribe/records.h>

#include <algorithm>
#include <climits>

#include "store_app.h"

namespace paperdesk {

namespace {
// Image types run from 0 to 6. A type is both a bit number in imageTypes and an index into
// pagesPerImageType, so the range checks below protect the array as well.
constexpr uint32_t kImageTypes = 7;

// width/8, width, 3 * width or width/2 bytes by the image type, before the
// rounding to 4 (the image correction library's rule; used without it).
uint32_t bytesOfLine(uint32_t imgType, uint32_t width) {
  using Fn = uint32_t (*)(uint32_t, uint32_t);
  // The library's function is used only if the module is loaded and this entry was found;
  // otherwise the switch below does the sum.
  if (const auto& lib = theApp().retouch; lib.module && lib.entries[size_t(RetouchEntry::icCalculateBytesOf1Line)])
    return lib.entry<Fn>(RetouchEntry::icCalculateBytesOf1Line)(imgType, width);
  switch (imgType) {
    // Rounds up to whole bytes: 17 pixels take 3 bytes here and 9 in the default case.
    case 0: return (width + 7) / 8;
    case 2:
    case 5: return width;
    case 6: return 3 * width;
    default: return (width + 1) / 2;
  }
}
}  // namespace

uint32_t DocumentFigures::pageDataSize(const II_PGIMGINFO& page) {
  // Rounds the line up to a multiple of 4. A width of 1001 with type 6 gives 3003 bytes, stored as
  // 3004.
  const uint64_t line = (uint64_t(bytesOfLine(page.dwImgType, page.dwNumHPxl)) + 3) & ~uint64_t(3);
  // The product is formed in 64 bits and capped, so a huge page reports the largest 32-bit value
  // instead of wrapping to a small one.
  return uint32_t(std::min<uint64_t>(line * page.dwNumVPxl, UINT32_MAX));
}

// The bit and the counter change together, so that a set bit goes with a counter above 0. A type
// of 7 or more changes neither, but the call still returns 1.
int DocumentFigures::AddPageImageType(uint32_t imgType, bool write) {
  tile_.trace("AddPageImageType");
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  if (imgType < kImageTypes) {
    r->imageTypes |= 1u << imgType;
    ++r->pagesPerImageType[imgType];
  }
  tile_.UnlockDocumentInformation(r, write);
  return 1;
}

// Counterpart of AddPageImageType, but it refuses a record whose status is 0 and unlocks it
// unwritten.
int DocumentFigures::DeletePageImageType(uint32_t imgType, bool write) {
  tile_.trace("DeletePageImageType");
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  if (r->status == 0) {
    tile_.UnlockDocumentInformation(r, false);
    return 0;
  }
  if (imgType < kImageTypes) {
    uint32_t& counter = r->pagesPerImageType[imgType];
    // The counter stops at 0. The bit is cleared only with the last page of the type: going from 2
    // to 1 keeps it, going from 1 to 0 removes it.
    if (counter > 0) --counter;
    if (counter == 0) r->imageTypes &= ~(1u << imgType);
  }
  tile_.UnlockDocumentInformation(r, write);
  return 1;
}

int DocumentFigures::SetCurrentPageImageType(uint32_t imgType, bool write) {
  tile_.trace("SetCurrentPageImageType");
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  // Stored as a bit, not as the type number, so type 3 is kept as 8. GetCurrentPageImageType
  // returns this same form.
  if (imgType < kImageTypes) r->currentPageImageType = 1u << imgType;
  // Copied while the record is locked, because r must not be used after the unlock, and the
  // application is told only after that.
  const uint32_t page = r->currentPage;
  tile_.UnlockDocumentInformation(r, write);
  theApp().ReflectCurrentPageImageType(tile_.folder_, tile_.document_, page);
  return 1;
}

uint32_t DocumentFigures::GetCurrentPageImageType() {
  tile_.trace("GetCurrentPageImageType");
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t type = r->currentPageImageType;
  tile_.UnlockDocumentInformation(r, false);
  return type;
}

// The result is a set of bits, one for each image type in use. 0 can mean no types or a record
// that couldn't be locked.
uint32_t DocumentFigures::GetDocumentImageTypes() {
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t types = r->imageTypes;
  tile_.UnlockDocumentInformation(r, false);
  return types;
}

namespace {
// Runs `change` on a record whose status is not 0.
template <class F>
int changeValid(CFdrDocCtrl& t, bool write, F change) {
  // The shared frame of the size and date operations below. A record with status 0 is left
  // unchanged and unlocked without writing, whatever write says, and the result is then 0.
  DocumentInformation* r = t.LockDocumentInformation(false);
  if (!r) return 0;
  const bool ok = r->status != 0;
  if (ok) change(*r);
  t.UnlockDocumentInformation(r, write && ok);
  return ok;
}
}  // namespace

int DocumentFigures::AddDocumentSize(uint32_t bytes, bool write) {
  tile_.trace("AddDocumentSize");
  return changeValid(tile_, write, [&](DocumentInformation& r) {
    // Adds in 64 bits and stops at the largest 32-bit value, so the size can't wrap around.
    r.dataSize = uint32_t(std::min<uint64_t>(uint64_t(r.dataSize) + bytes, UINT32_MAX));
  });
}

// Stops at 0: taking 500 bytes from a size of 300 leaves 0 rather than a wrapped, huge value.
int DocumentFigures::SubtractDocumentSize(uint32_t bytes, bool write) {
  tile_.trace("SubtractDocumentSize");
  return changeValid(tile_, write,
                     [&](DocumentInformation& r) { r.dataSize = bytes >= r.dataSize ? 0 : r.dataSize - bytes; });
}

int DocumentFigures::UpdateDate(bool write) {
  tile_.trace("UpdateDate");
  return changeValid(tile_, write, [](DocumentInformation& r) { r.updateDate = localNow(); });
}

int DocumentFigures::SetDocumentUpdateDate(const DocumentDate& date, bool write) {
  tile_.trace("SetDocumentUpdateDate");
  return changeValid(tile_, write, [&](DocumentInformation& r) { r.updateDate = date; });
}

// Unlike the setters, this doesn't test the status. When the lock fails, out is left untouched, so
// the result must be checked first.
int DocumentFigures::GetDocumentUpdateDate(DocumentDate& out) {
  tile_.trace("GetDocumentUpdateDate");
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  out = r->updateDate;
  tile_.UnlockDocumentInformation(r, false);
  return 1;
}

int DocumentFigures::GetThumbnailSize(uint32_t& width, uint32_t& height) {
  tile_.trace("GetThumbnailSize");
  // Cleared before the lock, so a caller gets 0 by 0 when the record can't be locked.
  width = height = 0;
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  width = r->thumbnailWidth;
  height = r->thumbnailHeight;
  tile_.UnlockDocumentInformation(r, false);
  return 1;
}

}  // namespace paperdesk
