// Shared set-up of the phone-book editor's tests.
#include "support.h"

#include <plat/path.h>
#include <plat/profile.h>
#include <testkit/program.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace phonebook::testing {

namespace fs = std::filesystem;

// Builds a program folder of the test's own with settings that pass the check. The order matters:
// the folders come before the files put in them, and the settings before the check that reads
// them.
void PhonebookTest::SetUp() {
  SuiteRootTest::SetUp();
  folder = rootPath("prog");
  deviceFolder = rootPath("device");
  for (const std::string& f : {folder, deviceFolder}) ASSERT_TRUE(plat::path::ensureFolder(f));
  for (const auto& entry : fs::directory_iterator(buildProgramFolder())) {
    const std::string name = entry.path().filename().string();
    // The database with its write-ahead files is copied, not linked.
    if (name == kDedidCfg || name.rfind(std::string(kFaxDatabase), 0) == 0) continue;
    // Links suffice for files the tests only read. A write through a link would land in the build
    // folder that other tests start from, so the settings file is written anew and the database is
    // copied.
    fs::create_symlink(entry.path(), fs::path(folder) / name);
  }
  fs::copy_file(fs::path(buildProgramFolder()) / std::string(kFaxDatabase), fs::path(folder) / std::string(kFaxDatabase));
  setDedid("fax_subkey", kFaxKey);
  setDedid("mfp_subkey", kMfpKey);
  setDedid("CountryCode", "1");
  setFaxValue("SOFTWARE NAME", "Dispatcher.exe");
  setMfpValue("Directory Path", deviceFolder);
  // Fills in the paths inside s, which the label file on the next line and the database helpers
  // below depend on.
  setFilePaths(s, folder);
  labels = Labels(s.labelFilePath);
  ASSERT_EQ(check(), 0);
}

// Fails the test for each label key that was asked for but not found, unless the test listed it in
// lacking.
void PhonebookTest::TearDown() {
  for (const std::string& key : labels.missing())
    if (!lacking.count(key)) ADD_FAILURE() << "CoverletLabel.ini lacks " << key;
  SuiteRootTest::TearDown();
}

int PhonebookTest::check() { return settingsFailureLabel(s); }

// An empty value is passed as null, to remove the key, so this helper cannot store an empty one.
// The registry helpers below pass an empty string on as it is.
void PhonebookTest::setDedid(const std::string& key, const std::string& value) {
  plat::profile::writeString(std::string(kInitSection).c_str(), key.c_str(), value.empty() ? nullptr : value.c_str(),
                             plat::path::join(folder, kDedidCfg));
}
void PhonebookTest::setFaxValue(const std::string& name, const std::string& value) {
  testkit::setRegistryValue(kFaxKey, name, value);
}
void PhonebookTest::setMfpValue(const std::string& name, const std::string& value) {
  testkit::setRegistryValue(kMfpKey, name, value);
}

// Uses a connection of its own for each call. A failed ASSERT leaves only this function; the
// calling test runs on with the failure recorded.
void PhonebookTest::execute(const std::string& sql, const plat::db::Params& params) {
  plat::db::Database db;
  ASSERT_EQ(plat::db::Database::open(s.databasePath, db), plat::db::Result::Ok);
  ASSERT_EQ(db.execute(sql, params), plat::db::Result::Ok) << sql << ": " << db.lastError().text;
  db.close();
}

// EXPECT is used because ASSERT cannot return from a function with a result. Numbers come back as
// text too, so compare with "1", not 1.
std::string PhonebookTest::scalar(const std::string& sql, const plat::db::Params& params) {
  plat::db::Database db;
  EXPECT_EQ(plat::db::Database::open(s.databasePath, db), plat::db::Result::Ok);
  plat::db::Value v;
  EXPECT_EQ(db.scalar(sql, params, v), plat::db::Result::Ok) << sql << ": " << db.lastError().text;
  return v.asText();
}

// The country comes from s, not from the entry, so change s.countryCode first to add one for
// another country.
void PhonebookTest::addEntry(const Entry& e) {
  execute("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, name, kananame, gaisenfax, faxcheck, countryno) "
          "VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
          {e.folder, e.id, e.company, e.name, e.kana, e.fax, s.countryCode});
}

// No columns are named, so the values must keep the table's own column order; addMember relies on
// the same.
void PhonebookTest::addGroup(int32_t id, const std::string& name, int32_t countryCode) {
  execute("INSERT INTO datFolda VALUES (?, ?, ?)", {id, name, countryCode});
}

void PhonebookTest::addMember(int32_t entry, int32_t group) {
  execute("INSERT INTO datGroup VALUES (?, ?)", {entry, group});
}

}  // namespace phonebook::testing
