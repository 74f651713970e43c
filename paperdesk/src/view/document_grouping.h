#pragma once
// Grouping and splitting the documents of the open folder, part of the
// area's view half (CPaperdeskViewPane), whose methods of the same names
// hand on here: the selected documents' pages appended to the first of
// them (group_operations.cpp), interleaved (trump grouping), or split into
// documents of one page or a range of pages (split_operations.cpp).  Each
// leaves the undo record that the store's Undo replays, through the
// operations this part hands the store half.
#include <paperdesk/types.h>

#include <cstdint>

namespace paperdesk {

class CPaperdeskViewPane;

class DocumentGrouping {
 public:
  explicit DocumentGrouping(CPaperdeskViewPane& pane) : pane_(pane) {}
  DocumentGrouping(const DocumentGrouping&) = delete;
  DocumentGrouping& operator=(const DocumentGrouping&) = delete;

  int GroupingSelectedFolderDocument(int fromMenu);
  int GroupingFolderDocument(DocumentNo base, DocumentNo other, int withAnnotations);
  int TrumpGroupingSelectedFolderDocument(int fromMenu, int reverse);
  int UngroupingSelectedFolderDocument();
  int CurrentPageUngroupingSelectedFolderDocument();
  // Pages first to last as a new document; its number or 0.
  DocumentNo MultiPageUngroupingFolderDocument(DocumentNo document, uint32_t first, uint32_t last);
  // Entries first to first + count - 1 of the page's attachments as a new
  // document of attached files only; its number or 0.
  DocumentNo SplitAttachmentsFolderDocument(DocumentNo document, uint32_t page, uint32_t first, uint32_t count);
  // Hands the store half the operations its undo replays.
  void installPageOperations();

 private:
  CPaperdeskViewPane& pane_;
};

}  // namespace paperdesk
