#pragma once
// The widths of the radio button columns of one layout pass: entry i is the
// widest i-th button of the radio groups laid out together, so that their
// buttons line up; folded to fewer columns when they do not fit the page.
#include <cstddef>
#include <vector>

namespace prefs {

class ColumnWidths {
 public:
  // Entry i grows to `width` (the table grows with zeros); i < 0: nothing.
  void Record(int i, int width);
  // Entry i; 0 for i < 0 or beyond the table.
  int Get(int i) const;
  void Reset() { widths_.clear(); }
  std::size_t Size() const { return widths_.size(); }
  // Columns from x0 (8 apart) must end before areaRight − 8: at the first
  // column k > 0 that does not, the table folds into k columns, each the
  // widest of the entries i with i mod k equal to it, and is walked again.
  void Fold(int x0, int areaRight);

 private:
  std::vector<int> widths_;
};

}  // namespace prefs
