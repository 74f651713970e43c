#pragma once
// A small program's dialog and window, built only on the platform layer:
// the dialog asks for a recipient, a file and a font, and confirms with a
// message box; the window shows a page drawn with them, a tray icon with
// its menu, and a timer's count.
#include <plat/gfx.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/timers.h>
#include <plat/ui/tray.h>

#include <QDialog>
#include <QMainWindow>

class QLabel;
class QLineEdit;
class QPushButton;

class ExampleDialog : public QDialog {
 public:
  explicit ExampleDialog(QWidget* parent = nullptr);
  std::string recipient() const;
  const std::string& file() const { return file_; }
  const plat::ui::FontChoice& font() const { return font_; }

 private:
  void browse();
  void pickFont();
  void confirm();

  QLineEdit* name_;
  QLabel* fileLabel_;
  std::string file_;
  plat::ui::FontChoice font_;
};

class ExampleWindow : public QMainWindow {
 public:
  enum Command { Open = 1, Exit = 2 };
  ExampleWindow();
  plat::ui::TrayIcon& tray() { return tray_; }
  const plat::gfx::Surface& page() const { return page_; }
  int ticks() const { return ticks_; }

 private:
  void openDialog();
  void drawPage(const std::string& recipient, const plat::ui::FontChoice& font);

  plat::gfx::Surface page_;
  plat::ui::SurfaceView* view_;
  QLabel* status_;
  plat::ui::TrayIcon tray_;
  plat::ui::Timers timers_;
  int ticks_ = 0;
};
