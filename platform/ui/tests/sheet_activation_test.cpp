// Page activation of property sheets, a sheet of its own controls beside
// its tabs, and the computers of the network neighbourhood.
#include <gtest/gtest.h>
#include <plat/process.h>
#include <plat/ui/computer_browser.h>
#include <plat/ui/page_activation.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <QPushButton>
#include <QTabWidget>

#include <string>
#include <vector>

namespace {

// Records what it hears; refuses to be left while `keep` is set.
class TracingPage : public plat::ui::ActivePropertyPage {
 public:
  // The pages share the test's log by reference, which puts their entries in one common order. The
  // log has to outlive the calls the pages get.
  TracingPage(QString title, std::vector<std::string>& log) : ActivePropertyPage(title), log_(log) {}
  void onSetActive() override { log_.push_back("enter " + windowTitle().toStdString()); }
  // The attempt is logged before the answer is given, so a refused leave shows up in the log just
  // like a granted one.
  bool onKillActive() override {
    log_.push_back("leave " + windowTitle().toStdString());
    return !keep;
  }
  bool keep = false;

 protected:
  void onInitDialog() override { log_.push_back("init " + windowTitle().toStdString()); }

 private:
  std::vector<std::string>& log_;
};

TEST(PageActivation, PagesHearEnteringAndLeavingAndMayRefuse) {
  testkit::qtApp();
  std::vector<std::string> log;
  auto* a = new TracingPage("A", log);
  auto* b = new TracingPage("B", log);
  // The sheet doesn't delete the page here; the callback does so on Release. deleteLater puts the
  // deletion off until control is back in the event loop, so the page still exists while the
  // notice is being handled.
  auto release = [](plat::ui::PageNotice n, plat::ui::PropertyPage* p) {
    if (n == plat::ui::PageNotice::Release) p->deleteLater();
    return 1;
  };
  plat::ui::PropertySheet sheet("Sheet");
  sheet.addPage(plat::ui::createPropertySheetPage(a, release));
  sheet.addPage(plat::ui::createPropertySheetPage(b, release));
  // Tracking starts before the sheet is shown, and the first page's "enter A" is in the log.
  plat::ui::trackPageActivation(sheet);
  sheet.show();
  sheet.setCurrentPage(1);
  a->keep = true;  // not a's turn: b is left
  b->keep = true;
  sheet.setCurrentPage(0);
  // The refusal holds for the tab control too: it still stands on B's tab, so tab and page agree.
  EXPECT_EQ(sheet.findChild<QTabWidget*>()->currentIndex(), 1);
  b->keep = false;
  sheet.setCurrentPage(0);
  // B is initialised when it is first turned to, and before A is asked to leave. "leave B" appears
  // twice, once refused and once granted. A's return brings "enter A" but no second "init A".
  EXPECT_EQ(log, (std::vector<std::string>{"init A", "enter A", "init B", "leave A", "enter B", "leave B", "leave B",
                                           "enter A"}));
}

// A modeless sheet that places controls of its own beside its tabs.
class OwnSheet : public plat::ui::PropertySheet, public plat::ui::DialogForm {
 public:
  // DialogForm is handed this sheet as its widget. Bases are built in the order they are declared,
  // so PropertySheet must stay first or the form would receive a widget not yet constructed.
  OwnSheet() : PropertySheet("Own", nullptr, plat::ui::SheetButtons::None), DialogForm(this) {
    addItem({plat::ui::Ctl::PushButton, 100, "&Go"});
    onClicked(100, [this] { ++clicks; });
  }
  int clicks = 0;
};

TEST(PageActivation, ASheetWithoutTheStandardButtonsIsAFormOfItsOwnControls) {
  testkit::qtApp();
  std::vector<std::string> log;
  int released = 0;
  OwnSheet sheet;
  // This callback deletes the page at once instead of with deleteLater, and counts the notices so
  // that a page released twice would show.
  sheet.addPage(plat::ui::createPropertySheetPage(new TracingPage("A", log), [&](plat::ui::PageNotice n, auto* p) {
    if (n == plat::ui::PageNotice::Release) {
      ++released;
      delete p;
    }
    return 1;
  }));
  EXPECT_EQ(sheet.okButton(), nullptr);
  EXPECT_EQ(sheet.applyButton(), nullptr);
  // The one push button found is the form's own "&Go", so no standard button exists, not even a
  // hidden one.
  EXPECT_EQ(sheet.findChildren<QPushButton*>().size(), 1);
  EXPECT_EQ(sheet.apply(), true);  // no Apply button to follow
  // The geometry is set before the sheet is resized and shown, since those are the moments when a
  // layout would move the tabs.
  sheet.tabControl()->setGeometry(7, 7, 200, 120);
  sheet.GetDlgItem(100)->setGeometry(220, 7, 60, 20);
  sheet.resize(300, 200);
  sheet.show();
  EXPECT_EQ(sheet.tabControl()->geometry(), QRect(7, 7, 200, 120));  // nothing laid out over it
  EXPECT_EQ(sheet.currentPage(), 0);
  // The driver looks the sheet up by its window title, so the sheet has to be shown first.
  plat::ui::script::DialogDriver d = plat::ui::script::findDialog("Own");
  ASSERT_TRUE(d.isOpen());
  d.click(100);
  EXPECT_EQ(sheet.clicks, 1);
  sheet.releasePages();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(sheet.pageCount(), 0);
}

// The file covers a comment line, a trailing comment, an alias, a repeated name and an empty line.
TEST(ComputerBrowser, ThisComputerFirstThenTheHostsFileOnce) {
  testkit::TempRoot root;
  const std::string hosts = root.at("hosts");
  ASSERT_TRUE(testkit::writeFile(hosts, "# comment line\n127.0.0.1 localhost\n10.0.0.5 gwserver gwserver.lan  # db\n"
                                        "10.0.0.6 localhost\n\n"));
  const std::vector<std::string> names = plat::ui::neighbourhoodComputers(hosts);
  // Normally there are four names. If this computer is itself called by one of the three in the
  // file, that name is not listed again and three remain.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], plat::process::computerName());
  const std::vector<std::string> rest(names.begin() + 1, names.end());
  std::vector<std::string> expected;
  for (const char* n : {"localhost", "gwserver", "gwserver.lan"})
    if (n != names[0]) expected.push_back(n);
  EXPECT_EQ(rest, expected);

  plat::ui::script::Script script;
  // The scripted choice is set up before the call it is meant for. It names an entry that isn't in
  // the list, and the call then gives no computer.
  script.listItem("no such computer");
  EXPECT_EQ(plat::ui::browseForComputer(nullptr, "Pick", ""), std::nullopt);
}

}  // namespace
