#pragma once
// The open records of one document, part of its tile (CFdrDocCtrl): a
// shared folder's document and its attachment list each have a small file
// (a 273-byte OpenInformation) naming who has it open, made exclusively so
// that two computers never both believe they wrote one.  A Desktop folder
// needs none: its creates succeed without a file.
#include <paperdesk/document_records.h>

#include <string>

namespace paperdesk {

class CFdrDocCtrl;

class DocumentOpenRecords {
 public:
  explicit DocumentOpenRecords(CFdrDocCtrl& tile) : tile_(tile) {}
  DocumentOpenRecords(const DocumentOpenRecords&) = delete;
  DocumentOpenRecords& operator=(const DocumentOpenRecords&) = delete;

  int ExistDocumentOpenInformation();
  int ExistOriginalDataListOpenInformation();
  int GetDocumentOpenInformation(OpenInformation& out);
  int GetOriginalDataListOpenInformation(OpenInformation& out);
  int IsOwnDocumentOpenInformation();
  int IsOwnOriginalDataListOpenInformation();
  int CreateDocumentOpenInformation();
  int CreateOriginalDataListOpenInformation();
  int DeleteDocumentOpenInformation();
  int DeleteOriginalDataListOpenInformation();
  // Whether the document or its attachment list may be opened: another
  // user's record asks whether to open it read-only (`readOnly` gets 1 for
  // Yes; No fails); this user's left-over records are removed.
  int CheckOpenInformation(int* readOnly, const std::string& caption);

 private:
  CFdrDocCtrl& tile_;
};

}  // namespace paperdesk
