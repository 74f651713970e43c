// Shared set-up of the journal viewer's tests.
#include "support.h"

#include <plat/path.h>
#include <plat/profile.h>
#include <testkit/program.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace logbook::testing {

namespace fs = std::filesystem;

void JournalTest::SetUp() {
  SuiteRootTest::SetUp();
  folder = rootPath("prog");
  outFolder = rootPath("out");
  inFolder = rootPath("in");
  for (const std::string& f : {folder, outFolder, inFolder}) ASSERT_TRUE(plat::path::ensureFolder(f));
  fs::copy_file(fs::path(buildProgramFolder()) / kLabelFile, fs::path(folder) / kLabelFile);
  setDedid("mfp_subkey", kMfpKey);
  setDedid("fax_subkey", kFaxKey);
  setDedid("Viewer_subkey", kViewerKey);
  setDedid("CountryCode", "81");
  setMfpValue("Out Data Path", outFolder);
  setMfpValue("In Data Path", inFolder);
  setFaxValue("Connected Form", "Server");
  setFilePaths(s, folder);
  labels = Labels(s.labelFile);
  std::string why;
  ASSERT_TRUE(j.load(why)) << why;
}

void JournalTest::TearDown() {
  window.reset();
  for (const std::string& key : labels.missing())
    if (!lacking.count(key)) ADD_FAILURE() << "Language_Log.ini lacks " << key;
  SuiteRootTest::TearDown();
}

void JournalTest::setDedid(const std::string& key, const std::string& value) {
  plat::profile::writeString(std::string(kInitSection).c_str(), key.c_str(), value.empty() ? nullptr : value.c_str(),
                             plat::path::join(folder, kDedidCfg));
}
void JournalTest::setFaxValue(const std::string& name, const std::string& value) {
  testkit::setRegistryValue(kFaxKey, name, value);
}
void JournalTest::setMfpValue(const std::string& name, const std::string& value) {
  testkit::setRegistryValue(kMfpKey, name, value);
}

bool JournalTest::start(const std::string& commandLine) {
  return startUp(s, labels, commandLine, [] { return true; });
}

MainWindow& JournalTest::openWindow(const std::string& commandLine) {
  EXPECT_TRUE(start(commandLine));
  window = std::make_unique<MainWindow>(s, labels);
  EXPECT_TRUE(window->load());
  window->show();
  QApplication::processEvents();
  return *window;
}

int32_t JournalTest::addSend(const SendRow& row) {
  const std::string record = ledger::testing::SendJob(
      {{"ComName", row.comName}, {"CSName", row.name}, {"CSNumber", row.number}, {"Pages", std::to_string(row.pages)}});
  const int32_t lone = 0;
  const int32_t id = j.create((outFolder + "/").c_str(), record.c_str(), &lone);
  EXPECT_GE(id, 1);
  execute("SndLogbook.mdb",
          "UPDATE T_OutLog SET EntryTime = ?, Status = ?, ErrCode = ?, BcId = ?, CSPages = ?, DelFlag = ?, "
          "JobFile = ? WHERE RecId = ?",
          {row.entryTime, row.status, row.errCode, row.bcId, row.sentPages, row.delFlag,
           "SND" + std::string(5 - std::to_string(id).size(), '0') + std::to_string(id) + ".rqt", id});
  return id;
}

int32_t JournalTest::addReceive(const ReceiveRow& row) {
  uint8_t record[ledger::kInJobRowSize] = {};
  record[ledger::in_job::JobId.offset] = '1';
  record[ledger::in_job::DRVType.offset] = '0';
  record[ledger::in_job::PortId.offset] = '4';
  std::copy_n(row.remote.begin(), std::min(row.remote.size(), ledger::in_job::CSRemote.width),
              record + ledger::in_job::CSRemote.offset);
  int32_t id = 0;
  EXPECT_EQ(j.createRecv((inFolder + "/").c_str(), record, &id), 1);
  execute("RcvLogbook.mdb", "UPDATE T_InLog SET EntryTime = ?, Status = ?, ErrCode = ?, ScanPages = ? WHERE RecId = ?",
          {row.entryTime, row.status, row.errCode, row.scanPages, id});
  return id;
}

void JournalTest::execute(const std::string& file, const std::string& sql, const plat::db::Params& params) {
  plat::db::Database db;
  const std::string path = plat::path::join(file[0] == 'S' ? outFolder : inFolder, file);
  ASSERT_EQ(plat::db::Database::open(path, db), plat::db::Result::Ok);
  ASSERT_EQ(db.execute(sql, params), plat::db::Result::Ok) << db.lastError().text;
  db.close();
}

}  // namespace logbook::testing
