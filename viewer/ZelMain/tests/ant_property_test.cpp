// The annotation property dialog on records, run offscreen over the shipped
// cfg texts and worked with real clicks and keys: the record's layout and
// its exchange in and out, the tabs by the kind rules and the questions,
// the run-again loop of the default buttons, OK without a stamp, the
// sample text, date items and the link page's file dialog.
#include <gtest/gtest.h>
#include <plat/gfx/fonts.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/script_controls.h>
#include <testkit/fixture.h>
#include <zelcmn/annotation_records.h>
#include <zelmain/ant_property.h>

#include <QDateTimeEdit>
#include <QTabBar>

#include <cstring>
#include <string>
#include <vector>

#include "ant_kind_rules.h"
#include "ant_property_dlg.h"
#include "attr_combos.h"
#include "attr_statics.h"
#include "dialog_test_support.h"
#include "dialog_texts.h"
#include "zel_dialog.h"
#include "zelmain_test_support.h"

namespace ant_property_test {

namespace id = plat::ui::id;
namespace mb = plat::ui::mb;
namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
using plat::ui::BST_CHECKED;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;
using zelmain::CZelAntPropertyDlg;
using D = zelmain::CZelAntPropertyDlg;
namespace fonts = plat::gfx::fonts;

// A record of a kind with every part filled.
struct Record {
  // Value-initialised, so whatever the constructor leaves alone stays zero or null: the four has*
  // flags, linkTab and the stamp pointers. Each test switches on the parts it needs.
  ZelAntPropertyInfo r{};
  // The record's text pointers point into these strings. A test that assigns one of them must
  // store c_str() again, and a copied Record would still point into the strings of the one it was
  // copied from.
  std::string text = "Hello", style, link = "/tmp/target.txt", second = "second";
  // Gives the item and each of its four parts the same kind. The values differ from field to
  // field, so that a mix-up in the exchange shows up as a wrong value instead of passing by
  // chance.
  Record(int kind, bool newItem) {
    r.kind = r.drawKind = r.textKind = r.stampKind = r.linkKind = kind;
    r.newItem = newItem;
    r.lineStyle = kLineSolid;
    r.lineWeight = 3;
    // Colours hold red in the low byte: 0x0000FF is red, and the fill's 0x00FFFF is red plus
    // green, which is yellow.
    r.lineColor = 0x0000FF;
    r.fillColor = 0x00FFFF;
    r.fillMode = kFillHalf;
    r.arrowStyle = kArrowRightFilled;
    r.extent1 = 45;
    r.extent2 = 90;
    r.font = fonts::pointFont("DejaVu Sans", 120);
    // The default font differs from the current one in both face and size, so a test can tell
    // which of the two a control shows.
    r.defaultFont = fonts::pointFont("DejaVu Serif", 200);
    r.defaultTextColor = 0xFF0000;
    r.textColor = 0x008000;
    r.backColor = 0x123456;
    r.alignment = kAlignCenterCenter;
    r.text = text.c_str();
    r.dateStyle = style.c_str();
    r.stampValue1 = 7;
    r.stampValue2 = 8;
    r.stampValue3 = 9;
    plat::text::putTerminated(r.stampFolder, "/stamps/");
    r.linkTarget = link.c_str();
    r.linkText2 = second.c_str();
  }
};

// The face name is a fixed-size array. Reading it only up to its terminator keeps the bytes after
// it out of the comparison.
std::string faceOf(const fonts::LogFontA& f) { return std::string(plat::text::terminatedText(f.lfFaceName)); }

class AntProperty : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    // Script failures are collected here and reported in TearDown, so one raised inside a modal
    // dialog's handler still fails the test that ran it.
    script::setFailureHandler([this](const std::string& what) { failures.push_back(what); });
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to go before the fixture does.
    script::setFailureHandler({});
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(failures.empty()) << failures.front();
    SuiteRootTest::TearDown();
  }
  // Declared first, so it is constructed before the cfg texts and destroyed after them.
  zelmaintest::QtAppFirst app;
  zelmaintest::DialogCfg texts{zelmaintest::shippedCfg(4)};
  std::vector<std::string> failures;
};

// Tabs count from 0: text, draw, stamp, link.
int currentTab(script::DialogDriver& d) { return script::ControlDriver(d.window(), D::IdTabs).current(); }

TEST(AntPropertyRecord, FieldsKeepTheirOrderAndOffsets) {
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, arrowStyle), 36u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, hasDraw), 48u);
  // A font takes 60 bytes, which the next two offsets confirm: 56 + 60 = 116 for the default font
  // and 116 + 60 = 176 for the default text colour.
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, font), 56u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, defaultFont), 116u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, defaultTextColor), 176u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, alignment), 188u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, dateStyle), 192u);
  // Native pointers from there on, each on its boundary.
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, text), 200u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, hasText), 208u);
  // hasText ends at 212, and four bytes of padding bring this pointer to the next multiple of 8.
  // The same happens between hasStamp at 512 and linkTarget at 520. These numbers hold for 8-byte
  // pointers.
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, stampList), 216u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, stampBits), 232u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, stampFolder), 252u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, hasStamp), 512u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, linkTarget), 520u);
  EXPECT_EQ(offsetof(ZelAntPropertyInfo, hasLink), 536u);
}

// Every kind, new or not, each part present or not: what goes in comes
// back, and a line that is not solid comes back one pixel wide.
TEST_F(AntProperty, ExchangeInAndOutKeepsEveryPart) {
  // 15 kinds, new or existing, with 16 sets of parts make 480 rounds. Kinds 0 and 14, which have
  // no name in the caption, are included because the exchange must carry them as well.
  for (int kind = 0; kind <= 14; ++kind)
    for (int newItem = 0; newItem <= 1; ++newItem)
      for (int parts = 0; parts < 16; ++parts) {
        SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(newItem) + " " + std::to_string(parts));
        Record in(kind, newItem);
        // The bits of parts are draw, text, stamp and link from the lowest up. For example, parts
        // 5 is binary 0101, an item with a draw and a stamp part.
        in.r.hasDraw = parts & 1;
        in.r.hasText = (parts >> 1) & 1;
        in.r.hasStamp = (parts >> 2) & 1;
        in.r.hasLink = (parts >> 3) & 1;
        // One set of parts is enough for the dashed case. 5 has the draw bit set, so the line
        // belongs to a part that is present.
        if (parts == 5) in.r.lineStyle = kLineDash;
        CZelAntPropertyDlg d;
        // The second argument gives the direction: 1 takes the record into the dialog, 0 fills the
        // record from it. No window is needed for either, as DoModal is not called here.
        d.ExchangeAntInfo(in.r, 1);
        ZelAntPropertyInfo out{};
        d.ExchangeAntInfo(out, 0);
        EXPECT_EQ(out.kind, kind);
        EXPECT_EQ(out.newItem, newItem);
        EXPECT_EQ(out.hasDraw, in.r.hasDraw);
        EXPECT_EQ(out.hasText, in.r.hasText);
        EXPECT_EQ(out.hasStamp, in.r.hasStamp);
        EXPECT_EQ(out.hasLink, in.r.hasLink);
        // Compared separately because it may legitimately change: the weight of 3 comes back as 1
        // for the dashed line and as 3 otherwise.
        EXPECT_EQ(out.lineWeight, parts == 5 ? 1 : 3);
        EXPECT_EQ(out.lineStyle, in.r.lineStyle);
        // Compares all bytes from lineColor up to hasDraw at once, so it depends on the field
        // order. A field inserted in that range is compared too.
        EXPECT_EQ(std::memcmp(&out.lineColor, &in.r.lineColor, offsetof(ZelAntPropertyInfo, hasDraw) -
                                                                    offsetof(ZelAntPropertyInfo, lineColor)),
                  0);
        // Covers both fonts, the text colours and the alignment. It stops before dateStyle because
        // pointers begin there, and those are compared by the text they point to, not by address.
        EXPECT_EQ(std::memcmp(&out.textKind, &in.r.textKind,
                              offsetof(ZelAntPropertyInfo, dateStyle) - offsetof(ZelAntPropertyInfo, textKind)),
                  0);
        EXPECT_STREQ(out.text, "Hello");
        EXPECT_STREQ(out.linkTarget, "/tmp/target.txt");
        EXPECT_STREQ(out.linkText2, "second");
        EXPECT_EQ(out.stampValue2, 8);
        EXPECT_STREQ(out.stampFolder, "/stamps/");
        EXPECT_EQ(out.stampHeader, nullptr);
      }
}

TEST_F(AntProperty, TabsFollowTheKindRulesAndAskBeforeAddingAPart) {
  // A new text item offers text only: the draw tab is refused without a question.
  {
    // No has* flag is set, yet the dialog still opens on the text tab: for a new item the kind
    // alone decides.
    Record in(ZEL_ANT_TEXT, true);
    CZelAntPropertyDlg d;
    d.ExchangeAntInfo(in.r, 1);
    script::Script s;
    s.dialog("Annotation Properties : Text", [&](script::DialogDriver& dd) {
      EXPECT_EQ(currentTab(dd), 0);
      EXPECT_TRUE(dd.visible(D::IdFace));
      // The tabs it cannot have show grey labels.
      auto* tabs = dd.dialog()->GetDlgItem<QTabBar>(D::IdTabs);
      EXPECT_EQ(tabs->tabTextColor(0), QColor(0, 0, 0));
      EXPECT_EQ(tabs->tabTextColor(1), QColor(128, 128, 128));
      // The script holds no message box answer for this run, which matches a refusal made without
      // asking.
      script::ControlDriver(dd.window(), D::IdTabs).clickItem(1);
      EXPECT_EQ(currentTab(dd), 0);
      EXPECT_FALSE(d.DrawPage().Window()->isVisible());
      dd.click(IDCANCEL);
    });
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    // The flag separates a run that ended for good from one that asks to be run again, so a
    // cancelled dialog must leave it clear.
    EXPECT_FALSE(d.ReopenFlag());
  }
  // An existing one asks, and a Yes adds the part; the keyboard changes tabs too.
  Record in(ZEL_ANT_TEXT, false);
  // Only the text part is present, so going to the draw tab means adding a part, and that is what
  // raises the question.
  in.r.hasText = 1;
  CZelAntPropertyDlg d;
  d.ExchangeAntInfo(in.r, 1);
  script::Script s;
  s.dialog("Annotation Properties : Text",
           [&](script::DialogDriver& dd) {
             script::ControlDriver tabs(dd.window(), D::IdTabs);
             // Answers are used in the order queued below: this click gets the No and stays on tab
             // 0, the next gets the Yes and moves to tab 1.
             tabs.clickItem(1);  // No
             EXPECT_EQ(currentTab(dd), 0);
             tabs.clickItem(1);  // Yes
             EXPECT_EQ(currentTab(dd), 1);
             EXPECT_TRUE(d.DrawPage().Window()->isVisible());
             EXPECT_FALSE(dd.visible(D::IdFace));
             // Leaving the draw tab and coming back raises no third question, since the Yes has
             // already added the part. Only two answers are queued.
             tabs.press(vk::Left);
             EXPECT_EQ(currentTab(dd), 0);
             tabs.press(vk::Right);
             EXPECT_EQ(currentTab(dd), 1);
             // The stamp tab stays closed to a text item.
             tabs.clickItem(2);
             EXPECT_EQ(currentTab(dd), 1);
             dd.click(IDOK);
           })
      .messageBox(id::No, "no drawing")
      .messageBox(id::Yes, "no drawing");
  EXPECT_EQ(d.DoModal(), 1);
  ZelAntPropertyInfo out{};
  d.ExchangeAntInfo(out, 0);
  // The part was absent in the input record, so this 1 comes from the Yes alone.
  EXPECT_EQ(out.hasDraw, 1);
  // Both queued answers must have been used. A question that was never asked would leave one over.
  EXPECT_EQ(s.unanswered(), 0u);
}

TEST_F(AntProperty, DefaultButtonsAndTheRunAgainLoop) {
  Record in(ZEL_ANT_RECT, false);
  // The text part has to be present here, because the second run opens on the text tab with the
  // defaults filled in.
  in.r.hasText = 1;
  CZelAntPropertyDlg d;
  d.ExchangeAntInfo(in.r, 1);
  script::Script s;
  int runs = 0;
  s.dialog("Annotation Properties : Rectangle", [&](script::DialogDriver& dd) {
     ++runs;
     // The rectangle opens on its draw tab; Restore Default ends the run.
     EXPECT_EQ(currentTab(dd), 1);
     // Ends this DoModal with ReopenFlag set. The dialog object keeps its values, and the loop
     // below starts the second run, which the next script entry handles.
     dd.click(D::IdRestoreDefault);
   }).dialog("Annotation Properties : Rectangle", [&](script::DialogDriver& dd) {
    ++runs;
    // Again on the text tab, showing the defaults.
    EXPECT_EQ(currentTab(dd), 0);
    // The record's own font is DejaVu Sans, so seeing the Serif face proves that the default was
    // taken over.
    EXPECT_EQ(dd.text(D::IdFace), "DejaVu Serif");
    EXPECT_EQ(d.Window()->GetDlgItem<zelmain::CZelAttrCombo>(D::IdColour)->GetValue(), 0xFF0000u);
    // Set as default takes the current font and colour as the defaults only.
    dd.choose(D::IdColour, 0);
    dd.click(D::IdSetDefault);
    dd.click(IDOK);
  });
  int result = 0;
  // Each pass overwrites result, so the value checked below is that of the last run, closed with
  // OK. ReopenFlag is read only after DoModal returns.
  do result = d.DoModal();
  while (d.ReopenFlag());
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(result, 1);
  ZelAntPropertyInfo out{};
  d.ExchangeAntInfo(out, 0);
  EXPECT_EQ(faceOf(out.font), "DejaVu Serif");
  // Restoring takes the size along with the face: the height is the default font's, not that of
  // the font the record came with.
  EXPECT_EQ(out.font.lfHeight, in.r.defaultFont.lfHeight);
  EXPECT_EQ(out.textColor, 0x000000u);  // the first palette colour, chosen
  EXPECT_EQ(out.defaultTextColor, 0x000000u);
  EXPECT_EQ(faceOf(out.defaultFont), "DejaVu Serif");
  // The other parts went through both runs untouched.
  EXPECT_EQ(out.fillMode, kFillHalf);
  EXPECT_EQ(out.fillColor, 0x00FFFFu);
  EXPECT_EQ(out.arrowStyle, kArrowRightFilled);
}

TEST_F(AntProperty, DrawPageControlsFollowTheKindStyleAndFill) {
  using P = zelmain::CZelAntDrawPage;
  Record in(ZEL_ANT_RECT, false);
  in.r.fillColor = 0x0000FF;  // red
  in.r.fillMode = kFillHalf;
  CZelAntPropertyDlg d;
  d.ExchangeAntInfo(in.r, 1);
  script::Script s;
  s.dialog("Annotation Properties : Rectangle", [&](script::DialogDriver& dd) {
    // The draw page is a window of its own inside the dialog, so its combo is looked up through
    // the page and not through the dialog.
    auto* fill = d.DrawPage().Window()->GetDlgItem<zelmain::CZelAttrCombo>(P::IdFill);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetValue(), 0x0000FFu);
    EXPECT_EQ(dd.checked(P::IdHalfTone), BST_CHECKED);
    EXPECT_TRUE(dd.enabled(P::IdWeight));
    EXPECT_FALSE(dd.enabled(P::IdArrow));  // rectangles have no arrows
    // Typing: 0 shows 1, and the edit takes two digits at most.
    dd.type(P::IdWeight, "0");
    EXPECT_EQ(dd.text(P::IdWeight), "1");
    // Typing replaces what the box holds. Were it added to the 1 already there, the two-digit
    // limit would leave 11 and not 15.
    dd.type(P::IdWeight, "150");
    EXPECT_EQ(dd.text(P::IdWeight), "15");
    // A dashed line takes no weight.
    dd.choose(P::IdStyle, 2);
    EXPECT_FALSE(dd.enabled(P::IdWeight));
    EXPECT_FALSE(dd.enabled(P::IdWeightSpin));
    // No fill colour: the half-tone box goes off.
    dd.choose(P::IdFill, 0);
    // The box was checked when the page opened. Without a fill colour it is disabled, and the fill
    // mode comes back as kFillNone instead of kFillHalf.
    EXPECT_FALSE(dd.enabled(P::IdHalfTone));
    dd.click(IDOK);
  });
  ASSERT_EQ(d.DoModal(), 1);
  ZelAntPropertyInfo out{};
  d.ExchangeAntInfo(out, 0);
  EXPECT_EQ(out.lineStyle, kLineDash);
  // The 15 typed earlier is dropped, because a line that is not solid is stored with weight 1.
  EXPECT_EQ(out.lineWeight, 1);
  EXPECT_EQ(out.fillMode, kFillNone);
  EXPECT_EQ(out.fillColor, 0x0000FFu);  // kept for a later fill

  // The up-down arrows step the weight of a solid line.
  Record line(ZEL_ANT_LINE, true);
  CZelAntPropertyDlg l;
  l.ExchangeAntInfo(line.r, 1);
  // The same script serves further dialogs: an entry queued after the earlier run has finished is
  // used by the next DoModal.
  s.dialog("Annotation Properties : Line", [&](script::DialogDriver& dd) {
    EXPECT_TRUE(dd.enabled(P::IdArrow));
    EXPECT_FALSE(dd.enabled(P::IdFill));
    // Two steps up from the record's weight of 3 give 5.
    script::ControlDriver(dd.window(), P::IdWeightSpin).spin(2);
    EXPECT_EQ(dd.text(P::IdWeight), "5");
    dd.click(IDOK);
  });
  ASSERT_EQ(l.DoModal(), 1);
  l.ExchangeAntInfo(out, 0);
  EXPECT_EQ(out.lineWeight, 5);
  // The arrow was not touched on the page, so the record's own style must survive the OK.
  EXPECT_EQ(out.arrowStyle, kArrowRightFilled);

  // A stamp item uses none of the page's controls.
  Record stamp(ZEL_ANT_STAMP, false);
  stamp.r.hasStamp = 1;
  CZelAntPropertyDlg st;
  st.ExchangeAntInfo(stamp.r, 1);
  s.dialog("Annotation Properties : Stamp", [&](script::DialogDriver& dd) {
    for (int id : {P::IdStyle, P::IdWeight, P::IdWeightSpin, P::IdLineColor, P::IdFill, P::IdHalfTone, P::IdArrow})
      EXPECT_FALSE(dd.enabled(id)) << id;
    dd.click(IDCANCEL);
  });
  st.DoModal();
}

TEST_F(AntProperty, UnknownKindsOpenWithNothingToEdit) {
  for (int kind : {0, 14, -3}) {
    Record in(kind, true);
    // 0x7F is non-zero but not 1, so the check at the end shows that a flag is handed back as it
    // came and not reduced to 1.
    in.r.hasDraw = in.r.hasText = in.r.hasLink = 0x7F;
    CZelAntPropertyDlg d;
    d.ExchangeAntInfo(in.r, 1);
    script::Script s;
    // An unknown kind has no name, so nothing follows the colon in the caption.
    s.dialog("Annotation Properties : ", [&](script::DialogDriver& dd) {
      // The text controls stay hidden even though hasText is set: the kind rules outweigh the
      // flags.
      EXPECT_FALSE(dd.visible(D::IdFace));
      script::ControlDriver(dd.window(), D::IdTabs).clickItem(1);
      EXPECT_EQ(currentTab(dd), 0);
      dd.click(IDOK);
    });
    EXPECT_EQ(d.DoModal(), 1);
    ZelAntPropertyInfo out{};
    d.ExchangeAntInfo(out, 0);
    EXPECT_EQ(out.kind, kind);
    EXPECT_EQ(out.hasLink, 0x7F);
  }
}

TEST_F(AntProperty, OkWithAStampPartAndNoStampStaysOpen) {
  Record in(ZEL_ANT_STAMP, true);
  // The part is marked present while the stamp pointers are still null, which is the state OK has
  // to refuse.
  in.r.hasStamp = 1;
  CZelAntPropertyDlg d;
  d.ExchangeAntInfo(in.r, 1);
  script::Script s;
  s.dialog("Annotation Properties : Stamp",
           [&](script::DialogDriver& dd) {
             EXPECT_EQ(currentTab(dd), 2);
             dd.click(IDOK);
             // Reached only after the message box has been answered. The dialog must still be open
             // then, and it takes the Cancel to end the run.
             EXPECT_TRUE(dd.isOpen());
             dd.click(IDCANCEL);
           })
      .messageBox(id::Ok, "Please choose a stamp");
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  const auto asked = s.asked();
  // Entries are listed in the order they opened: the dialog at 0, the message box at 1.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].caption, "Annotation Properties");
  EXPECT_EQ(asked[1].style, mb::Ok | mb::IconInformation);
}

// An annotation's font height is in points: the size box shows it as it
// stands and a chosen size is stored as it was chosen.
TEST_F(AntProperty, FontsComeBackWholeUnlessChanged) {
  Record in(ZEL_ANT_TEXT, true);
  // The height is stored negative and shown without its sign, so -13 appears as 13.
  in.r.font.lfHeight = -13;  // no size of the list
  in.r.font.lfCharSet = 128;
  in.r.textColor = 0x123456;  // no colour of the palette
  CZelAntPropertyDlg d;
  d.ExchangeAntInfo(in.r, 1);
  script::Script s;
  s.dialog("Annotation Properties : Text", [&](script::DialogDriver& dd) {
    EXPECT_EQ(dd.text(D::IdSize), "13");
    dd.click(IDOK);
  });
  ASSERT_EQ(d.DoModal(), 1);
  ZelAntPropertyInfo out{};
  d.ExchangeAntInfo(out, 0);
  // Byte for byte, so the charset, the sign of the height and each other field must survive an OK
  // that changed nothing.
  EXPECT_EQ(std::memcmp(&out.font, &in.r.font, sizeof out.font), 0);
  EXPECT_EQ(out.textColor, 0x123456u);

  // The same dialog object runs again without a new exchange in, so it starts from the values the
  // first run kept.
  s.dialog("Annotation Properties : Text", [&](script::DialogDriver& dd) {
    dd.type(D::IdSize, "24");
    // Entry 3 sets bold and italic together, read back below as weight 700 and italic 1.
    dd.choose(D::IdStyle, 3);
    dd.click(IDOK);
  });
  ASSERT_EQ(d.DoModal(), 1);
  d.ExchangeAntInfo(out, 0);
  EXPECT_EQ(out.font.lfHeight, -24);
  EXPECT_EQ(out.font.lfWeight, 700);
  EXPECT_EQ(out.font.lfItalic, 1);
  // Changing size and style must edit the existing font and not build a new one, or the charset
  // 128 would be lost.
  EXPECT_EQ(out.font.lfCharSet, 128);
  EXPECT_EQ(faceOf(out.font), "DejaVu Sans");
}

TEST_F(AntProperty, SampleTextsAreShortOneLineTexts) {
  // Up to 15 bytes are shown whole. A longer text is cut to at most 14 bytes plus three dots, and
  // never inside a UTF-8 character: after "twelve bytes" (12) the three-byte euro sign would end
  // at 15, so the cut falls before it. CR and LF each become a space, which is why the CR LF pair
  // gives two.
  const std::pair<std::string, std::string> cases[] = {
      {"", "AaBbYyZz"},
      {"fifteen bytes..", "fifteen bytes.."},
      {"twenty bytes of text", "twenty bytes o..."},
      {"two\r\nlines", "two  lines"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9xyz", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9..."},
      {"thirteen b\xC3\xA9\xC3\xA9xx", "thirteen b\xC3\xA9\xC3\xA9..."},
      {"twelve bytes\xE2\x82\xAC" "abc", "twelve bytes..."},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(CZelAntPropertyDlg::SampleText(text), shown) << text;

  // The dialog's sample shows it with the chosen alignment and colour.
  Record in(ZEL_ANT_TEXT, true);
  in.text = "first line\nsecond line";
  // The assignment may have moved the string's buffer, so the record needs the new address before
  // the exchange.
  in.r.text = in.text.c_str();
  CZelAntPropertyDlg d;
  d.ExchangeAntInfo(in.r, 1);
  script::Script s;
  s.dialog("Annotation Properties : Text", [&](script::DialogDriver& dd) {
    auto* sample = dd.dialog()->GetDlgItem<zelmain::CZelSampleStatic>(D::IdSample);
    // The line break becomes a space, and the first 14 bytes, "first line sec", are kept before
    // the dots.
    EXPECT_EQ(sample->Text(), "first line sec...");
    EXPECT_EQ(sample->Alignment(), kAlignCenterCenter);
    dd.choose(D::IdAlign, 2);
    // The sample follows the choice immediately, without waiting for OK.
    EXPECT_EQ(sample->Alignment(), kAlignRightTop);
    dd.click(IDCANCEL);
  });
  d.DoModal();
}

TEST_F(AntProperty, DateItemsReadFormatAndKeepTheirStyle) {
  Record in(ZEL_ANT_DATE, true);
  in.text = "2021/03/04";
  in.style = "YYYY/MM/DD";
  in.r.text = in.text.c_str();
  in.r.dateStyle = in.style.c_str();
  CZelAntPropertyDlg d;
  d.ExchangeAntInfo(in.r, 1);
  script::Script s;
  s.dialog("Annotation Properties : Date", [&](script::DialogDriver& dd) {
    EXPECT_TRUE(dd.enabled(D::IdDate));
    // The style decides how the digits are read: with the year first, 2021/03/04 is 4 March and
    // not 3 April.
    EXPECT_EQ(dd.dialog()->GetDlgItem<QDateTimeEdit>(D::IdDate)->date(), QDate(2021, 3, 4));
    EXPECT_EQ(dd.selection(D::IdDateStyle), 0);
    // Choosing another style rewrites the same date, so 2021/03/04 becomes 04/03/2021 in the
    // sample and, after OK, in the stored text.
    dd.choose(D::IdDateStyle, 1);
    EXPECT_EQ(dd.dialog()->GetDlgItem<zelmain::CZelSampleStatic>(D::IdSample)->Text(), "04/03/2021");
    dd.click(IDOK);
  });
  ASSERT_EQ(d.DoModal(), 1);
  ZelAntPropertyInfo out{};
  d.ExchangeAntInfo(out, 0);
  EXPECT_STREQ(out.dateStyle, "DD/MM/YYYY");
  EXPECT_STREQ(out.text, "04/03/2021");

  // A text the style cannot read: the parser's date is no date, the picker
  // shows today and OK gives today's date in the style.
  Record odd(ZEL_ANT_DATE, true);
  odd.text = "not a date";
  odd.style = "YYYY/MM/DD";
  odd.r.text = odd.text.c_str();
  odd.r.dateStyle = odd.style.c_str();
  CZelAntPropertyDlg o;
  o.ExchangeAntInfo(odd.r, 1);
  s.dialog("Annotation Properties : Date", [&](script::DialogDriver& dd) {
    EXPECT_EQ(dd.dialog()->GetDlgItem<QDateTimeEdit>(D::IdDate)->date(), QDate::currentDate());
    dd.click(IDOK);
  });
  ASSERT_EQ(o.DoModal(), 1);
  o.ExchangeAntInfo(out, 0);
  // Qt's yyyy/MM/dd is the counterpart of the record's YYYY/MM/DD style. The unreadable text is
  // replaced, not kept.
  EXPECT_EQ(std::string(out.text), QDate::currentDate().toString("yyyy/MM/dd").toStdString());

  // Text items have no date controls.
  Record text(ZEL_ANT_TEXT, true);
  CZelAntPropertyDlg t;
  t.ExchangeAntInfo(text.r, 1);
  s.dialog("Annotation Properties : Text", [&](script::DialogDriver& dd) {
    EXPECT_FALSE(dd.enabled(D::IdDate));
    EXPECT_FALSE(dd.enabled(D::IdDateStyle));
    dd.click(IDCANCEL);
  });
  t.DoModal();
}

TEST_F(AntProperty, TheLinkPageBrowsesForItsFile) {
  Record in(ZEL_ANT_ACTIVE, true);
  // With linkTab set, the dialog opens on the link tab, index 3.
  in.r.linkTab = 1;
  in.r.hasLink = 1;
  CZelAntPropertyDlg d;
  d.ExchangeAntInfo(in.r, 1);
  const std::string chosen = rootPath("chosen.pdf");
  script::Script s;
  s.dialog("Annotation Properties : Link",
           [&](script::DialogDriver& dd) {
             EXPECT_EQ(currentTab(dd), 3);
             EXPECT_EQ(dd.text(zelmain::CZelAntLinkPage::IdPath), "/tmp/target.txt");
             // The two queued file answers are used in order: the empty one stands for Cancel, the
             // second returns the chosen path.
             dd.click(zelmain::CZelAntLinkPage::IdBrowse);  // cancelled: unchanged
             EXPECT_EQ(dd.text(zelmain::CZelAntLinkPage::IdPath), "/tmp/target.txt");
             dd.click(zelmain::CZelAntLinkPage::IdBrowse);
             EXPECT_EQ(dd.text(zelmain::CZelAntLinkPage::IdPath), chosen);
             dd.click(IDOK);
           })
      .openFile(std::nullopt)
      .openFile(chosen);
  ASSERT_EQ(d.DoModal(), 1);
  ZelAntPropertyInfo out{};
  d.ExchangeAntInfo(out, 0);
  EXPECT_EQ(std::string(out.linkTarget), chosen);
  const auto asked = s.asked();
  ASSERT_EQ(asked.size(), 3u);
  // Entry 0 is the dialog itself, so entry 1 is the first file dialog. It must start from the path
  // already in the edit box.
  EXPECT_EQ(asked[1].fileName, "/tmp/target.txt");
}

}  // namespace ant_property_test
