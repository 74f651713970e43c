#pragma once
// A fresh suite root with a send and a receive folder, Ledger bound by
// name, and a look into the files beside it.
#include <testkit/journal_client.h>

#include <plat/db.h>
#include <plat/path.h>
#include <testkit/busy_pauses.h>
#include <testkit/rollback_journals.h>
#include <testkit/fixture.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace ledger::testing {

class LedgerTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    std::string why;
    ASSERT_TRUE(j.load(why)) << why;
    folder = rootPath("out") + "/";
    inFolder = rootPath("in") + "/";
    ASSERT_TRUE(plat::path::ensureFolder(folder));
    ASSERT_TRUE(plat::path::ensureFolder(inFolder));
  }

  // Enters a lone job (or a broadcast row) and returns its RecId.
  int32_t enter(int32_t broadcast = 0, const std::map<std::string, std::string>& fields = {}) {
    const std::string r = SendJob(fields);
    return j.create(folder.c_str(), r.c_str(), &broadcast);
  }
  int32_t release(int32_t id) { return j.waitReady(folder.c_str(), &id); }
  int32_t take(uint8_t (&row)[kOutJobRowSize], uint16_t base = 0) {
    std::memset(row, 0, sizeof row);
    std::memcpy(row + out_job::Status.offset, &base, 2);
    return j.take(folder.c_str(), row);
  }
  int32_t end(uint8_t (&row)[kOutJobRowSize], int16_t code) {
    std::memcpy(row + out_job::ErrCode.offset, &code, 2);
    const int32_t id = RowInt(row, out_job::RecId);
    return j.done(folder.c_str(), row, &id);
  }
  int32_t del(int32_t id, DeleteConfirmProc confirm = nullptr) {
    const DeleteRequest r{id, confirm};
    return j.del(folder.c_str(), &r);
  }

  // Read-only looks into a journal file, as the journal viewer opens it.
  std::vector<std::vector<plat::db::Value>> rows(const std::string& sql, const std::string& file = "SndLogbook.mdb") {
    std::vector<std::vector<plat::db::Value>> out;
    plat::db::Database db;
    plat::db::OpenOptions o;
    o.access = plat::db::Access::ReadOnly;
    const std::string path = (file == "RcvLogbook.mdb" ? inFolder : folder) + file;
    EXPECT_EQ(plat::db::Database::open(path, db, o), plat::db::Result::Ok) << path;
    EXPECT_EQ(db.forEach(sql, {}, [&](const std::vector<plat::db::Value>& v) {
      out.push_back(v);
      return true;
    }),
              plat::db::Result::Ok)
        << sql;
    return out;
  }
  int64_t value(const std::string& sql, const std::string& file = "SndLogbook.mdb") {
    const auto r = rows(sql, file);
    return r.empty() || r[0].empty() ? -9999 : r[0][0].asInteger();
  }
  std::string text(const std::string& sql, const std::string& file = "SndLogbook.mdb") {
    const auto r = rows(sql, file);
    return r.empty() || r[0].empty() ? "<none>" : r[0][0].asText();
  }
  // Sets columns directly, as a state the operations would reach.
  void poke(const std::string& sql, const std::string& file = "SndLogbook.mdb") {
    plat::db::Database db;
    const std::string path = (file == "RcvLogbook.mdb" ? inFolder : folder) + file;
    ASSERT_EQ(plat::db::Database::open(path, db), plat::db::Result::Ok);
    ASSERT_EQ(db.execute(sql), plat::db::Result::Ok) << sql << ": " << db.lastError().text;
  }

  Journal j;
  std::string folder, inFolder;
};

using dbfixture::RollbackJournals;

// Runs `command` while a connection of its own reads the journal `path`
// (kept with the rollback journal): each commit meanwhile waits for it and
// is refused once the busy wait, passing at once, is over.  False when the
// read could not be begun or no commit waited.
inline bool whileJournalRead(const std::string& path, const std::function<void()>& command) {
  dbfixture::BusyPauses instant({}, false);
  plat::db::Database reader;
  plat::db::Value n;
  if (plat::db::Database::open(path, reader) != plat::db::Result::Ok ||
      reader.execute("BEGIN") != plat::db::Result::Ok ||
      reader.scalar("SELECT COUNT(*) FROM sqlite_schema", {}, n) != plat::db::Result::Ok)
    return false;
  command();
  return reader.execute("ROLLBACK") == plat::db::Result::Ok && instant.pauses() > 0;
}

}  // namespace ledger::testing
