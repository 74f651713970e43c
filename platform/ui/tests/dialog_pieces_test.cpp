// Pop-up menus, the right-button combo box and list printing, driven with
// real input.
#include <gtest/gtest.h>
#include <plat/gfx.h>
#include <plat/ui/combo_box.h>
#include <plat/ui/list_print.h>
#include <plat/ui/popup_menu.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using plat::ui::buildPopupMenu;
using plat::ui::commandOf;
using plat::ui::ListPageSetup;
using plat::ui::ListPrinter;
using plat::ui::MenuItem;
using plat::ui::PrintedList;
using plat::ui::printedListOf;
using plat::ui::RightClickComboBox;
using plat::ui::trackPopupMenu;

// Clicks the item with `command` in the open pop-up menu; the greyed or
// missing item leaves it to be closed.
void clickPopupItem(int command) {
  // This runs while the caller is still blocked inside trackPopupMenu, so the menu can only be
  // reached through QApplication. A failed ASSERT here leaves this function, not the test that
  // called it.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  for (QAction* a : menu->actions()) {
    // The click goes to the middle of the item's own rectangle, so the menu handles it as it would
    // a user's, and a greyed item can refuse it.
    if (commandOf(a) == command) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
  }
  // trackPopupMenu returns only once the menu is gone, so a menu left open by a refused click
  // would keep the test waiting.
  if (menu->isVisible()) menu->close();
}

TEST(PopupMenu, GivesTheChosenCommandAtThePlaceAsked) {
  testkit::qtApp();
  QWidget owner;
  owner.show();
  // The entry with command 0 and no text becomes the separator; the third field, false for 32771,
  // greys that item.
  const std::vector<MenuItem> items{{32781, "&Delete\tDel", true, false},
                                    {0, "", true, false},
                                    {32771, "&Properties...", false, false}};
  QPoint at;
  // Queued before the call that blocks: the timer fires from the event loop that trackPopupMenu
  // runs while the menu is open.
  QTimer::singleShot(0, [&] {
    // Read before the click, because choosing an item closes the menu.
    at = QApplication::activePopupWidget()->pos();
    clickPopupItem(32781);
  });
  EXPECT_EQ(trackPopupMenu(&owner, items, QPoint(40, 30)), 32781);
  EXPECT_EQ(at, QPoint(40, 30));
  QTimer::singleShot(0, [] { clickPopupItem(32771); });
  EXPECT_EQ(trackPopupMenu(&owner, items), 0) << "a greyed item chooses nothing";
  auto menu = buildPopupMenu(items);
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  EXPECT_EQ(menu->actions()[0]->text(), "&Delete\tDel");
}

TEST(RightClickComboBox, TellsEachRightButtonRelease) {
  testkit::qtApp();
  RightClickComboBox box;
  box.addItems({"Personal", "Global"});
  box.show();
  int released = 0;
  box.onRightButtonUp([&] { ++released; });
  QTest::mouseClick(&box, Qt::RightButton);
  QTest::mouseClick(&box, Qt::RightButton);
  EXPECT_EQ(released, 2);
  // Adding items to an empty combo box makes index 0 current, so finding 0 again shows that the
  // right clicks chose nothing.
  EXPECT_EQ(box.currentIndex(), 0);
}

// Counts the pixels of r with a luma below 128. Right and bottom are exclusive, and an empty
// rectangle gives 0.
int darkIn(const plat::gfx::Surface& s, const plat::gfx::Rect& r) {
  int n = 0;
  // Clipping to the surface keeps pixel() within range: on a surface 1169 high, a bottom of 1200
  // stops the loop after row 1168.
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, s.height()); ++y) {
    for (int x = std::max(r.left, 0); x < std::min(r.right, s.width()); ++x) n += s.pixel(x, y).luma() < 128;
  }
  return n;
}

TEST(ListPrinter, SplitsRowsIntoPagesUnderTheHeadingWithTheirFooters) {
  testkit::qtApp();
  QTreeWidget tree;
  tree.setColumnCount(3);
  tree.setHeaderLabels({"Gateway", "Code", "Hidden"});
  // Widths of 300 and 100 give the three to one ratio that the printed cells are measured against
  // further down.
  tree.header()->resizeSection(0, 300);
  tree.header()->resizeSection(1, 100);
  // A hidden section is left out of the printed list, which is why three columns become two.
  tree.header()->hideSection(2);
  tree.headerItem()->setTextAlignment(1, Qt::AlignRight);
  for (int i = 0; i < 70; ++i) {
    // The tree passed as parent owns the item, so nothing here deletes it.
    auto* item = new QTreeWidgetItem(&tree);
    item->setText(0, QString("Gateway %1").arg(i));
    item->setText(1, QString::number(100 + i));
  }
  PrintedList list = printedListOf(tree);
  ASSERT_EQ(list.columns.size(), 2u);
  // Format 1 is what the right alignment of the "Code" heading turns into.
  EXPECT_EQ(list.columns[1].format, 1);
  EXPECT_EQ(list.rows.at(69), (std::vector<std::string>{"Gateway 69", "169"}));

  // A4 at 100 dpi: 827 x 1169.
  ListPageSetup setup{827, 1169, 100, "Gateways\tOffice\nSecond line", "Page %d of %d (%%)"};
  ListPrinter printer(list, setup);
  plat::gfx::Surface page = plat::gfx::Surface::create(827, 1169, plat::gfx::PixelFormat::Bgr24);
  plat::gfx::DeviceContext dc(page);
  // The split into pages is worked out against this device context, and the page counts, row
  // ranges and cell rectangles asked for below rest on it.
  printer.paginate(dc);
  ASSERT_EQ(printer.pageCount(), 2);
  // Rows are numbered from 0 through the whole list and pages from 1. If page 1 held rows 0 to 49,
  // page 2 would begin at row 50, the count of page 1.
  EXPECT_EQ(printer.firstRowOf(2), printer.rowsOn(1));
  EXPECT_EQ(printer.rowsOn(1) + printer.rowsOn(2), 70);
  // The two %d take the page and the page count, and %% comes out as a single percent sign.
  EXPECT_EQ(printer.footerOf(1), "Page 1 of 2 (%)");
  // Columns share the width as in the list: three to one.
  plat::gfx::Rect name = printer.cellRect(1, 0, 0);
  plat::gfx::Rect code = printer.cellRect(1, 0, 1);
  EXPECT_NEAR(double(name.width() + 2) / (code.width() + 2), 3.0, 0.05);
  EXPECT_LE(printer.cellRect(1, printer.rowsOn(1) - 1, 0).bottom, printer.footerRect().top);

  // Starting from white means that any dark pixel counted afterwards was drawn by drawPage.
  page.fill(plat::gfx::kWhite);
  printer.drawPage(dc, 2);
  EXPECT_GT(darkIn(page, printer.footerRect()), 0);
  // The row passed to cellRect is its number in the whole list, so the last row is 69 here and not
  // its place on page 2.
  EXPECT_GT(darkIn(page, printer.cellRect(2, 69, 0)), 0) << "the last row is on page 2";
  // The band checked is the full page width, from 2 pixels under the last row to 2 pixels above
  // the footer.
  EXPECT_EQ(darkIn(page, printer.cellRect(2, 69, 0).width() ? plat::gfx::Rect{0, printer.cellRect(2, 69, 0).bottom + 2,
                                                                                827, printer.footerRect().top - 2}
                                                             : plat::gfx::Rect{}),
            0)
      << "nothing below it but the footer";
  // The code column is right-aligned: its ink ends near the cell's right edge.
  plat::gfx::Rect codeCell = printer.cellRect(2, 69, 1);
  plat::gfx::Rect rightHalf{codeCell.left + codeCell.width() / 2, codeCell.top, codeCell.right, codeCell.bottom};
  // "169" is short enough to fit in the right half of its cell, so a left half without ink shows
  // that the text was pushed to the right.
  EXPECT_EQ(darkIn(page, plat::gfx::Rect{codeCell.left, codeCell.top, rightHalf.left, codeCell.bottom}), 0);
  EXPECT_GT(darkIn(page, rightHalf), 0);

  // No rows: one page with the heading and the titles.
  ListPrinter empty({list.columns, {}}, setup);
  // A list without rows still counts as one page, so its footer reads 1 of 1 and not 1 of 0.
  empty.paginate(dc);
  EXPECT_EQ(empty.pageCount(), 1);
  EXPECT_EQ(empty.footerOf(1), "Page 1 of 1 (%)");
}

}  // namespace
