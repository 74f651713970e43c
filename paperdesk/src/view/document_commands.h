#pragma once
// The commands on the selected documents and on one document of the open
// folder, part of the area's view half (CPaperdeskViewPane), whose methods
// of the same names hand on here: rename, open, delete (into a dust box
// made for the run) and duplicate (document_commands.cpp), the moves and
// copies into another folder (folder_moves.cpp), and one document's
// attached files and dialogs (attached_documents.cpp).
#include <paperdesk/types.h>

#include <cstdint>
#include <vector>

namespace paperdesk {

class CPaperdeskViewPane;

class DocumentCommands {
 public:
  explicit DocumentCommands(CPaperdeskViewPane& pane) : pane_(pane) {}
  DocumentCommands(const DocumentCommands&) = delete;
  DocumentCommands& operator=(const DocumentCommands&) = delete;

  int RenameSelectedFolderDocument();
  int OpenSelectedFolderDocument();
  int DeleteSelectedFolderDocument();
  // Every document of the open folder, into the dust box with
  // `toDustBox`; progress from `start` to `end` percent (none when equal).
  int AllDeleteOfFolderDocument(bool toDustBox, uint32_t start, uint32_t end);
  int DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, int toDustBox, int start, int end);
  // For good, with its row and tile when the folder is open.
  int DeletefolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document);
  // A document of any folder moved into `to` (Paste after Cut): copied
  // whole, then deleted where it was under the move's journal, so that a
  // crash in between leaves it in one of the two places; 0 when the copy
  // failed (the document stays).
  int MovingFolderDocumentToSpecificFolder(FolderNo folder, DocumentNo document, FolderNo to, uint32_t fromPercent,
                                           uint32_t toPercent);
  int DuplicatingSelectedFolderDocument();
  int CurrentPageDuplicatingSelectedFolderDocument();
  // 0 when refused or a document failed (the ones before it stay moved).
  int MoveToFolderSelectedFolderDocument(FolderNo target, int copy);
  int CreateImageFolderDocumentOnlyAttachFile(DocumentNo document);
  int AttachFileOpenFolderDocument(DocumentNo document);
  int PropetyOpenFolderDocument(DocumentNo document);

 private:
  // The deletion walk over `documents`: into the temporary dust box (none:
  // for good), dialog 164 asked when it refuses one; 0 when cancelled.
  int deleteDocuments(const std::vector<DocumentNo>& documents, bool toDustBox, bool several, uint32_t start,
                      uint32_t end);

  CPaperdeskViewPane& pane_;
};

}  // namespace paperdesk
