// The phone book as the send panel reads it while the phone-book editor
// changes it from its own process: the folder tree, the entry lists, the
// group add with its limits, the entry view's text, and the import of the
// device's address list.
#include "support.h"

#include <dispatcher/device_book.h>
#include <faxtools/fax_database.h>
#include <dispatcher/messages.h>
#include <faxtools/phone_book.h>
#include <dispatcher/recipient_list.h>
#include <faxtools/settings.h>

#include <plat/path.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace dispatcher {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

using testing::helperPath;

Strings bookColumn(const TwinRows& rows, size_t c, bool hidden = false) {
  Strings out;
  for (size_t i = 0; i < rows.size(); ++i) out.push_back(hidden ? rows.hidden(i, c) : rows.shown(i, c));
  return out;
}


class PhoneBookTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    database = rootPath("DeDid.mdb");
    std::string why;
    ASSERT_TRUE(writeFaxDatabaseTemplate(database, why)) << why;
    ASSERT_TRUE(editor.start(database));
  }
  // The editor ends before the root goes: members outlive TearDown.
  void TearDown() override {
    editor.stop();
    SuiteRootTest::TearDown();
  }
  void sql(const std::string& statement) { ASSERT_EQ(editor.run(statement), "ok") << statement; }

  std::string database;
  testing::BookEditor editor;
  Labels labels = testing::shippedLabels();
  Messages messages{labels};
};

TEST_F(PhoneBookTest, TheTreeAndTheListsFollowTheEditorsChanges) {
  sql("INSERT INTO datFolda VALUES (203, 'Friends', 1), (202, 'Work', 1), (204, 'Work', 1), (150, 'Extra', 81)");
  sql("INSERT INTO datPhonebook (foldaid, tourokuid, name, kananame, gaisenfax, companyname) VALUES "
      "(102, 1, 'Baker', 'b', '03-1', 'B Co'), (102, 2, 'Abe', 'z', '03-2', NULL), (102, 3, NULL, 'a', '03-3', 'X'), "
      "(103, 4, 'Dent', 'd', NULL, 'D Co')");
  sql("INSERT INTO datGroup (foldaid, tourokuid) VALUES (202, 4), (202, 9), (202, 1)");

  std::vector<FolderNode> nodes;
  ASSERT_EQ(readFolderNodes(database, 1, nodes), BookRead::Ok);
  Strings shape;
  for (const FolderNode& n : nodes)
    shape.push_back(std::to_string(n.folderId) + " " + n.text + " " + std::to_string(n.parent) + " " + n.image);
  EXPECT_EQ(shape, (Strings{"101 Phone book -1 closed", "201 Groups -1 closed", "102 A-C 0 closed", "103 D-F 0 closed",
                            "104 G-I 0 closed", "105 J-L 0 closed", "106 M-O 0 closed", "107 P-S 0 closed",
                            "108 T-V 0 closed", "109 W-Z 0 closed", "110 Other 0 closed", "202 Work 1 group",
                            "203 Friends 1 group", "204 Work 1 group"}));  // two groups of one name stay apart

  // An index folder by the sort column; the Null name is in neither half; its neighbours keep their columns.
  TwinRows rows = makePhonebookRows();
  bool handled = false;
  ASSERT_EQ(listFolder(database, 102, "name", rows, handled), BookRead::Ok);
  EXPECT_TRUE(handled);
  EXPECT_EQ(bookColumn(rows, kColName), (Strings{"Abe", "Baker"}));
  EXPECT_EQ(bookColumn(rows, kColEntryId, true), (Strings{"2", "1"}));
  EXPECT_EQ(bookColumn(rows, kColCompany, true), (Strings{"", "B Co"}));
  ASSERT_EQ(listFolder(database, 102, "kananame", rows, handled), BookRead::Ok);
  EXPECT_EQ(bookColumn(rows, kColName), (Strings{"Baker", "Abe"}));
  // A group: its members in datGroup order, a deleted entry skipped.
  ASSERT_EQ(listFolder(database, 202, "name", rows, handled), BookRead::Ok);
  EXPECT_EQ(bookColumn(rows, kColName), (Strings{"Dent", "Baker"}));
  int64_t members = -1;
  EXPECT_EQ(groupMemberCount(database, 203, members), BookRead::Ok);
  EXPECT_EQ(members, 0);
  // The groups' root empties the list; an id of no kind leaves it.
  ASSERT_EQ(listFolder(database, 201, "name", rows, handled), BookRead::Ok);
  EXPECT_TRUE(rows.empty());
  rows.append({"kept"}, {"kept"});
  ASSERT_EQ(listFolder(database, 0, "name", rows, handled), BookRead::Ok);
  EXPECT_FALSE(handled);
  EXPECT_EQ(rows.size(), 1u);

  // Changes of the other process between two reads.
  sql("UPDATE datFolda SET foldaname = 'Team' WHERE foldaid = 202 AND countrycode = 1");
  sql("INSERT INTO datPhonebook (foldaid, tourokuid, name) VALUES (102, 5, 'Aaron')");
  ASSERT_EQ(readFolderNodes(database, 1, nodes), BookRead::Ok);
  EXPECT_EQ(nodes[11].text, "Team");
  ASSERT_EQ(listFolder(database, 101, "name", rows, handled), BookRead::Ok);
  EXPECT_EQ(bookColumn(rows, kColName), (Strings{"Aaron", "Abe", "Baker", "Dent"}));

  // A country without folders gives no nodes; an unexpected error and a
  // missing file leave the rows as they were.
  ASSERT_EQ(readFolderNodes(database, 44, nodes), BookRead::Ok);
  EXPECT_TRUE(nodes.empty());
  sql("DROP TABLE datGroup");
  std::string why;
  EXPECT_EQ(listFolder(database, 202, "name", rows, handled, &why), BookRead::Failed);
  EXPECT_NE(why.find("datGroup"), std::string::npos) << why;
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(listFolder(rootPath("none.mdb"), 102, "name", rows, handled), BookRead::Missing);
  EXPECT_EQ(rows.size(), 4u);
}

struct BookPrompts : RecipientPrompts {
  Strings said;
  void listFull() override { said.push_back("full"); }
  void numberMissing() override {}
  void numberInvalid() override {}
  void duplicate(const std::string& fax, const std::string& name, const std::string&) override {
    said.push_back("duplicate " + fax + " " + name);
  }
  bool editRecipient(RecipientEdit&) override { return false; }
  bool askChanged(const std::string&) override { return true; }
  bool askDeleted(const std::string&) override { return true; }
  void phoneBookUnreadable() override {}
  void databaseMissing() override { said.push_back("database"); }
};

TEST_F(PhoneBookTest, AGroupIsAddedMemberByMemberWithinTheLimit) {
  sql("INSERT INTO datFolda VALUES (202, 'Team', 1)");
  sql("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax, companyname) VALUES "
      "(102, 1, 'Abe', '03-1', 'A Co'), (102, 2, 'Baker', NULL, NULL), (102, 3, 'Carr', '03-1', NULL), "
      "(102, 4, NULL, '04', NULL), (102, 5, 'Dent', '03 1', NULL)");
  sql("INSERT INTO datGroup (foldaid, tourokuid) VALUES (202, 1), (202, 2), (202, 3), (202, 9), (202, 4), (202, 5)");
  struct Case {
    size_t before;  // rows in the list first
    RecipientList::GroupAdd result;
    Strings names, said;
  } cases[] = {
      // The second 03-1 is a duplicate of the first exactly, "03 1" is not;
      // the deleted entry and the Null name add nothing and say nothing.
      {0, RecipientList::GroupAdd::Done, {"Abe", "Baker", "Dent"}, {"duplicate 03-1 Carr"}},
      {998, RecipientList::GroupAdd::Full, {"Abe"}, {"full"}},
  };
  for (const Case& c : cases) {
    BookPrompts p;
    RecipientList list(p);
    for (size_t i = 0; i < c.before; ++i) list.rows().append({"x", std::to_string(i + 100), ""}, {});
    EXPECT_EQ(list.addGroup(database, 202), c.result);
    Strings added = bookColumn(list.rows(), kColName);
    added.erase(added.begin(), added.begin() + static_cast<long>(c.before));
    EXPECT_EQ(added, c.names);
    EXPECT_EQ(p.said, c.said);
    EXPECT_EQ(list.rows().hidden(c.before, kColOrigin), "0");
    EXPECT_EQ(list.rows().hidden(c.before, kColEntryId), "1");
  }
  BookPrompts p;
  RecipientList list(p);
  EXPECT_EQ(list.addGroup(rootPath("none.mdb"), 202), RecipientList::GroupAdd::Missing);
  EXPECT_TRUE(p.said.empty());  // no message when the group cannot be read
}

TEST_F(PhoneBookTest, TheEntryViewShowsTheColumnsThatHoldAValue) {
  sql("ALTER TABLE datPhonebook ADD COLUMN dummy TEXT");  // columns beyond the ones read do not matter
  sql("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax, companyname, address, gaisentel, mailaddress) "
      "VALUES (102, 1, 'Abe', '03-1', NULL, NULL, NULL, NULL), (102, 2, 'Baker', '', 'B Co', '', '', 'b@x'), "
      "(102, 3, NULL, '05', 'C', 'Road 1', '06', '')");
  struct Case {
    int64_t id;
    const char* text;
  } cases[] = {{1, "Abe\r03-1\rDetails"}, {2, "Baker\r\rDetails\rB Co\rb@x"}, {3, "05\rDetails\rC\rRoad 1\r06"}, {7, ""}};
  for (const Case& c : cases) {
    std::string text = "old";
    EXPECT_EQ(entryViewText(database, c.id, "Details", text), BookRead::Ok);
    EXPECT_EQ(text, c.text) << c.id;
  }
  std::string text;
  EXPECT_EQ(entryViewText(rootPath("none.mdb"), 1, "Details", text), BookRead::Missing);
}

TEST(DeviceBook, LinesAreReadFromTheCodePageAndBadOnesPassedOver) {
  const std::string longName(256, 'n');
  struct Case {
    std::string bytes;
    unsigned codePage;
    Strings entries;  // name|number
    size_t skipped;
  } cases[] = {
      {"OSAKA\t06,1234\r\nO'Neil\t07\r\n", 1252, {"OSAKA|06,1234", "O'Neil|07"}, 0},
      {"no tab\r\n\r\nA\t1\tmore\r\nlast\t9", 1252, {"A|1", "last|9"}, 2},
      {"\xB6\xC4\xB3\t03\r\n\x82\xA0\t04\r\n   \t05\r\n", 932, {"\xEF\xBD\xB6\xEF\xBE\x84\xEF\xBD\xB3|03", "\xE3\x81\x82|04", "|05"}, 0},
      {"\x82\t03\r\n" + longName + "\t1\r\n" + std::string(255, 'n') + "\t2\r\n", 932, {std::string(255, 'n') + "|2"}, 2},
      {"caf\xE9\t1\r\n", 1252, {"caf\xC3\xA9|1"}, 0},
      // Control characters in a field: no entry of that line.
      {std::string("A\0B\t1\r\nC\t0\x00" "3\r\nD\r\t4\r\r\nE\t5\r\n", 26), 1252, {"E|5"}, 3},
  };
  for (const Case& c : cases) {
    size_t skipped = 99;
    Strings got;
    for (const DeviceEntry& e : parseDevicePhoneBook(c.bytes, c.codePage, &skipped)) got.push_back(e.name + "|" + e.number);
    EXPECT_EQ(got, c.entries) << c.bytes;
    EXPECT_EQ(skipped, c.skipped) << c.bytes;
  }
}

class ImportTest : public PhoneBookTest {
 protected:
  void SetUp() override {
    PhoneBookTest::SetUp();
    s.programFolder = rootPath("prog");
    s.database = database;
    s.directoryPath = rootPath("device");
    s.countryCode = 1;
    fs::create_directories(s.programFolder);
    fs::create_directories(s.directoryPath);
  }
  void deviceList(const std::string& bytes) {
    ASSERT_TRUE(testkit::writeFile(plat::path::join(s.directoryPath, "DevPhone.csv"), bytes));
  }
  Strings entries() {
    Strings out;
    plat::db::Database d;
    EXPECT_EQ(plat::db::Database::open(database, d), plat::db::Result::Ok);
    d.forEach("SELECT tourokuid, foldaid, name, IFNULL(kananame, 'NULL'), gaisenfax, faxcheck, countryno "
              "FROM datPhonebook WHERE tourokuid > 0 ORDER BY tourokuid",
              {}, [&](const std::vector<plat::db::Value>& r) {
                std::string line;
                for (const auto& v : r) line += (line.empty() ? "" : "|") + v.asText();
                out.push_back(line);
                return true;
              });
    return out;
  }
  DispatcherSettings s;
};

TEST_F(ImportTest, NumbersThePhoneBookLacksBecomeEntriesOfTheirIndexFolders) {
  sql("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax) VALUES "
      "(102, 1, 'Old', '03-1111'), (102, 2, 'Two', NULL), (102, 4, 'Four', '9')");
  // Kept and Twice hold numbers of entries by their dial characters.
  deviceList("Kept\t(03)-1111\r\nabe\t06,1\r\nTwice\t0 6,1\r\nO'Neil\t07-1\r\n   \t07\r\nno tab line\r\n9 Ltd\t08\r\n");
  plat::ui::script::Script script;  // no box is expected
  importDevicePhoneBook(s, 0, messages);
  EXPECT_EQ(entries().size(), 3u);  // GetDevPhone 0: nothing
  importDevicePhoneBook(s, 1, messages);
  EXPECT_EQ(entries(), (Strings{"1|102|Old|NULL|03-1111||", "2|102|Two|NULL|||", "3|102|abe|NULL|06,1|0|1",
                                "4|102|Four|NULL|9||", "5|106|O'Neil|NULL|07-1|0|1", "6|110||NULL|07|0|1",
                                "7|110|9 Ltd|NULL|08|0|1"}));
  EXPECT_FALSE(fs::exists(plat::path::join(s.programFolder, "DevPhone.csv")));
  EXPECT_TRUE(fs::exists(plat::path::join(s.directoryPath, "DevPhone.csv")));
  importDevicePhoneBook(s, 1, messages);  // again: everything is there
  EXPECT_EQ(entries().size(), 7u);
  EXPECT_TRUE(script.asked().empty());
}

// A root whose device folder is the program folder: the list is read
// where it lies and stays for the next import.
TEST_F(ImportTest, AListInTheProgramFolderItselfIsKept) {
  s.directoryPath = s.programFolder;
  deviceList("Kept\t03-1111\r\n");
  importDevicePhoneBook(s, 1, messages);
  EXPECT_EQ(entries(), (Strings{"1|105|Kept|NULL|03-1111|0|1"}));
  EXPECT_TRUE(fs::exists(plat::path::join(s.programFolder, "DevPhone.csv")));
}

TEST_F(ImportTest, AnImportedEntryTakesNoGroupFromTheDeletedEntryOfItsNumber) {
  sql("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax) VALUES (102, 1, 'Old', '03-1111')");
  sql("INSERT INTO datGroup VALUES (2, 202), (1, 202)");  // entry 2 deleted elsewhere, its membership kept
  deviceList("New\t06,1\r\n");
  importDevicePhoneBook(s, 1, messages);
  EXPECT_EQ(entries().back(), "2|106|New|NULL|06,1|0|1");
  plat::db::Database d;
  ASSERT_EQ(plat::db::Database::open(database, d), plat::db::Result::Ok);
  plat::db::Value members;
  ASSERT_EQ(d.scalar("SELECT group_concat(tourokuid) FROM datGroup", {}, members), plat::db::Result::Ok);
  EXPECT_EQ(members.asText(), "1");
}

TEST_F(ImportTest, TheJapanesePhoneBookFilesKanaNames) {
  s.countryCode = 81;
  deviceList("\xB6\xC4\xB3\t1\r\n\x89\xC1\x93\xA1\t2\r\n \xB1\t3\r\nO'Hara\t4\r\n");
  importDevicePhoneBook(s, 1, messages);
  EXPECT_EQ(entries(), (Strings{"1|103|\xEF\xBD\xB6\xEF\xBE\x84\xEF\xBD\xB3|\xEF\xBD\xB6\xEF\xBE\x84\xEF\xBD\xB3|1|0|81",
                                "2|112|\xE5\x8A\xA0\xE8\x97\xA4||2|0|81", "3|112| \xEF\xBD\xB1||3|0|81",
                                "4|112|O'Hara||4|0|81"}));
}

TEST_F(ImportTest, AListInUtf8IsReadAsUtf8) {
  // As the suite's device stack writes it; the same bytes in code page 932
  // would be other characters or none.
  s.countryCode = 81;
  deviceList("\xEF\xBD\xB6\xEF\xBE\x84\xEF\xBD\xB3\t1\r\n\xE5\x8A\xA0\xE8\x97\xA4\t2\r\n");
  importDevicePhoneBook(s, 1, messages);
  EXPECT_EQ(entries(), (Strings{"1|103|\xEF\xBD\xB6\xEF\xBE\x84\xEF\xBD\xB3|\xEF\xBD\xB6\xEF\xBE\x84\xEF\xBD\xB3|1|0|81",
                                "2|112|\xE5\x8A\xA0\xE8\x97\xA4||2|0|81"}));
}

TEST_F(ImportTest, AMissingDatabaseStopsTheImportWithTheDatabaseMessage) {
  deviceList("A\t1\r\nB\t2\r\n");
  s.database = rootPath("none.mdb");
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, labels.get("Message13"));
  importDevicePhoneBook(s, 1, messages);
  EXPECT_EQ(script.asked().size(), 1u);  // once, not per line
  EXPECT_FALSE(fs::exists(plat::path::join(s.programFolder, "DevPhone.csv")));
}

// A database that refuses the entries (here a trigger, as a lock held past
// the busy wait or a full disk would) is said once, with the word that the
// rest waits for the next import, and the next import adds the whole list.
TEST_F(ImportTest, ADatabaseThatRefusesAnEntryIsSaidOnceAndTheNextImportAddsTheRest) {
  deviceList("A\t1\r\nB\t2\r\nC\t3\r\n");
  sql("CREATE TRIGGER refuse BEFORE INSERT ON datPhonebook BEGIN SELECT RAISE(ABORT, 'refused'); END");
  {
    plat::ui::script::Script script;
    script.messageBox(plat::ui::id::Ok, labels.get("Message83"));
    importDevicePhoneBook(s, 1, messages);
    ASSERT_EQ(script.asked().size(), 1u);  // once, not per line
    EXPECT_NE(script.asked()[0].text.find(labels.get("Message11")), std::string::npos);
    EXPECT_NE(labels.get("Message83"), "");
  }
  EXPECT_TRUE(entries().empty());
  EXPECT_FALSE(fs::exists(plat::path::join(s.programFolder, "DevPhone.csv")));
  sql("DROP TRIGGER refuse");
  plat::ui::script::Script none;
  importDevicePhoneBook(s, 1, messages);
  EXPECT_EQ(entries().size(), 3u);
  EXPECT_TRUE(none.asked().empty());
}

}  // namespace
}  // namespace dispatcher
