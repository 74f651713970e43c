// Every dialog of the catalog shown at the desktop's font and at a font a
// quarter larger: each control's text whole, no control outside the
// dialog or over another, the dialog within a 1024 x 768 screen.  The
// dialogs at the desktop's font are kept as screenshots.
#include <plat/ui/dialog.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <testkit/artefacts.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QTimer>

#include <iostream>

#include <gtest/gtest.h>

#include "catalog.h"

namespace {

struct Case {
  const suite::CatalogEntry* entry;
  double scale;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.entry->name << " at " << c.scale << " x the font"; }

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const suite::CatalogEntry& e : suite::catalog()) {
    all.push_back({&e, 1.0});
    all.push_back({&e, 1.25});
  }
  return all;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (char c : info.param.entry->name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name + (info.param.scale > 1.0 ? "_larger_font" : "");
}

class DialogFit : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    testkit::qtApp();
    // A box a dialog raises while it opens (a missing database, say) is
    // answered with Cancel and noted; the dialog is checked all the same.
    plat::ui::script::setFailureHandler([](const std::string& what) { std::cout << "  (noted) " << what << "\n"; });
    desktopFont() = QApplication::font();
  }
  static QFont& desktopFont() {
    static QFont font;
    return font;
  }
  void TearDown() override { QApplication::setFont(desktopFont()); }

  testkit::TempRoot root_;
};

// The fit of a shown dialog, with its screenshot at the desktop's font.
void checkFit(const Case& c, QWidget& dialog) {
  QApplication::processEvents();
  const std::vector<std::string> faults = plat::ui::dialogFitFaults(dialog);
  if (c.scale == 1.0) testkit::keepScreenshot("dialogs/" + caseName({c, 0}), dialog);
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << c.entry->name << " (" << dialog.width() << "x" << dialog.height() << "):" << all;
}

TEST_P(DialogFit, ControlsFitTheirTextsAndEachOther) {
  const Case& c = GetParam();
  QFont font = desktopFont();
  font.setPointSizeF(font.pointSizeF() * c.scale);
  QApplication::setFont(font);

  if (c.entry->open) {
    // Checked from inside the modal loop, then cancelled.
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || seen) return;
      seen = true;
      checkFit(c, *dialog);
      dialog->reject();
    });
    poll.start(10);
    c.entry->open();
    EXPECT_TRUE(seen) << c.entry->name << " did not open";
    return;
  }
  std::unique_ptr<QWidget> dialog = c.entry->make();
  ASSERT_TRUE(dialog);
  // The program's dialogs initialise before they show, as DoModal runs them.
  if (auto* d = dynamic_cast<plat::ui::Dialog*>(dialog.get())) d->Create();
  else dialog->show();
  checkFit(c, *dialog);
  dialog->close();
}

INSTANTIATE_TEST_SUITE_P(Suite, DialogFit, testing::ValuesIn(cases()), caseName);

}  // namespace
