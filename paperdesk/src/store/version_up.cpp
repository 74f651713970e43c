// CPaperdeskView: the start-up conversion of a Desktop folder written by an
// older release.  The files of each document are renamed from the old
// naming (doc<F><D>) to the current one (doc<F>'s<D>), the image file
// recording its page files' new names; then every document's annotations
// and thumbnails are brought to the current document version.
//
// A rename never replaces a file.  A page file is renamed before its new
// name goes into the image file and renamed back when the image file does
// not take it, so the image file never names a missing page.  The old stem
// is ambiguous (folder 1 document 12 and folder 11 document 2 are both
// "doc112"), so a document's old files are taken only when its record
// carries its own number.  Each operation answers 0 when it left files
// unconverted, so that the caller tries again at the next start.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/bytes.h>
#include <plat/file.h>

#include <cstring>
#include <functional>

#include "library_calls.h"
#include "view_trace.h"

namespace paperdesk {

namespace {

namespace fs = plat::file;

enum class Moved { Done, Missing, Refused };

Moved moveFile(const std::string& from, const std::string& to) {
  switch (fs::renameNoReplace(from, to)) {
    case fs::Status::Ok: return Moved::Done;
    case fs::Status::NotFound: return Moved::Missing;
    default: return Moved::Refused;
  }
}

bool present(const std::string& path) {
  fs::Times t;
  return fs::times(path, t) == fs::Status::Ok;
}

// The record file is the document's: long enough and carrying its number.
bool recordOf(const std::string& path, DocumentNo document) {
  std::vector<uint8_t> bytes;
  return fs::readWhole(path, bytes) == fs::Status::Ok && bytes.size() >= kDocumentInformationBytes &&
         plat::bytes::le32(bytes.data() + offsetof(DocumentInformation, documentNo)) == document;
}

std::string fileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path without the extension of its file name (from the last ".").
std::string withoutExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

// The number of pages of an Original-format image file; 0 when unreadable.
uint32_t pagesOf(const std::string& image) {
  auto request = std::make_unique<ScribeInfoRequest>();
  request->byReq = FIRQ_FILE;
  putLibraryPath(request->szFileName, image);
  request->dwNumPgs = 1;
  request->byPgFileMode = 1;
  request->byPgFileForm = CFILEFRM_RQTN;
  const bool ok = scribeBound() &&
                  scribeCall<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation)(request.get()) != 0;
  return ok ? request->dwNumPgs : 0;
}

std::string pageFileOf(const std::string& image, uint32_t page) {
  char buffer[261] = {};
  const auto get = scribeCall<uint32_t (*)(const char*, uint32_t, char*, uint32_t)>(ScribeEntry::ScribeGetPageFile);
  if (!get(image.c_str(), page, buffer, sizeof buffer)) return {};
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

// The page files of `image` of the old stem get the new image's stem before
// their own extension (from the first "." of the file name), recorded in
// `image`.  False when one stays.
bool renamePageFiles(const std::string& image, const std::string& newImage, const std::string& oldStem) {
  if (!scribeBound()) return false;
  const auto setPageFile = scribeCall<uint32_t (*)(const char*, uint32_t, const char*)>(ScribeEntry::ScribeSetPageFile);
  const uint32_t pages = pagesOf(image);
  const std::string newBase = withoutExtension(newImage);
  bool all = true;
  for (uint32_t page = 1; page <= pages; ++page) {
    const std::string file = pageFileOf(image, page);
    const std::string name = fileNamePart(file);
    // Stored in the image itself, already renamed, or another document's.
    if (file.empty() || name.compare(0, oldStem.size() + 1, oldStem + ".") != 0) continue;
    const std::string target = newBase + name.substr(name.find('.'));
    const Moved m = moveFile(file, target);
    if (m == Moved::Missing) continue;
    if (m == Moved::Refused) {
      all = false;
      continue;
    }
    if (!setPageFile(image.c_str(), page, target.c_str())) {
      fs::renameNoReplace(target, file);
      all = false;
    }
  }
  return all;
}

// Renames the document's files; false when one of them stays in the old naming.
bool convertNames(CFdrDocCtrl& tile, DocumentNo document) {
  std::string oldRecord, newRecord, oldImage, newImage, oldStem;
  tile.GetDocumentInformationFileName(oldRecord, true, true, kOldNaming);
  tile.GetDocumentInformationFileName(newRecord, true, true, kCurrentNaming);
  tile.GetDocumentFileName(oldImage, true, true, kOldNaming);
  tile.GetDocumentFileName(newImage, true, true, kCurrentNaming);
  tile.GetDocumentFileName(oldStem, false, false, kOldNaming);
  if (present(oldRecord)) {
    // Another folder's document of the same old stem.
    if (!recordOf(oldRecord, document)) return true;
    if (moveFile(oldRecord, newRecord) == Moved::Refused) return false;
  } else if (!recordOf(newRecord, document)) {
    return true;  // nothing of this document in the old naming
  }
  // An image renamed by an earlier start may still name old page files.
  const bool oldOne = present(oldImage);
  if (!oldOne && !present(newImage)) return true;
  const bool pages = renamePageFiles(oldOne ? oldImage : newImage, newImage, oldStem);
  return (!oldOne || moveFile(oldImage, newImage) != Moved::Refused) && pages;
}

// Runs `convert` on every document of the folder under its handling lock,
// each through a window-less tile bound to it; 0 when the lock is refused,
// the list or the folder's path cannot be had, or a document was left
// (each logged under `method`).
int convertFolder(CPaperdeskView& view, FolderNo folder, const char* method, bool logRefusal,
                  const std::function<bool(CFdrDocCtrl&, DocumentNo)>& convert) {
  int mine = 0;
  if (!view.SetDocumentHandlingInformation(folder, &mine)) {
    if (logRefusal) view.LogOtherUserHandling(folder);
    return 0;
  }
  std::vector<DocumentNo> documents;
  std::string path;
  int result = view.ReadFolderDocumentList(folder, documents) ? 1 : 0;
  if (result && !documents.empty() && (!theApp().GetFolderPath(folder, &path) || path.empty())) result = 0;
  for (DocumentNo d : result ? documents : std::vector<DocumentNo>{}) {
    if (d == 0) continue;
    CFdrDocCtrl tile;
    tile.windowless = true;
    if (!tile.SetFolder(folder, path) || !tile.SetDocumentNo(d)) {
      result = 0;
      break;
    }
    if (!convert(tile, d)) {
      result = 0;
      theApp().WriteLog(std::string("CPaperdeskView::") + method + "()",
                        "Failure : Document No = " + std::to_string(d));
    }
  }
  view.ResetDocumentHandlingInformation(folder, &mine);
  return result;
}

}  // namespace

int CPaperdeskView::VersionUpDocumentManagementFiles(FolderNo folder) {
  viewTrace("VersionUpDocumentManagementFiles");
  return convertFolder(*this, folder, "VersionUpDocumentManagementFiles", false, convertNames);
}

int CPaperdeskView::VersionUpAllFolderDocument(FolderNo folder) {
  viewTrace("VersionUpAllFolderDocument");
  return convertFolder(*this, folder, "VersionUpAllFolderDocument", true, [this](CFdrDocCtrl& tile, DocumentNo) {
    std::string record;
    tile.GetDocumentInformationFileName(record, true, true);
    // A document whose record is gone (deleted meanwhile) has nothing to convert.
    if (!present(record)) return true;
    // A document of attached files alone has no pages to convert.
    const bool done = tile.Create(areaWindow, false) && (tile.GetNumberOfPages() == 0 || tile.VersionUpDocument());
    if (tile.window()) tile.CloseDocument(false);
    return done;
  });
}

}  // namespace paperdesk
