// The journal views over real journals made through Ledger: rows to text,
// the layouts of the modes, broadcasts, missing and broken journals,
// sorting, and refreshes while another process writes the journal.
#include "support.h"

#include <logbook/journal_text.h>

#include <plat/path.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>
#include <testkit/rollback_journals.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace logbook::testing {
namespace {

using plat::ui::script::Script;
namespace fs = std::filesystem;

class LogbookViewsTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    ASSERT_TRUE(start());
    s.computerName = "DESK1";
  }
  // The column texts of the rows of a view.
  std::vector<std::vector<std::string>> cells(const JournalViews& v, int view) {
    std::vector<std::vector<std::string>> out;
    for (const JournalRow& r : v.rows(view)) out.push_back(r.cells);
    return out;
  }
  std::vector<std::string> column(const JournalViews& v, int view, size_t position) {
    std::vector<std::string> out;
    for (const JournalRow& r : v.rows(view)) out.push_back(r.cells.at(position - 1));
    return out;
  }
  std::string time(const char* stored) { return entryTimeText(stored, 81, labels.get("DateFormat")); }
  std::string error;
};

TEST_F(LogbookViewsTest, RowsBecomeTextsInTheLayoutOfTheMode) {
  lacking = {"ErrCode9999", "Status99"};
  const int32_t a = addSend({.entryTime = "26/12/01 09:00:00",
                             .status = 16,
                             .errCode = 0,
                             .pages = 3,
                             .sentPages = 3,
                             .name = "Ann",
                             .number = "P4711N0301"});
  addSend({.entryTime = "26/12/03 09:00:00", .status = 1, .errCode = 7, .comName = "O'Brien", .name = "Bob"});
  addSend({.entryTime = "26/12/02 09:00:00", .status = 16, .errCode = 9999, .name = "Cy"});
  addSend({.entryTime = "26/12/04 09:00:00", .status = 99, .name = "Gone", .delFlag = 1});
  addSend({.entryTime = "26/12/05 09:00:00", .status = 99, .name = "Dee"});
  addReceive(
      {.entryTime = "26/11/30 10:00:00", .status = 16, .errCode = 1040, .scanPages = 2, .remote = "+49 30 1234"});

  JournalViews v(s, labels);
  ASSERT_TRUE(v.refresh(error)) << error;
  const std::string finished = labels.get("Status16"), waiting = labels.get("Status1");
  // Server: status, result, time, pages, pages sent, PC, name, number; the
  // deleted row left out, the newest first.
  EXPECT_EQ(cells(v, kSendView),
            (std::vector<std::vector<std::string>>{
                {"LOSS", "", time("26/12/05 09:00:00"), "3", "0", "DESK1", "Dee", "0123456"},
                {waiting, "", time("26/12/03 09:00:00"), "3", "0", "O'Brien", "Bob", "0123456"},
                {labels.get("Status16Failed"), "9999", time("26/12/02 09:00:00"), "3", "0", "DESK1", "Cy", "0123456"},
                {finished, labels.get("ErrCode0"), time("26/12/01 09:00:00"), "3", "3", "DESK1", "Ann", "****0301"}}));
  EXPECT_EQ(v.rows(kSendView)[3].recId, std::to_string(a));
  EXPECT_EQ(v.rows(kSendView)[3].jobFile, "SND0000" + std::to_string(a) + ".rqt");
  EXPECT_EQ(v.rows(kSendView)[3].bcId, "");
  EXPECT_EQ(v.countText(kSendView), labels.get("Message16") + "4");
  EXPECT_EQ(cells(v, kReceiveView),
            (std::vector<std::vector<std::string>>{
                {finished, labels.get("ErrCode1040"), time("26/11/30 10:00:00"), "2", "+49 30 1234"}}));
  // This PC's rows: the name is a value, an apostrophe included.
  EXPECT_EQ(column(v, kOwnView, 7), (std::vector<std::string>{"Dee", "Cy", "Ann"}));
  s.computerName = "O'Brien";
  ASSERT_TRUE(v.refresh(error));
  EXPECT_EQ(column(v, kOwnView, 7), (std::vector<std::string>{"Bob"}));

  // Local: no sending PC in view 0; view 2 keeps it.
  s.mode = ConnectionMode::Local;
  ASSERT_TRUE(v.refresh(error));
  EXPECT_EQ(v.rows(kSendView)[0].cells,
            (std::vector<std::string>{"LOSS", "", time("26/12/05 09:00:00"), "3", "0", "Dee", "0123456"}));
  EXPECT_EQ(v.rows(kOwnView)[0].cells.size(), 8u);
  // Client: view 0 stays empty, the others are filled.
  s.mode = ConnectionMode::Client;
  ASSERT_TRUE(v.refresh(error));
  EXPECT_TRUE(v.rows(kSendView).empty());
  EXPECT_EQ(v.countText(kSendView), labels.get("Message13"));
  EXPECT_EQ(v.rows(kOwnView).size(), 1u);
  EXPECT_EQ(v.rows(kReceiveView).size(), 1u);
  // A journal without rows.
  execute("RcvLogbook.mdb", "DELETE FROM T_InLog");
  ASSERT_TRUE(v.refresh(error));
  EXPECT_EQ(v.countText(kReceiveView), labels.get("Message14"));
}

TEST_F(LogbookViewsTest, AFinishedRowThatFailedSaysSoInItsStatus) {
  struct Case {
    int errCode;
    bool failed;
  };
  // Completed, cancelled by the user, interrupted (sent again at the port
  // controller's next start), and failures of the device and the line.
  const Case cases[] = {{0, false}, {1040, false}, {-10, false}, {-1, true}, {1003, true}};
  int minute = 0;
  for (const Case& c : cases)
    addSend({.entryTime = "26/12/01 09:0" + std::to_string(minute++) + ":00", .status = 16, .errCode = c.errCode});
  addReceive({.status = 16, .errCode = 1003});
  JournalViews v(s, labels);
  ASSERT_TRUE(v.refresh(error)) << error;
  const std::vector<JournalRow>& rows = v.rows(kSendView);
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Case& c = cases[std::size(cases) - 1 - i];  // newest first
    SCOPED_TRACE(c.errCode);
    EXPECT_EQ(rows[i].failed, c.failed);
    EXPECT_EQ(rows[i].cells[0], labels.get(c.failed ? "Status16Failed" : "Status16"));
    EXPECT_EQ(rows[i].cells[1], labels.get("ErrCode" + std::to_string(c.errCode)));
  }
  EXPECT_TRUE(v.rows(kReceiveView).at(0).failed);
  EXPECT_EQ(v.rows(kReceiveView)[0].cells[0], labels.get("Status16Failed"));
}

// A year of history: the queue's ids full of finished rows, the older
// ones already moved above them; the next send is queued and every row,
// old and new, is in the views.
TEST_F(LogbookViewsTest, TenThousandFinishedRowsAllShowAndTheNextSendIsQueued) {
  addReceive();
  addSend({.status = 16});
  addFinishedRows(10000, "1");
  const int32_t next = addSend({.entryTime = "26/12/01 09:00:00", .status = 1, .name = "Next"});
  EXPECT_GE(next, 1);
  EXPECT_LE(next, 999);
  JournalViews v(s, labels);
  ASSERT_TRUE(v.refresh(error)) << error;
  ASSERT_EQ(v.rows(kSendView).size(), 10001u);
  EXPECT_EQ(v.rows(kSendView).front().cells[6], "Next");
  std::set<std::string> names;
  for (const JournalRow& r : v.rows(kSendView)) names.insert(r.cells[6]);
  EXPECT_EQ(names.size(), 10001u);
  EXPECT_EQ(v.countText(kSendView), labels.get("Message16") + "10001");
}

// A damaged leaf page of the send journal in the archive or among the
// queue's ids, in each mode: every row off the page is shown, a broadcast
// being sent beyond the damage still marks its waiting rows, and the
// damage is told once until the file reads whole again.
TEST_F(LogbookViewsTest, ADamagedPageOfTheJournalHidesOnlyItsOwnRows) {
  struct Case {
    const char* what;
    ConnectionMode mode;
    int64_t damagedId;
  };
  const Case cases[] = {
      {"Server, in the archive", ConnectionMode::Server, 1500},
      {"Server, in the queue", ConnectionMode::Server, 500},
      {"Client, in the queue", ConnectionMode::Client, 500},
      {"Client, in the archive", ConnectionMode::Client, 1500},
  };
  addReceive();
  addSend({.status = 16});
  constexpr int kRows = 3000;
  constexpr int64_t kWaitingId = 100, kSendingId = 990;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.mode = c.mode;
    addFinishedRows(kRows, "i % 7");
    // Broadcast 7: a row waits before the damage, its row being sent lies after it.
    execute("SndLogbook.mdb", "UPDATE T_OutLog SET BcId = 7, Status = 1 WHERE RecId = ?", {kWaitingId});
    execute("SndLogbook.mdb", "UPDATE T_OutLog SET BcId = 7, Status = 2 WHERE RecId = ?", {kSendingId});
    const DamagedPage page = damageLeafHolding(c.damagedId);
    ASSERT_GE(page.at, 0);
    ASSERT_FALSE(page.ids.count(kWaitingId) || page.ids.count(kSendingId));
    std::set<int64_t> readable;
    for (int64_t id = 1; id <= kRows; ++id)
      if (!page.ids.count(id)) readable.insert(id);
    std::vector<int> filled{kOwnView};
    if (c.mode != ConnectionMode::Client) filled.insert(filled.begin(), kSendView);

    // Every view opens with the rows that can be read, newest first, and
    // the damage is told once.
    JournalViews v(s, labels);
    ASSERT_TRUE(v.refresh(error)) << error;
    EXPECT_EQ(error, "");
    for (const int view : filled) {
      SCOPED_TRACE(view);
      const std::vector<JournalRow>& rows = v.rows(view);
      std::set<int64_t> shown;
      for (const JournalRow& row : rows) shown.insert(row.id);
      EXPECT_EQ(shown, readable);
      EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                                 [](const JournalRow& a, const JournalRow& b) { return a.id > b.id; }));
      const auto waiting =
          std::find_if(rows.begin(), rows.end(), [&](const JournalRow& r) { return r.id == kWaitingId; });
      ASSERT_NE(waiting, rows.end());
      EXPECT_EQ(waiting->cells[0], labels.get("Status2"));
    }
    if (c.mode == ConnectionMode::Client) {
      EXPECT_TRUE(v.rows(kSendView).empty());
    }
    EXPECT_EQ(v.rows(kReceiveView).size(), 1u);
    EXPECT_EQ(v.takeDamageNotice(), s.sendLogPath);
    ASSERT_TRUE(v.refresh(error)) << error;
    EXPECT_EQ(v.rows(filled[0]).size(), readable.size());
    EXPECT_EQ(v.takeDamageNotice(), "");
    // A sort by the database reads around the damage too.
    ASSERT_TRUE(v.sortByColumn(filled[0], 4, error)) << error;
    EXPECT_EQ(v.rows(filled[0]).size(), readable.size());
    EXPECT_TRUE(std::is_sorted(v.rows(filled[0]).begin(), v.rows(filled[0]).end(),
                               [](const JournalRow& a, const JournalRow& b) { return *a.pages < *b.pages; }));

    // Mended, the journal reads whole; damaged again, it is told again.
    mend(page);
    ASSERT_TRUE(v.refresh(error)) << error;
    EXPECT_EQ(v.rows(filled[0]).size(), size_t(kRows));
    EXPECT_EQ(v.takeDamageNotice(), "");
    const DamagedPage again = damageLeafHolding(c.damagedId);
    ASSERT_TRUE(v.refresh(error)) << error;
    EXPECT_EQ(v.takeDamageNotice(), s.sendLogPath);
    mend(again);
  }
}

TEST_F(LogbookViewsTest, AJobWaitingForItsNextTryShowsTheReasonAndTheTime) {
  const int32_t id = addSend({.entryTime = "26/12/01 09:00:00", .status = 1, .name = "Busy line"});
  addSend({.entryTime = "26/12/01 08:00:00", .status = 1, .name = "Plain wait"});
  const int32_t cut = addSend({.entryTime = "26/12/01 07:00:00", .status = 1, .name = "Cut off"});
  addReceive();
  std::tm next{};
  next.tm_year = 126, next.tm_mon = 11, next.tm_mday = 28, next.tm_hour = 10, next.tm_min = 15, next.tm_isdst = -1;
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET TryCount = 1, TryCode = 1003, NextTry = ? WHERE RecId = ?",
          {static_cast<double>(std::mktime(&next)), id});
  // A try the device ended before the last page: not told as a busy device.
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET TryCount = 2, TryCode = 128, NextTry = ? WHERE RecId = ?",
          {static_cast<double>(std::mktime(&next)), cut});
  JournalViews v(s, labels);
  ASSERT_TRUE(v.refresh(error)) << error;
  const JournalRow& waiting = v.rows(kSendView).at(0);
  EXPECT_TRUE(waiting.waitingRetry);
  EXPECT_EQ(waiting.cells[0], labels.get("Status1Retry"));
  EXPECT_EQ(waiting.cells[1],
            "Not sent: line busy or no answer (device result 3) (tries so far: 1); next try at 2026/12/28 10:15:00");
  EXPECT_FALSE(v.rows(kSendView).at(1).waitingRetry);
  EXPECT_EQ(v.rows(kSendView).at(1).cells[0], labels.get("Status1"));
  EXPECT_EQ(v.rows(kSendView).at(1).cells[1], "");
  EXPECT_EQ(v.rows(kSendView).at(2).cells[1],
            "Not sent: the device ended the fax before all of its pages were sent (device code 128) (tries so far: "
            "2); next try at 2026/12/28 10:15:00");
  // A journal of an earlier version, without the retry columns, still
  // shows every row (read only, it is not upgraded by the viewer).
  for (const char* c : {"TryCount", "TryCode", "NextTry"})
    execute("SndLogbook.mdb", std::string("ALTER TABLE T_OutLog DROP COLUMN ") + c);
  ASSERT_TRUE(v.refresh(error)) << error;
  EXPECT_EQ(column(v, kSendView, 1),
            (std::vector<std::string>{labels.get("Status1"), labels.get("Status1"), labels.get("Status1")}));
}

TEST_F(LogbookViewsTest, AWaitingRowOfABroadcastShowsItsRowBeingSent) {
  const int32_t a = addSend({.entryTime = "26/12/01 09:00:01", .status = 1, .bcId = 50, .name = "A"});
  const int32_t b = addSend({.entryTime = "26/12/01 09:00:02", .status = 2, .bcId = 50, .name = "B"});
  addSend({.entryTime = "26/12/01 09:00:03", .status = 1, .errCode = 5, .bcId = 50, .name = "failed before"});
  addReceive();
  JournalViews v(s, labels);
  ASSERT_TRUE(v.refresh(error));
  const std::string sending = labels.get("Status2"), waiting = labels.get("Status1");
  EXPECT_EQ(column(v, kSendView, 1), (std::vector<std::string>{waiting, sending, sending}));
  EXPECT_EQ(v.rows(kSendView)[2].bcId, "50");
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET Status = 16 WHERE RecId = ?", {b});
  ASSERT_TRUE(v.refresh(error));
  EXPECT_EQ(column(v, kSendView, 1), (std::vector<std::string>{waiting, labels.get("Status16"), waiting}));
  (void)a;
}

TEST_F(LogbookViewsTest, AMissingReceiveJournalWarnsOnceAndLeavesOnlyItsView) {
  addSend();
  JournalViews v(s, labels);
  Script script;
  script.messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(v.refresh(error));
  EXPECT_EQ(error, "");
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, labels.get("Message20"));
  EXPECT_EQ(script.asked()[0].caption, labels.get("Form"));
  EXPECT_EQ(v.rows(kSendView).size(), 1u);
  EXPECT_EQ(v.rows(kOwnView).size(), 1u);
  EXPECT_TRUE(v.rows(kReceiveView).empty());
}

TEST_F(LogbookViewsTest, ABrokenJournalIsDeletedOnlyWhenTheUserAgrees) {
  addSend();
  addReceive();
  execute("RcvLogbook.mdb", "DROP TABLE T_InLog");
  JournalViews v(s, labels);
  Script script;
  script.messageBox(plat::ui::id::Cancel).messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(v.refresh(error));
  EXPECT_TRUE(fs::exists(s.recvLogPath));
  EXPECT_FALSE(v.takeJournalDeleted());
  EXPECT_EQ(v.rows(kSendView).size(), 1u);
  EXPECT_FALSE(v.refresh(error));
  EXPECT_FALSE(fs::exists(s.recvLogPath));
  EXPECT_TRUE(v.takeJournalDeleted());
  ASSERT_EQ(script.asked().size(), 2u);
  EXPECT_EQ(script.asked()[0].caption, "ファイルの削除");
  EXPECT_EQ(script.asked()[0].text, "ログテーブルが不正です。\r\nログを表示できません。ファイルを削除します。");
}

TEST_F(LogbookViewsTest, OtherDatabaseErrorsKeepTheLastRows) {
  addSend();
  addReceive();
  JournalViews v(s, labels);
  ASSERT_TRUE(v.refresh(error));
  std::string sort;
  ASSERT_TRUE(v.sortByColumn(kSendView, 7, sort));
  fs::remove(s.sendLogPath);
  fs::remove(s.sendLogPath + "-wal");
  fs::remove(s.sendLogPath + "-shm");
  ASSERT_TRUE(testkit::writeFile(s.sendLogPath, std::string(4096, 'x')));
  EXPECT_FALSE(v.refresh(error));
  EXPECT_NE(error, "");
  EXPECT_EQ(v.rows(kSendView).size(), 1u);
  EXPECT_EQ(v.rows(kReceiveView).size(), 1u);
  EXPECT_EQ(v.sortMarkColumn(kSendView), 7);
  EXPECT_FALSE(v.sortByColumn(kSendView, 3, error));
  EXPECT_EQ(v.rows(kSendView).size(), 1u);
  EXPECT_EQ(v.sortMarkColumn(kSendView), 7);
}

TEST_F(LogbookViewsTest, ColumnsSortByTheDatabaseOrByTextWithADirectionPerColumn) {
  addSend({.entryTime = "26/12/02 09:00:00", .pages = 10, .name = "bea"});
  addSend({.entryTime = "26/12/01 09:00:00", .pages = 9, .name = "Al"});
  addSend({.entryTime = "26/12/03 09:00:00", .pages = 100, .name = "Cid"});
  addReceive({.entryTime = "26/12/01 09:00:00", .scanPages = 10});
  addReceive({.entryTime = "26/12/02 09:00:00", .scanPages = 9});
  JournalViews v(s, labels);
  ASSERT_TRUE(v.refresh(error));
  EXPECT_EQ(v.sortMarkColumn(kSendView), 3);
  EXPECT_EQ(v.caption(kSendView, 3), labels.get("ColumnHeaders4") + " " + labels.get("SortDESC"));
  auto names = [&] { return column(v, kSendView, 7); };
  auto click = [&](int view, int position) { ASSERT_TRUE(v.sortByColumn(view, position, error)) << error; };
  using Names = std::vector<std::string>;

  click(kSendView, 3);  // time: oldest first, then newest
  EXPECT_EQ(names(), (Names{"Al", "bea", "Cid"}));
  EXPECT_EQ(v.caption(kSendView, 3), labels.get("ColumnHeaders4") + " " + labels.get("SortASC"));
  click(kSendView, 3);
  EXPECT_EQ(names(), (Names{"Cid", "bea", "Al"}));
  click(kSendView, 7);  // name: by text, letter case ignored
  EXPECT_EQ(names(), (Names{"Al", "bea", "Cid"}));
  EXPECT_EQ(v.caption(kSendView, 3), labels.get("ColumnHeaders4"));
  click(kSendView, 7);
  EXPECT_EQ(names(), (Names{"Cid", "bea", "Al"}));
  click(kSendView, 4);  // pages as numbers: 9, 10, 100
  EXPECT_EQ(column(v, kSendView, 4), (Names{"9", "10", "100"}));
  click(kSendView, 3);  // time again: the direction it had last
  EXPECT_EQ(names(), (Names{"Cid", "bea", "Al"}));
  click(kSendView, 7);  // and the name's
  EXPECT_EQ(names(), (Names{"Cid", "bea", "Al"}));
  EXPECT_EQ(v.caption(kSendView, 7), labels.get("ColumnHeaders11") + " " + labels.get("SortDESC"));
  // Every row keeps its keys through the sorts.
  for (const JournalRow& r : v.rows(kSendView)) EXPECT_EQ(r.jobFile, "SND0000" + r.recId + ".rqt");

  // A refresh keeps the order chosen, its mark and its direction, with the
  // rows that came meanwhile sorted in, by text and by the database alike;
  // the next click on that column reverses what the list shows.  The views
  // not sorted keep the default order.
  addSend({.entryTime = "26/11/30 09:00:00", .pages = 1, .name = "Dee"});
  ASSERT_TRUE(v.refresh(error));
  EXPECT_EQ(names(), (Names{"Dee", "Cid", "bea", "Al"}));
  EXPECT_EQ(v.caption(kSendView, 7), labels.get("ColumnHeaders11") + " " + labels.get("SortDESC"));
  EXPECT_EQ(v.sortMarkColumn(kOwnView), 3);
  EXPECT_EQ(column(v, kOwnView, 7), (Names{"Cid", "bea", "Al", "Dee"}));
  click(kSendView, 4);  // pages: ascending, as last time
  addSend({.entryTime = "26/12/04 09:00:00", .pages = 50, .name = "Eve"});
  ASSERT_TRUE(v.refresh(error));
  EXPECT_EQ(column(v, kSendView, 4), (Names{"1", "9", "10", "50", "100"}));
  EXPECT_EQ(v.sortMarkColumn(kSendView), 4);
  click(kSendView, 4);
  EXPECT_EQ(column(v, kSendView, 4), (Names{"100", "50", "10", "9", "1"}));
  ASSERT_TRUE(v.refresh(error));
  EXPECT_EQ(column(v, kSendView, 4), (Names{"100", "50", "10", "9", "1"}));
  EXPECT_TRUE(v.sortDescending(kSendView));

  // The receive view's pages are its scanned pages.
  click(kReceiveView, 4);
  EXPECT_EQ(column(v, kReceiveView, 4), (Names{"9", "10"}));
  // An empty view sorts to nothing and the mark moves.
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET DelFlag = 1");
  click(kOwnView, 5);
  EXPECT_TRUE(v.rows(kOwnView).empty());
  EXPECT_EQ(v.sortMarkColumn(kOwnView), 5);
}

TEST_F(LogbookViewsTest, ColumnsAreToldApartByNumberWhenTheirCaptionsAreMissing) {
  // A label file without column captions: every caption reads "LOSS".
  const std::string bare = rootPath("bare.ini");
  ASSERT_TRUE(testkit::writeFile(bare,
                                 "[LogManagerLabelName]\nSortASC=up\nSortDESC=down\nColumnSize6=wide\n"
                                 "ColumnSize7= 900 \nColumnSize8=-5\n"));
  const Labels bareLabels(bare);
  addSend({.entryTime = "26/12/01 09:00:00", .pages = 10, .name = "b"});
  addSend({.entryTime = "26/12/02 09:00:00", .pages = 9, .name = "a"});
  addReceive();
  JournalViews v(s, bareLabels);
  ASSERT_TRUE(v.refresh(error));
  EXPECT_EQ(v.caption(kSendView, 4), "LOSS");
  // Widths that are no number, or none, are the default.
  EXPECT_EQ(v.columnWidth(6), 1440);
  EXPECT_EQ(v.columnWidth(7), 900);
  EXPECT_EQ(v.columnWidth(8), 1440);
  EXPECT_EQ(v.columnWidth(11), 1440);
  ASSERT_TRUE(v.sortByColumn(kSendView, 4, error));  // pages, by the database
  EXPECT_EQ(column(v, kSendView, 4), (std::vector<std::string>{"9", "10"}));
  ASSERT_TRUE(v.sortByColumn(kSendView, 7, error));  // the name, by text
  EXPECT_EQ(column(v, kSendView, 7), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(v.caption(kSendView, 7), "LOSS up");
}

// A finished send row written as it stands, with its own id, time and name.
std::string sendRowInsert(const std::string& values) {
  return "INSERT INTO T_OutLog (RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, "
         "EndTime, BcId, APName, OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, DelFlag) " +
         values;
}
std::string sendRow(int id, const std::string& time, const std::string& name, const std::string& pc = "DESK1") {
  return sendRowInsert("VALUES (" + std::to_string(id) + ", 0, 16, 0, 'FaxDriver', 0, 2, 'SND" + std::to_string(id) +
                       ".rqt', 1, '" + time + "', '', 0, '', 'Doc', '" + pc + "', '" + name +
                       "', '0123', '', '', '', 0)");
}

// The rows of a view as lines: the record id, the texts, the job file.
std::vector<std::string> lines(const JournalViews& v, int view) {
  std::vector<std::string> out;
  for (const JournalRow& r : v.rows(view)) {
    std::string line = r.recId;
    for (const std::string& c : r.cells) line += "|" + c;
    out.push_back(line + "|" + r.jobFile + "|" + r.bcId);
  }
  return out;
}

// A history: the queue's ids 1 to 20 (a few of them waiting), and 60
// older rows archived above them, every other one entered on another PC.
// After each change another process could make, the views that were
// refreshed all along show what a window opened anew shows, and what they
// say changed is all that differs from the rows before.
TEST_F(LogbookViewsTest, ARefreshAfterEachChangeShowsWhatAFullReadShows) {
  lacking = {"ErrCode2", "ErrCode7"};
  addReceive();
  addSend({.status = 16});
  execute("SndLogbook.mdb", "DELETE FROM T_OutLog");
  execute("SndLogbook.mdb",
          sendRowInsert("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) SELECT i, 0, "
                        "CASE WHEN i % 5 = 0 THEN 1 ELSE 16 END, 0, 'FaxDriver', 0, 2, printf('SND%05d.rqt', i), 1, "
                        "printf('26/03/%02d 10:00:00', i), '', 0, '', 'Doc', 'DESK1', 'Queue ' || i, '0123', '', '', "
                        "'', 0 FROM n"));
  execute("SndLogbook.mdb",
          sendRowInsert("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1059) SELECT i, "
                        "0, 16, i % 3, 'FaxDriver', 0, 2, printf('SND%05d.rqt', i), 1, printf('26/02/%02d %02d:00:00', "
                        "1 + (i - 1000) / 24, (i - 1000) % 24), '', 0, '', 'Doc', CASE WHEN i % 2 = 0 THEN 'DESK1' "
                        "ELSE 'DESK2' END, 'Old ' || i, '0123', '', '', '', 0 FROM n"));
  // Another journal under the same name: the same ids, other rows.
  const std::string other = rootPath("other.mdb");
  {
    fs::copy_file(s.sendLogPath, other);
    plat::db::Database db;
    ASSERT_EQ(plat::db::Database::open(other, db), plat::db::Result::Ok);
    ASSERT_EQ(db.execute("DELETE FROM T_OutLog"), plat::db::Result::Ok);
    for (int id : {3, 1000, 1001})
      ASSERT_EQ(db.execute(sendRow(id, "26/01/0" + std::to_string(id % 9) + " 08:00:00", "Other")),
                plat::db::Result::Ok);
    db.close();
  }

  struct Change {
    const char* what;
    std::vector<std::string> statements;
    bool replace = false;  // the other journal moved over this one
  };
  const Change changes[] = {
      {"nothing", {}},
      {"a new row on top", {sendRow(21, "26/03/30 10:00:00", "New")}},
      {"a queue row ended", {"UPDATE T_OutLog SET Status = 16, ErrCode = 7 WHERE RecId = 5"}},
      {"a queue row deleted", {"UPDATE T_OutLog SET DelFlag = 1 WHERE RecId = 10"}},
      {"an archived row deleted", {"DELETE FROM T_OutLog WHERE RecId = 1030"}},
      {"an archived row marked deleted by an earlier version", {"UPDATE T_OutLog SET DelFlag = 1 WHERE RecId = 1011"}},
      {"old rows archived above the others",
       {sendRow(1060, "26/01/15 10:00:00", "Archived"), sendRow(1061, "26/01/15 10:00:00", "Archived", "DESK2"),
        "UPDATE T_OutLog SET DelFlag = 1 WHERE RecId IN (1, 2)"}},
      {"the newest archived rows deleted and their ids given again",
       {"DELETE FROM T_OutLog WHERE RecId >= 1060", sendRow(1060, "26/01/20 10:00:00", "Again"),
        sendRow(1061, "26/01/21 10:00:00", "Again", "DESK2")}},
      {"the highest archived row deleted", {"DELETE FROM T_OutLog WHERE RecId = 1061"}},
      {"a row dated in the future", {sendRow(22, "29/01/01 10:00:00", "Future")}},
      {"a row entered after the clock was turned back", {sendRow(23, "26/02/10 12:30:00", "Back")}},
      {"the year changes",
       {sendRow(24, "26/12/31 23:59:59", "Old year"), sendRow(25, "27/01/01 00:00:01", "New year")}},
      {"rows of one time", {sendRow(1070, "26/03/02 10:00:00", "Same"), sendRow(26, "26/03/02 10:00:00", "Same")}},
      {"a row without a time", {sendRow(1071, "", "No time")}},
      {"rows of many pages, of none and without a count",
       {"UPDATE T_OutLog SET Pages = 12, CSPages = 3 WHERE RecId = 7", "UPDATE T_OutLog SET Pages = 0 WHERE RecId = 8",
        sendRowInsert("VALUES (1073, 0, 16, 0, 'FaxDriver', 0, 2, 'SND1073.rqt', 12, '26/02/20 10:00:00', '', 0, "
                      "'', 'Doc', 'DESK2', 'Archived many', '0123', '', '', '', 0)"),
        "UPDATE T_OutLog SET CSPages = 5 WHERE RecId = 1073",
        sendRowInsert("VALUES (1072, 0, 16, 0, 'FaxDriver', 0, 2, 'SND1072.rqt', NULL, '26/03/03 10:00:00', '', 0, "
                      "'', 'Doc', 'DESK1', 'No pages', '0123', '', '', '', 0)"),
        sendRowInsert("VALUES (27, 0, 16, 0, 'FaxDriver', 0, 2, 'SND27.rqt', 30, '26/03/03 10:00:00', '', 0, '', "
                      "'Doc', 'DESK1', 'Many pages', '0123', '', '', '', 0)")}},
      {"the journal replaced", {}, true},
      {"a new row in the other journal", {sendRow(1002, "26/01/05 08:00:00", "Other new")}},
      {"every row deleted", {"DELETE FROM T_OutLog"}},
      {"a row in the emptied journal", {sendRow(1, "26/04/01 10:00:00", "First")}},
  };
  JournalViews kept(s, labels);
  ASSERT_TRUE(kept.refresh(error)) << error;
  ASSERT_EQ(kept.rows(kSendView).size(), 80u);
  // And views sorted all along, by a text or by the database, sort as views
  // made anew.
  const std::vector<std::vector<int>> sorts = {{7}, {3}, {4}, {4, 4}, {5}, {4, 7}};
  std::vector<std::unique_ptr<JournalViews>> keptSorted;
  for (const std::vector<int>& clicks : sorts) {
    keptSorted.push_back(std::make_unique<JournalViews>(s, labels));
    ASSERT_TRUE(keptSorted.back()->refresh(error)) << error;
    for (int position : clicks) ASSERT_TRUE(keptSorted.back()->sortByColumn(kSendView, position, error)) << error;
  }
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    for (const std::string& sql : c.statements) execute("SndLogbook.mdb", sql);
    if (c.replace) fs::rename(other, s.sendLogPath);
    std::vector<std::string> before[kViewCount];
    for (int v = 0; v < kViewCount; ++v) before[v] = lines(kept, v);
    ASSERT_TRUE(kept.refresh(error)) << error;
    JournalViews fresh(s, labels);
    ASSERT_TRUE(fresh.refresh(error)) << error;
    for (int v = 0; v < kViewCount; ++v) {
      const std::vector<std::string> now = lines(kept, v);
      EXPECT_EQ(now, lines(fresh, v)) << "view " << v;
      const RowChange d = kept.lastChange(v);
      ASSERT_EQ(before[v].size() - d.removed + d.added, now.size()) << "view " << v;
      const size_t after = now.size() - d.first - d.added;
      EXPECT_TRUE(std::equal(now.begin(), now.begin() + ptrdiff_t(d.first), before[v].begin()));
      EXPECT_TRUE(std::equal(now.end() - ptrdiff_t(after), now.end(), before[v].end() - ptrdiff_t(after)));
      if (std::string(c.what) == "nothing") {
        EXPECT_EQ(d.added + d.removed, 0u);
      }
      if (std::string(c.what) == "a new row on top" && v == kSendView) {
        EXPECT_TRUE(d.first == 0 && d.removed == 0 && d.added == 1);
      }
    }
    for (size_t i = 0; i < sorts.size(); ++i) {
      ASSERT_TRUE(keptSorted[i]->refresh(error)) << error;
      JournalViews anew(s, labels);
      ASSERT_TRUE(anew.refresh(error)) << error;
      for (int position : sorts[i]) ASSERT_TRUE(anew.sortByColumn(kSendView, position, error)) << error;
      EXPECT_EQ(lines(*keptSorted[i], kSendView), lines(anew, kSendView)) << "sort " << i;
      if (std::string(c.what) == "nothing") {
        EXPECT_EQ(keptSorted[i]->lastChange(kSendView).added, 0u) << "sort " << i;
      }
    }
  }
  EXPECT_EQ(lines(kept, kSendView),
            (std::vector<std::string>{"1|" + labels.get("Status16") + "|" + labels.get("ErrCode0") + "|" +
                                      time("26/04/01 10:00:00") + "|1||DESK1|First|0123|SND1.rqt|"}));
}

// A view the user sorted keeps its order through refreshes, and the rows
// that come are sorted in as the same clicks sort them in views made anew:
// a text sort made on top of another sort keeps that sort among its equal
// texts.  Whatever its sort, a view reads only the queue and the archive's
// new rows: an archived row changed behind the journal library's back (it
// never changes one) still shows as it was.
TEST_F(LogbookViewsTest, ASortedViewKeepsItsOrderThroughRefreshesAndReadsOnlyWhatItMust) {
  // Names and pages repeat, in orders other than that of the times.
  addReceive();
  addSend({.status = 16});
  execute("SndLogbook.mdb", "DELETE FROM T_OutLog");
  execute("SndLogbook.mdb",
          sendRowInsert("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) SELECT i, 0, "
                        "CASE WHEN i % 4 = 0 THEN 1 ELSE 16 END, 0, 'FaxDriver', 0, 2, printf('SND%05d.rqt', i), "
                        "(i * 7) % 4 + 1, printf('26/03/%02d 10:00:00', i), '', 0, '', 'Doc', 'DESK1', "
                        "'Name ' || (i % 3), '0123', '', '', '', 0 FROM n"));
  execute("SndLogbook.mdb",
          sendRowInsert("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1047) SELECT i, "
                        "0, 16, 0, 'FaxDriver', 0, 2, printf('SND%05d.rqt', i), (i * 5) % 4 + 1, "
                        "printf('26/02/%02d %02d:00:00', 1 + (i - 1000) / 24, (i - 1000) % 24), '', 0, '', 'Doc', "
                        "'DESK1', 'Name ' || (i % 3), '0123', '', '', '', 0 FROM n"));
  struct Case {
    const char* what;
    std::vector<int> clicks;  // the columns clicked, in turn
    bool readsNewOnly;
  };
  const Case cases[] = {
      {"not sorted", {}, true},
      {"by the name", {7}, true},
      {"by the name, descending", {7, 7}, true},
      {"by the name, then the status", {7, 1}, true},
      {"by the time, oldest first", {3}, true},
      {"by the time, then back to newest first", {3, 3}, true},
      {"by the pages, by the time twice", {4, 3, 3}, true},
      {"by the pages", {4}, true},
      {"by the pages, descending", {4, 4}, true},
      {"by the pages sent", {5}, true},
      {"by the pages, then the name", {4, 7}, true},
      {"by the pages, the name, the status", {4, 7, 1}, true},
      {"by the name, the status, the name again", {7, 1, 7}, true},
      {"by the time, oldest first, then the name", {3, 7}, true},
  };
  int next = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JournalViews kept(s, labels);
    ASSERT_TRUE(kept.refresh(error)) << error;
    for (int position : c.clicks) ASSERT_TRUE(kept.sortByColumn(kSendView, position, error)) << error;
    const std::vector<std::string> sorted = lines(kept, kSendView);
    ASSERT_TRUE(kept.refresh(error)) << error;
    EXPECT_EQ(lines(kept, kSendView), sorted);
    // A row enters the queue and one is archived, with names and pages
    // that others have.
    ++next;
    execute("SndLogbook.mdb", sendRow(12 + next, "26/03/0" + std::to_string(next % 9 + 1) + " 12:00:00", "Name 1"));
    execute("SndLogbook.mdb", sendRow(1047 + next, "26/02/01 0" + std::to_string(next % 9) + ":30:00", "Name 2"));
    ASSERT_TRUE(kept.refresh(error)) << error;
    JournalViews anew(s, labels);
    ASSERT_TRUE(anew.refresh(error)) << error;
    for (int position : c.clicks) ASSERT_TRUE(anew.sortByColumn(kSendView, position, error)) << error;
    EXPECT_EQ(lines(kept, kSendView), lines(anew, kSendView));
    EXPECT_EQ(kept.sortMarkColumn(kSendView), anew.sortMarkColumn(kSendView));
    EXPECT_EQ(kept.sortDescending(kSendView), anew.sortDescending(kSendView));
    execute("SndLogbook.mdb", "UPDATE T_OutLog SET CSName = 'Behind' WHERE RecId = 1010");
    ASSERT_TRUE(kept.refresh(error)) << error;
    const std::vector<std::string> names = column(kept, kSendView, 7);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Behind") == 0, c.readsNewOnly);
    execute("SndLogbook.mdb", "UPDATE T_OutLog SET CSName = 'Name 2' WHERE RecId = 1010");
  }
}

// A box of the receive view waits for the user, and the send journal's
// writers do not wait with it: the read of the send views has ended by
// then, also where the journal has no write-ahead log (a network share).
TEST_F(LogbookViewsTest, TheSendJournalsWritersDoNotWaitForABoxOfTheReceiveView) {
  testkit::qtApp();
  const dbfixture::RollbackJournals rollback;
  ASSERT_FALSE(fs::exists(s.sendLogPath));
  addSend();  // no receive journal: its view warns
  JournalViews v(s, labels);
  bool shown = false;
  plat::db::Result wrote = plat::db::Result::Busy;
  QTimer whileShown;
  QObject::connect(&whileShown, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    whileShown.stop();
    shown = true;
    plat::db::Database writer;
    plat::db::OpenOptions options;
    options.busyTimeoutMs = 200;
    wrote = plat::db::Database::open(s.sendLogPath, writer, options);
    if (wrote == plat::db::Result::Ok) wrote = writer.execute("UPDATE T_OutLog SET CSName = 'during the box'");
    writer.close();
    box->reject();
  });
  whileShown.start(10);
  Script script;
  script.show();
  EXPECT_FALSE(v.refresh(error));
  ASSERT_TRUE(shown);
  EXPECT_EQ(wrote, plat::db::Result::Ok);
  EXPECT_EQ(column(v, kSendView, 7), (std::vector<std::string>{"Smith"}));
}

TEST_F(LogbookViewsTest, ARefreshDuringAWriteSeesTheRowsCommittedBefore) {
  addSend();
  addReceive();
  plat::db::Database writer;
  ASSERT_EQ(plat::db::Database::open(s.sendLogPath, writer), plat::db::Result::Ok);
  {
    plat::db::Transaction tx(writer);
    ASSERT_TRUE(tx.ok());
    ASSERT_EQ(writer.execute("UPDATE T_OutLog SET CSName = 'changing'"), plat::db::Result::Ok);
    JournalViews v(s, labels);
    ASSERT_TRUE(v.refresh(error)) << error;
    EXPECT_EQ(column(v, kSendView, 7), (std::vector<std::string>{"Smith"}));
    tx.commit();
    ASSERT_TRUE(v.refresh(error)) << error;
    EXPECT_EQ(column(v, kSendView, 7), (std::vector<std::string>{"changing"}));
  }
  writer.close();
}

TEST_F(LogbookViewsTest, RefreshesWhileOtherProcessesEnterAndEndJobs) {
  addSend();
  addReceive();
  JournalViews v(s, labels);
  ASSERT_TRUE(v.refresh(error));
  // One process enters and releases jobs, the other takes and ends them,
  // as the fax sender and the port controller do.
  // Ended with the test, also when it fails early.
  testkit::ToolProcess client, porter;
  auto run = [&](const char* op, testkit::ToolProcess& p) {
    ASSERT_TRUE(
        p.start({plat::path::join(buildProgramFolder(), "LedgerClient"), op, outFolder + "/", "150", rootPath(op)},
                testkit::ToolProcess::Output::Inherited));
  };
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET Status = 16");
  // A history above the queue's ids, which every refresh keeps.
  execute("SndLogbook.mdb",
          sendRowInsert("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1099) SELECT i, "
                        "0, 16, 0, 'FaxDriver', 0, 2, printf('SND%05d.rqt', i), 1, '25/06/01 10:00:00', '', 0, '', "
                        "'Doc', 'DESK1', 'Old ' || i, '0123', '', '', '', 0 FROM n"));
  run("enter", client);
  run("take", porter);
  size_t last = 1;
  int refreshes = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (client.running() && std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(v.refresh(error)) << error;
    EXPECT_GE(v.rows(kSendView).size(), last);
    last = v.rows(kSendView).size();
    ++refreshes;
  }
  for (auto [p, op] : {std::pair{&client, "enter"}, std::pair{&porter, "take"}}) {
    // The clients' own bound: a take gives up after five minutes.  The
    // client's lines name the result code of each failed call.
    EXPECT_EQ(p->wait(std::chrono::minutes(6)), 0) << op << ":\n" << testkit::readFile(rootPath(op));
  }
  ASSERT_TRUE(v.refresh(error)) << error;
  EXPECT_EQ(v.rows(kSendView).size(), 251u);
  EXPECT_EQ(column(v, kSendView, 1), std::vector<std::string>(251, labels.get("Status16")));
  EXPECT_GT(refreshes, 0);
  JournalViews fresh(s, labels);
  ASSERT_TRUE(fresh.refresh(error)) << error;
  for (int view = 0; view < kViewCount; ++view) EXPECT_EQ(lines(v, view), lines(fresh, view));
}

}  // namespace
}  // namespace logbook::testing
