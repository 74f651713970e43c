// The room the editors' main windows keep to and the helpers that fit a
// window into it: the button row, the texts beside moved buttons.
#include <toollib/window_room.h>

#include <plat/ui/dialog.h>

#include <testkit/qt_app.h>

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using plat::ui::Ctl;

namespace room {
constexpr int kFirst = 101, kSecond = 102, kThird = 103, kName = 110, kStatus = 111, kButton = 112, kState = 113;
}  // namespace room
using namespace room;

// A form with a row of three buttons, a name and a status line left of a
// button and a state text beside it.
class RoomForm : public plat::ui::Dialog {
 public:
  RoomForm()
      : Dialog({{"Room", 300, 120, 8},
                {{Ctl::PushButton, kFirst, "Read Settings from Device", {5, 90, 60, 14}},
                 {Ctl::PushButton, kSecond, "Send", {70, 90, 60, 14}},
                 {Ctl::PushButton, kThird, "Exit", {135, 90, 60, 14}},
                 {Ctl::LText, kName, "Model", {30, 6, 180, 12}},
                 {Ctl::LText, kStatus, "Status", {30, 20, 235, 10}},
                 {Ctl::PushButton, kButton, "Online", {270, 4, 25, 14}},
                 {Ctl::RText, kState, "State", {270, 21, 25, 8}}}}) {
    finishLayout();
  }
  int right(int id) const { return GetDlgItem(id)->geometry().right() + 1; }
};

TEST(WindowRoom, ARowTooNarrowForItsTextsGivesUpItsGapsFirstAndSaysWhenItStillRunsOver) {
  testkit::qtApp();
  RoomForm form;
  const std::vector<int> row{kFirst, kSecond, kThird};
  const int texts = toollib::MfpRowWidth(form, row, 0), gap = 6, left = 10;
  ASSERT_GT(texts, 0);
  struct Case {
    int room;  // the row's width less the texts'
    bool fits;
    int gapAfter;
  };
  const Case cases[] = {{2 * gap, true, gap},
                        {2 * toollib::kLeastButtonGap + 1, true, toollib::kLeastButtonGap},
                        {2 * toollib::kLeastButtonGap - 1, false, toollib::kLeastButtonGap},
                        {-20, false, toollib::kLeastButtonGap}};
  for (const Case& c : cases) {
    const int right = left + texts + c.room;
    EXPECT_EQ(toollib::MfpSpreadButtons(form, row, left, right, 80, 20, gap), c.fits) << c.room;
    EXPECT_EQ(form.GetDlgItem(kSecond)->x() - form.right(kFirst), c.gapAfter) << c.room;
    // No text is cut: each button holds its text.
    for (int id : row) {
      EXPECT_GE(form.GetDlgItem(id)->width(), form.GetDlgItem(id)->sizeHint().width()) << c.room << " " << id;
    }
    if (c.fits) {
      EXPECT_EQ(form.right(kThird), right) << c.room;
    }
  }
  EXPECT_EQ(toollib::MfpRowWidth(form, row, gap), texts + 2 * gap);
}

TEST(WindowRoom, TextsEndBeforeTheItemsMovedInBesideThemAndNeverGetANegativeWidth) {
  testkit::qtApp();
  RoomForm form;
  const int unitsGap = form.MapDialogRect({0, 0, 4, 0}).width();
  const int nameWidth = form.GetDlgItem(kName)->width();
  const std::vector<int> moved{kButton, kState};
  // In place, neither text reaches its neighbour: both keep their widths.
  const int statusWidth = form.GetDlgItem(kStatus)->width();
  toollib::MfpEndTextsBefore(form, {kName, kStatus}, moved);
  EXPECT_EQ(form.GetDlgItem(kName)->width(), nameWidth);
  EXPECT_EQ(form.GetDlgItem(kStatus)->width(), statusWidth);
  // Moved in part way: the status ends before the state text on its line,
  // the name before the button on its own.
  const int x0 = form.GetDlgItem(kButton)->x();
  toollib::MfpShiftItems(form, moved, -(x0 - form.GetDlgItem(kName)->x()) / 2);
  toollib::MfpEndTextsBefore(form, {kName, kStatus}, moved);
  EXPECT_EQ(form.right(kName), form.GetDlgItem(kButton)->x() - unitsGap);
  EXPECT_EQ(form.right(kStatus), form.GetDlgItem(kState)->x() - unitsGap);
  // Moved onto the texts' left edge: they are empty, not negative.
  toollib::MfpShiftItems(form, moved, form.GetDlgItem(kName)->x() - form.GetDlgItem(kButton)->x());
  toollib::MfpEndTextsBefore(form, {kName, kStatus}, moved);
  EXPECT_EQ(form.GetDlgItem(kName)->width(), 0);
  EXPECT_EQ(form.GetDlgItem(kStatus)->width(), 0);
}

}  // namespace
