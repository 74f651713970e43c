/*
 * Checks the registry through its Key handles, through StoreView on another root's store, and
 * through the registry.sqlite file that lies under the suite root. The tests share the
 * SuiteRootTest fixture, whose root decides which store a Key call reaches. Some fork children to
 * show that separate processes share one store. Others lay down tables by hand with plat::db,
 * close that handle and let the registry open the file. The stock sqlite3 tool then serves as an
 * outside witness of what was stored.
 */
#include <plat/db.h>
#include <plat/registry.h>
#include <plat/registry_view.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using plat::registry::Hive;
using plat::registry::Key;
using plat::registry::Result;
using RegistryTest = testkit::SuiteRootTest;

// The two results let a caller tell a key that was never made from one that exists but lacks the
// value. The key made here holds no values, so the query on it must reach the value lookup before
// it fails.
TEST_F(RegistryTest, KeyMissingIsToldApartFromValueMissing) {
  Key k;
  EXPECT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\RQTN\\Absent", k), Result::KeyMissing);
  bool created = false;
  ASSERT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE\\RQTN\\MFP Control", k, &created), Result::Ok);
  EXPECT_TRUE(created);
  // The path differs from the first only in letter case and in using '/' for '\\'. It must name
  // the same key, which the cleared created flag shows.
  ASSERT_EQ(Key::create(Hive::LocalMachine, "software/rqtn/mfp control", k, &created), Result::Ok);
  EXPECT_FALSE(created);
  std::string s;
  EXPECT_EQ(k.queryString("Directory Path", s), Result::ValueMissing);
  Key parent;
  EXPECT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\RQTN", parent), Result::Ok);  // parents made
  // The hive is part of a key's identity: the path just opened under LocalMachine does not exist
  // under CurrentUser.
  EXPECT_EQ(Key::open(Hive::CurrentUser, "SOFTWARE\\RQTN", parent), Result::KeyMissing);
}

TEST_F(RegistryTest, ValuesOfEveryTypeRoundTrip) {
  Key k;
  ASSERT_EQ(Key::create(Hive::CurrentUser, "Software\\Test", k), Result::Ok);
  ASSERT_EQ(k.setString("Name", "Telvora 日本"), Result::Ok);
  ASSERT_EQ(k.setDword("Count", 0xDEADBEEF), Result::Ok);
  // The leading 0 and the 255 catch code that would treat a blob as text or end it at the first
  // zero byte.
  const uint8_t bin[] = {0, 1, 2, 255};
  ASSERT_EQ(k.setBinary("Blob", bin, sizeof bin), Result::Ok);
  ASSERT_EQ(k.setMultiString("List", {"a", "bc", "def"}), Result::Ok);
  // The empty name is a value of its own, the key's default value, and is read back below with the
  // same empty name.
  ASSERT_EQ(k.setString("", "default value"), Result::Ok);

  std::string s;
  uint32_t d = 0;
  std::vector<uint8_t> b;
  std::vector<std::string> m;
  // Value names are looked up without regard to case: "name" finds "Name", and "COUNT" finds
  // "Count".
  EXPECT_EQ(k.queryString("name", s), Result::Ok);
  EXPECT_EQ(s, "Telvora 日本");
  EXPECT_EQ(k.queryDword("COUNT", d), Result::Ok);
  EXPECT_EQ(d, 0xDEADBEEFu);
  EXPECT_EQ(k.queryBinary("Blob", b), Result::Ok);
  // The 4 is the length of bin, so it has to change along with the array.
  EXPECT_EQ(b, std::vector<uint8_t>(bin, bin + 4));
  EXPECT_EQ(k.queryMultiString("List", m), Result::Ok);
  EXPECT_EQ(m, (std::vector<std::string>{"a", "bc", "def"}));
  EXPECT_EQ(k.queryString("", s), Result::Ok);
  EXPECT_EQ(s, "default value");
  // A query of another type is refused, not converted: Name holds a string at this point.
  EXPECT_EQ(k.queryDword("Name", d), Result::WrongType);

  ASSERT_EQ(k.setDword("Name", 5), Result::Ok);  // a set replaces type and data
  EXPECT_EQ(k.queryDword("Name", d), Result::Ok);
  EXPECT_EQ(d, 5u);
}

TEST_F(RegistryTest, SeveralValuesAreWrittenInOneCall) {
  Key k;
  ASSERT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE\\Test\\Bar", k), Result::Ok);
  // The value starts as a string under another spelling, so the call below must find it by its
  // folded name and change its type as well as its data.
  ASSERT_EQ(k.setString("Count", "old"), Result::Ok);
  ASSERT_EQ(k.setValues({{"count", plat::registry::dwordValue(2)}, {"Handle 1", plat::registry::dwordValue(0x1234)}}),
            Result::Ok);
  uint32_t d = 0;
  EXPECT_EQ(k.queryDword("Count", d), Result::Ok);  // replaced, type and data
  EXPECT_EQ(d, 2u);
  EXPECT_EQ(k.queryDword("HANDLE 1", d), Result::Ok);
  EXPECT_EQ(d, 0x1234u);

  // The key is deleted through its parent while k still refers to it. The write that follows must
  // fail and must not bring the key back, which the last open confirms.
  Key parent;
  ASSERT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\Test", parent), Result::Ok);
  ASSERT_EQ(parent.deleteTree("Bar"), Result::Ok);
  EXPECT_EQ(k.setValues({{"Count", plat::registry::dwordValue(3)}}), Result::KeyMissing);
  EXPECT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\Test\\Bar", k), Result::KeyMissing);
}

TEST_F(RegistryTest, EnumeratesAndDeletes) {
  Key root, k;
  ASSERT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE\\Enum", root), Result::Ok);
  // "Beta\\Deep" makes two levels in one call, so root ends up with three direct subkeys, one of
  // which has a child of its own.
  for (const char* sub : {"Zeta", "alpha", "Beta\\Deep"}) {
    ASSERT_EQ(root.createSubKey(sub, k), Result::Ok);
  }
  for (const char* v : {"second", "first", "third"}) ASSERT_EQ(root.setString(v, v), Result::Ok);

  std::vector<std::string> names;
  ASSERT_EQ(root.subKeys(names), Result::Ok);
  // Subkeys come sorted without regard to case. Plain byte order would give Beta, Zeta, alpha,
  // since capitals sort before small letters.
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "Zeta"}));
  std::vector<plat::registry::ValueInfo> values;
  ASSERT_EQ(root.values(values), Result::Ok);
  ASSERT_EQ(values.size(), 3u);
  // Values come in the order they were set, not sorted: by name, "first" would stand at index 0.
  EXPECT_EQ(values[0].name, "second");
  EXPECT_EQ(values[2].name, "third");

  EXPECT_EQ(root.deleteValue("FIRST"), Result::Ok);
  EXPECT_EQ(root.deleteValue("first"), Result::ValueMissing);
  // Beta still holds Deep, so the plain delete refuses and leaves it in place. Only deleteTree
  // below takes a key together with its children.
  EXPECT_EQ(root.deleteSubKey("Beta"), Result::HasSubKeys);
  EXPECT_EQ(root.deleteSubKey("alpha"), Result::Ok);
  EXPECT_EQ(root.deleteTree("beta"), Result::Ok);
  ASSERT_EQ(root.subKeys(names), Result::Ok);
  EXPECT_EQ(names, (std::vector<std::string>{"Zeta"}));

  // This handle is opened before the tree goes, to show that a handle does not keep its key alive:
  // reads and writes through it both report KeyMissing.
  Key zeta;
  ASSERT_EQ(root.openSubKey("Zeta", zeta), Result::Ok);
  ASSERT_EQ(plat::registry::deleteTree(Hive::LocalMachine, "SOFTWARE\\Enum"), Result::Ok);
  std::string s;
  EXPECT_EQ(zeta.queryString("x", s), Result::KeyMissing);  // the key was deleted under the handle
  EXPECT_EQ(zeta.setString("x", "y"), Result::KeyMissing);
  Key sibling;
  ASSERT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE\\Enumerate", sibling), Result::Ok);
  // SOFTWARE\Enum is already gone by now, so this also shows that deleting an absent tree through
  // the free function returns Ok. Its sibling, whose name merely starts with the same letters,
  // must survive.
  ASSERT_EQ(plat::registry::deleteTree(Hive::LocalMachine, "SOFTWARE\\Enum"), Result::Ok);
  EXPECT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\Enumerate", sibling), Result::Ok);  // not a prefix match
}

// Runs `body` in `n` child processes and expects each to exit 0.
template <class F>
void inChildren(int n, F body) {
  // All children are started before the first is waited for, so they overlap in time. A failed
  // ASSERT here returns from this helper alone; the calling test goes on.
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so it runs neither the fixture's teardown nor exit handlers
    // meant for the parent. The exit status is all that comes back, which is why bodies return a
    // bool rather than use test assertions, whose failures would stay in the child.
    if (pid == 0) ::_exit(body(i) ? 0 : 1);
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WIFEXITED comes first because a child killed by a signal has no exit status to read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// A process without a suite root (a user without a home folder, no
// NORVALENT_ROOT) has no registry: nothing is stored, least of all a store
// in the folder it happens to run in.  Only root can take a user id the
// user database does not know.
TEST_F(RegistryTest, WithoutASuiteRootNothingIsStoredWhereTheProcessRuns) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can take a user id the user database does not know";
  testkit::TempFolder scratch;
  // Anyone may write here, so that an empty folder at the end means nothing was attempted, not
  // that the unknown user was kept out by permissions.
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0777), 0);
  // The child inherits this process's open store. It must not fall back on that store once its own
  // root cannot be found.
  Key before;
  ASSERT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE\\Before", before), Result::Ok);  // a store opened before fork
  inChildren(1, [&](int) {
    uid_t unknown = 54321;
    while (::getpwuid(unknown)) ++unknown;
    for (const char* name : {"HOME", "NORVALENT_ROOT", "XDG_DATA_HOME"}) ::unsetenv(name);
    // The order matters: the group is changed while the process is still root, since after setuid
    // it would no longer have the right to do so. A failed step returns false and so fails the
    // test instead of passing it for the wrong reason.
    if (::chdir(scratch.path().c_str()) != 0 || ::setgid(unknown) != 0 || ::setuid(unknown) != 0) return false;
    Key k;
    // Any result but Ok will do; the test does not fix which error is reported.
    return Key::create(Hive::LocalMachine, "SOFTWARE\\Homeless", k) != Result::Ok;
  });
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  Key k;
  ASSERT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE\\Shared", k), Result::Ok);  // opened before fork
  constexpr int kValues = 150;
  inChildren(2, [](int child) {
    Key key;
    if (Key::create(Hive::LocalMachine, "SOFTWARE\\Shared", key) != Result::Ok) return false;
    for (int i = 0; i < kValues; ++i) {
      // The child's number keeps the names apart, p0_0 to p0_149 and p1_0 to p1_149, so no write
      // may replace another and any lost one lowers the counts below.
      std::string name = "p" + std::to_string(child) + "_" + std::to_string(i);
      if (key.setDword(name, static_cast<uint32_t>(i)) != Result::Ok) return false;
      Key sub;
      // Both children also race to make the shared parent Sub, and whichever comes second must
      // find it there and carry on.
      if (key.createSubKey("Sub\\" + name, sub) != Result::Ok) return false;
    }
    return true;
  });
  std::vector<plat::registry::ValueInfo> values;
  ASSERT_EQ(k.values(values), Result::Ok);
  // Two children with 150 values each make 300, read through the handle the parent opened before
  // the fork.
  EXPECT_EQ(values.size(), size_t(2 * kValues));
  Key sub;
  ASSERT_EQ(k.openSubKey("Sub", sub), Result::Ok);
  std::vector<std::string> names;
  ASSERT_EQ(sub.subKeys(names), Result::Ok);
  EXPECT_EQ(names.size(), size_t(2 * kValues));
}

TEST_F(RegistryTest, ReadsSeeAnotherProcessesWriteAtOnce) {
  Key k;
  ASSERT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE\\Seen", k), Result::Ok);
  uint32_t d = 0;
  // This read comes before the child's write on purpose: if the handle kept an old answer, the
  // same query after the child has ended would still report the value missing.
  EXPECT_EQ(k.queryDword("Flag", d), Result::ValueMissing);
  inChildren(1, [](int) {
    Key key;
    return Key::open(Hive::LocalMachine, "SOFTWARE\\Seen", key) == Result::Ok && key.setDword("Flag", 42) == Result::Ok;
  });
  EXPECT_EQ(k.queryDword("Flag", d), Result::Ok);
  EXPECT_EQ(d, 42u);
}

TEST_F(RegistryTest, EachSuiteRootHasItsOwnStore) {
  Key k;
  ASSERT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE\\Mine", k), Result::Ok);
  {
    // While this object lives, it is the suite root that Key calls use. The handle k is reused,
    // yet the open looks in the new root's store, and once the block ends the first root's key is
    // found again.
    testkit::TempRoot other;
    EXPECT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\Mine", k), Result::KeyMissing);
  }
  EXPECT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\Mine", k), Result::Ok);
}

// A store written before the registry ran on the database module (its
// tables made by plain SQL, with ASCII-only case folding) keeps working.
TEST_F(RegistryTest, AStoreOfTheEarlierLayoutKeepsWorking) {
  std::string file = rootPath("registry.sqlite");
  // An empty schema makes a database without tables, leaving the layout to the SQL below.
  ASSERT_EQ(plat::db::Database::create(file, plat::db::Schema{}), plat::db::Result::Ok);
  {
    // The block closes this handle before the registry opens the same file.
    plat::db::Database db;
    ASSERT_EQ(plat::db::Database::open(file, db), plat::db::Result::Ok);
    for (const char* sql :
         {"CREATE TABLE keys(id INTEGER PRIMARY KEY, hive INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE, "
          "parent TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL, UNIQUE(hive, path))",
          "CREATE INDEX keys_parent ON keys(hive, parent)",
          "CREATE TABLE vals(id INTEGER PRIMARY KEY, hive INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE, "
          "name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB, UNIQUE(hive, path, name))",
          "INSERT INTO keys(hive, path, parent, name) VALUES(0, 'SOFTWARE', '', 'SOFTWARE')",
          "INSERT INTO vals(hive, path, name, type, data) VALUES(0, 'SOFTWARE', 'Old', 4, X'2A000000')"})
      ASSERT_EQ(db.execute(sql), plat::db::Result::Ok) << sql;
  }
  Key k;
  ASSERT_EQ(Key::open(Hive::LocalMachine, "software", k), Result::Ok);
  uint32_t d = 0;
  ASSERT_EQ(k.queryDword("OLD", d), Result::Ok);
  // The row was inserted as the bytes 2A 00 00 00 with the lowest byte first, so 0x2A reads as 42.
  // Type 4 in that row is what queryDword accepts.
  EXPECT_EQ(d, 42u);
  Key sub;
  ASSERT_EQ(k.createSubKey("New\\Deeper", sub), Result::Ok);
  ASSERT_EQ(sub.setString("Text", "x"), Result::Ok);
  std::vector<std::string> names;
  ASSERT_EQ(k.subKeys(names), Result::Ok);
  EXPECT_EQ(names, std::vector<std::string>{"New"});
  ASSERT_EQ(k.deleteTree("new"), Result::Ok);
}

// Another root's store is looked into as it stands: read with this store's
// rules for names (case, '/' or '\\'), an earlier layout never brought up to
// date, nothing made for a root without a store, no journal left beside
// it, and a damaged store told apart from a missing one.
TEST_F(RegistryTest, AnotherRootsStoreIsReadAsItStands) {
  namespace fs = std::filesystem;
  using plat::registry::StoreView;
  // This root's store, open in this process, stands for one another
  // program of this build keeps open.
  const std::string current = root(), earlier = rootPath("earlier"), damaged = rootPath("damaged");
  {
    Key k;
    ASSERT_EQ(Key::create(Hive::LocalMachine, "SYSTEM\\Print\\Printers\\Fax", k), Result::Ok);
    ASSERT_EQ(k.setString("Queue", "Fax_Q"), Result::Ok);
    // Desk exists in this root only, which is why the two stores differ in their list of subkeys
    // further down.
    ASSERT_EQ(Key::create(Hive::LocalMachine, "SYSTEM\\Print\\Printers\\Desk", k), Result::Ok);
  }
  fs::create_directories(earlier);
  {
    plat::db::Database db;
    ASSERT_EQ(plat::db::Database::create(earlier + "/registry.sqlite", plat::db::Schema{}), plat::db::Result::Ok);
    ASSERT_EQ(plat::db::Database::open(earlier + "/registry.sqlite", db), plat::db::Result::Ok);
    // These tables name no collation and have no unique index, so a match without regard to case
    // has to come from the view's own rules. The string is stored with a closing zero byte, which
    // must not show up in the value read back.
    for (const char* sql :
         {"CREATE TABLE keys(id INTEGER PRIMARY KEY, hive INTEGER NOT NULL, path TEXT NOT NULL, parent TEXT NOT NULL, "
          "name TEXT NOT NULL)",
          "CREATE TABLE vals(id INTEGER PRIMARY KEY, hive INTEGER NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL, "
          "type INTEGER NOT NULL, data BLOB)",
          "INSERT INTO keys(hive, path, parent, name) VALUES(0, 'SYSTEM\\Print\\Printers', 'SYSTEM\\Print', "
          "'Printers'), (0, 'SYSTEM\\Print\\Printers\\Fax', 'SYSTEM\\Print\\Printers', 'Fax')",
          "INSERT INTO vals(hive, path, name, type, data) VALUES(0, 'SYSTEM\\Print\\Printers\\Fax', 'Queue', 1, "
          "CAST('Fax_Q' || char(0) AS BLOB))"})
      ASSERT_EQ(db.execute(sql), plat::db::Result::Ok) << sql;
  }
  for (const std::string& root : {current, earlier}) {
    SCOPED_TRACE(root);
    StoreView view;
    ASSERT_EQ(StoreView::open(root, view), Result::Ok);
    std::string queue;
    // Mixed separators, a doubled one and a trailing one must all reduce to the stored path, in
    // any letter case.
    EXPECT_EQ(view.queryString(Hive::LocalMachine, "system/print//PRINTERS/fax/", "QUEUE", queue), Result::Ok);
    EXPECT_EQ(queue, "Fax_Q");
    EXPECT_EQ(view.queryString(Hive::LocalMachine, "SYSTEM\\Print\\Printers\\Fax", "Port", queue),
              Result::ValueMissing);
    EXPECT_EQ(view.queryString(Hive::CurrentUser, "SYSTEM\\Print\\Printers\\Fax", "Queue", queue), Result::KeyMissing);
    std::vector<std::string> names;
    EXPECT_EQ(view.subKeys(Hive::LocalMachine, "system\\print\\printers", names), Result::Ok);
    EXPECT_EQ(names, (root == current ? std::vector<std::string>{"Desk", "Fax"} : std::vector<std::string>{"Fax"}));
    EXPECT_EQ(view.subKeys(Hive::LocalMachine, "SYSTEM\\Absent", names), Result::KeyMissing);
  }
  // The earlier store kept its layout, and no journal stays beside it.
  plat::db::Database db;
  ASSERT_EQ(plat::db::Database::open(earlier + "/registry.sqlite", db), plat::db::Result::Ok);
  plat::db::Value columns;
  ASSERT_EQ(db.scalar("SELECT COUNT(*) FROM pragma_table_info('keys')", {}, columns), plat::db::Result::Ok);
  // The five columns are id, hive, path, parent and name as created above. A store brought up to
  // date would have gained folded key columns and count more.
  EXPECT_EQ(columns.asInteger(), 5);
  // Closed before the check for journals, since this connection could itself keep such files
  // beside the store.
  db.close();
  for (const char* journal : {"-wal", "-shm", "-journal"})
    EXPECT_FALSE(fs::exists(earlier + "/registry.sqlite" + journal)) << journal;

  StoreView view;
  const std::string gone = rootPath("gone");
  EXPECT_EQ(StoreView::open(gone, view), Result::KeyMissing);
  EXPECT_FALSE(fs::exists(gone));
  std::string queue;
  // After a failed open the view has no store to read, so a query reports StoreError rather than a
  // missing key.
  EXPECT_EQ(view.queryString(Hive::LocalMachine, "SYSTEM", "Queue", queue), Result::StoreError);
  // The second content is an empty file, which SQLite itself would take for a valid empty
  // database. The view has to report it as damaged all the same.
  for (const char* content : {"not a store at all, just text that fills more than a header's room ........", ""}) {
    fs::create_directories(damaged);
    { std::ofstream(damaged + "/registry.sqlite") << content; }
    std::string why;
    EXPECT_EQ(StoreView::open(damaged, view, &why), Result::StoreError) << content;
    EXPECT_FALSE(why.empty());
  }
}

// Returns the tool's output, or an empty string when the run failed or wrote anything to its error
// stream. A query without rows also gives an empty string, so compare with expected text wherever
// success has to be proved.
std::string sqliteTool(const std::string& path, const std::string& sql) {
  const testkit::ToolRun run = testkit::runTool({"sqlite3", path, sql});
  return run.ok() && run.err.empty() ? run.out : "";
}

// A store whose tables and indexes compared through the suite's own
// collation (which the stock sqlite3 tool lacks) gains its folded key
// columns on open; then the tool checks it and looks keys up.
TEST_F(RegistryTest, AStoreNamingTheSuitesCollationOpensInTheSqliteTool) {
  const std::string file = rootPath("registry.sqlite");
  ASSERT_EQ(plat::db::Database::create(file, plat::db::Schema{}), plat::db::Result::Ok);
  {
    plat::db::Database db;
    ASSERT_EQ(plat::db::Database::open(file, db), plat::db::Result::Ok);
    // The start shared by both table definitions, with quoted names and range checks on the
    // integers.
    const std::string id =
        "\"id\" INTEGER PRIMARY KEY CHECK (\"id\" BETWEEN -2147483648 AND 2147483647), \"hive\" "
        "INTEGER NOT NULL CHECK (\"hive\" BETWEEN -2147483648 AND 2147483647), ";
    for (const std::string& sql : {
             "CREATE TABLE \"keys\" (" + id +
                 "\"path\" TEXT NOT NULL COLLATE NVTEXT, \"parent\" TEXT NOT NULL COLLATE NVTEXT, \"name\" TEXT NOT "
                 "NULL COLLATE NVTEXT) STRICT",
             std::string("CREATE UNIQUE INDEX \"keys.keys_path\" ON \"keys\" (\"hive\", \"path\")"),
             std::string("CREATE INDEX \"keys.keys_parent\" ON \"keys\" (\"hive\", \"parent\")"),
             "CREATE TABLE \"vals\" (" + id +
                 "\"path\" TEXT NOT NULL COLLATE NVTEXT, \"name\" TEXT NOT NULL COLLATE NVTEXT, \"type\" INTEGER NOT "
                 "NULL CHECK (\"type\" BETWEEN -2147483648 AND 2147483647), \"data\" BLOB) STRICT",
             std::string("CREATE UNIQUE INDEX \"vals.vals_name\" ON \"vals\" (\"hive\", \"path\", \"name\")"),
             std::string("INSERT INTO keys(hive, path, parent, name) VALUES(0, 'SOFTWARE', '', 'SOFTWARE'), "
                         "(0, 'SOFTWARE\\Norvalent', 'SOFTWARE', 'Norvalent')"),
             std::string("INSERT INTO vals(hive, path, name, type, data) VALUES(0, 'SOFTWARE\\Norvalent', "
                         "'\xc3\x96lstand', 4, X'2A000000')"),
         })
      ASSERT_EQ(db.execute(sql), plat::db::Result::Ok) << sql;
  }
  // Shows the starting point: the tool cannot check this file yet. The same call must answer "ok"
  // at the end, after the registry has opened the store.
  ASSERT_EQ(sqliteTool(file, "PRAGMA integrity_check"), "");  // "no such collation sequence"

  Key k;
  ASSERT_EQ(Key::open(Hive::LocalMachine, "software\\NORVALENT", k), Result::Ok);
  uint32_t d = 0;
  // The first letter is outside ASCII and in the other case than the stored name, so folding only
  // A to Z would miss it.
  ASSERT_EQ(k.queryDword("\xc3\xb6LSTAND", d), Result::Ok);
  EXPECT_EQ(d, 42u);
  ASSERT_EQ(k.setDword("\xc3\x96LSTAND", 43), Result::Ok);  // the same value
  Key sub;
  ASSERT_EQ(k.createSubKey("Mail", sub), Result::Ok);
  ASSERT_EQ(sub.setString("Server", "smtp://mail.example"), Result::Ok);
  std::vector<plat::registry::ValueInfo> values;
  ASSERT_EQ(k.values(values), Result::Ok);
  ASSERT_EQ(values.size(), 1u);
  // Writing under another spelling changed the data but kept the name as first stored, and added
  // no second row.
  EXPECT_EQ(values[0].name, "\xc3\x96lstand");

  EXPECT_EQ(sqliteTool(file, "PRAGMA integrity_check"), "ok\n");
  // pathkey holds the folded path, so the tool can find a key by plain comparison, while path
  // keeps its spelling.
  EXPECT_EQ(sqliteTool(file, "SELECT path FROM keys WHERE hive=0 AND pathkey='software\\norvalent\\mail'"),
            "software\\NORVALENT\\Mail\n");  // spelt as the key was opened
  // 43 is 0x2B, stored in four bytes with the lowest first. The row is still found under its
  // original path and name, so the write updated it in place.
  EXPECT_EQ(sqliteTool(file, "SELECT hex(data) FROM vals WHERE path='SOFTWARE\\Norvalent' AND name='\xc3\x96lstand'"),
            "2B000000\n");
  // No table or index definition may mention the collation any longer, or the stock tool would
  // fail on it again.
  EXPECT_EQ(sqliteTool(file, "SELECT COUNT(*) FROM sqlite_schema WHERE sql LIKE '%NVTEXT%'"), "0\n");
}

// Keys and value names ignore letter case in every cased script, in a new
// store that the stock tool checks.
TEST_F(RegistryTest, KeysIgnoreLetterCaseInEveryCasedScript) {
  Key k;
  ASSERT_EQ(Key::create(Hive::CurrentUser,
                        "Software\\\xce\xa3\xce\x8a\xce\xa3\xce\xa5\xce\xa6\xce\x9f\xce\xa3 "
                        "\xd0\x96\xd0\xa3\xd0\xa0\xd0\x9d\xd0\x90\xd0\x9b \xf0\x90\x90\x80",
                        k),
            Result::Ok);
  ASSERT_EQ(k.setString("\xd5\x84\xd5\xa1\xd5\xb5\xd5\xb6", "Armenian"), Result::Ok);
  Key same;
  // The bytes differ from those used to create the key in nearly every letter, and the last letter
  // takes four bytes in UTF-8. Folding therefore has to work on whole characters, not on single
  // bytes.
  ASSERT_EQ(Key::open(Hive::CurrentUser,
                      "SOFTWARE\\\xcf\x83\xce\xaf\xcf\x83\xcf\x85\xcf\x86\xce\xbf\xcf\x82 "
                      "\xd0\xb6\xd1\x83\xd1\x80\xd0\xbd\xd0\xb0\xd0\xbb \xf0\x90\x90\xa8",
                      same),
            Result::Ok);
  std::string v;
  ASSERT_EQ(same.queryString("\xd5\xb4\xd5\xa1\xd5\xb5\xd5\xb6", v), Result::Ok);
  EXPECT_EQ(v, "Armenian");
  Key parent;
  ASSERT_EQ(Key::open(Hive::CurrentUser, "software", parent), Result::Ok);
  ASSERT_EQ(parent.createSubKey("alpha", k), Result::Ok);
  ASSERT_EQ(parent.createSubKey("Beta", k), Result::Ok);
  std::vector<std::string> names;
  ASSERT_EQ(parent.subKeys(names), Result::Ok);
  // The third name is the key made first, which sorts after the two Latin ones.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "alpha");
  EXPECT_EQ(names[1], "Beta");
  EXPECT_EQ(sqliteTool(rootPath("registry.sqlite"), "PRAGMA integrity_check"), "ok\n");
}

// A new store is the owner's alone.
TEST_F(RegistryTest, ANewStoreIsOwnerOnly) {
  Key k;
  ASSERT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE", k), Result::Ok);
  struct stat st {};
  ASSERT_EQ(::stat(rootPath("registry.sqlite").c_str(), &st), 0);
  // The mask drops the file type bits, leaving read and write for the owner and nothing for group
  // or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
