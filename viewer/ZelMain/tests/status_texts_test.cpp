// The frame's texts and arithmetic as tables: the status panes' formats,
// the window title, the progress fill, the delete range and the page shown
// after it, the visible rectangle after a turn, the execute string, the
// page items of requests and the temporary command line.
#include <gtest/gtest.h>

#include "command_protocol.h"
#include "page_commands.h"
#include "progress_pane.h"
#include "status_texts.h"

namespace status_texts_test {

namespace status = zelmain::status;
using zelmain::DecimalOf;
using zelmain::DeleteRange;
using zelmain::PageAfterDeletion;
using zelmain::PageRange;
using zelmain::ParseExecuteString;
using zelmain::ParsePageItem;
using zelmain::ProgressFill;
using zelmain::QuotedText;
using zelmain::RotatedVisibleOrigin;

// Checks the frame's pure functions, which need no window: text formatting, progress and page
// arithmetic, and the parsing of commands and requests. Most tests are tables whose rows pair an
// input with the exact expected output, including leading and trailing blanks. Many rows cover
// out-of-range input, where the functions fall back to a plain form, hold a value to its limit or
// return an empty result.
TEST(StatusTexts, PaneZeroFormatsByZoomMode) {
  struct Case {
    int32_t mode;
    const char* text;
  } cases[] = {
      {0, " scan.tif [3 / 12] (66%)"},
      {1, " scan.tif [3 / 12] (66% :W)"},
      {2, " scan.tif [3 / 12] (66% :H)"},
      {3, " scan.tif [3 / 12] (66% :A)"},
      {4, " scan.tif [3 / 12] (66% :O)"},
      {5, ""},
      {-1, ""},
  };
  // The zoom is in hundredths of a percent and does not round up: 6650 shows as 66%. A mode
  // outside 0 to 4 gives no text at all, not even the file name.
  for (const Case& c : cases) EXPECT_EQ(status::DocumentText(c.mode, "scan.tif", 3, 12, 6650), c.text) << c.mode;
  EXPECT_STREQ(status::AntKindKey(9), "StampAnnotation");
  EXPECT_STREQ(status::AntKindKey(13), "ActiveAnnotation");
  // Kinds without a key give null, so a caller has to test the result before using it as text.
  EXPECT_EQ(status::AntKindKey(99999), nullptr);
  EXPECT_EQ(status::AntKindKey(0), nullptr);
}

TEST(StatusTexts, PaneOneAndTwoFormats) {
  EXPECT_EQ(status::PageTypeText("Full colour", 200, 100), " Full colour ,  200 x 100 dpi ");
  struct Size {
    int32_t unit;
    const char* text;
  } sizes[] = {{0, " 216 x 279 mm"}, {1, " 8.50 x 11.00 inch"}, {2, " 1700 x 2200 pixel"}, {7, " 1700 x 2200 pixel"}};
  // 1700 pixels at 200 dpi are 8.5 inches or 215.9 mm, shown as 216. Unit 7 is unknown and falls
  // back to pixels.
  for (const Size& s : sizes) EXPECT_EQ(status::SizeText(s.unit, 1700, 2200, 200, 200), s.text) << s.unit;
  // A page without a resolution has no physical size.
  EXPECT_EQ(status::SizeText(0, 10, 20, 0, 200), " 10 x 20 pixel");
  struct Kb {
    uint32_t bytes;
    const char* text;
  } kbs[] = {{500, " 216 x 279 mm , 0.49KB "},
             {3, " 216 x 279 mm , 0.01KB "},
             {0, " 216 x 279 mm , 0.01KB "},
             {2048, " 216 x 279 mm , 2.00KB "}};
  for (const Kb& k : kbs)
    EXPECT_EQ(status::PageSizeText(false, true, "A4", " 216 x 279 mm", status::Kilobytes(k.bytes)), k.text);
  // The first flag puts the paper name in brackets in front, the second adds the kilobytes; either
  // works without the other.
  EXPECT_EQ(status::PageSizeText(true, true, "A4", " 216 x 279 mm", 0.49), "[A4]  216 x 279 mm , 0.49KB ");
  EXPECT_EQ(status::PageSizeText(true, false, "A4", " 216 x 279 mm", 0.49), "[A4]  216 x 279 mm");
  EXPECT_EQ(status::PageSizeText(false, false, "A4", " 216 x 279 mm", 0.49), " 216 x 279 mm");
}

TEST(StatusTexts, WindowTitle) {
  // Of the three flags the first adds the "(R)" text and the last adds " *" after the title. An
  // empty keyword takes its " - " with it.
  struct Case {
    status::TitleParts parts;
    const char* title;
  } cases[] = {
      {{"Viewer", "R", "Box", "Scan", false, true, true}, "Viewer - [Box - Scan *]"},
      {{"Viewer", "R", "Box", "Scan", true, true, true}, "Viewer(R) - [Box - Scan *]"},
      {{"Viewer", "R", "", "Scan", false, true, false}, "Viewer - [Scan]"},
      {{"Viewer", "R", "", "Scan", true, true, false}, "Viewer(R) - [Scan]"},
      {{"Viewer", "R", "", "", false, false, false}, "Viewer"},
      {{"Viewer", "R", "", "", true, false, false}, "Viewer(R)"},
      // A title from a file name keeps its letters whatever their encoding.
      {{"Viewer", "R", "", "caf\xe9", false, true, false}, "Viewer - [café]"},
      {{"Viewer", "R", "Box", "caf\xc3\xa9", false, true, false}, "Viewer - [Box - café]"},
  };
  // The byte E9 alone is not valid UTF-8 and is read as a one-byte letter, while C3 A9 is kept as
  // it is; both give the same UTF-8 title.
  for (const Case& c : cases) EXPECT_EQ(status::WindowTitle(c.parts), c.title);
  // Titles and keywords of any length are kept whole.
  const std::string longTitle(700, 'x');
  // The 6 are the letter V, the four characters " - [" and the closing bracket.
  EXPECT_EQ(status::WindowTitle({"V", "", "", longTitle, false, true, false}).size(), longTitle.size() + 6);
}

TEST(ProgressFill, DoneIsHeldToTheTotalAndNoTotalIsOne) {
  struct Case {
    int width;
    uint32_t done, total;
    int fill;
  } cases[] = {{300, 5, 3, 300}, {300, 0, 0, 0}, {300, 1, 4, 75}, {300, 1, 3, 100}, {301, 2, 3, 200}, {300, 1, 0, 300}};
  // 5 of 3 is held to 3 of 3 and fills the width. A total of 0 counts as 1, so 0 of 0 is empty and
  // 1 of 0 is full. Fractions are cut: 301 * 2 / 3 gives 200.
  for (const Case& c : cases) EXPECT_EQ(ProgressFill(c.width, c.done, c.total), c.fill) << c.done << "/" << c.total;
}

TEST(PageCommandArithmetic, DeleteRangeAndThePageShownAfter) {
  // With no pages selected the range is the current page alone.
  EXPECT_EQ(DeleteRange({}, 7).first, 7u);
  EXPECT_EQ(DeleteRange({}, 7).last, 7u);
  // Only the first unbroken run is taken: 8 is left out, and the current page 1 plays no part once
  // there is a selection.
  const PageRange run = DeleteRange({3, 4, 5, 8}, 1);
  EXPECT_EQ(run.first, 3u);
  EXPECT_EQ(run.last, 5u);
  // The count is the number of pages left. With 3 to 5 deleted, page 7 moves up to 4, page 4 gives
  // way to the page now at 3, and page 2 stays. With 6 to 8 deleted, page 8 is held to the new
  // last page, 5.
  struct Case {
    uint32_t shown, first, last, count, page;
  } cases[] = {{7, 3, 5, 5, 4}, {4, 3, 5, 5, 3}, {2, 3, 5, 5, 2}, {8, 6, 8, 5, 5}, {3, 3, 3, 2, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(PageAfterDeletion(c.shown, {c.first, c.last}, c.count), c.page) << c.shown << " " << c.first;
}

TEST(PageCommandArithmetic, VisibleOriginAfterATurn) {
  // The width and height in the table are those of the page after the turn. Kind 1 gives left =
  // 1000 - 700 = 300 and top = the old left, 100; kind 2 gives 2000 - 600 and 1000 - 700; kind 3
  // gives the old top, 200, and 2000 - 600 = 1400. Kind 0 leaves the origin alone.
  const RECT before{100, 200, 600, 700};
  struct Case {
    int kind;
    int32_t w, h, left, top;
  } cases[] = {{1, 1000, 2000, 300, 100}, {2, 2000, 1000, 1400, 300}, {3, 1000, 2000, 200, 1400}, {0, 1, 1, 100, 200}};
  for (const Case& c : cases) {
    const POINT p = RotatedVisibleOrigin(c.kind, c.w, c.h, before);
    EXPECT_EQ(p.x, c.left) << c.kind;
    EXPECT_EQ(p.y, c.top) << c.kind;
  }
}

TEST(CommandProtocol, ExecuteStrings) {
  const auto two = ParseExecuteString("[OpenImage(\"/d/a.tif\")][SetCurrentPageNo(2)]");
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].name, "OpenImage");
  // The argument keeps its quotes; QuotedText takes them off in a separate step.
  EXPECT_EQ((*two)[0].argument, "\"/d/a.tif\"");
  EXPECT_EQ((*two)[1].name, "SetCurrentPageNo");
  EXPECT_EQ((*two)[1].argument, "2");
  // Without "]", "(" or ")" parsing stops: nothing, or the commands before.
  for (const char* text : {"[OpenImage(\"/a\")", "OpenImage(1)]", "[CloseImage]", "[CloseImage(]", ""}) {
    const auto none = ParseExecuteString(text);
    // A present but empty list means nothing could be parsed, which differs from the missing value
    // given for an overlong command.
    ASSERT_TRUE(none) << text;
    EXPECT_TRUE(none->empty()) << text;
  }
  EXPECT_EQ(ParseExecuteString("[CloseImage()][SetCurrentPageNo(3")->size(), 1u);
  // At the limits, and one past them: refused whole.
  EXPECT_TRUE(ParseExecuteString("[" + std::string(63, 'n') + "(" + std::string(1023, 'a') + ")]"));
  EXPECT_FALSE(ParseExecuteString("[" + std::string(64, 'n') + "(1)]"));
  // Here the valid first command is lost too, unlike the unfinished text above, which keeps it.
  EXPECT_FALSE(ParseExecuteString("[CloseImage()][OpenImage(" + std::string(1024, 'a') + ")]"));
  EXPECT_EQ(QuotedText("x \"/d/b c.tif\" y"), std::optional<std::string>("/d/b c.tif"));
  EXPECT_FALSE(QuotedText("/d/a.tif"));
  EXPECT_FALSE(QuotedText("\"/d/a.tif"));
  // Leading blanks are skipped and reading stops at the first character that is no digit; without
  // digits the result is 0.
  EXPECT_EQ(DecimalOf(" 12x"), 12);
  EXPECT_EQ(DecimalOf("x"), 0);
  EXPECT_EQ(DecimalOf("-3"), -3);
}

TEST(CommandProtocol, PageItemsIgnoreCaseAndTakeAPageAfterTheUnderscore) {
  struct Case {
    const char* item;
    const char* name;
    int64_t page;
  } cases[] = {{"GetPageDib", "GetPageDib", 0},
               {"GetPageDib_3", "GetPageDib", 3},
               {"getthumbdib_2", "GetThumbDib", 2},
               {"GETPAGEDIBTMP", "GetPageDibTmp", 0},
               {"GetThumbDibTmp_0004", "GetThumbDibTmp", 4},
               {"GetPageDib_x", "GetPageDib", 0}};
  for (const Case& c : cases) {
    const auto p = ParsePageItem(c.item);
    ASSERT_TRUE(p) << c.item;
    // The name comes back in its standard spelling whatever the case of the request. Page 0 stands
    // for no page given, which is also the result for "_x".
    EXPECT_EQ(p->name, c.name);
    EXPECT_EQ(p->page, c.page);
  }
  // The name has to match in full, so an extra "s" is refused, as is an item that is not about one
  // page's picture.
  for (const char* other : {"GetTotalPageCount_2", "GetPageDibs", "Get", ""})
    EXPECT_FALSE(ParsePageItem(other)) << other;
}

TEST(CommandProtocol, TheTemporaryCommandLineTakesNoModesAndNoService) {
  // Switch values may be quoted or bare, and the document path is taken as written though it does
  // not exist.
  const ZelViewerCommandLine a = ParseTemporaryCommandLine("/T\"My title\" /I\"Box\" /Aarg \"/no/such/doc.tif\"");
  EXPECT_EQ(a.title, "My title");
  EXPECT_EQ(a.keyword, "Box");
  EXPECT_EQ(a.argA, "arg");
  EXPECT_EQ(a.document, "/no/such/doc.tif");
  // A mode switch or "/D" is a path here.
  EXPECT_EQ(ParseTemporaryCommandLine("/Ov").document, "/Ov");
  EXPECT_EQ(ParseTemporaryCommandLine("/Dname").document, "/Dname");
  // The document's kind follows from its spelling alone: the "#F" prefix or the .mvpf ending.
  EXPECT_EQ(ParseTemporaryCommandLine("#Fspec").documentKind, kDocSpecF);
  EXPECT_EQ(ParseTemporaryCommandLine("/x/a.mvpf").documentKind, kDocMvpf);
}

}  // namespace status_texts_test
