/*
 * Gives each test a program folder, registry values and settings files to work on, and the calls
 * to change and read them back. SetUp builds the folder first, then writes the configuration and
 * the registry values, and last derives the program values and labels from them. The database
 * calls and the Handoff.ini calls take their paths from those derived values, so they work only
 * after that.
 */
#include "support.h"

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <testkit/program.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace habitat::testing {

namespace fs = std::filesystem;
namespace reg = plat::registry;

namespace {

std::string readValue(const char* key, const std::string& name) {
  reg::Key k;
  std::string v;
  if (reg::Key::open(reg::Hive::LocalMachine, key, k) != reg::Result::Ok || k.queryString(name, v) != reg::Result::Ok)
    return "<none>";
  return v;
}

}  // namespace

void HabitatTest::SetUp() {
  SuiteRootTest::SetUp();
  folder = rootPath("prog");
  ASSERT_TRUE(plat::path::ensureFolder(folder));
  for (const auto& entry : fs::directory_iterator(buildProgramFolder())) {
    const std::string name = entry.path().filename().string();
    // These are left out of the links because a write through a link would change the build's own
    // file. The prefix test also leaves out files whose names go on after the database's name.
    if (name == kDedidCfg || name.rfind(std::string(kDatabase), 0) == 0) continue;
    fs::create_symlink(entry.path(), fs::path(folder) / name);
  }
  fs::copy_file(fs::path(buildProgramFolder()) / std::string(kDatabase), fs::path(folder) / std::string(kDatabase));
  setDedid("fax_subkey", kFaxKey, "initialization");
  setDedid("mfp_subkey", kMfpKey, "initialization");
  setDedid("CountryCode", "1");
  setFaxValue("Connected Form", "Server");
  setFaxValue("Mfp Data Path", rootPath("porter"));
  setMfpValue("Out Data Path", rootPath("out"));
  setMfpValue("In Data Path", rootPath("in"));
  // Comes after the configuration is written, since the program values are derived from it, and
  // before the labels, which need the label file's path.
  reload();
  labels = Labels(p.labelFile);
}

void HabitatTest::setDedid(const std::string& key, const std::string& value, const char* section) {
  plat::profile::writeString(section, key.c_str(), value.empty() ? nullptr : value.c_str(),
                             plat::path::join(folder, kDedidCfg));
}
void HabitatTest::setFaxValue(const std::string& name, const std::string& value) {
  testkit::setRegistryValue(kFaxKey, name, value);
}
void HabitatTest::setMfpValue(const std::string& name, const std::string& value) {
  testkit::setRegistryValue(kMfpKey, name, value);
}
std::string HabitatTest::mfpValue(const std::string& name) const { return readValue(kMfpKey, name); }

void HabitatTest::setHandoff(const std::string& key, const std::string& value) {
  plat::profile::writeString(kSetteidata, key.c_str(), value.empty() ? nullptr : value.c_str(), p.handoffIni);
}
std::string HabitatTest::handoff(const std::string& key) const {
  return plat::profile::value(kSetteidata, key, p.handoffIni).value_or("<none>");
}

void HabitatTest::execute(const std::string& sql, const plat::db::Params& params) {
  plat::db::Database db;
  // A failed assertion leaves only this function: the test that called it runs on, with the
  // failure recorded.
  ASSERT_EQ(plat::db::Database::open(p.databasePath, db), plat::db::Result::Ok);
  ASSERT_EQ(db.execute(sql, params), plat::db::Result::Ok) << sql << ": " << db.lastError().text;
  db.close();
}

std::string HabitatTest::scalar(const std::string& sql) {
  plat::db::Database db;
  if (plat::db::Database::open(p.databasePath, db) != plat::db::Result::Ok) return "<no database>";
  std::string out;
  bool any = false;
  db.forEach(sql, {}, [&](const std::vector<plat::db::Value>& row) {
    any = true;
    out = row[0].isNull() ? "NULL" : row[0].asText();
    return false;
  });
  db.close();
  return any ? out : "";
}

}  // namespace habitat::testing
