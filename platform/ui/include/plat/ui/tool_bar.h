#pragma once
// A tool bar of numbered command buttons from a button table, in the
// shape of Win32's: pictures by their standard icon names from the icon
// themes (<plat/ui/theme_icons.h>), else cut from one image strip, separators, check
// buttons, tool tips (the button's own text, else the frame gives the
// command's menu text).  A click sends the command to the frame
// (<plat/ui/frame.h>), whose update handlers set the buttons' states.
// The themes are searched for the pictures when the bar is first measured
// or shown, so a bar that stays hidden costs no search.  The pictures are
// drawn by the GUI thread only: the toolkit's icon engines and its pixmap
// cache are not shared between threads.
#include <plat/export.h>

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QToolBar>

#include <string>
#include <vector>

namespace plat::ui {

struct ToolButton {
  int command = 0;  // 0: a separator
  int image = -1;   // the picture's index in the strip; -1 for none
  bool check = false;  // TBSTYLE_CHECK: pressed and released by clicks
  std::string tip = {};  // empty: the command's menu text
  // The picture's standard icon name; the strip's picture where no theme has it.
  const char* icon = nullptr;
};

class PLAT_EXPORT ToolBar : public QToolBar {
 public:
  // `strip` holds the pictures side by side, each `button` wide and high.
  ToolBar(const std::vector<ToolButton>& buttons, const QImage& strip, QSize button, QWidget* parent = nullptr);

  // TB_BUTTONCOUNT (separators included) and the command at an index (0 for a separator).
  int buttonCount() const;
  int commandAt(int index) const;
  // The button's action (its state is the button's), null for none.
  QAction* buttonAction(int command) const;
  // The button's rectangle in the bar; empty for none.
  QRect buttonRect(int command) const;
  // TB_DELETEBUTTON; false for none.
  bool deleteButton(int command);
  bool isButtonEnabled(int command) const;
  bool isButtonChecked(int command) const;
  std::string buttonTip(int command) const;
  // An empty tip gives the button back the one the frame takes from the menu.
  void setButtonTip(int command, const std::string& tip);
  // Whether the tip was given by the table or set, rather than taken from the menu.
  bool hasOwnTip(int command) const;
  // Gives the buttons their pictures now, when the bar has not been measured
  // or shown yet.
  void takePictures() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* e) override;

 private:
  struct Picture {
    QPointer<QAction> action;
    const char* icon;
    QImage strip;  // the picture where no theme has the icon
  };
  mutable std::vector<Picture> pictures_;
};

// The strip cut into pictures of `button` size, left to right.
PLAT_EXPORT std::vector<QImage> cutImageStrip(const QImage& strip, QSize button);

}  // namespace plat::ui
