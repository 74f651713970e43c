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

 private:
  const std::vector<std::string>& texts(int group) const;

  mutable uint32_t thumbnailSize_ = 120;
  mutable std::vector<std::vector<std::string>> texts_;
};

}  // namespace paperdesk
