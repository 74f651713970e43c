#pragma once
// Help for tests of windows and dialogs (which run on Qt's offscreen
// platform, with input from QTest).
#include <plat/export.h>

#include <QImage>
#include <QStringList>

#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace plat::ui {

// The widget and its children rendered into an image (at one pixel per
// unit, whatever the screen's scale).
PLAT_EXPORT QImage renderWidget(QWidget& widget);

// What keeps a shown dialog from fitting, one line each: a control whose
// text (or a list's column title) is cut, a label's, check box's or option
// button's text that touches the next control on its line, a menu bar
// that hides menus, a control outside the dialog, cut by its parent or over
// another (group boxes and frames may hold others whole, a group box below
// its title and inside its frame), a push button on the dialog's edge, a
// dialog that with its title bar is larger than a 1024 x 768 screen or too narrow for its title in that bar.  The
// controls of panes and pages of any class are looked at.  Empty when it
// fits.
PLAT_EXPORT std::vector<std::string> dialogFitFaults(QWidget& dialog);

// The push buttons, check boxes, radio buttons and tool buttons of a
// shown dialog that show neither a text nor a picture, and its group boxes
// without a title, one line each; a control a label names (its buddy)
// counts as named.  Empty when every one says what it is.
PLAT_EXPORT std::vector<std::string> controlsWithoutText(QWidget& dialog);

// The letters that Alt reaches more than one shown, enabled control of the
// window by (buttons, labels with a buddy, group boxes, tabs and the menu
// bar's menus), one line each naming them.  Empty when every mnemonic is
// its control's own.
PLAT_EXPORT std::vector<std::string> mnemonicClashes(QWidget& window);

// The letters two items of the menu (a pop-up menu) share, and those of each
// menu below it, by the rule mnemonicClashes applies to the menu bar's menus.
PLAT_EXPORT std::vector<std::string> mnemonicClashes(const QMenu& menu);

// The controls of a shown window that the keyboard cannot work, one line
// each: enabled buttons, fields, lists, sliders and tab rows that Tab
// passes by, unless an Alt letter or a shortcut works the button.  The
// parts of other controls and the buttons of tool bars are left out.
// Empty when every control is reached.
PLAT_EXPORT std::vector<std::string> keyboardUnreachable(QWidget& window);

// The buttons of the window's tool bars and bars (tool buttons of its own
// too) that show no picture, one line each naming the button's command
// text or tip.  Empty when every one has a picture.
PLAT_EXPORT std::vector<std::string> barButtonsWithoutPictures(QWidget& window);

// While it lives, the icon lookups see the suite's own pictures only, as on
// a desktop without installed icon themes; the search paths and theme as
// they were come back at its end.
class PLAT_EXPORT OwnPicturesOnly {
 public:
  OwnPicturesOnly();
  ~OwnPicturesOnly();
  OwnPicturesOnly(const OwnPicturesOnly&) = delete;
  OwnPicturesOnly& operator=(const OwnPicturesOnly&) = delete;

 private:
  QStringList paths_;
  QString theme_;
};

}  // namespace plat::ui
