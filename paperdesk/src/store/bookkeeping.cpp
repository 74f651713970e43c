// CFdrDocCtrl: the figures a document's record keeps about it as a whole
// (image types with their page counters, data size, update date, thumbnail
// and tile size).  Every operation pairs its one lock with one unlock.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/page_buffers.h>
#include <scribe/records.h>

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstring>

#include "store_app.h"
#include "thumbnail_shelf.h"

namespace paperdesk {

namespace {
constexpr uint32_t kImageTypes = 7;

// width/8, width, 3 * width or width/2 bytes by the image type, before the
// rounding to 4 (the image correction library's rule; used without it).
uint32_t bytesOfLine(uint32_t imgType, uint32_t width) {
  using Fn = uint32_t (*)(uint32_t, uint32_t);
  if (const auto& lib = theApp().retouch; lib.module && lib.entries[size_t(RetouchEntry::icCalculateBytesOf1Line)])
    return lib.entry<Fn>(RetouchEntry::icCalculateBytesOf1Line)(imgType, width);
  switch (imgType) {
    case 0: return (width + 7) / 8;
    case 2:
    case 5: return width;
    case 6: return 3 * width;
    default: return (width + 1) / 2;
  }
}
}  // namespace

uint32_t CFdrDocCtrl::pageDataSize(const II_PGIMGINFO& page) {
  const uint64_t line = (uint64_t(bytesOfLine(page.dwImgType, page.dwNumHPxl)) + 3) & ~uint64_t(3);
  return uint32_t(std::min<uint64_t>(line * page.dwNumVPxl, UINT32_MAX));
}

int CFdrDocCtrl::AddPageImageType(uint32_t imgType, bool write) {
  trace("AddPageImageType");
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  if (imgType < kImageTypes) {
    r->imageTypes |= 1u << imgType;
    ++r->pagesPerImageType[imgType];
  }
  UnlockDocumentInformation(r, write);
  return 1;
}

int CFdrDocCtrl::DeletePageImageType(uint32_t imgType, bool write) {
  trace("DeletePageImageType");
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  if (r->status == 0) {
    UnlockDocumentInformation(r, false);
    return 0;
  }
  if (imgType < kImageTypes) {
    uint32_t& counter = r->pagesPerImageType[imgType];
    if (counter > 0) --counter;
    if (counter == 0) r->imageTypes &= ~(1u << imgType);
  }
  UnlockDocumentInformation(r, write);
  return 1;
}

int CFdrDocCtrl::SetCurrentPageImageType(uint32_t imgType, bool write) {
  trace("SetCurrentPageImageType");
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  if (imgType < kImageTypes) r->currentPageImageType = 1u << imgType;
  const uint32_t page = r->currentPage;
  UnlockDocumentInformation(r, write);
  theApp().ReflectCurrentPageImageType(folder_, document_, page);
  return 1;
}

uint32_t CFdrDocCtrl::GetCurrentPageImageType() {
  trace("GetCurrentPageImageType");
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t type = r->currentPageImageType;
  UnlockDocumentInformation(r, false);
  return type;
}

uint32_t CFdrDocCtrl::GetDocumentImageTypes() {
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t types = r->imageTypes;
  UnlockDocumentInformation(r, false);
  return types;
}

namespace {
// Runs `change` on a record whose status is not 0.
template <class F>
int changeValid(CFdrDocCtrl& t, bool write, F change) {
  DocumentInformation* r = t.LockDocumentInformation(false);
  if (!r) return 0;
  const bool ok = r->status != 0;
  if (ok) change(*r);
  t.UnlockDocumentInformation(r, write && ok);
  return ok;
}
}  // namespace

int CFdrDocCtrl::AddDocumentSize(uint32_t bytes, bool write) {
  trace("AddDocumentSize");
  return changeValid(*this, write, [&](DocumentInformation& r) {
    r.dataSize = uint32_t(std::min<uint64_t>(uint64_t(r.dataSize) + bytes, UINT32_MAX));
  });
}

int CFdrDocCtrl::SubtractDocumentSize(uint32_t bytes, bool write) {
  trace("SubtractDocumentSize");
  return changeValid(*this, write, [&](DocumentInformation& r) { r.dataSize = bytes >= r.dataSize ? 0 : r.dataSize - bytes; });
}

int CFdrDocCtrl::UpdateDate(bool write) {
  trace("UpdateDate");
  return changeValid(*this, write, [](DocumentInformation& r) { r.updateDate = localNow(); });
}

int CFdrDocCtrl::SetDocumentUpdateDate(const DocumentDate& date, bool write) {
  trace("SetDocumentUpdateDate");
  return changeValid(*this, write, [&](DocumentInformation& r) { r.updateDate = date; });
}

int CFdrDocCtrl::GetDocumentUpdateDate(DocumentDate& out) {
  trace("GetDocumentUpdateDate");
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  out = r->updateDate;
  UnlockDocumentInformation(r, false);
  return 1;
}

int CFdrDocCtrl::GetThumbnailSize(uint32_t& width, uint32_t& height) {
  trace("GetThumbnailSize");
  width = height = 0;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  width = r->thumbnailWidth;
  height = r->thumbnailHeight;
  UnlockDocumentInformation(r, false);
  return 1;
}

int CFdrDocCtrl::CalculateThumbnailSize(uint32_t& width, uint32_t& height) {
  trace("CalculateThumbnailSize");
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  uint32_t w = 0, h = 0;
  for (uint32_t page = 1; page <= r->pageCount; ++page) {
    II_TMBINFO* thumbnail = nullptr;
    if (!GetThumbnailInformationOfSpecificationPage(page, &thumbnail) || !thumbnail) continue;
    w = std::max(w, thumbnail->dwNumHPxl);
    h = std::max(h, thumbnail->dwNumVPxl);
    iiGlobalFree(thumbnail);
  }
  const bool ok = w != 0 && h != 0;
  if (ok) {
    width = w;
    height = h;
  }
  UnlockDocumentInformation(r, false);
  return ok;
}

int CFdrDocCtrl::CalculateControlSize(int32_t& width, int32_t& height) {
  trace("CalculateControlSize");
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const int32_t tw = int32_t(r->thumbnailWidth), th = int32_t(r->thumbnailHeight);
  if (tw < 1 || th < 1) {
    UnlockDocumentInformation(r, false);
    return 0;
  }
  const bool multiPage = r->pageCount > 1;
  int32_t w = tw + (multiPage ? 18 : 14), h = th + (multiPage ? 14 : 10);
  if (parentWindow) {
    const QFontMetrics metrics(parentWindow->font());
    const auto measure = [&](const std::string& text) {
      return metrics.boundingRect(QRect(), Qt::TextExpandTabs, QString::fromStdString(text)).size();
    };
    const std::string name(r->name, strnlen(r->name, sizeof r->name));
    const QSize nameSize = measure(name.empty() ? " " : name);
    QSize pageSize;
    if (multiPage) {
      pageSize = measure(" " + std::to_string(r->currentPage) + "/" + std::to_string(r->pageCount) + " ");
      pageSize.rwidth() += 40;
      pageSize.setHeight(std::max(pageSize.height(), 20));
    }
    w = std::max({w, nameSize.width() + 8, pageSize.width() + 8});
    if (nameSize.height() > 0) h += nameSize.height() + 2;
    if (pageSize.height() > 0) h += pageSize.height() + 2;
  }
  width = w;
  height = h;
  UnlockDocumentInformation(r, false);
  return 1;
}

int CFdrDocCtrl::UpdateControlSize(bool recalculate, bool write) {
  trace("UpdateControlSize");
  DocumentInformation* r = LockDocumentInformation(write);
  if (!r) return 0;
  int ok = r->status != 0;
  if (ok && recalculate) {
    uint32_t w = 0, h = 0;
    if (CalculateThumbnailSize(w, h)) {
      r->thumbnailWidth = w;
      r->thumbnailHeight = h;
    } else if (!(r->type == 1 && r->pageCount == 0)) {
      // No page can be read: the document is marked unusable.
      r->status = 0;
      ok = 0;
    }
  }
  if (ok) {
    int32_t w = 0, h = 0;
    ok = CalculateControlSize(w, h);
    if (ok) {
      // A tile that grew (a page turned to landscape, a longer name) may
      // now cover a neighbour: the area looks once the change is done.
      const bool grew = r->width != 0 && r->height != 0 && (uint32_t(w) > r->width || uint32_t(h) > r->height);
      r->width = uint32_t(w);
      r->height = uint32_t(h);
      if (grew) theApp().KeepTilesApart();
    }
  }
  UnlockDocumentInformation(r, write && ok);
  if (const uint8_t level = theApp().settings().debugMode; level == 2 || level == 3)
    theApp().WriteLog("CFdrDocCtrl::UpdateControlSize() Exit", "Document No = " + std::to_string(document_));
  return ok;
}

int CFdrDocCtrl::GetMultiPageMarkSize(int32_t& width, int32_t& height) {
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const bool multiPage = r->pageCount >= 2;
  if (multiPage) {
    height = 20;
    width = int32_t(r->width);
    if (theApp().settings().majorVer >= 2)
      width = std::min(width, int32_t(std::max(r->thumbnailWidth, r->thumbnailHeight)) + 48);
  }
  UnlockDocumentInformation(r, false);
  return multiPage;
}

int CFdrDocCtrl::UpdateThumbnailCache() {
  if (!document_) return 0;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  int ok = 1;
  if (IsInView()) {
    const bool draw = theApp().settings().majorVer >= 2;
    // Stamped before the read: a change during it makes the shelf's entry stale.
    ThumbnailShelf* shelf = ThumbnailShelf::of(parentWindow);
    ThumbnailStamp stamp;
    const bool stamped = shelf && ThumbnailShelf::stamp(imageFile(), *r, stamp);
    II_TMBINFO* thumbnail = nullptr;
    const bool drawn = GetPageThumbnail(&thumbnail, r->currentPage, draw) != 0;
    const bool read = draw ? drawn : thumbnail != nullptr;
    const uint64_t size = thumbnail ? std::min<uint64_t>(thumbnail->dwSize, iiGlobalSize(thumbnail)) : 0;
    auto* copy = read && size >= II_TMBINFO_SIZE - 1 ? static_cast<II_TMBINFO*>(iiGlobalAlloc(size)) : nullptr;
    if (copy) {
      std::memcpy(copy, thumbnail, size);
      FreeThumbnailCache();
      cache_ = copy;
      if (stamped) shelf->put(folderPath_, document_, r->currentPage, draw, stamp, *copy, size);
    } else {
      ok = 0;  // the old cache stays
      if (shelf) shelf->forget(folderPath_, document_);
    }
    iiGlobalFree(thumbnail);
  } else {
    FreeThumbnailCache();
  }
  UnlockDocumentInformation(r, false);
  return ok;
}

int CFdrDocCtrl::thumbnailForView() {
  ThumbnailShelf* shelf = ThumbnailShelf::of(parentWindow);
  if (!shelf || !document_) return UpdateThumbnailCache();
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  ThumbnailStamp stamp;
  II_TMBINFO* shelved = nullptr;
  if (IsInView() && ThumbnailShelf::stamp(imageFile(), *r, stamp))
    shelved = shelf->take(folderPath_, document_, r->currentPage, theApp().settings().majorVer >= 2, stamp);
  UnlockDocumentInformation(r, false);
  if (!shelved) return UpdateThumbnailCache();
  FreeThumbnailCache();
  cache_ = shelved;
  return 1;
}

int CFdrDocCtrl::FreeThumbnailCache() {
  iiGlobalFree(cache_);
  cache_ = nullptr;
  return 0;
}

}  // namespace paperdesk
