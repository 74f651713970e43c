#pragma once
// The list form of the document area, part of the area's view half
// (CPaperdeskViewPane), whose methods of the same names hand on here: the
// rows (one a tile, in list order) and their selection kept in step with
// the tiles', sorting, the list's notifications, the in-place rename, the
// column widths (kept from the last run, or fitted to the area until the
// user sizes a column) and the preview beside the list.  The list control
// itself belongs to the pane.
#include <paperdesk/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arrangement.h"

class QEvent;
class QObject;
class QWidget;

namespace paperdesk {

class CFdrDocCtrl;
class CPaperdeskViewPane;

class ListForm {
 public:
  explicit ListForm(CPaperdeskViewPane& pane) : pane_(pane) {}
  ListForm(const ListForm&) = delete;
  ListForm& operator=(const ListForm&) = delete;

  // The widths kept from the last run, or columns fitted to a parent that
  // wide; and the widths handed back to the application at the end.
  void loadColumnWidths(int parentWidth);
  void saveColumnWidths();

  // --- the rows (list order; each row's tile) -----------------------------------------
  int rowCount() const;
  CFdrDocCtrl* tileOfRow(int row) const;
  int rowOfDocument(DocumentNo document) const;
  bool rowSelected(int row) const;
  // Marks the row without reaching the tile.
  void markRow(int row, bool selected);
  std::vector<int> selectedRows() const;
  bool anyRowSelected() const;
  // The list row of a tile new in the area, appended; and a tile's row
  // taken away (found by the tile, so rows of tiles gone do no harm).
  void appendRow(CFdrDocCtrl& tile);
  void removeRow(const CFdrDocCtrl& tile);
  // Sorts the rows by a list sort code (name 2/1, pages 6/5, size 8/7,
  // type 11/9, date 13/12 ascending/descending); `known` (by slot) gives
  // the tiles' records already read.
  void sortRows(int sortCode, const std::vector<const ArrangeRecord*>* known = nullptr);
  // The same order given to rows not in the list yet (each with its
  // selection), from every row's tile's record in `bySlot`, whose records
  // are taken; false, with nothing changed, when a row's record is not
  // there or the code is not known.
  bool sortRowsBefore(int sortCode, std::vector<std::pair<QTreeWidgetItem*, bool>>& rows,
                      std::vector<ArrangeRecord>& bySlot);

  // --- the list's notifications and keys -----------------------------------------------
  void OnRowSelectionChanged(int row, bool selected);
  void OnColumnClick(int column);
  void OnRowDoubleClick(int row);
  // Enter and Escape end a rename that runs; Escape otherwise withdraws a
  // pending copy or cut.
  bool PreTranslateMessage(QObject* target, QEvent* event);
  // The in-place rename: begin, and end with the edited name (none:
  // cancelled); the end reopens the edit after a refusal.
  bool OnBeginLabelEdit(int row);
  void OnEndLabelEdit(int row, const std::string* name);
  bool labelEdit() const { return labelEdit_; }
  void OnColumnResized();

  // --- the column widths ----------------------------------------------------------------
  // The width column 0 (name) to 4 (date) needs for its title and every
  // row's text; without rows an eighth of the list (a quarter for names).
  int CalculateListColumnWidth(int column);
  int32_t columnWidth(int column) const { return columnWidths_[column]; }
  // Columns that kept no widths from an earlier run, and that the user has
  // not sized since, fit the area: each as wide as its title and values,
  // the name giving up what would not fit beside the others, the last
  // taking what is left of a list as wide as the area.
  void stopFittingColumns() { fitColumns_ = false; }
  void fitListColumns();
  // The rows or their texts changed: fitted columns measure them again
  // (only the added ones, after rows were added).
  void listRowsChanged();
  void listRowsAdded(int first, int last);
  void scheduleColumnFit();
  // The rows' texts are measured again at the next fit.
  void markTextsStale() { contentStale_ = true; }

  // The preview beside the list: the one selected document's tile and facts.
  void paintPreview(QWidget& on);

 private:
  void renameAgain(int row);
  // Columns without stored widths: wide enough for their titles and values.
  void widenColumnsForTheirTexts();

  CPaperdeskViewPane& pane_;
  bool labelEdit_ = false;
  int32_t columnWidths_[5] = {};
  bool fitColumns_ = false;
  int32_t contentWidths_[5] = {};  // what the titles and the rows' texts need, when fitting
  bool fittingColumns_ = false;
  bool contentStale_ = true;             // contentWidths_ to be measured again
  std::vector<CFdrDocCtrl*> addedRows_;  // rows added since they were measured
  int nameLeast_ = 0;                    // the name column's title
  bool refitPending_ = false;
};

}  // namespace paperdesk
