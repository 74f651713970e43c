// Shared set-up of the journal viewer's tests.
#include "support.h"

#include <plat/path.h>
#include <plat/profile.h>
#include <testkit/program.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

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

void JournalTest::addFinishedRows(int count, const std::string& pages) {
  execute("SndLogbook.mdb", "DELETE FROM T_OutLog");
  execute("SndLogbook.mdb",
          "INSERT INTO T_OutLog (RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, "
          "EndTime, BcId, APName, OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, DelFlag) "
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) SELECT i, 0, 16, 0, "
          "'FaxDriver', 0, 2, printf('SND%05d.rqt', i), " +
              pages +
              ", printf('25/01/01 %02d:%02d:%02d', i / 3600, (i / 60) % 60, i % 60), '', 0, '', 'Doc', 'DESK1', "
              "'Name ' || i, '0123', '', '', '', 0 FROM n",
          {count});
}

namespace {

// A varint of the file format at `at`, moved past it.
uint64_t varint(const std::string& page, size_t& at) {
  uint64_t value = 0;
  for (int i = 0; i < 9 && at < page.size(); ++i) {
    const auto byte = uint8_t(page[at++]);
    if (i == 8) return (value << 8) | byte;
    value = (value << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) break;
  }
  return value;
}

// The record ids of a table leaf page's cells.
std::set<int64_t> leafIds(const std::string& page) {
  std::set<int64_t> ids;
  const size_t cells = size_t(uint8_t(page[3])) << 8 | uint8_t(page[4]);
  for (size_t c = 0; c < cells; ++c) {
    size_t at = size_t(uint8_t(page[8 + 2 * c])) << 8 | uint8_t(page[9 + 2 * c]);
    varint(page, at);  // the payload's size
    ids.insert(int64_t(varint(page, at)));
  }
  return ids;
}

}  // namespace

JournalTest::DamagedPage JournalTest::damageLeafHolding(int64_t id) {
  // Written into the file whole, without pages left free.
  execute("SndLogbook.mdb", "VACUUM");
  execute("SndLogbook.mdb", "PRAGMA wal_checkpoint(TRUNCATE)");
  std::fstream f(plat::path::join(outFolder, "SndLogbook.mdb"), std::ios::in | std::ios::out | std::ios::binary);
  std::string header(100, '\0');
  f.read(header.data(), 100);
  const size_t size = size_t(uint8_t(header[16])) << 8 | uint8_t(header[17]);
  DamagedPage damaged;
  std::string page(size == 1 ? 65536 : size, '\0');
  // Page 1 holds the file's header and the schema.
  for (std::streamoff at = std::streamoff(page.size()); f.seekg(at) && f.read(page.data(), page.size());
       at += page.size())
    if (page[0] == 0x0D)
      if (std::set<int64_t> ids = leafIds(page); ids.count(id)) {
        damaged = {at, page, std::move(ids)};
        break;
      }
  f.clear();
  EXPECT_GE(damaged.at, 0) << "no leaf page holds " << id;
  if (damaged.at < 0) return damaged;
  f.seekp(damaged.at);
  f.put(char(0x7F));  // no page type
  return damaged;
}

void JournalTest::mend(const DamagedPage& page) {
  std::fstream f(plat::path::join(outFolder, "SndLogbook.mdb"), std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(page.at);
  f.write(page.bytes.data(), std::streamsize(page.bytes.size()));
}

}  // namespace logbook::testing
