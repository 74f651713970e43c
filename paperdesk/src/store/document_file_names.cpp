// DocumentFileNames: the names of a document's files in its folder: the
// record, the image file, the open record, the attachment list and its
// open record, each from the folder's kind and numbers and the naming.
#include <paperdesk/document_file_names.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <scribe/records.h>

#include "store_app.h"

namespace paperdesk {

// Uses the folder path kept in the tile, as it stands at the time of the call.
std::string DocumentFileNames::pathOf(const std::string& name) const { return inFolder(tile_.folderPath_, name); }

// Asking for the path also renews the one kept in the tile, which the other names here then use. A
// failed or empty lookup leaves the old path in place. The renewal has to come before pathOf,
// which reads it.
int DocumentFileNames::GetDocumentInformationFileName(std::string& out, bool withPath, bool withExtension,
                                                      uint32_t naming) {
  out = documentFileStem("doc", tile_.kind_, tile_.folder_, tile_.document_, naming) + (withExtension ? ".cfg" : "");
  if (withPath) {
    std::string path;
    if (theApp().GetFolderPath(tile_.folder_, &path) && !path.empty()) tile_.folderPath_ = path;
    out = pathOf(out);
  }
  return 1;
}

// Unlike the record's name, this one is joined to the kept folder path without looking it up
// again. The extension comes from the Scribe module's format list.
int DocumentFileNames::GetDocumentFileName(std::string& out, bool withPath, bool withExtension, uint32_t naming) {
  out = documentFileStem("doc", tile_.kind_, tile_.folder_, tile_.document_, naming);
  if (withExtension) out += "." + CFdrDocCtrl::originalExtension();
  if (withPath) out = pathOf(out);
  return 1;
}

namespace {
// The three names below share folder, document and extension; the prefix alone keeps docopen, org
// and orglst apart in one folder.
std::string named(const char* prefix, FolderKind kind, FolderNo f, DocumentNo d, bool withExtension) {
  return documentFileStem(prefix, kind, f, d) + (withExtension ? ".cfg" : "");
}
}  // namespace

int DocumentFileNames::GetDocumentOpenInformationFileName(std::string& out, bool withPath, bool withExtension) {
  out = named("docopen", tile_.kind_, tile_.folder_, tile_.document_, withExtension);
  if (withPath) out = pathOf(out);
  return 1;
}

int DocumentFileNames::GetOriginalDataInformationFileName(std::string& out, bool withPath, bool withExtension) {
  out = named("org", tile_.kind_, tile_.folder_, tile_.document_, withExtension);
  if (withPath) out = pathOf(out);
  return 1;
}

int DocumentFileNames::GetOriginalDataListOpenInformationFileName(std::string& out, bool withPath, bool withExtension) {
  out = named("orglst", tile_.kind_, tile_.folder_, tile_.document_, withExtension);
  if (withPath) out = pathOf(out);
  return 1;
}

// Cut to II_PATH_SIZE - 1 bytes, which leaves room for the closing zero in a buffer of
// II_PATH_SIZE.
std::string DocumentFileNames::imageFile() {
  std::string file;
  GetDocumentFileName(file, true, true);
  if (file.size() > II_PATH_SIZE - 1) file.resize(II_PATH_SIZE - 1);
  return file;
}

}  // namespace paperdesk
