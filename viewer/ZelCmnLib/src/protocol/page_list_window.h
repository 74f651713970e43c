#pragma once
// The page list window: page windows of many documents in a scrolling grid
// of 116 by 152 tiles (or one column), exactly one of them active (the one
// the viewer shows).  Its page windows speak the protocol's window
// messages to it, and it passes them on to its parent unchanged.  It is
// filled from a .mvpf list through the document-access library, or one
// document at a time.
#include <zelcmn/win32.h>

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "document/mvpf_list.h"

class QScrollBar;

namespace zel::pagewnd {

class PageWindow;

inline constexpr int kCellWidth = 120, kCellHeight = 156, kScrollBarWidth = 14;
inline constexpr uint32_t kListPageBase = 11324;

class PageListWindow : public QWidget {
 public:
  explicit PageListWindow(QWidget* parent);
  ~PageListWindow() override;

  bool create(HWND parent, const std::string& service, const RECT& rect, int32_t mode);
  HWND handle() const { return self_; }
  void reposition(const RECT& rect);
  int32_t addPageWindow(const std::string& document, const std::string& jump, const std::string& keyword,
                        const std::string& title);
  // Shows the list's records in order: those of the first screen before it
  // returns (their first failure is its result), the others one by one in
  // later turns of the event loop.
  int32_t openPageList(const std::string& path);
  bool loading() const { return next_ < pending_.size(); }
  void removeAll();
  void showThumbnails(bool on);
  int32_t layoutMode() const { return mode_; }
  bool thumbnailsShown() const { return showThumbnails_; }
  const std::vector<PageWindow*>& pageWindows() const { return windows_; }
  int32_t selected() const { return selected_; }
  // Shown in place of the list when it could not be read.
  const std::string& notice() const { return notice_; }
  // The layout's numbers: columns, visible rows, the scroll range and
  // position, whether the scroll bar shows.  The page windows are placed
  // whenever they change, and again at every paint.
  struct Layout {
    int columns = 1, rows = 1, range = 0, position = 0;
    bool scrollBar = false;
  };
  Layout currentLayout() { recalcLayout(); return layout_; }
  // WM_VSCROLL with an SB_ code (and the thumb's position for SB_THUMBTRACK).
  void scroll(int code, int thumb = 0);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  int64_t proc(uint32_t message, uint64_t wParam, int64_t lParam);
  void select(PageWindow* window);
  void recalcLayout();
  void positionChildren();
  void applyScrollBar();
  // How many tiles the client area shows, a row cut by its bottom among them.
  size_t visibleTiles() const;
  int32_t showRecord(const mvpf::Entry& e);
  void loadLater(uint64_t generation);

  HWND parent_ = 0, self_ = 0;
  std::string service_, notice_;
  int32_t mode_ = 0, selected_ = 1;
  bool showThumbnails_ = true, layoutValid_ = false;
  Layout layout_;
  std::vector<PageWindow*> windows_;
  QScrollBar* bar_ = nullptr;
  std::vector<mvpf::Entry> pending_;  // the records of the open list
  size_t next_ = 0;                   // the next one to show
  uint64_t generation_ = 0;           // a new list or RemoveAll ends the loading of the old
};

}  // namespace zel::pagewnd
