// A form window built in pixels: its controls, menu, keys, close box,
// painting and handle, worked through the script's driver by its title.
#include <gtest/gtest.h>
#include <plat/gfx/dc.h>
#include <plat/ui/form_window.h>
#include <plat/ui/menu.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <testkit/qt_app.h>

#include <QMenuBar>
#include <QTest>

#include <vector>

namespace {

using plat::ui::Ctl;

TEST(FormWindow, ControlsMenuKeysCloseBoxPaintingAndHandle) {
  testkit::qtApp();
  // Before the window: its handlers reach them until it is gone.
  std::vector<int> commands;
  std::vector<uint32_t> messages;
  int closes = 0;
  plat::ui::FormWindow w;
  w.setWindowTitle("Form window");
  plat::ui::fillMenuBar(w.menuBar(), {{.text = "&File", .items = {{100, "E&xit"}}}});
  w.addItem({.ctl = Ctl::PushButton, .id = 17, .text = "Go"});
  w.placeItem(17, {10, 10, 60, 20});
  w.setClientSize(200, 100);
  for (int id : {17, plat::ui::IDOK, plat::ui::IDCANCEL}) w.onClicked(id, [&commands, id] { commands.push_back(id); });
  QObject::connect(w.menuBar(), &QMenuBar::triggered,
                   [&commands](QAction* a) { commands.push_back(plat::ui::commandOf(a)); });
  w.onClose([&closes] { ++closes; });
  w.onPaint([](plat::gfx::DeviceContext& dc) { dc.fillRect({0, 0, 4, 4}, plat::gfx::Brush::solid({255, 0, 0})); });
  const plat::message::HWND h =
      w.attach("FormWindowTest", [&messages](plat::message::HWND, uint32_t m, uint64_t, int64_t) -> int64_t {
        messages.push_back(m);
        return 7;
      });
  ASSERT_NE(h, 0u);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

  plat::ui::script::DialogDriver d = plat::ui::script::findDialog("Form window");
  ASSERT_TRUE(d);
  EXPECT_EQ(d.form(), &w);
  d.click(17).press(plat::ui::vk::Escape).press(plat::ui::vk::Return).chooseMenuCommand(100);
  EXPECT_EQ(commands, (std::vector<int>{17, plat::ui::IDCANCEL, plat::ui::IDOK, 100}));
  EXPECT_EQ(d.text(17), "Go");

  // The controls lie in the client area, below the menu bar, where placed.
  QWidget* go = w.GetDlgItem(17);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->parentWidget(), w.client());
  EXPECT_EQ(go->geometry(), QRect(10, 10, 60, 20));
  EXPECT_GE(w.client()->y(), w.menuBar()->height());
  EXPECT_EQ(w.client()->size(), QSize(200, 100));

  // The close box only reports.
  w.close();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(w.isVisible());

  const QImage shot = plat::ui::renderWidget(w);
  const QPoint c = w.client()->pos();
  EXPECT_EQ(shot.pixelColor(c + QPoint(1, 1)), QColor(255, 0, 0));
  EXPECT_NE(shot.pixelColor(c + QPoint(6, 6)), QColor(255, 0, 0));

  int64_t result = 0;
  EXPECT_EQ(plat::message::sendMessage(h, plat::message::WM_USER + 1, 0, 0, &result), plat::ipc::Result::Ok);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(messages, std::vector<uint32_t>{plat::message::WM_USER + 1});
}

}  // namespace
