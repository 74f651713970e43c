// The radio, spin and display-only item kinds on settings pages built from
// a small PREFS.CFG in a shown dialog at both screen scales: each case is a
// page of the kind's lines (and a STATIC "After" below them) over the
// device's value, worked with real clicks, keys and arrows, then left; the
// value the page's store step writes, the windows' states and their golden
// rectangles are compared.
#include <plat/ui/message_box.h>
#include <plat/ui/script_controls.h>
#include <prefs/item_controls.h>
#include <prefs/item_kinds.h>

#include <QLineEdit>

#include <optional>

#include "page_fixture.h"

namespace sc = plat::ui::script;
using prefs::ItemRect;
using prefs_test::PageFixture;

namespace {

// What the user does on the page.
struct Step {
  enum Kind { Click, Type, Spin, Reset } kind;
  int id = 0;  // the control (Reset: the item's index on the page)
  std::string text;
  int steps = 0;
};
Step click(int id) { return {Step::Click, id, {}, 0}; }
Step type(int id, std::string text) { return {Step::Type, id, std::move(text), 0}; }
Step spin(int id, int steps) { return {Step::Spin, id, {}, steps}; }
// The item's SetValue with another value, as the page's sum variables do.
Step reset(std::string value) { return {Step::Reset, 0, std::move(value), 0}; }

struct ItemGolden {
  int id;
  ItemRect at80, at100;
};

struct Case {
  const char* name;
  std::vector<std::string> lines;   // the page's CONTROL lines, "After" follows
  std::vector<std::string> device;  // the device's lines of object FAX
  std::vector<Step> steps;
  const char* key;                    // the setting whose stored value is checked
  std::optional<std::string> stored;  // after the page was left; nullopt: not in the store
  std::vector<ItemGolden> rects = {};
  std::vector<int> checked = {};   // buttons checked when the steps are done
  std::vector<int> locked = {};   // controls that take no input then: disabled, or read-only edits
  std::vector<int> hidden = {};    // controls hidden then
  std::vector<std::string> boxes = {};  // message boxes leaving shows, answered OK
  int focus = 0;                  // the control with the focus when leaving failed
  int areaRight[2] = {600, 600};  // the page's right edge at S 80 and S 100
};

class ChoiceItems : public PageFixture {
 protected:
  void run(const Case& c) {
    for (int s = 0; s < 2; ++s) {
      const int scale = s == 0 ? 80 : 100;
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      // Definitions add up: each case reads a job of its own.
      const std::string job = "Job" + std::to_string(++jobs);
      std::vector<std::string> cfg = {
          "[Check]", "NEED=\"Enter a value.\"", "DIGIT=\"Enter digits only.\"",
          "[Default]", "FAX", "\tDEF=2",
          "[ItemConfigurationPriority]", "FAX", "\tLIST", "\tMUL",
          "[ItemConfiguration]", job + " {", "\tPage {", "\t\tCONTROL"};
      for (const std::string& l : c.lines) cfg.push_back("\t\t" + l);
      cfg.insert(cfg.end(), {"\t\tSTATIC,\"After\"", "\t}", "}"});
      define(cfg);
      store.Clear();
      store.StoreDeviceText("FAX", c.device);
      open(scale);
      area.right = c.areaRight[s];
      ASSERT_EQ(page->Create(dialog.get(), area, job, "FAX"), 1);
      for (const Step& step : c.steps) {
        switch (step.kind) {
          case Step::Click: driver.click(step.id); break;
          case Step::Type: driver.type(step.id, step.text); break;
          case Step::Spin: sc::ControlDriver(dialog.get(), step.id).spin(step.steps); break;
          case Step::Reset: page->Item(0).SetValue(step.text); break;
        }
      }
      for (const ItemGolden& g : c.rects) EXPECT_EQ(rect(g.id), s == 0 ? g.at80 : g.at100) << g.id;
      for (int id : c.checked) EXPECT_EQ(driver.checked(id), plat::ui::BST_CHECKED) << id;
      for (int id : c.locked) {
        const auto* edit = qobject_cast<const QLineEdit*>(control(id));
        EXPECT_TRUE(!driver.enabled(id) || (edit && edit->isReadOnly())) << id;
      }
      for (int id : c.hidden) EXPECT_FALSE(driver.visible(id)) << id;
      sc::Script script;
      for (const std::string& box : c.boxes) script.messageBox(plat::ui::id::Ok, box);
      const std::vector<std::string> before = deviceLines();
      EXPECT_EQ(page->CheckAndStore(), c.focus ? 0 : 1);
      EXPECT_EQ(script.unanswered(), 0u);
      if (c.focus) {
        EXPECT_EQ(driver.focus(), c.focus);
        EXPECT_EQ(static_cast<QLineEdit*>(control(c.focus))->selectedText(),
                  static_cast<QLineEdit*>(control(c.focus))->text());
        EXPECT_EQ(deviceLines(), before) << "nothing stored";
      }
      std::string v;
      const bool present = store.GetValue("FAX", c.key, &v);
      EXPECT_EQ(present ? std::optional<std::string>(v) : std::nullopt, c.stored);
      page->Clear();
    }
  }
  int jobs = 0;
  std::vector<std::string> deviceLines() const {
    std::vector<std::string> lines;
    store.BuildDeviceText("FAX", lines);
    return lines;
  }
};

// Five buttons Aa .. Ee of setting R.
const std::string kFive = R"(FAX,R,RADIO,"Mode","",TRUE,5,"Aa=1","Bb=2","Cc=3","Dd=4","Ee=5")";

TEST_F(ChoiceItems, RadioButtons) {
  const Case cases[] = {
      // 38 (45) wide buttons in columns from 61 (76); the fifth (fifth)
      // button wraps under the first, 8 below, and "After" moves by 14 + 8.
      {"wrap", {kFive}, {"R=3"}, {click(2505)}, "R", "5",
       {{2501, {61, 25, 99, 39}, {76, 32, 124, 50}},
        {2504, {199, 25, 237, 39}, {244, 32, 292, 50}},
        {2505, {61, 47, 99, 61}, {76, 58, 124, 76}},
        {2507, {25, 67, 60, 81}, {32, 84, 77, 102}}},
       {2505}, {}, {}, {}, 0, {260, 330}},
      // The buttons fit, the unit text does not: a row of its own.
      {"unit row", {R"(FAX,R,RADIO,"Mode","sec",TRUE,3,"Aa=1","Bb=2","Cc=3")"}, {"R=2"}, {}, "R", "2",
       {{2503, {153, 25, 191, 39}, {188, 32, 236, 50}},
        {2504, {61, 47, 82, 61}, {76, 58, 103, 76}},
        {2505, {25, 67, 60, 81}, {32, 84, 77, 102}}},
       {2502}, {}, {}, {}, 0, {220, 260}},
      // No choices: a caption and a unit text, nothing moved, the value kept.
      {"no choices", {R"(FAX,R,RADIO,"Mode","u",TRUE,0)"}, {"R=7"}, {}, "R", "7",
       {{2500, {25, 25, 53, 39}, {32, 32, 68, 50}},
        {2501, {61, 25, 68, 39}, {76, 32, 85, 50}},
        {2502, {25, 45, 60, 59}, {32, 58, 77, 76}}}},
      // A device value that is no choice: nothing checked, kept until a click.
      {"unlisted", {kFive}, {"R=9"}, {}, "R", "9", {}, {}},
      {"unlisted then clicked", {kFive}, {"R=9"}, {click(2502)}, "R", "2", {}, {2502}},
      // No value: the [Default] choice, else the first.
      {"default", {R"(FAX,DEF,RADIO,"Mode","",TRUE,2,"A=1","B=2")"}, {"DEF="}, {}, "DEF", "2", {}, {2502}},
      {"first", {kFive}, {"R="}, {}, "R", "1", {}, {2501}},
      // Not "TRUE": shown, disabled, never stored.
      {"disabled", {R"(FAX,R,RADIO,"Mode","",FALSE,2,"A=1","B=2")"}, {"R=2"}, {click(2501)}, "R", "2", {},
       {2502}, {2501, 2502}},
  };
  for (const Case& c : cases) run(c);
}

// Two rows of group "From" (A=1, B=3, C=5) over group "To" (X=2, Y=4).
const std::string kPairs = R"(FAX,PAIRS,RADIO2,"From","",TRUE,3,"A=1","B=3","C=5","To","",TRUE,2,"X=2","Y=4")";

TEST_F(ChoiceItems, RadioRows) {
  const Case cases[] = {
      // Row 2 starts 8 pixels more below row 1 than its groups are apart.
      {"rows", {kPairs}, {"PAIRS=1:2,3:4"}, {click(2512)}, "PAIRS", "1:2,5:4",
       {{2500, {25, 25, 53, 39}, {32, 32, 68, 50}},
        {2505, {25, 45, 39, 59}, {32, 58, 50, 76}},
        {2509, {25, 73, 53, 87}, {32, 92, 68, 110}},
        {2518, {25, 111, 60, 125}, {32, 144, 77, 162}}},
       {2501, 2506, 2512, 2516}},
      // Not in the store: no rows, and the item ends 8 above where it began.
      {"absent", {R"(FAX,LIST,RADIO2,"From","",TRUE,1,"A=1","To","",TRUE,1,"X=2")"}, {}, {}, "LIST", std::nullopt,
       {{2500, {25, 23, 60, 37}, {32, 32, 77, 50}}}},
      // Missing tokens: nothing made, the next item in its place.
      {"cut", {R"(FAX,PAIRS,RADIO2,"From","",TRUE,3,"A=1")"}, {"PAIRS=1:2"}, {}, "PAIRS", "1:2",
       {{2500, {25, 25, 60, 39}, {32, 32, 77, 50}}}},
      // Fewer elements than rows: the rest show their first choices; an
      // element without a colon is group 2's alone, kept as no choice.
      {"short value", {kPairs}, {"PAIRS=1:2,3:4"}, {reset("7")}, "PAIRS", "1:7,1:2", {}, {2501, 2510, 2515}},
      // Group 1 wraps its third button: every later group and item moves down.
      {"wrap", {kPairs}, {"PAIRS=1:2,3:4"}, {}, "PAIRS", "1:2,3:4",
       {{2503, {61, 47, 92, 61}, {76, 58, 115, 76}},
        {2505, {25, 67, 39, 81}, {32, 84, 50, 102}},
        {2509, {25, 95, 53, 109}, {32, 118, 68, 136}},
        {2518, {25, 155, 60, 169}, {32, 196, 77, 214}}},
       {}, {}, {}, {}, 0, {170, 200}},
      {"three", {R"(FAX,T,RADIO3,"A","",TRUE,1,"a=1","B","",TRUE,2,"b=2","c=4","C","",FALSE,1,"c=3")"},
       {"T=1:2:3"}, {click(2505)}, "T", "1:2:3", {}, {2505}},
      {"three enabled", {R"(FAX,T,RADIO3,"A","",TRUE,1,"a=1","B","",TRUE,2,"b=2","c=4","C","",TRUE,1,"c=3")"},
       {"T=1:2:3"}, {click(2505)}, "T", "1:4:3", {}, {2505}},
  };
  for (const Case& c : cases) run(c);
}

// A choice Off=0 / On=1 over edits "Lease" (digits) and "Server", the
// edits only for On.
const std::string kLease =
    R"(FAX,DHCP,RADIO_EDIT2,"Mode","",TRUE,2,"Off=0","On=1","Lease","h",TRUE,4,NUMBER,0,0,"Server","",TRUE,8,0,0,1,DIGIT,1,1)";

TEST_F(ChoiceItems, RadioWithTwoEdits) {
  const Case cases[] = {
      {"effective", {kLease}, {"DHCP=1,10,20"}, {type(2505, "12")}, "DHCP", "1,12,20",
       {{2500, {25, 25, 53, 39}, {32, 32, 68, 50}},
        {2501, {75, 25, 120, 39}, {94, 32, 151, 50}},
        {2504, {25, 49, 60, 63}, {32, 62, 77, 80}},
        {2505, {75, 45, 118, 66}, {94, 58, 147, 84}},
        {2508, {75, 72, 139, 93}, {94, 92, 174, 118}},
        {2510, {25, 97, 60, 111}, {32, 126, 77, 144}}},
       {2502}},
      // A click on Off disables the edits at once, and the value is "0" alone.
      {"off", {kLease}, {"DHCP=1,10,20"}, {click(2501)}, "DHCP", "0", {}, {2501},
       {2504, 2505, 2506, 2507, 2508, 2509}},
      // On with edit 1 empty: NEED fails there, edit 2 is not checked.
      {"need", {kLease}, {"DHCP=0"}, {click(2502), type(2508, "x")}, "DHCP", "0", {}, {2502}, {}, {},
       {"Enter a value."}, 2505},
      // Without effective choices the edits stay disabled.
      {"never", {kLease.substr(0, kLease.size() - 4)}, {"DHCP=1,10,20"}, {}, "DHCP", "1", {}, {2502}, {2505, 2508}},
      {"cut", {R"(FAX,DHCP,RADIO_EDIT2,"Mode","",TRUE,2,"Off=0","On=1","Lease","h",TRUE,4)"}, {"DHCP=1"}, {}, "DHCP",
       "1", {{2500, {25, 25, 60, 39}, {32, 32, 77, 50}}}},
  };
  for (const Case& c : cases) run(c);
}

// A choice None / Count / Name over a SPIN (sub-item 1), a block of an
// unknown type (skipped) and an EDIT (sub-item 2); the entry 3=5 names none.
const std::string kMulti =
    R"(FAX,MUL,RADIO_MULTI,"Kind","",TRUE,3,"None=0","Count=1","Name=2",3,)"
    R"(SPIN,"Pages","",TRUE,3,1,99,1,0,BOGUS,"x","",TRUE,EDIT,"Name","",TRUE,8,0,0,0,3,1=1,2=2,3=5)";

TEST_F(ChoiceItems, RadioWithSubItems) {
  std::string needName = kMulti;
  needName.replace(needName.find("8,0,0,0"), 7, "8,0,0,1,NEED");
  const Case cases[] = {
      {"edit shown", {kMulti}, {"MUL=2,abc"}, {type(2510, "xyz")}, "MUL", "2,xyz",
       {{2505, {25, 49, 60, 63}, {32, 62, 77, 80}},
        {2509, {25, 49, 53, 63}, {32, 62, 68, 80}},
        {2512, {25, 70, 60, 84}, {32, 92, 77, 110}}},
       {2503}, {}, {2505, 2506, 2507, 2508}},
      {"spin shown", {kMulti}, {"MUL=1,5"}, {spin(2507, 2)}, "MUL", "1,7", {}, {2502}, {}, {2509, 2510, 2511}},
      // A click shows the mapped sub-item at once; unmapped choices show none.
      {"none then count", {kMulti}, {"MUL=0"}, {click(2502)}, "MUL", "1,1", {}, {2502}, {}, {2509, 2510}},
      {"none", {kMulti}, {"MUL=0"}, {}, "MUL", "0", {}, {2501}, {}, {2506, 2510}},
      // One part: the mapped sub-items get empty texts.
      {"one part", {kMulti}, {"MUL=2"}, {}, "MUL", "2,", {}, {2503}},
      // Only the shown sub-item is checked.
      {"checked", {needName}, {"MUL=2"}, {}, "MUL", "2", {}, {2503}, {}, {}, {"Enter a value."}, 2510},
      {"not checked", {needName}, {"MUL=1,5"}, {}, "MUL", "1,5", {}, {2502}},
      // Not "TRUE": the buttons disabled, nothing stored.
      {"disabled", {R"(FAX,MUL,RADIO_MULTI,"Kind","",FALSE,2,"None=0","Name=1",1,EDIT,"Name","",TRUE,8,0,0,0,1,1=1)"},
       {"MUL=1,abc"}, {click(2501), type(2505, "xyz")}, "MUL", "1,abc", {}, {2502}, {2501, 2502}},
      {"cut", {R"(FAX,MUL,RADIO_MULTI,"Kind","",TRUE,1,"A=1",2,EDIT,"Name")"}, {"MUL=1"}, {}, "MUL", "1",
       {{2500, {25, 25, 60, 39}, {32, 32, 77, 50}}}},
  };
  for (const Case& c : cases) run(c);
}

const std::string kHalves = R"(FAX,PAGES,SPIN,"Pages","sheets",TRUE,3,0,10,0.5,0)";

TEST_F(ChoiceItems, SpinFields) {
  const Case cases[] = {
      // 3 characters of 7 (9) pixels and the edges; the arrows 16 wide after it.
      {"snapped", {kHalves}, {"PAGES=3.7"}, {}, "PAGES", "3.5",
       {{2500, {25, 29, 60, 43}, {32, 36, 77, 54}},
        {2501, {68, 25, 97, 46}, {85, 32, 120, 58}},
        {2502, {98, 25, 114, 46}, {121, 32, 137, 58}},
        {2503, {122, 29, 164, 43}, {145, 36, 199, 54}},
        {2504, {25, 52, 60, 66}, {32, 66, 77, 84}}}},
      // A device value above the maximum shows, and is stored, as the minimum.
      {"above", {kHalves}, {"PAGES=12"}, {}, "PAGES", "0.0"},
      {"arrows", {kHalves}, {"PAGES=2"}, {spin(2502, 3)}, "PAGES", "3.5"},
      {"out of range", {kHalves}, {"PAGES=2"}, {type(2501, "11")}, "PAGES", "2", {}, {}, {}, {},
       {"It is range from 0.0 to 10.0."}, 2501},
      {"need", {R"(FAX,PAGES,SPIN,"Pages","",TRUE,3,1,99,1,1,NEED)"}, {"PAGES=2"}, {type(2501, "")}, "PAGES", "2", {},
       {}, {}, {}, {"Enter a value."}, 2501},
      {"whole", {R"(FAX,PAGES,SPIN,"Pages","",TRUE,3,0,100,1,0)"}, {"PAGES=42"}, {spin(2502, -1)}, "PAGES", "41"},
      // Not "TRUE": read-only, arrows disabled, never checked or stored.
      {"disabled", {R"(FAX,PAGES,SPIN,"Pages","",FALSE,3,0,10,0.5,0)"}, {"PAGES=12"}, {}, "PAGES", "12", {}, {},
       {2501, 2502}},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(ChoiceItems, DisplayOnlyTexts) {
  const Case cases[] = {
      {"empty static", {R"(STATIC,"")"}, {}, {}, "X", std::nullopt,
       {{2500, {25, 25, 25, 39}, {32, 32, 32, 50}}, {2501, {25, 45, 60, 59}, {32, 58, 77, 76}}}},
      {"absent", {R"(FAX,LIST,STATICX,2,"A","u","B","v")"}, {}, {}, "LIST", std::nullopt,
       {{2500, {25, 23, 60, 37}, {32, 32, 77, 50}}}},
      // Two rows of three parts, as wide as the longer of their two parts;
      // a double-byte character takes two columns.  Never written back.
      {"rows", {R"(FAX,LIST,STATICX,2,"A","u","Bb","v")"}, {"LIST=ab/ＡＢ/x"}, {}, "LIST", "ab/ＡＢ/x",
       {{2500, {25, 29, 32, 43}, {32, 36, 41, 54}},
        {2501, {47, 25, 83, 46}, {58, 32, 102, 58}},
        {2504, {47, 52, 83, 73}, {58, 66, 102, 92}},
        {2505, {91, 56, 98, 70}, {110, 70, 119, 88}},
        {2506, {25, 77, 60, 91}, {32, 100, 77, 118}}},
       {}, {2501, 2504}},
      // Fewer captions than rows: the rows made stay.
      {"cut", {R"(FAX,LIST,STATICX,3,"A","u")"}, {"LIST=1/2/3"}, {}, "LIST", "1/2/3",
       {{2503, {25, 50, 60, 64}, {32, 66, 77, 84}}}},
  };
  for (const Case& c : cases) run(c);
}

}  // namespace
