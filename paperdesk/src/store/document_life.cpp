// DocumentLife: a document's life cycle.  It creates the document's
// record, image file and attachment list from an ImageInformation buffer,
// names it, answers what the record says of it as a whole, and deletes it
// for good.  A creation that fails leaves none of the document's files
// behind.
#include <paperdesk/document_life.h>
#include <paperdesk/name_text.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <plat/process.h>
#include <plat/text.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "document_journal.h"
#include "library_calls.h"

namespace paperdesk {

namespace fs = plat::file;

// --- creation -------------------------------------------------------------------------

namespace {

bool attachmentListFits(const OriginalDataInformation* list) {
  const uint64_t size = iiGlobalSize(const_cast<OriginalDataInformation*>(list));
  return size >= sizeof(OriginalDataInformation) && list->count <= 100000 && originalDataBytes(list->count) <= size;
}

std::string entryText(const OriginalDataEntry& e) { return std::string(e.name, strnlen(e.name, sizeof e.name)); }

}  // namespace

int DocumentLife::CreateNewDocument(uint8_t* info, uint32_t type, const OriginalDataInformation* list) {
  const uint32_t start = theApp().TickCount();
  if (theApp().settings().debugMode != 1) tile_.trace("CreateNewDocument");
  std::string why;
  if (!tile_.document_ || tile_.openStatus || type > 1 || !checkImageInformation(info, &why) ||
      (list && !attachmentListFits(list))) {
    tile_.failure("CreateNewDocument", why.empty() ? std::string("the request") : why);
    return 0;
  }
  const ImageInformationHead* head = imageInformationHead(info);
  const uint32_t pages = head->pageCount;
  bool ok = true;
  const auto fill = [&](DocumentInformation& r) {
    r = DocumentInformation{};
    r.status = 1;
    r.type = type;
    r.documentNo = tile_.document_;
    plat::text::putTerminated(r.name, plat::text::terminatedText(head->fileInfo.szTitle));
    r.currentPage = pages == 0 ? 0 : 1;
    r.pageCount = pages;
    r.updateDate = dateOf(head->fileInfo);
  };

  if (pages == 0) {
    // Attached files only: a 3 : 4 upright frame stands for the thumbnail.
    ok = type == 1 && list;
    DocumentInformation* r = ok ? tile_.CreateDocumentInformation() : nullptr;
    if (ok && !r) {
      tile_.DeleteDocumentInformation();
      ok = false;
    }
    if (r) {
      fill(*r);
      const uint32_t t = documentThumbnailSize();
      r->thumbnailWidth = t - uint32_t(t / 4.0 + 0.5);
      r->thumbnailHeight = t;
      tile_.UnlockDocumentInformation(r, true);
      tile_.CloseDocumentInformation(false);
    }
  } else {
    DocumentInformation* r = tile_.CreateDocumentInformation();
    if (!r) return 0;
    fill(*r);
    uint32_t written = 0;  // pages 1 to `written` are in the image file
    for (uint32_t i = 0; i <= pages && ok; ++i) {
      II_MEMBLK b = imageInformationPage(info, i);
      auto* page = static_cast<II_PGINFO*>(GetMemoryBlockPointer(&b));
      if (!page) continue;
      uint32_t tw = 0, th = 0;
      const bool reference = page->PgImg.dwKind == II_MEMBLK_PAGEREF;
      ok = tile_.pageWrites_.writePage(*page, head->fileInfo, i, pages, i == r->currentPage, tw, th, false);
      if (ok && i >= 1) {
        r->thumbnailWidth = std::max(r->thumbnailWidth, tw);
        r->thumbnailHeight = std::max(r->thumbnailHeight, th);
        if (reference && (tw == 0 || th == 0)) ok = false;
      }
      if (ok && i >= 1) written = i;
    }
    if (!ok) {
      // What the image file holds goes again, page by page (a page that
      // failed may have left part of itself behind).
      r->pageCount = written;
      std::vector<uint8_t> probe(imageInformationBytes(0));
      tile_.GetDocumentInformation(probe.data(), 0, nullptr);
    }
    tile_.UnlockDocumentInformation(r, true);
    tile_.CloseDocumentInformation(false);
    if (!ok) {
      DeleteDocument(0);
      endDeletion();  // the number is the caller's to take back
    }
  }

  if (ok && type == 1 && list) {
    OriginalDataInformation* made = tile_.CreateOriginalDataInformation(list->count);
    if (!made) {
      tile_.DeleteOriginalDataInformation();
      ok = false;
    } else {
      made->documentNo = tile_.document_;
      made->count = 0;
      bool all = true;
      for (uint32_t p = 0; p < list->count && all; ++p) {
        const OriginalDataEntry& e = const_cast<OriginalDataInformation*>(list)->entries()[p];
        all = tile_.ImportOriginalDataFile(entryText(e), e.page, made, nullptr) != 0;
      }
      tile_.UnlockOriginalDataInformation(made, all);
      ok = all;  // the document's pages and record stay
    }
  }
  if (theApp().settings().debugMode == 1)
    theApp().WriteLog("Create new document\t\t\t\t\t: ", "[" + std::to_string(pages) + "page(s)]", start,
                      theApp().TickCount(), true);
  return ok;
}

// --- deletion ---------------------------------------------------------------------------

DocumentLife::DocumentLife(CFdrDocCtrl& tile) : tile_(tile) {}

DocumentLife::~DocumentLife() = default;

void DocumentLife::endDeletion() { deletion_.reset(); }

int DocumentLife::DeleteDocument(int) {
  const uint32_t start = theApp().TickCount();
  if (theApp().settings().debugMode != 1) tile_.trace("DeleteDocument");
  if (tile_.openStatus) return 0;
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  // A crash from here has the next recovery remove what is left of the
  // document and its number.  A journal that cannot be written (a full
  // disk) does not keep the user from deleting: the delete goes on as an
  // unjournaled one.
  endDeletion();
  deletion_ = std::make_unique<DocumentJournal>(tile_, DocumentJournal::Kind::Deletion);
  if (!deletion_->kept()) endDeletion();
  if (r->selectionNo != 0) tile_.Unselect(true, true, true);
  const uint32_t pages = r->pageCount;
  // From the last page down; with page 0 the library removes the image
  // file itself.  A page it cannot delete is tried again by the next pass.
  fs::File probe;
  const bool imageFileExists = probe.openRead(tile_.imageFile()) == fs::Status::Ok;
  probe.close();
  for (uint32_t pass = 0; pass <= pages; ++pass) {
    const uint32_t page = r->pageCount;
    // A document of attached files only has no image file to open.
    if (imageFileExists && !tile_.pageWrites_.deleteImagePage(page, page)) continue;
    if (r->type == 1) tile_.AttachOriginalData(page, false);
    if (r->pageCount > 0) --r->pageCount;
  }
  // The library rewrites the image file without each page it takes out; a
  // full disk refuses that, and the image file would stay behind without a
  // record (holding the room the user deletes for).  The record goes
  // regardless, so the files of the pages left and the image file go too.
  if (imageFileExists && probe.openRead(tile_.imageFile()) == fs::Status::Ok) {
    probe.close();
    const std::string image = tile_.imageFile();
    const std::string stem = image.substr(0, image.rfind('.') + 1);
    for (uint32_t page = 1; page <= r->pageCount; ++page) {
      std::string file;
      // Only the document's own page files: "<stem>.<number>.tif" beside it.
      if (tile_.GetPageFileName(file, page) && file.starts_with(stem) && file.find('/', stem.size()) == std::string::npos)
        fs::remove(file);
    }
    fs::remove(image);
    r->pageCount = 0;
  }
  tile_.DestroyWindow();
  tile_.DeleteOriginalDataInformation();
  tile_.DeleteDocumentInformation();
  tile_.UnlockDocumentInformation(r, false);
  tile_.FreeThumbnailCache();
  if (theApp().settings().debugMode == 1)
    theApp().WriteLog("Delete document\t\t\t\t\t\t: ", "[" + std::to_string(pages) + "page(s)]", start,
                      theApp().TickCount(), true);
  return 1;
}

// --- naming -------------------------------------------------------------------------------

int DocumentLife::SetDocumentName(const std::string& name, bool write) {
  tile_.trace("SetDocumentName");
  if (tile_.openStatus) return 0;
  DocumentInformation* r = tile_.LockDocumentInformation(write);
  if (!r) return 0;
  if (r->status == 0) {
    tile_.UnlockDocumentInformation(r, false);
    return 0;
  }
  bool ok = true;
  if (!(r->type == 1 && r->pageCount == 0)) {
    std::vector<uint8_t> info(imageInformationBytes(0));
    ok = tile_.GetDocumentInformation(info.data(), 0, nullptr) != 0;
    const int8_t entry = ok ? tile_.pageWrites_.openPageForWriting(0, r->pageCount, nullptr, nullptr) : -1;
    ok = entry >= 0;
    if (ok) {
      auto access = std::make_unique<ScribeAccessParam>();
      access->FileInfo = imageInformationHead(info.data())->fileInfo;
      plat::text::putTerminated(access->FileInfo.szTitle, name);
      access->PgImg = access->Tmb = access->Anno = emptyBlock();
      ok = scribeCall<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeWriteFile)(entry, access.get()) != 0;
      scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(entry);
    }
  }
  if (ok) {
    plat::text::putTerminated(r->name, name);
    tile_.UpdateControlSize(false, false);
    theApp().UpdateViewAreaOfCurrentFolder();
    tile_.repaint();
  }
  tile_.UnlockDocumentInformation(r, write && ok);
  return ok;
}

// --- queries -----------------------------------------------------------------------------

int DocumentLife::GetDocumentStatus() {
  tile_.trace("GetDocumentStatus");
  DocumentInformation* r = tile_.LockDocumentInformation(true);
  if (!r) return 0;
  const int status = int(r->status);
  tile_.UnlockDocumentInformation(r, false);
  return status;
}

int DocumentLife::UpdateDocumentStatus() {
  tile_.trace("UpdateDocumentStatus");
  if (DocumentInformation* r = tile_.LockDocumentInformation(true)) {
    const bool unselect = r->status == 0 && r->selectionNo != 0;
    tile_.UnlockDocumentInformation(r, false);
    if (unselect) tile_.Unselect(true, true, true);
  }
  return 1;
}

uint32_t DocumentLife::GetDocumentType() {
  tile_.trace("GetDocumentType");
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t type = r->type;
  tile_.UnlockDocumentInformation(r, false);
  return type;
}

int DocumentLife::GetDocumentName(std::string& out) {
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  // A name an older system stored in its own encoding is given as text.
  out = textOfName(plat::text::terminatedText(r->name));
  tile_.UnlockDocumentInformation(r, false);
  return 1;
}

uint32_t DocumentLife::GetDocumentNameBufferSize() {
  tile_.trace("GetDocumentNameBufferSize");
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  tile_.UnlockDocumentInformation(r, false);
  return sizeof r->name;
}

uint32_t DocumentLife::GetNumberOfPages() {
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  tile_.UnlockDocumentInformation(r, false);
  return pages;
}

uint32_t DocumentLife::GetDocumentSize() {
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  uint64_t size = 0;
  if (r->pageCount > 0) {
    size = r->dataSize;
  } else if (r->type == 1) {
    const int n = tile_.GetNumberOfOriginalData(0);
    for (int i = 0; i < n; ++i) {
      std::string stored;
      fs::File f;
      uint64_t bytes = 0;
      if (tile_.GetFileNameOfOriginalData(stored, 0, uint32_t(i)) && f.openRead(stored) == fs::Status::Ok &&
          f.size(bytes) == fs::Status::Ok)
        size += bytes;
    }
  }
  tile_.UnlockDocumentInformation(r, false);
  return uint32_t(std::min<uint64_t>(size, UINT32_MAX));
}

}  // namespace paperdesk
