/*
 * Runs a fixed-size top-level window whose client area the program paints through a device
 * context. The inner client widget sends its paint events back to the window, which lets the
 * program draw on a memory surface and copies that to the screen. Closing, minimizing and
 * activation are passed to callbacks, and plain Enter and Escape become the commands IDOK and
 * IDCANCEL.
 */
#include <plat/gfx/dc.h>
#include <plat/gfx/surface.h>
#include <plat/ui/form_window.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

namespace plat::ui {

class FormWindow::Client : public QWidget {
 public:
  explicit Client(FormWindow* window) : QWidget(window), window_(window) {}

 protected:
  void paintEvent(QPaintEvent*) override { window_->paintClient(this); }

 private:
  FormWindow* window_;
};

FormWindow::FormWindow(QWidget* owner) : QWidget(owner, Qt::Window), DialogForm(new Client(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(client());
}

// Runs before the members are destroyed, so the handle is detached while they still exist.
FormWindow::~FormWindow() { detachWindowHandle(this); }

message::HWND FormWindow::attach(std::string_view className, message::WindowProc proc) {
  return attachWindowHandle(this, className, std::move(proc));
}

message::HWND FormWindow::handle() const { return handleOf(this); }

QMenuBar* FormWindow::menuBar() {
  if (!menuBar_) {
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    layout()->setMenuBar(menuBar_);
  }
  return menuBar_;
}

// The menu's height is read here and not followed later, so call this after the menu bar is
// filled: a 400 by 300 client under a 22 pixel menu makes a 400 by 322 window.
void FormWindow::setClientSize(int width, int height) {
  client()->setFixedSize(width, height);
  // A window wider than its client (widened for its title) shows the
  // client, with what it paints, in its middle.
  layout()->setAlignment(client(), Qt::AlignHCenter);
  const int menu = menuBar_ ? menuBar_->sizeHint().height() : 0;
  setFixedSize(width, height + menu);
}

void FormWindow::paintClient(QWidget* c) {
  if (!paint_) return;
  gfx::Surface s = gfx::Surface::create(c->width(), c->height(), gfx::PixelFormat::Bgr24);
  if (!s) return;
  const QColor face = palette().color(QPalette::Window);
  s.fill({uint8_t(face.red()), uint8_t(face.green()), uint8_t(face.blue())});
  {
    // The inner scope ends the device context before the surface is read as an image.
    gfx::DeviceContext dc(s);
    paint_(dc);
  }
  QPainter p(c);
  p.drawImage(0, 0, memoryImage(s));
}

// Since the event is ignored, close() returns false and the window stays until the program hides
// or deletes it.
void FormWindow::closeEvent(QCloseEvent* e) {
  // The window is the program's to end: WM_CLOSE is only reported.
  e->ignore();
  if (close_) close_();
}

void FormWindow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange && isMinimized() && minimized_) minimized_();
  if (e->type() == QEvent::ActivationChange && activate_) activate_(isActiveWindow());
  QWidget::changeEvent(e);
}

void FormWindow::keyPressEvent(QKeyEvent* e) {
  // The keypad's Enter carries KeypadModifier, so that one is let through; Shift+Enter and the
  // like go to the base class.
  if (e->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(e);
  if (e->key() == Qt::Key_Escape) return command(IDCANCEL);
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return command(IDOK);
  QWidget::keyPressEvent(e);
}

}  // namespace plat::ui
