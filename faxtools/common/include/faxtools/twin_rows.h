#pragma once
// Twin lists: a list on screen paired with a hidden list that holds the
// full record of each row at the same position.  Here both halves of a row
// live in one row of one model, so no fill, insertion, removal, move or
// sort can part them; the windows show the model and take their keys from
// the hidden half.  The selection is part of the model too, so that it
// follows its rows through a sort.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dispatcher {

struct TwinRow {
  std::vector<std::string> shown;   // the columns on screen, column 0 the row's own text
  std::vector<std::string> hidden;  // the twin's columns
  bool selected = false;
};

class TwinRows {
 public:
  TwinRows(size_t shownColumns, size_t hiddenColumns) : shownColumns_(shownColumns), hiddenColumns_(hiddenColumns) {}

  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  size_t shownColumns() const { return shownColumns_; }
  size_t hiddenColumns() const { return hiddenColumns_; }
  const TwinRow& operator[](size_t row) const { return rows_[row]; }

  // A cell's text; "" for a column the list does not have.
  const std::string& shown(size_t row, size_t column) const;
  const std::string& hidden(size_t row, size_t column) const;
  void setHidden(size_t row, size_t column, std::string text);

  // Rows are padded with empty texts (or cut) to the lists' column counts.
  void append(std::vector<std::string> shown, std::vector<std::string> hidden);
  // Both halves replaced at the same position; the selection stays.
  void replace(size_t row, std::vector<std::string> shown, std::vector<std::string> hidden);
  void removeAt(size_t row);
  // Removes the selected rows; returns how many.
  size_t removeSelected();
  void clear() { rows_.clear(); }

  // GetSelectedItems: the selected positions, ascending (from 0).
  std::vector<size_t> selectedRows() const;
  // The first selected position, or size() when none is.
  size_t firstSelected() const;
  void select(size_t row, bool on = true) { rows_[row].selected = on; }
  void selectOnly(size_t row);
  void clearSelection();

  // The rows in the order of a shown column's text (letter case ignored,
  // rows of equal text keeping their order).
  void sortByShownColumn(size_t column, bool descending);

 private:
  void fit(std::vector<std::string>& shown, std::vector<std::string>& hidden) const;
  size_t shownColumns_, hiddenColumns_;
  std::vector<TwinRow> rows_;
};

// SortListByColumn's memory of the column headers clicked: per pair of
// lists (the group) the column clicked last, and per group, column and
// list (0 the shown one, 1 its twin) the order last used.  A click on the
// group's last column reverses the stored order; a click on another column
// uses the order stored for it (ascending the first time).  The call for
// the twin (list 1) makes the column the group's last, so a call for the
// shown list followed by one for its twin sorts both alike.
class SortMemory {
 public:
  // Sized for groups 0 to groups - 1 and columns 0 to columns.
  void resize(int groups, int columns);
  // The order for a click (true descending); a group or column beyond
  // the size is sized in first.
  bool click(int group, int column, int list);
  // Both lists of a group clicked alike: the order of the pair.
  bool clickPair(int group, int column);

 private:
  struct Group {
    int lastColumn = -1;  // none yet
    std::vector<std::array<uint8_t, 2>> descending;  // by column, by list
  };
  std::vector<Group> groups_;
};

// A click on a column header of a twin list: the memory's order applied to
// the rows; true when it is descending.
bool sortTwinRowsByColumn(TwinRows& rows, SortMemory& memory, int group, int column);

}  // namespace dispatcher
