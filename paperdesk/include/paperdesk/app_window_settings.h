#pragma once
// The main window's settings in screen pixels: the bars shown, the view
// mode, the window's rectangle, the document area's width and the list
// columns, as read at start-up and written back at the end.
#include <cstdint>

namespace paperdesk {

class CPaperdeskApp;

// Window settings in screen pixels.
struct WindowSettings {
  bool toolBar = true, statusBar = true;
  uint8_t viewMode = 0;  // 0 thumbnails, 1 list
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t documentViewArea = 0;
  int32_t columns[5] = {};  // name, pages, size, type, date
};

class AppWindowSettings {
 public:
  explicit AppWindowSettings(CPaperdeskApp& app);

  WindowSettings& values() { return values_; }
  const WindowSettings& values() const { return values_; }
  // The rectangle as left, top, right, bottom.
  int GetMainWindowPosition(int32_t rect[4]) const;
  int SetMainWindowPosition(const int32_t rect[4]);
  int GetListViewColumnSize(int32_t widths[5]) const;
  int SetListViewColumnSize(const int32_t widths[5]);
  int32_t GetDocumentViewArea() const { return values_.documentViewArea; }
  int32_t SetDocumentViewArea(int32_t width) { return values_.documentViewArea = width; }
  bool GetToolBarStatus() const { return values_.toolBar; }
  bool SetToolBarStatus(bool shown) { return values_.toolBar = shown; }
  bool GetStatusBarStatus() const { return values_.statusBar; }
  bool SetStatusBarStatus(bool shown) { return values_.statusBar = shown; }
  int GetViewMode() const { return values_.viewMode; }
  // 0 thumbnails, 1 list; the menu state follows.
  int SetViewMode(int mode);

 private:
  CPaperdeskApp& app_;
  WindowSettings values_;
};

}  // namespace paperdesk
