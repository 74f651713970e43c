#pragma once
// The page list dialog "文書一覧": a window owned by the viewer window that
// holds a page list window of one page window per record of a .mvpf list,
// a tool bar with the thumbnails switch and three state buttons.  It passes
// the protocol's window messages on to its owner and keeps its rectangle in
// the library, so that the next list opens where the last one was.
#include <plat/ui/form_window.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <string>

class QPushButton;
class QToolButton;

namespace zel::pagewnd {

class PageListWindow;

inline constexpr int kThumbButtonId = 1005, kGridButtonId = 1006, kColumnButtonId = 1007;
inline constexpr int kCmdShowThumbnails = 32773;
inline constexpr uint32_t kOpenListMessage = 11424;
inline constexpr int kDialogMinWidth = 116, kDialogMinHeight = 152;

class PageListDialog : public plat::ui::FormWindow {
 public:
  explicit PageListDialog(QWidget* owner);
  ~PageListDialog() override;

  bool create(HWND owner, const std::string& service, const RECT& rect, bool child);
  HWND handle() const { return self_; }
  PageListWindow* list() const { return list_; }
  const RECT& windowRect() const { return rect_; }
  void moveTo(const RECT& rect);
  void updateState();

 protected:
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  int64_t proc(uint32_t message, uint64_t wParam, int64_t lParam);
  void setWindowRect(const RECT& rect);
  void closeByUser();

  HWND owner_ = 0, self_ = 0;
  PageListWindow* list_ = nullptr;
  QPushButton *thumb_ = nullptr, *grid_ = nullptr, *column_ = nullptr;
  QToolButton* switch_ = nullptr;
  RECT rect_{};
  std::string service_;
  bool child_ = false;
};

// The library's one open dialog (null for none) and the rectangle kept for
// the next one.
PageListDialog* currentDialog();
void setCurrentDialog(PageListDialog* dialog);

}  // namespace zel::pagewnd
