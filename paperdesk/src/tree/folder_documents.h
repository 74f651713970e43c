#pragma once
// What the folder operations ask of the document store about the
// documents of a folder: how many a folder holds and which, deleting all
// of them, copying all of them into another folder, and writing one as a
// ".pdk" file.  The folder tree reaches the documents only through this.
#include <paperdesk/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace paperdesk::tree {

class FolderDocuments {
 public:
  virtual ~FolderDocuments() = default;
  // `ok` (may be null) gets whether the folder's list could be read.
  virtual uint32_t GetNumberOfFolderDocument(FolderNo folder, int* ok) = 0;
  // 0 when the index is not below the count.
  virtual DocumentNo GetFolderDocumentNo(FolderNo folder, uint32_t index) = 0;
  // Documents opened by another computer or user stay; 0 when the folder
  // could not be worked on at all (its lock held elsewhere, no path, no
  // dust box to delete into).
  virtual int DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, int toDustBox, uint32_t from, uint32_t to) = 0;
  // 1 when every document was copied (also for an empty source).
  virtual int DuplicatingAllFolderDocumentToSpecificFolder(FolderNo source, FolderNo destination, uint32_t from,
                                                           uint32_t to) = 0;
  // The document as an Original-format file in `directory`, named `name`
  // or, without one, after the document with ".pdk"; a file of that name
  // is replaced.  With `pagesRequired` a document without pages fails.
  virtual int ExportDocumentToFile(FolderNo folder, DocumentNo document, const std::string& directory,
                                   const std::string& name, int attachments, uint32_t from, uint32_t to,
                                   int pagesRequired) = 0;
  // The document's name ("" when it cannot be read).
  virtual std::string DocumentName(FolderNo folder, DocumentNo document) = 0;
  // Whether deleted documents can go into the dust box.
  virtual bool HasDustBox() const = 0;
  // Ends what a crash left of the folder's documents' changes (their journals).
  virtual void RecoverDocuments(FolderNo /*folder*/) {}
};

// The store's documents: the folder lists, the handling lock, window-less
// tiles and the dust box.
std::unique_ptr<FolderDocuments> makeStoreFolderDocuments();

}  // namespace paperdesk::tree
