// The stores as their other readers see them: the fax sender's dial
// string from Handoff.ini, the cover sheet's sender record from row 0, the
// registry values with their markers, and the folder choice.
#include "support.h"

#include <coverlet/fax_database.h>
#include <coverlet/field_record.h>
#include <faxtools/dial_prefix.h>
#include <faxtools/settings.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace habitat::testing {
namespace {

using StoresTest = HabitatTest;

// The settings go the whole way: saved to Handoff.ini here, then turned into a number by the fax
// sender's own jobDialString, so a change of key or format on one side alone shows up as a wrong
// dial string.
TEST_F(StoresTest, SavedPrefixesAndPinReachTheFaxSendersDialString) {
  setDedid("PinCode", "1");
  reload();
  DialSettings d;
  d.local = "9";
  d.longDistance = "0";
  d.international = "010";
  d.pin = "12*4";
  struct Case {
    int position;
    const char* kind;
    const char* dialled;
  };
  // The position places the PIN: 0 leaves it out, 1 puts it before the number, 2 after it, wrapped
  // as P...N. The kind picks the prefix: "1" local, "2" long distance, "3" international, "0"
  // none. So position 1 with kind "2" gives P12*4N, then 0, then 5550001.
  const Case cases[] = {{0, "1", "95550001"}, {1, "2", "P12*4N05550001"}, {2, "3", "0105550001P12*4N"},
                        {1, "0", "P12*4N5550001"}};
  for (const Case& c : cases) {
    // The return value lists the captions of settings that could not be written, so empty means
    // all were stored.
    ASSERT_TRUE(writeDialSettings(p, d, c.position).empty());
    EXPECT_EQ(dispatcher::jobDialString(p.dedidCfg, p.handoffIni, c.kind, "5550001"), c.dialled) << c.position;
    const DialSettings back = loadDialSettings(p);
    // Holds for position 0 too: a PIN that is not dialled is still stored and read back.
    EXPECT_EQ(back.pin, "12*4");
    EXPECT_EQ(back.pinPosition, c.position);
  }
  // The file that holds the PIN is its user's alone.
  struct stat st{};
  ASSERT_EQ(::stat(plat::profile::resolveFile(p.handoffIni).c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StoresTest, AnUnknownPinPositionStaysAsStoredAndWithoutThePinPageThePinIsNotRead) {
  setHandoff("PinCode", "777");
  setHandoff("PinCodeflg", "5");
  setDedid("PinCode", "0");
  reload();
  DialSettings d = loadDialSettings(p);
  EXPECT_EQ(d.pin, "");
  // 5 is none of the positions 0 to 2, yet it is loaded as it stands, neither clamped nor reset.
  EXPECT_EQ(d.pinPosition, 5);
  // Without a position the stored flag is left untouched, so the 5 survives. The PIN is written
  // all the same, and as d.pin was loaded empty, the stored 777 is replaced by nothing.
  ASSERT_TRUE(writeDialSettings(p, d, std::nullopt).empty());
  EXPECT_EQ(handoff("PinCodeflg"), "5");
  EXPECT_EQ(handoff("PinCode"), "");
  // A Handoff.ini that cannot be written is reported setting by setting,
  // by the captions of the boxes and of the PIN options.
  const std::vector<int> everyCaption{52, 53, 50, 194, 190};
  const std::string file = plat::profile::resolveFile(p.handoffIni);
  ::chmod(file.c_str(), 0400);
  // Root is not held back by permission bits, so the read-only file proves nothing there; the
  // folder further down covers that case.
  if (::geteuid() != 0) {
    EXPECT_EQ(writeDialSettings(p, d, 1), everyCaption);
  }
  ::chmod(file.c_str(), 0600);
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);  // refused also to a user who may write anything
  EXPECT_EQ(writeDialSettings(p, d, 1), everyCaption);
  // No position, no write of it: 190, the caption for the PIN options, drops out of the list and
  // the other four remain.
  EXPECT_EQ(writeDialSettings(p, d, std::nullopt), (std::vector<int>{52, 53, 50, 194}));
}

TEST_F(StoresTest, RowZeroIsAddedWhole_AndTheCoverSheetReadsItBack) {
  execute("DELETE FROM datPhonebook WHERE tourokuid = 0");
  OwnData none;
  EXPECT_EQ(loadOwnData(p, none), OwnLoad::NoRow);
  OwnData d;
  d.texts = {"Acme", "Sales", "Ann Lee", "Head", "1 Main St", "03-1111", "12", "03-2222", "", ""};
  ASSERT_TRUE(saveOwnData(p, d));
  // d.country was left empty; in the row -1 stands for no country number.
  EXPECT_EQ(scalar("SELECT countryno FROM datPhonebook WHERE tourokuid = 0"), "-1");
  EXPECT_EQ(scalar("SELECT foldaid FROM datPhonebook WHERE tourokuid = 0"), "0");
  EXPECT_EQ(scalar("SELECT faxcheck FROM datPhonebook WHERE tourokuid = 0"), "0");
  EXPECT_EQ(scalar("SELECT keisyou FROM datPhonebook WHERE tourokuid = 0"), "");  // empty, not Null
  EXPECT_EQ(scalar("SELECT naisenfax FROM datPhonebook WHERE tourokuid = 0"), "");

  plat::db::Database db;
  ASSERT_EQ(plat::db::Database::open(p.databasePath, db), plat::db::Result::Ok);
  const auto own = coverlet::ownEntry(db);
  // Closed before the saves below, which open the database by themselves.
  db.close();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->companyname.value_or("<null>"), "Acme");
  EXPECT_EQ(own->mailaddress.value_or("<null>"), "");
  EXPECT_EQ(own->countryno.value_or(0), -1);
  const CoverFieldRecord r = coverlet::senderRecord(&*own);
  EXPECT_EQ(plat::text::getField(r.name, sizeof r.name), "Ann Lee");
  EXPECT_EQ(plat::text::getField(r.gaisenfax, sizeof r.gaisenfax), "03-2222");
  EXPECT_EQ(r.countryno[0], 0);  // no country number: nothing drawn

  // A country number is kept; the row is edited in place, not added twice.
  d.country = "81";
  // Row 0 exists by now, so this save takes the other path, updating instead of adding.
  ASSERT_TRUE(saveOwnData(p, d));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datPhonebook WHERE tourokuid = 0"), "1");
  OwnData back;
  ASSERT_EQ(loadOwnData(p, back), OwnLoad::Loaded);
  EXPECT_EQ(back.country, "81");
  EXPECT_EQ(back.texts, d.texts);
}

TEST_F(StoresTest, AnUnreadableRowOrDatabaseIsToldApart) {
  OwnData d;
  ASSERT_TRUE(saveOwnData(p, d));
  // The row must exist for this to hit it, hence the save above. A Null country makes the load
  // refuse the whole row, with a result of its own.
  execute("UPDATE datPhonebook SET countryno = NULL WHERE tourokuid = 0");
  EXPECT_EQ(loadOwnData(p, d), OwnLoad::NullCountry);
  // The temporary stream is flushed and closed at the end of this statement, so the next load
  // meets the finished text.
  std::ofstream(p.databasePath, std::ios::trunc) << "not a database";
  EXPECT_EQ(loadOwnData(p, d), OwnLoad::CannotOpen);
  EXPECT_FALSE(saveOwnData(p, d));
}

TEST_F(StoresTest, RegistryValuesAndTheirMarkers) {
  testkit::qtApp();
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* out;
    bool dedidBox = false;
  };
  // A missing value and a missing key name give different markers. A missing Dedid.cfg returns the
  // same marker as a missing value, and only the message box tells the two apart.
  const Case cases[] = {
      {"stored", [] {}, "OUT"},
      {"value missing", [this] { setMfpValue("Out Data Path", ""); }, kRegLoss},
      {"key name missing", [this] { setDedid("mfp_subkey", "", "initialization"); }, kIniLoss},
      {"Dedid.cfg missing", [this] { std::filesystem::remove(p.dedidCfg); }, kRegLoss, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages the same stores, so key name and value are put back first. The spaces
    // around OUT show that the value is trimmed when read.
    setDedid("mfp_subkey", kMfpKey, "initialization");
    setMfpValue("Out Data Path", "  OUT  ");
    c.arrange();
    plat::ui::script::Script script;
    if (c.dedidBox) script.messageBox(plat::ui::id::Ok, "Not Found This File (Dedid.cfg)");
    EXPECT_EQ(readRegistrySetting(p, "Out Data Path"), c.out);
    EXPECT_EQ(script.unanswered(), 0u);
  }
}

TEST_F(StoresTest, OnlyChangedFolderValuesAreWrittenAndFailedWritesAreReported) {
  PathValues remembered = loadPathValues(p);
  EXPECT_EQ(remembered.connection, 1);
  PathValues now = remembered;
  EXPECT_TRUE(savePathValues(p, remembered, now).changedLabels.empty());
  now.out = rootPath("journals");
  // remembered is both input and output: a value is written only where now differs from it, and
  // after a successful write it takes over the new value.
  PathSave s = savePathValues(p, remembered, now);
  EXPECT_EQ(s.changedLabels, std::vector<int>{183});
  EXPECT_TRUE(s.failedLabels.empty());
  EXPECT_EQ(mfpValue("Out Data Path"), rootPath("journals"));
  EXPECT_EQ(remembered.out, now.out);
  // All four changed, the device key gone: its two values are said to have
  // failed, and only the two written are said to take effect.
  now = {0, "m", "o", "i"};
  setDedid("mfp_subkey", "SOFTWARE\\Norvalent\\Nowhere", "initialization");
  s = savePathValues(p, remembered, now);
  // Connection and the Mfp folder lie under the fax key and are written; Out and In lie under the
  // device key, which now names nothing. One failing key does not stop the other's values.
  EXPECT_EQ(s.changedLabels, (std::vector<int>{172, 185}));
  EXPECT_EQ(s.failedLabels, (std::vector<int>{183, 184}));
  // The fax sender's start-up reads them.
  EXPECT_EQ(dispatcher::readRegistryString(kFaxKey, "Connected Form"), "Client");
  EXPECT_EQ(dispatcher::readRegistryString(kFaxKey, "Mfp Data Path"), "m");
  // The two that failed are tried again at the next save, and written once
  // the key is there again.
  setDedid("mfp_subkey", kMfpKey, "initialization");
  // Only 183 and 184 come back: the failed values were not taken into remembered and still differ,
  // while the two written earlier now match and are skipped.
  s = savePathValues(p, remembered, now);
  EXPECT_EQ(s.changedLabels, (std::vector<int>{183, 184}));
  EXPECT_TRUE(s.failedLabels.empty());
  EXPECT_EQ(mfpValue("Out Data Path"), "o");
  EXPECT_EQ(mfpValue("In Data Path"), "i");
  EXPECT_TRUE(savePathValues(p, remembered, now).changedLabels.empty());
}

TEST_F(StoresTest, TheFolderChoiceTakesOnlyTheFolderOfTheMarkerFile) {
  testkit::qtApp();
  const std::string journals = rootPath("journals");
  // The folder must be there first, as a file stream creates the file but not its folder.
  ASSERT_TRUE(plat::path::ensureFolder(journals));
  std::ofstream(plat::path::join(journals, "SndLogbook.mdb")) << "x";
  std::ofstream(plat::path::join(journals, "Other.mdb")) << "x";
  struct Case {
    const char* what;
    std::string box;
    std::optional<std::string> chosen;
    std::string result;
  };
  // Choosing the marker file yields its folder. Any other file, or a cancel (nullopt), falls back
  // to the text already in the box, less a trailing slash.
  const Case cases[] = {
      {"marker chosen", "", plat::path::join(journals, "SndLogbook.mdb"), journals},
      {"another file", "/old", plat::path::join(journals, "Other.mdb"), "/old"},
      {"cancelled, box empty", "", std::nullopt, ""},
      {"cancelled, trailing slash dropped", journals + "/", std::nullopt, journals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ui::script::Script script;
    script.openFile(c.chosen);
    EXPECT_EQ(browseDataFolder(nullptr, p, c.box, 0, "Locate", "Send journal", "Habitat"), c.result);
    // The file dialog is the one thing asked, also when the wrong file is chosen.
    ASSERT_EQ(script.asked().size(), 1u);
  }
}

}  // namespace
}  // namespace habitat::testing
