// Settings pages built from a small PREFS.CFG in a shown dialog: their
// layout as golden rectangles at both screen scales, paging, the checks
// that guard leaving a page, and what is written back.
#include <plat/ui/message_box.h>
#include <prefs/cfg_check.h>
#include <prefs/item_controls.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "page_fixture.h"

namespace sc = plat::ui::script;
using prefs::ItemRect;
using prefs_test::PageFixture;

namespace {

const std::vector<std::string> kDefinition = {
    "[Check]",
    "DIGIT=\"Enter digits only.\"",
    "NEED=\"Enter a value.\"",
    "[Default]",
    "FAX",
    "\tRINGS=3",
    "[ItemConfigurationPriority]",
    "FAX",
    "\tRINGS",
    "[ItemConfiguration]",
    "Job {",
    "\tMixed {",
    "\t\tCONTROL",
    "\t\tSTATIC,\"Fax settings\"",
    "\t\tFAX,NAME,EDIT,\"Station name\",\"\",TRUE,10,0,0,1,NEED",
    "\t\tFAX,MODE,COMBOBOX,\"Mode\",\"\",TRUE,2,\"Auto=0\",\"Manual=1\"",
    "\t\tGROUPBOX,\"Dialing\",2",
    "\t\tFAX,PREFIX,EDIT,\"Prefix\",\"\",TRUE,4,NUMBER,0,1,DIGIT",
    "\t\tFAX,TONE,RADIO,\"Dial\",\"\",TRUE,2,\"Tone=1\",\"Pulse=0\"",
    "\t\tFAX,SPEED,COMBOBOX,\"Speed\",\"bps\",TRUE,2,\"Fast=1\",\"Slow=0\"",
    "\t}",
    "\tNotes {",
    "\t\tCONTROL",
    "\t\tSTATIC,\"First\"",
    "\t\tSTATIC,\"Second line\"",
    "\t}",
    "\tSkips {",
    "\t\tCONTROL",
    "\t\tGROUPBOX,\"Gone\",1",
    "\t\tFAX,ABSENT,EDIT,\"Absent\",\"\",TRUE,4,0,0,0",
    "\t\tGROUPBOX,\"Kept\",2",
    "\t\tFAX,ABSENT,EDIT,\"Absent\",\"\",TRUE,4,0,0,0",
    "\t\tFAX,RINGS,EDIT,\"Rings\",\"\",TRUE,2,0,0,1,DIGIT",
    "\t\tFAX,FIXED,EDIT,\"Fixed\",\"\",FALSE,4,0,0,0",
    "\t\tFAX,DIAL_PAD,KEYPAD,\"No such kind\"",
    "\t\tFAX,MODE,COMBOBOX,\"Mode\",\"\",TRUE,2,\"Auto=0\",\"Manual=1\"",
    "\t}",
    "\tRadios {",
    "\t\tCONTROL",
    "\t\tFAX,A,RADIO,\"One\",\"\",TRUE,3,\"Alpha=1\",\"B=2\",\"C=3\"",
    "\t\tFAX,B,RADIO,\"Two\",\"\",TRUE,5,\"D=1\",\"Echo=2\",\"F=3\",\"G=4\",\"H=5\"",
    "\t}",
    "\tEmpty {",
    "\t}",
    "}",
};

class Page : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    define(kDefinition);
    store.StoreDeviceText("FAX", {"NAME=ACME", "MODE=1", "PREFIX=9", "TONE=1", "SPEED=0", "FIXED=old", "A=2", "B=5", "DIAL_PAD=1"});
  }
  // Job "Job" at page `index` (counted from 0), built at scale S.
  void build(int scale, int index) {
    open(scale);
    ASSERT_EQ(page->Create(dialog.get(), area, "Job", "FAX"), 1);
    for (int i = 0; i < index; ++i) driver.click(prefs::kNextPageId);
    ASSERT_EQ(page->Page(), index);
  }
  QLineEdit* edit(int id) const { return static_cast<QLineEdit*>(control(id)); }
};

struct Window {
  int id;
  ItemRect rect;
};

struct Golden {
  int scale;
  int page;
  std::vector<Window> windows;
};

TEST_F(Page, LayoutsAtBothScales) {
  const Golden goldens[] = {
      // S 80: margin 25, gap 6; characters 7 × 14, H 12.
      {80,
       0,
       {
           {2500, {25, 25, 109, 39}},                                                      // the heading, not moved
           {2501, {25, 49, 109, 63}},    {2502, {117, 45, 195, 66}},  {2503, {203, 49, 203, 63}},  // the widest label
           {2504, {25, 76, 53, 90}},     {2505, {117, 72, 184, 93}},  {2506, {192, 76, 192, 90}},  // aligned to it + 8
           {2507, {25, 99, 226, 178}},                                                      // the frame, fitted
           {2508, {41, 125, 83, 139}},   {2509, {91, 121, 134, 142}}, {2510, {142, 125, 142, 139}},
           {2511, {41, 148, 69, 162}},   {2512, {91, 148, 143, 162}}, {2513, {151, 148, 210, 162}},
           {2514, {218, 148, 218, 162}},                                                    // members' own column, + 16
           {2515, {25, 190, 60, 204}},   {2516, {117, 186, 170, 207}}, {2517, {178, 190, 199, 204}},  // 8 below the frame
       }},
      {80, 1, {{2500, {25, 25, 60, 39}}, {2501, {25, 45, 102, 59}}}},
      // S 100: margin 32, gap 8; characters 9 × 18, H 15.
      {100,
       0,
       {
           {2500, {32, 32, 140, 50}},
           {2501, {32, 62, 140, 80}},    {2502, {148, 58, 246, 84}},  {2503, {254, 62, 254, 80}},
           {2504, {32, 96, 68, 114}},    {2505, {148, 92, 230, 118}}, {2506, {238, 96, 238, 114}},
           {2507, {32, 126, 275, 218}},
           {2508, {48, 154, 102, 172}},  {2509, {110, 150, 163, 176}}, {2510, {171, 154, 171, 172}},
           {2511, {48, 184, 84, 202}},   {2512, {110, 184, 176, 202}}, {2513, {184, 184, 259, 202}},
           {2514, {267, 184, 267, 202}},
           {2515, {32, 230, 77, 248}},   {2516, {148, 226, 212, 252}}, {2517, {220, 230, 247, 248}},
       }},
      {100, 1, {{2500, {32, 32, 77, 50}}, {2501, {32, 58, 131, 76}}}},
  };
  for (const Golden& g : goldens) {
    build(g.scale, g.page);
    SCOPED_TRACE("scale " + std::to_string(g.scale) + " page " + std::to_string(g.page));
    for (const Window& w : g.windows) {
      ASSERT_TRUE(control(w.id)) << w.id;
      EXPECT_EQ(rect(w.id), w.rect) << w.id;
      EXPECT_TRUE(driver.visible(w.id)) << w.id;
    }
    EXPECT_FALSE(control(g.windows.back().id + 1)) << "no window beyond the page's";
  }
}

TEST_F(Page, ShownLinesFrameTheNextShownItems) {
  for (int scale : {80, 100}) {
    build(scale, 2);
    SCOPED_TRACE(scale);
    // "Gone" and both absent edits are skipped; "Kept" frames the next two
    // shown items: the priority key shown with its default, and the
    // disabled edit.  The line of no kind leaves an empty slot.
    EXPECT_EQ(page->ItemCount(), 5u);
    EXPECT_EQ(page->Item(0).GetControlType(), "GROUPBOX");
    EXPECT_EQ(driver.text(2500), "Kept");
    EXPECT_EQ(driver.text(2502), "3") << "the [Default] value of a priority key the device lacks";
    EXPECT_EQ(page->Item(3).GetControlType(), "");
    const ItemRect frame = rect(2500), rings = rect(2501), fixed = rect(2504), fixedBox = rect(2505), mode = rect(2507);
    const int gap = scale * 8 / 100;
    EXPECT_EQ(rings.left, frame.left + 16);
    EXPECT_EQ(rings.top, frame.top + 16 + gap + 4) << "the first member under the frame";
    EXPECT_EQ(frame.right, std::max(rect(2503).right, rect(2506).right) + 8) << "24 past the members before their indent";
    EXPECT_EQ(frame.bottom, fixedBox.bottom + 16);
    EXPECT_EQ(fixed.left, rings.left);
    EXPECT_EQ(rect(2508).top, frame.bottom + 8) << "the item after the frame, past the empty slot";
    EXPECT_EQ(mode.left, frame.left);
  }
}

TEST_F(Page, RadioButtonsShareColumnsAndFoldWhenTheyDoNotFit) {
  for (auto [scale, right] : {std::pair{80, 260}, std::pair{100, 330}}) {
    area.right = right;
    build(scale, 3);
    SCOPED_TRACE(scale);
    // One: caption 2500, buttons 2501-2503, unit 2504; Two: caption 2505,
    // buttons 2506-2510, unit 2511.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(rect(2501 + i).left, rect(2506 + i).left) << "column " << i;
      EXPECT_EQ(rect(2501 + i).right, rect(2506 + i).right) << "column " << i;
    }
    EXPECT_EQ(rect(2501).left, rect(2500).right + 8);
    // Five columns do not fit before the right edge − 8: four columns, the
    // fifth button on a second row under the first, as wide as column 0.
    EXPECT_LE(rect(2509).right, right - 8);
    EXPECT_EQ(rect(2510).left, rect(2506).left);
    EXPECT_EQ(rect(2510).top, rect(2506).bottom + 8);
    EXPECT_EQ(rect(2510).right - rect(2510).left, rect(2501).right - rect(2501).left);
    EXPECT_EQ(driver.checked(2502), plat::ui::BST_CHECKED);
    EXPECT_EQ(driver.checked(2510), plat::ui::BST_CHECKED);
  }
}

TEST_F(Page, ArrowsPageThroughTheJobAndIdsStartAgain) {
  build(80, 0);
  EXPECT_EQ(driver.text(prefs::kPageIndicatorId), "Page 1/5");
  EXPECT_FALSE(driver.enabled(prefs::kPreviousPageId));
  EXPECT_TRUE(driver.enabled(prefs::kNextPageId));
  driver.click(prefs::kNextPageId);
  EXPECT_EQ(driver.text(prefs::kPageIndicatorId), "Page 2/5");
  EXPECT_EQ(driver.text(2500), "First") << "ids start at 2500 again";
  EXPECT_TRUE(driver.enabled(prefs::kPreviousPageId));
  for (int i = 0; i < 3; ++i) driver.click(prefs::kNextPageId);
  EXPECT_EQ(page->ItemCount(), 0u) << "a page without lines";
  EXPECT_FALSE(driver.enabled(prefs::kNextPageId));
  driver.click(prefs::kPreviousPageId);
  EXPECT_EQ(page->Page(), 3);

  common.Set("MainWindow", "PageTitle", "Fax");
  build(80, 0);
  EXPECT_EQ(driver.text(prefs::kPageIndicatorId), "Fax 1/5");
  EXPECT_EQ(page->Create(dialog.get(), area, "job", "FAX"), 0) << "job names are exact";
  EXPECT_EQ(page->GroupName(), "");
  EXPECT_FALSE(control(prefs::kNextPageId));
}

TEST_F(Page, ChecksRunOnLeavingTheFieldOnEnterAndBeforeThePageIsLeft) {
  sc::Script script;
  build(80, 0);
  driver.type(2509, "");
  // Leaving the field with Tab: the [Check] text, the focus kept, the text selected.
  script.messageBox(plat::ui::id::Ok, "Enter digits only.");
  edit(2509)->setText("1x");  // as pasted: the box takes digits only when typed
  driver.press(plat::ui::vk::Tab);
  EXPECT_EQ(driver.focus(), 2509);
  EXPECT_EQ(edit(2509)->selectedText().toStdString(), "1x");
  EXPECT_EQ(prefs::LastCheckPassed(), 0);
  script.messageBox(plat::ui::id::Ok, "Enter digits only.");
  driver.press(plat::ui::vk::Return);
  EXPECT_TRUE(dialog->isVisible()) << "Enter checks the field, it presses no default button";
  // The arrows and leaving the page check every item; the page stays.
  script.messageBox(plat::ui::id::Ok, "Enter digits only.");
  driver.click(prefs::kNextPageId);
  EXPECT_EQ(page->Page(), 0);
  script.messageBox(plat::ui::id::Ok, "Enter digits only.");
  EXPECT_EQ(page->Leave(), 0);
  EXPECT_EQ(driver.focus(), 2509);
  // NEED applies only before the page is left.
  driver.type(2509, "12");
  driver.type(2502, "");
  driver.press(plat::ui::vk::Tab);
  EXPECT_EQ(driver.focus(), 2505) << "an empty name may be left";
  script.messageBox(plat::ui::id::Ok, "Enter a value.");
  EXPECT_EQ(page->CheckAll(), 0);
  // While a check runs (its box open) leaving another field checks nothing.
  prefs::CMfpItemValidator::SetBusy(1);
  driver.type(2502, "Acme2");
  edit(2509)->setText("x");
  driver.press(plat::ui::vk::Tab);
  prefs::CMfpItemValidator::SetBusy(0);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(script.asked().size(), 5u);
  EXPECT_EQ(script.asked().back().caption, "Editor");
}

TEST_F(Page, NoSecondCheckWhileTheFirstOnesBoxIsOpen) {
  sc::Script script;
  build(80, 0);
  driver.type(2509, "");
  edit(2509)->setText("1x");
  script.show();  // the first check's box is really shown
  int during = -1;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Enter digits only.");
    during = page->CheckAll();  // the page's checks, asked for while the box is open
    box->button(QMessageBox::Ok)->click();
  });
  driver.press(plat::ui::vk::Tab);
  EXPECT_EQ(during, 1) << "skipped, without a box";
  EXPECT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(driver.focus(), 2509);
  EXPECT_EQ(prefs::CMfpItemValidator::IsBusy(), 0);
}

TEST_F(Page, LeavingStoresEnabledValuesAndOffersToSend) {
  build(80, 2);
  edit(2505)->setText("new");  // the disabled edit: shown, never stored
  driver.type(2502, "5");
  int sends = 0;
  page->SetSendObject([&] { return ++sends; });
  page->SetOnline(true);
  sc::Script script;
  script.messageBox(plat::ui::id::Yes, "Send the changes?");
  EXPECT_EQ(page->Leave(), 1);
  EXPECT_EQ(sends, 1);
  EXPECT_EQ(store.IsModified(), 0) << "cleared after the send";
  std::string v;
  store.GetValue("FAX", "RINGS", &v);
  EXPECT_EQ(v, "5") << "a priority key created by the edit";
  store.GetValue("FAX", "FIXED", &v);
  EXPECT_EQ(v, "old");
  EXPECT_FALSE(control(2500)) << "the page is cleared";

  // A device value that is none of the list's choices stays as it was.
  store.StoreDeviceText("FAX", {"MODE=7", "RINGS=2"});
  build(80, 2);
  EXPECT_EQ(driver.selection(2505), -1);
  EXPECT_EQ(page->Leave(), 1) << "offline: nothing offered";
  store.GetValue("FAX", "MODE", &v);
  EXPECT_EQ(v, "7");
  EXPECT_EQ(store.IsModified(), 0);
}

TEST_F(Page, AnUntouchedDefaultOnlineIsNoEdit) {
  // RINGS, a priority key the device did not give, shows its default.
  build(80, 2);
  int sends = 0;
  page->SetSendObject([&] { return ++sends; });
  page->SetOnline(true);
  EXPECT_EQ(edit(2502)->text(), "3");
  sc::Script script;  // no box: nothing was changed
  EXPECT_EQ(page->Leave(), 1);
  EXPECT_EQ(sends, 0);
  EXPECT_EQ(store.IsModified(), 0);
  EXPECT_EQ(store.GetValue("FAX", "RINGS"), 0) << "the default is not taken for the device's value";

  // Offline the page's values are the file's to be: the default is kept.
  build(80, 2);
  EXPECT_EQ(page->Leave(), 1);
  std::string v;
  EXPECT_EQ(store.GetValue("FAX", "RINGS", &v), 1);
  EXPECT_EQ(v, "3");
  EXPECT_EQ(script.asked().size(), 0u);
}

}  // namespace
