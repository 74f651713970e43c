// The row operations end to end: the port controller sends the journal's
// jobs to the simulated device and writes the journal in its own process,
// while the journal window resends, cancels and deletes them.
#include "support.h"

#include <logbook/main_window.h>
#include <logbook/retry_page_dialog.h>

#include <devsim/chain.h>
#include <devsim/fax_device.h>
#include <mfp/command_block.h>
#include <testkit/entered_job.h>

#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace logbook::testing {
namespace {

using plat::ui::script::DialogDriver;
using plat::ui::script::Script;
using namespace std::chrono_literals;

class LogbookDeviceTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    testkit::qtApp();
  }
  void TearDown() override {
    if (porter.running()) {
      porter.terminate(9);
      porter.wait(5000);
    }
    chain.stop();
    JournalTest::TearDown();
  }
  // The chain as installed with a fault plan, the viewer on its journals,
  // the port controller working off the queue every second.
  void ready(const std::string& faults, const std::map<std::string, uint32_t>& numbers = {}) {
    devsim::ChainOptions options;
    options.numbers["Command Timer"] = 2;
    options.faults = devsim::kAnswerAtOnce + faults;
    ASSERT_TRUE(chain.start(root(), options)) << chain.error();
    plat::registry::Key k;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, chain.installed.mfpSubkey, k),
              plat::registry::Result::Ok);
    for (const char* name : {"Output Timer", "End Timer"}) k.setDword(name, 1);
    for (const auto& [name, value] : numbers) k.setDword(name, value);
    outFolder = chain.outFolder;
    setMfpValue("Out Data Path", outFolder);
    inFolder = chain.inFolder;
    setMfpValue("In Data Path", inFolder);
    setFaxValue("Connected Form", "Local");
    // The receive journal is there, empty.
    const int32_t received = addReceive();
    execute("RcvLogbook.mdb", "DELETE FROM T_InLog WHERE RecId = ?", {int64_t{received}});
    ASSERT_NO_FATAL_FAILURE(startPorter());
  }
  int32_t enter() { return ledger::testing::EnterSampleJob(j, outFolder + "/", chain.installed.folder); }
  std::string row(int32_t id) {
    std::string out;
    plat::db::Database db;
    plat::db::OpenOptions o;
    o.access = plat::db::Access::ReadOnly;
    if (plat::db::Database::open(plat::path::join(outFolder, "SndLogbook.mdb"), db, o) != plat::db::Result::Ok)
      return "no journal";
    db.forEach("SELECT Status, ErrCode, CSPages FROM T_OutLog WHERE RecId = ?", {int64_t{id}},
               [&](const std::vector<plat::db::Value>& v) {
                 for (const auto& x : v) out += (out.empty() ? "" : " ") + x.asText();
                 return true;
               });
    return out;
  }
  bool rowBecomes(int32_t id, const std::string& want) {
    return testkit::waitUntil([&] { return row(id) == want; }, 60s, 50ms);
  }
  void selectOnly(int index) {
    QTreeWidget* list = window->list(kSendView);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(index)).center());
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
  }
  void stopPorter() {
    plat::process::StartOptions o;
    o.currentFolder = chain.installed.folder;
    plat::process::Process remover;
    ASSERT_EQ(plat::process::Process::start({chain.folder("Porter"), "-remove"}, o, remover),
              plat::ipc::Result::Ok);
    EXPECT_TRUE(remover.wait(20000).signalled());
    EXPECT_TRUE(porter.wait(20000).signalled());
  }

  void startPorter() {
    plat::process::StartOptions o;
    o.currentFolder = chain.installed.folder;
    ASSERT_EQ(plat::process::Process::start({chain.folder("Porter"), "-n"}, o, porter), plat::ipc::Result::Ok);
  }
  // The result column of the newest send row as the window shows it.
  std::string shownResult() {
    MainWindow& win = openWindow();
    plat::ui::script::FrameDriver(win).chooseMenuCommand(MainWindow::IdRefresh);
    QTreeWidgetItem* item = win.list(kSendView)->topLevelItem(0);
    return item != nullptr ? item->text(1).toStdString() : std::string("no row");
  }

  devsim::DeviceChain chain;
  plat::process::Process porter;
};

TEST_F(LogbookDeviceTest, AJobThatStoppedPartWayIsResentAfterItsSentPagesAndThenDeleted) {
  // The line fails after the first page (result word 3, a final error).
  ASSERT_NO_FATAL_FAILURE(ready("code 9 pages 1\ncode 9 result 3\n"));
  const int32_t id = enter();
  ASSERT_TRUE(testkit::waitUntil([&] { return row(id).rfind("16 ", 0) == 0; }, 60s, 50ms)) << row(id);
  ASSERT_EQ(row(id).substr(row(id).rfind(' ')), " 1");  // one of three pages went
  // The line is good again.
  chain.fax->with([](devsim::FaxState& st) {
    st.transmission.pagesSent = -1;
    st.transmission.result = 0;
  });
  MainWindow& win = openWindow();
  selectOnly(0);
  Script script;
  script.dialog(labels.get("RetryStartPage"), [](DialogDriver& d) { d.click(plat::ui::IDOK); });
  plat::ui::script::FrameDriver(win).chooseMenuCommand(MainWindow::IdRetry);
  EXPECT_EQ(script.unanswered(), 0u);
  // Sent on from page 2: two more pages make three.
  EXPECT_TRUE(rowBecomes(id, "16 0 3")) << row(id);

  // A finished job goes with its device job file and its page image.
  char stem[16];
  std::snprintf(stem, sizeof stem, "SND%05d", id);
  const std::string rqt = plat::path::join(outFolder, std::string(stem) + ".rqt");
  const std::string tif = plat::path::join(outFolder, std::string(stem) + ".tif");
  ASSERT_TRUE(plat::path::exists(rqt));
  ASSERT_TRUE(plat::path::exists(tif));
  plat::ui::script::FrameDriver(win).chooseMenuCommand(MainWindow::IdRefresh);
  selectOnly(0);
  script.messageBox(plat::ui::id::Ok, labels.get("Message1"));
  plat::ui::script::FrameDriver(win).chooseMenuCommand(MainWindow::IdDelete);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_FALSE(plat::path::exists(rqt));
  EXPECT_FALSE(plat::path::exists(tif));
  EXPECT_EQ(win.list(kSendView)->topLevelItemCount(), 0);
  stopPorter();
}

TEST_F(LogbookDeviceTest, AJobBeingSentIsCancelledAndEndsCancelled) {
  ASSERT_NO_FATAL_FAILURE(ready(""));
  chain.fax->with([](devsim::FaxState& st) { st.transmission.runningEnquiries = 100000; });
  const int32_t id = enter();
  ASSERT_TRUE(testkit::waitUntil([&] { return row(id).rfind("2 ", 0) == 0; }, 60s, 50ms)) << row(id);
  MainWindow& win = openWindow();
  selectOnly(0);
  plat::ui::script::FrameDriver(win).chooseMenuCommand(MainWindow::IdCancel);
  // 11 until the port controller takes it; the window showed it after its refresh.
  EXPECT_TRUE(win.list(kSendView)->topLevelItem(0)->text(0).toStdString() == labels.get("Status11") ||
              win.list(kSendView)->topLevelItem(0)->text(0).toStdString() == labels.get("Status12"));
  EXPECT_TRUE(testkit::waitUntil([&] { return row(id).rfind("16 1040", 0) == 0; }, 60s, 50ms)) << row(id);
  chain.fax->with([](devsim::FaxState& st) { EXPECT_FALSE(st.cancelled.empty()); });
  stopPorter();
}

TEST_F(LogbookDeviceTest, AFaxThatDidNotGoEndsFailedWithItsReason) {
  struct Case {
    const char* faults;
    const char* code;  // the row's ErrCode
  } cases[] = {
      {"any silent 1000000\n", "-1"},  // switched off or its cable out: no answer from the first frame on
      {"any sleep 600000\n", "-1"},    // hung from the first frame on
      {"code 9 result 3\n", "1003"},   // the line is busy
      {"any free 20\n", "70"},         // the device's memory is full
      {"code 19 other-job 7\n", "-401"}, // the result is only ever told for another job
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    ASSERT_NO_FATAL_FAILURE(ready(c.faults));
    const int32_t id = enter();
    ASSERT_TRUE(testkit::waitUntil([&] { return row(id).rfind("16 ", 0) == 0; }, 90s, 50ms)) << row(id) << chain.log();
    EXPECT_EQ(row(id).substr(3, row(id).find(' ', 3) - 3), c.code) << row(id);
    const std::string shown = shownResult();
    EXPECT_EQ(shown, labels.get(std::string("ErrCode") + c.code));
    EXPECT_EQ(shown.rfind("Failed", 0), 0u) << shown;
    chain.fax->with([](devsim::FaxState& st) { EXPECT_LE(st.sends.size(), 1u); });
    stopPorter();
    TearDown();
    SetUp();
  }
}

TEST_F(LogbookDeviceTest, ABusyLineShowsTheNextTryThenTheFailureAfterTheLastTry) {
  // Two tries, a few seconds apart, as the installer's values would have them.
  ASSERT_NO_FATAL_FAILURE(ready("code 9 result 3\n", {{"Send Tries", 2}, {"Send Retry Interval", 4}}));
  const int32_t id = enter();
  const auto tries = [&] {
    std::string out;
    plat::db::Database db;
    plat::db::OpenOptions o;
    o.access = plat::db::Access::ReadOnly;
    if (plat::db::Database::open(plat::path::join(outFolder, "SndLogbook.mdb"), db, o) == plat::db::Result::Ok)
      db.forEach("SELECT Status, TryCount FROM T_OutLog WHERE RecId = ?", {int64_t{id}},
                 [&](const std::vector<plat::db::Value>& v) {
                   out = v[0].asText() + " " + v[1].asText();
                   return true;
                 });
    return out;
  };
  ASSERT_TRUE(testkit::waitUntil([&] { return tries() == "1 1"; }, 60s, 50ms)) << tries() << chain.log();
  const std::string waiting = shownResult();
  EXPECT_EQ(window->list(kSendView)->topLevelItem(0)->text(0).toStdString(), labels.get("Status1Retry"));
  EXPECT_EQ(waiting.rfind("Not sent: line busy or no answer (device result 3) (tries so far: 1); next try at ", 0), 0u)
      << waiting;
  EXPECT_TRUE(rowBecomes(id, "16 1003 0")) << row(id) << chain.log();
  // The same window, refreshed.
  plat::ui::script::FrameDriver(*window).chooseMenuCommand(MainWindow::IdRefresh);
  EXPECT_EQ(window->list(kSendView)->topLevelItem(0)->text(1).toStdString(), labels.get("ErrCode1003"));
  EXPECT_EQ(window->list(kSendView)->topLevelItem(0)->text(0).toStdString(), labels.get("Status16Failed"));
  chain.fax->with([](devsim::FaxState& st) { EXPECT_EQ(st.sends.size(), 2u); });
  stopPorter();
}

TEST_F(LogbookDeviceTest, AStoppedPortControllerLeavesTheFaxToGoOnAfterThePagesSent) {
  ASSERT_NO_FATAL_FAILURE(ready(""));
  // Two of the three pages go, then the port controller is stopped.
  chain.fax->with([](devsim::FaxState& st) {
    st.transmission.runningEnquiries = 100000;
    st.transmission.pagesSent = 2;
  });
  const int32_t id = enter();
  ASSERT_TRUE(testkit::waitUntil([&] { return chain.fax->with([](devsim::FaxState& st) { return !st.enquiries.empty(); }); }));
  stopPorter();
  EXPECT_EQ(row(id), "16 -10 2");
  chain.fax->with([](devsim::FaxState& st) {
    EXPECT_EQ(st.cancelled.size(), 1u);
    st.transmission.runningEnquiries = 0;
    st.transmission.pagesSent = -1;
  });
  // The next start sends the last page alone, and the row tells of two calls.
  ASSERT_NO_FATAL_FAILURE(startPorter());
  EXPECT_TRUE(rowBecomes(id, "16 0 3")) << row(id) << chain.log();
  chain.fax->with([](devsim::FaxState& st) { EXPECT_EQ(st.sends.size(), 2u); });
  EXPECT_EQ(chain.device->runs(mfp::DownloadPageSetup), 3u + 1u);
  plat::db::Database db;
  ASSERT_EQ(plat::db::Database::open(plat::path::join(outFolder, "SndLogbook.mdb"), db), plat::db::Result::Ok);
  std::string retries;
  db.forEach("SELECT CSRetry FROM T_OutLog WHERE RecId = ?", {int64_t{id}}, [&](const std::vector<plat::db::Value>& v) {
    retries = v[0].asText();
    return true;
  });
  EXPECT_EQ(retries, "1");
  EXPECT_EQ(shownResult(), labels.get("ErrCode0"));
  stopPorter();
}

}  // namespace
}  // namespace logbook::testing
