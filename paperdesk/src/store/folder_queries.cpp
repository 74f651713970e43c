// reaching a document of any folder (the open folder's
// live tile, else a temporary tile without a window), the questions asked
// of it and the small changes of the same shape, the folder's names, and
// the export of a document as one Original-format file.
#include <paperdesk/drop_files.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/any_folder_documents.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/file.h>
#include <plat/path.h>
#include <scribe/records.h>

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <set>

#include "folder_progress.h"
#include "library_calls.h"
#include "store_app.h"
#include "view_trace.h"

namespace paperdesk {

namespace pf = plat::file;

// The longest path an export writes to.
constexpr size_t kMaxExportPathBytes = 260;

// --- reaching a document ---------------------------------------------------------------

std::unique_ptr<CFdrDocCtrl> AnyFolderDocuments::temporaryTile(FolderNo folder, DocumentNo document) {
  // Gives a tile for one document of a folder that is not open, or null when the number is 0, the
  // folder has no facts or no path, or the document does not load. The caller owns the tile and
  // hands it to endTemporaryTile when done.
  FolderFacts f;
  if (document == 0 || !view_.folderFacts || !view_.folderFacts(folder, f) || f.path.empty()) return nullptr;
  auto t = std::make_unique<CFdrDocCtrl>();
  // The folder facts go in before the number and Create, which work on the folder set here. The
  // last argument is true for a folder that may be written, so a read-only folder passes false.
  t->SetFolder(folder, f.path, f.kind, !f.readOnly);
  // A folder that is not shown makes no windows.
  t->windowless = true;
  // On a failure here the unique_ptr frees the half-made tile, so the caller has nothing to end.
  if (!t->SetDocumentNo(document) || !t->Create(view_.areaWindow, false)) return nullptr;
  return t;
}

// An empty pointer is allowed and does nothing: reach leaves `temporary` empty for the open
// folder, and its callers still come here. A live tile of the view must not be passed, since
// reset() destroys the tile.
void AnyFolderDocuments::endTemporaryTile(std::unique_ptr<CFdrDocCtrl>& tile) {
  if (tile && tile->window()) tile->CloseDocument(false);
  tile.reset();
}

// Fills `out` with two views of one tile: `tile` is what callers use, `temporary` owns it when it
// was made here. `tile` therefore dangles once endTemporaryTile has run on `temporary`. For the
// open folder the view's own tile is used, so that a change shows there at once.
bool AnyFolderDocuments::reach(FolderNo folder, DocumentNo document, Reached& out) {
  if (view_.isOpenFolder(folder)) {
    // A number without a tile in the open folder is a failure. It is not tried again with a
    // temporary tile, which would be a second object on a document the view already manages.
    out.tile = view_.FindTile(document);
  } else {
    out.temporary = temporaryTile(folder, document);
    out.tile = out.temporary.get();
  }
  return out.tile != nullptr;
}

// True means that the user has been shown the message and the caller must leave the document
// alone.
bool AnyFolderDocuments::refusesInUse(CFdrDocCtrl& tile) {
  if (!tile.IsDocumentInUse()) return false;
  view_.ShowOperationErrorMessage(&tile);
  return true;
}

void AnyFolderDocuments::resetStoredView(FolderNo folder) {
  theApp().SetFolderViewOrigin(folder, 0, 0);
  theApp().SetFolderViewExtent(folder, 0, 0);
}

// The frame that the document questions and changes below share: guard, reach the tile, run `fn`
// on it, end the tile, release. `failed` comes back when the lock is not got, the document is not
// reached or it is in use; otherwise the result is that of `fn`. A caller whose `fn` can itself
// return `failed` cannot tell these cases apart. A null `method` leaves out the trace, and `inUse`
// asks for the in-use refusal.
int AnyFolderDocuments::withDocument(const char* method, FolderNo folder, DocumentNo document, Guard guard, bool inUse,
                                     int failed, const std::function<int(CFdrDocCtrl&)>& fn) {
  if (method) viewTrace(method);
  int mine = 0;
  // This return comes before a tile is made or the lock is held, so there is nothing to undo.
  // `mine` must be the same variable in the Set and the Reset call.
  if (guard == Guard::Lock && !view_.SetDocumentHandlingInformation(folder, &mine)) {
    view_.LogOtherUserHandling(folder);
    return failed;
  }
  // Guard::Wait only waits for another's handling to end and holds nothing afterwards, so the
  // folder may change again while `fn` runs. Guard::None does not even wait.
  if (guard == Guard::Wait) view_.WaitForDocumentHandling(folder, 1);
  Reached r;
  int result = failed;
  // The order of the tests matters: refusesInUse needs the tile that reach found, and it shows a
  // message, so it is asked only when `inUse` is set.
  if (reach(folder, document, r) && !(inUse && refusesInUse(*r.tile))) result = fn(*r.tile);
  // The temporary tile ends before the lock is released, so its last work on the document still
  // falls under the lock.
  endTemporaryTile(r.temporary);
  if (guard == Guard::Lock) view_.ResetDocumentHandlingInformation(folder, &mine);
  return result;
}

// --- the folder list ---------------------------------------------------------------------

uint32_t AnyFolderDocuments::GetNumberOfFolderDocument(FolderNo folder, int* ok) {
  // `ok` tells an empty folder (0 documents, `ok` 1) from a list that could not be read (0
  // documents, `ok` 0). It may be null.
  view_.WaitForDocumentHandling(folder, 1);
  std::vector<DocumentNo> list;
  const bool read = view_.ReadFolderDocumentList(folder, list);
  if (ok) *ok = read ? 1 : 0;
  return read ? uint32_t(list.size()) : 0;
}

// `index` counts from 0 in list order. 0 is free to mean "none" because new document numbers start
// at 1; it comes back for an index past the end and for an unreadable list. With the list 3, 1, 7,
// index 2 gives 7 and index 3 gives 0.
DocumentNo AnyFolderDocuments::GetFolderDocumentNo(FolderNo folder, uint32_t index) {
  view_.WaitForDocumentHandling(folder, 1);
  std::vector<DocumentNo> list;
  return view_.ReadFolderDocumentList(folder, list) && index < list.size() ? list[index] : 0;
}

// --- questions and small changes -----------------------------------------------------------

uint32_t AnyFolderDocuments::GetFolderDocumentNumberOfPages(FolderNo f, DocumentNo d) {
  // 0 stands both for a document without pages and for one that was not reached.
  return uint32_t(
      withDocument(nullptr, f, d, Guard::None, false, 0, [](CFdrDocCtrl& t) { return int(t.GetNumberOfPages()); }));
}

uint32_t AnyFolderDocuments::GetFolderDocumentSize(FolderNo f, DocumentNo d) {
  uint32_t size = 0;
  // The size leaves through the captured variable, because the int result of withDocument only
  // says whether the document was reached. It stays 0 when it was not.
  withDocument("GetFolderDocumentSize", f, d, Guard::None, false, 0, [&](CFdrDocCtrl& t) {
    size = t.GetDocumentSize();
    return 1;
  });
  return size;
}

int AnyFolderDocuments::GetFolderDocumentStatus(FolderNo f, DocumentNo d) {
  // Waits for a change in progress to end before asking, but takes no lock, so the status is that
  // of one moment.
  return withDocument("GetFolderDocumentStatus", f, d, Guard::Wait, false, 0,
                      [](CFdrDocCtrl& t) { return t.GetDocumentStatus(); });
}

int AnyFolderDocuments::GetFolderDocumentType(FolderNo f, DocumentNo d, uint32_t* type) {
  // With a null `type` this still returns 1 when the document is reached, so it can serve as a
  // test that the document loads.
  return withDocument("GetFolderDocumentType", f, d, Guard::None, false, 0, [&](CFdrDocCtrl& t) {
    if (type) *type = t.GetDocumentType();
    return 1;
  });
}

int AnyFolderDocuments::GetFolderDocumentName(FolderNo f, DocumentNo d, std::string* name) {
  // Unlike the type, a null `name` gives 0 here even for a document that loads.
  return withDocument(nullptr, f, d, Guard::None, false, 0,
                      [&](CFdrDocCtrl& t) { return name ? t.GetDocumentName(*name) : 0; });
}

int AnyFolderDocuments::SetFolderDocumentName(FolderNo f, DocumentNo d, const std::string& name) {
  // A change of the document: it runs under the folder's lock and is refused while the document is
  // in use, as are the other calls below that pass Guard::Lock with true.
  return withDocument("SetFolderDocumentName", f, d, Guard::Lock, true, 0, [&](CFdrDocCtrl& t) {
    const int ok = t.SetDocumentName(name, true);
    // Only a tile with a window is repainted; a temporary tile is made windowless. repaint() draws
    // before it returns, without waiting for the event loop.
    if (QWidget* w = t.window()) w->repaint();
    return ok;
  });
}

int AnyFolderDocuments::GetFolderDocumentImageTypes(FolderNo f, DocumentNo d, uint32_t* types) {
  return withDocument(nullptr, f, d, Guard::None, false, 0, [&](CFdrDocCtrl& t) {
    if (types) *types = t.GetDocumentImageTypes();
    return 1;
  });
}

int AnyFolderDocuments::GetFolderDocumentUpdateDate(FolderNo f, DocumentNo d, DocumentDate* date) {
  return withDocument("GetFolderDocumentUpdateDate", f, d, Guard::None, false, 0,
                      [&](CFdrDocCtrl& t) { return date ? t.GetDocumentUpdateDate(*date) : 0; });
}

int AnyFolderDocuments::GetFolderDocumentThumbnailSize(FolderNo f, DocumentNo d, int* cx, int* cy) {
  return withDocument("GetFolderDocumentThumbnailSize", f, d, Guard::None, false, 0, [&](CFdrDocCtrl& t) {
    uint32_t w = 0, h = 0;
    // On a failure `cx` and `cy` keep what the caller had in them. Either one may be null.
    if (!t.GetThumbnailSize(w, h)) return 0;
    if (cx) *cx = int(w);
    if (cy) *cy = int(h);
    return 1;
  });
}

int AnyFolderDocuments::GetFolderDocumentInformation(FolderNo f, DocumentNo d, uint8_t* information, uint32_t page,
                                                     II_PGIMGINFO* head) {
  // Only reads, but under the lock, so that no other user changes the folder while the buffer is
  // filled. `information` is the caller's buffer and must be large enough: the export passes
  // imageInformationBytes(0) bytes for page 0 with a null `head`.
  return withDocument("GetFolderDocumentInformation", f, d, Guard::Lock, false, 0, [&](CFdrDocCtrl& t) {
    return information ? t.GetDocumentInformation(information, page, head) : 0;
  });
}

int AnyFolderDocuments::GetFolderDocumentImageInformation(FolderNo f, DocumentNo d, uint8_t** out) {
  return withDocument("GetFolderDocumentImageInformation", f, d, Guard::Lock, false, 0,
                      [&](CFdrDocCtrl& t) { return out ? t.GetImageInformation(out, false, false, false) : 0; });
}

int AnyFolderDocuments::GetFolderDocumentPageInformation(FolderNo f, DocumentNo d, uint32_t page, II_PGINFO** out,
                                                         bool readImage) {
  // The result goes to the caller and is used after a temporary tile has ended.
  // ExportDocumentToFile frees what the same tile call gives with FreeOfPageInformation.
  return withDocument("GetFolderDocumentPageInformation", f, d, Guard::Lock, false, 0,
                      [&](CFdrDocCtrl& t) { return out ? t.GetPageInformation(out, page, false, readImage) : 0; });
}

int AnyFolderDocuments::GetFolderDocumentPageImageInformation(FolderNo f, DocumentNo d, uint32_t page,
                                                              II_PGIMGINFO** out) {
  return withDocument("GetFolderDocumentPageImageInformation", f, d, Guard::Lock, false, 0,
                      [&](CFdrDocCtrl& t) { return out ? t.GetPageImage(out, page) : 0; });
}

int AnyFolderDocuments::GetFolderDocumentAnnotation(FolderNo f, DocumentNo d, uint32_t page, II_ANNOINFO** out,
                                                    bool merge) {
  return withDocument("GetFolderDocumentAnnotation", f, d, Guard::Lock, false, 0,
                      [&](CFdrDocCtrl& t) { return out ? t.GetPageAnnotation(out, page, merge) : 0; });
}

int AnyFolderDocuments::GetFolderDocumentThumbnail(FolderNo f, DocumentNo d, uint32_t page, II_TMBINFO** out,
                                                   bool draw) {
  return withDocument("GetFolderDocumentThumbnail", f, d, Guard::Lock, false, 0,
                      [&](CFdrDocCtrl& t) { return out ? t.GetPageThumbnail(out, page, draw) : 0; });
}

int AnyFolderDocuments::GetFolderDocumentNumberOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page,
                                                                    uint32_t* count, uint32_t* total) {
  return withDocument("GetFolderDocumentNumberOfAttachOriginalData", f, d, Guard::Lock, false, 0, [&](CFdrDocCtrl& t) {
    // A negative count is turned into 0 before the cast; without that, -1 would reach the caller
    // as 4294967295. The return value 1 says that the document was reached, not that it has
    // attachments.
    const int n = t.GetNumberOfOriginalData(page, total);
    if (count) *count = uint32_t(std::max(n, 0));
    return 1;
  });
}

int AnyFolderDocuments::GetFolderDocumentNameOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page,
                                                                  uint32_t index, std::string* name) {
  return withDocument("GetFolderDocumentNameOfAttachOriginalData", f, d, Guard::Lock, false, 0,
                      [&](CFdrDocCtrl& t) { return name ? t.GetNameOfOriginalData(*name, page, index) : 0; });
}

int AnyFolderDocuments::SetFolderDocumentNameOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page,
                                                                  uint32_t index, const std::string& name) {
  return withDocument("SetFolderDocumentNameOfAttachOriginalData", f, d, Guard::Lock, true, 0,
                      [&](CFdrDocCtrl& t) { return t.SetNameOfOriginalData(name, page, index); });
}

int AnyFolderDocuments::GetFolderDocumentFileNameOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page,
                                                                      uint32_t index, std::string* path) {
  return withDocument("GetFolderDocumentFileNameOfAttachOriginalData", f, d, Guard::Lock, false, 0,
                      [&](CFdrDocCtrl& t) { return path ? t.GetFileNameOfOriginalData(*path, page, index) : 0; });
}

int AnyFolderDocuments::GetFolderDocumentTypeNameOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page,
                                                                      uint32_t index, std::string* typeName,
                                                                      bool common) {
  return withDocument(
      "GetFolderDocumentTypeNameOfAttachOriginalData", f, d, Guard::Lock, false, 0,
      [&](CFdrDocCtrl& t) { return typeName ? t.GetTypeNameOfOriginalData(*typeName, page, common, index) : 0; });
}

int AnyFolderDocuments::GetFolderDocumentIconOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page,
                                                                  uint32_t index, uint32_t* icon, bool large) {
  return withDocument("GetFolderDocumentIconOfAttachOriginalData", f, d, Guard::Lock, false, 0, [&](CFdrDocCtrl& t) {
    // Both a missing place for the result and an icon value of 0 count as failure, so after a
    // return of 1 `*icon` is not 0.
    if (!icon) return 0;
    *icon = t.GetIconOfOriginalData(page, index, large);
    return *icon ? 1 : 0;
  });
}

int AnyFolderDocuments::AttachFolderDocumentOriginalData(FolderNo f, DocumentNo d, uint32_t page,
                                                         const std::string& name, const std::string& path) {
  // Refused while the document is in use, since it changes the document and not just what is read
  // from it.
  return withDocument("AttachFolderDocumentOriginalData", f, d, Guard::Lock, true, 0,
                      [&](CFdrDocCtrl& t) { return t.AttachOriginalData(page, name.c_str(), path, true); });
}

int AnyFolderDocuments::DeleteFolderDocumentAttachOroginalData(FolderNo f, DocumentNo d, uint32_t page,
                                                               uint32_t index) {
  return withDocument("DeleteFolderDocumentAttachOroginalData", f, d, Guard::Lock, true, 0,
                      [&](CFdrDocCtrl& t) { return t.DeleteOriginalData(page, index); });
}

// --- names -----------------------------------------------------------------------------

namespace {

// The names of the folder's documents in list order (those that load).
void folderNames(CPaperdeskView& view, FolderNo folder, std::vector<std::string>& out) {
  // The open folder is answered from its live tiles without loading anything. For another folder,
  // the loop below makes and ends a temporary tile for each listed number, so the cost grows with
  // the number of documents.
  if (view.isOpenFolder(folder)) {
    for (const auto& t : view.tiles)
      if (std::string name; t && t->GetDocumentName(name)) out.push_back(name);
    return;
  }
  std::vector<DocumentNo> list;
  // An unreadable list leaves `out` as it came, and the callers here pass an empty one. They then
  // go on as for a folder without documents.
  if (!view.ReadFolderDocumentList(folder, list)) return;
  for (DocumentNo d : list)
    if (std::string name; view.GetFolderDocumentName(folder, d, &name)) out.push_back(name);
}

// Puts `word` and one space before `rest`; an empty word adds no stray space. Nested, "Copy", "of"
// and "Report" give "Copy of Report", and with the first word empty "of Report".
std::string prefixed(const std::string& word, const std::string& rest) {
  return word.empty() ? rest : word + " " + rest;
}

}  // namespace

int AnyFolderDocuments::GetAllFolderDocumentName(FolderNo folder, std::string* names) {
  viewTrace("GetAllFolderDocumentName");
  view_.WaitForDocumentHandling(folder, 1);
  std::vector<std::string> list;
  folderNames(view_, folder, list);
  if (names) {
    names->clear();
    // Each name is followed by a semicolon, the last one too: two documents A and B give "A;B;",
    // and an empty folder gives an empty string.
    for (const std::string& n : list) *names += n + ";";
  }
  return 1;
}

// Finds a name for a new document from `base`, with the two copy words in front when `copyPrefix`
// is set. The name is only proposed, not reserved: no lock is held here, so another document may
// take it before the caller uses it.
int AnyFolderDocuments::GetNewFolderDocumentName(FolderNo folder, const std::string& base, std::string* name,
                                                 bool copyPrefix) {
  viewTrace("GetNewFolderDocumentName");
  view_.WaitForDocumentHandling(folder, 1);
  // At least three texts are needed here. The first switches the demand for unique names on when
  // it is "1"; the second and third are the words put before a copy's name.
  const std::vector<std::string>& words = view_.areaTexts().namingTexts();
  const std::string& first = words[1];
  const std::string& second = words[2];
  // With both words empty there is no prefix to put the number behind, so a copy is then numbered
  // at the end like any other name.
  const bool prefix = copyPrefix && !(first.empty() && second.empty());
  std::string candidate = copyPrefix ? prefixed(first, prefixed(second, base)) : base;
  if (!name) return 0;
  // Names need not be unique: the first candidate is taken without loading the folder's names.
  if (words[0] != "1") {
    *name = candidate;
    return 1;
  }
  std::vector<std::string> list;
  folderNames(view_, folder, list);
  // A set, because the loop below may look up many candidates against the same names.
  const std::set<std::string> taken(list.begin(), list.end());
  // The candidates all differ, so this runs out only when at least kMaxFolderDocuments names are
  // in use.
  for (uint32_t i = 1; i <= kMaxFolderDocuments; ++i) {
    if (!taken.count(candidate)) {
      *name = candidate;
      return 1;
    }
    // The first try has no number, so numbering begins at 2: "Report", then "Report(2)",
    // "Report(3)". With the words "Copy" and "of" the number goes between them: "Copy of Report",
    // then "Copy (2) of Report".
    const std::string n = "(" + std::to_string(i + 1) + ")";
    candidate = prefix ? prefixed(first, n + " " + prefixed(second, base)) : base + n;
  }
  // Every numbered name is taken: no name is better than one in use.
  return 0;
}

// Returns 1 when `name` may be used and 0 when another document of the folder has it. `except` is
// the document being named, so keeping its own name is no clash. The comparison is exact, upper
// and lower case included.
int AnyFolderDocuments::CheckFolderDocumentName(const std::string& name, FolderNo folder, DocumentNo except) {
  viewTrace("CheckFolderDocumentName");
  if (view_.areaTexts().namingTexts()[0] != "1") return 1;
  if (view_.isOpenFolder(folder)) {
    for (const auto& t : view_.tiles)
      if (std::string other; t && t->GetDocumentNo() != except && t->GetDocumentName(other) && other == name) return 0;
    return 1;
  }
  std::vector<DocumentNo> list;
  // When the list cannot be read no clash can be shown, so the name is let through.
  if (!view_.ReadFolderDocumentList(folder, list)) return 1;
  for (DocumentNo d : list)
    if (std::string other; d != except && GetFolderDocumentName(folder, d, &other) && other == name) return 0;
  return 1;
}

// --- export ---------------------------------------------------------------------------------

namespace {

// Writes page `number` of `pages` (0: the document's own annotations) of
// an Original-format file.
bool writeExportPage(const std::string& target, II_PGINFO& page, const II_FILEINFO& fileInfo, uint32_t number,
                     uint32_t pages) {
  // A block without data gives null, and that decides below which parts are described and written.
  // Page 0 holds only the document's own annotations, so it gets no thumbnail whatever its block
  // says.
  auto* image = static_cast<II_PGIMGINFO*>(GetMemoryBlockPointer(&page.PgImg));
  auto* thumbnail = number ? static_cast<II_TMBINFO*>(GetMemoryBlockPointer(&page.Tmb)) : nullptr;
  auto open = std::make_unique<ScribeOpenParam>();
  open->byAType = FIAT_WRITE;
  putLibraryPath(open->szFileName, target);
  open->byPgFileForm = CFILEFRM_RQTN;
  open->byQuality = 2;
  open->dwPgNo = number;
  open->dwNumPgs = pages;
  if (image) std::memcpy(&open->PgImgInfo, image, II_PGIMGINFO_SIZE - 1);
  if (thumbnail) std::memcpy(&open->TmbInfo, thumbnail, II_TMBINFO_SIZE - 1);
  open->byAnnoMode = 1;
  const int8_t entry = scribeCall<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(open.get());
  // A negative entry means that the file did not open. Nothing has been made yet that needs
  // closing or freeing; from here on the entry must reach ScribeCloseFile.
  if (entry < 0) return false;
  auto access = std::make_unique<ScribeAccessParam>();
  access->FileInfo = fileInfo;
  // The blocks start empty and are filled in only for the parts the page has. `flags` must name
  // the same parts, since it tells the library which blocks to take.
  access->PgImg = access->Tmb = access->Anno = emptyBlock();
  uint8_t flags = FIPA_ANNO;
  II_ANNOINFO* empty = nullptr;
  // FIPA_ANNO is set for each page, so a page without annotations is given an empty one. The
  // page's own blocks are only lent to `access` and stay the caller's to free; `empty` belongs to
  // this function.
  if (GetMemoryBlockPointer(&page.Anno)) {
    access->Anno = page.Anno;
  } else if ((empty = newEmptyAnnotation())) {
    access->Anno = globalBlock(empty);
    access->Anno.lpData = empty;
  }
  if (thumbnail) {
    flags |= FIPA_TMBIMG;
    access->Tmb = page.Tmb;
  }
  if (image) {
    flags |= FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
    access->dwEndLine = image->dwNumLines - 1;
    access->PgImg = page.PgImg;
  }
  access->byAcsFlg = flags;
  const bool ok =
      scribeCall<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeWriteFile)(entry, access.get()) != 0;
  scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(entry);
  // Freed only after the write and the close, since `access` points at it until then. It is still
  // null when the page brought its own annotations.
  freeAnnotation(empty);
  return ok;
}

}  // namespace

int AnyFolderDocuments::ExportDocumentToFile(FolderNo folder, DocumentNo document, const std::string& directory,
                                             const std::string& name, bool withAttachments, uint32_t fromPercent,
                                             uint32_t toPercent, bool pagesRequired) {
  viewTrace("ExportDocumentToFile");
  const uint32_t start = theApp().TickCount();
  // Asked before the lock is taken, so this return has nothing to release. The calls made while
  // writing need the library's entries.
  if (!scribeBound()) return 0;
  int mine = 0;
  if (!view_.SetDocumentHandlingInformation(folder, &mine)) {
    view_.LogOtherUserHandling(folder);
    return 0;
  }
  // From here there is no early return: a failure leaves `ok` at 0 and falls through to the end,
  // where the tile is ended and the lock released.
  Reached r;
  int ok = 0;
  std::vector<uint8_t> info(imageInformationBytes(0));
  if (reach(folder, document, r) && r.tile->GetDocumentInformation(info.data(), 0, nullptr)) {
    CFdrDocCtrl& t = *r.tile;
    const uint32_t pages = t.GetNumberOfPages();
    std::string documentName;
    t.GetDocumentName(documentName);
    // The name is another user's text: it stays one plain name inside the directory.
    const std::string target = plat::path::join(directory, SafeFileName(name.empty() ? documentName + ".pdk" : name));
    // Written beside the target under a name of its own, then put in its place.
    std::string reserved, working;
    // The reserved file only claims a unique name and stays without content. The pages go to that
    // name with ".pdk" added, so two exports into one directory get different working files.
    pf::File hold;
    if (!(pagesRequired && pages == 0) && target.size() <= kMaxExportPathBytes &&
        pf::createTemp(directory, ".pdw", reserved, hold) == pf::Status::Ok) {
      working = reserved + ".pdk";
      // One step for each page and one for page 0. With 3 pages from 0 to 100 percent there are 4
      // steps of 25, shown as 25, 50, 75 and 100.
      FolderProgress progress(fromPercent, toPercent, uint64_t(pages) + 1);
      // Refers into `info`, so that buffer must not be resized or freed while pages are written.
      const II_FILEINFO& fileInfo = imageInformationHead(info.data())->fileInfo;
      ok = 1;
      // Begins at 0 for the document's own annotations, so a document without pages still gives a
      // file unless `pagesRequired` refused it above. The first page that cannot be written ends
      // the loop.
      for (uint32_t p = 0; p <= pages && ok; ++p) {
        II_PGINFO* page = nullptr;
        if (t.GetPageInformation(&page, p, false, true) && page) {
          ok = writeExportPage(working, *page, fileInfo, p, pages);
          // Freed right after writing, so that only one page's image is held at a time.
          FreeOfPageInformation(&page);
        }
        progress.advance();
        // A page's attachments are added once the page itself is in the working file, and not
        // after a failed write. A negative count simply runs the loop zero times.
        const int n = ok && withAttachments ? t.GetNumberOfOriginalData(p) : 0;
        for (int k = 0; k < n; ++k)
          if (std::string display, stored;
              t.GetNameOfOriginalData(display, p, uint32_t(k)) && t.GetFileNameOfOriginalData(stored, p, uint32_t(k)))
            scribeCall<uint32_t (*)(const char*, uint32_t, const char*, const char*)>(ScribeEntry::ScribeFileAttach)(
                working.c_str(), p, display.c_str(), stored.c_str());
      }
      if (ok) {
        // A read-only file of the name is replaced as well.
        if (uint8_t attributes = 0;
            pf::attributes(target, attributes) == pf::Status::Ok && (attributes & pf::kAttrReadOnly))
          pf::setAttributes(target, attributes & ~pf::kAttrReadOnly);
        // The target changes only here, after the whole file was written, so an export that fails
        // earlier leaves the old file's content in place. If the replacing itself fails, `ok`
        // becomes 0 and the working file is removed next.
        ok = pf::replace(working, target) == pf::Status::Ok;
      }
      if (!ok) pf::remove(working);
      hold.close();
      pf::remove(reserved);
      // Goes by `toPercent` and not by the position reached, so the folder status also comes back
      // after an export that stopped early. An export that is one part of a longer operation ends
      // below 100 and leaves the progress showing.
      if (toPercent >= 100) theApp().SetProgressStatus(0, 0, 0);
    }
  }
  // The same order as in withDocument: the tile ends while the folder is still locked.
  endTemporaryTile(r.temporary);
  view_.ResetDocumentHandlingInformation(folder, &mine);
  if (theApp().settings().debugMode == 1)
    theApp().WriteLog("Original file format save : ", "", start, theApp().TickCount(), true);
  return ok;
}

}  // namespace paperdesk
