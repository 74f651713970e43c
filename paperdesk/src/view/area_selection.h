#pragma once
// The selection of the open folder's documents, part of the area's view
// half (CPaperdeskViewPane), whose methods of the same names hand on here:
// selecting and unselecting (one, all, all but one, those in a rubber
// band), selection numbers without gaps, cut marks, the status refresh,
// the totals of the selection, and paging the first selected document.
// The tiles hold their selected state and the list rows mirror it.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/types.h>

#include <cstdint>

namespace paperdesk {

class CPaperdeskViewPane;

class AreaSelection {
 public:
  explicit AreaSelection(CPaperdeskViewPane& pane) : pane_(pane) {}
  AreaSelection(const AreaSelection&) = delete;
  AreaSelection& operator=(const AreaSelection&) = delete;

  int SelectFolderDocument(DocumentNo document);
  int UnselectFolderDocument(DocumentNo document);
  int CutFolderDocument(DocumentNo document);
  int UncutFolderDocument(DocumentNo document);
  int AllUpdateStatusOfFolderDocument();
  int AllSelectionOfFolderDocument();
  int AllUnselectionOfFolderDocument(int keep);
  int TemporarySelectionOfFolderDocumentInTheArea(const TileRect& band);
  int TemporarySelectionReleaseOfFolderDocument();
  int SelectionOfFolderDocumentInTheArea(const TileRect& band);
  uint32_t GetSelectedPageCount();
  uint64_t GetSelectedDataSize();
  // In one walk of the selected rows, which a selection of thousands makes
  // long.
  void GetSelectedTotals(uint32_t& pages, uint64_t& bytes);
  int DeleteSelectNumberOfSelectedFolderDocument(uint32_t removed);
  int PageUpOfSelectedFolderDocument();
  int PageDownOfSelectedFolderDocument();
  int ChangeFirstPageOfSelectedFolderDocument();
  int ChangeEndPageOfSelectedFolderDocument();
  int ChangeCurrentPageOfSelectedFolderDocument(uint32_t page);
  int SpecificationCurrentPageOfSelectedFolderDocument();
  int PageRearrangeOfSelectedFolderDocument();

 private:
  CPaperdeskViewPane& pane_;
};

}  // namespace paperdesk
