// The recipient list's rules over its twin rows (adding from the phone
// book and by direct entry, removing, editing, sorting, the arrow keys),
// the check against a phone book another process changed, the send
// options file and the index folders of names.
#include "support.h"

#include <faxtools/fax_database.h>
#include <dispatcher/labels.h>
#include <dispatcher/recipient_list.h>
#include <dispatcher/send_options.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace dispatcher {
namespace {

// Records what the list asked and answers from its queues.
struct Prompts : RecipientPrompts {
  // Each callback appends one entry, so comparing the whole vector checks which prompts came, how
  // often and in what order.
  std::vector<std::string> said;
  std::vector<bool> answers;  // for the two questions, in order
  std::optional<RecipientEdit> editAnswer;  // nothing: cancelled
  void listFull() override { said.push_back("full"); }
  void numberMissing() override { said.push_back("missing"); }
  void numberInvalid() override { said.push_back("invalid"); }
  void duplicate(const std::string& fax, const std::string& name, const std::string& company) override {
    said.push_back("duplicate " + fax + "|" + name + "|" + company);
  }
  // The recipient is recorded as the list offered it, before the answer overwrites it. On cancel,
  // `e` is left as it came and false is returned.
  bool editRecipient(RecipientEdit& e) override {
    said.push_back("edit " + e.faxNumber + "|" + e.name + "|" + e.company);
    if (!editAnswer) return false;
    e = *editAnswer;
    return true;
  }
  // An empty queue answers yes, so a test that sets no answers takes the accepting path. Queued
  // answers are used up from the front, one per question.
  bool answer() {
    const bool a = answers.empty() ? true : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return a;
  }
  // The comma operator finishes the `push_back` before `answer()` runs and yields the answer as
  // the result.
  bool askChanged(const std::string& name) override { return said.push_back("changed " + name), answer(); }
  bool askDeleted(const std::string& name) override { return said.push_back("deleted " + name), answer(); }
  void phoneBookUnreadable() override { said.push_back("unreadable"); }
  void databaseMissing() override { said.push_back("database"); }
};

// A phone-book row: name, fax, company, entry number and the details.
void addBookRow(TwinRows& book, const std::string& name, const std::string& fax, const std::string& company,
                int id) {
  // The first three hidden cells repeat the shown ones. These rows have eleven hidden cells; a
  // recipient row carries a twelfth, its origin, which the list adds.
  book.append({name, fax, company},
              {name, fax, company, std::to_string(id), "Dept " + name, "Mr.", "Head", "Addr " + name, "tel", "ext", "1"});
}

// Reads one cell from each row, from the shown or the hidden twin. For name, fax and company the
// same column index serves both sides.
std::vector<std::string> column(const TwinRows& rows, size_t c, bool hidden = false) {
  std::vector<std::string> out;
  for (size_t i = 0; i < rows.size(); ++i) out.push_back(hidden ? rows.hidden(i, c) : rows.shown(i, c));
  return out;
}

using Strings = std::vector<std::string>;

TEST(RecipientList, PhoneBookAddsSkipDuplicatesStopWhenFullAndMarkTheirOrigin) {
  Prompts p;
  RecipientList list(p);
  TwinRows book = makePhonebookRows();
  addBookRow(book, "Abe", "03-1111", "A Co", 1);
  // Duplicates are not found by digits alone: "031111" is accepted beside "03-1111".
  addBookRow(book, "Baker", "031111", "B Co", 2);  // the same digits without the hyphen
  addBookRow(book, "Carr", "", "C Co", 3);        // no fax number
  for (size_t i = 0; i < book.size(); ++i) book.select(i);
  EXPECT_EQ(list.addPhonebookSelection(book), RecipientList::Added::Done);
  EXPECT_EQ(column(list.rows(), kColName), (Strings{"Abe", "Baker", ""}));  // no number: no shown name
  // The hidden twin still holds "Carr" where the shown name is blank, so code that needs the real
  // name must read the hidden side.
  EXPECT_EQ(column(list.rows(), kColName, true), (Strings{"Abe", "Baker", "Carr"}));
  EXPECT_EQ(column(list.rows(), kColOrigin, true), (Strings{"0", "0", "0"}));
  EXPECT_EQ(list.rows().hidden(0, kColAddress), "Addr Abe");
  // A finished add clears the phone book's selection, which is why the rows are selected again
  // before the next add.
  EXPECT_TRUE(book.selectedRows().empty());
  EXPECT_TRUE(p.said.empty());

  // Again: every entry is a duplicate, one message each, nothing added.
  for (size_t i = 0; i < book.size(); ++i) book.select(i);
  list.addPhonebookSelection(book);
  // An entry with an empty number is caught as a duplicate too, and its message takes the name
  // from the entry, although the list shows that row without one.
  EXPECT_EQ(p.said, (Strings{"duplicate 03-1111|Abe|A Co", "duplicate 031111|Baker|B Co", "duplicate |Carr|C Co"}));
  EXPECT_EQ(list.rows().size(), 3u);

  // 998 rows and three new entries: one added, then the full list once.
  while (list.rows().size() < 998) list.rows().append({"x", std::to_string(list.rows().size() + 100000), ""}, {});
  TwinRows more = makePhonebookRows();
  // The numbers "00", "01" and "02" match none of the six-digit filler numbers or the first three
  // rows, so the size limit alone can stop this add.
  for (int i = 0; i < 3; ++i) addBookRow(more, "N" + std::to_string(i), "0" + std::to_string(i), "", 10 + i);
  for (size_t i = 0; i < more.size(); ++i) more.select(i);
  // The three duplicate messages must go first, because the next check compares everything said.
  p.said.clear();
  EXPECT_EQ(list.addPhonebookSelection(more), RecipientList::Added::Full);
  EXPECT_EQ(p.said, Strings{"full"});
  // The limit is 999 rows: N0 took the last place, and N1 and N2 were left out with a single
  // message.
  EXPECT_EQ(list.countText(false), "999");

  // A number that cannot be dialled ends the add; earlier rows stay, and so do the selections.
  RecipientList other(p);
  TwinRows bad = makePhonebookRows();
  addBookRow(bad, "Good", "1", "", 1);
  addBookRow(bad, "Bad", "12ab", "", 2);
  // This number is valid and stands after the bad one, so its absence from the list shows that the
  // add stopped there and did not just skip a row.
  addBookRow(bad, "Late", "3", "", 3);
  for (size_t i = 0; i < bad.size(); ++i) bad.select(i);
  EXPECT_EQ(other.addPhonebookSelection(bad), RecipientList::Added::Invalid);
  EXPECT_EQ(column(other.rows(), kColName), Strings{"Good"});
  EXPECT_EQ(bad.selectedRows().size(), 3u);
}

// Before queueing: the first row that dials nothing is said and selected.
TEST(RecipientList, RowsThatDialNothingStopTheSendBeforeAnyIsQueued) {
  // `said` is both the expected prompt, with "" for none, and the label of a failed check.
  // `selected` is read just for the cases that fail.
  struct Case {
    std::vector<std::string> numbers;
    bool ok;
    const char* said;
    size_t selected;
  } cases[] = {
      {{"03-1", "0 4"}, true, "", 0},
      {{"03-1", "", "-"}, false, "missing", 1},  // a phone-book entry without a number
      {{"03-1", " - ", ""}, false, "invalid", 1},
  };
  for (const Case& c : cases) {
    Prompts p;
    RecipientList list(p);
    for (const std::string& n : c.numbers) list.rows().append({"Who", n, ""}, {"Who", n, ""});
    // Row 0 is selected beforehand so that the failing cases also show the old selection being
    // replaced: the result must be exactly row 1, not rows 0 and 1.
    list.rows().select(0);
    // An empty number counts as missing, while " - " counts as invalid because it has text but no
    // digit. In both failing cases row 2 is undiallable as well, yet one prompt is expected.
    EXPECT_EQ(list.allDiallable(), c.ok) << c.said;
    // `c.said[0]` is the terminating zero for "", which gives an empty list and not a list holding
    // one empty string.
    EXPECT_EQ(p.said, c.said[0] ? Strings{c.said} : Strings{});
    if (!c.ok) {
      EXPECT_EQ(list.rows().selectedRows(), std::vector<size_t>{c.selected});
    }
  }
}

// Each case gets a fresh list holding 03-1234. "   " has nothing left once blanks are ignored, so
// it is missing; "-" has a character but no digit, so it is invalid; "0 3-1 2 3 4" becomes 03-1234
// and meets the existing row although the names differ.
TEST(RecipientList, DirectEntriesAreCheckedInTheirOrder) {
  struct Case {
    const char* fax;
    RecipientList::Added added;
    const char* said;
  } cases[] = {
      {"   ", RecipientList::Added::Missing, "missing"},
      {"03-12x4", RecipientList::Added::Invalid, "invalid"},
      {"-", RecipientList::Added::Invalid, "invalid"},  // no digit: nothing to dial
      {" , - ", RecipientList::Added::Invalid, "invalid"},
      {"0 3-1 2 3 4", RecipientList::Added::Duplicate, "duplicate 0 3-1 2 3 4|Who|Firm"},  // blanks are filtered
      {" 03-5678 ", RecipientList::Added::Done, ""},
  };
  for (const Case& c : cases) {
    Prompts p;
    RecipientList list(p);
    list.rows().append({"First", "03-1234", ""}, {"First", "03-1234", ""});
    EXPECT_EQ(list.addDirectEntry(c.fax, " Who ", "Firm"), c.added) << c.fax;
    EXPECT_EQ(p.said, c.said[0] ? Strings{c.said} : Strings{}) << c.fax;
    if (c.added == RecipientList::Added::Done) {
      // Name and number are stored without their outer blanks, and the hyphen stays in the number.
      EXPECT_EQ(list.rows()[1].shown, (Strings{"Who", "03-5678", "Firm"}));
      // A typed row has all twelve hidden cells, with the entry number and the origin empty. A row
      // added from the phone book has origin "0" instead.
      EXPECT_EQ(list.rows()[1].hidden, (Strings{"Who", "03-5678", "Firm", "", "", "", "", "", "", "", "", ""}));
    }
  }
  // A full list is reported before a duplicate.
  Prompts p;
  RecipientList list(p);
  // The numbers run from 0 to 998, so the "5" entered next is also a duplicate. Hearing just
  // "full" proves that the limit is tested first.
  for (int i = 0; i < 999; ++i) list.rows().append({"", std::to_string(i), ""}, {});
  EXPECT_EQ(list.addDirectEntry("5", "", ""), RecipientList::Added::Full);
  EXPECT_EQ(p.said, Strings{"full"});
}

TEST(RecipientList, RemovingEditingAndSortingKeepTwinRowsTogether) {
  Prompts p;
  RecipientList list(p);
  TwinRows book = makePhonebookRows();
  // Gives R1 to R5 the numbers 5 down to 1 and the companies C1, C0, C1, C0, C1, so that sorting
  // by name, number or company gives different orders.
  for (int i = 1; i <= 5; ++i) addBookRow(book, "R" + std::to_string(i), std::to_string(6 - i), "C" + std::to_string(i % 2), i);
  for (size_t i = 0; i < 5; ++i) book.select(i);
  list.addPhonebookSelection(book);

  // Rows 1 and 3 are R2 and R4. Removing the first shifts the second, so the result shows that the
  // right rows went from both twins.
  list.rows().select(1);
  list.rows().select(3);
  list.removeSelected();
  EXPECT_EQ(column(list.rows(), kColName), (Strings{"R1", "R3", "R5"}));
  EXPECT_EQ(column(list.rows(), kColEntryId, true), (Strings{"1", "3", "5"}));

  // Cancelled: nothing changes.
  list.rows().selectOnly(0);
  // `editAnswer` is still empty here, so the prompt reports a cancel.
  EXPECT_FALSE(list.editFirstSelected(book));
  EXPECT_EQ(column(list.rows(), kColName), (Strings{"R1", "R3", "R5"}));
  // Confirmed unchanged: the row moves to the end, selected, its details
  // from the phone book and marked as edited.
  p.editAnswer = RecipientEdit{"5", "R1", "C1"};
  EXPECT_TRUE(list.editFirstSelected(book));
  EXPECT_EQ(column(list.rows(), kColName), (Strings{"R3", "R5", "R1"}));
  EXPECT_EQ(list.rows().selectedRows(), std::vector<size_t>{2});
  // The last cell turned from "0" to "1", the mark of an edited row, although the confirmed values
  // equal the old ones.
  EXPECT_EQ(list.rows()[2].hidden, (Strings{"R1", "5", "C1", "1", "Dept R1", "Mr.", "Head", "Addr R1", "tel", "ext",
                                            "1", "1"}));
  // An entry the phone-book list does not show (another folder): the row keeps its details.
  list.rows().selectOnly(0);
  p.editAnswer = RecipientEdit{"9", "Renamed", "X"};
  // Row 0 is now R3, entry 3. The empty phone book passed here cannot supply its details, so the
  // department and the cells after it come from the old row, while name, number and company come
  // from the answer.
  EXPECT_TRUE(list.editFirstSelected(makePhonebookRows()));
  EXPECT_EQ(list.rows()[2].hidden, (Strings{"Renamed", "9", "X", "3", "Dept R3", "Mr.", "Head", "Addr R3", "tel",
                                            "ext", "1", "1"}));

  // Sorting: fax ascending, again descending; company ascending; fax
  // again in its stored (descending) order.  Every twin follows its row.
  SortMemory memory;
  // Room for two groups of three columns; the sorts below use group 0.
  memory.resize(2, 3);
  auto sortBy = [&](int c) {
    sortTwinRowsByColumn(list.rows(), memory, 0, c);
    return column(list.rows(), kColFax);
  };
  EXPECT_EQ(sortBy(kColFax), (Strings{"1", "5", "9"}));
  // The same column clicked twice in a row reverses its direction.
  EXPECT_EQ(sortBy(kColFax), (Strings{"9", "5", "1"}));
  EXPECT_EQ(sortBy(kColCompany), (Strings{"5", "1", "9"}));  // C1, C1, X: equal texts keep their order
  // Company was the last column clicked, so this click on fax does not reverse. It reuses the
  // descending order stored by the second fax click.
  EXPECT_EQ(sortBy(kColFax), (Strings{"9", "5", "1"}));
  for (size_t i = 0; i < list.rows().size(); ++i) EXPECT_EQ(list.rows().hidden(i, kColFax), list.rows().shown(i, kColFax));
  // The row edited last, with number 9, was left selected at index 2. Two descending sorts by
  // number bring it to index 0 with its selection.
  EXPECT_EQ(list.rows().selectedRows(), std::vector<size_t>{0});  // the selection followed its row
}

TEST(SortMemory, TheSameColumnAlternatesAnotherKeepsItsStoredOrder) {
  SortMemory m;
  m.resize(2, 3);
  // Elements of a braced list are evaluated from left to right, so these are three clicks in a
  // known order. False means ascending.
  EXPECT_EQ((Strings{m.clickPair(0, 0) ? "d" : "a", m.clickPair(0, 0) ? "d" : "a", m.clickPair(0, 0) ? "d" : "a"}),
            (Strings{"a", "d", "a"}));
  EXPECT_FALSE(m.clickPair(0, 2));
  EXPECT_FALSE(m.clickPair(1, 0));  // groups apart
  EXPECT_FALSE(m.clickPair(0, 0));  // stored ascending from the third click
  // A group or column beyond the size is sized in.
  EXPECT_FALSE(m.clickPair(5, 9));
  // The second click is descending, so the first click on the out-of-range pair was remembered
  // after the memory grew.
  EXPECT_TRUE(m.clickPair(5, 9));
}

// With five rows, key 40 clears from row 3, whose next row is the last, but not from row 2. Key 38
// clears from row 1 but not from row 0. An empty list, an index one past the end and another key
// clear nothing.
TEST(RecipientList, ArrowKeysNearTheEndsClearThePhoneBookSelection) {
  struct Case {
    int key;
    size_t count, first;
    bool clears;
  } cases[] = {{40, 5, 3, true}, {38, 5, 1, true}, {40, 5, 2, false}, {38, 5, 0, false},
               {38, 0, 0, false}, {40, 5, 5, false}, {46, 5, 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(arrowKeyClearsPhonebook(c.key, c.count, c.first), c.clears) << c.key << " " << c.first;
}

// Sets up a database file and a recipient list that agree with each other, so that whatever the
// check reports comes from the change a test makes afterwards. The rows stand as Abe, Baker, Carr,
// Dent, Typed, and the tests rely on those indices.
class PhoneBookCheck : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    database = rootPath("DeDid.mdb");
    // The tests alter and even overwrite this file, so they work on a copy and leave the one in
    // the program folder alone.
    std::filesystem::copy_file(plat::path::join(testing::buildProgramFolder(), "DeDid.mdb"), database);
    // The entries lie in two folders, 102 and 103, and one check has to cover both. The numbers 1
    // to 4 must match those given to the book rows below, as they tie a recipient to its entry.
    sql("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, name, gaisenfax, syozoku, faxcheck) VALUES "
        "(102, 1, 'Acme', 'Abe', '03-1111', 'Sales', 1), (102, 2, 'Bolt', 'Baker', '03-2222', '', 0), "
        "(103, 3, NULL, 'Carr', '03-3333', '', 0), (103, 4, 'Dune', 'Dent', '03-4444', '', 0)");
    TwinRows book = makePhonebookRows();
    for (const auto& [name, fax, company, id] :
         std::vector<std::tuple<const char*, const char*, const char*, int>>{
             {"Abe", "03-1111", "Acme", 1}, {"Baker", "03-2222", "Bolt", 2}, {"Carr", "03-3333", "", 3},
             {"Dent", "03-4444", "Dune", 4}})
      book.append({name, fax, company}, {name, fax, company, std::to_string(id)});
    for (size_t i = 0; i < book.size(); ++i) book.select(i);
    list.addPhonebookSelection(book);
    // A typed recipient has no entry number, so the check has nothing to compare it with and must
    // leave it alone.
    list.addDirectEntry("05-5555", "Typed", "");
  }
  // Another process changes the phone book in the same file.
  void sql(const std::string& statement) {
    // The statement runs in a separate sqlite3 process. A failed `ASSERT_EQ` returns from this
    // helper, not from the test that called it.
    const testkit::ToolRun run = testkit::runTool({"sqlite3", database, statement});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  std::string database;
  Prompts p;
  // The list keeps using `p` after construction, so `p` must be declared before it: members are
  // built in this order and destroyed in reverse.
  RecipientList list{p};
};

TEST_F(PhoneBookCheck, ChangedEntriesAreOfferedAndDeletedOnesRemoved) {
  sql("UPDATE datPhonebook SET name = 'Abe Jr', syozoku = 'Export' WHERE tourokuid = 1;"
      "UPDATE datPhonebook SET gaisenfax = '(03) -2222' WHERE tourokuid = 2;"  // dial characters unchanged
      "DELETE FROM datPhonebook WHERE tourokuid IN (3, 4)");
  list.checkAgainstPhoneBook(database);
  // No answers were queued, so each question was answered yes. Abe's two changed fields bring one
  // question, and Baker brings none because "(03) -2222" and "03-2222" dial the same.
  EXPECT_EQ(p.said, (Strings{"changed Abe", "deleted Carr", "deleted Dent"}));
  EXPECT_EQ(column(list.rows(), kColName), (Strings{"Abe Jr", "Baker", "Typed"}));
  // The accepted change also brought in the department and the flag in the eleventh cell. Origin
  // stays "0", which keeps the row subject to later checks.
  EXPECT_EQ(list.rows()[0].hidden, (Strings{"Abe Jr", "03-1111", "Acme", "1", "Export", "", "", "", "", "", "1", "0"}));
  // Updated rows are compared again next time; nothing has changed since.
  p.said.clear();
  list.checkAgainstPhoneBook(database);
  EXPECT_TRUE(p.said.empty());
}

TEST_F(PhoneBookCheck, CancelDetachesEditedRowsAreSkippedAndAnUnreadableBookIsReported) {
  list.rows().setHidden(1, kColOrigin, "1");  // Baker edited in the panel
  sql("UPDATE datPhonebook SET name = 'Other' WHERE tourokuid IN (1, 2); DELETE FROM datPhonebook WHERE tourokuid = 3");
  // The first no declines Abe's change, the second declines the removal of Carr.
  p.answers = {false, false};
  list.checkAgainstPhoneBook(database);
  EXPECT_EQ(p.said, (Strings{"changed Abe", "deleted Carr"}));
  EXPECT_EQ(column(list.rows(), kColName), (Strings{"Abe", "Baker", "Carr", "Dent", "Typed"}));
  // Declining blanks the entry number and keeps the row. Baker keeps "2" because the edited mark
  // made the check pass over it, and the unchanged Dent keeps "4".
  EXPECT_EQ(column(list.rows(), kColEntryId, true), (Strings{"", "2", "", "4", ""}));
  p.said.clear();
  list.checkAgainstPhoneBook(database);
  EXPECT_TRUE(p.said.empty()) << "detached rows are not asked about again";

  ASSERT_TRUE(testkit::writeFile(database, "not a database"));
  list.checkAgainstPhoneBook(database);
  // An unreadable file must not be taken for a phone book whose entries were deleted: one message
  // comes, and the five rows stay.
  EXPECT_EQ(p.said, Strings{"unreadable"});
  EXPECT_EQ(list.rows().size(), 5u);
  // An empty list opens nothing.
  Prompts q;
  RecipientList empty(q);
  // The path names no existing file. With no recipients to compare, neither a missing nor an
  // unreadable database is reported.
  empty.checkAgainstPhoneBook(rootPath("missing.mdb"));
  EXPECT_TRUE(q.said.empty());
}

class SendOptionsFile : public testkit::SuiteRootTest {};

TEST_F(SendOptionsFile, DefaultsRangesTextsAndTheKeysWrittenAtExit) {
  const std::string file = rootPath("SDset.lst");
  Labels& labels = testing::shippedLabels();
  // The file does not exist yet, so this load shows the defaults.
  SendOptions o = loadSendOptions(file, labels);
  EXPECT_EQ((std::vector<int>{o.size, o.kaizoudo, o.crossAddition, o.crossAdditionSec, o.quality, o.coverMsg,
                              o.getDevPhone}),
            (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(o.crossFile, "Quick.psf");
  EXPECT_EQ(o.paperSizeText, labels.get("Size0"));
  // Size 3 and Kaizoudo 70000 are out of range and read as 0, but Quality -1 falls back to 1. "x"
  // gives 0 although a missing GetDevPhone gives 1. CrossAdditionSec 65537 must give 0, not the 1
  // that would remain if it were cut to 16 bits.
  struct Case {
    const char* key;
    const char* value;
    int read;  // -1: the text
  } cases[] = {{"Size", "2", 2},          {"Size", "3", 0},           {"Kaizoudo", "3", 3},
               {"Kaizoudo", "70000", 0},  {"Quality", "-1", 1},      {"CrossAddition", "2", 2},
               {"CoverMsg", " 0", 0},     {"GetDevPhone", "x", 0},    {"CrossAdditionSec", "65537", 0}};
  for (const Case& c : cases) {
    // Starting without a file leaves the tested key alone in it, so no value from an earlier case
    // can affect the load.
    std::filesystem::remove(file);
    writeSendOption(file, c.key, c.value);
    o = loadSendOptions(file, labels);
    const std::map<std::string, int> got{{"Size", o.size},       {"Kaizoudo", o.kaizoudo},
                                         {"Quality", o.quality}, {"CrossAddition", o.crossAddition},
                                         {"CoverMsg", o.coverMsg}, {"GetDevPhone", o.getDevPhone},
                                         {"CrossAdditionSec", o.crossAdditionSec}};
    EXPECT_EQ(got.at(c.key), c.read) << c.key << "=" << c.value;
  }
  for (const auto& [k, text] : std::vector<std::pair<int, const char*>>{{0, "Kaizoudo0"}, {1, "Kaizoudo1"},
                                                                       {2, "Kaizoudo3"}, {3, "Kaizoudo3"}}) {
    writeSendOption(file, "Kaizoudo", std::to_string(k));
    // Values 2 and 3 share the label Kaizoudo3, so the label's number cannot be taken straight
    // from the option's value.
    EXPECT_EQ(loadSendOptions(file, labels).resolutionText, labels.get(text));
  }
  // Exit: every key, the chosen sheet as CrossFile, other keys kept.
  std::filesystem::remove(file);
  // Written first, so the check below also shows that an unrelated key keeps its value and its
  // place ahead of the new ones.
  writeSendOption(file, "Other", "kept");
  o = SendOptions{};
  o.crossAddition = 2;
  o.size = 1;
  writeSendOptions(file, o, "");
  const auto entries = plat::profile::sectionEntries("Option", file);
  Strings keys;
  for (const auto& [k, v] : entries) keys.push_back(k + "=" + v);
  EXPECT_EQ(keys, (Strings{"Other=kept", "CrossAddition=2", "CrossAdditionSec=0", "CrossFile=", "Size=1", "Kaizoudo=0",
                           "Quality=1", "CoverMsg=1", "GetDevPhone=1"}));
  o = loadSendOptions(file, labels);
  // A CrossFile key that is present but empty stays empty. The default Quick.psf applies when the
  // key is absent, so choosing no sheet survives a restart.
  EXPECT_EQ(o.crossFile, "");
  EXPECT_EQ(o.crossAddition, 2);
}

TEST(IndexFolders, NamesAreFiledByTheirFirstCharacter) {
  // For country 1, letters fill folders 102 to 109, and digits, blanks and empty names go to 110.
  // For 81, half-width kana fill 102 to 111 and the rest goes to 112. A leading blank is not
  // skipped, while a trailing one does no harm. "ｶA" goes to 112 despite its first character, so
  // later characters count there too. Country 44 gives 0.
  struct Case {
    const char* name;
    int32_t country;
    int16_t folder;
  } cases[] = {
      {"abe", 1, 102},  {"Abe", 1, 102}, {"Dent", 1, 103},   {"Zed", 1, 109},    {"9 Ltd", 1, 110},
      {"", 1, 110},     {" Abe", 1, 110}, {"ｶﾄｳ", 81, 103},  {"ｱｲｳ", 81, 102},   {"ﾜﾀﾞ", 81, 111},
      {"ﾝ", 81, 112},   {"ｦ", 81, 112},   {"加藤", 81, 112}, {" ｶﾄｳ", 81, 112},  {"ｶﾄｳ ", 81, 103},
      {"ｶA", 81, 112},  {"", 81, 112},    {"ﾗｲﾝ", 81, 110},  {"Abe", 44, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(indexFolderId(c.name, c.country), c.folder) << c.name << " " << c.country;
}

}  // namespace
}  // namespace dispatcher
