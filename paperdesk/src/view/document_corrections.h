#pragma once
// The page image corrections of the selected documents (every page, or
// each document's current page) and the two rotations by document number
// that Undo uses; part of the area's view half (CPaperdeskViewPane), whose
// methods of the same names hand on here.  Rotations leave one undo record
// that lists what really turned; a correction that rewrote a page discards
// the pending undo step, since it cannot be undone.
#include <paperdesk/types.h>

#include <cstdint>

namespace paperdesk {

class CFdrDocCtrl;
class CPaperdeskViewPane;
class CorrectionBlock;
class OperationProgress;
enum class Correction;

class DocumentCorrections {
 public:
  explicit DocumentCorrections(CPaperdeskViewPane& pane) : pane_(pane) {}
  DocumentCorrections(const DocumentCorrections&) = delete;
  DocumentCorrections& operator=(const DocumentCorrections&) = delete;

  int RotationSelectedFolderDocument(int code);
  int CurrentPageRotationSelectedFolderDocument(int code);
  int SlantCorrectingSelectedFolderDocument();
  int CurrentPageSlantCorrectingSelectedFolderDocument();
  int EdgeEnhancementSelectedFolderDocument();
  int CurrentPageEdgeEnhancementSelectedFolderDocument();
  int NoizeEliminateSelectedFolderDocument();
  int CurrentPageNoizeEliminateSelectedFolderDocument();
  int InvertSelectedFolderDocument();
  int CurrentPageInvertSelectedFolderDocument();
  // Undo's turns by document number: every page, or one page.
  int RotationFolderDocument(DocumentNo document, int code);
  int PageRotationFolderDocument(DocumentNo document, uint32_t page, int code);

 private:
  int correctSelected(Correction c, uint32_t code, bool currentPage);
  // Every page of the document; true when every page was rewritten.
  bool correctDocument(CFdrDocCtrl& t, Correction c, uint32_t code, OperationProgress* progress, float step,
                       CorrectionBlock& block);

  CPaperdeskViewPane& pane_;
};

}  // namespace paperdesk
