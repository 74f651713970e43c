// Owner-drawn menu items: measured and painted by the handlers of the
// window that owns the menu, in a pop-up and in its sub-menu; an item the
// handlers decline, or a menu without an owner that draws, looks as usual.
#include <gtest/gtest.h>
#include <plat/ui/owner_draw.h>
#include <plat/ui/popup_menu.h>
#include <testkit/qt_app.h>

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

using plat::ui::MenuItem;

MenuItem drawn(int command, int64_t data) {
  MenuItem m{command, "Drawn " + std::to_string(data)};
  m.data = data;
  m.ownerDraw = true;
  return m;
}

QColor colourOf(int64_t data, bool selected) { return selected ? QColor(200, 0, 0) : QColor(0, 0, 40 * int(data)); }

class OwnerDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    owner_ = std::make_unique<QWidget>();
    owner_->resize(300, 200);
    owner_->show();
    plat::ui::setOwnerDraw(owner_.get(), {[](int64_t data, QSize* size) {
                                       if (data == 9) return false;  // declined
                                       *size = QSize(40, 20 + int(data));
                                       return true;
                                     },
                                     [](QPainter& p, const QRect& r, int64_t data, bool selected) {
                                       if (data == 9) return false;
                                       p.fillRect(r, colourOf(data, selected));
                                       p.setPen(Qt::yellow);  // left for the style to restore
                                       return true;
                                     }});
  }
  // The menu opened at the owner's corner, drawn.
  QImage openAndGrab(QMenu& menu) {
    menu.popup(owner_->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
    return menu.grab().toImage();
  }
  std::unique_ptr<QWidget> owner_;
};

TEST_F(OwnerDrawTest, TheOwnerMeasuresAndPaintsItsItemsInPopupsAndSubMenus) {
  std::unique_ptr<QMenu> menu = plat::ui::buildPopupMenu(
      {{1, "Plain"}, drawn(2, 1), drawn(3, 9), {.text = "More", .items = {drawn(4, 3), {5, "Plain too"}}}}, owner_.get());
  const QList<QAction*> items = menu->actions();
  QImage picture = openAndGrab(*menu);
  const QRect mine = menu->actionGeometry(items[1]);
  EXPECT_EQ(mine.height(), 21);
  EXPECT_EQ(picture.pixelColor(mine.center()), colourOf(1, false));
  // The declined item and the plain one: the style's own, of its height.
  EXPECT_NE(picture.pixelColor(menu->actionGeometry(items[2]).center()), colourOf(9, false));
  EXPECT_NE(picture.pixelColor(menu->actionGeometry(items[0]).center()), colourOf(1, false));
  EXPECT_EQ(menu->actionGeometry(items[2]).height(), menu->actionGeometry(items[0]).height());

  // Highlighted, the item gets its selected picture.
  menu->setActiveAction(items[1]);
  picture = menu->grab().toImage();
  EXPECT_EQ(picture.pixelColor(mine.center()), colourOf(1, true));

  // The sub-menu takes the owner's drawing too.
  QMenu* sub = items[3]->menu();
  ASSERT_NE(sub, nullptr);
  const QImage subPicture = openAndGrab(*sub);
  const QRect subItem = sub->actionGeometry(sub->actions()[0]);
  EXPECT_EQ(subItem.height(), 23);
  EXPECT_EQ(subPicture.pixelColor(subItem.center()), colourOf(3, false));
  sub->hide();
  menu->hide();
}

TEST_F(OwnerDrawTest, AMenuOfAnotherWindowDrawsTheItemAsUsual) {
  QWidget stranger;
  std::unique_ptr<QMenu> menu = plat::ui::buildPopupMenu({{1, "Plain"}, drawn(2, 1)}, &stranger);
  const QImage picture = openAndGrab(*menu);
  const QList<QAction*> items = menu->actions();
  EXPECT_NE(picture.pixelColor(menu->actionGeometry(items[1]).center()), colourOf(1, false));
  EXPECT_EQ(menu->actionGeometry(items[1]).height(), menu->actionGeometry(items[0]).height());
  menu->hide();
}

}  // namespace
