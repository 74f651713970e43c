// Setting items built from CONTROL lines on a shown dialog, at both screen
// scales, and worked with real input.
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>
#include <prefs/item_controls.h>
#include <prefs/item_kinds.h>

#include <QComboBox>
#include <QLineEdit>

#include "page_fixture.h"

namespace sc = plat::ui::script;
using prefs::CMfpItemSlot;
using prefs::ItemRect;
using prefs_test::PageFixture;

namespace {

// Keeps the slots of a test on one shown dialog. Tests reach the windows by id, counted from the
// slot's base: for an edit or a list, 0 is the label, 1 the input and 2 the right text.
class Items : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // An empty value for MODE falls back to this 1. PAIRS has a default to show that list rows do
    // not come from it.
    define({"[Default]", "FAX", "\tMODE=1", "\tPAIRS=0:0"});
  }
  // A slot made from `line` at (x, y) with ids from `base`, the next free
  // ten: 100, 110, 120, ...
  CMfpItemSlot& make(const std::string& line, int x = 20, int y = 30) {
    // Added before Create because the size gives the ids. The pointers keep each slot at its
    // address while the vector grows, so references returned earlier stay valid until made is
    // cleared.
    made.push_back(std::make_unique<CMfpItemSlot>(*context));
    base = 100 + 10 * static_cast<int>(made.size() - 1);
    created = made.back()->Create(line, dialog.get(), base, x, y);
    made.back()->Show(true);
    return *made.back();
  }
  void TearDown() override {
    // The slots go first, while the context and dialog they were built on still exist.
    made.clear();
    PageFixture::TearDown();
  }
  // The text is returned whether or not it is to be written back; `written` receives that second
  // answer. A disabled list, for example, gives "a" and false.
  std::string valueOf(const CMfpItemSlot& s, bool* written = nullptr) const {
    std::string v;
    const bool w = s.GetValue(v);
    if (written) *written = w;
    return v;
  }
  std::vector<std::unique_ptr<CMfpItemSlot>> made;
  // The answer of the latest Create, -1 before the first.
  int created = -1;
  // First id of the latest slot, not of the one a test may still hold by reference.
  int base = 100;
};

TEST_F(Items, TheFactoryComparesTheRawTypeFieldAndParsesTheLine) {
  open(80);
  struct Case {
    const char* line;
    int created;
    const char* type;  // "" for an empty slot
    // Label, input and right text make 3. RADIO has one window for each button, so two buttons
    // make 2 + 2 = 4.
    int windows;  // the ids the item takes; -1 for an empty slot
  };
  // An answer of 1 does not mean that windows were made: "FAX,MODE,EDIT" answers 1 with an empty
  // type and no next id. Callers have to look at the type.
  const Case cases[] = {
      {"STATIC", 0, "", -1},
      {"FAX,MODE", 0, "", -1},
      {"FAX,MODE,EDIT", 1, "", -1},                   // no third comma: no type
      {"FAX,MODE, COMBOBOX ,\"L\",\"\",TRUE,0", 1, "", -1},  // blanks around the raw type
      {"FAX,MODE,DIAL_PAD,\"L\"", 1, "", -1},
      {"STATIC,\"Hello\"", 1, "STATIC", 1},
      {"GROUPBOX,\"Frame\",2", 1, "GROUPBOX", 1},
      {"FAX,MODE,EDIT,\"L\",\"\",TRUE,4,0,0,0", 1, "EDIT", 3},
      {"FAX,MODE,COMBOBOX,\"L\",\"\",TRUE,1,\"a=1\"", 1, "COMBOBOX", 3},
      {"FAX,MODE,RADIO,\"L\",\"\",TRUE,2,\"On=1\",\"Off=0\"", 1, "RADIO", 4},
  };
  for (const Case& c : cases) {
    CMfpItemSlot& s = make(c.line);
    EXPECT_EQ(created, c.created) << c.line;
    EXPECT_EQ(s.GetControlType(), c.type) << c.line;
    // The STATIC line is the sixth slot, so its base is 150 and its next id 151.
    EXPECT_EQ(s.GetNextId(), c.windows < 0 ? -1 : base + c.windows) << c.line;
  }
  // The parse: "TRUE" exactly, entries split at their first "=", quotes and
  // escapes taken off.
  CMfpItemSlot& list = make(R"(FAX,MODE,COMBOBOX,"Mode",unit,True,3," Auto = 0 ","Manual","A\,B=x=y")");
  const prefs::CMfpItem& item = *list.Item();
  EXPECT_FALSE(item.EnableFlag);
  EXPECT_EQ(item.RightText, "unit");
  // "Manual" has no "=", so it is a value with an empty text. Both lists get an entry each time
  // and can be read by the same index.
  EXPECT_EQ(item.ItemTexts, (std::vector<std::string>{"Auto", "", "A,B"}));
  EXPECT_EQ(item.ItemValues, (std::vector<std::string>{"0", "Manual", "x=y"}));
  std::string group, variable;
  EXPECT_TRUE(list.GetKey(group, variable));
  EXPECT_EQ(group + "." + variable, "FAX.MODE");
  EXPECT_FALSE(made[5]->GetKey(group, variable)) << "STATIC has no key";
  // Filled with other numbers first, to show that an empty slot does overwrite the rectangle.
  ItemRect r{1, 2, 3, 4};
  made[0]->GetBoundingRect(r);
  EXPECT_EQ(r, prefs::kEmptyUnion) << "an empty slot";
}

// Rectangles of the label, the input and the right text of one item made at
// (20, 30), and the y at which the next item starts.
struct Geometry {
  int scale;
  const char* line;
  // A GROUPBOX has just the first of these; the others stay zero and are not compared.
  ItemRect label, input, right;
  int nextY;
};

// At scale 80 "Name" is 4 × 7 = 28 wide and the input starts 8 further on, at 56. The NUMBER edit
// of four is 5 × 7 + 8 = 43 wide; the box for forty stops at 32 × 7 + 8 = 232. An empty right text
// keeps its window with no width. The next item starts one gap below the input: 51 + 6 = 57.
TEST_F(Items, SimpleItemsFollowTheFontAndTheScale) {
  const Geometry cases[] = {
      // H 12, characters 7 wide and 14 high, gap 6.
      {80, "GROUPBOX,\"Station\",2", {20, 30, 85, 46}, {}, {}, 52},
      {80, "FAX,A,EDIT,\"Name\",\"s\",TRUE,4,NUMBER,0,0", {20, 34, 48, 48}, {56, 30, 99, 51}, {107, 34, 114, 48}, 57},
      {80, "FAX,A,EDIT,\"Name\",\"\",TRUE,40,0,0,0", {20, 34, 48, 48}, {56, 30, 288, 51}, {296, 34, 296, 48}, 57},
      {80, "FAX,A,COMBOBOX,\"Mode\",\"\",TRUE,2,\"Automatic1=0\",\"x=1\"", {20, 34, 48, 48}, {56, 30, 152, 51},
       {160, 34, 160, 48}, 57},
      // H 15, characters 9 wide and 18 high, gap 8.
      {100, "GROUPBOX,\"Station\",2", {20, 30, 99, 46}, {}, {}, 54},
      {100, "FAX,A,EDIT,\"Name\",\"s\",TRUE,4,NUMBER,0,0", {20, 34, 56, 52}, {64, 30, 117, 56}, {125, 34, 134, 52}, 64},
      {100, "FAX,A,EDIT,\"Name\",\"\",TRUE,40,0,0,0", {20, 34, 56, 52}, {64, 30, 360, 56}, {368, 34, 368, 52}, 64},
      {100, "FAX,A,COMBOBOX,\"Mode\",\"\",TRUE,2,\"Automatic1=0\",\"x=1\"", {20, 34, 56, 52}, {64, 30, 182, 56},
       {190, 34, 190, 52}, 64},
  };
  for (const Geometry& g : cases) {
    // Clears the slots before open replaces their dialog, and lets the ids start at 100 again,
    // which the fixed ids below rely on.
    made.clear();
    open(g.scale);
    CMfpItemSlot& s = make(g.line);
    SCOPED_TRACE(std::to_string(g.scale) + " " + g.line);
    const bool frame = s.GetControlType() == "GROUPBOX";
    EXPECT_EQ(rect(100), g.label);
    if (!frame) {
      EXPECT_EQ(rect(101), g.input);
      EXPECT_EQ(rect(102), g.right);
    }
    int x = 0, y = 0;
    s.GetNextPosition(x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, g.nextY);
  }
}

TEST_F(Items, EditsTakeTheirCharactersAndShowTheirValues) {
  open(80);
  // The store has a PIN, but the item does not fetch it: SetValue("") below leaves the box empty.
  // What is shown is the value passed in or a default.
  store.StoreDeviceText("FAX", {"PIN=1234"});
  CMfpItemSlot& wide = make("FAX,A,EDIT,\"Name\",\"\",TRUE,40,0,0,0");
  CMfpItemSlot& number = make("FAX,B,EDIT,\"Count\",\"\",TRUE,4,NUMBER,0,0", 20, 60);
  CMfpItemSlot& secret = make("FAX,PIN,EDIT,\"PIN\",\"\",TRUE,8,0,PASSWORD,0", 20, 90);
  const std::string forty(40, 'x');
  // The counter runs on through the whole process, so only differences mean something.
  uint32_t beeps = plat::ui::beepCount();
  driver.type(101, forty + "yz");
  EXPECT_EQ(valueOf(wide), forty) << "40 characters typed, though the box shows 32";
  EXPECT_EQ(plat::ui::beepCount() - beeps, 2u) << "each key past the limit beeps";
  beeps = plat::ui::beepCount();
  driver.type(111, "12a345");
  EXPECT_EQ(valueOf(number), "1234") << "digits only, at most four";
  EXPECT_EQ(plat::ui::beepCount() - beeps, 2u) << "the letter and the digit past the limit beep";
  number.SetValue("123456");
  EXPECT_EQ(valueOf(number), "123456") << "the limit is for typing: a longer stored value is shown whole";
  secret.SetValue("");
  EXPECT_EQ(valueOf(secret), "") << "no default";
  driver.type(121, "s3cr");
  // Masked on the screen only; GetValue returns the plain characters.
  EXPECT_EQ(static_cast<QLineEdit*>(control(121))->echoMode(), QLineEdit::Password);
  bool written = false;
  EXPECT_EQ(valueOf(secret, &written), "s3cr");
  EXPECT_TRUE(written);

  // One more check for one run (no [Check] text here: refused without a box).
  auto* words = static_cast<prefs::CMfpEditItem*>(wide.Item());
  // The box holds forty x, which DIGIT refuses.
  EXPECT_FALSE(words->ValidateWith("DIGIT"));
  EXPECT_TRUE(words->Validate()) << "the extra check is gone again";
  words->Enable(false);
  // Joined with "or" inside EXPECT_FALSE, so all three windows must be disabled.
  EXPECT_FALSE(driver.enabled(100) || driver.enabled(101) || driver.enabled(102));

  // Not "TRUE": read-only, never checked, never written back.
  CMfpItemSlot& shown = make("FAX,C,EDIT,\"Fixed\",\"\",FALSE,4,0,0,1,NEED", 20, 120);
  shown.SetValue("");
  EXPECT_TRUE(static_cast<QLineEdit*>(control(131))->isReadOnly());
  EXPECT_TRUE(shown.Validate()) << "NEED is not checked";
  valueOf(shown, &written);
  EXPECT_FALSE(written);
}

TEST_F(Items, AListSelectsTheStoredChoiceAndKeepsAValueThatIsNoChoice) {
  open(80);
  CMfpItemSlot& mode = make("FAX,MODE,COMBOBOX,\"Mode\",\"\",TRUE,2,\"Auto=0\",\"Manual=1\"");
  EXPECT_EQ(driver.items(101), (std::vector<std::string>{"Auto", "Manual"}));
  mode.SetValue("0");
  EXPECT_EQ(driver.selection(101), 0);
  mode.SetValue("");  // the [Default] value 1
  EXPECT_EQ(driver.selection(101), 1);
  EXPECT_EQ(valueOf(mode), "1");
  // A value the list does not offer is kept until the user picks a choice.
  mode.SetValue("7");
  // No row is selected, and the item itself remembers the 7. Without that, merely showing the page
  // would change the device's value.
  EXPECT_EQ(driver.selection(101), -1);
  EXPECT_EQ(valueOf(mode), "7");
  driver.choose(101, "Auto");
  EXPECT_EQ(valueOf(mode), "0");

  CMfpItemSlot& off = make("FAX,OTHER,COMBOBOX,\"Other\",\"\",FALSE,2,\"A=a\",\"B=b\"", 20, 60);
  off.SetValue("");
  // A list that is not "TRUE" is disabled, where an edit is made read-only.
  EXPECT_FALSE(driver.enabled(111));
  bool written = true;
  EXPECT_EQ(valueOf(off, &written), "a") << "no value and no default: the first choice";
  EXPECT_FALSE(written);
}

TEST_F(Items, ListRowsFollowTheStoredValue) {
  open(80);
  // One line carries the definitions of both lists of a row, one after the other. Quotes and
  // escapes must survive until each part is parsed alone, or "A\,1=1" would fall apart at its
  // comma.
  const std::string pairs = R"(FAX,PAIRS,COMBOBOX2,"From","",TRUE,2,"A\,1=1","B=2","To","",TRUE,2,"C=3","D=4")";
  CMfpItemSlot& none = make(pairs);
  ItemRect r;
  none.GetBoundingRect(r);
  EXPECT_EQ(r, prefs::kEmptyUnion) << "not in the store: no rows, although there is a default";
  // Bottom lies 8 above the y where the next item could start: with no rows that is 30 − 8 = 22.
  EXPECT_EQ(none.Item()->Bottom, 22);
  EXPECT_EQ(none.GetNextId(), 100);
  bool written = true;
  EXPECT_EQ(valueOf(none, &written), "");
  EXPECT_FALSE(written);

  // Commas separate rows, colons the lists within a row. The store must be filled before the slot
  // is made, because the number of elements found there sets the number of rows.
  store.StoreDeviceText("FAX", {"PAIRS=1:4,2:3", "TRIPLES=1:2:3"});
  CMfpItemSlot& rows = make(pairs, 20, 100);
  EXPECT_EQ(static_cast<prefs::CMfpRowsItem*>(rows.Item())->Rows(), 2);
  // Two rows of two lists with three windows each take 12 ids, 110 to 121. That is more than the
  // ten between slots, so lookups by id come before the next make, which starts at 120.
  EXPECT_EQ(rows.GetNextId(), 122);
  EXPECT_EQ(driver.items(111), (std::vector<std::string>{"A,1", "B"})) << "an escaped comma survives the sub-line";
  rows.SetValue("1:4,2:3");
  EXPECT_EQ(valueOf(rows, &written), "1:4,2:3");
  EXPECT_TRUE(written);
  // Rows: one below the other, 8 pixels more between rows.
  EXPECT_EQ(rect(114).top, rect(111).bottom + 6);
  EXPECT_EQ(rect(117).top, rect(114).bottom + 6 + 8);
  // The gap of 6 below the last list less the 8 between rows gives −2.
  EXPECT_EQ(rows.Item()->Bottom, rect(120).bottom - 2);
  // Fewer elements than rows: the rows without one keep their choices.
  driver.choose(120, "D");
  // One element fills the first row with 2:3. The second row still has 2 from the earlier value
  // and the 4 just chosen, hence "2:3,2:4".
  rows.SetValue("2:3");
  EXPECT_EQ(valueOf(rows), "2:3,2:4");

  CMfpItemSlot& triples =
      make(R"(FAX,TRIPLES,COMBOBOX3,"X","",TRUE,1,"a=1","Y","",TRUE,1,"b=2","Z","",FALSE,1,"c=3")", 20, 300);
  triples.SetValue("1:2:3");
  EXPECT_EQ(valueOf(triples, &written), "1:2:3");
  // The first two lists are enabled, but the third is "FALSE" and decides for the whole item.
  EXPECT_FALSE(written) << "the answer is the last list's";
  CMfpItemSlot& early = make(R"(FAX,TRIPLES,COMBOBOX3,"X","",TRUE,1,"a=1","Y")");
  // The third list is missing, so no ids are used up.
  EXPECT_EQ(early.GetNextId(), base) << "ends early";
  EXPECT_EQ(created, 1) << "the slot still answers 1";
}

TEST_F(Items, EditBoxesPerElementAndAnEditWithButtons) {
  open(80);
  const std::string three = R"(FAX,LIST,EDITX,3,"A","",TRUE,4,0,0,0,"B","",TRUE,4,0,0,0,"C","",FALSE,4,0,0,0)";
  store.StoreDeviceText("FAX", {"LIST=a,b", "MORE=1,2,3,4,5", "DHCP=10,1"});
  CMfpItemSlot& two = make(three);
  // One box for each element in the store, at most the number in the line: "a,b" gives 2, and the
  // five elements of MORE give 3.
  EXPECT_EQ(static_cast<prefs::CMfpEditXItem*>(two.Item())->EditCount(), 2);
  two.SetValue("a,b");
  bool written = false;
  EXPECT_EQ(valueOf(two, &written), "a,b");
  // With two boxes the last one is B, which is enabled. C, the disabled one, was never made.
  EXPECT_TRUE(written);
  two.SetValue("z");
  EXPECT_EQ(valueOf(two), "z,b") << "a box without an element keeps its text";

  std::string more = three;
  // Replaces LIST, the four characters after "FAX,", so the rest of the line stays the same.
  more.replace(4, 4, "MORE");
  CMfpItemSlot& capped = make(more, 300);
  EXPECT_EQ(static_cast<prefs::CMfpEditXItem*>(capped.Item())->EditCount(), 3);
  capped.SetValue("1,2,3,4,5");
  EXPECT_EQ(valueOf(capped, &written), "1,2,3");
  EXPECT_FALSE(written) << "the last box is not enabled";

  std::string absent = three;
  absent.replace(4, 4, "GONE");
  CMfpItemSlot& none = make(absent);
  EXPECT_EQ(valueOf(none, &written), "");
  EXPECT_FALSE(written) << "without boxes nothing is written back";
  EXPECT_EQ(none.Item()->Bottom, 22);
  CMfpItemSlot& cut = make("FAX,LIST,EDITX,3,\"A\",\"\",TRUE");
  EXPECT_EQ(cut.GetNextId(), base) << "a part cut short makes nothing";

  CMfpItemSlot& edit =
      make(R"(FAX,DHCP,EDIT_RADIO,"Lease","h",TRUE,4,NUMBER,0,1,DIGIT,"Mode","",TRUE,2,"On=1","Off=0")", 20, 200);
  // Three windows for the edit, then a caption, two buttons and a unit for the radio part: 3 + 4 =
  // 7.
  EXPECT_EQ(edit.GetNextId(), base + 7);
  edit.SetValue("10,0");
  EXPECT_EQ(valueOf(edit, &written), "10,0");
  edit.SetValue("12");
  EXPECT_EQ(valueOf(edit), "12,0") << "one element sets the edit only";
  // base + 3 is the caption of the radio part, so base + 4 is its first button, "On=1".
  driver.click(base + 4);
  EXPECT_EQ(valueOf(edit), "12,1");
  EXPECT_EQ(rect(base + 3).top, rect(base + 1).bottom + 6) << "the buttons below the edit";
}

}  // namespace

namespace {

// Tests the edit and its arrows as a pair, without a slot or a page around them. The plain
// pointers suffice because the widgets are given the dialog as their parent, and Qt deletes
// children with it.
class NumberEdit : public PageFixture {
 protected:
  // A number edit (id 300) with its arrows (301) over a range.
  void make(const char* minimum, const char* maximum, const char* step, std::vector<std::string> checks = {}) {
    edit = new prefs::CSpinEdit(*context, dialog.get());
    plat::ui::setControlId(edit, 300);
    edit->setGeometry(20, 20, 80, 21);
    arrows = new prefs::CRangeSpinButton(dialog.get());
    plat::ui::setControlId(arrows, 301);
    arrows->setGeometry(101, 20, 16, 21);
    // Each has to know the other: the arrows write their value into the edit, and the edit moves
    // the arrows when typing is finished.
    edit->SetSpin(arrows);
    arrows->SetEdit(edit);
    arrows->SetRange(minimum, maximum, step);
    // The list passed in is not the final one: a check for the kind of number is added at its end,
    // FLOAT for steps of 0.5 and NUMBER for steps of 1.
    edit->SetChecks(std::move(checks));
    // Somewhere for the focus to go.
    other = new QLineEdit(dialog.get());
    other->setGeometry(20, 60, 80, 21);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, arrows, other}) w->show();
  }
  prefs::CSpinEdit* edit = nullptr;
  prefs::CRangeSpinButton* arrows = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(NumberEdit, HalfStepsScaleSnapAndShowTheRange) {
  open(80);
  sc::Script script;
  make("0", "10", "0.5");
  // The arrows count whole steps. One decimal gives the scale 10, so 0.5 becomes 5, and the upper
  // bound 10 becomes 100 / 5 = 20 positions.
  EXPECT_EQ(arrows->Scale(), 10);
  EXPECT_EQ(arrows->Step(), 5);
  EXPECT_EQ(arrows->Lower(), 0);
  EXPECT_EQ(arrows->Upper(), 20);
  EXPECT_EQ(edit->Checks(), std::vector<std::string>{"FLOAT"});
  driver.type(300, "3.7");
  // Moving the focus away is what triggers the rounding: 3.7 is 37, which holds 7 whole steps of
  // 5, so 35 and the text "3.5".
  other->setFocus();
  EXPECT_EQ(driver.text(300), "3.5") << "down to a whole number of steps on leaving";
  EXPECT_EQ(arrows->value(), 7) << "the arrows followed the typing";
  // Without a [Check] section there is a built-in text. Bounds are printed with the decimals of
  // the step, 10.0 and not 10.
  script.messageBox(plat::ui::id::Ok, "It is range from 0.0 to 10.0.");
  driver.type(300, "11");
  driver.press(plat::ui::vk::Return);
  // A refused value keeps the focus and is selected, ready to be typed over.
  EXPECT_EQ(driver.focus(), 300);
  EXPECT_EQ(edit->selectedText().toStdString(), "11");
  EXPECT_EQ(prefs::LastCheckPassed(), 0);
  // The model's range text gets its bounds put in, and is never a format.
  setting.ReadLines({"[Check]", "MIN_MAX=\"From %MIN to %MAX (100%s)\""});
  script.messageBox(plat::ui::id::Ok, "From 0.0 to 10.0 (100%s)");
  // The refused 11 is still in the box, so the same check fails again with the new text.
  EXPECT_EQ(edit->Check(), 0);
  EXPECT_EQ(script.unanswered(), 0u);

  // A stored value outside the range, above or below, shows as the lower
  // bound; the arrows stay inside.
  const struct {
    const char* stored;
    const char* shown;
    int position;
  } outside[] = {{"12", "0.0", 0}, {"10.5", "0.0", 0}, {"-3", "0.0", 0}, {"10", "10.0", 20}};
  for (const auto& c : outside) {
    // Starts each case from 4, a value inside the range, so that a call which changed nothing
    // would be noticed.
    arrows->SetPosFromText("4");
    arrows->SetPosFromText(c.stored);
    EXPECT_EQ(driver.text(300), c.shown) << c.stored;
    EXPECT_EQ(arrows->value(), c.position) << c.stored;
  }
  arrows->SetPosFromText("-3");
  // The lower arrow's step (a vertical bar's "add") lowers, the upper one raises.
  arrows->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(driver.text(300), "0.0") << "down at the minimum keeps the minimum";
  arrows->triggerAction(QAbstractSlider::SliderSingleStepSub);
  // Up from position 0 to 1, which is 1 × 5 / 10 = 0.5.
  EXPECT_EQ(driver.text(300), "0.5");
}

TEST_F(NumberEdit, WholeStepsAreNumbersAndAStepOfNothingIsOne) {
  open(100);
  sc::Script script;
  make("1", "9", "1", {"NEED"});
  EXPECT_EQ(edit->Checks(), (std::vector<std::string>{"NEED", "NUMBER"}));
  arrows->SetPosFromText("4");
  EXPECT_EQ(driver.text(300), "4");
  edit->setText("");
  setting.ReadLines({"[Check]", "NEED=\"Enter a value.\""});
  script.messageBox(plat::ui::id::Ok, "Enter a value.");
  // The text is empty, and NEED stands before NUMBER in the list. One box was queued, so just the
  // first failure is reported.
  EXPECT_EQ(edit->Check(), 0) << "NEED before the page is left";
  make("0", "5", "0");
  // A step of 0 would mean dividing by zero when positions are computed; as 1 it gives 5 / 1 = 5
  // positions.
  EXPECT_EQ(arrows->Step(), 1);
  EXPECT_EQ(arrows->Upper(), 5);
}

}  // namespace
