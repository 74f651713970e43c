// The folder operations' documents: the store's operations on documents
// of any folder, through a store half of its own.
#include "folder_documents.h"

#include <paperdesk/paperdesk_view.h>

namespace paperdesk::tree {

namespace {

class StoreFolderDocuments : public FolderDocuments {
 public:
  uint32_t GetNumberOfFolderDocument(FolderNo folder, int* ok) override {
    return store_.GetNumberOfFolderDocument(folder, ok);
  }

  DocumentNo GetFolderDocumentNo(FolderNo folder, uint32_t index) override {
    return store_.GetFolderDocumentNo(folder, index);
  }

  int DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, int toDustBox, uint32_t from, uint32_t to) override {
    // Deleting into the dust box needs the dust box, which the store does not keep yet.
    if (toDustBox) return 0;
    return store_.DeleteAllFolderDocumentInSpecificFolder(folder, false, from, to);
  }

  int DuplicatingAllFolderDocumentToSpecificFolder(FolderNo source, FolderNo destination, uint32_t from,
                                                   uint32_t to) override {
    return store_.DuplicatingAllFolderDocumentToSpecificFolder(source, destination, from, to);
  }

  int ExportDocumentToFile(FolderNo folder, DocumentNo document, const std::string& directory,
                           const std::string& name, int attachments, uint32_t from, uint32_t to,
                           int pagesRequired) override {
    return store_.ExportDocumentToFile(folder, document, directory, name, attachments != 0, from, to,
                                       pagesRequired != 0);
  }

  bool HasDustBox() const override { return false; }

 private:

  CPaperdeskView store_;
};

}  // namespace

std::unique_ptr<FolderDocuments> makeStoreFolderDocuments() { return std::make_unique<StoreFolderDocuments>(); }

}  // namespace paperdesk::tree
