// The radio button columns of a layout pass.
#include <prefs/column_widths.h>

#include <algorithm>

namespace prefs {

void ColumnWidths::Record(int i, int width) {
  if (i < 0) return;
  if (widths_.size() <= static_cast<size_t>(i)) widths_.resize(static_cast<size_t>(i) + 1, 0);
  widths_[static_cast<size_t>(i)] = std::max(widths_[static_cast<size_t>(i)], width);
}

int ColumnWidths::Get(int i) const {
  return i < 0 || static_cast<size_t>(i) >= widths_.size() ? 0 : widths_[static_cast<size_t>(i)];
}

void ColumnWidths::Fold(int x0, int areaRight) {
  std::vector<int> w = widths_;
  size_t columns = w.size();
  bool folded = false;
  for (bool again = true; again;) {
    again = false;
    long long left = x0;
    for (size_t k = 0; k < columns; ++k) {
      if (k > 0 && left + w[k] > areaRight - 8) {
        // Column 0 never folds away: a single button wider than the page stays.
        std::vector<int> fold(k, 0);
        for (size_t i = 0; i < widths_.size(); ++i) fold[i % k] = std::max(fold[i % k], widths_[i]);
        w = std::move(fold);
        columns = k;
        folded = again = true;
        break;
      }
      left += w[k] + 8;
    }
  }
  if (!folded) return;
  for (size_t i = 0; i < widths_.size(); ++i) widths_[i] = w[i % columns];
}

}  // namespace prefs
