// The page range, page number and trash box dialogs offscreen over the
// shipped cfg texts, worked by real clicks and keys through their entries
// and objects: what each mode shows, the range held to the pages there are
// and given back in order, the refusals, and the trash box's choices.
#include <gtest/gtest.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <testkit/pages.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelmain/page_dialogs.h>

#include <QApplication>
#include <QScrollBar>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialog_texts.h"
#include "image_list_wnd.h"
#include "page_edit_dlg.h"
#include "select_page_dlg.h"
#include "trash_box_dlg.h"
#include "zelmain_test_support.h"

namespace page_dialogs_test {

namespace id = plat::ui::id;
namespace mb = plat::ui::mb;
namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
using plat::ui::BST_CHECKED;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;
using zelmain::CZelPageEditDlg;
using zelmain::CZelSelectPageDlg;
using zelmain::CZelTrashBoxDlg;

// Fixture for the page range and page number dialogs. Its helpers build real image handles and
// filled records; each test queues its clicks in a Script, then calls the entry, which runs the
// dialog modally and plays the queue.
class PageDialogs : public zelmaintest::ViewerLibrary {
 protected:
  void SetUp() override {
    ViewerLibrary::SetUp();
    texts = std::make_unique<zelmaintest::DialogCfg>(zelmaintest::shippedCfg(0));
  }
  void TearDown() override {
    // The multi-image handles go first, while what the base class set up is still there; after
    // them the steps of SetUp are undone in reverse order.
    for (ZelMultiImgHandle* m : sources_) ZelILDeleteMultiImageHandle(m);
    texts.reset();
    ViewerLibrary::TearDown();
  }
  ZelImgHandle* pages(int count) {
    return document(std::vector<testkit::Page>(size_t(count), testkit::blankPage(16, 16, 1)), 100, 100);
  }
  // The multi-image handle owns its image.
  ZelMultiImgHandle* source(int count) {
    // Only the multi-image handle is kept for TearDown: it takes the image with it, so deleting
    // the image separately would free it twice. A count of 0 leaves an image without pages.
    ZelImgHandle* image = nullptr;
    EXPECT_EQ(ZelILCreateImgHandle(&image), 0);
    const std::vector<uint8_t> dib = testkit::packedDib(testkit::blankPage(16, 16, 1), 100, 100);
    for (int i = 0; i < count; ++i) EXPECT_EQ(ZelILAddPageImgFormDib(image, dib.data(), nullptr), 0);
    ZelMultiImgHandle* m = nullptr;
    EXPECT_EQ(ZelILCreateMultiImageHandle(&m, image), 0);
    sources_.push_back(m);
    return m;
  }
  // Fills a record as a caller would. The range ends at the count of the pages being chosen from:
  // the document's when deleting, the source's in the other modes. So record(Delete, 0, 5) offers
  // 1 to 5 with no source, and record(Insert, 8, 3) offers 1 to 8.
  ZelPageEditInfo record(int32_t mode, int sourcePages, int documentPages) {
    ZelPageEditInfo r{};
    r.owner = 77;
    r.mode = mode;
    r.source = mode == zelpageedit::Delete ? nullptr : source(sourcePages);
    r.document = pages(documentPages);
    // First and last differ so that the info line tells which one it took: 3 when inserting
    // before, 5 when inserting after.
    r.firstPage = 3, r.lastPage = 5, r.insertBefore = 1, r.allPages = 1;
    r.rangeStart = 1, r.rangeEnd = mode == zelpageedit::Delete ? documentPages : sourcePages;
    // 99 is no result the tests expect, so a call that leaves the field alone is noticed.
    r.result = 99;
    return r;
  }
  static std::string caption(int section) { return zelmain::DialogText(section, "Caption"); }

  // Declared before the texts and so built before them and destroyed after them.
  zelmaintest::QtAppFirst app;
  std::unique_ptr<zelmaintest::DialogCfg> texts;
  std::vector<ZelMultiImgHandle*> sources_;
};

// The info line depends on the mode and on the pages given: a switch of 4 to 4 shows the single
// number, 2 to 6 shows both. Mode 7 is none of the named ones and is expected to look like
// deleting, counting the document's 9 pages and not the 4 of its source.
TEST_F(PageDialogs, EachModeShowsItsLineAndChoices) {
  struct Case {
    int32_t mode;
    int32_t first, last, insertBefore;
    bool info, radios, check;
    std::string line;
  };
  for (const Case& c : {Case{zelpageedit::Add, 3, 5, 1, false, true, false, ""},
                        Case{zelpageedit::Insert, 3, 5, 1, true, true, true, "3 The pages are inserted before this page."},
                        Case{zelpageedit::Insert, 3, 5, 0, true, true, true, "5 The pages are inserted after this page."},
                        Case{zelpageedit::Switch, 4, 4, 0, true, true, false, "4 The pages are replaced."},
                        Case{zelpageedit::Switch, 2, 6, 0, true, true, false, "2 - 6 The pages are replaced."},
                        Case{zelpageedit::Delete, 0, 0, 0, true, false, false, "Pages in the document: 9"},
                        Case{7, 0, 0, 0, true, false, false, "Pages in the document: 9"}}) {
    SCOPED_TRACE(c.mode);
    ZelPageEditInfo r = record(c.mode, 4, 9);
    r.firstPage = c.first, r.lastPage = c.last, r.insertBefore = c.insertBefore;
    // Picks the section whose caption the script waits for; a mode other than 0, 1 and 2 falls to
    // the delete section, as the case with mode 7 needs.
    const int section = c.mode == 0 ? zelmain::dlgsec::AddPage : c.mode == 1 ? zelmain::dlgsec::InsertPage
                      : c.mode == 2 ? zelmain::dlgsec::SwitchPage : zelmain::dlgsec::DeletePage;
    script::Script s;
    // This only queues the lambda. It runs inside ZelDLOpenPageEdit below, once a dialog with this
    // caption is up, so the locals it refers to must live until that call returns.
    s.dialog(caption(section), [&](script::DialogDriver& dd) {
      EXPECT_EQ(dd.visible(CZelPageEditDlg::IdInfo), c.info);
      if (c.info) {
        EXPECT_EQ(dd.text(CZelPageEditDlg::IdInfo), c.line);
      }
      EXPECT_EQ(dd.visible(CZelPageEditDlg::IdAllPages), c.radios);
      EXPECT_EQ(dd.visible(CZelPageEditDlg::IdRange), c.radios);
      EXPECT_EQ(dd.visible(CZelPageEditDlg::IdInsertBefore), c.check);
      EXPECT_EQ(dd.text(CZelPageEditDlg::IdDash), "-");
      // All pages preselected: the edits wait; deleting always edits.
      EXPECT_EQ(dd.enabled(CZelPageEditDlg::IdStart), !c.radios);
      if (c.check) {
        // The check box changes the line at once.
        dd.click(CZelPageEditDlg::IdInsertBefore);
        EXPECT_EQ(dd.text(CZelPageEditDlg::IdInfo),
                  c.insertBefore ? "5 The pages are inserted after this page." : "3 The pages are inserted before this page.");
      }
      dd.click(IDCANCEL);
    });
    // Nothing has touched the record yet, as the queued clicks have not run. The copy still holds
    // result 99 and the insertBefore of the case.
    const ZelPageEditInfo given = r;
    // The return value is 0 for Cancel here and for OK in the delete test, so the outcome has to
    // be read from the record's result.
    EXPECT_EQ(ZelDLOpenPageEdit(&r), 0);
    EXPECT_EQ(s.unanswered(), 0u);
    // Cancel gives the record back as it came, with result 0.
    ZelPageEditInfo expected = given;
    expected.result = 0;
    // Comparing all the bytes also shows that the check box clicked before Cancel did not reach
    // insertBefore.
    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);
  }
  EXPECT_EQ(zelmain::MissingDialogKeys(), std::vector<std::string>{});
}

TEST_F(PageDialogs, RangesAreHeldToThePagesAndComeBackInOrder) {
  // A source of one page: no range can be chosen.
  ZelPageEditInfo one = record(zelpageedit::Add, 1, 3);
  // The record asks for a range, but with one source page the dialog goes over to all pages, and
  // allPages comes back as 1.
  one.allPages = 0;
  script::Script s;
  s.dialog(caption(zelmain::dlgsec::AddPage), [&](script::DialogDriver& dd) {
    EXPECT_EQ(dd.checked(CZelPageEditDlg::IdAllPages), BST_CHECKED);
    for (int id : {int(CZelPageEditDlg::IdRange), int(CZelPageEditDlg::IdStart), int(CZelPageEditDlg::IdEnd)})
      EXPECT_FALSE(dd.enabled(id)) << id;
    dd.click(IDOK);
  });
  ZelDLOpenPageEdit(&one);
  EXPECT_EQ(one.result, 1);
  EXPECT_EQ(one.allPages, 1);

  // Typed values left: 0 and negatives become 1, beyond the source its count;
  // start 7 and end 3 come back ordered.
  struct Case {
    const char* start;
    const char* end;
    int32_t shownStart, shownEnd, outStart, outEnd;
  };
  // Shown and returned values differ only in the last case: leaving a field holds each number to 1
  // to 8 by itself, so 7 and 3 stay as typed on screen, and the swap to 3 and 7 is seen only in
  // the record after OK.
  for (const Case& c : {Case{"0", "12", 1, 8, 1, 8}, Case{"-4", "5", 1, 5, 1, 5}, Case{"7", "3", 7, 3, 3, 7}}) {
    SCOPED_TRACE(std::string(c.start) + " " + c.end);
    // The source has 8 pages and the document 3, so a typed 12 coming back as 8 proves that the
    // limit is taken from the source.
    ZelPageEditInfo r = record(zelpageedit::Insert, 8, 3);
    s.dialog(caption(zelmain::dlgsec::InsertPage), [&](script::DialogDriver& dd) {
      // The checks run as the focus leaves a field, which needs the window
      // to be the active one, as it is under the user's hands.
      QApplication::setActiveWindow(dd.dialog());
      // record() preselects all pages, which leaves the edits disabled; the range radio has to be
      // clicked before anything can be typed.
      dd.click(CZelPageEditDlg::IdRange);
      EXPECT_TRUE(dd.enabled(CZelPageEditDlg::IdStart));
      dd.type(CZelPageEditDlg::IdStart, c.start);
      dd.press(vk::Tab);
      EXPECT_EQ(dd.text(CZelPageEditDlg::IdStart), std::to_string(c.shownStart));
      dd.type(CZelPageEditDlg::IdEnd, c.end);
      dd.press(vk::Tab);
      EXPECT_EQ(dd.text(CZelPageEditDlg::IdEnd), std::to_string(c.shownEnd));
      dd.click(IDOK);
    });
    ZelDLOpenPageEdit(&r);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.allPages, 0);
    EXPECT_EQ(r.rangeStart, c.outStart);
    EXPECT_EQ(r.rangeEnd, c.outEnd);
    EXPECT_EQ(r.insertBefore, 1);
  }

  // The all-pages radio discards a typed range; a text that is no number
  // keeps the dialog open with the framework's warning.
  ZelPageEditInfo r = record(zelpageedit::Switch, 6, 9);
  r.allPages = 0, r.rangeStart = 2, r.rangeEnd = 4;
  s.dialog(caption(zelmain::dlgsec::SwitchPage), [&](script::DialogDriver& dd) {
    EXPECT_EQ(dd.checked(CZelPageEditDlg::IdRange), BST_CHECKED);
    dd.type(CZelPageEditDlg::IdStart, "5");
    dd.click(CZelPageEditDlg::IdAllPages);
    // The field falls back to the 2 the record came with, not to the 5 just typed. The range
    // returned at the end therefore starts at 2.
    EXPECT_EQ(dd.text(CZelPageEditDlg::IdStart), "2");
    EXPECT_FALSE(dd.enabled(CZelPageEditDlg::IdStart));
    dd.click(CZelPageEditDlg::IdRange);
    dd.type(CZelPageEditDlg::IdEnd, "x3");
    dd.click(IDOK);
    EXPECT_TRUE(dd.isOpen());
    dd.type(CZelPageEditDlg::IdEnd, "6");
    dd.click(IDOK);
  });
  // Queued before the call because the warning comes up while the call is still running. One
  // answer is enough: only the OK after "x3" is refused, the one after "6" closes the dialog.
  s.messageBox(id::Ok, "Please enter an integer.");
  ZelDLOpenPageEdit(&r);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(std::vector<int32_t>({r.result, r.allPages, r.rangeStart, r.rangeEnd}), std::vector<int32_t>({1, 0, 2, 6}));
}

// The range starts as 1 to 5 of 5 pages, so OK at once would delete them all and is refused. With
// the start at 2, page 1 remains and the same button closes the dialog.
TEST_F(PageDialogs, DeletingEveryPageIsRefused) {
  ZelPageEditInfo r = record(zelpageedit::Delete, 0, 5);
  script::Script s;
  s.dialog(caption(zelmain::dlgsec::DeletePage), [&](script::DialogDriver& dd) {
    EXPECT_EQ(dd.text(CZelPageEditDlg::IdStart), "1");
    EXPECT_EQ(dd.text(CZelPageEditDlg::IdEnd), "5");
    QApplication::setActiveWindow(dd.dialog());
    dd.click(IDOK);
    EXPECT_TRUE(dd.isOpen());
    // Beyond the document's pages: its count.
    dd.type(CZelPageEditDlg::IdStart, "40");
    dd.press(vk::Tab);
    EXPECT_EQ(dd.text(CZelPageEditDlg::IdStart), "5");
    dd.type(CZelPageEditDlg::IdStart, "2");
    dd.click(IDOK);
  });
  s.messageBox(id::Ok, "Not every page of a document can be deleted.");
  EXPECT_EQ(ZelDLOpenPageEdit(&r), 0);
  EXPECT_EQ(s.unanswered(), 0u);
  // allPages comes back as 0 although record() put in 1, since deleting goes by the range alone.
  // The owner passes through unchanged.
  EXPECT_EQ(std::vector<int32_t>({r.result, r.allPages, r.rangeStart, r.rangeEnd, int32_t(r.owner)}),
            std::vector<int32_t>({1, 0, 2, 5, 77}));
  EXPECT_EQ(ZelDLOpenPageEdit(nullptr), 0);
}

TEST_F(PageDialogs, PageNumberDialogTakesOnlyPagesThereAre) {
  // Both names have the same address, so the cases below need to call only one of them.
  EXPECT_EQ(&ZelDLOpenPageSwitch, &ZelDLOpenPageMove);
  ZelImgHandle* image = pages(12);
  struct Case {
    ZelImgHandle* image;
    int32_t page;
    std::vector<std::string> typed;  // each refused but the last
    int spin;
    int32_t result, page_out;
  };
  // With 12 pages, 0 and 13 lie outside 1 to 12 and an empty text is no number, so three tries are
  // refused before 12 is taken. Without an image the limit is 999. Two steps of the spin control
  // take page 4 to 6.
  for (const Case& c : {Case{image, 3, {"0", "", "13", "12"}, 0, 0, 12},
                        Case{nullptr, 7, {"999"}, 0, 0, 999},
                        Case{image, 4, {}, 2, 0, 6},
                        Case{image, 4, {}, 0, 1, 4}}) {
    SCOPED_TRACE(c.page);
    script::Script s;
    s.dialog(caption(zelmain::dlgsec::SelectPage), [&](script::DialogDriver& dd) {
      EXPECT_EQ(dd.text(CZelSelectPageDlg::IdPage), std::to_string(c.page));
      auto* spin = dd.dialog()->GetDlgItem<QScrollBar>(CZelSelectPageDlg::IdSpin);
      EXPECT_EQ(spin->minimum(), 1);
      EXPECT_EQ(spin->maximum(), c.image ? 12 : 999);
      if (c.spin) script::ControlDriver(dd.dialog(), CZelSelectPageDlg::IdSpin).spin(c.spin);
      for (size_t i = 0; i < c.typed.size(); ++i) {
        dd.type(CZelSelectPageDlg::IdPage, c.typed[i]);
        dd.click(IDOK);
        EXPECT_EQ(dd.isOpen(), i + 1 < c.typed.size()) << c.typed[i];
      }
      // Reached with the dialog open only by the cases that type nothing; the others were closed
      // by their last OK. In this dialog 0 stands for OK and 1 for Cancel, the reverse of the page
      // range record.
      if (dd.isOpen()) dd.click(c.result == 0 ? IDOK : IDCANCEL);
    });
    // One warning for each refused text: four texts give three, one or none gives none.
    for (size_t i = 1; i < c.typed.size(); ++i) s.messageBox(id::Ok, "There is no page with that number.");
    ZelSelectPageInfo in{5, c.image, c.page};
    // The -8 must survive the call, while page is written even on Cancel: the last case starts
    // from 0 and gets back the 4 it passed in.
    ZelSelectPageResult out{-8, 0};
    EXPECT_EQ(ZelDLOpenPageSwitch(&out, &in), c.result);
    EXPECT_EQ(s.unanswered(), 0u);
    EXPECT_EQ(out.reserved, -8);
    EXPECT_EQ(out.page, c.page_out);
  }
  EXPECT_EQ(zelmain::MissingDialogKeys(), std::vector<std::string>{});
}

// ---- the trash box over stand-in pages

class TrashBox : public ::testing::Test {
 protected:
  zelmaintest::QtAppFirst app;
  zelmaintest::DialogCfg texts{zelmaintest::shippedCfg(0)};
  zelmaintest::FakeLibrary lib;
  // Must stay below texts: members are initialised in the order they are declared, and the caption
  // is read from the cfg that texts loads.
  std::string caption = zelmain::DialogText(zelmain::dlgsec::Trash, "Caption");
};

// Results are 0 for closing, 1 for restoring and 2 for emptying. Both choices end the dialog with
// IDOK, so only the record tells them apart.
TEST_F(TrashBox, ChoicesComeBackInTheRecord) {
  lib.pages.assign(3, zelmaintest::FakePage{});
  lib.trash.assign(9, zelmaintest::FakePage{400, 400, 200, 200});
  struct Case {
    int32_t page;
    const char* how;  // "restore", "empty", "empty-cancel", "close"
    int32_t result, pageOut;
  };
  for (const Case& c : {Case{0, "restore", 1, 2}, Case{9, "empty", 2, 9}, Case{4, "close", 0, 4}}) {
    SCOPED_TRACE(c.how);
    ZelTrashInfo r{3, lib.image(), c.page, 75, 99};
    CZelTrashBoxDlg d;
    // Direction 1 loads the record into the dialog and has to come before DoModal; direction 0
    // afterwards writes the outcome back.
    d.ExchangeTrashInfo(r, 1);
    script::Script s;
    s.dialog(caption, [&](script::DialogDriver& dd) {
      zelmain::CZelImageListWnd* list = d.List()->List();
      // A failed ASSERT inside the lambda leaves only the lambda, not the test.
      ASSERT_NE(list, nullptr);
      list->repaint();
      // Four whole cells and 4 pixels: a thumbnail of 75 with 12 of margins makes a cell of 87,
      // and 4 x 87 + 4 = 352.
      EXPECT_EQ(d.ListWidth(), 352);
      EXPECT_EQ(d.List()->width(), 352);
      EXPECT_EQ(list->CurrentPage(), c.page);
      if (c.page == 9) {
        // The page given is scrolled into view at the start.
        EXPECT_TRUE(list->BarShown());
        EXPECT_LE(list->CellRect(9).right, list->width());
        EXPECT_GE(list->CellRect(9).left, 0);
      }
      const std::string how = c.how;
      if (how == "restore") {
        // No page current: nothing happens.
        dd.click(CZelTrashBoxDlg::IdRestore);
        EXPECT_TRUE(dd.isOpen());
        const RECT cell = list->CellRect(2);
        zelmaintest::click(list, QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        dd.click(CZelTrashBoxDlg::IdRestore);
      } else if (how == "empty") {
        dd.click(CZelTrashBoxDlg::IdEmpty);  // answered Cancel: stays open
        EXPECT_TRUE(dd.isOpen());
        dd.click(CZelTrashBoxDlg::IdEmpty);
      } else {
        // Page 1 is made current and then the dialog is closed, yet the record must still say 4: a
        // selection counts only when a button confirms it.
        const RECT cell = list->CellRect(1);
        zelmaintest::click(list, QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        dd.dialog()->close();
      }
    });
    if (std::string(c.how) == "empty") {
      // The order matters: the first click on the empty button gets Cancel and the second gets OK.
      s.messageBox(id::Cancel, "for good");
      s.messageBox(id::Ok, "for good");
    }
    const int code = d.DoModal();
    EXPECT_EQ(code, c.result ? IDOK : IDCANCEL);
    EXPECT_EQ(s.unanswered(), 0u);
    d.ExchangeTrashInfo(r, 0);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.page, c.pageOut);
    EXPECT_EQ(r.owner, 3u);
    EXPECT_EQ(r.thumbSize, 75);
    if (std::string(c.how) == "empty") {
      const std::vector<script::Asked> asked = s.asked();
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked.back().style, mb::IconWarning | mb::OkCancel);
    }
  }
  EXPECT_EQ(zelmain::MissingDialogKeys(), std::vector<std::string>{});
}

// Forty wide letters on one button set the width of all of them, and the list above has to grow
// with the row without cutting a cell.
TEST_F(TrashBox, LongButtonTextsWidenTheRowInWholeCells) {
  const std::string path = std::filesystem::temp_directory_path().string() + "/trash_long.cfg";
  zelmaintest::writeDialogCfg(path, "[DialogTrash]\r\nCaption=Trash\r\nUnDeleteButton=" + std::string(40, 'W') +
                                        "\r\nAllWasteButton=E\r\nCancelButton=C\r\n");
  // Takes over from the fixture's texts, so the dialog is awaited by the caption written here and
  // not by the fixture's. It is declared before the dialog and so outlives it.
  zelmaintest::DialogCfg longTexts(path);
  lib.trash.assign(2, zelmaintest::FakePage{});
  ZelTrashInfo r{0, lib.image(), 1, 60, 0};
  CZelTrashBoxDlg d;
  d.ExchangeTrashInfo(r, 1);
  script::Script s;
  s.dialog("Trash", [&](script::DialogDriver& dd) {
    const int e = dd.dialog()->GetDlgItem(CZelTrashBoxDlg::IdRestore)->width();
    EXPECT_EQ(dd.dialog()->GetDlgItem(CZelTrashBoxDlg::IdEmpty)->width(), e);
    // Room for three buttons of the same width and 30 pixels for the spaces.
    EXPECT_GE(d.ListWidth(), 3 * e + 30);
    // A thumbnail of 60 makes a cell of 72, so only widths such as 4 x 72 + 4 = 292 pass; the list
    // is rounded to whole cells, not set to the exact width of the buttons.
    EXPECT_EQ((d.ListWidth() - 4) % 72, 0);
    EXPECT_EQ(dd.dialog()->width(), d.ListWidth() + 20);
    dd.press(vk::Escape);
  });
  EXPECT_EQ(d.DoModal(), IDCANCEL);
}

}  // namespace page_dialogs_test
