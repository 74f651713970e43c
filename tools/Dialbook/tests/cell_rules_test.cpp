// The cell rules (editor set-up, checks, list formats) and the grid
// helper's comparisons and geometry, over item lines as tables.
#include <dialbook/cell_rules.h>
#include <dialbook/grid_helper.h>
#include <toollib/tool_dialogs.h>
#include <plat/ui/grid.h>

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

#include "dialbook_fixture.h"

using dialbook::CCellEditRules;
using dialbook::CGridHelper;
using dialbook_test::DialbookFixture;
using Lines = std::vector<std::string>;

namespace {

// Supplies a book with two check messages, a default set for table AB and the one-touch relation
// AB,NO, which the lists of used numbers read.
class CellRules : public DialbookFixture {
 protected:
  void SetUp() override {
    DialbookFixture::SetUp();
    readBook(
        "[Check]\nNEED=\"Enter the %s.\"\nDIGIT=\"Digits only.\"\n"
        "[Default]\nAB\n\tNO=\n\tTEL=\n"
        "[ItemOnetouch]\nOT\nRELATION\nAB,NO\n");
  }
  Lines listItems() const {
    Lines out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.itemText(i).toStdString());
    return out;
  }
  // Probes the validator with a letter: only a digits check calls "a" invalid. An edit without a
  // validator counts as unrestricted. The text is a variable because validate takes it by
  // reference.
  static bool digitsOnly(const QLineEdit& e) {
    QString s = "a";
    int pos = 0;
    return e.validator() && e.validator()->validate(s, pos) == QValidator::Invalid;
  }

  // The rules work on the fixture's own book and data, so what a test changes there later is seen
  // by the next call.
  CCellEditRules rules{book, data, common};
  // Members are built in the order of declaration and Qt widgets need an application object, so
  // this must stay above the edit and the combo box.
  bool app_ = (testkit::qtApp(), true);  // before the widgets
  QLineEdit edit;
  QComboBox list;
};

// The same edit serves every case, so each set-up must also undo the one before: the last case is
// free of the digits check that its predecessor installed. The first line has no character count
// and falls back on its column width, 10.
TEST_F(CellRules, EditLinesSetLimitStyleAndWritability) {
  struct Case {
    const char* line;
    int limit;  // bytes of the device's code page
    bool digits, readOnly;
  } cases[] = {
      {"T,A,EDIT,Title,10,LEFT,CHAR,TRUE", 10, false, false},
      {"T,A,EDIT,Title,10,LEFT,CHAR,TRUE,24", 24, false, false},
      {"T,A,EDIT,Title,10,LEFT,CHAR,TRUE,5,NUMBER,1,DIGIT", 5, true, false},
      {"T,A,EDIT,Title,10,LEFT,CHAR,FALSE,8,CHAR", 8, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rules.SetUpEditor(&edit, &list, c.line, {}), dialbook::EDITOR_EDIT) << c.line;
    // The limit counts bytes in the device's code page, which maxLength cannot do because it
    // counts characters. The validator therefore carries the limit.
    const auto* limit = dynamic_cast<const toollib::CCodePageValidator*>(edit.validator());
    ASSERT_NE(limit, nullptr) << c.line;
    EXPECT_EQ(limit->Limit(), c.limit) << c.line;
    EXPECT_GT(edit.maxLength(), c.limit) << "the edit's own length cuts no text: " << c.line;
    EXPECT_EQ(digitsOnly(edit), c.digits) << c.line;
    EXPECT_EQ(edit.isReadOnly(), c.readOnly) << c.line;
  }
  EXPECT_EQ(rules.SetUpEditor(&edit, &list, "T,A", {}), dialbook::EDITOR_NONE);
  EXPECT_EQ(rules.SetUpEditor(&edit, &list, "T,A,NON,Kind", {}), dialbook::EDITOR_NONE);
  // A missing enable flag counts as enabled; only the explicit FALSE in the next line makes the
  // cell read-only.
  EXPECT_TRUE(CCellEditRules::IsEditable("T,A,COMBOBOX"));
  EXPECT_FALSE(CCellEditRules::IsEditable("T,A,EDIT,t,1,LEFT,CHAR,FALSE"));
  EXPECT_FALSE(CCellEditRules::IsEditable("T,A,NON"));
}

TEST_F(CellRules, NumberListsLeaveOutTheTextsInUse) {
  // Used texts are compared as text after formatting: "03" removes 03, but "7" does not match 07,
  // which stays in the list.
  EXPECT_EQ(rules.SetUpEditor(&edit, &list, "T,A,COMBOBOX,No.,4,CENTER,NUMBER,TRUE,ABBRNO,1,10,%02d", {"03", "7"}), 1);
  EXPECT_EQ(listItems(), (Lines{"01", "02", "04", "05", "06", "07", "08", "09", "10"}));
  // Swapped bounds; a second triple with its last number and format missing.
  rules.SetUpEditor(&edit, &list, "T,A,COMBOBOX,No.,4,CENTER,NUMBER,TRUE,ONETOUCH,30,20,%d,5,,", {"25"});
  // Swapped bounds give 20 to 30, eleven numbers less the used 25, so 10. The second triple runs
  // from 5 to the default end 999 in the default format %03d, which adds 995.
  ASSERT_EQ(list.count(), 10 + 995);
  EXPECT_EQ(listItems()[0] + " " + listItems()[5] + " " + listItems()[9] + " " + listItems()[10], "20 26 30 005");
  EXPECT_EQ(listItems().back(), "999");
  // With the whole triple blank the range is 0 to 999, hence 1000 entries.
  rules.SetUpEditor(&edit, &list, "T,A,COMBOBOX,No.,4,CENTER,NUMBER,TRUE,ABBRNO,,,", {});
  ASSERT_EQ(list.count(), 1000);
  EXPECT_EQ(listItems().front() + " " + listItems().back(), "000 999");
  // A format is never handed to printf: anything but one %d counts as %03d.
  EXPECT_EQ(dialbook::FormatListNumber("%s%n", 7), "007");
  // Text around a single %d and a width in it are kept; a second conversion, as in the next line,
  // makes the whole format fall back.
  EXPECT_EQ(dialbook::FormatListNumber("No.%2d", 7), "No. 7");
  EXPECT_EQ(dialbook::FormatListNumber("%d%d", 7), "007");
  // Without a list type the list is empty; a disabled line disables it.
  EXPECT_EQ(rules.SetUpEditor(&edit, &list, "T,A,COMBOBOX,No.,4,CENTER,NUMBER,FALSE", {}), 1);
  EXPECT_EQ(list.count(), 0);
  EXPECT_FALSE(list.isEnabled());
}

// The list holds the NO values of the AB entries, since the relation names that table and item,
// less the texts already in use.
TEST_F(CellRules, UsedNumbersComeFromTheRelation) {
  data.AddTable("AB");
  for (const char* no : {"001", "002", "003"}) data.SetValue("AB", data.InsertEntry("AB", -1), "NO", no, 0);
  EXPECT_EQ(rules.SetUpEditor(&edit, &list, "OT,M,COMBOBOX,Member,6,LEFT,NUMBER,TRUE,ABBRNO_USED", {"002"}), 1);
  EXPECT_EQ(listItems(), (Lines{"001", "003"}));
  // A relation without an item cannot be looked up, and the set-up answers -1 instead of an empty
  // list.
  book.OnetouchRelation = "AB";
  EXPECT_EQ(rules.SetUpEditor(&edit, &list, "OT,M,COMBOBOX,Member,6,LEFT,NUMBER,TRUE,ABBRNO_USED", {}), -1);
}

// GetCellChecks returns the number of checks found, or -1 if the line has none to give. The third
// line announces 3 but names two, so 2 comes back. A combo box implies NEED without listing it.
TEST_F(CellRules, ChecksAndTheirMessages) {
  struct Case {
    const char* line;
    int count, length;
    Lines checks;
  } cases[] = {
      {"T,A,EDIT,Name,1,LEFT,CHAR,TRUE", -1, 0, {}},
      {"T,A,EDIT,Name,1,LEFT,CHAR,TRUE,20", 0, 20, {}},
      {"T,A,EDIT,Name,1,LEFT,CHAR,TRUE,20,CHAR,3,NEED,DIGIT", 2, 20, {"NEED", "DIGIT"}},
      {"T,A,COMBOBOX,No.,1,LEFT,CHAR,TRUE,ABBRNO", 1, 0, {"NEED"}},
      {"T,A,NON,Kind,1,LEFT,CHAR,TRUE,5", -1, 0, {}},
  };
  for (const Case& c : cases) {
    // Starts with an old entry to show that the list is emptied even when the answer is -1.
    Lines checks{"stale"};
    int length = 0;
    EXPECT_EQ(CCellEditRules::GetCellChecks(c.line, checks, length), c.count) << c.line;
    EXPECT_EQ(checks, c.checks) << c.line;
    // The length is compared only where the line yields checks, as -1 promises nothing about it.
    if (c.count >= 0) {
      EXPECT_EQ(length, c.length) << c.line;
    }
  }
  const char* line = "T,A,EDIT,Number,1,LEFT,CHAR,TRUE,20,CHAR,2,NEED,DIGIT";
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "Enter the Number.").messageBox(plat::ui::id::Ok, "Digits only.");
  // The column title, Number, fills the %s of the message. Checking stops at the first failure, so
  // the empty text brings up one box although DIGIT is listed too.
  EXPECT_FALSE(rules.CheckCell("", line, false, true));
  EXPECT_FALSE(rules.CheckCell("12a", line, false, true));
  // With NEED switched off the empty text passes, which also shows that DIGIT accepts it.
  EXPECT_TRUE(rules.CheckCell("", line, false, false)) << "NEED is off";
  EXPECT_FALSE(rules.CheckCell("", line, true, true)) << "quiet: no box";
  EXPECT_TRUE(rules.CheckCell("", "T,A,COMBOBOX,No.,1,LEFT,CHAR,TRUE,ABBRNO", false, false));
  EXPECT_EQ(script.unanswered(), 0u);
}

// As numbers 9 comes before 10, as text after it. 010 and 10 are equal in value, yet they must not
// tie: 010 ranks later, although plain text order would put it first.
TEST(CellTexts, CompareAsTheDevicesCodePage) {
  struct Case {
    const char *a, *b;
    bool numeric;
    int want;
  } cases[] = {
      {"9", "10", true, -1},  {"9", "10", false, 1},  {"010", "10", true, 1}, {"", "1", true, -1},
      {"abc", "abc", false, 0},
      // Full-width A, hiragana, kanji, half-width katakana: Shift_JIS order,
      // not the order of their UTF-8 bytes.
      {"Ａ", "あ", false, -1}, {"あ", "漢", false, -1}, {"漢", "ｱ", false, -1}, {"Ａ", "ｱ", false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialbook::CompareCellTexts(c.a, c.b, c.numeric), c.want) << c.a << " " << c.b;
    // Swapping the arguments must flip the sign, since a sort relies on a consistent order.
    EXPECT_EQ(dialbook::CompareCellTexts(c.b, c.a, c.numeric), -c.want) << c.b << " " << c.a;
  }
}

// At 96 dpi a pixel is 15 twips, so the cell lies at 40, 30 and measures 100 x 20 pixels. With the
// grid's position and 2 pixels of border, left is 10 + 40 + 2 = 52, top 20 + 30 + 2 = 52, and the
// inclusive right edge 52 + 100 - 1 = 151.
TEST(GridGeometry, EditorRectLastColumnAndRowHeightAt96And120Dpi) {
  // A cell 1500 x 300 twips at (600, 450) twips in a grid at (10, 20), 400 pixels wide inside.
  EXPECT_EQ(dialbook::EditorRectOf(10, 20, 400, 600, 450, 1500, 300, 96, 96, false),
            (dialbook::EditorRect{52, 52, 151, 71}));
  // At 120 dpi a pixel is 12 twips and 450 / 12 is cut to 37, giving the top 59. The last argument
  // makes the rectangle deeper: the bottom is 159, where the row height of 25 alone would give 83.
  EXPECT_EQ(dialbook::EditorRectOf(10, 20, 400, 600, 450, 1500, 300, 120, 120, true),
            (dialbook::EditorRect{62, 59, 186, 159}));
  // The right edge stays inside the client area, the left inside the window.
  EXPECT_EQ(dialbook::EditorRectOf(10, 20, 100, 1200, 0, 1500, 300, 96, 96, false).right, 10 + 100 + 2);
  // Unclipped, -900 twips is -60 pixels and the left edge would be 10 - 60 + 2 = -48.
  EXPECT_EQ(dialbook::EditorRectOf(10, 20, 100, -900, 0, 300, 300, 96, 96, false).left, 10);

  // 404 pixels wide: available (400 * 1440 - 1440) / dpi, slack 18 pixels.
  struct Case {
    // The result is a new width for the last column, or -1 to leave it as it is. At 96 dpi the
    // view ends at 399 * 15 = 5985 twips and the slack is 18 * 15 = 270; at 120 dpi these are 4788
    // and 216.
    int dpi, left, width, want;
  } cases[] = {
      {96, 1000, 3000, 5985 - 1000},           // short of the edge: up to it
      {96, 1000, 4985 + 100, 5985 - 1000 + 270},  // past it by less than the slack
      {96, 1000, 4985 + 270, -1},                 // by the slack or more: kept
      {120, 1000, 1000, 4788 - 1000},
      {120, 1000, 3788 + 216, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(dialbook::LastColumnWidthFor(404, c.left, c.width, c.dpi), c.want) << c.dpi;
  // The narrowest grid holding the columns: one pixel less and the last is
  // kept past the view.
  for (const Case& c : cases) {
    // The inverse of the function above. With left 1000 and width 5255 the column ends at 6255: a
    // grid of 404 has 5985 and misses by the full 270, while 405 has 6000 and misses by only 255.
    const int holding = dialbook::GridWidthHolding(c.left, c.width, c.dpi);
    EXPECT_GE(dialbook::LastColumnWidthFor(holding, c.left, c.width, c.dpi), 0) << c.dpi << " " << c.width;
    EXPECT_LT(dialbook::LastColumnWidthFor(holding - 1, c.left, c.width, c.dpi), 0) << c.dpi << " " << c.width;
    EXPECT_EQ(holding <= 404, c.want >= 0) << c.dpi << " " << c.width;
  }

  const auto width = [](char32_t ch) { return ch < 0x80 ? 7 : 14; };
  // 20 pixels of room: "abc" takes two lines, "あいう" three.
  std::vector<dialbook::RowCell> cells{{"abc", 26}, {"あいう", 26}, {"", 10}};
  // Three lines of 16, two gaps of 2 and 4 pixels of margin make 56 pixels, 840 twips at 96 dpi.
  // The tallest cell decides.
  EXPECT_EQ(dialbook::RowHeightFor(cells, width, 16, 2, 96, 1, 300), ((3 - 1) * 2 + 3 * 16 + 4) * 15);
  EXPECT_EQ(dialbook::RowHeightFor(cells, width, 16, 2, 120, 1, 300), ((3 - 1) * 2 + 3 * 16 + 4) * 12);
  EXPECT_EQ(dialbook::RowHeightFor(cells, width, 16, 2, 96, 0, 300), 540);
  // No cell here can be measured, one being empty and the other too narrow for any text, so there
  // is no height to give.
  EXPECT_EQ(dialbook::RowHeightFor({{"", 26}, {"ab", 5}}, width, 16, 2, 96, 1, 300), -1);
  EXPECT_EQ(dialbook::RowHeightFor({{"あ", 16}}, width, 16, 2, 96, 1, 300), -1) << "not even one character fits";
}

// Row 0 holds the headings, rows 1 to 4 the entries, and the last row stays outside the entries,
// so it is neither sorted nor listed by rows().
class GridRows : public DialbookFixture {
 protected:
  void SetUp() override {
    DialbookFixture::SetUp();
    grid.setRows(6);
    grid.setCols(3);
    const char* rows[][2] = {{"b", "10"}, {"a", "9"}, {"b", "9"}, {"a", "10"}};
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 2; ++c) grid.setText(r, c, rows[r - 1][c - 1]);
    // Must follow the filling of the cells and precede any sort: it notes each row's place, which
    // later sorts carry along.
    helper.SetRowData();
  }
  Lines rows() const {
    Lines out;
    for (int r = 1; r < grid.rows() - 1; ++r) out.push_back(grid.text(r, 1) + grid.text(r, 2));
    return out;
  }
  bool app_ = (testkit::qtApp(), true);
  plat::ui::Grid grid;
  CGridHelper helper{grid};
};

// Sorting the same column again reverses it, while another column starts upwards. Ties are settled
// by the other column, not by the former order: b10 stood above b9 at first, yet b9 comes out
// ahead.
TEST_F(GridRows, SortUpThenDownWithTiesAscending) {
  const Lines types{"CHAR", "NUMBER"};
  ASSERT_TRUE(helper.Sort(1, types));
  EXPECT_EQ(rows(), (Lines{"a9", "a10", "b9", "b10"}));
  EXPECT_EQ(helper.SortDirection(), 1);
  helper.Sort(1, types);
  EXPECT_EQ(rows(), (Lines{"b9", "b10", "a9", "a10"})) << "ties stay ascending";
  EXPECT_EQ(helper.SortDirection(), -1);
  helper.Sort(2, types);
  EXPECT_EQ(rows(), (Lines{"a9", "b9", "a10", "b10"}));
  // The numbers in column 0 are written anew after a sort and do not travel with the rows.
  EXPECT_EQ(grid.text(1, 0), "1");
  EXPECT_EQ(grid.text(4, 0), "4");
  // Entry a9 was row 2 when SetRowData ran and row 3 just before this sort, so the data refers to
  // the start, not to the previous order.
  EXPECT_EQ(grid.rowData(1), 2) << "the rows tell their former places";
  // Without the reset this would be a second sort of column 2 and run downwards. As text, 10 now
  // precedes 9.
  helper.ResetSort();
  helper.Sort(2, {"CHAR", "CHAR"});
  EXPECT_EQ(rows(), (Lines{"a10", "b10", "a9", "b9"}));
  grid.setRows(2);
  EXPECT_FALSE(helper.Sort(1, types)) << "no entry row";
}

// The move goes along the row and wraps to the first entry column of the next. True means there
// was nowhere to go, and the current cell is left unchanged. Row and column are compared as one
// number, 21 being row 2, column 1.
TEST_F(GridRows, NextCellAndSelectionColours) {
  grid.setCurrent(1, 1);
  EXPECT_FALSE(helper.MoveToNextCell());
  EXPECT_EQ(grid.col(), 2);
  EXPECT_FALSE(helper.MoveToNextCell());
  EXPECT_EQ(grid.row() * 10 + grid.col(), 21);
  grid.setCurrent(4, 2);
  EXPECT_TRUE(helper.MoveToNextCell()) << "the last cell of the last entry row";
  EXPECT_EQ(grid.row() * 10 + grid.col(), 42);

  // The high bit marks a system colour index rather than an RGB value. The button-face set uses
  // one colour for both, so selected text merges into its background.
  struct Case {
    int set;
    uint32_t back, fore;
  } cases[] = {{dialbook::SELCOLOR_HIGHLIGHT, 0x8000000D, 0x8000000E},
               {dialbook::SELCOLOR_BUTTONFACE, 0x8000000F, 0x8000000F},
               {dialbook::SELCOLOR_PLAIN, 0x80000005, 0x80000008}};
  for (const Case& c : cases) {
    helper.SetSelectionColors(c.set);
    EXPECT_EQ(grid.selectionBackColor(), c.back);
    EXPECT_EQ(grid.selectionForeColor(), c.fore);
  }
  helper.PaintNewRow();
  EXPECT_EQ(grid.model()->index(4, 0).data(Qt::BackgroundRole).value<QColor>(),
            plat::ui::oleColor(plat::ui::syscolor::ActiveBorder, grid.palette()));
}

}  // namespace
