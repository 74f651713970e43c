// DocumentPageWrites: writing a document's pages through the image file library.
// A page is written one of two ways: a page reference (a kind-5 block
// naming the file and page that hold it) is copied from that file without
// decoding, a page with pixels is written whole.  The record's figures
// follow every page; a write that fails part-way leaves the record
// agreeing with the image file (counted again from it), and the document's
// annotations (page 0) follow the resolution of page 1.
#include <paperdesk/document_figures.h>
#include <paperdesk/document_page_writes.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <scribe/memblk.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "document_journal.h"
#include "library_calls.h"

namespace paperdesk {

DocumentPageWrites::DocumentPageWrites(CFdrDocCtrl& tile) : tile_(tile) {}
DocumentPageWrites::~DocumentPageWrites() = default;

namespace {

// The larger of a page's resolutions (0 when unknown).
uint32_t resolutionOfHead(const II_PGIMGINFO& head) { return std::max(head.dwXRes, head.dwYRes); }

bool thumbnailSizeOf(II_MEMBLK& block, uint32_t& w, uint32_t& h) {
  const auto* t = static_cast<const II_TMBINFO*>(GetMemoryBlockPointer(&block));
  if (!t) return false;
  w = t->dwNumHPxl;
  h = t->dwNumVPxl;
  return true;
}

// The head of page `page` of `path` (iiGlobalFree), and with `thumbnail`
// also a thumbnail into it; none when the library cannot tell.
II_PGIMGINFO* headOfPage(const std::string& path, uint32_t page, uint32_t pages, uint8_t pageFileFlag,
                         II_MEMBLK* thumbnail) {
  auto request = std::make_unique<ScribeInfoRequest>();
  request->byReq = FIRQ_PGIMGINFO;
  putLibraryPath(request->szFileName, path);
  request->dwPgNo = page;
  request->dwNumPgs = pages;
  request->byPgFileMode = pageFileFlag;
  request->byPgFileForm = CFILEFRM_RQTN;
  request->PgImg = request->Tmb = request->Anno = emptyBlock();
  request->PgImg.dwKind = II_MEMBLK_GLOBAL;
  if (thumbnail) {
    request->byReq |= FIRQ_TMBIMG;
    request->Tmb = *thumbnail;
  }
  const bool ok = scribeBound() &&
                  scribeCall<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation)(request.get()) != 0;
  if (thumbnail) *thumbnail = request->Tmb;  // the library may have replaced the block
  auto* head = static_cast<II_PGIMGINFO*>(blockData(request->PgImg));
  if (!ok) {
    iiGlobalFree(head);
    return nullptr;
  }
  return head;
}

}  // namespace

void fileInfoInto(ScribeExWriteParam& p, const II_FILEINFO& info) {
  std::memcpy(p.szTitle, info.szTitle, sizeof p.szTitle);
  p.wYear = info.wYear;
  p.wMonth = info.wMonth;
  p.wDay = info.wDay;
  p.wHour = info.wHour;
  p.wMinute = info.wMinute;
  p.wSecond = info.wSecond;
  p.wMilliseconds = info.wMilliseconds;
  std::memcpy(p.szCreator, info.szCreator, sizeof p.szCreator);
  std::memcpy(p.szAuthor, info.szAuthor, sizeof p.szAuthor);
  std::memcpy(p.szOrgFileName, info.szOrgFileName, sizeof p.szOrgFileName);
  std::memcpy(p.szNote, info.szNote, sizeof p.szNote);
}

int8_t DocumentPageWrites::openPageForWriting(uint32_t page, uint32_t pages, const II_PGIMGINFO* image,
                                              const II_TMBINFO* thumbnail) {
  if (!scribeBound()) return -1;
  auto p = std::make_unique<ScribeOpenParam>();
  p->byAType = FIAT_WRITE;
  putLibraryPath(p->szFileName, tile_.imageFile());
  p->byPgFileForm = CFILEFRM_RQTN;
  p->byCmpForm = 0;
  p->byQuality = 2;
  p->dwPgNo = page;
  p->dwNumPgs = pages;
  if (image) std::memcpy(&p->PgImgInfo, image, II_PGIMGINFO_SIZE - 1);
  if (thumbnail) std::memcpy(&p->TmbInfo, thumbnail, II_TMBINFO_SIZE - 1);
  p->byPgFileMode = p->byAnnoMode = 1;
  return scribeCall<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(p.get());
}

bool DocumentPageWrites::deleteImagePage(uint32_t page, uint32_t pages) {
  const int8_t entry = openPageForWriting(page, pages, nullptr, nullptr);
  if (entry < 0) return false;
  return scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeDeleteFile)(entry) != 0;
}

namespace {

// The page's annotation list, or an empty one made in `empty` (the
// caller frees it) when the page has none.
II_MEMBLK annotationsOrEmpty(II_MEMBLK& given, II_ANNOINFO*& empty) {
  if (GetMemoryBlockPointer(&given)) return given;
  empty = newEmptyAnnotation();
  II_MEMBLK b = globalBlock(empty);
  b.lpData = empty;
  return b;
}

}  // namespace

bool DocumentPageWrites::writePage(II_PGINFO& page, const II_FILEINFO& info, uint32_t number, uint32_t pages,
                                   bool current, uint32_t& thumbW, uint32_t& thumbH, bool removeOnFailure) {
  thumbW = thumbH = 0;
  if (!scribeBound()) return false;
  const auto count = [&](const II_PGIMGINFO& head) {
    tile_.AddPageImageType(head.dwImgType, false);
    tile_.AddDocumentSize(DocumentFigures::pageDataSize(head), false);
    if (current) tile_.SetCurrentPageImageType(head.dwImgType, false);
  };
  // Page 0 holds the document's annotations; its third block is no thumbnail.
  const bool withThumbnail = number != 0;

  PageFileReference reference;
  if (page.PgImg.dwKind == II_MEMBLK_PAGEREF) {
    if (!readPageFileReference(page.PgImg, reference)) return false;
    const bool ask = withThumbnail && !GetMemoryBlockPointer(&page.Tmb);
    II_MEMBLK thumbnail = emptyBlock();
    if (ask) {
      II_TMBINFO* request = newThumbnailRequest();
      if (!request) return false;
      thumbnail = globalBlock(request);
      thumbnail.lpData = request;
    }
    // A page an insertion moves keeps its figures: they are counted once
    // when the moves are done.
    if (!movingPages_ || ask) {
      II_PGIMGINFO* head = headOfPage(reference.path, reference.page, reference.page, reference.pageFileFlag,
                                      ask ? &thumbnail : nullptr);
      if (!head) {
        freeMemoryBlock(thumbnail);
        return false;
      }
      if (!movingPages_) count(*head);
      iiGlobalFree(head);
    }
    // The thumbnail the library made belongs to the caller's page from now on.
    if (ask) moveMemoryBlock(page.Tmb, thumbnail);
    auto p = std::make_unique<ScribeExWriteParam>();
    putLibraryPath(p->szFileName, tile_.imageFile());
    fileInfoInto(*p, info);
    p->dwPgNo = number;
    p->dwNumPgs = pages;
    putLibraryPath(p->szPgFile, reference.path);
    p->byPgFileMode = reference.pageFileFlag;
    p->dwPgFileNo = reference.page;
    p->Tmb = withThumbnail ? page.Tmb : emptyBlock();
    // The library keeps the thumbnail and the file information only with
    // an annotation list: a page without one gets an empty list, as an
    // inline page does.
    II_ANNOINFO* empty = nullptr;
    p->Anno = annotationsOrEmpty(page.Anno, empty);
    const bool written = scribeCall<uint32_t (*)(ScribeExWriteParam*)>(ScribeEntry::ScribeExWriteFile)(p.get()) != 0;
    freeAnnotation(empty);
    return written && (!withThumbnail || thumbnailSizeOf(page.Tmb, thumbW, thumbH));
  }

  auto* image = static_cast<II_PGIMGINFO*>(GetMemoryBlockPointer(&page.PgImg));
  auto* thumbnail = withThumbnail ? static_cast<II_TMBINFO*>(GetMemoryBlockPointer(&page.Tmb)) : nullptr;
  if (image) count(*image);
  const int8_t entry = openPageForWriting(number, pages, image, thumbnail);
  if (entry < 0) return false;
  auto access = std::make_unique<ScribeAccessParam>();
  access->FileInfo = info;
  access->PgImg = access->Tmb = access->Anno = emptyBlock();
  uint8_t flags = FIPA_ANNO;
  if (image) {
    flags |= FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
    access->dwStartLine = 0;
    access->dwEndLine = image->dwNumLines - 1;
    access->PgImg = page.PgImg;
  }
  II_ANNOINFO* empty = nullptr;
  access->Anno = annotationsOrEmpty(page.Anno, empty);
  if (thumbnail) {
    flags |= FIPA_TMBIMG;
    access->Tmb = page.Tmb;
  }
  access->byAcsFlg = flags;
  const bool ok =
      scribeCall<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeWriteFile)(entry, access.get()) != 0;
  if (!ok && removeOnFailure) scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeDeleteFile)(entry);
  else scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(entry);
  freeAnnotation(empty);
  if (ok && thumbnail) {
    thumbW = thumbnail->dwNumHPxl;
    thumbH = thumbnail->dwNumVPxl;
  }
  return ok;
}

// --- keeping the record true ------------------------------------------------------------

void DocumentPageWrites::recountFigures(DocumentInformation& r) {
  std::vector<uint8_t> info(imageInformationBytes(0));
  if (!tile_.GetDocumentInformation(info.data(), 0, nullptr)) return;  // sets the page count from the file
  r.imageTypes = 0;
  std::memset(r.pagesPerImageType, 0, sizeof r.pagesPerImageType);
  r.dataSize = 0;
  r.currentPageImageType = 0;
  const uint32_t pages = r.pageCount;
  if (pages == 0) r.currentPage = r.type == 1 ? 0 : r.currentPage;
  else r.currentPage = std::clamp<uint32_t>(r.currentPage, 1, pages);
  for (uint32_t n = 1; n <= pages; ++n) {
    II_PGIMGINFO head{};
    if (!tile_.GetDocumentInformation(info.data(), n, &head)) continue;
    if (head.dwImgType < 7) {
      r.imageTypes |= 1u << head.dwImgType;
      ++r.pagesPerImageType[head.dwImgType];
      if (n == r.currentPage) r.currentPageImageType = 1u << head.dwImgType;
    }
    r.dataSize = uint32_t(std::min<uint64_t>(uint64_t(r.dataSize) + DocumentFigures::pageDataSize(head), UINT32_MAX));
  }
  uint32_t w = 0, h = 0;
  if (pages > 0 && tile_.CalculateThumbnailSize(w, h)) {
    r.thumbnailWidth = w;
    r.thumbnailHeight = h;
  }
  tile_.failure("recountFigures", "a write that failed part-way: " + std::to_string(pages) + " page(s) counted again");
}

bool DocumentPageWrites::refreshTile(DocumentInformation& r) {
  if (tile_.UpdateThumbnailCache()) {
    if (tile_.cache_) tile_.UpdateControlSize(false, false);  // the callers measure the thumbnails
    return true;
  }
  if (!(r.type == 1 && r.pageCount == 0)) r.status = 0;
  return false;
}

bool DocumentPageWrites::measureThumbnails(DocumentInformation& r, uint32_t ceilingW, uint32_t ceilingH,
                                           uint32_t from) {
  uint32_t w = 0, h = 0;
  // Pages are read from `from` round to the one before it.  The page just
  // written is read first, then the ones after it: when every page is
  // written in turn (a document turned), the page written gives one
  // ceiling and the next one, not written yet, the other, so two reads
  // do, where reading from page 1 read half the document for each page.
  const uint32_t pages = r.pageCount;
  if (from < 1 || from > pages) from = 1;
  for (uint32_t i = 0; i < pages; ++i) {
    const uint32_t n = (from - 1 + i) % pages + 1;
    II_TMBINFO* t = nullptr;
    if (!tile_.GetThumbnailInformationOfSpecificationPage(n, &t) || !t) continue;
    w = std::max(w, t->dwNumHPxl);
    h = std::max(h, t->dwNumVPxl);
    iiGlobalFree(t);
    if (w >= ceilingW && h >= ceilingH) break;  // no later page can be larger
  }
  if (w == 0 || h == 0) {
    if (!(r.type == 1 && r.pageCount == 0)) r.status = 0;
    return false;
  }
  r.thumbnailWidth = w;
  r.thumbnailHeight = h;
  tile_.UpdateControlSize(false, false);
  return true;
}

bool DocumentPageWrites::followFirstPage(uint32_t before, uint32_t after) {
  II_PGINFO* zero = nullptr;
  if (!tile_.GetPageInformation(&zero, 0, false, false)) return true;
  bool ok = true;
  auto* list = static_cast<II_ANNOINFO*>(GetMemoryBlockPointer(&zero->Anno));
  if (list && before != 0 && after != 0 && before != after) {
    if (ScaleAnnotation(list, float(after) / float(before))) {
      zero->Anno = globalBlock(list);
      zero->Anno.lpData = list;
      ok = UpdatePage(zero, false) != 0;
    } else {
      zero->Anno = emptyBlock();
      ok = false;
    }
  }
  FreeOfPageInformation(&zero);
  return ok;
}

namespace {

// The resolution of the page a page information brings (0: unknown).
uint32_t resolutionOfPage(II_PGINFO& page) {
  if (page.PgImg.dwKind == II_MEMBLK_PAGEREF) {
    PageFileReference r;
    if (!readPageFileReference(page.PgImg, r)) return 0;
    II_PGIMGINFO* head = headOfPage(r.path, r.page, r.page, r.pageFileFlag, nullptr);
    const uint32_t res = head ? resolutionOfHead(*head) : 0;
    iiGlobalFree(head);
    return res;
  }
  const auto* head = static_cast<const II_PGIMGINFO*>(GetMemoryBlockPointer(&page.PgImg));
  return head ? resolutionOfHead(*head) : 0;
}

uint32_t resolutionOfDocumentPage(CFdrDocCtrl& t, uint32_t n) {
  std::vector<uint8_t> info(imageInformationBytes(0));
  II_PGIMGINFO head{};
  return t.GetDocumentInformation(info.data(), n, &head) ? resolutionOfHead(head) : 0;
}

// Moves every attachment entry of page `from` to page `to`.
void moveAttachments(OriginalDataInformation* list, uint32_t from, uint32_t to) {
  if (!list) return;
  for (uint32_t p = 0; p < list->count; ++p)
    if (list->entries()[p].page == from) list->entries()[p].page = to;
}

}  // namespace

// --- the operations ----------------------------------------------------------------------

DocumentInformation* DocumentPageWrites::lockForPage(II_PGINFO* page, bool write) {
  if (!page || tile_.openStatus || !checkPageInformation(page)) return nullptr;
  DocumentInformation* r = tile_.LockDocumentInformation(write);
  if (r && r->status == 0) {
    tile_.UnlockDocumentInformation(r, false);
    return nullptr;
  }
  return r;
}

int DocumentPageWrites::appendInstead(II_PGINFO* page, bool write) {
  const int ok = AddPage(page, true, false);
  tile_.UnlockDocumentInformation(nullptr, write && ok);
  return ok;
}

int DocumentPageWrites::AddPage(II_PGINFO* page, bool attachToFirstPage, bool write) {
  tile_.trace("AddPage");
  if (tile_.openStatus || (page && page->dwPgNo == 0)) return 0;
  // A crash before the end leaves the document as it was; a page after
  // the last replaces no page file.
  const bool after = page && page->dwPgNo > tile_.GetNumberOfPages();
  const DocumentJournal journal(tile_, after ? DocumentJournal::Kind::Append : DocumentJournal::Kind::Change);
  if (!journal.kept()) return 0;
  DocumentInformation* r = lockForPage(page, write);
  if (!r) return 0;
  const uint32_t number = page->dwPgNo, pages = r->pageCount;
  if (number <= pages) {
    const int ok = UpdatePage(page, false);
    tile_.UnlockDocumentInformation(r, write && ok);
    return ok;
  }
  if (number != pages + 1) {
    tile_.UnlockDocumentInformation(r, false);
    return 0;
  }
  // A first page has no old page 1 to scale the document's annotations from.
  const DocumentInformation before = *r;
  bool ok = true, attempted = false;
  const bool reference = page->PgImg.dwKind == II_MEMBLK_PAGEREF;
  uint32_t tw = 0, th = 0;
  if (!reference && (!thumbnailSizeOf(page->Tmb, tw, th) || int32_t(tw) < 1 || int32_t(th) < 1)) ok = false;
  std::vector<uint8_t> info(imageInformationBytes(0));
  if (ok) ok = tile_.GetDocumentInformation(info.data(), 0, nullptr) != 0;
  if (ok) {
    attempted = true;
    ok = writePage(*page, imageInformationHead(info.data())->fileInfo, number, number, pages == 0, tw, th, !reference);
    if (ok && reference && (int32_t(tw) < 1 || int32_t(th) < 1)) ok = false;
  }
  if (ok) {
    if (r->currentPage == 0) r->currentPage = 1;
    if (attachToFirstPage && r->type == 1 && pages == 0) {
      if (OriginalDataInformation* list = tile_.LockOriginalDataInformation(true)) {
        moveAttachments(list, 0, r->currentPage);
        tile_.UnlockOriginalDataInformation(list, true);
      }
      r->pageCount = 1;
    } else {
      ++r->pageCount;
    }
    if (r->pageCount == 1) {
      r->thumbnailWidth = tw;
      r->thumbnailHeight = th;
    } else {
      r->thumbnailWidth = uint32_t(std::max(int32_t(r->thumbnailWidth), int32_t(tw)));
      r->thumbnailHeight = uint32_t(std::max(int32_t(r->thumbnailHeight), int32_t(th)));
    }
    tile_.UpdateControlSize(false, false);
    tile_.repaint();
    tile_.UpdateDate(false);
  } else {
    // Nothing of the page stays in the image file, and the figures counted
    // for it go back too (a Desktop folder's record is the mapped file).
    if (attempted && tile_.GetDocumentInformation(info.data(), 0, nullptr) && r->pageCount > before.pageCount)
      deleteImagePage(r->pageCount, r->pageCount);
    *r = before;
  }
  tile_.UnlockDocumentInformation(r, write && ok);
  return ok;
}

int DocumentPageWrites::UpdatePage(II_PGINFO* page, bool write) {
  tile_.trace("UpdatePage");
  if (tile_.openStatus) return 0;
  // A crash before the end leaves the document as it was.
  const DocumentJournal journal(tile_, DocumentJournal::Kind::Change);
  if (!journal.kept()) return 0;
  DocumentInformation* r = lockForPage(page, write);
  if (!r) return 0;
  const uint32_t number = page->dwPgNo, pages = r->pageCount;
  if (number > pages) return appendInstead(page, write);
  std::vector<uint8_t> info(imageInformationBytes(0));
  if (number == 0) {
    // The document's annotations: page 0, without a thumbnail.
    bool ok = tile_.GetDocumentInformation(info.data(), 0, nullptr) != 0;
    uint32_t tw = 0, th = 0;
    if (ok) ok = writePage(*page, imageInformationHead(info.data())->fileInfo, 0, pages, false, tw, th, false);
    if (ok) {
      refreshTile(*r);
      tile_.repaint();
      tile_.UpdateDate(false);
    }
    tile_.UnlockDocumentInformation(r, write && ok);
    return ok;
  }
  const DocumentInformation before = *r;
  bool ok = true;
  if (number == 1) ok = followFirstPage(resolutionOfDocumentPage(tile_, 1), resolutionOfPage(*page));
  // The old page's figures go (a page an insertion moves keeps its own).
  if (ok && !movingPages_) {
    II_PGIMGINFO head{};
    const bool known = tile_.GetDocumentInformation(info.data(), number, &head) != 0;
    if (known) {
      tile_.DeletePageImageType(head.dwImgType, false);
      tile_.SubtractDocumentSize(DocumentFigures::pageDataSize(head), false);
    }
  }
  const bool current = number == r->currentPage;
  // The pages an insertion moves share the document's file information.
  if (ok && !(movingPages_ && movingInfo_)) {
    ok = tile_.GetDocumentInformation(info.data(), 0, nullptr) != 0;
    if (ok && movingPages_) movingInfo_ = std::make_unique<II_FILEINFO>(imageInformationHead(info.data())->fileInfo);
  }
  uint32_t tw = 0, th = 0;
  bool written = false;
  if (ok) {
    written = true;
    const II_FILEINFO& fileInfo = movingInfo_ ? *movingInfo_ : imageInformationHead(info.data())->fileInfo;
    ok = writePage(*page, fileInfo, number, pages, current, tw, th, false);
  }
  if (ok) {
    if (current) refreshTile(*r);
    // The largest thumbnail over all pages; a page an insertion moves
    // brings its own thumbnail along, so the set is measured once, when
    // the inserted page is written.
    if (!movingPages_) {
      // No page passes the larger of the old largest and the new page's.
      measureThumbnails(*r, std::max(before.thumbnailWidth, tw), std::max(before.thumbnailHeight, th), number);
      tile_.repaint();
    }
    tile_.UpdateDate(false);
  } else if (written) {
    // The page may be half rewritten: the record follows what the file holds.
    *r = before;
    recountFigures(*r);
  } else {
    *r = before;
  }
  tile_.UnlockDocumentInformation(r, write && (ok || written));
  return ok;
}

int DocumentPageWrites::InsertPage(II_PGINFO* page, bool write) {
  tile_.trace("InsertPage");
  if (tile_.openStatus) return 0;
  // A crash before the end leaves the document as it was.
  const DocumentJournal journal(tile_, DocumentJournal::Kind::Change);
  if (!journal.kept()) return 0;
  DocumentInformation* r = lockForPage(page, write);
  if (!r) return 0;
  const uint32_t at = page->dwPgNo, pages = r->pageCount;
  if (at == 0 || at > pages) return appendInstead(page, write);
  OriginalDataInformation* list = r->type == 1 ? tile_.LockOriginalDataInformation(true) : nullptr;
  // Each page from the last down to `at` is written again one place back,
  // from its own page file, and its attachments follow once it is there.
  bool ok = true, moved = false;
  movingPages_ = true;
  for (uint32_t j = pages; ok && j >= at; --j) {
    II_PGINFO* copy = nullptr;
    ok = tile_.GetPageInformation(&copy, j, false, false) && copy;
    if (ok) {
      copy->dwPgNo = j + 1;
      ok = j == pages ? AddPage(copy, true, false) : UpdatePage(copy, false);
    }
    FreeOfPageInformation(&copy);
    if (ok) {
      moved = true;
      moveAttachments(list, j, j + 1);
    }
    if (j == 0) break;
  }
  movingPages_ = false;
  movingInfo_.reset();
  // The moves added one more copy of page `at`; the current page, when it
  // moved, is another page now.
  if (ok) {
    std::vector<uint8_t> info(imageInformationBytes(0));
    II_PGIMGINFO head{};
    ok = tile_.GetDocumentInformation(info.data(), at, &head) != 0;
    if (ok) {
      tile_.AddPageImageType(head.dwImgType, false);
      tile_.AddDocumentSize(DocumentFigures::pageDataSize(head), false);
      if (r->currentPage > at && tile_.GetDocumentInformation(info.data(), r->currentPage, &head))
        tile_.SetCurrentPageImageType(head.dwImgType, false);
    }
  }
  if (ok) ok = UpdatePage(page, false);
  if (!ok && moved) recountFigures(*r);
  if (list) tile_.UnlockOriginalDataInformation(list, moved);
  // Moved pages stay moved: the record that agrees with them is kept.
  tile_.UnlockDocumentInformation(r, write && (ok || moved));
  return ok;
}

int DocumentPageWrites::DeletePage(uint32_t number, bool write) {
  tile_.trace("DeletePage");
  if (tile_.openStatus) return 0;
  // A crash before the end leaves the document as it was.
  const DocumentJournal journal(tile_, DocumentJournal::Kind::Change);
  if (!journal.kept()) return 0;
  DocumentInformation* r = tile_.LockDocumentInformation(write);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  if (r->status == 0 || number == 0 || number > pages) {
    tile_.UnlockDocumentInformation(r, false);
    return 0;
  }
  const DocumentInformation before = *r;
  bool result = true;
  if (number == 1 && pages > 1)
    result = followFirstPage(resolutionOfDocumentPage(tile_, 1), resolutionOfDocumentPage(tile_, 2));
  std::vector<uint8_t> info(imageInformationBytes(0));
  II_PGIMGINFO head{};
  const bool known = tile_.GetDocumentInformation(info.data(), number, &head) != 0;
  if (known) {
    tile_.DeletePageImageType(head.dwImgType, false);
    tile_.SubtractDocumentSize(DocumentFigures::pageDataSize(head), false);
  }
  if (!deleteImagePage(number, pages)) {
    // The page stays: so do the count and the figures.
    *r = before;
    tile_.failure("DeletePage", "the image file library kept page " + std::to_string(number));
    tile_.UnlockDocumentInformation(r, false);
    return 0;
  }
  if (r->type == 1) {
    const bool had = tile_.GetNumberOfOriginalData(number) > 0;
    const bool removed = !had || tile_.AttachOriginalData(number, false);
    if (removed) {
      if (OriginalDataInformation* list = tile_.LockOriginalDataInformation(true)) {
        for (uint32_t p = 0; p < list->count; ++p)
          if (list->entries()[p].page > number) --list->entries()[p].page;
        tile_.UnlockOriginalDataInformation(list, true);
      }
    }
  }
  --r->pageCount;
  if (r->pageCount > 0) {
    if (r->currentPage > r->pageCount) r->currentPage = r->pageCount;
    if (number <= r->currentPage || r->currentPage == r->pageCount) {
      II_PGIMGINFO current{};
      if (tile_.GetDocumentInformation(info.data(), r->currentPage, &current) && current.dwImgType < 7)
        r->currentPageImageType = 1u << current.dwImgType;
    }
    if (!refreshTile(*r)) result = false;
    // A deletion makes no thumbnail larger than the old largest.
    measureThumbnails(*r, before.thumbnailWidth, before.thumbnailHeight);
  }
  tile_.repaint();
  tile_.UpdateDate(false);
  tile_.UnlockDocumentInformation(r, write);
  return result;
}

}  // namespace paperdesk
