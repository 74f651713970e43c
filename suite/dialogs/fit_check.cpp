#include "fit_check.h"

#include <plat/ui/dialog_form.h>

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

// Windows that at a quarter larger font are still larger than the smallest
// screen, and by how much (at the desktop's font they fit): not yet fitted.
// Each is named whole: a window with pages or tabs by each page's name
// after its own, so a separate window of the same program is checked.  A
// window not named here, one that grows past its size here, or one named
// here that now fits, fails.
struct TooLarge {
  const char* dialog;
  int width, height;               // with its frame, at the larger font
  std::vector<const char*> pages;  // none: the window itself is named
};
const TooLarge kNotYetFitted[] = {
    {"Prefs",
     945,
     744,
     {"Clock", "Device Settings", "Fax", "Journal", "Lists", "service/Binary Receive", "service/Clock",
      "service/Device Settings", "service/Fax", "service/Journal", "service/Lists", "service/Network",
      "service/Service Settings"}},
    {"Dialbook", 999, 498, {"Addresses", "Directory", "Groups", "One-Touch Keys", "One-Touch List", "Speed Dials"}},
};

// The entry that names `dialog`, or none.
const TooLarge* notYetFitted(const std::string& dialog) {
  for (const TooLarge& t : kNotYetFitted) {
    if (t.pages.empty() && dialog == t.dialog) return &t;
    for (const char* page : t.pages)
      if (dialog == std::string(t.dialog) + '/' + page) return &t;
  }
  return nullptr;
}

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

std::string screenFault(const std::string& name, double scale, QSize framed) {
  const bool fits = framed.width() <= 800 && framed.height() <= 600;
  const TooLarge* known = scale > 1.0 ? notYetFitted(name) : nullptr;
  if (fits)
    return known ? "the window now fits an 800x600 screen at the larger font: its not-yet-fitted entry goes" : "";
  if (known && framed.width() <= known->width && framed.height() <= known->height) return "";
  return "the window is " + std::to_string(framed.width()) + "x" + std::to_string(framed.height()) +
         " with its frame, more than an 800x600 screen";
}

void checkFit(const std::string& name, double scale, QWidget& dialog, bool checkFocus) {
  QApplication::processEvents();
  std::vector<std::string> faults = plat::ui::dialogFitFaults(dialog);
  for (std::string& f : plat::ui::controlsWithoutText(dialog))
    if (!onPurpose(kUntitled, name, f)) faults.push_back(std::move(f));
  for (std::string& f : plat::ui::mnemonicClashes(dialog))
    if (!onPurpose(kSharedLetters, name, f)) faults.push_back(std::move(f));
  for (std::string& f : plat::ui::keyboardUnreachable(dialog)) faults.push_back(std::move(f));
  // The smallest screen the suite runs on holds every window whole.
  const QSize framed =
      dialog.frameGeometry().size() == dialog.size() ? dialog.size() + QSize(0, 30) : dialog.frameGeometry().size();
  if (dialog.isWindow())
    if (std::string f = screenFault(name, scale, framed); !f.empty()) faults.push_back(std::move(f));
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
