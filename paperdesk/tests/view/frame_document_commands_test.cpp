// The main frame's document commands chosen from its menus, answered by
// the real document area: grouping and its undo from the menu bar, a quarter turn, Delete into
// the dust box, closing with its undo step, commands and a close inside a long import, and the
// frame's minimum width with the real panes.
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <testkit/pages.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QDialog>
#include <QTimer>

#include <filesystem>

#include "view_fixture.h"

namespace pdtest {
namespace {

namespace cmd = paperdesk::cmd;
using paperdesk::DocumentNo;

// The dust box's operations in the application for one test.
struct DustBoxInstalled {
  explicit DustBoxInstalled(paperdesk::CPaperdeskApp& a) : app(a) { paperdesk::InstallDustBox(); }
  ~DustBoxInstalled() {
    app.dustBoxHoldsDocuments = nullptr;
    app.dustBoxCancelUndo = app.dustBoxUndo = app.dustBoxEmpty = app.dustBoxDialog = nullptr;
  }
  paperdesk::CPaperdeskApp& app;
};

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

// Edit > Delete on a selected document: asked by name, the document goes
// into the dust box and the frame takes the dust box's new state.  (Undo
// from the menu over the real folder tree: the dust box tests.)
TEST_F(FrameDocumentCommands, DeleteFromTheMenuGoesIntoTheDustBox) {
  const DustBoxInstalled dust(app());
  makeDocument(kDesk, "Kept", 1, 40, 40);
  const DocumentNo invoice = makeDocument(kDesk, "Invoice", 2, 400, 40);
  open(kDesk);
  select({invoice});
  ASSERT_EQ(app().GetDustBoxStatus(), 0);
  frame().UpdateMenuStatus();
  {
    plat::ui::script::Script s;
    s.messageBox(plat::ui::id::Yes, "'Invoice'");
    plat::ui::script::FrameDriver(frame()).chooseMenuCommand(cmd::Delete);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(rowNames(), std::vector<std::string>{"Kept"});
  EXPECT_EQ(paperdesk::CDustBoxWnd().GetNumberOfDustDocument(), 1u);
  EXPECT_EQ(app().GetDustBoxStatus(), 1);
  EXPECT_TRUE(app().undo().valid);
}

// Closing the window ends the undo step of a deletion: the record goes,
// the document stays in the dust box.
TEST_F(FrameDocumentCommands, ClosingDropsTheUndoOfADeletionAndKeepsTheDustBox) {
  const DustBoxInstalled dust(app());
  const DocumentNo memo = makeDocument(kDesk, "Memo", 1);
  open(kDesk);
  select({memo});
  {
    plat::ui::script::Script s;
    s.messageBox(plat::ui::id::Yes, "'Memo'");
    ASSERT_TRUE(frame().command(cmd::Delete));
  }
  ASSERT_TRUE(app().undo().valid);
  ASSERT_EQ(app().undo().kind, 2);
  frame().close();
  EXPECT_FALSE(frame().isVisible());
  EXPECT_FALSE(app().undo().valid);
  EXPECT_EQ(app().undo().data, nullptr);
  EXPECT_EQ(paperdesk::CDustBoxWnd().GetNumberOfDustDocument(), 1u);
  EXPECT_EQ(app().GetDustBoxStatus(), 1);
  EXPECT_TRUE(rowNames().empty());
}

// A command and a close that arrive inside a long import of many files
// (while the box about the one file that cannot be taken in is open, in
// the middle of the progress): the command is refused, the close waits for
// the import's end, and every other file is still taken in.
TEST_F(FrameDocumentCommands, InsideAnImportOfManyFilesCommandsAreRefusedAndACloseWaits) {
  std::string request;
  for (int i = 0; i < 12; ++i) {
    const std::string name = i == 5 ? "broken.png" : "page" + std::to_string(i) + ".png";
    const std::string pnm = at(name + ".pnm");
    ASSERT_TRUE(testkit::writePnm(testkit::blankPage(32 + i, 24), pnm));
    if (i == 5) {
      ASSERT_TRUE(testkit::writeFile(at(name), "no picture in here\n"));
    } else {
      const testkit::ToolRun run = testkit::runTool({"pnmtopng", pnm}, at(name));
      ASSERT_TRUE(run.ok()) << run.err;
    }
    std::filesystem::remove(pnm);
    request += (request.empty() ? "" : " ") + at(name);
  }
  open(kDesk);
  QWidget* bar = frame().commandBars().front();
  const bool barShown = bar->isVisible();
  bool inside = false, refused = false, closedInside = true;
  int waits = 0;
  std::function<void()> poke = [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) {
      if (++waits < 4000) QTimer::singleShot(5, poke);
      return;
    }
    inside = frame().GetStatusMode() == 1;
    refused = !frame().command(cmd::ToolBar);
    frame().close();
    closedInside = !frame().isVisible();
    if (auto* d = qobject_cast<QDialog*>(box)) d->reject();
    else box->close();
  };
  QTimer::singleShot(0, poke);
  plat::ui::script::Script s;
  s.show();
  app().ParseStartRequest(request);
  ASSERT_EQ(app().ExecuteStartRequest(false, false), 1);
  EXPECT_TRUE(inside);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(closedInside);
  EXPECT_EQ(bar->isVisible(), barShown);
  EXPECT_EQ(rowNames().size(), 11u);
  EXPECT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return !frame().isVisible();
  }));
}

TEST_F(FrameDocumentCommands, TheFrameStaysAtLeast240PixelsWide) {
  frame().resize(100, 400);
  QApplication::processEvents();
  EXPECT_EQ(frame().width(), 240);
}

}  // namespace
}  // namespace pdtest
