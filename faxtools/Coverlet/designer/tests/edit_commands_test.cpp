// The Edit menu's commands and the frames they make, worked through the
// menus, their shortcuts and the page: the two-slot buffer (copy, cut,
// paste, delete, undo), the arrays kept without gaps, the limits of each
// kind, the field toggles, lines, rectangles and image frames with their
// picture choice, and the text alignment.
#include "command_support.h"

#include <plat/path.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <functional>

namespace coverlet::designer::testing {
namespace {

using W = DesignerWindow;
using plat::ui::script::Script;
namespace vk = plat::ui::vk;

constexpr int kUndo = W::IdEdit + 0, kCut = W::IdEdit + 1, kCopy = W::IdEdit + 2, kPaste = W::IdEdit + 3,
              kDelete = W::IdEdit + 4, kDate = W::IdEdit + 7, kText = W::IdEdit + 8, kImage = W::IdEdit + 10,
              kComment = W::IdEdit + 13, kLine = W::IdRuled + 0, kRectangle = W::IdRuled + 1;

class EditCommandTest : public CommandTest {
 public:
  void copyKey() { key('C', Qt::ControlModifier); }
  void pasteKey() { key('V', Qt::ControlModifier); }
  void undoKey() { key('Z', Qt::ControlModifier); }
  void deleteKey() { key(vk::Delete, Qt::ShiftModifier); }
  // A press and release inside a text frame: it takes the focus.
  void clickFrame(Kind k, int index) {
    QWidget* target = w().frameWidget({k, index});
    ASSERT_TRUE(target);
    driver().pointerPress(*target, {10, 10}).pointerRelease(*target, {10, 10});
    settle();
  }
  std::pair<bool, bool> undoAndPaste() { return {enabled(kUndo), enabled(kPaste)}; }
};

// Lines on whole grid steps at 1/2: line i from (40, 100 + 40 i) to
// (240, 100 + 40 i), 2 pixels, the last one dashed.
std::string fiveLines() {
  std::string s = "[FILEINFO]\r\ntifffile=\r\nSize=02340\r\n[LINE]\r\n";
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i), y = std::to_string(200 + 80 * i);
    s += "SX" + n + "=80\r\nEX" + n + "=480\r\nSY" + n + "=" + y + "\r\nEY" + n + "=" + y + "\r\nWIDTH" + n +
         "=4\r\nSTYLE" + n + "=" + (i == 4 ? "2" : "1") + "\r\n";
  }
  return s + "[OBJCOUNT]\r\nLinect=5\r\n";
}

TEST_F(EditCommandTest, ANewDateFrameHoldsItsWholeDateOnOneLine) {
  open();
  choose(kDate);
  const Item& date = *item(Kind::Text3, 100);
  // The default format: month name, day and year with their separators.
  EXPECT_EQ(date.text, "December 16, 2026");
  QFont font(QString::fromStdString(date.font.name));
  font.setPointSizeF(date.font.size);
  font.setBold(date.font.bold);
  EXPECT_GE(date.width, float(QFontMetrics(font).horizontalAdvance(QString::fromStdString(date.text))));
  // The selection marks frame the whole of it.
  EXPECT_EQ(m().shape1.width, date.width);
}

TEST_F(EditCommandTest, OneSlotAtATimeAndEveryAdditionEmptiesBoth) {
  open();
  choose(kDate);
  ASSERT_EQ(m().activeControl, (ControlRef{Kind::Text3, 100}));
  choose(kText);
  ASSERT_EQ(m().activeControl, (ControlRef{Kind::Text4, 100}));
  struct Step {
    const char* what;
    std::function<void()> run;
    bool undo, paste;
  };
  const Step steps[] = {
      {"copy the free text", [&] { copyKey(); }, false, true},
      {"delete it: copy then delete leaves no paste", [&] { deleteKey(); }, true, false},
      {"the date frame copied: delete then copy leaves no undo",
       [&] {
         clickFrame(Kind::Text3, 100);
         EXPECT_EQ(m().activeControl, (ControlRef{Kind::Text3, 100}));
         copyKey();
       },
       false, true},
      {"a frame added", [&] { choose(kText); }, false, false},
      {"cut by the menu", [&] { choose(kCut); }, false, true},
      {"a line added", [&] { choose(kLine); }, false, false},
      {"the page focused, nothing selected: nothing to copy",
       [&] {
         clickPage(kEmptyPage);
         m().selectedGraphic = -1;
         copyKey();
       },
       false, false},
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_EQ(undoAndPaste(), std::make_pair(s.undo, s.paste)) << s.what;
  }
  EXPECT_FALSE(enabled(kDelete));
  EXPECT_FALSE(enabled(kCopy));
  EXPECT_EQ(m().textFrameCount, 0);
}

TEST_F(EditCommandTest, ADeletedLineLeavesNoGapAndUndoAddsItAtTheEnd) {
  writeSheet("lines.psf", fiveLines());
  open("lines.psf");
  ASSERT_EQ(m().lineCount, 5);
  clickPage({140, 140});  // line 1
  ASSERT_EQ(m().selectedGraphic, 1);
  m().sheetSaved = true;
  deleteKey();
  EXPECT_FALSE(m().sheetSaved);
  EXPECT_EQ(m().lineCount, 4);
  EXPECT_FALSE(item(Kind::Line1, 104));
  const Item* moved = item(Kind::Line1, 101);
  ASSERT_TRUE(moved);
  EXPECT_FLOAT_EQ(moved->y1, 260);  // the last line's place and style
  EXPECT_EQ(moved->borderStyle, kLineDash);
  EXPECT_EQ(m().selectedGraphic, -1);
  EXPECT_FALSE(m().line2Visible);

  // The page scrolled meanwhile: the deleted line comes back where it stood.
  w().vScroll()->setValue(40);
  settle();
  undoKey();
  const Item* back = item(Kind::Line1, 104);
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->y1, 140 - 40);
  EXPECT_FLOAT_EQ(back->x2, 240);
  EXPECT_EQ(back->borderWidth, 2);
  EXPECT_EQ(back->borderStyle, kLineSolid);
  EXPECT_EQ(m().lineCount, 5);
  EXPECT_EQ(m().bufferKind[2], "");
  EXPECT_FALSE(enabled(kUndo));
  EXPECT_FALSE(item(Kind::Line1, 2)) << "the saved copy is gone";

  // The last line deleted moves nothing.
  m().selectedGraphic = 4;
  deleteKey();
  EXPECT_EQ(m().lineCount, 4);
  EXPECT_FLOAT_EQ(item(Kind::Line1, 101)->y1, 260 - 40);
}

TEST_F(EditCommandTest, ACopiedLineIsPastedOneGridPitchFromThePageCorner) {
  struct Case {
    bool gridOff;
    float x1, y1, x2, y2;
  };
  for (const Case c : {Case{false, 220, 20, 20, 70}, Case{true, 201, 1, 1, 51}}) {
    SCOPED_TRACE(c.gridOff ? "grid off" : "grid 5 mm");
    open();
    if (c.gridOff) choose(W::IdGrid + 3);
    choose(kLine);
    Item& line = *item(Kind::Line1, 100);
    line.x1 = 300, line.y1 = 200, line.x2 = 100, line.y2 = 250;
    m().sheetSaved = true;
    copyKey();
    EXPECT_TRUE(m().sheetSaved) << "a copy changes nothing";
    EXPECT_EQ(m().bufferKind[1], "Line1");
    for (int n = 101; n <= 102; ++n) {
      pasteKey();
      const Item* pasted = item(Kind::Line1, n);
      ASSERT_TRUE(pasted);
      EXPECT_EQ((std::array{pasted->x1, pasted->y1, pasted->x2, pasted->y2}), (std::array{c.x1, c.y1, c.x2, c.y2}));
    }
    EXPECT_TRUE(enabled(kPaste)) << "each paste adds another copy";
    EXPECT_EQ(m().selectedGraphic, 0) << "a paste selects nothing";
  }
}

TEST_F(EditCommandTest, AFieldInASlotIsOffTheSheetAndReturnsToItsPlace) {
  open();
  const int field = W::IdRecipient + 4;
  choose(field);
  Item* f = item(Kind::Text1, 104);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->text, program.labels.get(254));
  EXPECT_EQ(f->font.size, 14);
  EXPECT_TRUE(checked(field));
  EXPECT_EQ(m().activeControl, (ControlRef{Kind::Text1, 104}));
  f->left = 200, f->top = 120;

  // Copy takes a field off the sheet too; a line selected before the
  // field took the focus enables it.
  choose(kLine);
  clickFrame(Kind::Text1, 104);
  ASSERT_TRUE(enabled(kCopy));
  copyKey();
  EXPECT_FALSE(item(Kind::Text1, 104));
  EXPECT_FALSE(checked(field));
  EXPECT_TRUE(item(Kind::Text1, 1)) << "the saved copy";
  pasteKey();
  f = item(Kind::Text1, 104);
  ASSERT_TRUE(f);
  EXPECT_FLOAT_EQ(f->left, 200);
  EXPECT_FLOAT_EQ(f->top, 120);
  EXPECT_TRUE(checked(field));
  EXPECT_EQ(m().activeControl, (ControlRef{Kind::Text1, 104}));
  EXPECT_FALSE(enabled(kPaste));

  // The menu item again takes it off into the undo slot.
  choose(field);
  EXPECT_FALSE(item(Kind::Text1, 104));
  EXPECT_FALSE(checked(field));
  EXPECT_EQ(m().bufferKind[2], "Text1");
  undoKey();
  ASSERT_TRUE(item(Kind::Text1, 104));
  EXPECT_FLOAT_EQ(item(Kind::Text1, 104)->left, 200);
  EXPECT_TRUE(checked(field));
}

// Every field with its placeholder text, the hidden ones through their
// handlers as the reader reaches them; the honorific item in country 81
// only.
TEST_F(EditCommandTest, EachFieldShowsItsPlaceholderAndTheHonorificBelongsToCountry81) {
  for (const int code : {1, 81}) {
    SCOPED_TRACE(code);
    program.countryCode = int16_t(code);
    open();
    const auto listed = [&](int command) {
      for (int i = 0; i < plat::ui::menuBarCount(w().menuBar()); ++i)
        if (plat::ui::findMenuItem(plat::ui::menuBarMenu(w().menuBar(), i), command, plat::ui::By::Command))
          return true;
      return false;
    };
    EXPECT_EQ(listed(W::IdRecipient + 11), code == 81);
    for (int hidden : {7, 9, 10}) EXPECT_FALSE(listed(W::IdRecipient + hidden)) << hidden;
    for (int hidden : {9, 10}) EXPECT_FALSE(listed(W::IdSender + hidden)) << hidden;
    EXPECT_TRUE(listed(W::IdRecipient + 8) && listed(W::IdSender + 8));
  }
  struct Case {
    int command;
    Kind kind;
    int label;
  };
  const Case cases[] = {
      {W::IdRecipient + 0, Kind::Text1, 250}, {W::IdRecipient + 7, Kind::Text1, 257},
      {W::IdRecipient + 8, Kind::Text1, 258}, {W::IdRecipient + 9, Kind::Text1, 37},
      {W::IdRecipient + 10, Kind::Text1, 65}, {W::IdRecipient + 11, Kind::Text1, 259},
      {W::IdSender + 0, Kind::Text2, 260},    {W::IdSender + 8, Kind::Text2, 268},
      {W::IdSender + 9, Kind::Text2, 37},     {W::IdSender + 10, Kind::Text2, 65},
  };
  for (const Case& c : cases) {
    const bool recipient = c.kind == Kind::Text1;
    const int field = c.command - (recipient ? W::IdRecipient : W::IdSender);
    SCOPED_TRACE(std::string(recipient ? "recipient " : "sender ") + std::to_string(field));
    w().command(c.command);
    settle();
    const Item* f = item(c.kind, 100 + field);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, program.labels.get(c.label));
    EXPECT_EQ(f->font.size, 14);
    EXPECT_TRUE(recipient ? m().recipientChecked[size_t(field)] : m().senderChecked[size_t(field)]);
    EXPECT_EQ(m().activeControl, (ControlRef{c.kind, 100 + field}));
  }

  // The reader places the hidden recipient field 7 and checks it.
  writeSheet("hidden.psf",
             "[FILEINFO]\r\ntifffile=\r\nSize=02340\r\n[S_SEL]\r\nTOP7=260\r\nLEFT7=100\r\n"
             "WIDTH7=700\r\nHEIGHT7=50\r\nFONTNAME7=Sans\r\nFONTSIZE7=14\r\n");
  open("hidden.psf");
  EXPECT_TRUE(item(Kind::Text1, 107));
  EXPECT_TRUE(m().recipientChecked[7]);
  EXPECT_EQ(std::count(m().recipientChecked.begin(), m().recipientChecked.end(), true), 1);
}

TEST_F(EditCommandTest, AFullKindRefusesPasteAndAdditionsWithABeep) {
  open();
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(enabled(kDate)) << i;
    choose(kDate);
  }
  EXPECT_TRUE(item(Kind::Text3, 109));
  EXPECT_FALSE(enabled(kDate));
  copyKey();  // the tenth date frame, focused
  EXPECT_TRUE(enabled(kDate));
  choose(kDate);
  EXPECT_EQ(m().dateFrameCount, 10);
  EXPECT_FALSE(enabled(kPaste)) << "the addition emptied the clipboard";
  copyKey();
  const uint32_t beeps = plat::ui::beepCount();
  pasteKey();
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
  EXPECT_EQ(w().statusText(), program.labels.get(159));
  EXPECT_EQ(m().dateFrameCount, 10);
  EXPECT_TRUE(enabled(kPaste)) << "the slot keeps its frame";

  for (int i = 0; i < 10; ++i) choose(kText);
  EXPECT_FALSE(enabled(kText));

  // A hundred lines: the next one, and a paste, beep.
  for (int i = 0; i < 99; ++i) w().ruledCommand(0);
  clickPage(kEmptyPage);
  m().selectedGraphic = 0;
  copyKey();
  pasteKey();
  EXPECT_EQ(m().lineCount, 100);
  pasteKey();
  EXPECT_EQ(plat::ui::beepCount(), beeps + 2);
  choose(kLine);
  EXPECT_EQ(plat::ui::beepCount(), beeps + 3);
  EXPECT_EQ(m().lineCount, 100);
  for (int i = 0; i < 100; ++i) w().ruledCommand(1);
  choose(kRectangle);
  EXPECT_EQ(plat::ui::beepCount(), beeps + 4);
  EXPECT_EQ(m().rectCount, 100);
}

// A centred date frame, a right-aligned free text, a filled rectangle.
std::string alignedSheet() {
  return "[FILEINFO]\r\ntifffile=\r\nSize=02340\r\n"
         "[DATESEL]\r\nTOP0=200\r\nLEFT0=200\r\nWIDTH0=300\r\nHEIGHT0=60\r\nDATESTYLE0=21\r\nSTYLE0=1\r\n"
         "[FREESEL]\r\nTOP0=400\r\nLEFT0=400\r\nWIDTH0=320\r\nHEIGHT0=120\r\nTEXT00=Dear reader,\r\nTEXT_C0=1\r\n"
         "STYLE0=2\r\n"
         "[SHAPE]\r\nTop0=800\r\nLeft0=200\r\nHeight0=200\r\nWidth0=200\r\nStyle0=4\r\nLwidth0=2\r\nLstyle0=1\r\n"
         "Fstyle0=0\r\n"
         "[OBJCOUNT]\r\nDateselct=1\r\nFreeselct=1\r\nShapect=1\r\n";
}

TEST_F(EditCommandTest, UndoBringsBackAFramesOwnAlignmentAndFill) {
  writeSheet("aligned.psf", alignedSheet());
  open("aligned.psf");
  struct Case {
    Kind kind;
    std::string tag;
    int alignment;
  };
  for (const Case& c : {Case{Kind::Text3, "1", kAlignCentre}, Case{Kind::Text4, "2", kAlignRight}}) {
    SCOPED_TRACE(kindName(c.kind));
    clickFrame(c.kind, 100);
    deleteKey();
    ASSERT_FALSE(item(c.kind, 100));
    undoKey();
    const Item* back = item(c.kind, 100);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tag, c.tag);
    EXPECT_EQ(back->alignment, c.alignment);
    EXPECT_FLOAT_EQ(back->left, c.kind == Kind::Text3 ? 100 : 200);
  }
  EXPECT_NE(m().activeControl, (ControlRef{Kind::Text4, 100})) << "an undone free text takes no focus";

  clickPage({198, 450});  // the rectangle's right edge
  ASSERT_EQ(m().selectedGraphic, 200);
  deleteKey();
  undoKey();
  const Item* rect = item(Kind::Shape3, 100);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->fillStyle, kFillSolid);
  EXPECT_EQ(rect->shape, kShapeRounded);
}

TEST_F(EditCommandTest, TheCommentFieldIsTakenOffAndBroughtBackWhole) {
  open();
  choose(kComment);
  Item& comment = m().at(Kind::Text5, 0);
  EXPECT_TRUE(comment.visible);
  EXPECT_EQ(comment.text, program.labels.get(73));
  EXPECT_TRUE(checked(kComment));
  comment.left = 60;
  comment.font.italic = true;
  choose(kComment);
  EXPECT_FALSE(comment.visible);
  EXPECT_FALSE(checked(kComment));
  EXPECT_EQ(m().bufferKind[2], "Text5");
  clickPage(kEmptyPage);
  undoKey();
  EXPECT_TRUE(comment.visible);
  EXPECT_FLOAT_EQ(comment.left, 60);
  EXPECT_TRUE(comment.font.italic);
  EXPECT_TRUE(checked(kComment));
  EXPECT_EQ(m().activeControl, (ControlRef{Kind::Text5, 0}));
}

TEST_F(EditCommandTest, NewLinesAndRectanglesBecomeTheSelection) {
  open();
  for (int i = 0; i < 4; ++i) choose(kLine);
  EXPECT_TRUE(item(Kind::Line1, 103));
  EXPECT_EQ(m().selectedGraphic, 3);
  EXPECT_EQ(m().lineCount, 4);
  EXPECT_TRUE(m().line2Visible);
  EXPECT_FLOAT_EQ(m().line2.x2, item(Kind::Line1, 103)->x2);
  choose(kRectangle);
  EXPECT_TRUE(item(Kind::Shape3, 100));
  EXPECT_EQ(m().selectedGraphic, 200);
  EXPECT_TRUE(m().shape4Visible);
  EXPECT_FALSE(m().line2Visible);
}

TEST_F(EditCommandTest, AnImageFramesPictureIsChosenAndChecked) {
  open();
  const Labels& l = program.labels;
  writeBitmap(plat::path::join(folder, "logo.bmp"), 16, 12);
  const std::string drive = "C:\\pics\\logo.bmp";
  ASSERT_TRUE(plat::path::ensureFolder(plat::path::fromWindows("C:\\pics")));
  writeBitmap(plat::path::fromWindows(drive), 8, 8);
  ASSERT_TRUE(testkit::writeFile(plat::path::join(folder, "garbage.bmp"), "BM but no picture"));
  // Full paths of 99 and 100 characters.
  const std::string stem = folder + "/";
  ASSERT_LT(stem.size(), 90u);
  const std::string long99 = stem + std::string(99 - stem.size() - 4, 'p') + ".bmp";
  const std::string long100 = stem + std::string(100 - stem.size() - 4, 'p') + ".bmp";
  writeBitmap(long99, 4, 4);
  writeBitmap(long100, 4, 4);
  // A bitmap of the usual 5-6-5 bit fields is drawn on the fax page.
  const std::string usual = plat::path::join(folder, "usual.bmp");
  ASSERT_TRUE(writeBitFieldBmp(usual, 16, {0xF800, 0x7E0, 0x1F}));
  struct Case {
    std::optional<std::string> chosen;
    std::string tag;  // the frame's path; empty: no frame
    std::string box;  // the one box shown, by its text
    int width = 0;
  };
  std::vector<Case> cases = {
      {std::nullopt, "", ""},
      {"logo.bmp", plat::path::join(folder, "logo.bmp"), l.get(172), 16},
      {drive, plat::path::fromWindows(drive), l.get(172), 8},
      {long99, long99, l.get(172), 4},
      {long100, "", l.get(156)},
      {plat::path::join(folder, "garbage.bmp"), "", l.get(179)},
      {usual, usual, l.get(172), 2},
  };
  // Pictures the designer shows but the fax page leaves out make no frame.
  for (const std::string& undrawn : writeUndrawnPictures()) cases.push_back({undrawn, "", l.get(189)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.value_or("cancelled"));
    const int before = m().imageFrameCount;
    m().sheetSaved = true;
    Script script;
    script.openFile(c.chosen);
    if (!c.box.empty()) script.messageBox(plat::ui::id::Ok, c.box);
    choose(kImage);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_FALSE(m().sheetSaved);
    ASSERT_EQ(m().imageFrameCount, before + (c.tag.empty() ? 0 : 1));
    if (c.tag.empty()) continue;
    const Item& f = *item(Kind::Image1, kFirstSheetElement + before);
    EXPECT_EQ(f.tag, c.tag);
    EXPECT_TRUE(f.picture);
    EXPECT_FLOAT_EQ(f.width, float(c.width));
  }
}

TEST_F(EditCommandTest, TheHundredthImageFrameStopsAfterTheFileDialog) {
  open();
  writeBitmap(plat::path::join(folder, "logo.bmp"), 16, 12);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(m().addImageFrame("x", nullptr));
  const uint32_t beeps = plat::ui::beepCount();
  Script script;
  script.openFile("logo.bmp");
  choose(kImage);
  EXPECT_EQ(script.unanswered(), 0u);
  ASSERT_EQ(script.asked().size(), 1u) << "no information box follows";
  EXPECT_EQ(script.asked()[0].caption, program.labels.get(71));
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
  EXPECT_EQ(w().statusText(), program.labels.get(159));
  EXPECT_EQ(m().imageFrameCount, 100);
}

TEST_F(EditCommandTest, ADeletedImageFrameLeavesNoGapAndComesBackWithItsPicture) {
  open();
  for (int i = 0; i < 3; ++i) {
    const std::string name = "p" + std::to_string(i) + ".bmp";
    writeBitmap(plat::path::join(folder, name), 40 + 20 * i, 40);
    Script script;
    script.openFile(name).messageBox(plat::ui::id::Ok, program.labels.get(172));
    choose(kImage);
    ASSERT_EQ(script.unanswered(), 0u);
  }
  ASSERT_EQ(m().imageFrameCount, 3);
  item(Kind::Image1, 100)->left = 300, item(Kind::Image1, 100)->top = 200;
  const std::string first = item(Kind::Image1, 100)->tag, last = item(Kind::Image1, 102)->tag;
  clickFrame(Kind::Image1, 100);
  ASSERT_EQ(m().selectedGraphic, 100);
  deleteKey();
  EXPECT_EQ(m().imageFrameCount, 2);
  EXPECT_FALSE(item(Kind::Image1, 102));
  EXPECT_EQ(item(Kind::Image1, 100)->tag, last) << "the last frame moved into the gap";
  EXPECT_FLOAT_EQ(item(Kind::Image1, 100)->width, 80);
  ASSERT_TRUE(item(Kind::Image1, 2));
  EXPECT_TRUE(item(Kind::Image1, 2)->picture) << "the saved copy shares the picture";

  undoKey();
  const Item* back = item(Kind::Image1, 102);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->tag, first);
  EXPECT_FLOAT_EQ(back->width, 40);
  EXPECT_FLOAT_EQ(back->left, 300);
  EXPECT_TRUE(back->picture);
  EXPECT_FALSE(enabled(kUndo));

  // A copy pastes at the page corner, each paste one more frame.
  m().selectedGraphic = 102;
  copyKey();
  pasteKey();
  pasteKey();
  EXPECT_EQ(m().imageFrameCount, 5);
  const Item* pasted = item(Kind::Image1, 104);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->tag, first);
  EXPECT_FLOAT_EQ(pasted->left, 0);
  EXPECT_FLOAT_EQ(pasted->top, 0);
  EXPECT_EQ(pasted->picture, back->picture);
}

TEST_F(EditCommandTest, TextAlignmentWorksOnTheFocusedTextFrame) {
  open();
  constexpr int kCentre = W::IdAlign + 1;
  struct Case {
    const char* what;
    std::function<ControlRef()> focus;
    std::string tag;
    int alignment;
    bool changed;
  };
  const Case cases[] = {
      {"a date frame showing a date",
       [&] {
         choose(kDate);
         return ControlRef{Kind::Text3, 100};
       },
       "1", kAlignCentre, true},
      {"an empty free text",
       [&] {
         choose(kText);
         return ControlRef{Kind::Text4, 100};
       },
       "1", kAlignLeft, true},
      {"the comment field",
       [&] {
         choose(kComment);
         return ControlRef{Kind::Text5, 0};
       },
       "0", kAlignCentre, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ControlRef ref = c.focus();
    const bool centreBefore = checked(kCentre);
    m().sheetSaved = true;
    choose(kCentre);
    const Item& f = *item(ref.kind, ref.index);
    EXPECT_EQ(f.tag, c.tag);
    EXPECT_EQ(f.alignment, c.alignment);
    EXPECT_FALSE(m().sheetSaved);
    EXPECT_EQ(checked(kCentre), c.alignment == kAlignCentre || centreBefore);
    EXPECT_FALSE(checked(W::IdAlign + 0) && checked(kCentre));
  }
  // The page focused: nothing at all.
  clickPage(kEmptyPage);
  m().sheetSaved = true;
  w().command(W::IdAlign + 2);
  EXPECT_TRUE(m().sheetSaved);
  EXPECT_TRUE(checked(kCentre));
}

}  // namespace
}  // namespace coverlet::designer::testing
