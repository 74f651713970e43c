// The folder operations' documents: the store's operations on documents
// of any folder, through a store half of its own.
#include "folder_documents.h"

#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/paperdesk_view.h>

#include <memory>

namespace paperdesk::tree {

namespace {

// Forwards each call to the one CPaperdeskView it owns, turning int flags into bools on export.
// That view lives as long as this object, so anything set on it for a single operation has to be
// cleared again before the call returns.
class StoreFolderDocuments : public FolderDocuments {
 public:
  uint32_t GetNumberOfFolderDocument(FolderNo folder, int* ok) override {
    return store_.GetNumberOfFolderDocument(folder, ok);
  }

  DocumentNo GetFolderDocumentNo(FolderNo folder, uint32_t index) override {
    return store_.GetFolderDocumentNo(folder, index);
  }

  int DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, int toDustBox, uint32_t from, uint32_t to) override {
    // Deleting for good needs no box window and no callbacks, so it leaves before either is set
    // up.
    if (!toDustBox) return store_.DeleteAllFolderDocumentInSpecificFolder(folder, false, from, to);
    // Each document goes into a hidden dust box first; the store asks
    // before one the box refuses is deleted for good.
    CPaperdeskApp& app = CPaperdeskApp::current();
    auto box = std::make_unique<CDustBoxWnd>();
    box->Create(0, 0, 0, 0, app.mainWindow());
    // Both callbacks hold the local box by reference and are valid only while this call runs. The
    // two float arguments from the store are ignored, and zeros are passed on instead.
    store_.addToDustBox = [&box](FolderNo f, DocumentNo d, float, float, std::optional<plat::DocumentMove>* move) {
      return box->AddDustDocument(f, d, false, 0, 0, move) != 0;
    };
    store_.confirmDeleteOnAddError = [&box](FolderNo, DocumentNo, bool several) {
      return box->ConfirmDeleteOnAddError(several);
    };
    const int done = store_.DeleteAllFolderDocumentInSpecificFolder(folder, true, from, to);
    // The callbacks are cleared before the box goes: store_ outlives this call, and a later
    // deletion would otherwise call into a destroyed window. The result waits in `done` so that
    // this cleanup also runs when the deletion returned 0.
    store_.addToDustBox = nullptr;
    store_.confirmDeleteOnAddError = nullptr;
    box->DestroyWindow();
    app.UpdateDustBoxStatus();
    return done;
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

  std::string DocumentName(FolderNo folder, DocumentNo document) override {
    std::string name;
    // Whatever a failed lookup may have left in `name` is dropped, and the caller gets an empty
    // string.
    return store_.GetFolderDocumentName(folder, document, &name) ? name : std::string();
  }

  bool HasDustBox() const override { return true; }

  void RecoverDocuments(FolderNo folder) override { store_.RecoverDocuments(folder); }

 private:

  CPaperdeskView store_;
};

}  // namespace

std::unique_ptr<FolderDocuments> makeStoreFolderDocuments() { return std::make_unique<StoreFolderDocuments>(); }

}  // namespace paperdesk::tree
