#pragma once
// The plug-in bar's state as tests and the bar host program begin from:
// nothing left of an earlier user, the sending places and the running-bar
// list under the component key of HKEY_CURRENT_USER.
#include <adjunct/pluginbar/bar_state.h>

namespace adjtest {

inline constexpr const char* kBarListKey = "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines";

inline adjunct::pluginbar::BarState& freshBarState() {
  adjunct::pluginbar::BarState& bar = adjunct::pluginbar::barState();
  bar = adjunct::pluginbar::BarState{};
  bar.place.hive = plat::registry::Hive::CurrentUser;
  bar.place.key = kBarListKey;
  return bar;
}

}  // namespace adjtest
