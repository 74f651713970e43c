// The dust box window and its two dialogs: the row's arithmetic, the
// tiles' sizes, selection by real clicks and keys in both versions, a
// hidden window that reads no thumbnail, and the dialogs driven as a user
// would (Undo keeping the dialog open, the last Delete ending it, the
// delete confirmation's buttons and Escape).
#include <gtest/gtest.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <plat/ui/scroll_bar.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "dust_dialogs.h"
#include "dust_fixture.h"

namespace pdtest {
namespace {

using paperdesk::CDustBoxWnd;
namespace sb = plat::ui::sb;

// Calls the layout functions directly with plain numbers, so no window, font or thumbnail can
// influence the result.
TEST(DustRow, TilesScrollAndSizes) {
  // Three tiles with a margin of 16: the first starts at 16, the second at 16 + 110 + 16 = 142,
  // the third at 142 + 150 + 16 = 308, and the row ends at 308 + 90 + 16 = 414. Both spacing
  // arguments are 16 here, so these numbers do not tell one from the other.
  const auto row = paperdesk::dustRowLayout({{110, 150}, {150, 150}, {90, 150}}, 16, 16, 300);
  EXPECT_EQ(row.x, (std::vector<int32_t>{16, 142, 308}));
  EXPECT_EQ(row.y, 8);
  EXPECT_EQ(row.extentRight, 414);
  EXPECT_EQ(row.extentBottom, 150 + 16 + 16);  // wider than the window: room for the bar
  // One tile ends at 16 + 110 + 16 = 142, inside the 300 of the window, so the extra 16 for the
  // bar is left out and the bottom is 150 + 16.
  EXPECT_EQ(paperdesk::dustRowLayout({{110, 150}}, 16, 16, 300).extentBottom, 166);

  struct Step {
    int code;
    int32_t expect;
  };
  int32_t p = 0;
  // The position carries over from step to step, so their order matters. The furthest position is
  // 414 - 300 = 114: a page right goes 0 to 96, and the next would reach 192 but stops at 114. A
  // line is half a page of 96, hence 114 - 48 = 66, and a page left from the end gives 114 - 96 =
  // 18. EndScroll leaves the position alone.
  for (const Step& s : {Step{sb::PageRight, 96}, Step{sb::PageRight, 114}, Step{sb::PageRight, 114},
                        Step{sb::LineLeft, 66}, Step{sb::Left, 0}, Step{sb::Right, 114}, Step{sb::PageLeft, 18},
                        Step{sb::EndScroll, 18}}) {
    p = paperdesk::dustScrollPosition(s.code, p, 0, 96, 414, 300);
    EXPECT_EQ(p, s.expect) << s.code;
  }
  // Dragging the thumb takes the third argument as the new position whatever the old one was, then
  // holds it between 0 and 114: 500 becomes 114 and -5 becomes 0.
  EXPECT_EQ(paperdesk::dustScrollPosition(sb::ThumbTrack, 0, 500, 96, 414, 300), 114);
  EXPECT_EQ(paperdesk::dustScrollPosition(sb::ThumbTrack, 50, -5, 96, 414, 300), 0);

  EXPECT_EQ(paperdesk::dustTileSize(96, 128, 1, {60, 13}, {0, 0}), (std::pair<int32_t, int32_t>{110, 153}));
  // With three pages and a second text of 30 by 13, the tile comes out 4 wider and 26 taller than
  // the one-page tile above.
  EXPECT_EQ(paperdesk::dustTileSize(96, 128, 3, {60, 13}, {30, 13}), (std::pair<int32_t, int32_t>{114, 179}));
}

class DustWindow : public DustTest {
 protected:
  // Copies of documents of Letters, put into the dust box.
  void fill(const std::vector<std::pair<std::string, uint32_t>>& documents) {
    // A window of no size is enough to add documents. It is destroyed before the test opens its
    // own box, which then has to find the documents through what was stored. The originals stay in
    // folder 1, and later counts rely on that.
    CDustBoxWnd box;
    ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
    for (const auto& [name, pages] : documents) {
      const auto d = makeDocument(1, name, pages);
      ASSERT_EQ(box.AddDustDocument(1, d, false, 0, 0), 1) << name;
    }
    box.DestroyWindow();
  }
  // The tile must already have a window, so this works on a box created with a visible size, not
  // on a hidden one. The driver is local, so held modifiers do not carry over to the next click.
  void click(paperdesk::CDustDocCtrl& t, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint p = t.window()->rect().center();
    plat::ui::script::PointerDriver d;
    d.holdModifiers(mods).pointerPress(*t.window(), p).pointerRelease(*t.window(), p);
  }
  // Gives one status per tile in row order, 1 for selected and 0 for not, so a whole selection can
  // be compared at once.
  std::vector<int> selection(CDustBoxWnd& box) {
    std::vector<int> out;
    for (uint32_t i = 0; i < box.tileCount(); ++i) out.push_back(box.tile(i)->GetSelectStatus());
    return out;
  }
};

TEST_F(DustWindow, HiddenWindowHoldsEveryCopyAndReadsNoThumbnail) {
  fill({{"One", 1}, {"Three", 3}});
  {
    CDustBoxWnd box;
    ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
    ASSERT_EQ(box.tileCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(box.tile(i)->window(), nullptr);
      EXPECT_EQ(box.tile(i)->thumbnailCache(), nullptr);
    }
    box.DestroyWindow();
  }
  // The width is a 32-bit little-endian number at byte 20 of the record and the height follows at
  // byte 24. The width is still 0 here because the box has so far been created without a size.
  EXPECT_EQ(plat::bytes::le32(fileBytes(dust() + "dustdoc2.cfg").data() + 20), 0u);  // not measured yet
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(0, 0, 600, 250, &frame()), 1);
  // The sizes are measured on the first tile and kept in the records.
  const auto record = fileBytes(dust() + "dustdoc2.cfg");
  EXPECT_EQ(int32_t(plat::bytes::le32(record.data() + 20)), box.tile(1)->width());
  EXPECT_EQ(int32_t(plat::bytes::le32(record.data() + 24)), box.tile(1)->height());
  EXPECT_GT(box.tile(1)->height(), box.tile(0)->height());  // the page-turn strip
  EXPECT_EQ(box.tile(0)->x(), plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL));
  EXPECT_NE(box.tile(0)->thumbnailCache(), nullptr);
  box.DestroyWindow();
}

TEST_F(DustWindow, SelectionByClicksAndKeys) {
  fill({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}});
  QWidget host;  // a window of its own, as the dialog is, beyond the frame's accelerators
  host.resize(800, 300);
  host.show();
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(10, 10, 780, 260, &host), 1);
  box.window()->show();
  std::vector<std::pair<uint32_t, uint32_t>> heard;
  box.notifyParent = [&](uint32_t m, uint32_t n) { heard.emplace_back(m, n); };
  QApplication::processEvents();
  ASSERT_EQ(box.tileCount(), 5u);
  for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(box.tile(i)->window()->isVisible()) << i;
  EXPECT_NE(box.tile(0)->thumbnailCache(), nullptr);

  click(*box.tile(1));
  // Shift extends from the tile clicked before, so a click on 1 and then on 4 selects 1 to 4 and
  // leaves tile 0 out.
  click(*box.tile(4), Qt::ShiftModifier);
  EXPECT_EQ(selection(box), (std::vector<int>{0, 1, 1, 1, 1}));
  EXPECT_EQ(box.GetNumberOfSelectedDustDocument(), 4u);
  click(*box.tile(2), Qt::ControlModifier);
  EXPECT_EQ(selection(box), (std::vector<int>{0, 1, 0, 1, 1}));
  EXPECT_EQ(box.GetNumberOfSelectedDustDocument(), 3u);
  // After the Ctrl click on tile(2) has taken that tile out, the anchor reads 3, not 2.
  EXPECT_EQ(box.anchor(), 3u);
  std::string place;
  EXPECT_EQ(box.GetOriginalPlaceOfSelectedDustDocument(place), 0);  // several: no place
  EXPECT_TRUE(place.empty());

  host.activateWindow();
  box.window()->setFocus();
  QApplication::processEvents();
  QTest::keyClick(box.window(), Qt::Key_Escape);
  EXPECT_EQ(selection(box), (std::vector<int>{0, 0, 0, 0, 0}));
  // Stops the test if nothing was heard, since back() on an empty vector is undefined.
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), (std::pair<uint32_t, uint32_t>{paperdesk::UM_DUSTDOC_UNSELECT, 0}));
  QTest::keyClick(box.window(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(box.GetNumberOfSelectedDustDocument(), 5u);

  // A click on the background between tiles unselects all.
  plat::ui::script::PointerDriver d;
  // The point lies 4 pixels past the right edge of the first tile. With a margin of 16 that is
  // still before the next tile, so the press lands on the box itself.
  const QPoint gap(box.tile(0)->x() + box.tile(0)->width() + 4, box.tile(0)->y() + 5);
  d.pointerPress(*box.window(), gap).pointerRelease(*box.window(), gap);
  EXPECT_EQ(box.GetNumberOfSelectedDustDocument(), 0u);

  click(*box.tile(0));
  EXPECT_EQ(box.GetOriginalPlaceOfSelectedDustDocument(place), 1);
  std::string letters;
  // The expected place is the name the application gives for folder 1, not a text fixed in the
  // test.
  app().GetFolderName(1, &letters, 1);
  EXPECT_EQ(place, letters);
  box.DestroyWindow();
}

TEST_F(DustWindow, NarrowWindowScrollsItsRow) {
  fill({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}});
  CDustBoxWnd box;
  // At 200 wide the four tiles cannot fit, which is what brings up the scroll bar.
  ASSERT_EQ(box.Create(0, 0, 200, 260, &frame()), 1);
  box.window()->show();
  EXPECT_TRUE(box.scrollBarShown());
  const int32_t x1 = box.tile(1)->x();
  box.OnHScroll(sb::PageRight);
  const int32_t moved = box.scrollPosition();
  EXPECT_GT(moved, 0);
  // Tiles move against the scroll position: scrolling right by some amount lowers each x by the
  // same amount.
  EXPECT_EQ(box.tile(1)->x(), x1 - moved);
  box.OnHScroll(sb::Left);
  EXPECT_EQ(box.tile(1)->x(), x1);
  box.DestroyWindow();
}

class DustWindowVersion1 : public DustWindow {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so that the fixture is prepared with the flag already in place.
    oldVersion = true;
    DustWindow::SetUp();
  }
};

TEST_F(DustWindowVersion1, SingleSelectionAndNoAccelerators) {
  fill({{"A", 1}, {"B", 1}});
  QWidget host;
  host.resize(800, 300);
  host.show();
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(10, 10, 600, 260, &host), 1);
  box.window()->show();
  QApplication::processEvents();
  click(*box.tile(0));
  // Shift adds no range in this version: tile 1 replaces tile 0 as the selection.
  click(*box.tile(1), Qt::ShiftModifier);
  EXPECT_EQ(selection(box), (std::vector<int>{0, 1}));
  click(*box.tile(1));  // a selected tile's click unselects it
  EXPECT_EQ(selection(box), (std::vector<int>{0, 0}));
  host.activateWindow();
  box.window()->setFocus();
  QApplication::processEvents();
  QTest::keyClick(box.window(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box.window(), Qt::Key_Escape);
  EXPECT_EQ(box.GetNumberOfSelectedDustDocument(), 0u);
  box.DestroyWindow();
}

// --- the dialogs ------------------------------------------------------------------------

TEST_F(DustWindow, DialogUndoStaysOpenAndLastDeleteEndsIt) {
  fill({{"A", 1}, {"B", 1}, {"C", 2}});
  plat::ui::script::Script script;
  int undoneWith = 0;
  // Opening the dialog does not return until it ends, so the answers and steps are registered
  // first. The count in the question is 2 because one of the three documents has been undone by
  // then.
  script.messageBox(plat::ui::id::Yes, "Are you sure you want to delete these2?");
  script.dialog("Dust box", [&](plat::ui::script::DialogDriver& d) {
    using Dlg = paperdesk::CDustBoxDlg;
    auto* dlg = static_cast<Dlg*>(d.dialog());
    EXPECT_FALSE(d.enabled(Dlg::IdUndo));
    EXPECT_FALSE(d.enabled(Dlg::IdDelete));
    EXPECT_TRUE(d.enabled(Dlg::IdEmpty));
    EXPECT_EQ(d.text(Dlg::IdPlace), "Original place : ");
    EXPECT_EQ(d.focus(), Dlg::IdClose);
    CDustBoxWnd& box = *dlg->dustBox();
    click(*box.tile(0));
    EXPECT_TRUE(d.enabled(Dlg::IdUndo));
    std::string letters;
    app().GetFolderName(1, &letters, 1);
    EXPECT_EQ(d.text(Dlg::IdPlace), "Original place : " + letters);
    d.click(Dlg::IdUndo);
    undoneWith = d.result();
    EXPECT_EQ(box.tileCount(), 2u);  // still open from version 2
    EXPECT_FALSE(d.enabled(Dlg::IdUndo));
    // The plain click starts a new selection and the Ctrl click adds to it. With two selected, the
    // place line shows their number in place of a folder.
    click(*box.tile(0));
    click(*box.tile(1), Qt::ControlModifier);
    EXPECT_EQ(d.text(Dlg::IdPlace), "2 documents are chosen.");
    d.click(Dlg::IdDelete);
  });
  EXPECT_EQ(paperdesk::OpenDustBoxDialog(&frame()), plat::ui::IDOK);
  EXPECT_EQ(undoneWith, 0);
  EXPECT_EQ(documentsOf(1).size(), 4u);  // the three documents and A again
  // The count can be asked of a box on which Create was never called.
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 0u);
  EXPECT_EQ(script.unanswered(), 0u);
}

// A place too long for its line is shortened in the middle, keeping the
// folder's own name.
TEST_F(DustWindow, DialogShortensALongPlace) {
  fill({{"A", 1}});
  {
    // Opening for both reading and writing keeps the rest of the record; output alone would empty
    // the file. The block closes the stream, so the change is on disk before the dialog reads it.
    std::fstream record(dust() + "dustdoc1.cfg", std::ios::in | std::ios::out | std::ios::binary);
    record.seekp(580);
    const std::string longRoot(400, 'x');
    // The extra byte writes the terminating zero, so the stored path ends after the 400 letters.
    record.write(longRoot.c_str(), std::streamsize(longRoot.size() + 1));
  }
  plat::ui::script::Script script;
  std::string line;
  script.dialog("Dust box", [&](plat::ui::script::DialogDriver& d) {
    auto* dlg = static_cast<paperdesk::CDustBoxDlg*>(d.dialog());
    click(*dlg->dustBox()->tile(0));
    line = d.text(paperdesk::CDustBoxDlg::IdPlace);
    d.click(paperdesk::CDustBoxDlg::IdClose);
  });
  paperdesk::OpenDustBoxDialog(&frame());
  EXPECT_TRUE(line.starts_with("Original place : xxx")) << line;
  EXPECT_TRUE(line.ends_with("...\\Letters")) << line;
  // The root alone has 400 letters, so a line under 200 shows that the middle was really cut.
  EXPECT_LT(line.size(), 200u);
}

TEST_F(DustWindow, DialogCloseAndEscape) {
  fill({{"A", 1}});
  plat::ui::script::Script script;
  script.dialog("Dust box", [](plat::ui::script::DialogDriver& d) { d.click(paperdesk::CDustBoxDlg::IdClose); });
  EXPECT_EQ(paperdesk::OpenDustBoxDialog(&frame()), 8);
  script.dialog("Dust box", [](plat::ui::script::DialogDriver& d) { d.press(plat::ui::vk::Escape); });
  EXPECT_EQ(paperdesk::OpenDustBoxDialog(&frame()), plat::ui::IDCANCEL);
  // Neither way of leaving the dialog removes the document.
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 1u);
}

TEST_F(DustWindow, DeleteConfirmationButtonsAndMessage) {
  const auto d = makeDocument(1, "Report", 1);
  using Err = paperdesk::CDustBoxErrorDlg;
  struct Case {
    uint8_t kind;
    bool several;
    int button;  // 0: Escape
    int result;
  };
  // The four cases cover the four results: Yes gives 0, delete all 1, Escape 2 and Cancel 3.
  // Escape is therefore told apart from Cancel.
  for (const Case& c : {Case{1, false, Err::IdYes, 0}, Case{1, true, Err::IdAllDelete, 1}, Case{1, false, 0, 2},
                        Case{2, true, Err::IdCancel, 3}}) {
    plat::ui::script::Script script;
    std::string message;
    script.dialog("Dust box", [&](plat::ui::script::DialogDriver& dd) {
      EXPECT_TRUE(dd.visible(Err::IdYes));
      EXPECT_TRUE(dd.visible(Err::IdNo));
      // The delete-all and Cancel buttons appear when several documents are being handled; Yes and
      // No are there in both situations.
      EXPECT_EQ(dd.visible(Err::IdAllDelete), c.several);
      EXPECT_EQ(dd.visible(Err::IdCancel), c.several);
      EXPECT_EQ(dd.focus(), Err::IdYes);
      message = dd.text(Err::IdMessage);
      if (c.button) dd.click(c.button);
      else dd.press(plat::ui::vk::Escape);
    });
    Err dialog(&frame());
    dialog.SetErrorKind(c.kind);
    // The kind is set first because the answer depends on it: kind 1 takes the document, whose
    // name goes into its message, while kind 2 returns 0.
    EXPECT_EQ(dialog.SetErrorDocument(1, d), c.kind == 1 ? 1 : 0);
    dialog.SetMultiple(c.several);
    EXPECT_EQ(dialog.Ask(), c.result);
    // The text follows the kind alone: kind 1 expects the same message for one document as for
    // several.
    if (c.kind == 1)
      EXPECT_EQ(message, "'Report' was unmovable to the dust box.\n\nIs this document deleted completely?");
    else
      EXPECT_EQ(message, "A dust box is full.\nPlease empty a dust box.\n\nIs this document deleted completely?");
  }
  Err dialog(&frame());
  // A kind other than the two used above, here 3, is refused with 0.
  EXPECT_EQ(dialog.SetErrorKind(3), 0);
}

}  // namespace
}  // namespace pdtest
