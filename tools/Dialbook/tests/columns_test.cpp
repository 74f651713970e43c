/*
 * Reads one definition text and checks how its item lines become columns: their shape, the table
 * item behind each cell, and the lookups that link tables with each other. A page and a column
 * number select an item line, that line names a table and an item, and the value is then fetched
 * from or stored in the data. Every test starts from the same book and adds only the entries it
 * needs.
 */
#include "dialbook_fixture.h"

using dialbook::PAGE_ABBRNO;
using dialbook::PAGE_ADDRESS;
using dialbook::PAGE_DIRECTORY;
using dialbook::PAGE_GROUP;
using dialbook::PAGE_ONETOUCH;
using dialbook::PAGE_ONETOUCH2;
using dialbook::Side;
using dialbook_test::DialbookFixture;
using Lines = std::vector<std::string>;

namespace {

// Some lines are incomplete on purpose, such as AD,TEL2 without a width and AB,NAME without a
// title, to reach the defaults. Tests rely on the order of the lines, because column numbers are
// positions in these lists.
const char* const kColumnsBook =
    "[Default]\n"
    "AB\n\tNO=\n\tNAME=\n\tTEL=\n"
    "OT\n\tKEY=\n\tKIND=1\n\tNAME=\n\tMEMBER=\n"
    "AD\n\tNAME=\n\tTEL1=\n\tTEL2=\n\tMAIL=\n"
    "GR\n\tNAME=\n\tM1=\n\tM2=\n"
    "[Check]\nNEED=\"Enter the %s.\"\nDIGIT=\"Digits only.\"\n"
    "[FigureAndType]\nAD\n\tNAME=NAME_LEN,NAME_TYPE,3\nAD\n\tMAIL=MAIL_LEN\n"
    "[SumVariable]\nGR\n\tCOUNT=M1,M2\n"
    "[AddresArrange]\nAD\n\tTEL1,TEL2\nAD\n\tMAIL\n"
    "[ItemAddress]\nAD\n"
    "AD,NAME,EDIT,Name,10,CENTER,CHAR\n"
    "AD,TEL1,EDIT,Tel,12,center,NUMBER\n"
    "AD,TEL2,NON,Tel 2\n"
    "AD,MAIL,NON,Mail,0,RIGHT\n"
    "[ItemAbbrno]\nAB\nAB,NO,NON,No.,10,RIGHT,NUMBER\nAB,NAME,NON\n"
    "[ItemDirectory]\nAD\nAD,NAME,NON,Name,11,LEFT,CHAR\n"
    "[ItemOnetouch]\nOT\nLEFT\n"
    "OT,KEY,NON,Key,4,CENTER,NUMBER\n"
    "OT,KIND,NON,Kind,8,LEFT,CHAR\n"
    "OT,NAME,EDIT,Name,10,LEFT,CHAR\n"
    "RIGHT\n"
    "OT,MEMBER,EDIT,Member,6,LEFT,NUMBER\n"
    "AB,NAME,NON,Name,10,LEFT,CHAR\n"
    "AB,TEL,NON,Tel,10,LEFT,CHAR\n"
    "RELATION\nAB,NO\n"
    "[InsertDialog]\nVariable=OT,KIND\nOnetouchButton=1\nGroupButton=2\n"
    "[NoEditOnetouchDial]\nOT,NAME\n"
    "[OnetouchGroupString]\nVariable=OT,KIND\n1=\"One-Touch\"\n2=\"Group\"\n"
    "[ItemGroup]\nGR\nLEFT \nGR,NAME,EDIT,Group,10,LEFT,CHAR\nRIGHT \nGR,MEMBER,EDIT,Member,20,RIGHT,CHAR\n"
    "RIGHT_VARIABLE \nM1\nM2\n";

class Columns : public DialbookFixture {
 protected:
  void SetUp() override {
    DialbookFixture::SetUp();
    readBook(kColumnsBook);
  }
  // Appends an entry to `table` with these items set.
  int add(const char* table, std::initializer_list<std::pair<const char*, const char*>> items, int cls = 0) {
    // Called for every entry, so adding a table that already exists must keep the entries it has.
    data.AddTable(table);
    const int e = data.InsertEntry(table, -1);
    for (const auto& [key, value] : items) EXPECT_EQ(data.SetValue(table, e, key, value, 0), 1) << key;
    data.SetEntryClass(table, e, cls);
    return e;
  }
};

TEST_F(Columns, ShapeComesFromTheItemLines) {
  EXPECT_EQ(book.GetColumnCount(PAGE_ADDRESS), 4);
  EXPECT_EQ(book.GetColumnCount(PAGE_ONETOUCH2), 0);
  EXPECT_EQ(book.GetLeftColumnCount(PAGE_ONETOUCH), 3);
  EXPECT_EQ(book.GetRightColumnCount(PAGE_ONETOUCH), 3);
  struct Case {
    int kind, index;
    Side side;
    int width, align;
  } cases[] = {
      {PAGE_ADDRESS, 0, Side::Left, 976, 3},   {PAGE_ADDRESS, 1, Side::Left, 1152, 0},
      {PAGE_ADDRESS, 2, Side::Left, 500, 0},   {PAGE_ADDRESS, 3, Side::Left, 96, 6},
      {PAGE_DIRECTORY, 0, Side::Left, 1064, 0}, {PAGE_ABBRNO, 0, Side::Left, 960, 6},
      {PAGE_ABBRNO, 1, Side::Left, 500, 0},    {PAGE_ONETOUCH, 0, Side::Left, 384, 3},
      {PAGE_GROUP, 0, Side::Right, 1920, 6},
  };
  // A column is 96 units per character, with 16 more for the first address column and 8 more for
  // the first directory column: 10 * 96 + 16 = 976 and 11 * 96 + 8 = 1064. A missing width gives
  // 500 and a width of 0 counts as one character. Alignment words are case-sensitive, so "center"
  // falls back to 0 like LEFT.
  for (const Case& c : cases) {
    EXPECT_EQ(book.GetColumnWidth(c.kind, c.index, c.side), c.width) << c.kind << "/" << c.index;
    EXPECT_EQ(book.GetColumnAlign(c.kind, c.index, c.side), c.align) << c.kind << "/" << c.index;
  }
  std::string title = "stale";
  // A missing title returns 0 and clears the old text.
  EXPECT_EQ(book.GetColumnTitle(PAGE_ABBRNO, 1, title), 0);
  EXPECT_EQ(title, "");
  EXPECT_EQ(book.GetColumnTitle(PAGE_ONETOUCH, 1, title, Side::Right), 1);
  EXPECT_EQ(title, "Name");
  Lines sorts;
  // The list has one entry per column, empty where the line names no sort type, so it can be
  // indexed by column.
  book.GetSortTypes(PAGE_ADDRESS, sorts);
  EXPECT_EQ(sorts, (Lines{"CHAR", "NUMBER", "", ""}));
  std::string table, item;
  EXPECT_EQ(book.GetColumnItem(PAGE_ONETOUCH, 2, table, item, Side::Right), 1);
  EXPECT_EQ(table + "." + item, "AB.TEL");
  // The first number picks the variable, here M2, and the second the right item line. As there is
  // only one such line, column 1 is refused below.
  EXPECT_EQ(book.GetGroupColumnItem(1, 0, table, item), 1);
  EXPECT_EQ(table + "." + item, "GR.M2");
  EXPECT_EQ(book.GetGroupColumnItem(1, 1, table, item), 0);
  EXPECT_EQ(book.FindLeftRow(PAGE_ONETOUCH, "OT", "NAME"), 2);
  EXPECT_EQ(book.FindLeftRow(PAGE_ONETOUCH, "OT", "name"), -1);
  // A column outside the list answers as a line without fields.
  EXPECT_EQ(book.GetColumnWidth(PAGE_ADDRESS, 4), 500);
  EXPECT_EQ(book.GetColumnItem(PAGE_ADDRESS, -1, table, item), 0);
}

TEST_F(Columns, CellsReadAndWriteTheirTablesItems) {
  add("AD", {{"NAME", "Ann"}}, 2);
  add("AD", {{"NAME", "Bob"}, {"TEL1", "123"}}, 1);
  add("AD", {{"NAME", "Cid"}}, 2);
  std::string v;
  EXPECT_EQ(book.GetCellValue(data, PAGE_ADDRESS, 1, 1, v), 1);
  EXPECT_EQ(v, "123");
  // Positions count only entries of the given class: Ann and Cid have class 2, so number 1 is Cid
  // although the entry's index is 2.
  EXPECT_EQ(book.GetCellValueOfClass(data, PAGE_ADDRESS, 1, 0, v, 2), 1);
  EXPECT_EQ(v, "Cid");
  EXPECT_EQ(book.SetCellValueOfClass(data, PAGE_ADDRESS, 0, 3, "b@x", 1), 1);
  data.GetValue("AD", 1, "MAIL", v);
  EXPECT_EQ(v, "b@x");
  EXPECT_EQ(data.IsModified(), 1);
  EXPECT_EQ(book.GetCellValue(data, PAGE_ABBRNO, 0, 0, v), 0) << "no AB table yet";

  add("GR", {{"NAME", "Team"}, {"M2", "Bob"}}, 2);
  // On the right side of the group page the column number picks the member variable, M1 or M2.
  EXPECT_EQ(book.GetCellValueOfClass(data, PAGE_GROUP, 0, 1, v, 2, Side::Right), 1);
  EXPECT_EQ(v, "Bob");
  EXPECT_EQ(book.SetGroupCellValueOfClass(data, PAGE_GROUP, 0, 0, 0, "Ann", 2, 5), 1);
  // Change flags follow the item order of the default set, NAME, M1, M2, so index 1 is M1. GR was
  // the last table added and is therefore at the back.
  EXPECT_EQ(data.Tables().back().entries[0].changeFlags[1], 5u);
  EXPECT_EQ(book.SetGroupCellValueOfClass(data, PAGE_ONETOUCH, 0, 0, 0, "Ann", 2, 1), 0);

  // A one-touch member column writes only the one-touch entry's own item.
  add("OT", {{"KEY", "01"}});
  add("AB", {{"NO", "001"}, {"NAME", "Dee"}});
  EXPECT_EQ(book.SetCellValue(data, PAGE_ONETOUCH, 0, 0, "001", Side::Right), 1);
  // Column 1 on the right shows AB's NAME, which belongs to the related entry, so the write is
  // refused and Dee stays.
  EXPECT_EQ(book.SetCellValue(data, PAGE_ONETOUCH, 0, 1, "Eve", Side::Right), 0);
  data.GetValue("AB", 0, "NAME", v);
  EXPECT_EQ(v, "Dee");
}

// An entry is a one-touch dial when its KIND equals the OnetouchButton value, 1. Only then does
// the no-edit list apply, and it names column 2, NAME.
TEST_F(Columns, OneTouchDialsLockTheListedColumnsOnly) {
  const int single = add("OT", {{"KIND", "1"}});
  const int group = add("OT", {{"KIND", "2"}});
  EXPECT_EQ(book.IsNoEditCell(data, single, 2), 1);
  EXPECT_EQ(book.IsNoEditCell(data, single, 1), 0);
  EXPECT_EQ(book.IsNoEditCell(data, group, 2), 0);

  std::string text = "stale", code;
  EXPECT_EQ(book.CodeToGroupString(PAGE_ONETOUCH, 1, "2", text), 1);
  EXPECT_EQ(text, "Group");
  EXPECT_EQ(book.CodeToGroupString(PAGE_ONETOUCH, 1, "3", text), 0);
  EXPECT_EQ(book.CodeToGroupString(PAGE_ONETOUCH, 0, "1", text), 0) << "another column";
  EXPECT_EQ(book.GroupStringToCode(PAGE_ONETOUCH, 1, "One-Touch", code), 1);
  EXPECT_EQ(code, "1");
}

// The member number is looked up in AB's NO, and the right columns that belong to AB supply the
// values in order.
TEST_F(Columns, RelatedValuesComeFromTheEntryTheMemberNames) {
  add("AB", {{"NO", "001"}, {"NAME", "Ann"}, {"TEL", "111"}});
  add("AB", {{"NO", "002"}, {"NAME", "Bob"}, {"TEL", "222"}});
  Lines values;
  EXPECT_EQ(book.GetRelatedValues(data, "002", values), 1);
  EXPECT_EQ(values, (Lines{"Bob", "222"}));
  // An unknown number still succeeds and gives one blank per column, so the caller can overwrite
  // old texts.
  EXPECT_EQ(book.GetRelatedValues(data, "009", values), 1);
  EXPECT_EQ(values, (Lines{"", ""}));
}

TEST_F(Columns, ArrangeSumFigureAndCheckLookups) {
  const int e = add("AD", {{"TEL1", "1"}, {"MAIL", "m"}});
  Lines values;
  // Each arrange set of the table yields one value: 1 from TEL1 and TEL2, m from MAIL.
  EXPECT_EQ(book.GetArrangeValues(data, "AD", e, values), 2);
  EXPECT_EQ(values, (Lines{"1", "m"}));
  EXPECT_EQ(book.IsArrangeItem("AD", "MAIL"), 1);
  EXPECT_EQ(book.IsArrangeItem("AD", "NAME"), 0);
  std::string sum;
  EXPECT_EQ(book.FindSumItem("GR", "M2", sum), 1);
  EXPECT_EQ(sum, "COUNT");
  EXPECT_EQ(book.FindSumItem("AD", "M2", sum), 0);
  const dialbook::FigureAndTypeSet* set = nullptr;
  // The result is the item's position inside its set, so 0 is a hit and -1 a miss. All sets of the
  // table are searched, unlike GetDefaults, which stops at the first.
  EXPECT_EQ(book.FindFigureAndType("AD", "MAIL", &set), 0);
  EXPECT_EQ(set, &book.Figures[1]) << "found in the second set of the table";
  EXPECT_EQ(book.FindFigureAndType("AB", "NAME", &set), -1);
  std::string message = "kept";
  EXPECT_EQ(book.FindCheckMessage("DIGIT", message), 1);
  EXPECT_EQ(message, "Digits only.");
  // A miss leaves the caller's message as it was, whereas a missing column title is cleared.
  EXPECT_EQ(book.FindCheckMessage("ALPHA", message), -1);
  EXPECT_EQ(message, "Digits only.");
}

}  // namespace
