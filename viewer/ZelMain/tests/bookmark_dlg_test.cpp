// The bookmark dialogs offscreen over the shipped cfg texts, worked by real
// clicks and keys: the title dialog with and without its insert-before box,
// and the registration dialog's candidates, typed titles, Cancel, view
// modes and a title cut to the caller's buffer.
#include <gtest/gtest.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/pages.h>
#include <zelcmn/document.h>
#include <zelmain/ant_property.h>

#include <QFontMetrics>
#include <plat/ui/scroll_bar.h>

#include <cstring>
#include <string>
#include <vector>

#include "bookmark_dlg.h"
#include "dialog_test_support.h"
#include "gui_font.h"
#include "text_fit.h"
#include "image_view_static.h"
#include "zelmain_test_support.h"

namespace bookmark_dlg_test {

namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
using plat::ui::BST_CHECKED;
using plat::ui::BST_UNCHECKED;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;
using zelmain::CZelBookmarkDlg;
using zelmain::CZelOcrBookmarkDlg;

// Members are built in declaration order and destroyed in reverse, so the Qt application is there
// before the shipped cfg texts are loaded and outlives them.
class BookmarkDialogs : public testkit::SuiteRootTest {
 protected:
  zelmaintest::QtAppFirst app;
  zelmaintest::DialogCfg texts{zelmaintest::shippedCfg(0)};
};

// Each case loads a record into the dialog, works it by script and reads the record back. With the
// box hidden, insertBefore passes through unchanged (1 stays 1, 0 stays 0). With it shown, one
// click flips the value: {1, 1, true, 0} starts checked and comes back 0.
TEST_F(BookmarkDialogs, TitleDialogOffersInsertBeforeOnlyWhenAsked) {
  struct Case {
    int32_t offer, insertIn;
    bool clickBox;
    int32_t insertOut;
  };
  // Indexed by the offer flag. Two cases share each slot, so the later one's height stands when
  // the two layouts are compared.
  int heights[2] = {};
  for (const Case& c : {Case{0, 1, false, 1}, Case{0, 0, false, 0}, Case{1, 0, true, 1}, Case{1, 1, true, 0}}) {
    SCOPED_TRACE(std::to_string(c.offer) + " " + std::to_string(c.insertIn));
    // The record takes insertBefore first and the offer flag second, the reverse of the order in
    // Case.
    ZelBookmarkTitleInfo in{c.insertIn, c.offer, "Chapter 1"};
    CZelBookmarkDlg d;
    // A second argument of 1 loads the record into the dialog, 0 fills the record from it.
    d.ExchangeBookmarkInfo(in, 1);
    script::Script s;
    // The steps have to be queued before DoModal, which blocks until the dialog closes; they run
    // while it is open.
    s.dialog("Bookmark", [&](script::DialogDriver& dd) {
      EXPECT_EQ(dd.text(CZelBookmarkDlg::IdTitle), "Chapter 1");
      EXPECT_EQ(dd.visible(CZelBookmarkDlg::IdInsertBefore), c.offer != 0);
      // The expected width is measured in the current GUI font, so the check holds whatever font
      // the machine has.
      EXPECT_EQ(dd.dialog()->GetDlgItem(IDOK)->width(), QFontMetrics(zelmain::DefaultGuiFont()).horizontalAdvance(zelmain::kTenX));
      heights[c.offer] = dd.dialog()->height();
      if (c.clickBox) dd.click(CZelBookmarkDlg::IdInsertBefore);
      dd.type(CZelBookmarkDlg::IdTitle, "Chapter 2");
      dd.click(IDOK);
    });
    ASSERT_EQ(d.DoModal(), IDOK);
    ZelBookmarkTitleInfo out{};
    d.ExchangeBookmarkInfo(out, 0);
    EXPECT_EQ(out.insertBefore, c.insertOut);
    EXPECT_EQ(out.offerInsertBefore, c.offer);
    EXPECT_STREQ(out.title, "Chapter 2");
  }
  // Without the box the dialog is shorter.
  EXPECT_LT(heights[0], heights[1]);
  // Cancel reads nothing back; a null title is an empty one.
  ZelBookmarkTitleInfo in{0, 1, nullptr};
  CZelBookmarkDlg d;
  d.ExchangeBookmarkInfo(in, 1);
  script::Script s;
  s.dialog("Bookmark", [&](script::DialogDriver& dd) {
    EXPECT_EQ(dd.text(CZelBookmarkDlg::IdTitle), "");
    // The typed text differs from the starting title, so the empty title read back below shows
    // that Escape dropped it.
    dd.type(CZelBookmarkDlg::IdTitle, "typed");
    dd.press(vk::Escape);
  });
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  // The title pointer starts null, and a null never equals "" in EXPECT_STREQ, so the exchange has
  // to supply a real empty string.
  ZelBookmarkTitleInfo out{};
  d.ExchangeBookmarkInfo(out, 0);
  EXPECT_STREQ(out.title, "");
}

// A list of candidate titles (the texts stay the test's).
struct Candidates {
  std::vector<std::string> texts;
  ZelIdxInfo* list = nullptr;
  explicit Candidates(std::vector<std::string> t) : texts(std::move(t)) {
    ZelILCreateIdxInfo(&list);
    // Items go in at the top, so the texts are added last to first to keep their order: "Results"
    // goes in, then "Introduction" above it. The list is given pointers into the strings, so texts
    // must not change while it is in use.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) ZelILAddIdxItemToTop(list, it->data());
  }
  ~Candidates() { ZelILDeleteIdxInfo(list); }
};

TEST_F(BookmarkDialogs, RegistrationOffersCandidatesAndCutsTheTitleToTheBuffer) {
  const testkit::Page page = testkit::colourPage(100, 200, 3);
  const std::vector<uint8_t> dib = testkit::packedDib(page, 200, 200);
  Candidates candidates({"Introduction", "Results \xC3\xA9t\xC3\xA9"});
  struct Case {
    std::string type;  // typed over the candidate ("" keeps it)
    bool ok;
    int32_t size;
    const char* title;
  };
  // The last case needs 13 bytes of UTF-8 plus a terminator but has 11. Ten bytes remain for text:
  // "Results " takes 8 and the first accented letter 2, so the cut falls between characters.
  for (const Case& c : {Case{"", true, 64, "Introduction"}, Case{"A typed title", true, 64, "A typed title"},
                        Case{"", false, 64, ""}, Case{"Results \xC3\xA9t\xC3\xA9", true, 11, "Results \xC3\xA9"}}) {
    SCOPED_TRACE(c.type + (c.ok ? " ok" : " cancel"));
    // Filled without a terminator, so the empty title expected after Cancel shows that the buffer
    // is written then too.
    std::vector<char> buffer(size_t(c.size), 'z');
    // The pixels follow the 40-byte header directly. The 1 is the insertBefore value that Cancel
    // must preserve.
    ZelOcrBookmarkInfo rec{0, candidates.list, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()),
                           dib.data() + 40, 1, 7, c.size, buffer.data()};
    CZelOcrBookmarkDlg d;
    d.SetUp(rec);
    script::Script s;
    s.dialog("New Bookmark by Text Recognition", [&](script::DialogDriver& dd) {
      EXPECT_EQ(dd.items(CZelOcrBookmarkDlg::IdTitle), candidates.texts);
      EXPECT_EQ(dd.text(CZelOcrBookmarkDlg::IdTitle), "Introduction");
      // The box starts unchecked even though the record came in with insertBefore 1.
      EXPECT_EQ(dd.checked(CZelOcrBookmarkDlg::IdInsertBefore), BST_UNCHECKED);
      if (!c.type.empty()) dd.type(CZelOcrBookmarkDlg::IdTitle, c.type);
      dd.click(c.ok ? IDOK : IDCANCEL);
    });
    d.DoModal();
    d.HandBack(rec);
    EXPECT_EQ(rec.result, c.ok ? 1 : 0);
    EXPECT_STREQ(buffer.data(), c.title);
    // The box was left unchecked: 0 after OK, the value given after Cancel.
    EXPECT_EQ(rec.insertBefore, c.ok ? 0 : 1);
    // The record still points at the caller's list, which Candidates deletes.
    EXPECT_EQ(rec.candidates, candidates.list);
  }

  // No candidates: an empty title field, and a typed title comes back.
  Candidates none({});
  char buffer[32] = "old";
  // With no header or pixels the dialog still has to open and take a title.
  ZelOcrBookmarkInfo rec{0, none.list, nullptr, nullptr, 0, 0, 32, buffer};
  CZelOcrBookmarkDlg d;
  d.SetUp(rec);
  script::Script s;
  s.dialog("New Bookmark by Text Recognition", [&](script::DialogDriver& dd) {
    EXPECT_EQ(dd.text(CZelOcrBookmarkDlg::IdTitle), "");
    dd.click(CZelOcrBookmarkDlg::IdInsertBefore);
    dd.type(CZelOcrBookmarkDlg::IdTitle, "Typed");
    dd.click(IDOK);
  });
  d.DoModal();
  d.HandBack(rec);
  EXPECT_STREQ(buffer, "Typed");
  EXPECT_EQ(rec.insertBefore, 1);
}

// The checks run inside the dialog script, since the view's size and modes are examined while the
// dialog is open.
TEST_F(BookmarkDialogs, ViewModeBoxesChooseOneFitModeAtATime) {
  // Four times as tall as wide, so fitting the width gives a content height of exactly four view
  // widths, enough to need the vertical bar.
  const testkit::Page page = testkit::colourPage(100, 400, 4);
  const std::vector<uint8_t> dib = testkit::packedDib(page, 200, 200);
  Candidates candidates({"x"});
  char buffer[8] = {};
  ZelOcrBookmarkInfo rec{0, candidates.list, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), dib.data() + 40,
                         0, 0, 8, buffer};
  CZelOcrBookmarkDlg d;
  d.SetUp(rec);
  script::Script s;
  s.dialog("New Bookmark by Text Recognition", [&](script::DialogDriver& dd) {
    zelmain::CZelImageViewStatic* view = d.ImageView();
    EXPECT_EQ(view->FitMode(), 0);
    EXPECT_EQ(view->ContentWidth(), 100);
    dd.click(CZelOcrBookmarkDlg::IdFitArea);
    EXPECT_EQ(view->FitMode(), 1);
    dd.click(CZelOcrBookmarkDlg::IdFitWidth);
    EXPECT_EQ(dd.checked(CZelOcrBookmarkDlg::IdFitArea), BST_UNCHECKED);
    EXPECT_EQ(dd.checked(CZelOcrBookmarkDlg::IdFitWidth), BST_CHECKED);
    EXPECT_EQ(view->FitMode(), 2);
    EXPECT_EQ(view->ContentWidth(), view->width());
    EXPECT_EQ(view->ContentHeight(), view->width() * 4);
    // isVisibleTo asks about the bar relative to the view, so the answer does not depend on the
    // windows above being shown.
    EXPECT_TRUE(view->VerticalBar()->isVisibleTo(view));
    // Unchecked again: actual size.
    dd.click(CZelOcrBookmarkDlg::IdFitWidth);
    EXPECT_EQ(view->FitMode(), 0);
    EXPECT_EQ(view->ContentHeight(), 400);
    // Closes the dialog so that DoModal can return.
    dd.click(IDCANCEL);
  });
  d.DoModal();
}

}  // namespace bookmark_dlg_test
