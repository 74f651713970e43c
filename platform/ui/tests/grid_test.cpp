// The text grid: cells by row and column with the fixed header row and
// number column, sizes in twips, the current cell and selection under real
// clicks, drags and keys, the events in their order, sorting by a
// comparison and the selection colours.
#include <gtest/gtest.h>
#include <plat/ui/dialog.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/grid.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <string>
#include <vector>

namespace {

using plat::ui::Grid;
using plat::ui::script::ControlDriver;
namespace vk = plat::ui::vk;

constexpr int IdGrid = 1025;

// Each test starts with a shown dialog holding one filled grid. The grid's events are written as
// strings into seen_, so a test can compare both what fired and in which order.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    // Script driver failures are only collected here; TearDown turns them into a test failure. The
    // handler captures this, so TearDown also clears it before the fixture goes away.
    plat::ui::script::setFailureHandler([this](const std::string& what) { failures_.push_back(what); });
    dialog_ = std::make_unique<plat::ui::Dialog>(plat::ui::DialogTemplate{
        {"Grid", 300, 200}, {{plat::ui::Ctl::Custom, IdGrid, "", {5, 5, 290, 190}, 0, plat::ui::makeControl<Grid>}}});
    grid_ = dialog_->GetDlgItem<Grid>(IdGrid);
    ASSERT_NE(grid_, nullptr);
    grid_->setRows(5);
    grid_->setCols(3);
    const char* cells[5][3] = {{"", "Name", "Number"}, {"1", "Oak", "30"}, {"2", "Ash", "4"}, {"3", "Elm", "100"}, {"", "", ""}};
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 3; ++c) grid_->setText(r, c, cells[r][c]);
      // Row data starts equal to the row index, so after a move it still tells which original row
      // a line came from.
      grid_->setRowData(r, r);
    }
    auto& ev = grid_->events();
    ev.click = [this] { seen_.push_back("click " + cell()); };
    ev.doubleClick = [this] { seen_.push_back("dblclick " + cell()); };
    // Button events log the cell under the pointer, while click and move events log the current
    // cell; the two can differ.
    ev.mouseDown = [this](int b, int, int, int) { seen_.push_back("down " + std::to_string(b) + " " + mouse()); };
    ev.mouseUp = [this](int b, int, int, int) { seen_.push_back("up " + std::to_string(b) + " " + mouse()); };
    ev.currentCellChanged = [this] { seen_.push_back("moved " + cell()); };
    ev.keyDown = [this](int& key, int shift) {
      seen_.push_back("key " + std::to_string(key) + " " + std::to_string(shift));
      // The entry is logged before the key is zeroed, so F2 still shows up as 113.
      if (key == vk::F2) key = 0;
    };
    dialog_->Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    grid_->setCurrent(1, 1);
    // Drops whatever the set-up itself logged, so each test starts at cell 1,1 with an empty
    // record.
    seen_.clear();
  }
  void TearDown() override {
    plat::ui::script::setFailureHandler({});
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(failures_.empty()) << failures_.front();
  }
  std::string cell() const { return std::to_string(grid_->row()) + "," + std::to_string(grid_->col()); }
  std::string mouse() const { return std::to_string(grid_->mouseRow()) + "," + std::to_string(grid_->mouseCol()); }
  // Skips the header row, so element 0 is grid row 1.
  std::vector<std::string> column(int c) const {
    std::vector<std::string> out;
    for (int r = 1; r < grid_->rows(); ++r) out.push_back(grid_->text(r, c));
    return out;
  }
  ControlDriver driver() { return ControlDriver(dialog_.get(), IdGrid); }

  std::unique_ptr<plat::ui::Dialog> dialog_;
  // Looked up in dialog_, and valid only as long as that dialog lives.
  Grid* grid_ = nullptr;
  std::vector<std::string> seen_, failures_;
};

TEST_F(GridTest, FixedCellsAreTheHeadersAndRowsMoveWithTheirTextsAndData) {
  // The model leaves out the fixed row and column: grid cell (r, c) is model index (r-1, c-1), so
  // index(0, 1) reads grid cell 1,2, "30".
  EXPECT_EQ(grid_->model()->headerData(0, Qt::Horizontal).toString(), "Name");
  EXPECT_EQ(grid_->model()->headerData(1, Qt::Vertical).toString(), "2");
  EXPECT_EQ(grid_->model()->index(0, 1).data().toString(), "30");

  // Tabs separate the cells. Birch goes in at row 2, between Oak and Ash; removing row 1 then
  // drops Oak and leaves Birch at 1 and Ash at 2.
  grid_->addRow("x\tBirch\t7", 2);
  grid_->removeRow(1);
  EXPECT_EQ(column(1), (std::vector<std::string>{"Birch", "Ash", "Elm", ""}));
  EXPECT_EQ(grid_->rowData(2), 2);  // Ash's
  EXPECT_EQ(grid_->rowData(1), 0);  // the new row's
  grid_->removeRow(0);              // the header row stays
  EXPECT_EQ(grid_->rows(), 5);
  grid_->setCols(2);
  // Column 2 no longer exists, and reading it gives an empty text.
  EXPECT_EQ(grid_->text(1, 2), "");
  EXPECT_EQ(driver().itemText(1, 1), "Birch");
}

TEST_F(GridTest, SizesAreTwipsAtTheLogicalResolution) {
  const int dpi = grid_->logicalDpiX();
  // 1440 twips are one inch, so the column is as many pixels wide as the logical DPI. The view's
  // columnWidth(0) is grid column 1; grid column 0 is the vertical header.
  grid_->setColWidth(1, 1440);
  grid_->setColWidth(0, 720);
  EXPECT_EQ(grid_->columnWidth(0), dpi);
  EXPECT_EQ(grid_->verticalHeader()->width(), dpi / 2);
  EXPECT_EQ(grid_->colWidth(1), 1440);
  // Positions add up the widths to the left, number column included.
  EXPECT_EQ(grid_->colPos(1), 720);
  EXPECT_EQ(grid_->colPos(2), 720 + 1440);
  grid_->setRowHeight(0, 720);
  grid_->setRowHeight(2, 1440);
  EXPECT_EQ(grid_->rowHeight(0), 720);
  EXPECT_EQ(grid_->rowHeight(2), 1440);
  grid_->setCurrent(2, 1);
  EXPECT_EQ(grid_->cellWidth(), 1440);
  EXPECT_EQ(grid_->cellHeight(), 1440);
}

TEST_F(GridTest, ClicksSetTheCurrentCellAndReportTheCellUnderThePointer) {
  driver().clickItem(2, 2);
  // The press is reported before the current cell moves, and the click comes after the release.
  EXPECT_EQ(seen_, (std::vector<std::string>{"down 1 2,2", "moved 2,2", "up 1 2,2", "click 2,2"}));
  seen_.clear();
  // The number column makes the row current and selects it whole.
  driver().clickItem(3, 0);
  EXPECT_EQ(cell(), "3,1");
  EXPECT_EQ(grid_->rowSel(), 3);
  EXPECT_EQ(grid_->colSel(), 2);
  EXPECT_EQ(seen_.front(), "down 1 3,0");
  seen_.clear();
  // A header click moves nothing.
  driver().clickColumn(2);
  // The pointer is at 0,2, but the click entry names the current cell, still 3,1 from the step
  // before.
  EXPECT_EQ(seen_, (std::vector<std::string>{"down 1 0,2", "up 1 0,2", "click 3,1"}));
  seen_.clear();
  driver().doubleClickCell(1, 2);
  EXPECT_NE(std::find(seen_.begin(), seen_.end(), "dblclick 1,2"), seen_.end());
  EXPECT_EQ(driver().current(), 1);
  EXPECT_EQ(driver().currentColumn(), 2);
}

TEST_F(GridTest, DragsExtendTheSelection) {
  driver().dragCells(1, 1, 3, 2);
  EXPECT_EQ(cell(), "1,1");
  EXPECT_EQ(grid_->rowSel(), 3);
  EXPECT_EQ(grid_->colSel(), 2);
  // Rows 1 to 3 by columns 1 to 2 make 6 cells.
  EXPECT_EQ(grid_->selectionModel()->selectedIndexes().size(), 6);
  driver().dragCells(2, 0, 3, 1);  // rows picked by number stay whole
  EXPECT_EQ(grid_->rowSel(), 3);
  EXPECT_EQ(grid_->colSel(), 2);
}

TEST_F(GridTest, KeysReachTheProgramFirstAndArrowsMoveTheCurrentCell) {
  // The second argument holds Shift, logged as 1.
  driver().press(vk::Right).press(vk::Down, true).press(vk::F2);
  EXPECT_EQ(seen_, (std::vector<std::string>{"key 39 0", "moved 1,2", "key 40 1", "moved 2,2", "key 113 0"}));
  driver().press(vk::Down).press(vk::Down).press(vk::Down);
  EXPECT_EQ(cell(), "4,2");  // stops at the last row
}

TEST_F(GridTest, SortsTheSelectedRowsStablyByTheProgramsComparison) {
  grid_->setText(3, 2, "4");  // Elm ties with Ash
  grid_->setCurrent(1, 1);
  // The blank row 4 stays outside the range; std::stoi would throw on its empty text.
  grid_->setSelectionEnd(3, 1);
  std::vector<std::pair<int, int>> asked;
  // The comparison gets grid row numbers and reads their texts during the sort; a negative result
  // puts a first. With 30, 4 and 4 the order becomes Ash, Elm, Oak, the tie keeping its earlier
  // order.
  grid_->sortSelectedRows([&](int a, int b) {
    asked.emplace_back(a, b);
    return std::stoi(grid_->text(a, 2)) - std::stoi(grid_->text(b, 2));
  });
  EXPECT_FALSE(asked.empty());
  EXPECT_EQ(column(1), (std::vector<std::string>{"Ash", "Elm", "Oak", ""}));
  EXPECT_EQ(grid_->rowData(1), 2);
  EXPECT_EQ(grid_->rowData(3), 1);
  EXPECT_EQ(grid_->model()->headerData(0, Qt::Vertical).toString(), "2");  // texts of the number column move too
}

TEST_F(GridTest, SystemColoursComeFromThePalette) {
  const QPalette p = QApplication::palette();
  struct Case {
    // Either a system colour or a plain value with red in the lowest byte: 0x00336699 is red 0x99,
    // green 0x66, blue 0x33.
    uint32_t ole;
    QColor want;
  } cases[] = {
      {plat::ui::syscolor::Window, p.color(QPalette::Base)},
      {plat::ui::syscolor::WindowText, p.color(QPalette::Text)},
      {plat::ui::syscolor::Highlight, p.color(QPalette::Highlight)},
      {plat::ui::syscolor::HighlightText, p.color(QPalette::HighlightedText)},
      {plat::ui::syscolor::ButtonFace, p.color(QPalette::Button)},
      {0x00336699, QColor(0x99, 0x66, 0x33)},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::ui::oleColor(c.ole, p), c.want) << std::hex << c.ole;
  grid_->setSelectionBackColor(plat::ui::syscolor::ButtonFace);
  grid_->setSelectionForeColor(plat::ui::syscolor::WindowText);
  EXPECT_EQ(grid_->selectionBackColor(), plat::ui::syscolor::ButtonFace);
  // The inactive group is checked as well, since Qt paints from it when the window is not active.
  EXPECT_EQ(grid_->palette().color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Button));
  EXPECT_EQ(grid_->palette().color(QPalette::Active, QPalette::HighlightedText), p.color(QPalette::Text));
  grid_->setCellColors(1, 1, plat::ui::syscolor::ActiveBorder, plat::ui::syscolor::ActiveBorder);
  EXPECT_EQ(grid_->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
            plat::ui::oleColor(plat::ui::syscolor::ActiveBorder, p));
}

}  // namespace
