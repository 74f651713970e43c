// The row operations against real journals through the journal library:
// resend with the start-page dialog, cancel, delete with the confirmation
// asked inside the library's call, the image viewer, and the refresh timer
// standing still during each.
#include "support.h"

#include <logbook/job_operations.h>
#include <logbook/main_window.h>
#include <logbook/retry_page_dialog.h>

#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/script_frame.h>
#include <testkit/busy_cursors.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace logbook::testing {
namespace {

using plat::ui::script::DialogDriver;
using plat::ui::script::FrameDriver;
using plat::ui::script::Script;
namespace id = plat::ui::id;

std::string jobStem(int32_t id) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "SND%05d", id);
  return stem;
}

class LogbookOperationsTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    testkit::qtApp();
    setFaxValue("Connected Form", "Local");
    setFaxValue("Update Timer", "#600");
    // Both journals there, empty.
    addSend();
    addReceive();
    execute("SndLogbook.mdb", "DELETE FROM T_OutLog");
    execute("RcvLogbook.mdb", "DELETE FROM T_InLog");
  }
  // Selects the rows of the view shown whose recipient is one of `names`,
  // by a click and Ctrl+clicks.
  void select(const std::vector<std::string>& names) {
    QTreeWidget* list = window->list(window->currentView());
    bool first = true;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      for (const std::string& n : names)
        if (list->topLevelItem(i)->text(5).toStdString() == n) {
          QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                            list->visualItemRect(list->topLevelItem(i)).center());
          first = false;
        }
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
  }
  void run(int command) { FrameDriver(*window).chooseMenuCommand(command); }
  // "Status ErrCode CSPages DelFlag" of a send row.
  std::string sendRow(int32_t id) {
    std::string out;
    plat::db::Database db;
    EXPECT_EQ(plat::db::Database::open(plat::path::join(outFolder, "SndLogbook.mdb"), db), plat::db::Result::Ok);
    db.forEach("SELECT Status, ErrCode, CSPages, DelFlag FROM T_OutLog WHERE RecId = ?", {int64_t{id}},
               [&](const std::vector<plat::db::Value>& v) {
                 for (const auto& x : v) out += (out.empty() ? "" : " ") + x.asText();
                 return true;
               });
    return out;
  }
  std::vector<std::string> texts(const Script& script) {
    std::vector<std::string> out;
    for (const auto& a : script.asked()) out.push_back(a.text);
    return out;
  }
  std::string label(const char* key) { return labels.get(key); }
  int rows() { return window->list(window->currentView())->topLevelItemCount(); }
  // The job file and page image a send left in the send folder.
  void writePages(int32_t id) {
    for (const char* ext : {".rqt", ".tif"}) std::ofstream(plat::path::join(outFolder, jobStem(id) + ext)) << "x";
  }
};

TEST_F(LogbookOperationsTest, ResultsOfTheJournalLibraryAsMessages) {
  struct Case {
    JobCall call;
    int32_t result;
    const char* key;  // nullptr: nothing shown
    const char* caption;
    unsigned icon;
  };
  namespace mb = plat::ui::mb;
  const Case cases[] = {
      {JobCall::Retry, 1, nullptr, nullptr, 0},
      {JobCall::Retry, -1, "Message21", "Message22", mb::IconInformation},
      {JobCall::Retry, -104, "Message25", "Message22", mb::IconWarning},
      {JobCall::Retry, 0, "Message25", "Message22", mb::IconWarning},
      {JobCall::Cancel, 1, nullptr, nullptr, 0},
      {JobCall::Cancel, 0, "Message26", "Message24", mb::IconWarning},
      {JobCall::Cancel, -105, "Message26", "Message24", mb::IconWarning},
      {JobCall::Delete, 1, nullptr, nullptr, 0},
      {JobCall::Delete, 2, "Message27", "Message5", mb::IconWarning},
      {JobCall::Delete, -106, "Message6", "Message5", mb::IconError},
  };
  for (const Case& c : cases) {
    const auto m = resultMessage(c.call, c.result);
    ASSERT_EQ(m.has_value(), c.key != nullptr) << c.result;
    if (!m) continue;
    EXPECT_STREQ(m->key, c.key) << c.result;
    EXPECT_STREQ(m->caption, c.caption) << c.result;
    EXPECT_EQ(m->icon, c.icon) << c.result;
    EXPECT_EQ(m->withCode, c.call == JobCall::Delete && c.result != 2) << c.result;
  }
}

TEST_F(LogbookOperationsTest, RetryAsksWhereAPartlySentJobResumesAndRefreshesOnce) {
  const int32_t done = addSend({.entryTime = "26/12/01 09:00:00", .status = 16, .errCode = 1040, .sentPages = 3,
                                .name = "Done"});
  const int32_t waiting = addSend({.entryTime = "26/12/02 09:00:00", .status = 1, .name = "Waits"});
  const int32_t part = addSend({.entryTime = "26/12/03 09:00:00", .status = 16, .errCode = -10, .sentPages = 1,
                                .name = "Part"});
  const int32_t none = addSend({.entryTime = "26/12/04 09:00:00", .status = 16, .errCode = -10, .name = "None"});
  // A broadcast whose other row still has rows to come cannot be resent.
  const int32_t head = addSend({.entryTime = "26/12/05 09:00:00", .status = 16, .bcId = 90, .name = "Cast"});
  const int32_t other = addSend({.entryTime = "26/12/05 09:00:01", .status = 1, .bcId = 90, .name = "Cast2"});
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET RestRecCnt = 1 WHERE RecId = ?", {int64_t{other}});
  for (int32_t id : {done, waiting, part, none, head}) writePages(id);
  MainWindow& win = openWindow();
  select({"Done", "Waits", "Part", "None", "Cast"});
  Script script;
  // In list order (newest first): Cast, None, Part, Waits, Done.
  script.messageBox(id::Ok, label("Message21"));  // the broadcast
  script.dialog(label("RetryStartPage"), [](DialogDriver& d) {
    EXPECT_EQ(d.checked(RetryPageDialog::IdAfterSent), plat::ui::BST_CHECKED);
    d.click(plat::ui::IDOK);
  });
  script.messageBox(id::Ok, label("Message21"));  // the waiting row
  run(MainWindow::IdRetry);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(texts(script), (std::vector<std::string>{label("Message21"), "", label("Message21")}));
  EXPECT_EQ(script.asked()[0].caption, label("Message22"));
  EXPECT_EQ(sendRow(part), "1 0 1 0");  // resumes after its one sent page
  EXPECT_EQ(sendRow(done), "1 0 0 0");  // all pages were sent: from the first
  EXPECT_EQ(sendRow(none), "1 0 0 0");
  EXPECT_EQ(sendRow(waiting), "1 0 0 0");
  EXPECT_EQ(sendRow(head), "16 0 0 0");
  // One refresh: the list shows the new states.
  EXPECT_EQ(win.list(kSendView)->topLevelItem(2)->text(0).toStdString(), label("Status1"));
  EXPECT_TRUE(win.refreshTimer().isActive());
}

TEST_F(LogbookOperationsTest, TheStartPageDialogsAnswersAndItsCancelEndTheRetry) {
  const int32_t first = addSend({.entryTime = "26/12/03 09:00:00", .status = 16, .sentPages = 2, .name = "A"});
  const int32_t second = addSend({.entryTime = "26/12/02 09:00:00", .status = 16, .sentPages = 1, .name = "B"});
  const int32_t third = addSend({.entryTime = "26/12/01 09:00:00", .status = 16, .sentPages = 1, .name = "C"});
  for (int32_t id : {first, second, third}) writePages(id);
  MainWindow& win = openWindow();
  select({"A", "B", "C"});
  Script script;
  script.dialog(label("RetryStartPage"), [](DialogDriver& d) {
    d.click(RetryPageDialog::IdFromFirst);
    d.click(plat::ui::IDOK);
  });
  script.dialog(label("RetryStartPage"), [](DialogDriver& d) { d.click(plat::ui::IDCANCEL); });
  run(MainWindow::IdRetry);
  EXPECT_EQ(sendRow(first), "1 0 0 0");    // from the first page: the sent count back to 0
  EXPECT_EQ(sendRow(second), "16 0 1 0");  // cancelled here
  EXPECT_EQ(sendRow(third), "16 0 1 0");   // and not reached
  // No refresh ran: the list still shows the first row finished.
  EXPECT_EQ(win.list(kSendView)->topLevelItem(0)->text(0).toStdString(), label("Status16"));
  EXPECT_TRUE(win.refreshTimer().isActive());
  // The close box answers as Cancel.
  select({"B"});
  script.dialog(label("RetryStartPage"), [](DialogDriver& d) { d.dialog()->close(); });
  run(MainWindow::IdRetry);
  EXPECT_EQ(sendRow(second), "16 0 1 0");
  EXPECT_EQ(script.unanswered(), 0u);
}

// A job whose pages are gone from the send folder (deleted, emptied, or a
// job file that names no file in it) is not queued again: the others are
// resent, and one box counts those passed over, also when the start-page
// dialog ends the walk.
TEST_F(LogbookOperationsTest, RetryPassesOverJobsWhosePagesAreGoneAndSaysSoOnce) {
  const int32_t whole = addSend({.entryTime = "26/12/05 09:00:00", .status = 16, .name = "Whole"});
  const int32_t gone = addSend({.entryTime = "26/12/04 09:00:00", .status = 16, .name = "Gone"});
  const int32_t emptied = addSend({.entryTime = "26/12/03 09:00:00", .status = 16, .name = "Emptied"});
  const int32_t crafted = addSend({.entryTime = "26/12/02 09:00:00", .status = 16, .name = "Crafted"});
  const int32_t part = addSend({.entryTime = "26/12/01 09:00:00", .status = 16, .sentPages = 1, .name = "Part"});
  writePages(whole);
  writePages(part);
  writePages(crafted);
  std::ofstream(plat::path::join(outFolder, jobStem(emptied) + ".rqt")).flush();
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET JobFile = ? WHERE RecId = ?",
          {"../" + jobStem(crafted) + ".rqt", crafted});
  MainWindow& win = openWindow();
  const std::string told = label("Message28") + " 3";
  struct Case {
    const char* what;
    bool cancelDialog;
  };
  for (const Case& c : {Case{"the walk ended by the dialog", true}, Case{"the whole walk", false}}) {
    SCOPED_TRACE(c.what);
    execute("SndLogbook.mdb", "UPDATE T_OutLog SET Status = 16");
    win.refreshJournal();
    select({"Whole", "Gone", "Emptied", "Crafted", "Part"});
    Script script;
    script.dialog(label("RetryStartPage"),
                  [&](DialogDriver& d) { d.click(c.cancelDialog ? plat::ui::IDCANCEL : plat::ui::IDOK); });
    script.messageBox(id::Ok, told);
    run(MainWindow::IdRetry);
    EXPECT_EQ(script.unanswered(), 0u);
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[1].caption, label("Message22"));
    EXPECT_EQ(sendRow(whole), "1 0 0 0");
    for (int32_t id : {gone, emptied, crafted}) EXPECT_EQ(sendRow(id), "16 0 0 0") << id;
    EXPECT_EQ(sendRow(part), c.cancelDialog ? "16 0 1 0" : "1 0 1 0");
    EXPECT_TRUE(win.refreshTimer().isActive());
  }
}

TEST_F(LogbookOperationsTest, CancelActsOnTheFirstSelectedRowBeingSent) {
  const int32_t older = addSend({.entryTime = "26/12/01 09:00:00", .status = 2, .name = "Old"});
  const int32_t newer = addSend({.entryTime = "26/12/02 09:00:00", .status = 2, .name = "New"});
  addSend({.entryTime = "26/11/30 09:00:00", .status = 1, .name = "Waits"});
  MainWindow& win = openWindow();
  // One row clicked turns cancel on; Ctrl+A then selects every row.
  select({"Old"});
  QTest::keyClick(win.list(kSendView), Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(win.list(kSendView)->selectedItems().size(), 3);
  run(MainWindow::IdCancel);
  EXPECT_EQ(sendRow(newer), "11 0 0 0");
  EXPECT_EQ(sendRow(older), "2 0 0 0");
  EXPECT_EQ(win.list(kSendView)->topLevelItem(0)->text(0).toStdString(), label("Status11"));
  Script script;
  script.messageBox(id::Ok, label("Message23"));
  select({"Waits"});
  run(MainWindow::IdCancel);
  EXPECT_EQ(script.asked().at(0).caption, label("Message24"));
  // Nothing selected: nothing happens.
  win.list(kSendView)->clearSelection();
  run(MainWindow::IdCancel);
  EXPECT_EQ(script.asked().size(), 1u);
  EXPECT_TRUE(win.refreshTimer().isActive());
}

// Resend and cancel while another connection holds the send journal's
// write lock: each waits under the wait cursor until the lock goes (after
// three pauses of the busy wait), does its work, and the cursor is the
// usual one again.
TEST_F(LogbookOperationsTest, ResendAndCancelWaitingForAHeldJournalShowTheWaitCursor) {
  const int32_t finished = addSend({.entryTime = "26/12/02 09:00:00", .status = 16, .name = "Again"});
  const int32_t sending = addSend({.entryTime = "26/12/01 09:00:00", .status = 2, .name = "Stop"});
  writePages(finished);
  MainWindow& win = openWindow();
  struct Case {
    const char* name;
    int command;
    int32_t row;
    const char* after;
  };
  for (const Case& c : {Case{"Again", MainWindow::IdRetry, finished, "1 0 0 0"},
                        Case{"Stop", MainWindow::IdCancel, sending, "11 0 0 0"}}) {
    SCOPED_TRACE(c.name);
    select({c.name});
    EXPECT_TRUE(
        dbfixture::waitsUnderTheWaitCursor(plat::path::join(outFolder, "SndLogbook.mdb"), [&] { run(c.command); }));
    EXPECT_EQ(sendRow(c.row), c.after);
  }
  EXPECT_TRUE(win.refreshTimer().isActive());
}

TEST_F(LogbookOperationsTest, CancelStopsAJobWaitingForItsNextTry) {
  const int32_t id = addSend({.entryTime = "26/12/01 09:00:00", .status = 1, .name = "Busy line"});
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET TryCount = 1, TryCode = 1003, NextTry = 99999999999 WHERE RecId = ?",
          {id});
  MainWindow& win = openWindow();
  EXPECT_EQ(win.list(kSendView)->topLevelItem(0)->text(0).toStdString(), label("Status1Retry"));
  select({"Busy line"});
  Script script;
  run(MainWindow::IdCancel);
  EXPECT_TRUE(script.asked().empty());
  EXPECT_EQ(sendRow(id), "16 1040 0 0");
  EXPECT_EQ(win.list(kSendView)->topLevelItem(0)->text(1).toStdString(), label("ErrCode1040"));
}

TEST_F(LogbookOperationsTest, DeleteRemovesTheJobFilesAndAsksBeforeAnUnfinishedJob) {
  const int32_t done = addSend({.entryTime = "26/12/01 09:00:00", .status = 16, .name = "Done"});
  const int32_t waiting = addSend({.entryTime = "26/12/02 09:00:00", .status = 1, .name = "Waits"});
  addSend({.entryTime = "26/12/03 09:00:00", .status = 2, .bcId = 50, .name = "Sending"});
  const int32_t castRow = addSend({.entryTime = "26/12/03 09:00:01", .status = 1, .bcId = 50, .name = "Cast"});
  const int32_t broken = addSend({.entryTime = "26/12/04 09:00:00", .status = 16, .name = "Broken"});
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET JobFile = 'SND99999.xyz' WHERE RecId = ?", {int64_t{broken}});
  for (int32_t id : {done, waiting})
    for (const char* ext : {".rqt", ".tif"}) std::ofstream(plat::path::join(outFolder, jobStem(id) + ext)) << "x";
  MainWindow& win = openWindow();
  Script script;
  // Cancel at the first question deletes nothing and does not refresh.
  script.messageBox(id::Cancel, label("Message1"));
  select({"Done"});
  addSend({.entryTime = "26/12/05 09:00:00", .status = 16, .name = "Late"});
  run(MainWindow::IdDelete);
  EXPECT_EQ(sendRow(done), "16 0 0 0");
  EXPECT_EQ(rows(), 5);

  // Walked from the last row: Done, Waits (asked: kept), Cast (its broadcast
  // is being sent), Broken (no ".rqt" in its job file).
  script.messageBox(id::Ok, label("Message1"));
  script.messageBox(id::Cancel, label("Message2"));
  script.messageBox(id::Ok, label("Message4"));
  script.messageBox(id::Ok, label("Message27"));
  script.messageBox(id::Ok, label("Message6"));
  select({"Done", "Waits", "Cast", "Broken"});
  run(MainWindow::IdDelete);
  EXPECT_EQ(script.unanswered(), 0u);
  const auto asked = script.asked();
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[2].caption, label("Message5"));
  EXPECT_EQ(asked[2].style, plat::ui::mb::OkCancel | plat::ui::mb::IconQuestion);
  EXPECT_EQ(asked[5].text, label("Message6") + "0");
  // Each box, the library's question and its answer too, stands over the
  // journal window rather than away from it.
  for (const auto& a : asked) EXPECT_EQ(a.owner, &win) << a.text;
  EXPECT_EQ(sendRow(done), "16 0 0 1");
  EXPECT_FALSE(plat::path::exists(plat::path::join(outFolder, jobStem(done) + ".rqt")));
  EXPECT_FALSE(plat::path::exists(plat::path::join(outFolder, jobStem(done) + ".tif")));
  EXPECT_EQ(sendRow(waiting), "1 0 0 0");
  EXPECT_TRUE(plat::path::exists(plat::path::join(outFolder, jobStem(waiting) + ".tif")));
  EXPECT_EQ(sendRow(castRow), "1 0 0 0");
  EXPECT_EQ(sendRow(broken), "16 0 0 0");
  EXPECT_TRUE(win.list(kSendView)->selectedItems().isEmpty());
  EXPECT_EQ(rows(), 5);  // refreshed: Late came, Done went

  // Confirmed this time, the waiting job goes with its files.
  script.messageBox(id::Ok, label("Message1"));
  script.messageBox(id::Ok, label("Message2"));
  select({"Waits"});
  run(MainWindow::IdDelete);
  EXPECT_EQ(sendRow(waiting), "1 0 0 1");
  EXPECT_FALSE(plat::path::exists(plat::path::join(outFolder, jobStem(waiting) + ".tif")));

  // Nothing selected (the command stays on in some views): confirmed, only
  // the lists are refreshed.
  addSend({.entryTime = "26/12/06 09:00:00", .status = 16, .name = "Later"});
  script.messageBox(id::Ok, label("Message1"));
  win.list(kSendView)->clearSelection();
  win.deleteJobs();
  EXPECT_EQ(rows(), 5);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_TRUE(win.refreshTimer().isActive());
}

TEST_F(LogbookOperationsTest, EachKindOfDeleteFailureIsToldOnceAndTheRowsStay) {
  // Rows that fail alike, as every row does on a full disk or a read-only
  // journal: three whose files cannot go, and two of a broadcast being sent.
  addSend({.entryTime = "26/12/03 09:00:00", .status = 2, .bcId = 50, .name = "Sending"});
  std::vector<std::string> chosen;
  for (int i = 0; i < 2; ++i) {
    chosen.push_back("Cast" + std::to_string(i));
    addSend({.entryTime = "26/12/03 09:00:1" + std::to_string(i), .status = 1, .bcId = 50, .name = chosen.back()});
  }
  for (int i = 0; i < 3; ++i) {
    chosen.push_back("Broken" + std::to_string(i));
    const int32_t id = addSend({.entryTime = "26/12/04 09:00:0" + std::to_string(i), .status = 16, .name = chosen.back()});
    execute("SndLogbook.mdb", "UPDATE T_OutLog SET JobFile = 'SND99999.xyz' WHERE RecId = ?", {int64_t{id}});
  }
  MainWindow& win = openWindow();
  Script script;
  script.messageBox(id::Ok, label("Message1"));
  script.messageBox(id::Ok, label("Message27"));  // walked from the oldest row
  script.messageBox(id::Ok, label("Message6"));
  select(chosen);
  run(MainWindow::IdDelete);
  EXPECT_EQ(script.unanswered(), 0u);
  const auto asked = script.asked();
  ASSERT_EQ(asked.size(), 3u);  // the question, then one box of each kind
  EXPECT_EQ(asked[2].text, label("Message6") + "0");
  EXPECT_EQ(rows(), 6);
  EXPECT_EQ(win.list(kSendView)->topLevelItemCount(), 6);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the wait cursor ended with the delete
}

TEST_F(LogbookOperationsTest, DeletingAReceivedFaxRemovesItsImage) {
  const int32_t id = addReceive({.entryTime = "26/12/01 10:00:00"});
  execute("RcvLogbook.mdb", "UPDATE T_InLog SET JobFile = 'RCV00001.tif' WHERE RecId = ?", {int64_t{id}});
  const std::string image = plat::path::join(inFolder, "RCV00001.tif");
  std::ofstream(image) << "x";
  MainWindow& win = openWindow();
  FrameDriver(win).chooseMenuCommand(MainWindow::IdReceiveView);
  QTreeWidget* list = win.list(kReceiveView);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  for (int k = 0; k < 5; ++k) QApplication::processEvents();
  Script script;
  script.messageBox(id::Ok, label("Message1"));
  run(MainWindow::IdDelete);
  EXPECT_FALSE(plat::path::exists(image));
  EXPECT_EQ(rows(), 0);
}

TEST_F(LogbookOperationsTest, TheViewerGetsThePageImageAndNeverAPathOutOfTheJournalFolder) {
  // A stand-in viewer that records its arguments, one a line.
  const std::string viewer = rootPath("viewer.sh"), record = rootPath("viewer.txt");
  std::ofstream(viewer) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << "'\n";
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  plat::registry::Key k;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kViewerKey, k), plat::registry::Result::Ok);
  k.setString("Viewer", viewer);
  const int32_t upper = addSend({.entryTime = "26/12/02 09:00:00", .name = "Upper"});
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET JobFile = ? WHERE RecId = ?", {jobStem(upper) + ".RQT", upper});
  const int32_t crafted = addSend({.entryTime = "26/12/01 09:00:00", .name = "Crafted"});
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET JobFile = '../x.rqt' WHERE RecId = ?", {int64_t{crafted}});
  openWindow();
  auto recorded = [&] {
    std::ifstream in(record);
    std::string all, line;
    while (std::getline(in, line)) all += line + "|";
    return all;
  };
  select({"Upper"});
  run(MainWindow::IdViewer);
  ASSERT_TRUE(testkit::waitUntil([&] { return !recorded().empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(recorded(), plat::path::join(outFolder, jobStem(upper) + ".tif") + "|");
  std::filesystem::remove(record);
  Script script;
  script.messageBox(id::Ok, "Starting Program Failed!");
  select({"Crafted"});
  run(MainWindow::IdViewer);
  EXPECT_EQ(script.unanswered(), 0u);
  QTest::qWait(200);  // what is checked is that no viewer starts meanwhile
  EXPECT_FALSE(plat::path::exists(record));
}

}  // namespace
}  // namespace logbook::testing
