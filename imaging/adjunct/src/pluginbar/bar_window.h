#pragma once
// The plug-in bar window: a row of large buttons (dust box, print, one per
// visible sending place) that scrolls when it is narrower than its content,
// tracks the pointer and tells its owner what happens on it.
#include <QWidget>

#include <cstdint>
#include <mutex>
#include <string>

#include <adjunct/pluginbar/bar_state.h>

class QTimer;

namespace adjunct::pluginbar {

struct BarRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  // Strict: a point on an edge is outside.
  bool strictlyHolds(int32_t x, int32_t y) const { return x > left && x < right && y > top && y < bottom; }
};

struct BarButton {
  BarRect rect;       // in band coordinates
  uint8_t state = 0;  // 0 flat, 1 raised, 2 sunken
};

struct ScrollButton {
  BarRect rect;  // in client coordinates
  bool shown = false;
  uint8_t state = 0;
};

class PluginBarWindow : public QWidget {
 public:
  PluginBarWindow(QWidget* parent, const std::string& configPath);
  ~PluginBarWindow() override;

  HWND handle() const { return hwnd_; }
  // Lays the buttons out from the table (`creating`: print states reset).
  void layOut(bool creating);
  void setDustBoxFull(uint8_t status);
  void setPrintStatus(uint8_t status);
  void repaintApplication(uint32_t slot);

  const BarButton& dustBox() const { return dust_; }
  const BarButton& printButton() const { return print_; }
  const ScrollButton& leftScroll() const { return left_; }
  const ScrollButton& rightScroll() const { return right_; }
  const BarRect& band() const { return band_; }
  int32_t offset() const { return offset_; }
  int32_t viewRight() const { return viewRight_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  int64_t onMessage(uint32_t message, uint64_t wParam, int64_t lParam);
  void measure(const std::string& caption, BarRect& rect, int32_t left) const;
  void applySize();
  void scrollLeft();
  void scrollRight();
  void onTick();
  QPoint cursorPoint() const;
  bool inBar(QPoint p) const;
  bool hitsButton(const BarRect& r, QPoint p) const;
  void notify(uint32_t code, uint64_t n = 0);
  void pointer(QPoint p, bool pressed);
  void press(QPoint p);
  void release(QPoint p);
  void outOfBar();
  void clearButtons();

  HWND hwnd_ = 0;
  std::string dustCaption_;
  std::string printCaption_;
  BarButton dust_;
  BarButton print_;
  ScrollButton left_;
  ScrollButton right_;
  BarRect band_;
  int32_t offset_ = 0;
  int32_t viewRight_ = 0;
  bool capture_ = false;
  QTimer* timer_ = nullptr;
};

// The bar of this process, or null (on the bar's thread).
PluginBarWindow* barWindow();
// Other threads look at the bar under this lock, which the window's
// creation and end take too.
std::mutex& barWindowLock();
PluginBarWindow* barWindowLocked();

}  // namespace adjunct::pluginbar
