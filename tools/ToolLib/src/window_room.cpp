#include <toollib/window_room.h>

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace toollib {

int MfpUnitsWithin(const plat::ui::DialogForm& form, int pixels, bool across) {
  const plat::ui::DialogUnits u = form.units();
  const double perUnit = across ? u.x / 4.0 : u.y / 8.0;
  if (perUnit <= 0) return pixels;
  int units = static_cast<int>(std::floor(pixels / perUnit));
  const auto size = [&](int n) {
    const QRect r = form.MapDialogRect({0, 0, across ? n : 1, across ? 1 : n});
    return across ? r.width() : r.height();
  };
  while (units > 0 && size(units) > pixels) --units;
  return units;
}

namespace {

// The width each of the buttons `ids` needs for its text.
std::vector<int> textWidths(const plat::ui::DialogForm& form, const std::vector<int>& ids) {
  std::vector<int> need;
  for (int id : ids) {
    const QWidget* b = form.GetDlgItem(id);
    need.push_back(b ? b->sizeHint().width() : 0);
  }
  return need;
}

}  // namespace

int MfpRowWidth(const plat::ui::DialogForm& form, const std::vector<int>& ids, int gap) {
  if (ids.empty()) return 0;
  const std::vector<int> need = textWidths(form, ids);
  return std::accumulate(need.begin(), need.end(), 0) + gap * static_cast<int>(ids.size() - 1);
}

bool MfpSpreadButtons(plat::ui::DialogForm& form, const std::vector<int>& ids, int left, int right, int top, int height,
                      int gap) {
  if (ids.empty()) return true;
  const int n = static_cast<int>(ids.size());
  const std::vector<int> need = textWidths(form, ids);
  const int widest = *std::max_element(need.begin(), need.end());
  const int total = std::accumulate(need.begin(), need.end(), 0);
  // Texts wider than the row take the room of the gaps first.
  if (n > 1 && total + gap * (n - 1) > right - left)
    gap = std::clamp((right - left - total) / (n - 1), std::min(gap, kLeastButtonGap), gap);
  const int room = right - left - gap * (n - 1);
  const bool equal = widest * n <= room;
  const int spare = std::max(0, room - total);
  int x = left;
  for (int i = 0; i < n; ++i) {
    // The last takes what rounding left, so the row ends at `right`.
    int w = equal ? room / n : need[static_cast<size_t>(i)] + spare / n;
    if (i == n - 1) w = std::max(w, right - x);
    if (QWidget* b = form.GetDlgItem(ids[static_cast<size_t>(i)])) form.placeItem(b, QRect(x, top, w, height));
    x += w + gap;
  }
  return total + gap * (n - 1) <= right - left;
}

int MfpButtonHeight(const plat::ui::DialogForm& form, int id) {
  const QWidget* b = form.GetDlgItem(id);
  return b ? b->sizeHint().height() : 0;
}

void MfpShiftItems(plat::ui::DialogForm& form, const std::vector<int>& ids, int dx) {
  for (int id : ids)
    if (QWidget* w = form.GetDlgItem(id)) form.placeItem(w, w->geometry().translated(dx, 0));
}

void MfpEndTextsBefore(plat::ui::DialogForm& form, const std::vector<int>& texts, const std::vector<int>& items) {
  const int gap = form.MapDialogRect({0, 0, 4, 0}).width();
  for (int id : texts) {
    QWidget* t = form.GetDlgItem(id);
    if (!t) continue;
    const QRect r = t->geometry();
    int width = r.width();
    for (int other : items) {
      const QWidget* w = form.GetDlgItem(other);
      if (!w) continue;
      const QRect o = w->geometry();
      if (o.right() > r.left() && o.top() <= r.bottom() && o.bottom() >= r.top())
        width = std::min(width, o.left() - gap - r.left());
    }
    if (width != r.width()) form.placeItem(t, QRect(r.left(), r.top(), std::max(width, 0), r.height()));
  }
}

}  // namespace toollib
