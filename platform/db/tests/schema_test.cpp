// Tables made from a schema refuse what their column types do not hold;
// statements compare text without regard to letter case.
#include <gtest/gtest.h>
#include <plat/db.h>

#include <testkit/db_schemas.h>

namespace {

using plat::db::Column;
using plat::db::Database;
using plat::db::Index;
using plat::db::Result;
using plat::db::Table;
using plat::db::Value;

class DbSchema : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Database::openMemory(db), Result::Ok);
    Table t{"T",
            {Column::longInt("id"), Column::byte("b"), Column::integer("i"), Column::longInt("l"), Column::text("t", 4),
             Column::memo("m"), Column::real("d"), Column::dateTime("stamp"), Column::text("req", 10).notNull(),
             Column::text("nz", 10).noZeroLength(), Column::integer("def").byDefault(7), Column::binary("bin")},
            {Index{"PrimaryKey", {"id"}, true}, Index{"uniq", {"l"}, false, true}}};
    ASSERT_EQ(db.createTable(t), Result::Ok);
  }
  Result insert(const char* column, Value v) {
    return db.execute(std::string("INSERT INTO T(req, ") + column + ") VALUES('x', ?)", {std::move(v)});
  }
  Database db;
};

TEST_F(DbSchema, RefusesWhatTheColumnCannotHold) {
  struct Case {
    const char* column;
    Value value;
    Result want;
  } cases[] = {
      {"b", 255, Result::Ok},
      {"b", 256, Result::Constraint},
      {"b", -1, Result::Constraint},
      {"i", 32767, Result::Ok},
      {"i", 40000, Result::Constraint},
      {"i", -32769, Result::Constraint},
      {"l", 2147483647LL, Result::Ok},
      {"l", 2147483648LL, Result::Constraint},
      {"i", "12", Result::Ok},  // a decimal text is a number
      {"i", "1x", Result::Constraint},
      {"i", 1.5, Result::Constraint},
      {"t", "abcd", Result::Ok},
      {"t", "abcde", Result::Constraint},
      {"t", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", Result::Ok},  // four characters, eight bytes
      {"m", std::string(100000, 'm'), Result::Ok},
      {"d", 2.5, Result::Ok},
      {"d", "abc", Result::Constraint},
      {"stamp", "2001-02-03 09:05:07", Result::Ok},
      {"stamp", "2001-02-30 09:05:07", Result::Constraint},
      {"stamp", "2001-02-03T09:05:07", Result::Constraint},
      {"stamp", "01/02/03 09:05:07", Result::Constraint},
      {"nz", "", Result::Constraint},
      {"nz", "a", Result::Ok},
      {"bin", plat::db::Blob{0, 1, 2}, Result::Ok},
  };
  for (const auto& c : cases) EXPECT_EQ(insert(c.column, c.value), c.want) << c.column << " " << c.value.asText();
  EXPECT_EQ(db.execute("INSERT INTO T(b) VALUES(1)"), Result::Constraint);  // req is required
  EXPECT_EQ(db.lastError().result, Result::Constraint);
  EXPECT_NE(db.lastError().text.find("req"), std::string::npos);
}

TEST_F(DbSchema, KeysDefaultsAndNulls) {
  ASSERT_EQ(db.execute("INSERT INTO T(id, req, l) VALUES(5, 'x', 1)"), Result::Ok);
  EXPECT_EQ(db.execute("INSERT INTO T(id, req) VALUES(5, 'y')"), Result::Constraint);
  EXPECT_EQ(db.execute("INSERT INTO T(req, l) VALUES('y', 1)"), Result::Constraint);  // unique index
  Value v;
  ASSERT_EQ(db.scalar("SELECT def FROM T WHERE id=5", {}, v), Result::Ok);
  EXPECT_EQ(v.asInteger(), 7);
  ASSERT_EQ(db.scalar("SELECT t FROM T WHERE id=5", {}, v), Result::Ok);
  EXPECT_TRUE(v.isNull());
  EXPECT_EQ(v.asText(), "");
  EXPECT_EQ(v.asInteger(), 0);
}

// Columns compare by their bytes; a statement asks for the case-blind
// comparison with the collation, or compares folded texts.
TEST_F(DbSchema, CaseBlindComparisonsInEveryCasedScriptAreTheStatements) {
  const char* names[] = {"m\xc3\xbcller", "\xd0\x9c\xd0\x9e\xd0\xa1\xd0\x9a\xd0\x92\xd0\x90",        "O'Neil", "zeta",
                         "Alpha",         "\xce\xa3\xce\x99\xce\xa3\xce\xa5\xce\xa6\xce\x9f\xce\xa3"};
  int id = 1;
  for (const char* n : names)
    ASSERT_EQ(db.execute("INSERT INTO T(id, req, m) VALUES(?, 'x', ?)", {id++, n}), Result::Ok);
  struct Case {
    const char* probe;
    int id;
  } cases[] = {
      {"M\xc3\x9cLLER", 1},                                     // Latin with diaeresis
      {"\xd0\xbc\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0", 2},  // Cyrillic
      {"o'neil", 3},
      {"\xcf\x83\xce\xb9\xcf\x83\xcf\x85\xcf\x86\xce\xbf\xcf\x82", 6},  // Greek, final sigma
  };
  for (const auto& c : cases) {
    for (const char* sql : {"SELECT id FROM T WHERE m = ? COLLATE NVTEXT", "SELECT id FROM T WHERE nvfold(m) = nvfold(?)"}) {
      Value v;
      ASSERT_EQ(db.scalar(sql, {c.probe}, v), Result::Ok);
      EXPECT_EQ(v.asInteger(), c.id) << sql << " " << c.probe;
    }
    Value bytes;
    ASSERT_EQ(db.scalar("SELECT id FROM T WHERE m = ?", {c.probe}, bytes), Result::Ok);
    EXPECT_TRUE(bytes.isNull()) << c.probe;
  }
  std::vector<std::string> order;
  db.forEach("SELECT m FROM T WHERE id IN (3, 4, 5) ORDER BY m COLLATE NVTEXT", {}, [&](const std::vector<Value>& r) {
    order.push_back(r[0].asText());
    return true;
  });
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "O'Neil", "zeta"}));
  EXPECT_EQ(plat::db::compareText("ABC", "abc"), 0);
  EXPECT_LT(plat::db::compareText("abc", "ABD"), 0);
  EXPECT_GT(plat::db::compareText("abc\xff", "abc"), 0);  // stray bytes still order
}

// A folded key column serves the collation's lookups and order: folds are
// equal exactly when the collation finds the texts equal, and their bytes
// order as it orders the texts, in every cased script and past stray bytes.
TEST(DbFold, FoldsOrderAsTheCollation) {
  const std::string texts[] = {
      "", "a", "A", "ab", "aB\xc3\x9f", "Stra\xc3\x9f" "e", "STRASSE", "\xc3\x84rger", "\xc3\xa4rger", "zebra",
      "\xd0\x96\xd0\xa3\xd0\xa0\xd0\x9d\xd0\x90\xd0\x9b", "\xd0\xb6\xd1\x83\xd1\x80\xd0\xbd\xd0\xb0\xd0\xbb",  // Cyrillic
      "\xce\xa3\xce\x8a\xce\xa3", "\xcf\x83\xce\xaf\xcf\x82",                                                  // Greek
      "\xd4\xb1\xd5\x80", "\xd5\xa1\xd5\xb0",                                                                  // Armenian
      "\xf0\x90\x90\x80", "\xf0\x90\x90\xa8",                          // Deseret, four bytes
      "\xe6\x97\xa5\xe6\x9c\xac", "\xef\xbc\xa1", "\xef\xbd\x81",      // CJK, full-width A and a
      "ab\xff", "ab\x80", "ab\xc3", "\xc3\x28", "\xf4\x8f\xbf\xbf",    // stray bytes, the last code point
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& a : texts)
    for (const auto& b : texts) {
      const std::string fa = plat::db::foldText(a), fb = plat::db::foldText(b);
      EXPECT_EQ(sign(plat::db::compareText(a, b)), sign(fa.compare(fb))) << a << " / " << b;
    }
  EXPECT_EQ(plat::db::foldText("\xd0\x96\xd0\xa3\xd0\xa0\xd0\x9d\xd0\x90\xd0\x9b"),
            "\xd0\xb6\xd1\x83\xd1\x80\xd0\xbd\xd0\xb0\xd0\xbb");
}

}  // namespace
