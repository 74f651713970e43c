// The main frame's menu commands and accelerator keys on the real document
// area: arranging, lining up, selecting all and paging, each chosen by
// clicks through the menu bar or by its key, as a user would.
#include <plat/ui/script_frame.h>

#include "view_fixture.h"

namespace pdtest {
namespace {

using paperdesk::DocumentNo;
namespace cmd = paperdesk::cmd;
using Driver = plat::ui::script::FrameDriver;

class AreaCommandsTest : public ThreeDocumentsTest {
 protected:
  void SetUp() override {
    ThreeDocumentsTest::SetUp();
    areaWindow()->setFocus();
    QApplication::processEvents();
  }
  // The documents from the left, all on one row.
  std::vector<DocumentNo> fromTheLeft() {
    std::vector<DocumentNo> d{a_, b_, c_};
    std::sort(d.begin(), d.end(), [this](DocumentNo x, DocumentNo y) { return rectOf(x).left < rectOf(y).left; });
    for (DocumentNo n : d) EXPECT_EQ(rectOf(n).top, cy);
    return d;
  }
  std::unique_ptr<Driver> driver_;
  Driver& drive() {
    if (!driver_) driver_ = std::make_unique<Driver>(frame());
    return *driver_;
  }
};

TEST_F(AreaCommandsTest, ArrangeFromTheMenuAndLineUpByItsKey) {
  drive().chooseMenuCommand(cmd::ArrangeDocumentBySize);
  EXPECT_EQ(fromTheLeft(), (std::vector<DocumentNo>{a_, b_, c_}));
  EXPECT_TRUE(area().ascending());
  // By name twice: ascending, then the same key reverses.
  drive().chooseMenuCommand(cmd::ArrangeDocumentByName);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"A", "B", "C"}));
  drive().chooseMenuCommand(cmd::ArrangeDocumentByName);
  EXPECT_EQ(fromTheLeft(), (std::vector<DocumentNo>{c_, b_, a_}));
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"C", "B", "A"}));
  drive().chooseMenuCommand(cmd::ArrangeDocumentByType).chooseMenuCommand(cmd::ArrangeDocumentByDate);
  EXPECT_EQ(area().orderKey(), paperdesk::arrangeKeyOf(4));
  // C moved below the others, B to the far right: Ctrl+L reads them back
  // row by row from the left.
  tile(c_)->MoveControl(10, 600);
  tile(b_)->MoveControl(700, 20);
  tile(a_)->MoveControl(300, 30);
  drive().press('L', Qt::ControlModifier);
  EXPECT_EQ(fromTheLeft(), (std::vector<DocumentNo>{a_, b_, c_}));
  // The list form has no line-up: the key does nothing there.
  drive().chooseMenuCommand(cmd::ViewForm);
  ASSERT_EQ(area().viewMode(), 1);
  tile(a_)->MoveControl(900, 30);
  drive().press('L', Qt::ControlModifier);
  EXPECT_EQ(rectOf(a_).left, 900);
}

TEST_F(AreaCommandsTest, ThePageCommandsTurnTheOneSelectedAndCtrlASelectsAll) {
  // With nothing selected, a click on C (three pages) selects it alone:
  // the page commands reach it.
  area().AllUnselectionOfFolderDocument(0);
  QWidget& c = *tile(c_)->window();
  drive().pointerPress(c, c.rect().center()).pointerRelease(c, c.rect().center());
  ASSERT_EQ(selectedDocuments(), std::vector<DocumentNo>{c_});
  ASSERT_EQ(app().GetCurrentDocumentNo(), c_);
  drive().chooseMenuCommand(cmd::NextPage);
  EXPECT_EQ(tile(c_)->GetCurrentPage(), 2u);
  drive().chooseMenuCommand(cmd::EndPage);
  EXPECT_EQ(tile(c_)->GetCurrentPage(), 3u);
  // On the last page "Next Page" is grayed.
  frame().updateCommands();
  EXPECT_FALSE(frame().command(cmd::NextPage));
  EXPECT_EQ(tile(c_)->GetCurrentPage(), 3u);
  drive().chooseMenuCommand(cmd::PrePage);
  EXPECT_EQ(tile(c_)->GetCurrentPage(), 2u);
  drive().chooseMenuCommand(cmd::FirstPage);
  EXPECT_EQ(tile(c_)->GetCurrentPage(), 1u);
  // Go to page: the dialog's choice is shown.
  uint32_t offered = 0;
  paperdesk::CFdrDocCtrl::pageSpecificationDialog = [&offered](QWidget*, const std::vector<std::string>&,
                                                               uint32_t, uint32_t pages, uint32_t& chosen) {
    offered = pages;
    chosen = 3;
    return true;
  };
  drive().chooseMenuCommand(cmd::GoToPage);
  paperdesk::CFdrDocCtrl::pageSpecificationDialog = nullptr;
  EXPECT_EQ(offered, 3u);
  EXPECT_EQ(tile(c_)->GetCurrentPage(), 3u);
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{c_});
  drive().press('A', Qt::ControlModifier);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 3u);
  EXPECT_EQ(area().selectedRows().size(), 3u);
  EXPECT_EQ(tile(c_)->GetSelectedNumber(false), 1u);  // the others are numbered after
}

}  // namespace
}  // namespace pdtest
