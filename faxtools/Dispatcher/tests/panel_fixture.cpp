// The send panel's test fixture.
#include "panel_fixture.h"

#include "support.h"

#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <coverlet/cover_sheet.h>

#include <plat/path.h>
#include <plat/profile.h>

#include <QApplication>

#include <gtest/gtest.h>

namespace dispatcher::testing {

// The Qt application has to exist before a test makes its first widget, so it is set up here and
// not in openPanel().
void PanelFixture::SetUp() {
  SuiteRootTest::SetUp();
  testkit::qtApp();
  folder = rootPath("prog");
  installPanelFolder(folder, root());
}

void PanelFixture::TearDown() {
  // The panel goes before the labels are checked, so a text it asks for while being destroyed is
  // still counted.
  panel.reset();
  for (const std::string& k : s.labels.missing()) ADD_FAILURE() << "Language.ini lacks " << k;
  SuiteRootTest::TearDown();
}

// An ASSERT that fails here ends only this function, not the test that called it; such a test goes
// on with the panel possibly null.
void PanelFixture::openPanel(const std::function<void()>& before) {
  ASSERT_TRUE(s.loadLibraries()) << s.failure;
  setProgramPaths(s.settings, folder);
  s.labels = shippedLabels();
  ASSERT_TRUE(checkSettings(s.settings).ok);
  // Filled in after checkSettings() and ahead of the callback, so a test can still change a
  // capability before the panel is made.
  s.capabilities = {1, 1, 1, 1, 1, 1, 1};
  if (before) before();
  panel = std::make_unique<SendPanel>(s);
  panel->show();
  ASSERT_TRUE(pump([&] { return !panel->loadingPanel(); }));
}

void PanelFixture::setOptions(std::initializer_list<std::pair<const char*, const char*>> keys) {
  const std::string options = plat::path::join(folder, std::string(kSendOptionsFile));
  for (const auto& [key, value] : keys) plat::profile::writeString("Option", key, value, options);
}

void PanelFixture::writeSheet(const std::string& name, float commentHeight, bool recipientName) {
  const std::string common = plat::path::join(folder, "common");
  ASSERT_TRUE(plat::path::ensureFolder(common));
  coverlet::CoverSheet sheet;
  sheet.subject = textFrame(600);
  // A height of 0 or less leaves the comment frame out altogether.
  if (commentHeight > 0) sheet.comment = textFrame(800, commentHeight);
  if (recipientName) sheet.recipient[0] = textFrame(300);
  ASSERT_EQ(coverlet::writeCoverSheet(plat::path::join(common, name), sheet), coverlet::WriteStatus::Ok);
}

void PanelFixture::sql(const std::string& statements) {
  const testkit::ToolRun run = testkit::runTool({"sqlite3", plat::path::join(folder, "DeDid.mdb"), statements});
  ASSERT_EQ(run.exitCode, 0) << run.err;
}

bool PanelFixture::pump(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  return testkit::waitUntil(
      [&] {
        // Events run ahead of each check, so done() sees what they have just changed.
        QApplication::processEvents();
        return done();
      },
      bound);
}

}  // namespace dispatcher::testing
