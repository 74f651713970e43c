// Every dialog of the catalog shown at the desktop's font and at a font a
// quarter larger: each control's text whole, no control outside the
// dialog or over another, every control reached by the keyboard, the
// dialog within an 800 x 600 screen.  The dialogs at the desktop's font
// are kept as screenshots.
#include <plat/ui/dialog.h>
#include <plat/ui/screen.h>
#include <plat/ui/script.h>
#include <testkit/own_process.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <QDialog>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include <gtest/gtest.h>

#include "catalog.h"
#include "fit_check.h"
#include "modal_walk.h"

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
  return suite::plainName(info.param.entry->name) + (info.param.scale > 1.0 ? "_larger_font" : "");
}

// Set in the process that runs the catalogue on the smallest screen.
constexpr const char* kOnTheSmallestScreen = "NORVALENT_DIALOG_FIT_SMALL_SCREEN";

// The windows that keep to their screen keep to the one the check measures
// them against, the smallest (the offscreen platform's own screen is
// higher, and a test run before may have started the application on it):
// the catalogue runs in a process of its own on that screen, started once
// for the tests of it this run chose, and each test here takes its result
// from that process's output.
class DialogFit : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv(kOnTheSmallestScreen)) {
      testkit::qtApp();
      // A box a dialog raises while it opens (a missing database, say) is
      // answered with Cancel and noted; the dialog is checked all the same.
      plat::ui::script::setFailureHandler([](const std::string& what) { std::cout << "  (noted) " << what << "\n"; });
      return;
    }
    std::string chosen;
    const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
    for (int i = 0; i < suite->total_test_count(); ++i)
      if (const testing::TestInfo* t = suite->GetTestInfo(i); t->should_run())
        chosen += (chosen.empty() ? "" : ":") + std::string(t->test_suite_name()) + "." + t->name();
    const testkit::TempFolder folder;
    const plat::ui::ScreenSize s = plat::ui::kSmallestScreen;
    const char* was = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = was ? was : "";
    ::setenv("QT_QPA_PLATFORM", testkit::offscreenPlatformOnScreen(folder.at("screen.json"), s.width, s.height).c_str(),
             1);
    ::setenv(kOnTheSmallestScreen, "1", 1);
    run_ = testkit::runTool({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + chosen});
    ::unsetenv(kOnTheSmallestScreen);
    if (was) ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    else ::unsetenv("QT_QPA_PLATFORM");
  }

  void SetUp() override {
    if (!std::getenv(kOnTheSmallestScreen)) return;
    root_.emplace();
    const plat::ui::ScreenSize screen = plat::ui::primaryScreenSize();
    ASSERT_EQ(QSize(screen.width, screen.height),
              QSize(plat::ui::kSmallestScreen.width, plat::ui::kSmallestScreen.height));
  }

  // Whether the test runs here; else it passes as it did in the process on
  // the smallest screen, whose output for it a failure shows.
  bool here() const {
    if (std::getenv(kOnTheSmallestScreen)) return true;
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(t->test_suite_name()) + "." + t->name();
    const size_t begin = run_.out.find("[ RUN      ] " + name + "\n");
    if (begin == std::string::npos) {
      ADD_FAILURE() << name << " did not run on the smallest screen:\n" << run_.out << run_.err;
      return false;
    }
    const size_t end = std::min(run_.out.find("[ RUN      ] ", begin + 1), run_.out.find("\n[----------]", begin));
    const std::string own = run_.out.substr(begin, end == std::string::npos ? end : end - begin);
    if (own.find("[       OK ] " + name + " (") == std::string::npos)
      ADD_FAILURE() << "on the smallest screen:\n" << own;
    return false;
  }

  inline static testkit::ToolRun run_;
  std::optional<testkit::TempRoot> root_;
};

TEST_P(DialogFit, ControlsFitTheirTextsAndEachOther) {
  if (!here()) return;
  const Case& c = GetParam();
  const suite::ScaledFont font(c.scale);
  const std::string& name = c.entry->name;

  if (c.entry->walk) {
    int states = 0;
    c.entry->walk([&](const std::string& state, QWidget& window) {
      // The window as it opened: its first state.
      suite::checkFit(state.empty() ? name : name + "/" + state, c.scale, window, states++ == 0);
    });
    EXPECT_GT(states, 0) << name << " was never shown";
    return;
  }
  if (c.entry->open) {
    // Checked from inside the modal loop, then cancelled.
    SCOPED_TRACE(name);
    suite::walkModal(
        c.entry->open, [&](const std::string&, QWidget& dialog) { suite::checkFit(name, c.scale, dialog, true); },
        [](QDialog& dialog, const suite::Check& check) { check("", dialog); });
    return;
  }
  std::unique_ptr<QWidget> dialog = c.entry->make();
  ASSERT_TRUE(dialog);
  // The program's dialogs initialise before they show, as DoModal runs them.
  if (auto* d = dynamic_cast<plat::ui::Dialog*>(dialog.get())) d->Create();
  else dialog->show();
  suite::checkFit(name, c.scale, *dialog, true);
  dialog->close();
}

INSTANTIATE_TEST_SUITE_P(Suite, DialogFit, testing::ValuesIn(cases()), caseName);

// Each of the most used dialogs is checked under its name: a dialog of the
// catalog (or one of its states), or a page of the setting tools' windows.
TEST(MostUsedDialogs, AreCheckedUnderTheirNames) {
  EXPECT_EQ(suite::mostUsed().size(), 20u);
  for (const std::string& name : suite::mostUsed()) {
    bool found = name.starts_with("Prefs/") || name.starts_with("Dialbook/") || name.starts_with("Sentinel/");
    for (const suite::CatalogEntry& e : suite::catalog())
      found = found || name == e.name || (!e.make && name.starts_with(e.name + "/"));
    EXPECT_TRUE(found) << name << " is no dialog of the catalog";
  }
}

// Every window, at either font, fits the smallest screen with its frame;
// a window larger on purpose only by the room it was let have.
TEST(ScreenFit, AWindowLargerThanTheSmallestScreenIsAFault) {
  const std::string designer = "Coverlet/Designer window";
  const struct {
    std::string name;
    QSize framed;
    bool fault;
  } cases[] = {
      {"", {800, 600}, false},       {"", {640, 480}, false},
      {"", {801, 600}, true},        {"", {800, 601}, true},
      {"", {941, 740}, true},        {"Paperdesk/Document properties", {656, 602}, true},
      {designer, {656, 602}, false}, {designer + "/Larger", {800, 602}, false},
      {designer, {656, 603}, true},  {designer, {801, 580}, true},
      {designer, {1000, 900}, true}, {"Coverlet/Designer windows", {656, 602}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!suite::screenFault(c.framed, c.name).empty(), c.fault)
        << c.name << " " << c.framed.width() << "x" << c.framed.height();
}

}  // namespace
