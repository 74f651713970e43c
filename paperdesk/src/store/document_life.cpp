// CFdrDocCtrl: a document's life cycle.  The tile is bound to a folder and
// a document number (the caller takes the number from the folder's list
// and holds the folder's lock), creates the document's record, image file
// and attachment list from an ImageInformation buffer, names it, re-reads
// it after another program or user changed it, and deletes it for good.
// A creation that fails leaves none of the document's files behind.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <paperdesk/rename_edit.h>
#include <plat/process.h>
#include <plat/text.h>

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <vector>

#include "library_calls.h"
#include "tile_places.h"

namespace paperdesk {

namespace fs = plat::file;

// A new tile may take the address of one gone: the area takes its place anew.
CFdrDocCtrl::CFdrDocCtrl() { tile_places::note(this); }

// --- binding ----------------------------------------------------------------------------

int CFdrDocCtrl::SetFolder(FolderNo folder, const std::string& path) {
  uint8_t kind = 0;
  int readOnly = 0;
  if (!theApp().GetFolderKind(folder, &kind, &readOnly)) {
    SetFolder(folder, std::string(), DesktopFolder, true);
    return 0;
  }
  SetFolder(folder, path, kind == 1 ? SharedFolder : DesktopFolder, readOnly == 0);
  return 1;
}

int CFdrDocCtrl::SetDocumentNo(DocumentNo document) {
  if (document == 0 || folderPath_.empty()) return 0;
  if (document != document_) placedKnown_ = false;
  document_ = document;
  tile_places::note(this);
  return 1;
}

int CFdrDocCtrl::SetDocument(FolderNo folder, const std::string& path, DocumentNo document, uint32_t index) {
  if (document == 0 || !SetFolder(folder, path)) return 0;
  placedKnown_ = false;
  document_ = document;
  index_ = index;
  tile_places::note(this);
  return 1;
}

// --- creation -------------------------------------------------------------------------

namespace {

bool attachmentListFits(const OriginalDataInformation* list) {
  const uint64_t size = iiGlobalSize(const_cast<OriginalDataInformation*>(list));
  return size >= sizeof(OriginalDataInformation) && list->count <= 100000 && originalDataBytes(list->count) <= size;
}

std::string entryText(const OriginalDataEntry& e) { return std::string(e.name, strnlen(e.name, sizeof e.name)); }

}  // namespace

int CFdrDocCtrl::CreateNewDocument(uint8_t* info, uint32_t type, const OriginalDataInformation* list) {
  const uint32_t start = theApp().TickCount();
  if (theApp().settings().debugMode != 1) trace("CreateNewDocument");
  std::string why;
  if (!document_ || openStatus || type > 1 || !checkImageInformation(info, &why) || (list && !attachmentListFits(list))) {
    failure("CreateNewDocument", why.empty() ? std::string("the request") : why);
    return 0;
  }
  const ImageInformationHead* head = imageInformationHead(info);
  const uint32_t pages = head->pageCount;
  bool ok = true;
  const auto fill = [&](DocumentInformation& r) {
    r = DocumentInformation{};
    r.status = 1;
    r.type = type;
    r.documentNo = document_;
    plat::text::putTerminated(r.name, plat::text::terminatedText(head->fileInfo.szTitle));
    r.currentPage = pages == 0 ? 0 : 1;
    r.pageCount = pages;
    r.updateDate = dateOf(head->fileInfo);
  };

  if (pages == 0) {
    // Attached files only: a 3 : 4 upright frame stands for the thumbnail.
    ok = type == 1 && list;
    DocumentInformation* r = ok ? CreateDocumentInformation() : nullptr;
    if (ok && !r) {
      DeleteDocumentInformation();
      ok = false;
    }
    if (r) {
      fill(*r);
      const uint32_t t = documentThumbnailSize();
      r->thumbnailWidth = t - uint32_t(t / 4.0 + 0.5);
      r->thumbnailHeight = t;
      UnlockDocumentInformation(r, true);
      CloseDocumentInformation(false);
    }
  } else {
    DocumentInformation* r = CreateDocumentInformation();
    if (!r) return 0;
    fill(*r);
    uint32_t written = 0;  // pages 1 to `written` are in the image file
    for (uint32_t i = 0; i <= pages && ok; ++i) {
      II_MEMBLK b = imageInformationPage(info, i);
      auto* page = static_cast<II_PGINFO*>(GetMemoryBlockPointer(&b));
      if (!page) continue;
      uint32_t tw = 0, th = 0;
      const bool reference = page->PgImg.dwKind == II_MEMBLK_PAGEREF;
      ok = pageWrites_.writePage(*page, head->fileInfo, i, pages, i == r->currentPage, tw, th, false);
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
      GetDocumentInformation(probe.data(), 0, nullptr);
    }
    UnlockDocumentInformation(r, true);
    CloseDocumentInformation(false);
    if (!ok) DeleteDocument(0);
  }

  if (ok && type == 1 && list) {
    OriginalDataInformation* made = CreateOriginalDataInformation(list->count);
    if (!made) {
      DeleteOriginalDataInformation();
      ok = false;
    } else {
      made->documentNo = document_;
      made->count = 0;
      bool all = true;
      for (uint32_t p = 0; p < list->count && all; ++p) {
        const OriginalDataEntry& e = const_cast<OriginalDataInformation*>(list)->entries()[p];
        all = ImportOriginalDataFile(entryText(e), e.page, made, nullptr) != 0;
      }
      UnlockOriginalDataInformation(made, all);
      ok = all;  // the document's pages and record stay
    }
  }
  if (theApp().settings().debugMode == 1)
    theApp().WriteLog("Create new document\t\t\t\t\t: ", "[" + std::to_string(pages) + "page(s)]", start,
                      theApp().TickCount(), true);
  return ok;
}

// --- deletion ---------------------------------------------------------------------------

int CFdrDocCtrl::DeleteDocument(int) {
  const uint32_t start = theApp().TickCount();
  if (theApp().settings().debugMode != 1) trace("DeleteDocument");
  if (openStatus) return 0;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  if (r->selectionNo != 0) Unselect(true, true, true);
  const uint32_t pages = r->pageCount;
  // From the last page down; with page 0 the library removes the image
  // file itself.  A page it cannot delete is tried again by the next pass.
  fs::File probe;
  const bool imageFileExists = probe.openRead(imageFile()) == fs::Status::Ok;
  probe.close();
  for (uint32_t pass = 0; pass <= pages; ++pass) {
    const uint32_t page = r->pageCount;
    // A document of attached files only has no image file to open.
    if (imageFileExists && !pageWrites_.deleteImagePage(page, page)) continue;
    if (r->type == 1) AttachOriginalData(page, false);
    if (r->pageCount > 0) --r->pageCount;
  }
  DestroyWindow();
  DeleteOriginalDataInformation();
  DeleteDocumentInformation();
  UnlockDocumentInformation(r, false);
  FreeThumbnailCache();
  if (theApp().settings().debugMode == 1)
    theApp().WriteLog("Delete document\t\t\t\t\t\t: ", "[" + std::to_string(pages) + "page(s)]", start,
                      theApp().TickCount(), true);
  return 1;
}

// --- re-reading and closing -------------------------------------------------------------

namespace {
bool sameToTheSecond(const DocumentDate& a, const DocumentDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}
}  // namespace

int CFdrDocCtrl::CloseDocument() {
  trace("CloseDocument");
  if (!IsInView()) return 1;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const DocumentInformation before = *r;
  UnlockDocumentInformation(r, false);
  r = LockDocumentInformation(true);
  if (!r) return 0;
  if (r->status == 0) {
    UnlockDocumentInformation(r, false);
    return 0;
  }
  if (!sameToTheSecond(before.updateDate, r->updateDate)) {
    const bool attachOnly = r->type == 1 && r->pageCount == 0;
    if (r->pageCount < before.pageCount && !attachOnly) r->currentPage = 1;
    if (UpdateThumbnailCache()) UpdateControlSize(true, false);
    else if (!attachOnly) r->status = 0;
    repaint();
  }
  UnlockDocumentInformation(r, false);
  return 1;
}

int CFdrDocCtrl::CloseDocument(bool removeFromSelection) {
  trace("CloseDocument");
  if (removeFromSelection) {
    if (DocumentInformation* r = LockDocumentInformation(false)) {
      if (r->selectionNo != 0) {
        theApp().RemoveSelectedDocument();
        if (r->type == 1 && r->pageCount == 0) theApp().RemoveSelectedAttachOnlyDocument();
      }
      UnlockDocumentInformation(r, false);
    }
  }
  DestroyWindow();
  return 1;
}

// --- naming -------------------------------------------------------------------------------

int CFdrDocCtrl::RenameDocument() {
  trace("RenameDocument");
  const auto inUse = [this] {
    return (ExistDocumentOpenInformation() && !IsOwnDocumentOpenInformation()) ||
           (ExistOriginalDataListOpenInformation() && !IsOwnOriginalDataListOpenInformation());
  };
  QWidget* tileWindow = inUse() ? nullptr : windowOnDemand();
  bool ok = tileWindow != nullptr;
  DocumentInformation* r = ok ? LockDocumentInformation(false) : nullptr;
  bool recordWritten = false;
  if (ok) ok = r && !renameEdit_ && (recordWritten = CreateDocumentOpenInformation() != 0);
  if (ok) {
    std::string name(r->name, strnlen(r->name, sizeof r->name));
    const QFontMetrics metrics(tileWindow->font());
    const int height =
        metrics.boundingRect(QRect(), Qt::TextExpandTabs, QString::fromStdString(name.empty() ? " " : name)).height();
    auto* edit = new CRenameEdit();
    ok = edit->Create(QRect(QPoint(1, 1), QPoint(tileWindow->width() - 2, height + 1)), tileWindow, 10050,
                      [this](uint32_t wParam, intptr_t lParam) { OnCommand(wParam, lParam); });
    if (ok) {
      renameEdit_ = edit;
      QObject::connect(edit, &QObject::destroyed, [this] { renameEdit_ = nullptr; });
      edit->show();
      edit->setText(QString::fromStdString(name));
      edit->setFocus();
      edit->setMaxLength(255);
      edit->selectAll();
      theApp().DestroyAcceleratorTable();
    } else {
      delete edit;
      if (kind_ == SharedFolder) DeleteDocumentOpenInformation();
    }
  }
  if (r) UnlockDocumentInformation(r, false);
  if (!ok) {
    CPaperdeskView view;
    view.areaWindow = tileWindow ? tileWindow->window() : parentWindow ? parentWindow->window() : nullptr;
    view.ShowOperationErrorMessage(this);
  }
  (void)recordWritten;
  return ok;
}

int CFdrDocCtrl::SetDocumentName(const std::string& name, bool write) {
  trace("SetDocumentName");
  if (openStatus) return 0;
  DocumentInformation* r = LockDocumentInformation(write);
  if (!r) return 0;
  if (r->status == 0) {
    UnlockDocumentInformation(r, false);
    return 0;
  }
  bool ok = true;
  if (!(r->type == 1 && r->pageCount == 0)) {
    std::vector<uint8_t> info(imageInformationBytes(0));
    ok = GetDocumentInformation(info.data(), 0, nullptr) != 0;
    const int8_t entry = ok ? pageWrites_.openPageForWriting(0, r->pageCount, nullptr, nullptr) : -1;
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
    UpdateControlSize(false, false);
    theApp().UpdateViewAreaOfCurrentFolder();
    repaint();
  }
  UnlockDocumentInformation(r, write && ok);
  return ok;
}

// --- queries -----------------------------------------------------------------------------

int CFdrDocCtrl::GetDocumentStatus() {
  trace("GetDocumentStatus");
  DocumentInformation* r = LockDocumentInformation(true);
  if (!r) return 0;
  const int status = int(r->status);
  UnlockDocumentInformation(r, false);
  return status;
}

int CFdrDocCtrl::UpdateDocumentStatus() {
  trace("UpdateDocumentStatus");
  if (DocumentInformation* r = LockDocumentInformation(true)) {
    const bool unselect = r->status == 0 && r->selectionNo != 0;
    UnlockDocumentInformation(r, false);
    if (unselect) Unselect(true, true, true);
  }
  return 1;
}

uint32_t CFdrDocCtrl::GetDocumentType() {
  trace("GetDocumentType");
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t type = r->type;
  UnlockDocumentInformation(r, false);
  return type;
}

int CFdrDocCtrl::GetDocumentName(std::string& out) {
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  out.assign(r->name, strnlen(r->name, sizeof r->name));
  UnlockDocumentInformation(r, false);
  return 1;
}

uint32_t CFdrDocCtrl::GetDocumentNameBufferSize() {
  trace("GetDocumentNameBufferSize");
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  UnlockDocumentInformation(r, false);
  return sizeof r->name;
}

uint32_t CFdrDocCtrl::GetNumberOfPages() {
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  UnlockDocumentInformation(r, false);
  return pages;
}

uint32_t CFdrDocCtrl::GetDocumentSize() {
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  uint64_t size = 0;
  if (r->pageCount > 0) {
    size = r->dataSize;
  } else if (r->type == 1) {
    const int n = GetNumberOfOriginalData(0);
    for (int i = 0; i < n; ++i) {
      std::string stored;
      fs::File f;
      uint64_t bytes = 0;
      if (GetFileNameOfOriginalData(stored, 0, uint32_t(i)) && f.openRead(stored) == fs::Status::Ok &&
          f.size(bytes) == fs::Status::Ok)
        size += bytes;
    }
  }
  UnlockDocumentInformation(r, false);
  return uint32_t(std::min<uint64_t>(size, UINT32_MAX));
}

}  // namespace paperdesk
