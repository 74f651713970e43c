// The kinds that ask at creation, over a real document: a Date item opens
// the property dialog (cancelled: nothing is made and nothing recorded;
// confirmed: its text carries the date, character 18 and the date style); an Active
// item's target opens only on a double click, and a program never runs.
#include <gtest/gtest.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/script.h>
#include <zelcmn/ant_api.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>

#include <QApplication>
#include <QMouseEvent>

#include <filesystem>
#include <fstream>

#include "ant_edit_test_support.h"
#include "dialog_test_support.h"
#include "page_scroll_wnd.h"

namespace ant_dialog_kinds_test {

namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
using anttest::Editing;
using anttest::itemAt;
using anttest::itemCount;
using anttest::pageInfo;
using anttest::textOf;
using plat::ui::IDOK;

class DialogKinds : public Editing {
 protected:
  zelmaintest::DialogCfg texts{zelmaintest::shippedCfg(0)};
};

TEST_F(DialogKinds, ADateItemAsksItsDialog) {
  ZelAntInfo* info = pageInfo(image);
  {
    script::Script s;
    s.dialog("Annotation Properties : Date", [](script::DialogDriver& dd) { dd.press(vk::Escape); });
    create(10, at(50, 50), at(200, 80));
  }
  EXPECT_EQ(itemCount(info), 0);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 0);
  {
    script::Script s;
    s.dialog("Annotation Properties : Date", [](script::DialogDriver& dd) { dd.click(IDOK); });
    create(10, at(50, 50), at(200, 80));
  }
  ASSERT_EQ(itemCount(info), 1);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 1);
  const std::string text = textOf(itemAt(info, 1));
  // The library keeps character 18 as the terminator between the two.
  const size_t mark = text.find('\0');
  ASSERT_NE(mark, std::string::npos) << text;
  EXPECT_GT(mark, 0u);
  EXPECT_EQ(text.substr(mark + 1), "YYYY/MM/DD");
}

TEST_F(DialogKinds, AnActiveTargetThatIsAProgramNeverRuns) {
  namespace fs = std::filesystem;
  const std::string marker = rootPath("ran"), target = rootPath("open.sh");
  {
    std::ofstream f(target);
    f << "#!/bin/sh\ntouch '" << marker << "'\n";
  }
  fs::permissions(target, fs::perms::owner_all);
  ZelAntInfo* info = pageInfo(image);
  ZelCreateAntInfo c{};
  ZelILGetCreateAntInfo(13, &c);
  c.x1 = 100, c.x2 = 200, c.y1 = 100, c.y2 = 150;
  c.xres = c.yres = 100, c.pageWidth = 400, c.pageHeight = 300, c.zoom = 10000;
  c.text = "", c.title = "", c.linkTitle = "", c.linkTarget = target.c_str();
  ZelAntItem* item = nullptr;
  ASSERT_EQ(ZelILCreateAntItem(info, &item, &c), 0);
  ZelPageScrollRedrawForAnt(window);
  // Not selected, double-clicked: the target is asked to open, and refused.
  const QPoint p = at(150, 125);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, p, window->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(window, &dbl);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(itemCount(info), 1);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 0);
}

}  // namespace ant_dialog_kinds_test
