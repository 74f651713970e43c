// DocumentOpenRecords: the open records of a shared folder's document and of its
// attachment list (a 273-byte OpenInformation naming who has it open), and
// the check before opening either.  Records are made exclusively, so two
// computers never both believe they wrote one; a record being written
// counts as absent.
#include <paperdesk/app.h>
#include <paperdesk/document_open_records.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/ui/message_box.h>

#include <cstring>

namespace paperdesk {

namespace fs = plat::file;

namespace {

int existRecord(const std::string& path) {
  fs::File f;
  return f.open(path, fs::kRead, fs::kShareNone, fs::Create::OpenExisting) == fs::Status::Ok ? 1 : 0;
}

int getRecord(const std::string& path, OpenInformation& out) {
  fs::File f;
  uint64_t size = 0;
  if (f.open(path, fs::kRead, fs::kShareRead, fs::Create::OpenExisting) != fs::Status::Ok ||
      f.size(size) != fs::Status::Ok || size < sizeof out || f.readAt(0, &out, sizeof out) != fs::Status::Ok)
    return 0;
  return 1;
}

int isOwnRecord(const std::string& path) {
  OpenInformation mine{}, record{};
  return existRecord(path) && SetOpenInformation(mine) && getRecord(path, record) && SameOpenInformation(mine, record)
             ? 1
             : 0;
}

// A new record naming this user; made exclusively.
int createRecord(const std::string& path) {
  OpenInformation mine{};
  if (existRecord(path) || !SetOpenInformation(mine)) return 0;
  fs::File f;
  if (f.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::New) != fs::Status::Ok) return 0;
  if (f.writeAt(0, &mine, sizeof mine) != fs::Status::Ok || f.close() != fs::Status::Ok) {
    fs::remove(path);
    return 0;
  }
  return 1;
}

int deleteRecord(const std::string& path) { return isOwnRecord(path) && fs::remove(path) == fs::Status::Ok ? 1 : 0; }

std::string docOpenPath(CFdrDocCtrl& t) {
  std::string p;
  t.GetDocumentOpenInformationFileName(p, true, true);
  return p;
}
std::string listOpenPath(CFdrDocCtrl& t) {
  std::string p;
  t.GetOriginalDataListOpenInformationFileName(p, true, true);
  return p;
}
}  // namespace

int DocumentOpenRecords::ExistDocumentOpenInformation() { return existRecord(docOpenPath(tile_)); }
int DocumentOpenRecords::ExistOriginalDataListOpenInformation() { return existRecord(listOpenPath(tile_)); }
int DocumentOpenRecords::GetDocumentOpenInformation(OpenInformation& out) {
  return existRecord(docOpenPath(tile_)) && getRecord(docOpenPath(tile_), out) ? 1 : 0;
}
int DocumentOpenRecords::GetOriginalDataListOpenInformation(OpenInformation& out) {
  tile_.trace("GetOriginalDataListOpenInformation");
  return existRecord(listOpenPath(tile_)) && getRecord(listOpenPath(tile_), out) ? 1 : 0;
}
int DocumentOpenRecords::IsOwnDocumentOpenInformation() { return isOwnRecord(docOpenPath(tile_)); }
int DocumentOpenRecords::IsOwnOriginalDataListOpenInformation() { return isOwnRecord(listOpenPath(tile_)); }
int DocumentOpenRecords::CreateDocumentOpenInformation() {
  tile_.trace("CreateDocumentOpenInformation");
  return tile_.kind_ == DesktopFolder ? 1 : createRecord(docOpenPath(tile_));
}
int DocumentOpenRecords::CreateOriginalDataListOpenInformation() {
  tile_.trace("CreateOriginalDataListOpenInformation");
  return tile_.kind_ == DesktopFolder ? 1 : createRecord(listOpenPath(tile_));
}
int DocumentOpenRecords::DeleteDocumentOpenInformation() {
  tile_.trace("DeleteDocumentOpenInformation");
  return deleteRecord(docOpenPath(tile_));
}
int DocumentOpenRecords::DeleteOriginalDataListOpenInformation() {
  tile_.trace("DeleteOriginalDataListOpenInformation");
  return deleteRecord(listOpenPath(tile_));
}

namespace {

// The six texts of the question (caption, other-user text, read-only
// text, question, computer-name and user-name labels): the document
// area's, or Paperdesk.cfg's when no area gives them.
void questionTexts(bool attachList, std::string texts[6]) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (attachList ? app.GetAttachFileReadOnlyMessageTexts(texts) : app.GetReadOnlyExecuteMessageTexts(texts)) return;
  struct Text {
    const char* key;
    const char* def;
  };
  static constexpr Text kDocument[6] = {
      {"ReadOnlyExecuteMessageBoxCaption", "Document Open"},
      {"ReadOnlyExecuteMessageBoxOtherUserOpenedMessage", "The next user is opening a document."},
      {"ReadOnlyExecuteMessageBoxReadOnlyMessage", "This document is read-only."},
      {"ReadOnlyExecuteMessageBoxCheckMessage", "Is this document opened for read-only?"},
      {"ReadOnlyExecuteMessageBoxComputerName", "Computer Name :"},
      {"ReadOnlyExecuteMessageBoxUserName", "User Name :"}};
  static constexpr Text kAttachList[6] = {
      {"Caption", "Attach file"},
      {"ReadOnlyMessageBoxOtherUserOpenedMessage", "The next user is opening a attach file."},
      {"ReadOnlyMessageBoxReadOnlyMessage", "This document is read-only."},
      {"ReadOnlyMessageBoxCheckMessage", "Is this attach file opened for read-only?"},
      {"ReadOnlyMessageBoxComputerName", "Computer Name :"},
      {"ReadOnlyMessageBoxUserName", "User Name :"}};
  const Text* table = attachList ? kAttachList : kDocument;
  for (int i = 0; i < 6; ++i)
    CPaperdeskApp::GetConfigString(attachList ? "Attach File Dialog" : "Document Information", table[i].key,
                                   table[i].def, texts[i], app.GetConfigFilePath());
}

std::string field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

int DocumentOpenRecords::CheckOpenInformation(int* readOnly, const std::string& caption) {
  if (tile_.kind_ == DesktopFolder) return tile_.openStatus ? 0 : 1;
  const std::string docPath = docOpenPath(tile_), listPath = listOpenPath(tile_);
  bool doc = existRecord(docPath), list = existRecord(listPath);
  // This user's left-overs (a crash, say) go.
  for (auto [present, path] : {std::pair{&doc, &docPath}, std::pair{&list, &listPath}}) {
    if (!*present || !isOwnRecord(*path)) continue;
    if (fs::remove(*path) != fs::Status::Ok) return 0;
    *present = false;
  }
  if (!doc && !list) {
    if (readOnly) *readOnly = 0;
    return 1;
  }
  if (!readOnly || caption.empty()) return 0;
  OpenInformation who{};
  if (!getRecord(doc ? docPath : listPath, who)) return 0;
  std::string texts[6];
  questionTexts(!doc, texts);
  const std::string text = texts[1] + "\n" + texts[4] + " " + field(who.computer, sizeof who.computer) + "\n" +
                           texts[5] + " " + field(who.user, sizeof who.user) + "\n\n" + texts[3];
  namespace ui = plat::ui;
  if (ui::messageBox(nullptr, text, caption, ui::mb::YesNo | ui::mb::IconQuestion) != ui::id::Yes) return 0;
  *readOnly = 1;
  return 1;
}

}  // namespace paperdesk
