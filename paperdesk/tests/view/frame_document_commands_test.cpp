// The main frame's document commands chosen from its menus, answered by
// the real document area: grouping and its undo from the menu bar, a quarter turn, and the
// frame's minimum width with the real panes.
#include <paperdesk/app.h>
#include <plat/ui/script_frame.h>

#include "view_fixture.h"

namespace pdtest {
namespace {

namespace cmd = paperdesk::cmd;
using paperdesk::DocumentNo;

class FrameDocumentCommands : public ViewTest {
 protected:
  void select(const std::vector<DocumentNo>& order) {
    for (DocumentNo d : order) ASSERT_EQ(tile(d)->Select(true, true, false, 0), 1);
  }
  // Each page's width and height in pixels.
  std::vector<std::pair<uint32_t, uint32_t>> pageSizes(DocumentNo d) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    CFdrDocCtrl* t = tile(d);
    for (uint32_t p = 1; t && p <= t->GetNumberOfPages(); ++p) {
      II_PGINFO* page = nullptr;
      if (t->GetPageInformation(&page, p, false, true) != 1) break;
      auto* image = static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&page->PgImg));
      out.emplace_back(image->dwNumHPxl, image->dwNumVPxl);
      paperdesk::FreeOfPageInformation(&page);
    }
    return out;
  }
};

TEST_F(FrameDocumentCommands, GroupUndoAndAQuarterTurnFromTheMenus) {
  const DocumentNo a = makeDocument(kDesk, "A", 2, 40, 40);
  const DocumentNo b = makeDocument(kDesk, "B", 1, 400, 40);
  open(kDesk);
  select({a, b});
  plat::ui::script::FrameDriver drive(frame());
  drive.chooseMenuCommand(cmd::Group);
  EXPECT_EQ(rowNames(), std::vector<std::string>{"A"});
  EXPECT_EQ(tile(a)->GetNumberOfPages(), 3u);

  drive.chooseMenuCommand(cmd::Undo);
  EXPECT_EQ(rowNames().size(), 2u);
  EXPECT_EQ(tile(a)->GetNumberOfPages(), 2u);

  area().AllUnselectionOfFolderDocument(0);
  select({a});
  const auto before = pageSizes(a);
  ASSERT_EQ(before.size(), 2u);
  // The quarter turn sits two menus deep: chosen as its item would be.
  ASSERT_TRUE(frame().command(cmd::Rotate90));
  const auto after = pageSizes(a);
  ASSERT_EQ(after.size(), 2u);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(after[p].first, before[p].second) << p;
    EXPECT_EQ(after[p].second, before[p].first) << p;
  }
}

TEST_F(FrameDocumentCommands, TheFrameStaysAtLeast240PixelsWide) {
  frame().resize(100, 400);
  QApplication::processEvents();
  EXPECT_EQ(frame().width(), 240);
}

}  // namespace
}  // namespace pdtest
