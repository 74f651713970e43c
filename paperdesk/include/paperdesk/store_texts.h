#pragma once
// The document area's texts of Paperdesk.cfg, read once at the first use,
// and the operation error box that names a document an operation had to
// leave alone.
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace paperdesk {

class CFdrDocCtrl;

// The words of an operation error box for a document: `before` 'name'
// `after`, a blank between the parts that are there, or `before` and
// `after` alone for a document whose name is not known (null).
inline std::string operationErrorText(const std::string& before, const std::string* name, const std::string& after) {
  if (!name) return before + after;
  std::string text = before.empty() ? "" : before + " ";
  text += "'" + *name + "'";
  if (!after.empty()) text += " " + after;
  return text;
}

// What a recovery after a crash did, for the user.
struct RecoveryNews {
  uint32_t takenAway = 0;   // documents being made, taken away
  uint32_t putBack = 0;     // documents being changed, put back as they were
  uint32_t deleted = 0;     // deletions for good, ended
  uint32_t notDeleted = 0;  // deletes into the dust box undone: the documents stayed

  bool any() const { return takenAway || putBack || deleted || notDeleted; }
  RecoveryNews& operator+=(const RecoveryNews& more) {
    takenAway += more.takenAway;
    putBack += more.putBack;
    deleted += more.deleted;
    notDeleted += more.notDeleted;
    return *this;
  }
};

class StoreTexts {
 public:
  uint32_t GetDocumentThumbnailSize() const;
  // Each fills `out` with its texts in order; 1.
  int GetReadOnlyExecuteMessageTexts(std::vector<std::string>& out) const;     // six
  int GetAttachFileReadOnlyMessageTexts(std::vector<std::string>& out) const;  // six
  int GetPageRearrangeDialogTexts(std::vector<std::string>& out) const;        // seven
  int GetPageSpecificationDialogTexts(std::vector<std::string>& out) const;    // five
  int GetSpecifiedNameExistMessageTexts(std::vector<std::string>& out) const;  // two
  int GetViewerPageErrorMessageTexts(std::vector<std::string>& out) const;     // three
  int GetOperationErrorMessageTexts(std::vector<std::string>& out) const;      // seven
  // The name of a new document; 0 (and `out` left alone) when it is empty.
  int GetDefaultDocumentName(std::string& out) const;
  // 0 (and `out` left alone) when the text is empty.
  int GetErrorDocumentMessage(std::string& out) const;
  // The box that names a document an operation had to leave alone (none:
  // no tile), owned by `owner`; 1.
  int ShowOperationErrorMessage(QWidget* owner, CFdrDocCtrl* tile) const;
  std::string GetOperationErrorMessage(CFdrDocCtrl* tile) const;
  // "DocumentNameCheck", "DuplicateDocumentName1" and "...2".
  const std::vector<std::string>& namingTexts() const;
  // What the recovery after a crash did, in words, a paragraph for each
  // count that is not 0 (empty for nothing).
  std::string GetRecoveryMessage(const RecoveryNews& news) const;
  const std::string& GetRecoveryMessageCaption() const;

 private:
  const std::vector<std::string>& texts(int group) const;

  mutable uint32_t thumbnailSize_ = 120;
  mutable std::vector<std::vector<std::string>> texts_;
};

// Tells the user in one box, once the program's window is on the screen,
// what the recoveries since the last box did (`news` is added to what is
// still untold); nothing when they did nothing.  The box is dropped with
// `context`.
void tellRecoveredLater(QWidget* context, const RecoveryNews& news);
// A folder's delete into the dust box that the start ended: the documents
// whose half-made copies the dust box's recovery took away (so far told
// as not deleted) went into the dust box with the rest of the folder.
void tellFolderDeleteEndedLater();

}  // namespace paperdesk
