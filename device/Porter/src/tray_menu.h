#pragma once
// The tray menu of the port controller from its twenty configured entries.
#include <cstdint>
#include <string>
#include <vector>

namespace porter {

inline constexpr int kMenuEntries = 20;
inline constexpr uint32_t kMenuBase = 1535;  // entry n has the command 1535 + n

struct MenuEntry {
  std::string text;
  std::string proc;
};

struct TrayItem {
  uint32_t command = 0;
  std::string text;
  bool separator = false;
  bool checked = false;
};

// The items from the top of the menu down.  Entries with a command are
// taken from 1 to 20; each goes directly above the entry one lower, and an
// entry without its lower neighbour goes directly below the nearest lower
// entry.  "Separator..." makes a separator, "HeraldProc..." is checked while
// the receive notice is on.
std::vector<TrayItem> TrayMenu(const std::vector<MenuEntry>& entries, bool receiveNotice);

inline bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace porter
