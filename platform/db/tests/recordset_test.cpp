// Recordsets on one table and on queries: moving, fields, changes.
#include <gtest/gtest.h>
#include <plat/db.h>
#include <testkit/suite_root.h>

#include <testkit/db_schemas.h>

namespace {

using plat::db::Database;
using plat::db::Recordset;
using plat::db::Result;
using plat::db::Transaction;
using plat::db::Value;

class DbRecordset : public ::testing::Test {
 protected:
  // Leaves three rows with tourokuid 0 to 2: Carol, alice and Bob, with gaisenfax 0, 100 and 200.
  // The tests rely on these ids and on the mixed case of the names.
  void SetUp() override {
    path = dir.at("DeDid.mdb");
    ASSERT_EQ(Database::create(path, dbfixture::faxDatabase()), Result::Ok);
    ASSERT_EQ(Database::open(path, db), Result::Ok);
    int id = 0;
    for (const char* n : {"Carol", "alice", "Bob"}) {
      ASSERT_EQ(db.execute("INSERT INTO datPhonebook(foldaid, tourokuid, name, gaisenfax) VALUES(101, ?, ?, ?)",
                           {id, n, id * 100}),
                Result::Ok);
      ++id;
    }
  }
  testkit::TempFolder dir;
  std::string path;
  // Declared after the folder, so it is destroyed first and the file is closed before its folder
  // goes.
  Database db;
};

TEST_F(DbRecordset, FilterSortAndFields) {
  Recordset rs;
  // The bound 0 leaves out Carol. By bytes "Bob" would come before "alice", so the expected order
  // shows that the collation is applied.
  ASSERT_EQ(Recordset::openTable(db, "datPhonebook", "tourokuid > ?", "name COLLATE NVTEXT", {0}, rs), Result::Ok);
  ASSERT_EQ(rs.recordCount(), 2u);
  EXPECT_EQ(rs.text("NAME"), "alice");  // field names and this order ignore case
  EXPECT_EQ(rs.integer("TourokuId"), 1);
  EXPECT_TRUE(rs.isNull("companyname"));
  // A null reads as empty text, so only isNull tells it from a stored empty string.
  EXPECT_EQ(rs.text("companyname"), "");
  EXPECT_EQ(rs.integer("faxcheck"), 0);
  EXPECT_EQ(rs.text("gaisenfax"), "100");
  // A wrong field name yields a null value, the same as a null field; lastError tells them apart.
  EXPECT_TRUE(rs.value("nosuch").isNull());
  EXPECT_EQ(rs.lastError().result, Result::InvalidArgument);
  rs.moveNext();
  EXPECT_EQ(rs.text("name"), "Bob");
  rs.moveNext();
  EXPECT_TRUE(rs.eof());
  // Past the last record a read gives null and sets an error, and moveFirst makes the recordset
  // usable again.
  EXPECT_TRUE(rs.value("name").isNull());
  EXPECT_EQ(rs.lastError().result, Result::NoCurrentRecord);
  rs.moveFirst();
  EXPECT_EQ(rs.text("name"), "alice");
  // "[table]" as the Jet default SQL names it.
  ASSERT_EQ(Recordset::openTable(db, "[datPhonebook]", rs), Result::Ok);
  EXPECT_EQ(rs.recordCount(), 3u);
  // An empty result is no error.
  ASSERT_EQ(Recordset::openQuery(db, "SELECT * FROM datPhonebook WHERE tourokuid > 99", {}, rs), Result::Ok);
  EXPECT_TRUE(rs.eof());
  // The columns are known even when no row came back.
  EXPECT_EQ(rs.fieldCount(), 16u);
}

TEST_F(DbRecordset, AddEditRemove) {
  Recordset rs;
  // Holds just Carol's row, tourokuid 0, which is edited here and removed further down.
  ASSERT_EQ(Recordset::openTable(db, "datPhonebook", "tourokuid = ?", "", {0}, rs), Result::Ok);
  ASSERT_EQ(rs.edit(), Result::Ok);
  ASSERT_EQ(rs.set("CompanyName", "Own Co"), Result::Ok);
  EXPECT_EQ(rs.text("companyname"), "Own Co");  // the edit buffer reads back
  ASSERT_EQ(rs.update(), Result::Ok);
  EXPECT_EQ(rs.text("companyname"), "Own Co");
  ASSERT_EQ(rs.addNew(), Result::Ok);
  rs.set("tourokuid", 7);
  rs.set("name", "Dave");
  rs.set("foldaid", 40000);  // an Integer column
  // 40000 is above 32767, the most an Integer column takes. The refused update keeps the new
  // record pending, so correcting foldaid alone is enough and the other fields are not set again.
  EXPECT_EQ(rs.update(), Result::Constraint);
  rs.set("foldaid", 104);
  ASSERT_EQ(rs.update(), Result::Ok);
  EXPECT_EQ(rs.recordCount(), 1u);  // a new row does not join the recordset
  Value v;
  ASSERT_EQ(db.scalar("SELECT companyname FROM datPhonebook WHERE tourokuid=0", {}, v), Result::Ok);
  EXPECT_EQ(v.asText(), "Own Co");
  ASSERT_EQ(db.scalar("SELECT name FROM datPhonebook WHERE tourokuid=7", {}, v), Result::Ok);
  EXPECT_EQ(v.asText(), "Dave");
  // After addNew the current record is again the one from before: this removes tourokuid 0 and not
  // the new row 7, as the count below confirms.
  ASSERT_EQ(rs.remove(), Result::Ok);
  // A removal leaves no current record, so both edit and a second remove are refused.
  EXPECT_EQ(rs.edit(), Result::NoCurrentRecord);
  EXPECT_EQ(rs.remove(), Result::NoCurrentRecord);
  ASSERT_EQ(db.scalar("SELECT count(*) FROM datPhonebook WHERE tourokuid=0", {}, v), Result::Ok);
  EXPECT_EQ(v.asInteger(), 0);
  // A query recordset is read only.
  ASSERT_EQ(Recordset::openQuery(db, "SELECT * FROM datPhonebook", {}, rs), Result::Ok);
  EXPECT_EQ(rs.edit(), Result::InvalidArgument);
  EXPECT_EQ(rs.set("name", "x"), Result::InvalidArgument);
}

TEST_F(DbRecordset, ChangedMeanwhileGivesConflict) {
  Database other;
  ASSERT_EQ(Database::open(path, other), Result::Ok);
  Recordset rs;
  ASSERT_EQ(Recordset::openTable(db, "datPhonebook", "tourokuid = 1", "", {}, rs), Result::Ok);
  // Only the case differs, so the check for changes must compare exactly; a case-blind one would
  // miss this.
  ASSERT_EQ(other.execute("UPDATE datPhonebook SET name='ALICE' WHERE tourokuid=1"), Result::Ok);  // case only
  // The edit itself succeeds, because the stored row is compared only when update or remove
  // writes.
  ASSERT_EQ(rs.edit(), Result::Ok);
  rs.set("companyname", "x");
  EXPECT_EQ(rs.update(), Result::Conflict);
  EXPECT_EQ(rs.remove(), Result::Conflict);
  // Opening again reads the row as it is now, which clears the conflict and sets up the next case.
  ASSERT_EQ(Recordset::openTable(db, "datPhonebook", "tourokuid = 1", "", {}, rs), Result::Ok);
  ASSERT_EQ(other.execute("DELETE FROM datPhonebook WHERE tourokuid=1"), Result::Ok);
  rs.edit();
  rs.set("companyname", "x");
  // A row deleted meanwhile counts as a conflict too, not as a missing record.
  EXPECT_EQ(rs.update(), Result::Conflict);
}

TEST_F(DbRecordset, TransactionsRollBackUnlessCommitted) {
  {
    Transaction tx(db);
    ASSERT_TRUE(tx.ok());
    ASSERT_EQ(db.execute("DELETE FROM datPhonebook"), Result::Ok);
    {
      // A transaction begun inside another can be undone by itself while the outer one stays open.
      Transaction inner(db);
      ASSERT_TRUE(inner.ok());
      db.execute("INSERT INTO datGroup VALUES(1, 202)");
    }  // the inner part is undone alone
    Value v;
    db.scalar("SELECT count(*) FROM datGroup", {}, v);
    EXPECT_EQ(v.asInteger(), 0);
  }
  Value v;
  db.scalar("SELECT count(*) FROM datPhonebook", {}, v);
  // The outer transaction ended without a commit, so its delete is undone and all three rows are
  // back.
  EXPECT_EQ(v.asInteger(), 3);
  {
    Transaction tx(db);
    db.execute("DELETE FROM datPhonebook WHERE tourokuid=0");
    {
      Transaction inner(db);
      db.execute("INSERT INTO datGroup VALUES(1, 202)");
      EXPECT_EQ(inner.commit(), Result::Ok);
    }
    EXPECT_EQ(tx.commit(), Result::Ok);
    // A transaction commits once; a second call is refused and changes nothing, as the counts
    // below show.
    EXPECT_EQ(tx.commit(), Result::InvalidArgument);
  }
  db.scalar("SELECT count(*) FROM datPhonebook", {}, v);
  EXPECT_EQ(v.asInteger(), 2);
  db.scalar("SELECT count(*) FROM datGroup", {}, v);
  EXPECT_EQ(v.asInteger(), 1);
}

}  // namespace
