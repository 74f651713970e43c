#include "fit_check.h"

#include <plat/ui/dialog_form.h>
#include <plat/ui/screen.h>

#include <plat/ui/testing.h>
#include <testkit/artefacts.h>
#include <testkit/program_folder.h>
#include <testkit/tools.h>

#include <QApplication>
#include <QDialog>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "catalog.h"

namespace suite {

namespace {

// A fault a dialog has on purpose: the control or letter the fault starts
// with, in the dialog or any of its states.
struct OnPurpose {
  const char* dialog;
  const char* start;  // as the check names it: a control, "Alt+C"
  const char* why;
};

template <size_t N>
bool onPurpose(const OnPurpose (&table)[N], const std::string& dialog, const std::string& fault) {
  return std::any_of(std::begin(table), std::end(table), [&](const OnPurpose& o) {
    const std::string d = o.dialog, start = std::string(o.start) + ' ';
    return (dialog == d || dialog.starts_with(d + '/')) && fault.starts_with(start);
  });
}

// Controls that say nothing on purpose: the dialog draws them so, and a
// text would be one it does not have.
constexpr OnPurpose kUntitled[] = {
    {"Prefs", "QGroupBox#1018", "the page area: the page built in it and the tree's entry name it"},
    {"Habitat/Environment Settings", "QGroupBox#511", "a tab page's frame: its tab names it"},
    {"Habitat/Environment Settings", "QGroupBox#512", "a tab page's frame: its tab names it"},
    {"ZelMain/Monochrome", "QGroupBox#2090", "frames a method, which its option button names"},
    {"ZelMain/Monochrome", "QGroupBox#2091", "frames a method, which its option button names"},
    {"Paperdesk/Document properties", "QGroupBox#1060", "frames the document's fields, each with its label"},
    {"Adjunct/Sending place", "QGroupBox#7035", "frames the detail group below the sending place"},
    {"Logbook/Login", "QGroupBox#100", "frames the two options, each with its label"},
    {"Dispatcher/Recipient", "QGroupBox", "frames the three fields, each with its label"},
    {"Dispatcher/Send panel", "QGroupBox#directEntryFrame", "the direct entry's page: its tab names it"},
    {"Dispatcher/Send panel", "QGroupBox#recipientFrame", "frames the recipient list under its count"},
    {"Dispatcher/Send panel", "QGroupBox#messageFrame", "frames the subject and comment, each with its label"},
    {"Coverlet/Line style", "QRadioButton#1111", "each line style's option is shown by its sample line"},
    {"Coverlet/Line style", "QRadioButton#1112", "each line style's option is shown by its sample line"},
    {"Coverlet/Line style", "QRadioButton#1113", "each line style's option is shown by its sample line"},
    {"Coverlet/Line style", "QRadioButton#1114", "each line style's option is shown by its sample line"},
    {"Coverlet/Line style", "QRadioButton#1115", "each line style's option is shown by its sample line"},
    {"Coverlet/Line style", "QRadioButton#1150", "each outline's option is shown by its sample shape"},
    {"Coverlet/Line style", "QRadioButton#1151", "each outline's option is shown by its sample shape"},
    {"Coverlet/Line style", "QRadioButton#1152", "each outline's option is shown by its sample shape"},
};

// Letters two controls share on purpose: the texts the dialog reads from
// its configuration file as they stand.
constexpr OnPurpose kSharedLetters[] = {
    {"Adjunct/Sending place", "Alt+C", "its configuration's \"&Compression\" and \"&Cancel\""},
    {"Adjunct/Sending place", "Alt+D", "its configuration's \"Up&date\" and \"Close  &detail\""},
};

// Windows that open past the smallest screen on purpose, by no more than
// the framed size given (width, height), and why.
struct LargerOnPurpose {
  const char* dialog;
  int width;
  int height;
  const char* why;
};
constexpr LargerOnPurpose kLargerThanTheScreen[] = {
    {"Coverlet/Designer window", 800, 602,
     "its placement is the outer rectangle, 8640 twips high with its frame, which "
     "the frame keeps to once a window manager has framed it: the client area "
     "here is that rectangle less a bare border, a title bar's room less on a "
     "real one (framed at 656x576 on an 800x600 screen); the check measures "
     "602: that client area, 572, under the title bar's room it adds"},
};

// Dialogs that open on their row of tabs on purpose: the annotation
// properties, whose first page holds font choices rather than a text.
bool opensOnTabsOnPurpose(const std::string& dialog, const QWidget* focused) {
  return dialog.starts_with("ZelMain/Annotation/") && qobject_cast<const QTabBar*>(focused);
}

}  // namespace

ScaledFont::ScaledFont(double scale) : desktop_(QApplication::font()) {
  QFont font = desktop_;
  font.setPointSizeF(font.pointSizeF() * scale);
  QApplication::setFont(font);
}

ScaledFont::~ScaledFont() { QApplication::setFont(desktop_); }

std::string plainName(const std::string& name) {
  std::string plain;
  for (char c : name) plain += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return plain;
}

std::string installSuite(std::string root) {
  if (root.empty() && std::getenv("NORVALENT_ROOT")) root = std::getenv("NORVALENT_ROOT");
  if (root.empty()) {
    ADD_FAILURE() << "no suite root";
    return "";
  }
  const testkit::ToolRun run = testkit::runTool({testkit::buildProgramFolder() + "/SuiteSetup", "--root", root});
  if (run.exitCode != 0) {
    ADD_FAILURE() << "SuiteSetup: " << run.out << run.err;
    return "";
  }
  return root + "/c/Norvalent/Program";
}

std::string screenFault(QSize framed, const std::string& name) {
  const plat::ui::ScreenSize smallest = plat::ui::kSmallestScreen;
  if (framed.width() <= smallest.width && framed.height() <= smallest.height) return "";
  for (const LargerOnPurpose& o : kLargerThanTheScreen)
    if ((name == o.dialog || name.starts_with(std::string(o.dialog) + '/')) && framed.width() <= o.width &&
        framed.height() <= o.height)
      return "";
  return "the window is " + std::to_string(framed.width()) + "x" + std::to_string(framed.height()) +
         " with its frame, more than an " + std::to_string(smallest.width) + "x" + std::to_string(smallest.height) +
         " screen";
}

void checkFit(const std::string& name, double scale, QWidget& dialog, bool checkFocus) {
  QApplication::processEvents();
  std::vector<std::string> faults = plat::ui::dialogFitFaults(dialog);
  for (std::string& f : plat::ui::controlsWithoutText(dialog))
    if (!onPurpose(kUntitled, name, f)) faults.push_back(std::move(f));
  for (std::string& f : plat::ui::mnemonicClashes(dialog))
    if (!onPurpose(kSharedLetters, name, f)) faults.push_back(std::move(f));
  for (std::string& f : plat::ui::keyboardUnreachable(dialog)) faults.push_back(std::move(f));
  // The smallest screen the suite runs on holds every window whole, its
  // title bar too: a frame with no title bar (the offscreen platform draws
  // a bare border) is given a title bar's room above the window.
  const QSize frame = dialog.frameGeometry().size() - dialog.size();
  const QSize framed = dialog.size() + QSize(frame.width(), std::max(frame.height(), plat::ui::kTitleBarRoom));
  if (dialog.isWindow())
    if (std::string f = screenFault(framed, name); !f.empty()) faults.push_back(std::move(f));
  const std::string picture = plainName(name) + (scale > 1.0 ? "_larger_font" : "");
  testkit::keepScreenshot("dialogs/" + picture, dialog);
  const std::vector<std::string>& most = mostUsed();
  if (std::find(most.begin(), most.end(), name) != most.end())
    testkit::keepScreenshot("dialogs/most_used/" + picture, dialog);
  // A dialog with a field to type into opens with the focus in one (a
  // program's main window keeps its own choice).
  QWidget* first = checkFocus && qobject_cast<QDialog*>(&dialog) ? plat::ui::firstTextField(dialog) : nullptr;
  if (first && !plat::ui::typingFieldHasFocus(dialog) && !opensOnTabsOnPurpose(name, dialog.focusWidget())) {
    const QWidget* focused = dialog.focusWidget();
    faults.push_back("no text field has the focus (the first is " + first->objectName().toStdString() + " " +
                     first->metaObject()->className() + "; the focus is on " +
                     (focused
                          ? std::string(focused->metaObject()->className()) + " " + focused->objectName().toStdString()
                          : std::string("nothing")) +
                     ")");
  }
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << name << " at " << scale << " x the font (" << dialog.width() << "x" << dialog.height()
                              << "):" << all;
}

}  // namespace suite
