#pragma once
// What the operations on the selected documents share: the open folder's
// handling lock held for the whole run (refused at once, and logged, when
// another computer or user holds it), the selected documents in list
// order or in the order the user selected them, the check that passes
// over a document whose tile is gone or that another computer or user has
// open (each one named in the "Document Operation" box), and the wait
// cursor with the percent progress in the status bar.
#include <paperdesk/types.h>
#include <plat/ui/pump_messages.h>

#include <string>
#include <vector>

namespace paperdesk {

class CFdrDocCtrl;
class CPaperdeskView;
class CPaperdeskViewPane;

// The folder's handling lock for one operation: taken on construction,
// released on destruction; `held` false when another holds it (the
// refusal is logged, nothing shown).
class OperationLock {
 public:
  OperationLock(CPaperdeskView& store, FolderNo folder);
  ~OperationLock();
  OperationLock(const OperationLock&) = delete;
  OperationLock& operator=(const OperationLock&) = delete;
  bool held = false;

 private:
  CPaperdeskView& store_;
  FolderNo folder_;
  int token_ = 0;
};

// The document's name ("" when its record cannot be read).
std::string nameOf(CFdrDocCtrl& t);

// The documents of the selected rows, in list order.  Numbers rather than
// tiles, so that an operation that removes documents as it goes can look
// each one up again.
std::vector<DocumentNo> selectedDocumentsInListOrder(CPaperdeskViewPane& area);
// The selected documents in the order the user selected them: the
// selection numbers are closed up to 1..n first.
std::vector<DocumentNo> selectedDocumentsInSelectionOrder(CPaperdeskViewPane& area);

// The open folder's tile of the document when an operation may change it;
// none, after the "Document Operation" box named the document (or said
// that it could not be reached), when its tile is gone or another
// computer or user has it open.
CFdrDocCtrl* usableTile(CPaperdeskViewPane& area, DocumentNo document);

// The wait cursor and percent progress in the status bar for one run: at
// 0 from the start, 100 and the folder status back at the end.  The
// value is single precision and shown rounded to whole percent.
class OperationProgress {
 public:
  OperationProgress();
  ~OperationProgress();
  OperationProgress(const OperationProgress&) = delete;
  OperationProgress& operator=(const OperationProgress&) = delete;
  void add(float step);
  float value() const { return percent_; }

 private:
  plat::ui::WaitCursor cursor_;
  float percent_ = 0;
};

}  // namespace paperdesk
