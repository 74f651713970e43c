#include "tray_menu.h"

#include <algorithm>

namespace porter {

std::vector<TrayItem> TrayMenu(const std::vector<MenuEntry>& entries, bool receiveNotice) {
  std::vector<int> order;  // entry numbers, top first
  for (int n = 1; n <= static_cast<int>(entries.size()) && n <= kMenuEntries; ++n) {
    if (entries[n - 1].proc.empty()) continue;
    auto lower = std::find(order.begin(), order.end(), n - 1);
    if (lower != order.end()) {
      order.insert(lower, n);
      continue;
    }
    // No entry n - 1: below the nearest lower entry taken (the highest below n).
    auto nearest = order.end();
    for (auto it = order.begin(); it != order.end(); ++it)
      if (*it < n && (nearest == order.end() || *it > *nearest)) nearest = it;
    order.insert(nearest == order.end() ? order.end() : nearest + 1, n);
  }
  std::vector<TrayItem> items;
  for (const int n : order) {
    const MenuEntry& e = entries[n - 1];
    TrayItem item;
    item.command = kMenuBase + static_cast<uint32_t>(n);
    item.separator = StartsWith(e.proc, "Separator");
    if (!item.separator) item.text = e.text;
    item.checked = StartsWith(e.proc, "HeraldProc") && receiveNotice;
    items.push_back(item);
  }
  return items;
}

}  // namespace porter
