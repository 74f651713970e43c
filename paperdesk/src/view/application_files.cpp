// The import of files that are no images: the file becomes the new
// document's attached original data, and, when conversion is asked for,
// the pages the capture printer printed of it become the document's pages
// (pages that name the printed output's pages, which the store copies in;
// the output is deleted after).  A document file of the Original format
// without pages brings its attached files into a page-less document.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/name_text.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <plat/global_memory.h>
#include <plat/imagekit.h>
#include <plat/last_error.h>
#include <plat/path.h>
#include <plat/text.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "convert_driver.h"
#include "document_area.h"
#include "document_imports.h"
#include "document_journal.h"
#include "image_file_pages.h"
#include "library_calls.h"
#include "output_pages.h"
#include "view_log.h"

namespace paperdesk {

namespace {

using ConvertStatus = CPaperdeskApp::ConvertStatus;

void conversionTrace(const std::string& message) {
  CPaperdeskApp& app = theApp();
  const uint8_t mode = app.settings().debugMode;
  if (mode == 2 || mode == 5) app.WriteLog("CPaperdeskView::ImportDocumentFromApplicationFile()", message);
}

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cut at a character boundary: a name that grew in its conversion to UTF-8
// keeps whole characters.
void putText(char* field, size_t size, const std::string& text) { plat::text::putTerminated(field, size, text); }

// The one-entry list of the file to attach to `page`.
OriginalDataInformation* attachmentList(const std::string& path, uint32_t page) {
  auto* list = static_cast<OriginalDataInformation*>(iiGlobalAlloc(originalDataBytes(1)));
  if (!list) return nullptr;
  list->count = 1;
  OriginalDataEntry& e = list->entries()[0];
  e.page = page;
  putText(e.name, sizeof e.name, path);
  return list;
}

// The output's facts checked by the library (the page's file must exist).
bool outputReadable(const ConvertStatus& output) {
  auto request = std::make_unique<ScribeInfoRequest>();
  std::memset(request.get(), 0, sizeof *request);
  request->byReq = FIRQ_FILE | FIRQ_PGFILE;
  putLibraryPath(request->szFileName, output.outputPath);
  request->dwPgNo = 1;
  request->dwNumPgs = output.pageCount;
  request->byPgFileMode = output.imageFlag;
  request->byPgFileForm = uint8_t(output.format);
  request->byCmpForm = uint8_t(output.compression);
  request->PgImg = request->Tmb = request->Anno = emptyBlock();
  return scribeCall<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation)(request.get()) != 0 &&
         request->dwNumPgs > 0;
}

// A zero-filled ImageInformation of `pages` pages (0 or 1) with its blocks empty.
uint8_t* newImageInformation(uint32_t pages) {
  auto* info = static_cast<uint8_t*>(iiGlobalAlloc(imageInformationBytes(pages)));
  if (!info) return nullptr;
  imageInformationHead(info)->totalSize = uint32_t(imageInformationBytes(pages));
  for (uint32_t i = 0; i <= pages; ++i) setImageInformationPage(info, i, emptyBlock());
  return info;
}

}  // namespace

II_PGINFO* outputPage(const ConvertStatus& output, uint32_t page) {
  auto request = std::make_unique<ScribeInfoRequest>();
  std::memset(request.get(), 0, sizeof *request);
  request->byReq = FIRQ_FILE | FIRQ_ANNO;
  putLibraryPath(request->szFileName, output.outputPath);
  request->dwPgNo = page;
  request->dwNumPgs = output.pageCount;
  request->byPgFileMode = output.imageFlag;
  request->byPgFileForm = uint8_t(output.format);
  request->byCmpForm = uint8_t(output.compression);
  request->PgImg = request->Tmb = request->Anno = emptyBlock();
  request->Anno.dwKind = II_MEMBLK_GLOBAL;
  const bool answered =
      scribeCall<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation)(request.get()) != 0;
  II_PGINFO* record = answered ? newPageInformation(page) : nullptr;
  if (record && page >= 1) {
    record->PgImg = makePageFileReference({output.imageFlag, page, output.outputPath});
    if (record->PgImg.dwKind != II_MEMBLK_PAGEREF) FreeOfPageInformation(&record);
  }
  if (record && blockData(request->Anno)) moveMemoryBlock(record->Anno, request->Anno);
  if (auto* left = static_cast<II_ANNOINFO*>(blockData(request->Anno))) FreeOfAnnotationInformation(&left);
  return record;
}

int DocumentImports::ImportDocumentFromApplicationFile(const std::string& path, int convert, float from, float to,
                                                       int showResult) {
  traceViewEntry("ImportDocumentFromApplicationFile");
  CPaperdeskApp& app = theApp();
  int result = 0;
  const FolderNo folder = app.GetCurrentFolderNo();
  std::string folderPath;
  ImageFileFacts facts;
  const bool known = convert && imageFileFacts(path, 0, facts);
  // Only a regular file is printed into pages or kept in a document: a
  // pipe, device or folder is refused before the capture printer is asked,
  // so that the failure's box is the one box the user sees.
  std::error_code ec;
  if (!(app.settings().expandFunction & 1) || !pane_.store.isOpenFolder(folder) ||
      !app.GetCurrentFolderPath(&folderPath) || !std::filesystem::is_regular_file(path, ec) ||
      (known && facts.pages > 0)) {
    // no feature, no folder, no file, or an image (the image import's)
  } else if (known) {
    result = importAttachedFilesOfOriginal(path, from, to);
  } else {
    result = importApplicationFile(path, convert != 0, from, to);
  }
  if (showResult) {
    if (result) showLastTile();
    else showImportFailure(path);
  }
  return result;
}

int DocumentImports::importApplicationFile(const std::string& path, bool convert, float from, float to) {
  CPaperdeskApp& app = theApp();
  if (!CPaperdeskApp::CheckNotExecutableFile(path)) return 0;
  const FolderNo folder = pane_.store.openFolder;
  int mine = 0;
  if (!pane_.store.SetDocumentHandlingInformation(folder, &mine)) {
    pane_.store.LogOtherUserHandling(folder);
    return 0;
  }
  ConvertStatus output;
  bool converted = false;
  if (convert) {
    converted = createImageByConvertDriver(path, output, pane_.window_) && outputReadable(output);
    if (!converted) conversionTrace("Conversion error.");
  }
  const bool showProgress = converted && to != from;
  const float step = converted && output.pageCount ? (to - from) / float(output.pageCount) : 0.f;
  float percent = from;
  if (showProgress) pane_.progress(true, percent);
  // The pages: page 0 and page 1 of the output, the others appended later.
  uint8_t* info = converted ? newImageInformation(1) : nullptr;
  for (uint32_t page = 0; info && page <= 1; ++page) {
    II_PGINFO* record = outputPage(output, page);
    if (!record) {
      FreeOfImageInformation(&info);
      break;
    }
    setImageInformationPage(info, page, globalBlock(record));
    if (page == 1) {
      imageInformationHead(info)->pageCount = 1;
      percent += step;
      pane_.progress(showProgress, percent);
    }
  }
  const bool withPages = info != nullptr;
  // What the conversion left in the last error is no reason for the
  // document's own failure.
  plat::SetLastError(0);
  plat::imagekit::clearPageRefusal();
  if (!info) info = newImageInformation(0);
  OriginalDataInformation* list = attachmentList(path, withPages ? 1 : 0);
  int result = info && list;
  // A crash before the last page is written takes the document away again.
  std::optional<DocumentJournal> journal;
  DocumentNo document = 0;
  CFdrDocCtrl* tile = nullptr;
  bool made = false;
  if (result) {
    II_FILEINFO& f = imageInformationHead(info)->fileInfo;
    const std::string file = fileNameOf(path);
    const size_t dot = file.rfind('.');
    std::string name = textOfName(dot == std::string::npos ? file : file.substr(0, dot));
    if (std::string chosen; pane_.store.GetNewFolderDocumentName(folder, name, &chosen, false)) name = chosen;
    putText(f.szTitle, 256, name);
    putDate(f, localNow());
    putText(f.szOrgFileName, sizeof f.szOrgFileName, file);
    document = newJournaledDocumentNo(pane_.store, folder, pane_.facts_, journal);
    tile = document ? newTileInNextSlot(document) : nullptr;
    made = tile && tile->CreateNewDocument(info, 1, list) != 0;
    result = made && tile->Create(pane_.window_, true) != 0;
  }
  FreeOfImageInformation(&info);
  iiGlobalFree(list);
  for (uint32_t page = 2; result && withPages && page <= output.pageCount; ++page) {
    II_PGINFO* record = outputPage(output, page);
    result = record && tile->AddPage(record, true, true) != 0;
    FreeOfPageInformation(&record);
    percent += step;
    pane_.progress(showProgress && result, percent);
  }
  if (!result) noteFailureReason(path);  // before the drop sets errors of its own
  if (result) keepNewTile(*tile);
  else if (document) dropNewTile(tile, document);
  if (converted && app.settings().debugMode != 10) app.ConvertDriver().deleteOutput(output);
  if (showProgress && (!result || step * float(output.pageCount) >= 100.f)) app.SetProgressStatus(0, 0, 0);
  pane_.store.ResetDocumentHandlingInformation(folder, &mine);
  return result;
}

int DocumentImports::importAttachedFilesOfOriginal(const std::string& path, float from, float to) {
  CPaperdeskApp& app = theApp();
  const FolderNo folder = pane_.store.openFolder;
  int mine = 0;
  if (!pane_.store.SetDocumentHandlingInformation(folder, &mine)) {
    pane_.store.LogOtherUserHandling(folder);
    return 0;
  }
  int result = 1;
  plat::memory::Global files = 0;
  std::string firstName, firstCopy;
  if (!app.ExtractAttachFiles(path, 0, files)) {
    result = 0;
  } else if (files && app.GetExtractedAttachFile(files, 0, &firstName, &firstCopy)) {
    uint32_t count = 0;
    std::memcpy(&count, plat::memory::globalLock(files), sizeof count);
    const bool showProgress = to != from;
    const float step = (to - from) / float(count);
    float percent = from;
    pane_.progress(showProgress, percent);
    // The document's own file information, as the library reads it.
    auto request = std::make_unique<ScribeInfoRequest>();
    std::memset(request.get(), 0, sizeof *request);
    request->byReq = FIRQ_FILE;
    putLibraryPath(request->szFileName, path);
    request->PgImg = request->Tmb = request->Anno = emptyBlock();
    scribeCall<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation)(request.get());
    uint8_t* info = newImageInformation(0);
    OriginalDataInformation* list = attachmentList(firstCopy, 0);
    // A crash before the last file is attached takes the document away again.
    std::optional<DocumentJournal> journal;
    DocumentNo document = 0;
    CFdrDocCtrl* tile = nullptr;
    bool made = false;
    result = info && list;
    if (result) {
      II_FILEINFO& f = imageInformationHead(info)->fileInfo;
      f = request->FileInfo;
      std::string name = textOfName(plat::text::terminatedText(f.szTitle));
      if (std::string chosen; pane_.store.GetNewFolderDocumentName(folder, name, &chosen, false)) name = chosen;
      putText(f.szTitle, 256, name);
      document = newJournaledDocumentNo(pane_.store, folder, pane_.facts_, journal);
      tile = document ? newTileInNextSlot(document) : nullptr;
      made = tile && tile->CreateNewDocument(info, 1, list) != 0;
      result = made && tile->SetNameOfOriginalData(firstName, 0, 0) != 0;
      percent += step;
      pane_.progress(showProgress, percent);
    }
    FreeOfImageInformation(&info);
    iiGlobalFree(list);
    for (uint32_t i = 1; result && i < count; ++i) {
      std::string name, copy;
      if (app.GetExtractedAttachFile(files, i, &name, &copy))
        result = tile->AttachOriginalData(0, name.c_str(), copy, true);
      percent += step;
      pane_.progress(showProgress, percent);
    }
    result = result && tile->Create(pane_.window_, true) != 0;
    if (result) keepNewTile(*tile);
    else if (document) dropNewTile(tile, document);
    if (showProgress && (!result || to - from >= 100.f)) app.SetProgressStatus(0, 0, 0);
  }
  if (files) {
    // The copies go whatever came of them: they were attached, or the
    // document was not made.
    uint32_t count = 0;
    std::memcpy(&count, plat::memory::globalLock(files), sizeof count);
    for (uint32_t i = 0; i < count; ++i) app.DeleteExtractedAttachFile(files, i);
    plat::memory::globalFree(files);
  }
  pane_.store.ResetDocumentHandlingInformation(folder, &mine);
  return result;
}

}  // namespace paperdesk
