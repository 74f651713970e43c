#pragma once
// A document tile's selection and its painted marks, part of the tile
// (CFdrDocCtrl): the selection number, kept in the record (a shared
// folder's only in this computer's copy) and counted by the application,
// and the temporary selection, stacking and cut marks, kept here.  None
// changes while the document is open.
#include <cstdint>

namespace paperdesk {

class CFdrDocCtrl;

class TileMarks {
 public:
  explicit TileMarks(CFdrDocCtrl& tile) : tile_(tile) {}
  TileMarks(const TileMarks&) = delete;
  TileMarks& operator=(const TileMarks&) = delete;

  int Select(bool repaintMain, bool notify, bool makeCurrent, uint32_t number);
  int Unselect(bool count, bool repaint, bool notify);
  // 1 selected; `valid` (may be none) gets 0 for a record that cannot be read.
  int GetSelectStatus(bool reread, int* valid = nullptr);
  uint32_t GetSelectedNumber(bool reread);
  int SetSelectedNumber(uint32_t number, bool notify);
  // The selection number moves down by one when it is above `threshold`.
  int DecrementSelectedNumber(uint32_t threshold, bool notify);
  // The tile selected (when it is not), given the focus and raised.
  void makeSelected();

  int TemporarySelection();
  int TemporarySelectionRelease();
  bool temporarySelection() const { return temporarySelection_; }
  int Stacking();
  int Unstacking();
  bool stacking() const { return stacking_; }
  // Both give the cut flag after the call.
  int Cuting();
  int Uncuting();
  bool cut() const { return cut_; }

 private:
  CFdrDocCtrl& tile_;
  bool temporarySelection_ = false, stacking_ = false, cut_ = false;
};

}  // namespace paperdesk
