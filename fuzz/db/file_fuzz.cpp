// Database files with damaged bytes: a journal file is built once, then each
// input patches it (pairs of a 16-bit offset and a byte; an odd first byte
// cuts the file short) before it is opened, read and written.  Whatever the
// damage, the calls answer with a result and nothing crashes.
#include <plat/db.h>
#include <testkit/suite_root.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

plat::db::Schema fuzzSchema() {
  using plat::db::Column;
  return {{plat::db::Table{
      "T_OutLog",
      {Column::longInt("RecId"), Column::integer("Status"), Column::text("CSName", 32).notNull(),
       Column::dateTime("EntryTime"), Column::byte("DelFlag")},
      {plat::db::Index{"PrimaryKey", {"RecId"}, true}, plat::db::Index{"ByName", {"CSName"}, false, true}}}}};
}

struct Base {
  testkit::TempFolder dir;
  std::string path = dir.at("SndLogbook.mdb");
  std::string bytes;
  Base() {
    std::string seed = dir.at("seed.mdb");
    plat::db::Database::create(seed, fuzzSchema());
    {
      plat::db::Database db;
      plat::db::Database::open(seed, db);
      plat::db::Transaction tx(db);
      for (int i = 1; i <= 60; ++i)
        db.execute("INSERT INTO T_OutLog VALUES(?, ?, ?, '2001-02-03 09:05:07', 0)",
                   {i, i % 17, "Name " + std::to_string(i)});
      tx.commit();
      db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::ifstream f(seed, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Base base;
  std::string file = base.bytes;
  size_t i = 0;
  if (size > 0 && (data[0] & 1)) {
    file.resize(file.size() * data[0] / 256);
    i = 1;
  }
  for (; i + 3 <= size && !file.empty(); i += 3)
    file[(data[i] | data[i + 1] << 8) % file.size()] = static_cast<char>(data[i + 2]);
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((base.path + suffix).c_str());
  {
    std::ofstream f(base.path, std::ios::binary);
    f << file;
  }
  for (plat::db::Access access : {plat::db::Access::ReadOnly, plat::db::Access::Shared}) {
    plat::db::Database db;
    if (plat::db::Database::open(base.path, db, plat::db::OpenOptions{access, 0}) != plat::db::Result::Ok) continue;
    plat::db::Recordset rs;
    if (plat::db::Recordset::openTable(db, "T_OutLog", "DelFlag = 0", "CSName", {}, rs) == plat::db::Result::Ok) {
      for (; !rs.eof(); rs.moveNext()) (void)rs.text("CSName");
      rs.moveFirst();
      if (!rs.eof() && rs.edit() == plat::db::Result::Ok) {
        rs.set("Status", 3);
        rs.update();
      }
    }
    db.execute("DELETE FROM T_OutLog WHERE RecId = ?", {5});
    plat::db::Value v;
    db.scalar("PRAGMA integrity_check", {}, v);
  }
  return 0;
}
