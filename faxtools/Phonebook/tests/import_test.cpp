// The device's address list into the phone book: the file's lines in
// UTF-8 and in the ANSI code page (checked with iconv), numbering and
// folders, the list fetched from DevSim by AddrFetch and imported through
// the window's button, and two processes importing at once.
#include "support.h"

#include <phonebook/device_import.h>
#include <phonebook/phone_panel.h>

#include <addrfetch/addrfetch.h>
#include <devsim/chain.h>
#include <devsim/fax_services.h>

#include <plat/file.h>
#include <plat/folders.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace phonebook::testing {
namespace {

using plat::ui::script::Script;
namespace fs = std::filesystem;

class ImportTest : public PhonebookTest {
 protected:
  void writeDeviceFile(const std::string& bytes) {
    std::ofstream(plat::path::join(deviceFolder, kDeviceAddressList), std::ios::binary) << bytes;
  }
  // UTF-8 text in code page 932, by iconv.
  std::string sjis(const std::string& utf8) {
    const std::string in = rootPath("utf8.txt"), out = rootPath("sjis.txt");
    std::ofstream(in, std::ios::binary) << utf8;
    EXPECT_TRUE(testkit::runTool({"iconv", "-f", "UTF-8", "-t", "CP932", in}, out).ok());
    std::ifstream f(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string entries() {
    return scalar("SELECT group_concat(tourokuid || ':' || foldaid || ':' || name || ':' || ifnull(kananame, '-') || ':' "
                  "|| gaisenfax, '|') FROM (SELECT * FROM datPhonebook WHERE tourokuid > 0 ORDER BY tourokuid)");
  }
};

TEST_F(ImportTest, LinesAreReadInUtf8OrTheCodePageAndBadOnesCounted) {
  size_t skipped = 0;
  std::vector<DeviceLine> lines = parseDeviceAddressList("Smith\t03,1234\r\nno tab here\r\n\t06,5\textra\r\n", 1, skipped);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "Smith");
  EXPECT_EQ(lines[0].number, "03,1234");
  EXPECT_EQ(lines[1].name, "");
  EXPECT_EQ(lines[1].number, "06,5");
  EXPECT_EQ(skipped, 1u);
  // A number that dials nothing (a heading, no number, pauses alone) is no
  // entry; one of the dial characters with a digit is.
  lines = parseDeviceAddressList("Name\tFax\r\nNone\t\r\nPause\t,,\r\nOk\t03-1 2,*#\r\n", 1, skipped);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "Ok");
  EXPECT_EQ(skipped, 3u);
  // Code page 932 (not UTF-8 as a whole): the kana come back as UTF-8; a
  // byte outside the code page passes its line over.
  const std::string file = sjis("ｱｵｷ\t03,1\r\n山田\t03,2\r\n") + "bad\x82 \t03,3\r\n";
  lines = parseDeviceAddressList(file, 81, skipped);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "ｱｵｷ");
  EXPECT_EQ(lines[1].name, "山田");
  EXPECT_EQ(skipped, 1u);
  // A UTF-8 file that an editor began with its byte-order mark: the mark is
  // no part of the first name.
  lines = parseDeviceAddressList("\xEF\xBB\xBFM\xC3\xBCller\t03,1\r\n", 1, skipped);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "Müller");
  // A UTF-16 file is neither: every line is passed over and counted (the
  // NUL after its last line feed as one more), none becomes an entry of
  // NUL-filled text.
  std::string utf16;
  ASSERT_TRUE(plat::text::convertCodePage("\xEF\xBB\xBFM\xC3\xBCller\t03,1\r\nK\xC3\xB6nig\t03,2\r\n",
                                          plat::text::kCodePageUtf8, plat::text::kCodePageUtf16, utf16));
  lines = parseDeviceAddressList(utf16, 1, skipped);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(skipped, 3u);
}

TEST_F(ImportTest, FaxNumbersCompareWithHyphenAndCommaAsOne) {
  EXPECT_TRUE(sameFaxNumber("03-1234", "03,1234"));
  EXPECT_TRUE(sameFaxNumber("03,1234", "03,1234"));
  EXPECT_FALSE(sameFaxNumber("03 1234", "03,1234"));
  EXPECT_FALSE(sameFaxNumber("031234", "03,1234"));
  EXPECT_FALSE(sameFaxNumber("03-12345", "03,1234"));
}

TEST_F(ImportTest, EntriesTakeTheLowestFreeNumbersAndTheFoldersOfTheirNames) {
  for (int id : {1, 2, 4}) addEntry({id, 102, "Old", "9" + std::to_string(id)});
  EXPECT_EQ(addDeviceEntry(s.databasePath, 1, {"smith", "03,1"}), Added::Added);
  EXPECT_EQ(addDeviceEntry(s.databasePath, 1, {"O'Neil", "03,2"}), Added::Added);
  EXPECT_EQ(addDeviceEntry(s.databasePath, 1, {"1st", "03,3"}), Added::Added);
  EXPECT_EQ(addDeviceEntry(s.databasePath, 1, {"Zeta", "03-1"}), Added::Held);  // typed with "-", arriving with ","
  EXPECT_EQ(addDeviceEntry(s.databasePath, 1, {"", "03,4"}), Added::Added);
  EXPECT_EQ(entries(), "1:102:Old::91|2:102:Old::92|3:107:smith:-:03,1|4:102:Old::94|5:106:O'Neil:-:03,2|"
                       "6:110:1st:-:03,3|7:110::-:03,4");
  EXPECT_EQ(scalar("SELECT countryno || faxcheck || companyname FROM datPhonebook WHERE tourokuid = 3"), "10");

  execute("DELETE FROM datPhonebook WHERE tourokuid > 0");
  setDedid("CountryCode", "81");
  ASSERT_EQ(check(), 0);
  EXPECT_EQ(addDeviceEntry(s.databasePath, 81, {"ｶﾄｳ", "1"}), Added::Added);
  EXPECT_EQ(addDeviceEntry(s.databasePath, 81, {"ﾜﾀﾅﾍﾞ", "2"}), Added::Added);
  EXPECT_EQ(addDeviceEntry(s.databasePath, 81, {"山田", "3"}), Added::Added);
  EXPECT_EQ(addDeviceEntry(s.databasePath, 81, {" ｶﾄｳ", "4"}), Added::Added);
  EXPECT_EQ(addDeviceEntry(s.databasePath, 81, {"ｶ ﾄ", "5"}), Added::Added);
  EXPECT_EQ(entries(), "1:103:ｶﾄｳ:ｶﾄｳ:1|2:111:ﾜﾀﾅﾍﾞ:ﾜﾀﾅﾍﾞ:2|3:112:山田::3|4:112: ｶﾄｳ::4|5:112:ｶ ﾄ::5");
}

// One import reads the book once; an entry another program adds or removes
// between two lines is seen at the next line, for the comparison and for
// the numbering.
TEST_F(ImportTest, AnImportReadsTheBookOnceAndAgainAfterAnotherProgramWrote) {
  for (int id : {1, 2, 4}) addEntry({id, 102, "Old", "9" + std::to_string(id)});
  plat::db::Database d;
  ASSERT_EQ(plat::db::Database::open(s.databasePath, d), plat::db::Result::Ok);
  DeviceImporter importer(d, 1);
  int32_t id = 0;
  EXPECT_EQ(importer.add({"Adams", "03,1"}, &id), Added::Added);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(importer.add({"Baker", "03,2"}, &id), Added::Added);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(importer.add({"Adams again", "03-1"}, &id), Added::Held);  // a line before counts
  EXPECT_EQ(importer.add({"Old again", "92"}, &id), Added::Held);
  EXPECT_EQ(importer.reads(), 1u);
  // Another program: entry 6 with a number still to come, entry 1 removed.
  execute("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax) VALUES (102, 6, 'Typed', '03-9')");
  execute("DELETE FROM datPhonebook WHERE tourokuid = 1");
  EXPECT_EQ(importer.add({"Clark", "03,9"}, &id), Added::Held);
  EXPECT_EQ(importer.add({"Dunn", "03,10"}, &id), Added::Added);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(importer.add({"Evans", "03,11"}, &id), Added::Added);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(importer.reads(), 2u);
  EXPECT_EQ(entries(), "1:103:Dunn:-:03,10|2:102:Old::92|3:102:Adams:-:03,1|4:102:Old::94|5:102:Baker:-:03,2|"
                       "6:102:Typed:-:03-9|7:103:Evans:-:03,11");
}

TEST_F(ImportTest, TheButtonImportsAFileOnceAndReportsThePassedLines) {
  testkit::qtApp();
  addEntry({1, 107, "Smith", "03-1111"});
  writeDeviceFile(sjis("Smith again\t03,1111\r\nBrown\t03,2222\r\nBrown twice\t03,2222\r\n") + "no tab\r\nx\x81\t1\r\n");
  PhonePanel panel(s, labels);
  panel.show();
  QApplication::processEvents();
  Script script;
  script.messageBox(plat::ui::id::Ok, "2 lines");
  QTest::mouseClick(panel.button(panel::Import), Qt::LeftButton);
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].style & 0xF0, plat::ui::mb::IconInformation);
  EXPECT_EQ(entries(), "1:107:Smith::03-1111|2:102:Brown:-:03,2222");
  EXPECT_EQ(panel.rows().size(), 2u);  // the list reloaded
  // A second run adds nothing; the device's file stays and no copy is left.
  script.messageBox(plat::ui::id::Ok, "2 lines");
  QTest::mouseClick(panel.button(panel::Import), Qt::LeftButton);
  EXPECT_EQ(entries(), "1:107:Smith::03-1111|2:102:Brown:-:03,2222");
  EXPECT_TRUE(fs::exists(plat::path::join(deviceFolder, kDeviceAddressList)));
  EXPECT_FALSE(fs::exists(plat::path::join(folder, kDeviceAddressList)));
  for (const auto& f : fs::directory_iterator(plat::folders::tempFolder()))
    EXPECT_NE(f.path().filename().string().rfind("DevPhone", 0), 0u) << f.path();
  // No file: the folder is named and nothing imported.  No device folder:
  // label 110 with the stop icon.
  fs::remove(plat::path::join(deviceFolder, kDeviceAddressList));
  script.messageBox(plat::ui::id::Ok, "holds no address list");
  QTest::mouseClick(panel.button(panel::Import), Qt::LeftButton);
  ASSERT_EQ(script.asked().size(), 3u);
  EXPECT_NE(script.asked()[2].text.find(deviceFolder), std::string::npos) << script.asked()[2].text;
  EXPECT_EQ(script.asked()[2].style, plat::ui::mb::Ok | plat::ui::mb::IconInformation);
  setMfpValue("Directory Path", "");
  script.messageBox(plat::ui::id::Ok, labels.get(110));
  QTest::mouseClick(panel.button(panel::Import), Qt::LeftButton);
  ASSERT_EQ(script.asked().size(), 4u);
  EXPECT_EQ(script.asked()[3].style, plat::ui::mb::Ok | plat::ui::mb::IconError);
}

// An import that adds nothing tells why, naming the file where it took no
// entry from it; lines passed over are counted in the same box.
TEST_F(ImportTest, AnImportThatAddsNothingSaysWhy) {
  testkit::qtApp();
  addEntry({1, 107, "Smith", "03-1111"});
  struct Case {
    const char* file;
    int label;
    const char* counted;  // the passed lines' count, or null
  };
  const Case cases[] = {
      {"", 142, nullptr},
      {"\r\n", 142, nullptr},
      {"Name Number\r\n", 142, "1 lines"},
      {"Name\tFax number\r\n", 142, "1 lines"},  // a heading dials nothing
      {"no tab\r\nx\x81\t1\r\n", 142, "2 lines"},
      {"Smith again\t03,1111\r\n", 143, nullptr},
      {"Smith again\t03,1111\r\nno tab\r\n", 143, "1 lines"},
  };
  PhonePanel panel(s, labels);
  panel.show();
  QApplication::processEvents();
  const std::string file = plat::path::join(deviceFolder, kDeviceAddressList);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.file));
    writeDeviceFile(c.file);
    Script script;
    script.messageBox(plat::ui::id::Ok);
    QTest::mouseClick(panel.button(panel::Import), Qt::LeftButton);
    ASSERT_EQ(script.asked().size(), 1u);
    const plat::ui::script::Asked box = script.asked()[0];
    EXPECT_EQ(box.style, plat::ui::mb::Ok | plat::ui::mb::IconInformation);
    EXPECT_NE(box.text.find("nothing was imported"), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find(file) != std::string::npos, c.label == 142) << box.text;
    EXPECT_EQ(box.text.find(c.counted ? c.counted : "lines of"), c.counted ? 0u : std::string::npos) << box.text;
  }
  EXPECT_EQ(entries(), "1:107:Smith::03-1111");
}

// A database that refuses a line (here a trigger, as a lock held by another
// program past the busy wait or a full disk would) ends the import with one
// box that says the rest was left out; the entries before stay, and the
// next import adds the rest without doubling any.  A book without a free
// entry number says that instead, and that it has no room for the rest.
TEST_F(ImportTest, ARefusedLineEndsTheImportWithOneBoxAndTheNextImportAddsTheRest) {
  testkit::qtApp();
  writeDeviceFile("Adams\t03,1\r\nBaker\t03,2\r\nClark\t03,3\r\nDunn\t03,4\r\n");
  execute("CREATE TRIGGER refuse BEFORE INSERT ON datPhonebook WHEN NEW.name = 'Clark' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  PhonePanel panel(s, labels);
  panel.show();
  QApplication::processEvents();
  const std::string rest = labels.get(136);
  {
    Script script;
    script.messageBox(plat::ui::id::Ok, rest);
    QTest::mouseClick(panel.button(panel::Import), Qt::LeftButton);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, labels.get(110) + "\r\n" + labels.get(111) + "\r\n" + rest);
    EXPECT_EQ(script.asked()[0].style, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  }
  EXPECT_EQ(entries(), "1:102:Adams:-:03,1|2:102:Baker:-:03,2");
  EXPECT_EQ(panel.rows().size(), 2u);
  execute("DROP TRIGGER refuse");
  {
    Script none;
    QTest::mouseClick(panel.button(panel::Import), Qt::LeftButton);
    EXPECT_TRUE(none.asked().empty());
  }
  EXPECT_EQ(entries(), "1:102:Adams:-:03,1|2:102:Baker:-:03,2|3:102:Clark:-:03,3|4:103:Dunn:-:03,4");
  // Every entry number taken: the numbering's message, once.
  execute("WITH RECURSIVE n(i) AS (SELECT 5 UNION ALL SELECT i + 1 FROM n WHERE i < 32767) "
          "INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax) SELECT 110, i, '', 'x' || i FROM n");
  writeDeviceFile("Evans\t03,5\r\nFord\t03,6\r\n");
  const std::string noRoom = labels.get(141);
  ASSERT_NE(noRoom.find("no room for more entries"), std::string::npos) << noRoom;
  Script script;
  script.messageBox(plat::ui::id::Ok, noRoom);
  QTest::mouseClick(panel.button(panel::Import), Qt::LeftButton);
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, labels.get(112) + "\r\n" + noRoom);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datPhonebook WHERE gaisenfax IN ('03,5', '03,6')"), "0");
}

// The device's lists fetched by AddrFetch from the simulated device into
// the device folder, then imported.
TEST_F(ImportTest, TheListFetchedFromTheDeviceBecomesEntries) {
  setDedid("CountryCode", "81");
  ASSERT_EQ(check(), 0);
  devsim::DeviceChain chain;
  ASSERT_TRUE(chain.start(root(), devsim::ChainOptions{})) << chain.error();
  devsim::AddressLists lists;
  lists.abbreviated = {{"06-1234", plat::text::toShiftJis("ｵｵｻｶ")}, {"03-5555", "O'Brien"}};
  lists.oneTouch = {{"06-1234", plat::text::toShiftJis("ﾆﾄﾞﾒ")}, {"045-1", plat::text::toShiftJis("横浜")}};
  devsim::ServeAddressLists(*chain.fax, lists);
  plat::Library lib = plat::Library::load("AddrFetch.dll");
  ASSERT_TRUE(lib) << lib.error();
  const auto note = lib.function<addrfetch::MfpGetAddressNoteFn>("MfpGetAddressNote");
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(note(chain.installed.folder.c_str()), 0) << chain.log();
  setMfpValue("Directory Path", chain.installed.folder);
  Script script;
  const ImportOutcome first = importDeviceAddressList(s, labels);
  EXPECT_EQ(first.added, 3u);
  EXPECT_EQ(first.held, 1u);
  EXPECT_EQ(entries(), "1:102:ｵｵｻｶ:ｵｵｻｶ:06,1234|2:112:O'Brien::03,5555|3:112:横浜::045,1");
  EXPECT_TRUE(script.asked().empty());
  script.messageBox(plat::ui::id::Ok, labels.get(143));
  EXPECT_EQ(importDeviceAddressList(s, labels).added, 0u);
  EXPECT_EQ(script.asked().size(), 1u);
  chain.stop();
}

// Both as on a local disk and in the network-share mode (a rollback
// journal), where the fresh copy of the shipped file is still marked for
// WAL and both programs' opens meet its switch.
TEST_F(ImportTest, TwoProcessesImportingAtOnceShareNoNumber) {
  auto pairs = [](const std::string& prefix) {
    std::vector<std::string> out;
    for (int i = 0; i < 40; ++i) out.push_back(prefix + std::to_string(i) + ":" + prefix + "-" + std::to_string(i));
    out.push_back("Shared:03-0000");
    return out;
  };
  // The share mode for this process and the peers it starts, until the end.
  struct ShareMode {
    void on() {
      ::setenv("NORVALENT_DB_ROLLBACK", "1", 1);
      plat::db::setLogSink([](std::string_view) {});
    }
    ~ShareMode() {
      ::unsetenv("NORVALENT_DB_ROLLBACK");
      plat::db::setLogSink(nullptr);
    }
  } shareMode;
  for (const bool share : {false, true}) {
    SCOPED_TRACE(share ? "network-share mode" : "local");
    if (share) {
      TearDown();
      SetUp();
      shareMode.on();
    }
    testkit::ToolProcess a, b;
    for (auto [p, prefix] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
      std::vector<std::string> argv{helperPath("phonebook_peer"), "import", s.databasePath, "1"};
      for (std::string& pair : pairs(prefix)) argv.push_back(std::move(pair));
      ASSERT_TRUE(p->start(argv));
      ASSERT_EQ(p->readLine(std::chrono::seconds(30)), "ready");
    }
    a.write("go\n");
    b.write("go\n");
    std::vector<std::string> answers;
    for (testkit::ToolProcess* p : {&a, &b})
      for (int i = 0; i < 41; ++i) answers.push_back(p->readLine(std::chrono::seconds(60)).value_or("none"));
    EXPECT_EQ(a.wait(std::chrono::seconds(30)), 0);
    EXPECT_EQ(b.wait(std::chrono::seconds(30)), 0);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "held"), 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "failed"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM datPhonebook WHERE tourokuid > 0"), "81");
    EXPECT_EQ(scalar("SELECT MAX(tourokuid) FROM datPhonebook"), "81");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM datPhonebook WHERE gaisenfax = '03-0000'"), "1");
  }
}

}  // namespace
}  // namespace phonebook::testing
