// The page dialogs: the strip's arithmetic as tables, then the Page
// Rearrange dialog over real documents driven by presses, moves and
// releases on its tiles (the drop, the neighbour swap, Reverse Order, the
// edge scrolling, the page-number annotation redrawn for its new place),
// and the Page Specification dialog by typing, arrow keys and its buttons.
#include <gtest/gtest.h>
#include <paperdesk/page_buffers.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/script_frame.h>
#include <plat/ui/scroll_bar.h>
#include <testkit/anno_builder.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>

#include "dust_fixture.h"
#include "page_dialogs.h"
#include "page_strip.h"

namespace pdtest {
namespace {

using paperdesk::AnnotationDrawToThumbnailImage;
using paperdesk::CFdrDocCtrl;
using paperdesk::chosenPage;
using paperdesk::CPageRearrangeDlg;
using paperdesk::CPageSpecificationDlg;
using paperdesk::CPageStripWnd;
using paperdesk::CPageTileWnd;
using paperdesk::CPaperdeskView;
using paperdesk::DocumentInformation;
using paperdesk::DocumentNo;
using paperdesk::dropsAfter;
using paperdesk::freeAnnotation;
using paperdesk::imageInformationBytes;
using paperdesk::InstallPageDialogs;
using paperdesk::pageSpinMaximum;
using paperdesk::pageSpinStart;
using paperdesk::pageStripScroll;
using paperdesk::renumberOnDrop;
using paperdesk::reverseNumbers;
namespace sb = plat::ui::sb;
using plat::ui::script::DialogDriver;

TEST(PageArithmetic, DropsReversalScrollAndEntries) {
  struct Drop {
    uint32_t d;
    size_t marked;
    bool right;
    std::vector<uint32_t> after;
  } drops[] = {
      {1, 2, true, {3, 1, 2, 4}},   // page 1 onto the right half of page 3
      {2, 2, true, {1, 3, 2, 4}},   // onto the right neighbour: a swap
      {3, 1, false, {1, 3, 2, 4}},  // onto the left neighbour: a swap
      {4, 0, false, {2, 3, 4, 1}},  // to the front
  };
  for (const Drop& c : drops) {
    std::vector<uint32_t> n{1, 2, 3, 4};
    renumberOnDrop(n, c.d, c.marked, c.right);
    EXPECT_EQ(n, c.after) << c.d;
  }
  EXPECT_FALSE(dropsAfter(3, 1, 10, 0, 100));
  EXPECT_TRUE(dropsAfter(3, 1, 50, 0, 100));
  EXPECT_TRUE(dropsAfter(3, 2, 1, 0, 100));   // the right neighbour, either half
  EXPECT_FALSE(dropsAfter(1, 2, 99, 0, 100));  // the left neighbour, either half
  std::vector<uint32_t> order{1, 2, 3, 4, 5};
  reverseNumbers(order);
  EXPECT_EQ(order, (std::vector<uint32_t>{5, 4, 3, 2, 1}));
  reverseNumbers(order);
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3, 4, 5}));

  struct Step {
    int code;
    int32_t from, track, expect;
  } steps[] = {{sb::LineRight, 0, 0, 10}, {sb::LineLeft, 5, 0, 0},      {sb::PageRight, 0, 0, 50},
               {sb::PageRight, 280, 0, 300}, {sb::Right, 7, 0, 300},     {sb::Left, 70, 0, 0},
               {sb::ThumbTrack, 0, 900, 300}, {sb::ThumbPosition, 9, -4, 0}, {sb::EndScroll, 42, 0, 42}};
  for (const Step& s : steps) EXPECT_EQ(pageStripScroll(s.code, s.from, s.track, 200, 300), s.expect) << s.code;

  EXPECT_EQ(chosenPage("12", 12), 12u);
  for (const char* bad : {"0", "13", "", "1a", "99999999999"}) EXPECT_EQ(chosenPage(bad, 12), 0u) << bad;
  EXPECT_EQ(chosenPage("1", 0), 0u);
  EXPECT_EQ(pageSpinStart(3, 12), 3);
  EXPECT_EQ(pageSpinStart(20, 12), 12);
  EXPECT_EQ(pageSpinStart(40000, 40000), 32767);
  EXPECT_EQ(pageSpinMaximum(40000), 32767);
}

class PageDialogs : public DustTest {
 protected:
  void SetUp() override {
    DustTest::SetUp();
    InstallPageDialogs();
  }
  void TearDown() override {
    CFdrDocCtrl::pageSpecificationDialog = nullptr;
    CFdrDocCtrl::pageRearrangeDialog = nullptr;
    DustTest::TearDown();
  }
  std::vector<std::string> rearrangeTexts() {
    std::vector<std::string> t;
    CPaperdeskView().GetPageRearrangeDialogTexts(t);
    return t;
  }
  std::vector<std::string> specificationTexts() {
    std::vector<std::string> t;
    CPaperdeskView().GetPageSpecificationDialogTexts(t);
    return t;
  }
  // Runs the Rearrange dialog of the document with `drive`; the new numbers
  // (none when cancelled).
  std::vector<uint32_t> rearrange(DocumentNo d, std::function<void(CPageRearrangeDlg&, CPageStripWnd&)> drive) {
    plat::ui::script::Script script;
    script.dialog("Rearrangement of a page", [&](DialogDriver& dd) {
      auto* dlg = static_cast<CPageRearrangeDlg*>(dd.dialog());
      ASSERT_NE(dlg->strip(), nullptr);
      drive(*dlg, *dlg->strip());
      if (dd.isOpen()) dd.click(CPageRearrangeDlg::IdOK);
    });
    std::vector<uint32_t> numbers;
    const bool ok = CFdrDocCtrl::pageRearrangeDialog(&frame(), rearrangeTexts(), 1, d, numbers);
    EXPECT_EQ(script.unanswered(), 0u);
    return ok ? numbers : std::vector<uint32_t>{};
  }
  static QPoint centre(CPageTileWnd& t) { return t.window()->rect().center(); }
  // A press on the tile, moves over the strip, a release there.
  static void drag(CPageStripWnd& strip, uint32_t slot, std::vector<int> xs) {
    plat::ui::script::PointerDriver p;
    CPageTileWnd& t = *strip.tile(slot);
    p.pointerPress(*t.window(), centre(t));
    const int y = t.window()->y() + 10;
    for (int x : xs) p.pointerMove(*strip.window(), QPoint(x, y));
    p.pointerRelease(*strip.window(), QPoint(xs.back(), y));
  }
  static std::vector<uint32_t> numbersOf(CPageStripWnd& s) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < s.pageCount(); ++i) out.push_back(s.GetPageNoOfTile(i));
    return out;
  }
};

TEST_F(PageDialogs, RearrangeDropsSwapsReversesAndHandsBackTheOrder) {
  const DocumentNo d = makeDocument(1, "Four", 4);
  const auto numbers = rearrange(d, [&](CPageRearrangeDlg& dlg, CPageStripWnd& strip) {
    EXPECT_EQ(dlg.GetDlgItemText(CPageRearrangeDlg::IdLabel), "Document : Four");
    EXPECT_FALSE(strip.scrollBarShown());
    ASSERT_EQ(strip.pageCount(), 4u);
    const int TW = strip.tileWidth();
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(strip.tile(i)->window()->x(), TW * int(i));
    // Page 1 pressed and moved onto the right half of page 3: the gap
    // after it is marked on page 3 and page 4, the dragged tile is chosen.
    plat::ui::script::PointerDriver p;
    CPageTileWnd& first = *strip.tile(0);
    p.pointerPress(*first.window(), centre(first));
    EXPECT_TRUE(strip.dragging());
    EXPECT_TRUE(first.GetSelect());
    const int y = first.window()->y() + 10;
    p.pointerMove(*strip.window(), QPoint(2 * TW + TW * 3 / 4, y));
    EXPECT_TRUE(strip.tile(2)->GetInsertMarkRight());
    EXPECT_TRUE(strip.tile(3)->GetInsertMarkLeft());
    EXPECT_FALSE(first.GetInsertMarkLeft() || first.GetInsertMarkRight());
    p.pointerRelease(*strip.window(), QPoint(2 * TW + TW * 3 / 4, y));
    EXPECT_FALSE(strip.dragging());
    EXPECT_FALSE(first.GetSelect());
    EXPECT_EQ(numbersOf(strip), (std::vector<uint32_t>{3, 1, 2, 4}));
    EXPECT_EQ(first.window()->x(), 2 * TW);
    EXPECT_FALSE(strip.tile(2)->GetInsertMarkRight());
    // Released over the dragged tile itself or empty space: nothing moves.
    drag(strip, 3, {3 * TW + 5});
    drag(strip, 3, {4 * TW + 5});
    EXPECT_EQ(numbersOf(strip), (std::vector<uint32_t>{3, 1, 2, 4}));
    // Onto the right neighbour's left half: still a swap.
    drag(strip, 1, {TW + 5});
    EXPECT_EQ(numbersOf(strip), (std::vector<uint32_t>{3, 2, 1, 4}));
    plat::ui::script::DialogDriver(&dlg).click(CPageRearrangeDlg::IdReverse);
    EXPECT_EQ(numbersOf(strip), (std::vector<uint32_t>{2, 3, 4, 1}));
    EXPECT_EQ(strip.tile(3)->window()->x(), 0);
    plat::ui::script::DialogDriver(&dlg).click(CPageRearrangeDlg::IdReverse);
    EXPECT_EQ(numbersOf(strip), (std::vector<uint32_t>{3, 2, 1, 4}));
  });
  EXPECT_EQ(numbers, (std::vector<uint32_t>{3, 2, 1, 4}));
}

TEST_F(PageDialogs, RearrangeRefusesAOnePageDocumentAndCancelChangesNothing) {
  const DocumentNo one = makeDocument(1, "One", 1);
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "Document not found...");
  CPageRearrangeDlg dlg(&frame());
  const auto texts = rearrangeTexts();
  dlg.SetCaption(texts[0]);
  dlg.SetErrorDocumentMessage(texts[5]);
  dlg.SetFolderNo(1);
  dlg.SetDocumentNo(one);
  EXPECT_EQ(dlg.DoModal(), -1);
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].caption, "Rearrangement of a page");
  EXPECT_EQ(dlg.GetNewPageNo(0), 1u);

  const DocumentNo two = makeDocument(1, "Two", 2);
  plat::ui::script::Script cancel;
  cancel.dialog("Rearrangement of a page", [](DialogDriver& d) { d.press(plat::ui::vk::Escape); });
  std::vector<uint32_t> numbers;
  EXPECT_FALSE(CFdrDocCtrl::pageRearrangeDialog(&frame(), texts, 1, two, numbers));
  EXPECT_TRUE(numbers.empty());
}

TEST_F(PageDialogs, EightPagesScrollAtTheEdgeAndByTheWheel) {
  const DocumentNo d = makeDocument(1, "Eight", 8);
  rearrange(d, [&](CPageRearrangeDlg&, CPageStripWnd& strip) {
    ASSERT_TRUE(strip.scrollBarShown());
    const int TW = strip.tileWidth();
    plat::ui::script::PointerDriver p;
    CPageTileWnd& t = *strip.tile(1);
    p.pointerPress(*t.window(), centre(t));
    const int edge = strip.window()->width() - 1;
    for (int i = 1; i <= 3; ++i) {
      p.pointerMove(*strip.window(), QPoint(edge + 40, 20));  // held at the edge
      EXPECT_EQ(strip.scrollPosition(), i * (TW / 40));
    }
    EXPECT_EQ(t.window()->x(), TW - 3 * (TW / 40));
    p.pointerMove(*strip.window(), QPoint(-5, 20));
    EXPECT_EQ(strip.scrollPosition(), 2 * (TW / 40));
    p.pointerRelease(*strip.window(), QPoint(-5, 20));
    EXPECT_TRUE(strip.OnMouseWheel(-120));
    EXPECT_EQ(strip.scrollPosition(), 2 * (TW / 40) + TW / 4);
  });
}

TEST_F(PageDialogs, APageNumberAnnotationShowsTheNewPlace) {
  const DocumentNo d = makeDocument(1, "Numbered", 5);
  {
    std::string image;
    CFdrDocCtrl t;
    t.SetFolder(1, dirOf(1));
    t.SetDocumentNo(d);
    t.GetDocumentFileName(image, true, true);
    II_MEMBLK list = scribetest::annotation({scribetest::area(
        1, 2, 2, 30, 14, {scribetest::item(II_ITEM_PAGENO, {scribetest::textPart("5", -10)}, 0, 0, 30, 14)})});
    PageSpec spec;
    spec.height = 32 + 8 * 5;
    ASSERT_TRUE(PdkWriter(app(), image).page(5, 5, spec, scribetest::dataOf<II_ANNOINFO>(list)));
  }
  // The thumbnail page 5 shows when numbered n, as the tile must build it.
  const auto expected = [&](uint32_t n) {
    CFdrDocCtrl t;
    t.SetFolder(1, dirOf(1));
    t.SetDocumentNo(d);
    II_TMBINFO* thumb = nullptr;
    t.GetThumbnailInformationOfSpecificationPage(5, &thumb);
    std::vector<uint8_t> info(imageInformationBytes(0));
    II_PGIMGINFO head{};
    II_ANNOINFO* list = nullptr;
    EXPECT_TRUE(t.GetDocumentInformation(info.data(), 5, &head));
    EXPECT_TRUE(t.GetPageAnnotation(&list, 5, true) && list);
    EXPECT_TRUE(AnnotationDrawToThumbnailImage(&thumb, head, list, n));
    freeAnnotation(list);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(thumb), reinterpret_cast<uint8_t*>(thumb) + thumb->dwSize);
    iiGlobalFree(thumb);
    return bytes;
  };
  const auto shown = [](const CPageTileWnd& t) {
    const auto* b = reinterpret_cast<const uint8_t*>(t.shownThumbnail());
    return b ? std::vector<uint8_t>(b, b + t.shownThumbnail()->dwSize) : std::vector<uint8_t>{};
  };
  ASSERT_NE(expected(2), expected(5));
  const auto numbers = rearrange(d, [&](CPageRearrangeDlg&, CPageStripWnd& strip) {
    EXPECT_EQ(shown(*strip.tile(4)), expected(5));
    strip.OnHScroll(sb::Right);
    const QWidget* second = strip.tile(1)->window();
    drag(strip, 4, {second->x() + 3});  // onto the left half of page 2
    EXPECT_EQ(numbersOf(strip), (std::vector<uint32_t>{1, 3, 4, 5, 2}));
    EXPECT_EQ(shown(*strip.tile(4)), expected(2));
  });
  EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 3, 4, 5, 2}));
}

TEST_F(PageDialogs, TheDraggedTileShowsInvertedWithoutAMark) {
  const DocumentNo d = makeDocument(1, "Two", 2);
  rearrange(d, [&](CPageRearrangeDlg&, CPageStripWnd& strip) {
    CPageTileWnd& t = *strip.tile(0);
    const QPoint c = centre(t);
    const QRgb before = t.window()->grab().toImage().pixel(c);
    plat::ui::script::PointerDriver p;
    p.pointerPress(*t.window(), c);
    const QRgb during = t.window()->grab().toImage().pixel(c);
    EXPECT_EQ(during & 0xFFFFFF, ~before & 0xFFFFFF);
    // Over the neighbour: the gap is marked on both sides, never on the dragged tile.
    p.pointerMove(*strip.window(), QPoint(strip.tileWidth() + 5, 20));
    EXPECT_TRUE(strip.tile(1)->GetInsertMarkRight());
    EXPECT_FALSE(t.GetInsertMarkLeft() || t.GetInsertMarkRight());
    p.pointerRelease(*strip.window(), QPoint(strip.tileWidth() + 5, 20));
    EXPECT_EQ(t.window()->grab().toImage().pixel(t.window()->rect().center()), before);
  });
}

// A page with more attached files than its narrow thumbnail holds shows the
// three-dot mark at the lower right of its thumbnail, as the tile does.
TEST_F(PageDialogs, AttachedFilesMarkTheThumbnail) {
  const DocumentNo plain = makeDocument(1, "Plain", 2);
  const DocumentNo files = makeDocument(1, "Files", 2, {{1, "a.txt", "A"}, {1, "b.txt", "B"}, {1, "c.txt", "C"}});
  {
    // A document of attached files with pages, as an import of application files leaves it.
    CFdrDocCtrl t;
    t.SetFolder(1, dirOf(1));
    t.SetDocumentNo(files);
    std::string record;
    t.GetDocumentInformationFileName(record, true, true);
    auto bytes = fileBytes(record);
    bytes[offsetof(DocumentInformation, type)] = 1;
    ASSERT_EQ(plat::file::replaceContent(record, bytes), plat::file::Status::Ok);
  }
  QImage without, with;
  rearrange(plain, [&](CPageRearrangeDlg&, CPageStripWnd& strip) { without = strip.tile(0)->window()->grab().toImage(); });
  rearrange(files, [&](CPageRearrangeDlg&, CPageStripWnd& strip) { with = strip.tile(0)->window()->grab().toImage(); });
  ASSERT_EQ(with.size(), without.size());
  QRect changed;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) changed |= QRect(x, y, 1, 1);
  ASSERT_FALSE(changed.isEmpty());
  EXPECT_GT(changed.left(), with.width() / 2);
  EXPECT_GT(changed.top(), with.height() / 3);
}

class OldVersionPageDialogs : public PageDialogs {
 protected:
  void SetUp() override {
    oldVersion = true;
    PageDialogs::SetUp();
  }
};

TEST_F(OldVersionPageDialogs, TilesKeepTheStoredThumbnails) {
  const DocumentNo d = makeDocument(1, "Three", 3);
  CFdrDocCtrl t;
  t.SetFolder(1, dirOf(1));
  t.SetDocumentNo(d);
  II_TMBINFO* stored = nullptr;
  t.GetThumbnailInformationOfSpecificationPage(1, &stored);
  ASSERT_NE(stored, nullptr);
  const std::vector<uint8_t> expected(reinterpret_cast<uint8_t*>(stored),
                                      reinterpret_cast<uint8_t*>(stored) + stored->dwSize);
  iiGlobalFree(stored);
  rearrange(d, [&](CPageRearrangeDlg& dlg, CPageStripWnd& strip) {
    const auto shown = [&] {
      const auto* b = reinterpret_cast<const uint8_t*>(strip.tile(0)->shownThumbnail());
      return std::vector<uint8_t>(b, b + strip.tile(0)->shownThumbnail()->dwSize);
    };
    EXPECT_EQ(shown(), expected);  // page 1's rectangle annotation is not drawn in
    plat::ui::script::DialogDriver(&dlg).click(CPageRearrangeDlg::IdReverse);
    EXPECT_EQ(strip.GetPageNoOfTile(0), 3u);
    EXPECT_EQ(shown(), expected);
  });
}

TEST_F(PageDialogs, SpecificationChecksTheEntry) {
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "A page number is inaccurate.");
  script.messageBox(plat::ui::id::Ok, "A page number is inaccurate.");
  std::string selected;
  script.dialog("Specification of current page", [&](DialogDriver& d) {
    using D = CPageSpecificationDlg;
    EXPECT_EQ(d.text(D::IdEdit), "3");
    EXPECT_EQ(d.focus(), D::IdEdit);
    auto* spin = d.dialog()->GetDlgItem<QScrollBar>(D::IdSpin);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 12);
    d.press(plat::ui::vk::Up);
    EXPECT_EQ(d.text(D::IdEdit), "4");
    // The raising arrow clicked twice, the lowering one once.
    plat::ui::script::ControlDriver(d.dialog(), D::IdSpin).spin(2).spin(-1);
    EXPECT_EQ(d.text(D::IdEdit), "5");
    d.type(D::IdEdit, "13").click(D::IdOK);
    EXPECT_TRUE(d.isOpen());
    selected = d.dialog()->GetDlgItem<QLineEdit>(D::IdEdit)->selectedText().toStdString();
    d.type(D::IdEdit, "0").press(plat::ui::vk::Return);
    EXPECT_TRUE(d.isOpen());
    d.type(D::IdEdit, "12").click(D::IdOK);
  });
  uint32_t chosen = 0;
  EXPECT_TRUE(CFdrDocCtrl::pageSpecificationDialog(&frame(), specificationTexts(), 3, 12, chosen));
  EXPECT_EQ(chosen, 12u);
  EXPECT_EQ(selected, "13");
  size_t boxes = 0;
  for (const auto& a : script.asked())
    if (a.kind == plat::ui::script::Kind::MessageBox) {
      ++boxes;
      EXPECT_EQ(a.caption, "Specification of current page");
    }
  EXPECT_EQ(boxes, 2u);

  // Many pages start at most at 32767; a document without pages takes no
  // entry, and only Cancel ends it.
  plat::ui::script::Script more;
  more.dialog("Specification of current page", [](DialogDriver& d) {
    EXPECT_EQ(d.text(CPageSpecificationDlg::IdEdit), "32767");
    d.press(plat::ui::vk::Escape);
  });
  more.messageBox(plat::ui::id::Ok, "A page number is inaccurate.");
  more.dialog("Specification of current page", [](DialogDriver& d) {
    d.type(CPageSpecificationDlg::IdEdit, "1").click(CPageSpecificationDlg::IdOK);
    EXPECT_TRUE(d.isOpen());
    d.click(CPageSpecificationDlg::IdCancel);
  });
  EXPECT_FALSE(CFdrDocCtrl::pageSpecificationDialog(&frame(), specificationTexts(), 40000, 40000, chosen));
  EXPECT_FALSE(CFdrDocCtrl::pageSpecificationDialog(&frame(), specificationTexts(), 0, 0, chosen));
  EXPECT_EQ(more.unanswered(), 0u);
}

}  // namespace
}  // namespace pdtest
