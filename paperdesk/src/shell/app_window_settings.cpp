// The main window's settings: the rectangle and the list columns as the
// facade hands them out and takes them, and the view mode.
#include <paperdesk/app.h>
#include <paperdesk/app_window_settings.h>

#include <cstring>

namespace paperdesk {

AppWindowSettings::AppWindowSettings(CPaperdeskApp& app) : app_(app) {}

int AppWindowSettings::GetMainWindowPosition(int32_t rect[4]) const {
  const int32_t v[4] = {values_.left, values_.top, values_.right, values_.bottom};
  std::memcpy(rect, v, sizeof v);
  return 1;
}
int AppWindowSettings::SetMainWindowPosition(const int32_t rect[4]) {
  values_.left = rect[0];
  values_.top = rect[1];
  values_.right = rect[2];
  values_.bottom = rect[3];
  return 1;
}
int AppWindowSettings::GetListViewColumnSize(int32_t widths[5]) const {
  std::memcpy(widths, values_.columns, sizeof values_.columns);
  return 1;
}
int AppWindowSettings::SetListViewColumnSize(const int32_t widths[5]) {
  std::memcpy(values_.columns, widths, sizeof values_.columns);
  return 1;
}

int AppWindowSettings::SetViewMode(int mode) {
  if (mode != 0 && mode != 1) return 0;
  values_.viewMode = uint8_t(mode);
  app_.UpdateMenuStatus();
  return 1;
}

}  // namespace paperdesk
