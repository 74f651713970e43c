// The document area's texts of Paperdesk.cfg, read once at the first use,
// and the operation error box.
#include <paperdesk/store_texts.h>
#include <paperdesk/name_text.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/ui/message_box.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <utility>

#include "store_app.h"

namespace paperdesk {

namespace {

struct Text {
  const char* key;
  const char* def;
};
struct Group {
  const char* section;
  std::vector<Text> texts;
};

enum GroupIndex {
  ReadOnlyExecute,
  AttachReadOnly,
  PageRearrange,
  PageSpecification,
  NameExists,
  ViewerError,
  OperationError,
  ErrorDocument,
  Naming,
  DefaultName,
  Recovery
};

const std::vector<Group>& groups() {
  static const std::vector<Group> table = {
      {"Document Information",
       {{"ReadOnlyExecuteMessageBoxCaption", "Document Open"},
        {"ReadOnlyExecuteMessageBoxOtherUserOpenedMessage", "The next user is opening a document."},
        {"ReadOnlyExecuteMessageBoxReadOnlyMessage", "This document is read-only."},
        {"ReadOnlyExecuteMessageBoxCheckMessage", "Is this document opened for read-only?"},
        {"ReadOnlyExecuteMessageBoxComputerName", "Computer Name :"},
        {"ReadOnlyExecuteMessageBoxUserName", "User Name :"}}},
      {"Attach File Dialog",
       {{"Caption", "Attach file"},
        {"ReadOnlyMessageBoxOtherUserOpenedMessage", "The next user is opening a attach file."},
        {"ReadOnlyMessageBoxReadOnlyMessage", "This document is read-only."},
        {"ReadOnlyMessageBoxCheckMessage", "Is this attach file opened for read-only?"},
        {"ReadOnlyMessageBoxComputerName", "Computer Name :"},
        {"ReadOnlyMessageBoxUserName", "User Name :"}}},
      {"Page Rearrange Dialog",
       {{"Caption", "Rearrangement of a page"},
        {"DocName", "Document : "},
        {"OKBtnName", "&OK"},
        {"CancelBtnName", "&Cancel"},
        {"ReverseOrderBtnName", "&Reverse Order"},
        {"ErrorDocumentMessage", "Document not found..."},
        {"ErrorPageMessage", "Page not found..."}}},
      {"Page Specification Dialog",
       {{"Caption", "Specification of current page"},
        {"PgNoName", "&Page Number :"},
        {"OKBtnName", "&OK"},
        {"CancelBtnName", "&Cancel"},
        {"ErrorMessage", "A page number is inaccurate."}}},
      {"Document Information",
       {{"SpecifiedNameExistMessage1", "Cannot rename"},
        {"SpecifiedNameExistMessage2",
         ": A document with the name you specified already exists. Specify a different name."}}},
      {"Document Information",
       {{"ViewerExecuteErrorMessage", "The document was not able to be opened."},
        {"ViewerExecuteDocumentErrorMessage", "Document not found..."},
        {"ViewerExecuteDocumentPageErrorMessage1", "There is a page not found in the document."},
        {"ViewerExecuteDocumentPageErrorMessage2", "Is this document opened?"},
        {"ViewerExecuteDocumentPageErrorMessage3", "The page not found is deleted when a document is opened."}}},
      {"Document Information",
       {{"OperationErrorMessageBoxCaption", "Document Operation"},
        {"OperationErrorMessageDocumentErrorMessage1", "Operation couldn't do a document"},
        {"OperationErrorMessageDocumentErrorMessage2", "."},
        {"OperationErrorMessageBoxOtherUserOpenedMessage1",
         "Because the next user was opening it, operation wasn't made of document"},
        {"OperationErrorMessageBoxOtherUserOpenedMessage2", "."},
        {"OperationErrorMessageBoxComputerName", "Computer Name :"},
        {"OperationErrorMessageBoxUserName", "User Name :"}}},
      {"Document Information", {{"ErrorDocumentMessage", "Document not found..."}}},
      {"Document Information",
       {{"DocumentNameCheck", "0"}, {"DuplicateDocumentName1", "Copy"}, {"DuplicateDocumentName2", "of"}}},
      {"Document Information", {{"DefaultDocumentName", "Untitled"}}},
      {"Document Information",
       {{"RecoveryMessageBoxCaption", "Document Operation"},
        {"RecoveryTakenAwayMessage",
         "document(s) being made (taken in, copied, moved or restored) when the program last ended were not "
         "finished and were taken away. Please do that again."},
        {"RecoveryPutBackMessage",
         "document(s) being changed when the program last ended were put back as they were before the change."},
        {"RecoveryDeletedMessage", "document(s) being deleted when the program last ended were deleted."},
        {"RecoveryNotDeletedMessage",
         "document(s) being deleted into the dust box when the program last ended were not deleted and are still "
         "in their folders. Please delete them again."}}},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& StoreTexts::texts(int group) const {
  if (!texts_.empty()) return texts_[size_t(group)];
  const std::string& cfg = theApp().GetConfigFilePath();
  for (const Group& g : groups()) {
    std::vector<std::string>& out = texts_.emplace_back();
    for (const Text& t : g.texts) CPaperdeskApp::GetConfigString(g.section, t.key, t.def, out.emplace_back(), cfg);
  }
  // The viewer's missing-page message is one text of three lines.
  std::vector<std::string>& viewer = texts_[ViewerError];
  viewer[2] += "\n" + viewer[3] + "\n" + viewer[4];
  viewer.resize(3);
  thumbnailSize_ = documentThumbnailSize();
  return texts_[size_t(group)];
}

const std::vector<std::string>& StoreTexts::namingTexts() const { return texts(Naming); }

uint32_t StoreTexts::GetDocumentThumbnailSize() const {
  texts(ErrorDocument);
  return thumbnailSize_;
}

namespace {
int copyTexts(const std::vector<std::string>& texts, std::vector<std::string>& out) {
  out = texts;
  return 1;
}
}  // namespace

int StoreTexts::GetReadOnlyExecuteMessageTexts(std::vector<std::string>& out) const {
  return copyTexts(texts(ReadOnlyExecute), out);
}
int StoreTexts::GetAttachFileReadOnlyMessageTexts(std::vector<std::string>& out) const {
  return copyTexts(texts(AttachReadOnly), out);
}
int StoreTexts::GetPageRearrangeDialogTexts(std::vector<std::string>& out) const {
  return copyTexts(texts(PageRearrange), out);
}
int StoreTexts::GetPageSpecificationDialogTexts(std::vector<std::string>& out) const {
  return copyTexts(texts(PageSpecification), out);
}
int StoreTexts::GetSpecifiedNameExistMessageTexts(std::vector<std::string>& out) const {
  return copyTexts(texts(NameExists), out);
}
int StoreTexts::GetViewerPageErrorMessageTexts(std::vector<std::string>& out) const {
  return copyTexts(texts(ViewerError), out);
}
int StoreTexts::GetOperationErrorMessageTexts(std::vector<std::string>& out) const {
  return copyTexts(texts(OperationError), out);
}

int StoreTexts::GetDefaultDocumentName(std::string& out) const {
  const std::string& name = texts(DefaultName)[0];
  if (name.empty()) return 0;
  out = name;
  return 1;
}

int StoreTexts::GetErrorDocumentMessage(std::string& out) const {
  const std::string& text = texts(ErrorDocument)[0];
  if (text.empty()) return 0;
  out = text;
  return 1;
}

std::string StoreTexts::GetOperationErrorMessage(CFdrDocCtrl* tile) const {
  const std::vector<std::string>& t = texts(OperationError);
  std::string name;
  bool named = false;
  if (tile) {
    if (DocumentInformation* r = tile->LockDocumentInformation(false)) {
      name = textOfName(plat::text::terminatedText(r->name));
      named = true;
      tile->UnlockDocumentInformation(r, false);
    }
  }
  if (!named) return operationErrorText(t[1], nullptr, t[2]);
  // In use by another computer and user: their names follow.
  OpenInformation who{};
  if (tile->ExistDocumentOpenInformation() && !tile->IsOwnDocumentOpenInformation() &&
      tile->GetDocumentOpenInformation(who)) {
    return operationErrorText(t[3], &name, t[4]) + "\n\n" + t[5] + " " +
           std::string(who.computer, strnlen(who.computer, sizeof who.computer)) + "\n" + t[6] + " " +
           std::string(who.user, strnlen(who.user, sizeof who.user));
  }
  return operationErrorText(t[1], &name, t[2]);
}

std::string StoreTexts::GetRecoveryMessage(const RecoveryNews& news) const {
  const std::vector<std::string>& t = texts(Recovery);
  std::string text;
  const auto add = [&](uint32_t count, const std::string& words) {
    if (!count) return;
    if (!text.empty()) text += "\n\n";
    text += std::to_string(count) + " " + words;
  };
  add(news.takenAway, t[1]);
  add(news.putBack, t[2]);
  add(news.deleted, t[3]);
  add(news.notDeleted, t[4]);
  return text;
}

const std::string& StoreTexts::GetRecoveryMessageCaption() const { return texts(Recovery)[0]; }

namespace {

// What the recoveries did that no box has told yet.
struct Untold {
  RecoveryNews news;
  bool asked = false;         // a box is on its way
  QPointer<QWidget> context;  // the box's, while it is on its way
};
Untold& untold() {
  static Untold u;
  return u;
}

void tellWhenShown(QPointer<QWidget> context) {
  if (!context) {
    untold().asked = false;
    return;
  }
  QWidget* owner = theApp().mainWindow();
  // After the folder's first screen: the box waits for the window.
  if (!owner || !owner->isVisible()) {
    QTimer::singleShot(100, context, [context] { tellWhenShown(context); });
    return;
  }
  const Untold now = std::exchange(untold(), {});
  const StoreTexts texts;
  const std::string text = texts.GetRecoveryMessage(now.news);
  if (text.empty()) return;  // all of it was told otherwise since
  plat::ui::messageBox(owner, text, texts.GetRecoveryMessageCaption(), plat::ui::mb::IconInformation | plat::ui::mb::Ok);
}

}  // namespace

void tellRecoveredLater(QWidget* context, const RecoveryNews& news) {
  if (!context || !news.any()) return;
  Untold& u = untold();
  if (u.asked && !u.context) u = {};  // the context went before its box showed: the box went with it
  u.news += news;
  if (std::exchange(u.asked, true)) return;
  u.context = context;
  QTimer::singleShot(0, context, [c = QPointer<QWidget>(context)] { tellWhenShown(c); });
}

void tellFolderDeleteEndedLater() {
  RecoveryNews& n = untold().news;
  n.deleted += std::exchange(n.notDeleted, 0);
}

int StoreTexts::ShowOperationErrorMessage(QWidget* owner, CFdrDocCtrl* tile) const {
  plat::ui::messageBox(owner, GetOperationErrorMessage(tile), texts(OperationError)[0],
                       plat::ui::mb::IconError | plat::ui::mb::Ok);
  return 1;
}

}  // namespace paperdesk
