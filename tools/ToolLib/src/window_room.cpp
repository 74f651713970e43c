#include <toollib/window_room.h>

#include <plat/ui/screen.h>

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace toollib {

namespace {

constexpr int kSmallestScreenCx = 800, kSmallestScreenCy = 600;
// A window manager's frame at the sides of a window.
constexpr int kFrameRoom = 8;

}  // namespace

QSize MfpWindowRoom() {
  const plat::ui::ScreenSize screen = plat::ui::primaryScreenSize();
  return {std::min(screen.width, kSmallestScreenCx) - kFrameRoom,
          std::min(screen.height, kSmallestScreenCy) - plat::ui::kTitleBarRoom};
}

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

void MfpSpreadButtons(plat::ui::DialogForm& form, const std::vector<int>& ids, int left, int right, int top, int height,
                      int gap) {
  if (ids.empty()) return;
  const int n = static_cast<int>(ids.size());
  std::vector<int> need;
  int widest = 0, total = 0;
  for (int id : ids) {
    const QWidget* b = form.GetDlgItem(id);
    need.push_back(b ? b->sizeHint().width() : 0);
    widest = std::max(widest, need.back());
    total += need.back();
  }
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
}

int MfpButtonHeight(const plat::ui::DialogForm& form, int id) {
  const QWidget* b = form.GetDlgItem(id);
  return b ? b->sizeHint().height() : 0;
}

void MfpShiftItems(plat::ui::DialogForm& form, const std::vector<int>& ids, int dx) {
  for (int id : ids)
    if (QWidget* w = form.GetDlgItem(id)) form.placeItem(w, w->geometry().translated(dx, 0));
}

}  // namespace toollib
