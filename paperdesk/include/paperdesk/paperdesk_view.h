#pragma once
// CPaperdeskView, the document area: so far its store half, the operations
// on any folder's document list and on the handling lock of a shared
// folder.
//
// The folder document list ("dfdocs<F>.cfg" in a Desktop folder, "sfdocs.cfg"
// in a shared one) is a count and that many document numbers, in the order
// they were handed out.  A shared folder's lock "dochnd.cfg" is one
// OpenInformation record naming the computer and user changing the folder;
// it is made exclusively, so two computers never both hold it.
#include <paperdesk/document_records.h>
#include <paperdesk/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace paperdesk {

class CFdrDocCtrl;

// What the store needs to know of a folder (the folder tree's answers).
struct FolderFacts {
  std::string path;  // its directory
  FolderKind kind = DesktopFolder;
  bool readOnly = false;
  bool usable = true;
};

// The smallest positive number that `numbers` lacks (linear time).
DocumentNo smallestUnused(const std::vector<DocumentNo>& numbers);

class CPaperdeskView {
 public:
  CPaperdeskView();
  virtual ~CPaperdeskView();

  // --- the folder document list ----------------------------------------------------
  // A new number, the smallest unused from 1, appended to the list; 0 on
  // failure, the list unchanged.  The caller holds the folder's lock.
  DocumentNo GetNewDocumentNo(FolderNo folder);
  int DeleteFolderDocumentToFolderDocumentInformation(FolderNo folder, DocumentNo document);
  int GetFolderDocumentInformationFileName(FolderNo folder, std::string& out);
  // A new, empty working file "pdw<hex>.tmp" in the Temp Path.
  int GetTempFolderDocumentInformationFileName(std::string& out);
  // The numbers of the list; false when it cannot be read (a missing list
  // is empty and true).
  bool ReadFolderDocumentList(FolderNo folder, std::vector<DocumentNo>& out);

  // --- the handling lock ---------------------------------------------------------------
  // True when the caller may change the folder; `createdByMe` gets 1 when
  // this call made the lock (nested calls share the outer one's).
  int SetDocumentHandlingInformation(FolderNo folder, int* createdByMe = nullptr);
  // Deletes the lock when `createdByMe` is absent or 1.
  int ResetDocumentHandlingInformation(FolderNo folder, const int* createdByMe = nullptr);
  int GetDocumentHandlingInformation(FolderNo folder, OpenInformation& out);
  int CheckDocumentHandlingInformation(FolderNo folder, int otherOnly);
  // Waits while another holds the folder's lock (with `otherOnly`, this
  // user's own lock does not count); false when the wait was cancelled.
  int WaitForDocumentHandling(FolderNo folder, int otherOnly);
  int LogOtherUserHandling(FolderNo folder);

  // --- the area's texts, read from Paperdesk.cfg once, at the first use ---------------
  uint32_t GetDocumentThumbnailSize() const;
  // Each fills `out` with its texts in order; 1.
  int GetReadOnlyExecuteMessageTexts(std::vector<std::string>& out) const;     // six
  int GetAttachFileReadOnlyMessageTexts(std::vector<std::string>& out) const;  // six
  int GetPageRearrangeDialogTexts(std::vector<std::string>& out) const;        // seven
  int GetPageSpecificationDialogTexts(std::vector<std::string>& out) const;    // five
  int GetSpecifiedNameExistMessageTexts(std::vector<std::string>& out) const;  // two
  int GetViewerPageErrorMessageTexts(std::vector<std::string>& out) const;     // three
  int GetOperationErrorMessageTexts(std::vector<std::string>& out) const;      // seven
  // 0 (and `out` left alone) when the text is empty.
  int GetErrorDocumentMessage(std::string& out) const;
  // The box that names a document an operation had to leave alone (none:
  // no tile), owned by `areaWindow`; 1.
  int ShowOperationErrorMessage(CFdrDocCtrl* tile);
  std::string GetOperationErrorMessage(CFdrDocCtrl* tile) const;
  QWidget* areaWindow = nullptr;

  // The folder's facts; by default the folder tree's, through the
  // application object.  False for a folder the tree does not know.
  std::function<bool(FolderNo, FolderFacts&)> folderFacts;
  // Asked every 100 ms while WaitForDocumentHandling waits: true cancels.
  // By default a progress window with a Cancel button, shown from the
  // first wait on.
  std::function<bool(FolderNo)> waitCancelled;

 private:
  void trace(const char* method) const;
  void failure(const char* method, const char* what) const;
  bool sharedLockPath(FolderNo folder, std::string& lockPath, bool* shared);
  const std::vector<std::string>& texts(int group) const;

  mutable uint32_t thumbnailSize_ = 120;
  mutable std::vector<std::vector<std::string>> texts_;
};

}  // namespace paperdesk
