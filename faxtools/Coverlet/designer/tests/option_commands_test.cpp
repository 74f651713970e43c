// The Options menu and the background bitmap worked through the menus, the
// page's pop-up and the dialogs: fonts at every zoom, line and rectangle
// styles with their widths in the dialog's units, date formats on a fixed
// day, the background's file choice; and a sheet made through the menus
// that the writer, the reader and the cover-page renderer take.
#include "command_support.h"

#include <coverlet/designer/date_format_dialog.h>
#include <coverlet/designer/line_style_dialog.h>
#include <coverlet/designer/sheet_dialogs.h>

#include <plat/db.h>
#include <plat/path.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/testing.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <algorithm>

#include <QApplication>
#include <QMenuBar>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace coverlet::designer::testing {
namespace {

using W = DesignerWindow;
using plat::ui::script::DialogDriver;
using plat::ui::script::Script;
namespace pu = plat::ui;

// Command numbers are the menu's base plus the item's place in it; optionCommand takes the place
// alone.
constexpr int kFont = W::IdOptions + 0, kLineStyle = W::IdOptions + 1, kDateFormat = W::IdOptions + 3;

// Adds to the command fixture a ready font answer and a way to choose from the page's pop-up,
// which has to be worked from a timer while it is open.
class OptionCommandTest : public CommandTest {
 public:
  // A font dialog answer of `points` in the face "Mono", bold.
  static pu::FontChoice mono(int points) {
    // The dialog counts in tenths of a point, so 12 points are 120, and weight 700 is what arrives
    // in a frame as bold.
    pu::FontChoice c;
    c.face = "Mono";
    c.pointTenths = points * 10;
    c.weight = 700;
    return c;
  }
  // A right click on empty page and `command` chosen from its pop-up.
  void popupChoose(int command) {
    // The timer is armed before the press, so that it fires from the event loop while the pop-up
    // is open. The flag is shared because the callback may outlive this call if no loop runs in
    // time; it stays false when no pop-up opens or the command isn't in it, and the check at the
    // end then fails.
    auto found = std::make_shared<bool>(false);
    QTimer::singleShot(0, [found, command] {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!popup) return;
      for (QAction* a : popup->actions())
        if (pu::commandOf(a) == command) {
          *found = true;
          // A real click on the item also ends the pop-up, hence the return.
          QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
          return;
        }
      // Without the item the pop-up must still be closed, or the test would be left waiting in it.
      popup->close();
    });
    driver().pointerPress(*w().canvas(), kEmptyPage, Qt::RightButton).pointerRelease(*w().canvas(), kEmptyPage, Qt::RightButton);
    settle();
    EXPECT_TRUE(*found) << "the page's pop-up offers command " << command;
  }
};

TEST_F(OptionCommandTest, FontSizesFollowTheZoom) {
  struct Case {
    int zoomItem;
    float frameSize;
    int startTenths, chosen;
    float result;
  };
  // The dialog's points are the frame's size divided by twice the zoom, and the answer goes back
  // the same way. At 1:1 a size of 28 opens as 14 points and 12 points give 24; at 1/4 a size of 7
  // opens as 14 and 10 points give 5; at 1/2 the two numbers are equal.
  for (const Case c : {Case{0, 28, 140, 12, 24}, Case{2, 7, 140, 10, 5}, Case{1, 10.5f, 105, 99, 99}}) {
    SCOPED_TRACE(c.zoomItem);
    open();
    choose(W::IdZoom + c.zoomItem);
    // The new free-text frame gets index 100 and the focus, which the font command needs to have a
    // target.
    choose(W::IdEdit + 8);
    Item& frame = *item(Kind::Text4, 100);
    frame.font.size = c.frameSize;
    m().sheetSaved = true;
    Script script;
    script.font(mono(c.chosen));
    choose(kFont);
    ASSERT_EQ(script.asked().size(), 1u);
    const pu::script::Asked asked = script.asked()[0];
    EXPECT_EQ(asked.startFont->pointTenths, c.startTenths);
    EXPECT_EQ(asked.fontLimits.minPoints, 8);
    EXPECT_EQ(asked.fontLimits.maxPoints, 99);
    EXPECT_TRUE(asked.fontLimits.fixedPitchOnly);
    EXPECT_FLOAT_EQ(frame.font.size, c.result);
    EXPECT_EQ(frame.font.name, "Mono");
    EXPECT_TRUE(frame.font.bold);
    EXPECT_FALSE(m().sheetSaved);
    // The chosen font also goes to the templates, so fields added later start with it.
    EXPECT_EQ(m().at(Kind::Text1, 0).font, frame.font);
    EXPECT_TRUE(m().shape1Visible);
  }
}

TEST_F(OptionCommandTest, AFontWithNoFrameFocusedGoesToTheTemplatesOnly) {
  open();
  w().command(W::IdEdit + 13);  // the comment field on the sheet keeps its font
  const FrameFont comment = m().at(Kind::Text5, 0).font, subject = m().at(Kind::Text6, 0).font;
  clickPage(kEmptyPage);
  ASSERT_FALSE(enabled(kFont)) << "the menu item waits for a text frame";
  m().sheetSaved = true;
  Script script;
  script.font(mono(20));
  // The command is called directly because the disabled menu item can't be chosen.
  w().optionCommand(0);
  EXPECT_EQ(script.unanswered(), 0u);
  // Templates aren't part of the sheet, so changing them leaves it saved.
  EXPECT_TRUE(m().sheetSaved);
  EXPECT_EQ(m().at(Kind::Text5, 0).font, comment);
  EXPECT_EQ(m().at(Kind::Text6, 0).font, subject);
  EXPECT_EQ(m().at(Kind::Text4, 0).font.name, "Mono");
  choose(W::IdEdit + 7);
  const Item& date = *item(Kind::Text3, 100);
  EXPECT_EQ(date.font.name, "Mono");
  EXPECT_TRUE(date.font.bold);
  // A new date frame takes the face and the weight from its template but not the size: it is 14,
  // not the 20 chosen above.
  EXPECT_EQ(date.font.size, 14);
}

// Lines at 1/2: 0 dashed, 1 solid 6 pixels, 2 solid 3, 3 solid 5; a
// rectangle; an image frame.
std::string styledSheet(const std::string& picture) {
  std::string s = "[FILEINFO]\r\ntifffile=\r\nSize=02340\r\n[LINE]\r\n";
  // The file holds sizes at 1:1, and the sheet opens at 1/2: the 12 here becomes the 6-pixel line.
  // The test relies on the odd results 3 and 5 to see the rounding.
  const char* widths[] = {"2", "12", "6", "10"};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i), y = std::to_string(200 + 80 * i);
    s += "SX" + n + "=80\r\nEX" + n + "=480\r\nSY" + n + "=" + y + "\r\nEY" + n + "=" + y + "\r\nWIDTH" + n + "=" +
         widths[i] + "\r\nSTYLE" + n + "=" + (i == 0 ? "2" : "1") + "\r\n";
  }
  return s +
         "[SHAPE]\r\nTop0=800\r\nLeft0=200\r\nHeight0=200\r\nWidth0=200\r\nStyle0=3\r\nLwidth0=2\r\nLstyle0=1\r\n"
         "Fstyle0=1\r\n"
         "[IMAGE]\r\nTOP0=1200\r\nLEFT0=600\r\nWIDTH0=100\r\nHEIGHT0=100\r\nBMFILE0=" +
         picture + "\r\n[OBJCOUNT]\r\nLinect=4\r\nShapect=1\r\nImagect=1\r\n";
}

// At 1/2 one unit of the dialog's width is two pixels. Going in, halves round to the even number:
// 6 pixels show 3, while 3 pixels (1.5) and 5 pixels (2.5) both show 2. Coming out, 4 units give 8
// pixels. The selection is one number for all kinds of graphic: lines count from 0, images from
// 100 and rectangles from 200, so 1 is the line with index 101.
TEST_F(OptionCommandTest, LineStylesTravelInTheDialogsUnits) {
  const std::string picture = plat::path::join(folder, "logo.bmp");
  writeBitmap(picture, 8, 8);
  writeSheet("styled.psf", styledSheet(picture));
  open("styled.psf");
  const std::string title = program.labels.get(50);
  struct Case {
    int selected;
    const char* width;  // what the dialog opens with
  };
  for (const Case c : {Case{0, "1"}, Case{1, "3"}, Case{2, "2"}, Case{3, "2"}}) {
    SCOPED_TRACE(c.selected);
    m().selectedGraphic = c.selected;
    Script script;
    script.dialog(title, [&](DialogDriver& d) {
      EXPECT_EQ(d.text(LineStyleDialog::IdWidth), c.width);
      EXPECT_FALSE(d.enabled(LineStyleDialog::IdShape)) << "a line has no outline";
      // Cancel leaves the line as loaded, so the cases don't disturb each other or the steps after
      // them.
      d.click(pu::IDCANCEL);
    });
    choose(kLineStyle);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  // Width 4 on the 6-pixel line draws 8, and the next new line too.
  m().selectedGraphic = 1;
  m().sheetSaved = true;
  {
    Script script;
    script.dialog(title, [](DialogDriver& d) { d.type(LineStyleDialog::IdWidth, "4").click(pu::IDOK); });
    choose(kLineStyle);
  }
  EXPECT_EQ(item(Kind::Line1, 101)->borderWidth, 8);
  EXPECT_FALSE(m().sheetSaved);
  // The width of 8 reached the line template too, and the new line, the fifth on the sheet, is
  // made from it.
  choose(W::IdRuled + 0);
  EXPECT_EQ(item(Kind::Line1, 104)->borderWidth, 8);

  // The circle (shape 3) opens as the oval; OK with the fill makes it
  // solid, and the fill is offered again next time.
  m().selectedGraphic = 200;
  {
    Script script;
    script.dialog(title, [](DialogDriver& d) {
      EXPECT_EQ(d.checked(LineStyleDialog::IdShape + 1), pu::BST_CHECKED);
      EXPECT_EQ(d.checked(LineStyleDialog::IdFill), pu::BST_UNCHECKED);
      d.click(LineStyleDialog::IdFill).click(pu::IDOK);
    });
    choose(kLineStyle);
  }
  // The dialog has one option for both round shapes, so OK stores the ellipse although the user
  // clicked nothing but the fill.
  EXPECT_EQ(item(Kind::Shape3, 100)->shape, kShapeEllipse);
  EXPECT_EQ(item(Kind::Shape3, 100)->fillStyle, kFillSolid);
  // The template keeps the fill, and the next step depends on it: with an image selected the
  // dialog opens from the templates, so its fill box is checked.
  EXPECT_EQ(m().at(Kind::Shape3, 0).fillStyle, kFillSolid);

  // An image frame selected: the templates only, the sheet unchanged.
  m().selectedGraphic = 100;
  m().sheetSaved = true;
  {
    Script script;
    script.dialog(title, [](DialogDriver& d) {
      EXPECT_EQ(d.checked(LineStyleDialog::IdFill), pu::BST_CHECKED);
      d.click(LineStyleDialog::IdStyle + 3).click(pu::IDOK);
    });
    choose(kLineStyle);
  }
  EXPECT_TRUE(m().sheetSaved);
  EXPECT_EQ(m().at(Kind::Line1, 0).borderStyle, kLineDot);
  // A style other than solid brings the width down to 1, here in the template; the lines already
  // on the sheet keep theirs.
  EXPECT_EQ(m().at(Kind::Line1, 0).borderWidth, 1);
  EXPECT_EQ(m().at(Kind::Shape3, 0).borderStyle, kLineDot);
  EXPECT_EQ(item(Kind::Line1, 101)->borderWidth, 8);
}

TEST_F(OptionCommandTest, ADateFramesFormatAndTheNextFramesFormat) {
  open();
  choose(W::IdEdit + 7);
  Item& date = *item(Kind::Text3, 100);
  ASSERT_EQ(date.linkItem, "23");
  // With the two formats apart, the sample below shows which one the dialog opens with: format 22
  // gives 2026/12/16, so it is the frame's.
  date.linkItem = "22";  // the frame's own format differs from dateFormatNo
  date.text = "stale";
  m().sheetSaved = true;
  const std::string title = program.labels.get(70);
  {
    // Cancel: the frame keeps its format, shows today, and is the format
    // of the next frame.
    Script script;
    script.dialog(title, [](DialogDriver& d) {
      EXPECT_EQ(d.text(DateFormatDialog::IdSample), "2026/12/16");
      d.click(pu::IDCANCEL);
    });
    choose(kDateFormat);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(date.linkItem, "22");
  // Even a cancelled dialog writes the date anew, replacing the planted text, and leaves the sheet
  // marked as changed.
  EXPECT_EQ(date.text, "2026/12/16");
  EXPECT_EQ(m().dateFormatNo, 22);
  EXPECT_FALSE(m().sheetSaved);
  {
    Script script;
    script.dialog(title, [](DialogDriver& d) {
      // The list starts at format 22, so the row at position 2 is format 24 and the row at
      // position 0 is 22.
      pu::script::ControlDriver(d.window(), DateFormatDialog::IdList).clickItem(2);
      d.click(pu::IDOK);
    });
    choose(kDateFormat);
  }
  EXPECT_EQ(date.linkItem, "24");
  EXPECT_EQ(date.text, "16 December 2026");  // the separators keep their blanks
  // No date frame focused: the template takes the format.
  clickPage(kEmptyPage);
  {
    Script script;
    script.dialog(title, [](DialogDriver& d) {
      pu::script::ControlDriver(d.window(), DateFormatDialog::IdList).clickItem(0);
      d.click(pu::IDOK);
    });
    choose(kDateFormat);
  }
  // The template's format reaches the next date frame, index 101, as the text below shows; the
  // first frame isn't involved because the click on the page took its focus away.
  EXPECT_EQ(m().at(Kind::Text3, 0).linkItem, "22");
  choose(W::IdEdit + 7);
  EXPECT_EQ(item(Kind::Text3, 101)->text, "2026/12/16");
}

TEST_F(OptionCommandTest, TheBackgroundIsChosenFromThePagesPopUp) {
  open();
  const Labels& l = program.labels;
  // Both pictures have the same file name, so what the dialog opens with depends on the folder
  // alone.
  const std::string inFolder = plat::path::join(folder, "back.bmp");
  const std::string elsewhere = rootPath("pictures/back.bmp");
  ASSERT_TRUE(plat::path::ensureFolder(rootPath("pictures")));
  writeBitmap(inFolder, 40, 60);
  writeBitmap(elsewhere, 40, 60);
  ASSERT_TRUE(testkit::writeFile(plat::path::join(folder, "not.bmp"), "no picture"));

  // Removing no background changes nothing.
  m().sheetSaved = true;
  popupChoose(W::IdBackground + 1);
  EXPECT_TRUE(m().sheetSaved);

  struct Case {
    std::string chosen;
    std::string folder, fileName;  // where the dialog opened
    bool loads;
    std::string box;
  };
  const std::string tooLong = folder + "/" + std::string(100, 'x') + ".bmp";
  // The rows build on each other and must keep their order: each one expects the dialog to open at
  // the last background that loaded. A picture in the program folder comes back as folder and bare
  // name; one from elsewhere comes back as a full path in the name, with no folder. The two
  // failing rows don't replace it, so both of them expect the second row's path.
  const Case cases[] = {
      {inFolder, "", "", true, ""},
      {elsewhere, folder, "back.bmp", true, ""},  // the last one lay in the program folder
      {tooLong, "", elsewhere, false, ""},        // ignored without a word
      {plat::path::join(folder, "not.bmp"), "", elsewhere, false, l.get(179)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    const std::string before = m().backgroundPath;
    const int repaints = m().repaintCount();
    m().sheetSaved = true;
    Script script;
    script.openFile(c.chosen);
    if (!c.box.empty()) script.messageBox(pu::id::Ok, c.box);
    popupChoose(W::IdBackground + 0);
    EXPECT_EQ(script.unanswered(), 0u);
    ASSERT_FALSE(script.asked().empty());
    EXPECT_EQ(script.asked()[0].caption, l.get(90));
    EXPECT_EQ(script.asked()[0].folder, c.folder);
    EXPECT_EQ(script.asked()[0].fileName, c.fileName);
    EXPECT_EQ(m().backgroundPath, c.loads ? c.chosen : before);
    // A refused file leaves the sheet saved and the former picture in place, yet the page is
    // repainted all the same; a cancelled choice isn't.
    EXPECT_EQ(m().sheetSaved, !c.loads);
    EXPECT_GT(m().repaintCount(), repaints);
    EXPECT_TRUE(m().backgroundPicture);
  }
  {
    Script script;
    script.openFile(std::nullopt);
    const int repaints = m().repaintCount();
    popupChoose(W::IdBackground + 0);
    EXPECT_EQ(m().repaintCount(), repaints) << "a cancelled choice repaints nothing";
  }
  // Removing a background that exists counts as a change, unlike the removal at the start of the
  // test, which found none.
  popupChoose(W::IdBackground + 1);
  EXPECT_FALSE(m().backgroundPicture);
  EXPECT_EQ(m().backgroundPath, "");
  EXPECT_FALSE(m().sheetSaved);
}

// A sheet made through the menus is written, read back the same, and
// rendered by the cover-page renderer.
TEST_F(OptionCommandTest, ASheetMadeThroughTheMenusRoundTrips) {
  {
    plat::db::Database d;
    ASSERT_EQ(plat::db::Database::open(program.databasePath, d), plat::db::Result::Ok);
    // The save dialog's tree is filled from this table, and the click on its first branch further
    // down needs a folder there.
    ASSERT_EQ(d.execute("INSERT INTO datFolda VALUES (4, 'Letters', 1)"), plat::db::Result::Ok);
  }
  open();
  const std::string picture = plat::path::join(folder, "logo.bmp");
  writeBitmap(picture, 32, 24);
  writeBitmap(plat::path::join(folder, "back.bmp"), 200, 300);
  for (int field : {0, 1, 4}) choose(W::IdRecipient + field);
  choose(W::IdSender + 0);
  choose(W::IdEdit + 7);
  // Alignment goes to the focused frame, so this has to follow the date frame at once, before the
  // free-text frame takes the focus.
  choose(W::IdAlign + 2);  // the date right-aligned
  choose(W::IdEdit + 8);
  item(Kind::Text4, 100)->text = "Dear reader,";
  item(Kind::Text4, 100)->left = 200;
  choose(W::IdEdit + 13);
  choose(W::IdEdit + 14);
  choose(W::IdRuled + 0);
  choose(W::IdRuled + 1);
  {
    // Each answer is queued just before the command that asks for it. Adding the image takes two,
    // the file and then the message box; saving takes the folder, the name and the kind.
    Script script;
    script.openFile(picture).messageBox(pu::id::Ok, program.labels.get(172));
    choose(W::IdEdit + 10);
    script.openFile(plat::path::join(folder, "back.bmp"));
    popupChoose(W::IdBackground + 0);
    script.dialog(program.labels.get(5), [](DialogDriver& d) {
      pu::script::ControlDriver(d.window(), SheetFileDialog::IdTree).clickTreeItem({0, 0});
      d.type(SheetFileDialog::IdName, "menus").type(SheetFileDialog::IdKind, "Letter").click(pu::IDOK);
    });
    choose(W::IdFile + 3);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  ASSERT_TRUE(m().sheetSaved);
  const std::string path = plat::path::join(common, "menus.psf");
  // The file is first checked with the reader alone, so a fault in writing shows up apart from a
  // fault in loading it into the designer.
  const ReadResult written = readCoverSheet(path);
  ASSERT_TRUE(written.renderable()) << ::testing::PrintToString(written.missing);
  EXPECT_EQ(written.sheet.images.size(), 1u);
  EXPECT_EQ(written.sheet.dates.at(0).frame.style, kAlignRight);
  EXPECT_EQ(written.sheet.dates.at(0).parts.patterns[0], "mmmm");
  // The sheet is copied out before the next open, because m() refers to the window's current model
  // and would no longer stand for the one that was saved.
  const CoverSheet before = m().toCoverSheet();

  DesignerWindow& again = open("menus.psf");
  EXPECT_EQ(again.model().toCoverSheet(), before);
  EXPECT_TRUE(again.model().recipientChecked[4]);
  EXPECT_TRUE(again.model().backgroundPicture);

  const RenderedPage page = renderCoverPage(path, rootPath("menus.tif"), CoverFieldRecord{}, CoverFieldRecord{},
                                            "A comment", "A subject");
  ASSERT_EQ(page.result, 0);
  EXPECT_NE(page.info.find("Image Width: 1728 Image Length: 2287"), std::string::npos) << page.info;
  EXPECT_NE(page.info.find("CCITT Group 3"), std::string::npos) << page.info;
}

// A frame made from the empty page's pop-up lands where the user pressed.
TEST_F(OptionCommandTest, AFrameMadeFromThePagesPopUpLandsWhereThePagePressed) {
  open();
  // The new frame is found by comparing the shown items before and after, so the test doesn't
  // depend on the index it gets.
  const std::vector<ControlRef> before = m().shownItems();
  popupChoose(W::IdEdit + 8);
  std::vector<ControlRef> made;
  for (const ControlRef& c : m().shownItems())
    if (std::find(before.begin(), before.end(), c) == before.end()) made.push_back(c);
  ASSERT_EQ(made.size(), 1u);
  const Item& frame = m().at(made[0].kind, made[0].index);
  EXPECT_FLOAT_EQ(frame.left, float(kEmptyPage.x()));
  EXPECT_FLOAT_EQ(frame.top, float(kEmptyPage.y()));
  // The model and the widget are checked separately, since a frame could have the right numbers
  // and still be drawn elsewhere.
  EXPECT_EQ(w().frameWidget(made[0])->parentWidget()->pos(), kEmptyPage.toPoint());
}

// The page's pop-up holds the Edit menu's items, the Options menu's and the
// background's in one level: each letter there, and in the menu bar's
// menus, reaches one item.
TEST_F(OptionCommandTest, EachLetterOfThePagesPopUpAndTheMenusReachesOneItem) {
  open();
  // Shared with the timer's callback, which fills them while the pop-up is open and checks nothing
  // itself; the results are compared after it has closed.
  auto faults = std::make_shared<std::vector<std::string>>();
  auto shown = std::make_shared<int>(0);
  QTimer::singleShot(0, [faults, shown] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    *shown = int(popup->actions().size());
    *faults = pu::mnemonicClashes(*popup);
    popup->close();
  });
  driver()
      .pointerPress(*w().canvas(), kEmptyPage, Qt::RightButton)
      .pointerRelease(*w().canvas(), kEmptyPage, Qt::RightButton);
  settle();
  // If no pop-up opened, the list of clashes would be empty and the next check would pass for
  // nothing. The count stays 0 in that case and fails here.
  EXPECT_GT(*shown, 20);
  EXPECT_EQ(*faults, std::vector<std::string>{});
  for (QAction* a : w().menuBar()->actions())
    if (a->menu()) {
      EXPECT_EQ(pu::mnemonicClashes(*a->menu()), std::vector<std::string>{}) << a->text().toStdString();
    }
}

}  // namespace
}  // namespace coverlet::designer::testing
