/*
 * Feeds small definition texts to the phone-book loader and pins down what lands in the book and
 * what the checker reports about it. Each fixture test passes its text to readBook; parser tests
 * then look at the book's lists and strings directly, while checker tests call CheckBookCfg and
 * read the log back through reports(). The item-line check is also exercised alone, as a function
 * from one line to one message. Reports are compared as whole ordered lists, so a change in the
 * sequence of checks fails as surely as a changed text.
 */
#include "dialbook_fixture.h"

#include <plat/ui/message_box.h>
#include <toollib/cfg_text.h>

#include <filesystem>

namespace sc = plat::ui::script;
using dialbook::CAddrCfgCheck;
using dialbook_test::DialbookFixture;
using Lines = std::vector<std::string>;

namespace {

// Turns the log into short comparable strings. A record holds its message first, then a trailer
// naming the file and the section, and the section is moved to the front so that expected lists
// read by section.
class BookCfg : public DialbookFixture {
 protected:
  // Each report as "[Section] message" (the message's lines joined by " | ").
  std::vector<std::string> reports() const {
    std::vector<std::string> out;
    // Taken by value because logRecords() supplies the text and the code below cuts pieces out of
    // it.
    for (std::string r : logRecords()) {
      const size_t at = r.find("\n  File = DIALBOOK.CFG, Section = ");
      // A record without the trailer keeps its whole text behind a "?", so an unrelated log entry
      // shows up as a mismatch instead of being dropped.
      std::string message = at == std::string::npos ? "?" + r : r.substr(0, at);
      // The replacement contains no newline itself, so every pass removes one and the loop ends.
      for (size_t nl; (nl = message.find('\n')) != std::string::npos;) message.replace(nl, 1, " | ");
      // The offset 34 is the length of the trailer searched for above, newline included, and must
      // change with it. What follows in the record is the section with its own brackets, hence
      // none are added here.
      out.push_back(at == std::string::npos ? message : r.substr(at + 34) + " " + message);
    }
    return out;
  }
};

// A line without a leading tab opens a set and tab lines fill the latest one. ORPHAN comes before
// any name and is therefore lost, and a repeated TEL opens a second set instead of extending the
// first.
TEST_F(BookCfg, SetSectionsOpenASetPerNameLineAndTakeTabLines) {
  readBook(
      "[Default]\n"
      "\tORPHAN=1\n"
      "TEL\n"
      "\tNAME=\n"
      "\t KIND = \"1\" \n"
      "TEL\n"
      "\tOTHER=2\n"
      "[FigureAndType]\n"
      "TEL\n"
      "\tNAME=NAME_LEN , NAME_TYPE,3\n"
      "\tNOTE=NOTE_LEN\n"
      "[SumVariable]\n"
      "GROUP\n"
      "\tCOUNT=A, \"B\",C\n"
      "\tEMPTY=\n"
      "[AddresArrange]\n"
      "TEL\n"
      "\tTEL1, \"TEL2\"\n"
      "\tMAIL\n");
  EXPECT_EQ(book.DefaultNames, (Lines{"TEL", "TEL"}));
  EXPECT_EQ(book.Defaults[0].keys, (Lines{"NAME", "KIND"}));
  // Blanks around the key and the value go, then the quotes: "\t KIND = \"1\" " ends as KIND and
  // 1.
  EXPECT_EQ(book.Defaults[0].values, (Lines{"", "1"}));
  Lines keys, values;
  EXPECT_EQ(book.GetDefaults("TEL", keys, values), 1);
  EXPECT_EQ(keys, (Lines{"NAME", "KIND"})) << "only the first set of a name counts";
  // An unknown name returns 0 and also empties both lists, which still held the keys and values of
  // TEL.
  EXPECT_EQ(book.GetDefaults("FAX", keys, values), 0);
  EXPECT_TRUE(keys.empty() && values.empty());
  // The three lists run parallel to the items. NOTE gives one field only, so its type and bits are
  // stored as empty strings and index 1 still means NOTE in each list.
  EXPECT_EQ(book.Figures[0].figureItems, (Lines{"NAME_LEN", "NOTE_LEN"}));
  EXPECT_EQ(book.Figures[0].typeItems, (Lines{"NAME_TYPE", ""}));
  EXPECT_EQ(book.Figures[0].typeBits, (Lines{"3", ""}));
  EXPECT_EQ(book.Sums[0].sumItems, (Lines{"COUNT", "EMPTY"}));
  // An empty value yields an empty member list, not a list holding one empty string; the checker's
  // "no connected environmental variables" report concerns such an item.
  EXPECT_EQ(book.Sums[0].members, (std::vector<Lines>{{"A", "B", "C"}, {}}));
  EXPECT_EQ(book.Arranges, (std::vector<Lines>{{"TEL1", "\"TEL2\"", "MAIL"}})) << "arrange items keep their quotes";
}

// The first line of an item section is its object name, even when it spells a keyword, as HSCROLL
// does here. After that, keywords decide where the following lines go, and that state is kept per
// section, so a section that appears again goes on without a new name line.
TEST_F(BookCfg, ItemSectionsFollowTheirKeywordsAndContinueWhereTheyStopped) {
  readBook(
      "[ItemAddress]\n"
      "HSCROLL\n"
      "A,NAME,NON,Name,10,LEFT,CHAR\n"
      "HSCROLL\n"
      "\"off\"\n"
      "\tA,TEL,NON,Tel,10,LEFT,CHAR\t\n"
      "[ItemOnetouch]\n"
      "OT\n"
      "ignored before a keyword\n"
      "LEFTOVER,KEY\n"
      "OT,KEY,NON,Key,4,CENTER,NUMBER\n"
      "RIGHT\n"
      "OT,MEMBER,NON,Member,4,LEFT,CHAR\n"
      "RELATION\n"
      "AB,NO\n"
      "[Unknown]\n"
      "OT,LOST,NON,Lost,4,LEFT,CHAR\n"
      "[ItemGroup]\n"
      "GR\n"
      "LEFT\n"
      "LEFT_PERCENTAGE\n"
      "40\n"
      "RIGHT_VARIABLE slots\n"
      "M1, M2\n"
      "LEFT\n"
      "LEFT entries\n"
      "GR,NAME,NON,Name,10,LEFT,CHAR\n"
      "RIGHT_VARIABLE_SUM count\n"
      "COUNT\n"
      "[ItemOnetouch]\n"
      "OT,SECOND,NON,Member,4,LEFT,CHAR\n");
  EXPECT_EQ(book.AddressTable.objectName, "HSCROLL");
  EXPECT_EQ(book.AddressTable.leftLines, (Lines{"A,NAME,NON,Name,10,LEFT,CHAR", "A,TEL,NON,Tel,10,LEFT,CHAR"}));
  EXPECT_EQ(book.AddressTable.horizontalScroll, "off");
  EXPECT_EQ(book.OnetouchTable.objectName, "OT");
  // LEFTOVER,KEY only begins with LEFT, yet it acts as the keyword and is not stored itself. The
  // free text before it is dropped, and so are the lines under the unknown section.
  EXPECT_EQ(book.OnetouchTable.leftLines, (Lines{"OT,KEY,NON,Key,4,CENTER,NUMBER"}));
  EXPECT_EQ(book.OnetouchTable.rightLines, (Lines{"OT,MEMBER,NON,Member,4,LEFT,CHAR"}));
  EXPECT_EQ(book.OnetouchRelation, "OT,SECOND,NON,Member,4,LEFT,CHAR") << "the second [ItemOnetouch] carries on";
  EXPECT_EQ(book.GroupTable.leftPercentage, "40");
  // In the group section a bare LEFT does not end the variable list and becomes its third entry.
  // "LEFT entries", with a blank after the word, does switch to the left lines.
  EXPECT_EQ(book.GroupTable.rightVariables, (Lines{"M1", "M2", "LEFT"}));
  EXPECT_EQ(book.GroupTable.leftLines, (Lines{"GR,NAME,NON,Name,10,LEFT,CHAR"}));
  EXPECT_EQ(book.GroupTable.rightVariableSum, "COUNT");
}

// Lines that lack a needed part leave earlier values alone. The bare OT after OT,COUNT does not
// clear COUNT, and the bare OT between the two no-edit lines adds nothing.
TEST_F(BookCfg, KeyedSectionsTakeValidLinesOnly) {
  readBook(
      "[General]\n"
      "ModelName=\"MFP 1\"\n"
      "ShowRow= 12 \n"
      "[InsertDialog]\n"
      "Variable=OT\n"
      "Variable=OT, KIND\n"
      "OnetouchButton=1\n"
      "[OnetouchGroupString]\n"
      "1=\"before the variable\"\n"
      "Variable=OT\n"
      "Variable=OT,KIND\n"
      "1=\"One-Touch\"\n"
      "Variable=\"again\"\n"
      "[OnetouchDialEntryNumber]\n"
      "OT,COUNT\n"
      "OT\n"
      "[NoEditOnetouchDial]\n"
      "OT,KEY\n"
      "OT\n"
      "OT,NAME\n"
      "[MaxRow]\n"
      "ItemAbbrno=100\n"
      "ItemOnetouch_Left=x\n");
  EXPECT_EQ(book.ModelName, "MFP 1");
  EXPECT_EQ(book.ShowRow, "12");
  EXPECT_EQ(book.InsertTable + "/" + book.InsertItem + "/" + book.OnetouchMarker, "OT/KIND/1");
  EXPECT_EQ(book.GroupStringTable + "/" + book.GroupStringItem, "OT/KIND");
  // Codes count only after a complete Variable line, so the first 1= is lost. Once OT,KIND is
  // accepted, a further Variable= is an ordinary code; had the bare Variable=OT been accepted, the
  // OT,KIND line would appear in this list too.
  EXPECT_EQ(book.GroupStringCodes, (Lines{"1", "Variable"}));
  EXPECT_EQ(book.GroupStringTexts, (Lines{"One-Touch", "again"}));
  EXPECT_EQ(book.EntryNumberItem, "COUNT");
  EXPECT_EQ(book.NoEditItems, (Lines{"KEY", "NAME"}));
  EXPECT_EQ(book.MaxRowAbbrno, 100);
  // Text that is no number is read as 0, the value the checker reports as "0 or less".
  EXPECT_EQ(book.MaxRowOnetouchLeft, 0);
}

// Fields are examined from left to right and the first fault wins, so each case is cut just
// before, or spoilt at, the field it names. The escaped comma matters: "A\,B" is one field, and if
// it were split, ITEM would be taken as an unknown control type. For EDIT the count decides how
// many check names are read, so with 0 or 1 the surplus fields pass unseen.
TEST(ItemLineCheck, GivesTheFirstFault) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "The group name is not set"},
      {",NAME", "The group name is not set"},
      {"A", "The environmental variable is not set"},
      {"A,", "The control type is not set"},
      {"A,B,TEXT", "do not know this control type : TEXT"},
      {"A,B,NON", "The column string is not set"},
      {"A,B,NON,T", "The column width is not set"},
      {"A,B,NON,T,10", "The cell position is not set"},
      {"A,B,NON,T,10,LEFT", "The methods of sorting is not set"},
      {"A,B,NON,T,10,LEFT,DATE", "do not know this sort type : DATE"},
      {"A,B,NON,T,10,LEFT,CHAR", ""},
      {"A\\,B,ITEM,NON,\"T\",10,LEFT,CHAR", ""},
      {"A,B,EDIT,T,10,LEFT,CHAR", "The enable flag is not set"},
      {"A,B,EDIT,T,10,LEFT,CHAR,TRUE", "The number of character is not set"},
      {"A,B,EDIT,T,10,LEFT,CHAR,TRUE,10", "The character type is not set"},
      {"A,B,EDIT,T,10,LEFT,CHAR,TRUE,10,CHAR", "The number of check items is not set"},
      {"A,B,EDIT,T,10,LEFT,CHAR,TRUE,10,CHAR,0,WHATEVER", ""},
      {"A,B,EDIT,T,10,LEFT,CHAR,TRUE,10,CHAR,2,NEED", "The check item is insufficient or not set"},
      {"A,B,EDIT,T,10,LEFT,CHAR,TRUE,10,CHAR,2,NEED,", "The check item is insufficient or not set"},
      {"A,B,EDIT,T,10,LEFT,CHAR,TRUE,10,CHAR,2,NEED,DIGITS", "do not know this check item : DIGITS"},
      {"A,B,EDIT,T,10,LEFT,CHAR,TRUE,10,CHAR,1,DIGIT,ANYTHING", ""},
      {"A,B,COMBOBOX,T,10,LEFT,CHAR,TRUE", "The data type is not set"},
      {"A,B,COMBOBOX,T,10,LEFT,CHAR,TRUE,ABBRNOS", "do not know this data type : ABBRNOS"},
      {"A,B,COMBOBOX,T,10,LEFT,CHAR,TRUE,ABBRNO_USED", ""},
  };
  for (const auto& [line, fault] : cases) EXPECT_EQ(CAddrCfgCheck::CheckItemLine(line), fault) << line;
}

// Sections whose absence is acceptable stay silent: no item page and no no-edit list appears among
// the reports. The five row limits are all 0 here and give one identical line each.
TEST_F(BookCfg, AnEmptyDefinitionReportsWhatEveryPageNeeds) {
  readBook("; nothing\n");
  check.CheckBookCfg();
  EXPECT_EQ(reports(), (Lines{"[General] Format Version Not Found", "[General] Contents Version Not Found",
                              "[General] Model Name Not Found", "[General] Model Bitmap Not Found",
                              "[Default] The default is not set", "[Check] There are no an items",
                              "[InsertDialog] The group is not set",
                              "[InsertDialog] The environmental variable is not set",
                              "[InsertDialog] The onetouch value is not set",
                              "[InsertDialog] The group value is not set", "[OnetouchGroupString] The group is not set",
                              "[OnetouchGroupString] The environmental variable is not set",
                              "[OnetouchDialEntryNumber] The group is not set",
                              "[OnetouchDialEntryNumber] The environmental variable is not set",
                              "[MaxRow] The Max Row is 0 or less", "[MaxRow] The Max Row is 0 or less",
                              "[MaxRow] The Max Row is 0 or less", "[MaxRow] The Max Row is 0 or less",
                              "[MaxRow] The Max Row is 0 or less"}));
}

// Most sections carry one defect, and the well-formed ones show that good lines add nothing. WHAT=
// is the exception with two reports, one for the unknown name and one for its empty text.
TEST_F(BookCfg, ReportsMalformedSetsAndItemLinesInTheCheckOrder) {
  readBook(
      "[General]\nFormatVersion=1\nContentsVersion=1\nModelName=\"M\"\nModelBitmap=\"M.ico\"\n"
      "[Default]\nOT\n\t=1\n"
      "[Check]\nNEED=\"Enter %s.\"\n=\"x\"\nWHAT=\n"
      "[FigureAndType]\nOT\n\tNAME=\n"
      "[SumVariable]\nOT\n\tCOUNT=\n"
      "[AddresArrange]\nOT\n\tTEL,,MAIL\n"
      "[InsertDialog]\nVariable=OT,KIND\nOnetouchButton=1\nGroupButton=2\n"
      "[OnetouchGroupString]\nVariable=OT,KIND\n=\"empty code\"\n"
      "[NoEditOnetouchDial]\n,KEY\n"
      "[OnetouchDialEntryNumber]\nOT,COUNT\n"
      "[MaxRow]\nItemAddress=1\nItemAbbrno=0\nItemOnetouch2=1\nItemOnetouch_Left=1\nItemOnetouch_Right=1\n"
      "[ItemAddress]\nAD\nAD,NAME\n"
      "[ItemAbbrno]\n\nAB,NAME\n"
      "[ItemOnetouch]\nOT\nLEFT\nOT,KEY,EDIT\nRIGHT\nOT,M,NON,T,1,LEFT,WORD\nRELATION\n,NO\n"
      "[ItemGroup]\nGR\nLEFT \nGR\nRIGHT \n,X\n");
  check.CheckBookCfg();
  // Item-line reports have a second line that quotes the offending text, which reports() shows
  // after " | ". Pages with several parts put the part in front of it, such as "Relation : ,NO".
  EXPECT_EQ(reports(),
            (Lines{"[Default] The environmental variable is not set",
                   "[Check] The check item is not set",
                   "[Check] do not know this item : WHAT",
                   "[Check] The error character string is not set : WHAT",
                   "[FigureAndType] The number of figure is not set : NAME",
                   "[SumVariable] There are no connected environmental variables : COUNT",
                   "[AddresArrange] The environmental variable is not set",
                   "[OnetouchGroupString] The value is not set",
                   "[NoEditOnetouchDial] The group is not set",
                   "[MaxRow] The Max Row is 0 or less",
                   "[ItemAddress] The control type is not set | AD,NAME",
                   "[ItemOnetouch] The column string is not set | LEFT : OT,KEY,EDIT",
                   "[ItemOnetouch] do not know this sort type : WORD | Right : OT,M,NON,T,1,LEFT,WORD",
                   "[ItemOnetouch] The group name is not set | Relation : ,NO",
                   "[ItemGroup] The environmental variable is not set | LEFT : GR",
                   "[ItemGroup] The group name is not set | Right : ,X"}));
}

TEST_F(BookCfg, AnObjectNameThatCouldEndACommandIsReported) {
  std::string text = shipped("MFP1/DIALBOOK.CFG");
  const size_t at = text.find("[ItemAddress]\nADDRESS\n");
  // Without a match the position would be npos and replace would throw, so the test stops here.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 21, "[ItemAddress]\nADDR ESS\n");
  readBook(text);
  check.CheckBookCfg();
  // Exactly one report also shows that the rest of the shipped definition passes the check.
  EXPECT_EQ(reports(), (Lines{"[ItemAddress] The object name cannot be sent : ADDR ESS"}));
}

TEST_F(BookCfg, MissingOrUnreadableFileShowsItsTextAndFails) {
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "cannot open");
  EXPECT_EQ(book.Load("cannot open", "cannot read", "Caption"), -1);
  // A directory under the file's name exists but cannot be read as a file, which leads to the
  // second message instead of the first.
  std::filesystem::create_directory(folder + dialbook::kBookCfgName);
  script.messageBox(plat::ui::id::Ok, "cannot read");
  EXPECT_EQ(book.Load("cannot open", "cannot read", "Caption"), -1);
  // No answer left over means both boxes were really shown.
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(script.asked().at(1).style, plat::ui::mb::IconInformation);
  EXPECT_EQ(script.asked().at(1).caption, "Caption");
}

TEST_F(BookCfg, LongItemLinesStayWhole) {
  const std::string title(6000, 'x');
  // The text ends without a newline, so the last line must be taken at the end of the file as
  // well.
  readBook("[ItemAddress]\nAD\nAD,NAME,NON," + title + ",10,RIGHT,CHAR");
  ASSERT_EQ(book.AddressTable.leftLines.size(), 1u);
  std::string got;
  EXPECT_EQ(book.GetColumnTitle(dialbook::PAGE_ADDRESS, 0, got), 1);
  EXPECT_EQ(got.size(), toollib::kMaxFieldBytes) << "a field keeps what the splitter holds";
  // Only the title is cut on reading. The fields behind it keep their places, so RIGHT is still
  // found and gives 6.
  EXPECT_EQ(book.GetColumnAlign(dialbook::PAGE_ADDRESS, 0), 6);
  EXPECT_EQ(CAddrCfgCheck::CheckItemLine(book.AddressTable.leftLines[0]), "");
}

}  // namespace
