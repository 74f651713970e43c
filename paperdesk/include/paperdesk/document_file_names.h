#pragma once
// The names of one document's files, part of its tile (CFdrDocCtrl): the
// record, the image file, the open record, the attachment list and its
// open record, from the folder's kind and numbers (and for the record and
// image file the naming asked for).  Each gives 1.
#include <paperdesk/document_records.h>

#include <cstdint>
#include <string>

namespace paperdesk {

class CFdrDocCtrl;

class DocumentFileNames {
 public:
  explicit DocumentFileNames(CFdrDocCtrl& tile) : tile_(tile) {}
  DocumentFileNames(const DocumentFileNames&) = delete;
  DocumentFileNames& operator=(const DocumentFileNames&) = delete;

  // With the path, the folder's path is taken again from the folder tree.
  int GetDocumentInformationFileName(std::string& out, bool withPath, bool withExtension,
                                     uint32_t naming = kCurrentNaming);
  int GetDocumentFileName(std::string& out, bool withPath, bool withExtension, uint32_t naming = kCurrentNaming);
  int GetDocumentOpenInformationFileName(std::string& out, bool withPath, bool withExtension);
  int GetOriginalDataInformationFileName(std::string& out, bool withPath, bool withExtension);
  int GetOriginalDataListOpenInformationFileName(std::string& out, bool withPath, bool withExtension);
  // The image file with its path, cut to what the image file library takes.
  std::string imageFile();

 private:
  std::string pathOf(const std::string& name) const;

  CFdrDocCtrl& tile_;
};

}  // namespace paperdesk
