// The date format dialog driven by clicks and keys: which formats it lists,
// the preselected row, the era member whose era holds the day, and what OK,
// Cancel and the close box hand back.  The day is fixed (16 December 2026)
// by the test services.
#include "support.h"

#include <coverlet/designer/date_format_dialog.h>

#include <plat/db.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>

#include <gtest/gtest.h>

namespace coverlet::designer::testing {
namespace {

namespace pu = plat::ui;
using FormatDlg = DateFormatDialog;

class DateFormatDialogTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    program.countryCode = 81;
    // Beside the shipped formats: a later era member and a format of
    // another country (never listed), a plain row numbered 20, and a
    // format whose range ended before the day.
    plat::db::Database db;
    ASSERT_EQ(plat::db::Database::open(program.databasePath, db), plat::db::Result::Ok);
    for (const char* row : {"(12, 81, '2019-05-01 00:00:00', '2099-12-31 00:00:00', 'yy', 'm', 'd', 'R', '.', '.', '')",
                            "(30, 2, '1900-01-01 00:00:00', '2099-12-31 00:00:00', 'yyyy', 'mm', 'dd', '', '-', '-', '')",
                            "(20, 0, '1900-01-01 00:00:00', '2099-12-31 00:00:00', 'yyyy', 'mm', 'dd', ' [', '.', '.', '] ')",
                            "(26, 0, '1900-01-01 00:00:00', '2000-12-31 00:00:00', 'dd', 'mm', 'yyyy', '', '.', '.', NULL)"})
      ASSERT_EQ(db.execute(std::string("INSERT INTO mstDate VALUES ") + row), plat::db::Result::Ok);
  }

  // Opens the dialog over `dateFormatNo` and lets `drive` work it.
  bool run(int& dateFormatNo, std::function<void(pu::script::DialogDriver&)> drive) {
    pu::script::Script script;
    script.dialog(program.labels.get(70), std::move(drive));
    FormatDlg dialog(program.labels, program.databasePath, program.countryCode, services().formatDate, nullptr);
    const bool ok = dialog.choose(dateFormatNo);
    EXPECT_EQ(script.unanswered(), 0u);
    return ok;
  }
  static std::vector<std::string> rows(pu::script::DialogDriver& d) {
    pu::script::ControlDriver list(d.window(), FormatDlg::IdList);
    std::vector<std::string> out;
    for (int i = 0; i < list.itemCount(); ++i) out.push_back(list.itemText(i));
    return out;
  }
};

TEST_F(DateFormatDialogTest, ListsTheCountrysFormatsWithThePreselectedRowAndItsSample) {
  int no = 22;
  const bool ok = run(no, [&](pu::script::DialogDriver& d) {
    // Era groups by their first member only, in angle brackets; the plain
    // row 20 as it stands, trimmed; rows of other countries left out.
    EXPECT_EQ(rows(d), (std::vector<std::string>{"<平成>yy年m月d日", "yyyy年m月d日", "yyyy/mm/dd", "[yyyy.mm.dd]",
                                                 "dd.mm.yyyy"}));
    EXPECT_EQ(pu::script::ControlDriver(d.window(), FormatDlg::IdList).current(), 2);
    EXPECT_EQ(d.text(FormatDlg::IdSample), "2026/12/16");
    EXPECT_EQ(d.text(pu::IDOK), program.labels.get(51));
    EXPECT_EQ(d.text(pu::IDCANCEL), program.labels.get(52));
    d.click(pu::IDOK);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(no, 22);
}

TEST_F(DateFormatDialogTest, OkHandsBackTheSampleOfTheClickedRow) {
  struct Case {
    int row;
    std::string sample;
    int answer;
  };
  // The Heisei era ended before the day: the first later member whose era
  // holds it answers.  A plain format that ended shows "False" and still
  // answers its own number.
  for (const Case& c : {Case{0, "令和8年12月16日", 2}, Case{1, "2026年12月16日", 21}, Case{4, "False", 26}}) {
    SCOPED_TRACE(c.row);
    int no = 22;
    EXPECT_TRUE(run(no, [&](pu::script::DialogDriver& d) {
      pu::script::ControlDriver(d.window(), FormatDlg::IdList).clickItem(c.row);
      EXPECT_EQ(d.text(FormatDlg::IdSample), c.sample);
      d.click(pu::IDOK);
    }));
    EXPECT_EQ(no, c.answer);
  }
}

TEST_F(DateFormatDialogTest, CancelAndTheCloseBoxKeepTheNumber) {
  for (const bool closeBox : {false, true}) {
    int no = 23;  // another country's format: no row selected at first
    EXPECT_FALSE(run(no, [&](pu::script::DialogDriver& d) {
      pu::script::ControlDriver(d.window(), FormatDlg::IdList).clickItem(0);
      if (closeBox) d.window()->close();
      else d.click(pu::IDCANCEL);
    }));
    EXPECT_EQ(no, 23);
  }
}

TEST_F(DateFormatDialogTest, WithoutASelectedRowThereIsNoSampleAndNoOk) {
  // A later era member matches no row: nothing is selected until a click.
  int no = 12;
  EXPECT_TRUE(run(no, [&](pu::script::DialogDriver& d) {
    EXPECT_EQ(pu::script::ControlDriver(d.window(), FormatDlg::IdList).current(), -1);
    EXPECT_EQ(d.text(FormatDlg::IdSample), "");
    EXPECT_FALSE(d.enabled(pu::IDOK));
    d.press(pu::vk::Return);
    EXPECT_TRUE(d.isOpen());
    // A key moves the selection as a click does, sample and answer with it.
    pu::script::ControlDriver(d.window(), FormatDlg::IdList).clickItem(3).press(pu::vk::Down);
    EXPECT_EQ(d.text(FormatDlg::IdSample), "False");
    EXPECT_TRUE(d.enabled(pu::IDOK));
    d.click(pu::IDOK);
  }));
  EXPECT_EQ(no, 26);
}

}  // namespace
}  // namespace coverlet::designer::testing
