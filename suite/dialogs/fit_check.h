#pragma once
// The fit of one shown dialog, as every check of this folder makes it: the
// faults of plat::ui::dialogFitFaults, a control the keyboard does not
// reach and a window larger than an 800x600 screen fail the test, and the
// dialog is kept as a screenshot at each font (the most used ones a second
// time).
#include <QFont>
#include <QSize>

#include <string>

class QWidget;

namespace suite {

// The application's font made `scale` times the desktop's for the life of
// the object (the desktop's font again after it).
class ScaledFont {
 public:
  explicit ScaledFont(double scale);
  ~ScaledFont();
  ScaledFont(const ScaledFont&) = delete;
  ScaledFont& operator=(const ScaledFont&) = delete;

 private:
  QFont desktop_;
};

// A name fit for a file or a test: letters and digits, '_' for the rest.
std::string plainName(const std::string& name);

// Lays the suite out in `root` (the current suite root when empty) as its
// installer does; the installed program folder ("" after a failure, which
// fails the test).
std::string installSuite(std::string root = {});

// The fault of the window `name` of `framed` size (its frame included), ""
// for none: larger than an 800x600 screen, past what a window larger on
// purpose is allowed.
std::string screenFault(QSize framed, const std::string& name = {});

// Checks `dialog` (shown) as `name` at `scale` times the desktop's font;
// with `checkFocus` (a window as it opens) also that a window with a
// field to type into has the focus in one.
void checkFit(const std::string& name, double scale, QWidget& dialog, bool checkFocus = false);

}  // namespace suite
