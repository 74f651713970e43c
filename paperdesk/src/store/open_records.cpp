// CFdrDocCtrl: the open records of a shared folder's document and of its
// attachment list (a 273-byte OpenInformation naming who has it open), and
// the check before opening either.  Records are made exclusively, so two
// computers never both believe they wrote one; a record being written
// counts as absent.
#include <paperdesk/app.h>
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

int CFdrDocCtrl::ExistDocumentOpenInformation() { return existRecord(docOpenPath(*this)); }
int CFdrDocCtrl::ExistOriginalDataListOpenInformation() { return existRecord(listOpenPath(*this)); }
int CFdrDocCtrl::GetDocumentOpenInformation(OpenInformation& out) {
  return existRecord(docOpenPath(*this)) && getRecord(docOpenPath(*this), out) ? 1 : 0;
}
int CFdrDocCtrl::GetOriginalDataListOpenInformation(OpenInformation& out) {
  trace("GetOriginalDataListOpenInformation");
  return existRecord(listOpenPath(*this)) && getRecord(listOpenPath(*this), out) ? 1 : 0;
}
int CFdrDocCtrl::IsOwnDocumentOpenInformation() { return isOwnRecord(docOpenPath(*this)); }
int CFdrDocCtrl::IsOwnOriginalDataListOpenInformation() { return isOwnRecord(listOpenPath(*this)); }
int CFdrDocCtrl::CreateDocumentOpenInformation() {
  trace("CreateDocumentOpenInformation");
  return kind_ == DesktopFolder ? 1 : createRecord(docOpenPath(*this));
}
int CFdrDocCtrl::CreateOriginalDataListOpenInformation() {
  trace("CreateOriginalDataListOpenInformation");
  return kind_ == DesktopFolder ? 1 : createRecord(listOpenPath(*this));
}
int CFdrDocCtrl::DeleteDocumentOpenInformation() {
  trace("DeleteDocumentOpenInformation");
  return deleteRecord(docOpenPath(*this));
}
int CFdrDocCtrl::DeleteOriginalDataListOpenInformation() {
  trace("DeleteOriginalDataListOpenInformation");
  return deleteRecord(listOpenPath(*this));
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

int CFdrDocCtrl::CheckOpenInformation(int* readOnly, const std::string& caption) {
  if (kind_ == DesktopFolder) return openStatus ? 0 : 1;
  const std::string docPath = docOpenPath(*this), listPath = listOpenPath(*this);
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
