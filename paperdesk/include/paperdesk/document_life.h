#pragma once
// A document's life cycle, part of its tile (CFdrDocCtrl): its creation
// from an ImageInformation buffer (record, image file and attachment
// list), its name, what its record says of it as a whole, and its
// deletion for good.
#include <cstdint>
#include <memory>
#include <string>

namespace plat {
class DocumentJournal;
}

namespace paperdesk {

class CFdrDocCtrl;
struct OriginalDataInformation;

class DocumentLife {
 public:
  explicit DocumentLife(CFdrDocCtrl& tile);
  ~DocumentLife();
  DocumentLife(const DocumentLife&) = delete;
  DocumentLife& operator=(const DocumentLife&) = delete;

  // A new document from an ImageInformation buffer (a global-memory block)
  // of type 0 (image) or 1 (with the attachment list, a global-memory
  // block of the OriginalDataInformation layout naming the files to attach
  // in its entries' name fields).  A failed page leaves no file behind.
  int CreateNewDocument(uint8_t* info, uint32_t type, const OriginalDataInformation* list);
  // Deletes the image file, attachment list and record for good, under a
  // deletion's journal that lasts until endDeletion (the tile's end, or
  // its next document): the caller takes the number out of the folder's
  // list before, so that a crash has the next recovery end both.
  int DeleteDocument(int flag = 0);
  void endDeletion();
  // The document's name in the image file and the record (first 255 bytes).
  int SetDocumentName(const std::string& name, bool write);
  int GetDocumentStatus();
  int UpdateDocumentStatus();
  uint32_t GetDocumentType();
  int GetDocumentName(std::string& out);
  uint32_t GetDocumentNameBufferSize();
  uint32_t GetNumberOfPages();
  // The image data size, or for a document of attached files only the
  // bytes of its files.
  uint32_t GetDocumentSize();

 private:
  CFdrDocCtrl& tile_;
  std::unique_ptr<plat::DocumentJournal> deletion_;
};

}  // namespace paperdesk
