#pragma once
// A plain window of the program's own class, laid out in pixels, for
// programs that build their windows from tables of their own instead of
// dialog templates: the dialog form's controls placed where the program
// says (placeItem), an optional menu bar above the client area, a window
// handle of the class so that messages sent or posted to it reach the
// window's procedure on its thread, painting of its own through a device
// context of <plat/gfx/dc.h>, and WM_CLOSE, minimising and activation as
// handlers.  Escape is IDCANCEL clicked, Enter IDOK, as dialog navigation
// makes them.
#include <plat/export.h>
#include <plat/message.h>
#include <plat/ui/dialog_form.h>

#include <QWidget>

#include <functional>
#include <string_view>

class QMenuBar;

namespace plat::gfx {
class DeviceContext;
}

namespace plat::ui {

class PLAT_EXPORT FormWindow : public QWidget, public DialogForm {
 public:
  // A top-level window, owned by `owner` when given (it stays above it and
  // goes with it).
  explicit FormWindow(QWidget* owner = nullptr);
  ~FormWindow() override;

  // The window's handle, made with the class name and procedure on the
  // first call; messages to it run `proc` on this window's thread.
  message::HWND attach(std::string_view className, message::WindowProc proc);
  message::HWND handle() const;

  // The menu bar above the client area, made on the first call.
  QMenuBar* menuBar();
  // The client area (the controls' parent) in pixels, below the menu bar.
  void setClientSize(int width, int height);
  QWidget* client() const { return formWidget(); }

  // Paints the client area under the controls: the context draws on a
  // surface of the client's size, filled with the window's face colour.
  void onPaint(std::function<void(gfx::DeviceContext& dc)> paint) { paint_ = std::move(paint); }
  // WM_CLOSE (the close box): the window stays unless the handler ends it.
  void onClose(std::function<void()> handler) { close_ = std::move(handler); }
  void onMinimized(std::function<void()> handler) { minimized_ = std::move(handler); }
  // WM_ACTIVATE: true when the window became the active one.
  void onActivate(std::function<void(bool active)> handler) { activate_ = std::move(handler); }

  // WM_COMMAND as a control (or a key) reports it.
  void command(int id, int code = bn::Clicked) { SendCommand(id, code); }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  class Client;
  friend class Client;
  void paintClient(QWidget* client);

  QMenuBar* menuBar_ = nullptr;
  std::function<void(gfx::DeviceContext&)> paint_;
  std::function<void()> close_, minimized_;
  std::function<void(bool)> activate_;
};

}  // namespace plat::ui
