// The store over real files: layouts, lookups, the routing choice, share
// rules across sessions and processes, and refused malformed files.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>

#include <plat/crash_point.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include "gatedb/store.h"
#include <testkit/gatedb_fixture.h>

namespace {

namespace fx = gatedb::fixture;
using gatedb::CDBServerStore;
using gatedb::GatewayRecord;
using gatedb::kRecordSize;

// One answer of the store, copied out of its buffer. An empty list can mean a failed call or a
// lookup that matched nothing, so tests that care look at hr as well.
struct Found {
  gatedb::HRESULT hr = 0;
  uint32_t status = 0;
  std::vector<GatewayRecord> records;
};

// Takes over the buffer a store call handed out: the records are copied and the buffer goes back
// through ClearArray, so the caller must not touch out afterwards. The record count comes from the
// byte length held in the status word, and a null buffer gives no records whatever that word says.
Found collect(CDBServerStore& store, gatedb::HRESULT hr, char* out, uint32_t status) {
  Found f{hr, status, {}};
  size_t n = gatedb::lengthOf(status) / kRecordSize;
  if (out != nullptr) {
    f.records.resize(n);
    std::memcpy(f.records.data(), out, n * kRecordSize);
    store.ClearArray(out);
  }
  return f;
}

// Looks up one country and area code and hands the buffer straight to collect. The pointer starts
// as null, so a lookup that sets no buffer ends as an empty list instead of a copy from a stray
// address.
Found queryCode(CDBServerStore& store, const std::string& country, const std::string& area,
                int32_t mode = gatedb::kAllMatches) {
  auto key = fx::codeKey(country, area);
  char* out = nullptr;
  uint32_t status = 0;
  gatedb::HRESULT hr = store.QueryCode(key.data(), &out, status, mode);
  return collect(store, hr, out, status);
}

// Gives each test its own folder, so files and locks of one test cannot disturb another. The
// stores are locals of the test bodies and so are destroyed before folder_.
class StoreTest : public ::testing::Test {
 protected:
  std::string db(const std::string& name = "gw.gwd") { return folder_.at(name); }
  // Writes gw.gwd anew and then opens it as an existing file. An earlier store on the same file
  // has to be released first, because a file held for writing refuses a further open. The checks
  // are EXPECT because ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<CDBServerStore> open(const std::vector<GatewayRecord>& records, int readOnly = 0) {
    EXPECT_TRUE(fx::writeDatabase(db(), records));
    auto store = std::make_unique<CDBServerStore>();
    EXPECT_EQ(store->OpenDB(db().c_str(), 1, readOnly), gatedb::kOpened);
    return store;
  }
  testkit::TempFolder folder_;
};

TEST_F(StoreTest, EmptyDatabaseAndMalformedFiles) {
  auto store = open({});
  char* out = nullptr;
  // The length starts at 99 so that the 0 expected below must have been written by the call.
  uint32_t status = 0, length = 99;
  EXPECT_EQ(store->GetRecordList(&out, status, length), gatedb::S_OK);
  EXPECT_EQ(status, gatedb::statusWord(1, 0));
  EXPECT_EQ(length, 0u);
  store->ClearArray(out);

  // No header at all, and a record area that is not whole records.
  for (size_t size : {size_t{0}, size_t{100}, gatedb::kHeaderSize + 10}) {
    std::vector<uint8_t> bytes(size, 0);
    ASSERT_EQ(plat::file::replaceContent(db("bad.gwd"), bytes), plat::file::Status::Ok);
    CDBServerStore bad;
    // Opening does not judge the layout: even a file of 0 bytes opens, and the wrong size is
    // reported when the list is read. In the last case 10 bytes follow the header, which is no
    // whole record.
    ASSERT_EQ(bad.OpenDB(db("bad.gwd").c_str(), 1, 1), gatedb::kOpened);
    out = nullptr;
    EXPECT_EQ(bad.GetRecordList(&out, status, length), gatedb::E_FAIL) << size;
    EXPECT_EQ(out, nullptr);
  }

  // Three failures keep distinct codes: a call on a store with no open file gives E_HANDLE, an
  // empty name E_FAIL, and a file that is not there kOpenFailed.
  CDBServerStore closed;
  char header[gatedb::kHeaderSize];
  EXPECT_EQ(closed.GetHeader(header), gatedb::E_HANDLE);
  EXPECT_EQ(closed.GetRecordList(&out, status, length), gatedb::E_HANDLE);
  EXPECT_EQ(closed.OpenDB("", 1, 0), gatedb::E_FAIL);
  EXPECT_EQ(closed.OpenDB(db("missing.gwd").c_str(), 1, 0), gatedb::kOpenFailed);
}

TEST_F(StoreTest, HeaderAndCreateEmptiesExistingFile) {
  auto store = open({fx::makeRecord(1, "a", "a.example")});
  auto header = fx::makeHeader("Renamed");
  ASSERT_EQ(store->SetHeader(reinterpret_cast<const char*>(&header)), gatedb::S_OK);
  char back[gatedb::kHeaderSize];
  ASSERT_EQ(store->GetHeader(back), gatedb::S_OK);
  EXPECT_EQ(std::memcmp(back, &header, sizeof back), 0);
  // Closes the first store; while it holds the file for writing, the open below would be refused.
  store.reset();

  CDBServerStore created;
  // A second argument of 0 asks for creation, which cuts an existing file to nothing instead of
  // failing or keeping its records.
  ASSERT_EQ(created.OpenDB(db().c_str(), 0, 0), gatedb::kOpened);
  uint64_t size = 1;
  plat::file::File f;
  ASSERT_EQ(f.openRead(db()), plat::file::Status::Ok);
  ASSERT_EQ(f.size(size), plat::file::Status::Ok);
  EXPECT_EQ(size, 0u);
  // The store is open but the file has no header to read, hence E_FAIL and not the E_HANDLE of a
  // closed store.
  EXPECT_EQ(created.GetHeader(back), gatedb::E_FAIL);
}

TEST_F(StoreTest, RecordListReplaceAppendAndReadOnlyRefusal) {
  auto store = open({fx::makeRecord(1, "a", "a.example"), fx::makeRecord(2, "b", "b.example")});
  auto two = fx::recordBytes({fx::makeRecord(3, "c", "c.example")});
  // The replacement leaves one record and the append adds the same one again, so the expected
  // length is 1 + 1 records.
  ASSERT_EQ(store->SetRecordList(two.data(), kRecordSize), gatedb::S_OK);
  ASSERT_EQ(store->AppendRecords(two.data(), kRecordSize), gatedb::S_OK);
  char* out = nullptr;
  uint32_t status = 0, length = 0;
  ASSERT_EQ(store->GetRecordList(&out, status, length), gatedb::S_OK);
  EXPECT_EQ(length, 2 * kRecordSize);
  store->ClearArray(out);
  // The header stays through a replacement with no records.
  ASSERT_EQ(store->SetRecordList(nullptr, 0), gatedb::S_OK);
  char header[gatedb::kHeaderSize];
  EXPECT_EQ(store->GetHeader(header), gatedb::S_OK);
  // The name lies 16 bytes into the header and is read as a terminated string. No name was passed
  // to writeDatabase, so "Test" is the one it fills in itself.
  EXPECT_EQ(std::string(header + 16), "Test");
  store.reset();

  // The file is written afresh and opened read-only. All three ways of writing must then answer
  // E_FAIL, though the data handed in is well formed.
  auto reader = open({fx::makeRecord(1, "a", "a.example")}, 1);
  EXPECT_EQ(reader->SetRecordList(two.data(), kRecordSize), gatedb::E_FAIL);
  EXPECT_EQ(reader->AppendRecords(two.data(), kRecordSize), gatedb::E_FAIL);
  EXPECT_EQ(reader->SetHeader(header), gatedb::E_FAIL);
}

TEST_F(StoreTest, FailedRecordListWriteLeavesDatabaseWhole) {
  std::vector<GatewayRecord> two = {fx::makeRecord(1, "a", "a.example"), fx::makeRecord(2, "b", "b.example")};
  ASSERT_TRUE(fx::writeDatabase(db(), two));
  std::string before = testkit::readFile(db());
  // In a child whose file size limit leaves no room for the new list.
  pid_t pid = fork();
  if (pid == 0) {
    // By default this signal kills a process that writes past its file size limit. Ignored, the
    // write fails with an error instead, which is what the store has to cope with.
    std::signal(SIGXFSZ, SIG_IGN);
    CDBServerStore store;
    if (store.OpenDB(db().c_str(), 1, 0) != gatedb::kOpened) _exit(3);
    // The limit equals the present size, header plus two records, so a list of ten cannot fit. It
    // is set in the child because it holds for the whole process and would hamper later tests.
    rlimit limit{before.size(), before.size()};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<GatewayRecord> many(10, fx::makeRecord(3, "c", "c.example"));
    auto bytes = fx::recordBytes(many);
    // _exit skips the destructors and the exit handlers copied from the test program. Code 3 means
    // the open failed, 4 that the write did not report E_FAIL.
    _exit(store.SetRecordList(bytes.data(), static_cast<uint32_t>(bytes.size())) == gatedb::E_FAIL ? 0 : 4);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_EQ(testkit::readFile(db()), before);
  // Besides the unchanged content, the folder may hold nothing but the database: a half-written
  // new file must not stay behind.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(folder_.path())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"gw.gwd"});
}

// A server killed at each step of a record-list rewrite leaves the old list
// or the new one whole; the new file a killed rewrite left beside the
// database goes at the next open for writing.
TEST_F(StoreTest, RewriteKilledAtEachStepLeavesOneWholeListAndNoCopy) {
  const auto oldBytes = fx::recordBytes({fx::makeRecord(1, "a", "a.example")});
  const auto newBytes =
      fx::recordBytes({fx::makeRecord(2, "b", "b.example"), fx::makeRecord(3, "c", "c.example")});
  bool finished = false;
  for (int step = 1; !finished && step < 20; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(fx::writeDatabase(db(), {fx::makeRecord(1, "a", "a.example")}));
    pid_t pid = fork();
    if (pid == 0) {
      CDBServerStore store;
      if (store.OpenDB(db().c_str(), 1, 0) != gatedb::kOpened) _exit(3);
      // Set after the open, so that the steps counted are those of the rewrite and not of opening
      // the file.
      setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      _exit(store.SetRecordList(newBytes.data(), static_cast<uint32_t>(newBytes.size())) == gatedb::S_OK ? 0 : 4);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    // A child killed at its step ends by a signal, so WIFEXITED is false and the next step is
    // tried. A normal exit means the rewrite got through before reaching that step, which ends the
    // loop.
    finished = WIFEXITED(st);
    if (finished) {
      EXPECT_EQ(WEXITSTATUS(st), 0);
    }

    // The copy looks as one left long ago.
    for (const auto& e : std::filesystem::directory_iterator(folder_.path()))
      std::filesystem::last_write_time(e.path(), std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    CDBServerStore store;
    ASSERT_EQ(store.OpenDB(db().c_str(), 1, 0), gatedb::kOpened);
    char* out = nullptr;
    uint32_t status = 0, length = 0;
    ASSERT_EQ(store.GetRecordList(&out, status, length), gatedb::S_OK);
    // Copied before ClearArray, since the comparison below needs the bytes after the buffer is
    // gone.
    const std::vector<char> got(out, out + length);
    store.ClearArray(out);
    EXPECT_TRUE(got == oldBytes || got == newBytes) << length;
    if (finished) {
      EXPECT_EQ(got, newBytes);
    }
    // An empty copy may be one a rewrite has just made: it goes once it is
    // two seconds old.
    const auto onlyDatabase = [&] {
      // The clearing up happens when the database is opened for writing, so each poll has to open
      // it again and not just list the folder.
      CDBServerStore again;
      again.OpenDB(db().c_str(), 1, 0);
      std::vector<std::string> left;
      for (const auto& e : std::filesystem::directory_iterator(folder_.path())) left.push_back(e.path().filename());
      return left == std::vector<std::string>{"gw.gwd"};
    };
    // Without this close the polling opens would be refused by this store's own hold on the file,
    // and the left copy would never be cleared.
    store.Close();
    EXPECT_TRUE(testkit::waitUntil(onlyDatabase, std::chrono::seconds(10)));
  }
  // Fails if steps 1 to 19 all killed the child, because then no complete rewrite was ever seen.
  EXPECT_TRUE(finished);
}

// An append that the disk cuts short leaves no piece of an entry behind, so
// the file stays readable and the next append lands on a whole entry.
TEST_F(StoreTest, AppendCutShortLeavesFileWhole) {
  struct Case {
    const char* name;
    bool log;
  };
  for (const Case& c : {Case{"log.gwl", true}, Case{"gw.gwd", false}}) {
    SCOPED_TRACE(c.name);
    const std::string path = db(c.name);
    char entry[gatedb::kLogEntrySize];
    std::memset(entry, 'j', sizeof entry);
    auto record = fx::recordBytes({fx::makeRecord(3, "c", "c.example")});
    if (c.log) {
      ASSERT_TRUE(testkit::writeFile(path, std::string(entry, sizeof entry)));
    } else {
      ASSERT_TRUE(fx::writeDatabase(path, {fx::makeRecord(1, "a", "a.example")}));
    }
    const std::string before = testkit::readFile(path);
    // In a child whose file size limit lets only part of the new entry in.
    pid_t pid = fork();
    if (pid == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      CDBServerStore store;
      if (store.OpenDB(path.c_str(), 1, 0) != gatedb::kOpened) _exit(3);
      // Leaves room for 100 more bytes. The log holds one entry of 500 bytes, so the limit is 600
      // while the append needs 1000: the write starts and is then cut short.
      rlimit limit{before.size() + 100, before.size() + 100};
      setrlimit(RLIMIT_FSIZE, &limit);
      gatedb::HRESULT hr = c.log ? store.AppendToLog(entry) : store.AppendRecords(record.data(), kRecordSize);
      _exit(hr == gatedb::E_FAIL ? 0 : 4);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    // The 100 bytes that did fit must have been taken off again, not merely reported as a failure.
    EXPECT_EQ(testkit::readFile(path), before);

    // The limit held in the child alone, so this append has room. Had a piece of 100 bytes stayed,
    // the log would now be 1100 bytes long, which is no whole number of entries, and GetLog would
    // fail.
    CDBServerStore store;
    ASSERT_EQ(store.OpenDB(path.c_str(), 1, 0), gatedb::kOpened);
    char* out = nullptr;
    if (c.log) {
      ASSERT_EQ(store.AppendToLog(entry), gatedb::S_OK);
      int length = 0;
      ASSERT_EQ(store.GetLog(&out, length), gatedb::S_OK);
      EXPECT_EQ(length, 2 * static_cast<int>(gatedb::kLogEntrySize));
    } else {
      ASSERT_EQ(store.AppendRecords(record.data(), kRecordSize), gatedb::S_OK);
      uint32_t status = 0, length = 0;
      ASSERT_EQ(store.GetRecordList(&out, status, length), gatedb::S_OK);
      EXPECT_EQ(length, 2 * kRecordSize);
    }
    store.ClearArray(out);
  }
}

TEST_F(StoreTest, ShareRulesAcrossSessionsAndProcesses) {
  ASSERT_TRUE(fx::writeDatabase(db(), {}));
  {
    CDBServerStore writer, other;
    ASSERT_EQ(writer.OpenDB(db().c_str(), 1, 0), gatedb::kOpened);
    EXPECT_EQ(other.OpenDB(db().c_str(), 1, 1), gatedb::kOpenFailed);
    EXPECT_EQ(other.OpenDB(db().c_str(), 1, 0), gatedb::kOpenFailed);
    // A second open keeps the first file.
    EXPECT_EQ(writer.OpenDB(db("missing.gwd").c_str(), 1, 0), gatedb::kOpened);
    // The writer's replacement keeps the rules on the new file.
    auto one = fx::recordBytes({fx::makeRecord(1, "a", "a.example")});
    // The list is replaced by way of a new file, so the writer's hold must cover that one too;
    // otherwise the open below would succeed.
    ASSERT_EQ(writer.SetRecordList(one.data(), kRecordSize), gatedb::S_OK);
    EXPECT_EQ(other.OpenDB(db().c_str(), 1, 1), gatedb::kOpenFailed);
  }
  CDBServerStore r1, r2, w;
  ASSERT_EQ(r1.OpenDB(db().c_str(), 1, 1), gatedb::kOpened);
  ASSERT_EQ(r2.OpenDB(db().c_str(), 1, 1), gatedb::kOpened);
  EXPECT_EQ(w.OpenDB(db().c_str(), 1, 0), gatedb::kOpenFailed);

  // Another process holding the file read-only still refuses writers here,
  // and a writer there refuses even readers.
  r1.Close();
  // Both readers must be gone before the loop: in its second round the child opens for writing,
  // which a reader here would refuse.
  r2.Close();
  for (int readOnly : {1, 0}) {
    // Two pipes fix the order: the child reports once it has tried its open, then keeps the file
    // until a byte from the parent lets it go.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    pid_t pid = fork();
    if (pid == 0) {
      CDBServerStore held;
      char c = held.OpenDB(db().c_str(), 1, readOnly) == gatedb::kOpened ? 'y' : 'n';
      if (write(toParent[1], &c, 1) != 1) _exit(2);
      if (read(toChild[0], &c, 1) < 0) _exit(2);
      _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    CDBServerStore here;
    EXPECT_EQ(here.OpenDB(db().c_str(), 1, 0), gatedb::kOpenFailed);
    EXPECT_EQ(here.OpenDB(db().c_str(), 1, 1), readOnly ? gatedb::kOpened : gatedb::kOpenFailed);
    here.Close();
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    int st = 0;
    // Waits until the child has ended and its hold is gone, so that the next round's open for
    // writing meets no old reader.
    waitpid(pid, &st, 0);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
  }
}

TEST_F(StoreTest, SetRecordReplacesByDomainKeepingCounter) {
  auto a = fx::makeRecord(1, "a", "a.example");
  a.usage = 7;
  auto store = open({a});
  auto changed = fx::makeRecord(5, "renamed", "a.example");
  changed.usage = 1;
  auto incoming = fx::recordBytes({changed, fx::makeRecord(2, "b", "b.example")});
  // The last argument 1 keeps the stored counter. Record 1 shares its domain with the incoming
  // record 5, so it takes the new id and name but stays at 7 uses, not 1; b.example is new and is
  // added after it.
  ASSERT_EQ(store->SetRecord(incoming.data(), 2 * kRecordSize, 1), gatedb::S_OK);
  char* out = nullptr;
  uint32_t status = 0, length = 0;
  ASSERT_EQ(store->GetRecordList(&out, status, length), gatedb::S_OK);
  Found f = collect(*store, 0, out, gatedb::statusWord(1, length));
  ASSERT_EQ(f.records.size(), 2u);
  EXPECT_EQ(f.records[0].id, 5);
  EXPECT_EQ(f.records[0].usage, 7u);
  EXPECT_EQ(f.records[1].id, 2);
  // With 0 the incoming counter counts: the same record goes from 7 to 1. The length covers one
  // record, so just the first of the two is sent.
  ASSERT_EQ(store->SetRecord(incoming.data(), kRecordSize, 0), gatedb::S_OK);
  ASSERT_EQ(store->GetRecordList(&out, status, length), gatedb::S_OK);
  f = collect(*store, 0, out, gatedb::statusWord(1, length));
  EXPECT_EQ(f.records[0].usage, 1u);
}

TEST_F(StoreTest, LookupsByNameIdAndDomain) {
  auto store = open({fx::makeRecord(7, "alpha", "a.example"), fx::makeRecord(8, "beta", "b.example")});
  // Names are passed as fields of 20 bytes, padded with zeros; 40 bytes make two names.
  char names[40] = {};
  std::strcpy(names, "alpha");
  std::strcpy(names + 20, "alpha");
  // With all matches each name is answered by itself, so "alpha" given twice yields its record
  // twice. An unknown mode such as 77 behaves like the first match.
  for (auto [mode, expected] : {std::pair{gatedb::kAllMatches, 2u}, {gatedb::kFirstMatch, 1u}, {77, 1u}}) {
    char* out = nullptr;
    uint32_t status = 0;
    gatedb::HRESULT hr = store->GetRecordByName(names, 40, &out, status, mode);
    Found f = collect(*store, hr, out, status);
    EXPECT_EQ(f.records.size(), expected) << mode;
  }
  // Unlike names, an id given twice yields its record once.
  int32_t ids[] = {7, 7};
  char* out = nullptr;
  uint32_t status = 0;
  gatedb::HRESULT hr = store->GetRecordById(reinterpret_cast<char*>(ids), 8, &out, status);
  Found f = collect(*store, hr, out, status);
  ASSERT_EQ(f.records.size(), 1u);
  EXPECT_EQ(f.records[0].id, 7);

  char domain[50] = "nowhere.example";
  out = nullptr;
  // An unknown domain is no error: the call succeeds and the status word carries length 0.
  EXPECT_EQ(store->QueryDomain(domain, &out, status, gatedb::kFirstMatch), gatedb::S_OK);
  EXPECT_EQ(status, gatedb::statusWord(1, 0));
  std::strcpy(domain, "b.example");
  hr = store->QueryDomain(domain, &out, status, gatedb::kFirstMatch);
  f = collect(*store, hr, out, status);
  ASSERT_EQ(f.records.size(), 1u);
  EXPECT_EQ(f.records[0].id, 8);
}

// Key 49/89 is matched in falling rank: a gateway's own code, a group listing the area, a group
// for the whole country, then a gateway flagged as fallback. The first cases put the better match
// later in the file, so file order cannot explain the result; between two fallbacks the earlier
// one wins.
TEST_F(StoreTest, QueryCodeRoutingOrder) {
  auto exact = fx::makeRecord(1, "exact", "exact", "49", "89");
  auto listed = fx::makeRecord(2, "listed", "listed", "1", "212");
  fx::addGroup(listed, "49", {"30", "89"});
  auto whole = fx::makeRecord(3, "whole", "whole", "33", "1");
  fx::addGroup(whole, "49", {}, true);
  auto fallback = fx::makeRecord(4, "fallback", "fallback", "44", "20");
  fallback.flags = 0x100;
  auto fallback2 = fx::makeRecord(5, "fallback2", "fallback2", "44", "21");
  fallback2.flags = 0x11;

  struct Case {
    std::vector<GatewayRecord> records;
    int32_t expectedId;  // 0: no gateway
  } cases[] = {
      {{fallback, whole, listed, exact}, 1},
      {{fallback, whole, listed}, 2},
      {{fallback, whole}, 3},
      {{fallback2, fallback}, 5},
      {{fx::makeRecord(9, "x", "x", "1", "1")}, 0},
      // A gateway of the key's own country limits the group search to its
      // country, so the other country's group listing 89 is not found.
      {{listed, fx::makeRecord(6, "berlin", "berlin", "49", "30")}, 0},
  };
  for (const Case& c : cases) {
    auto store = open(c.records);
    Found f = queryCode(*store, "49", "89", gatedb::kFirstMatch);
    if (c.expectedId == 0) {
      EXPECT_EQ(f.hr, gatedb::E_FAIL);
      EXPECT_TRUE(f.records.empty());
    } else {
      ASSERT_EQ(f.hr, gatedb::S_OK);
      ASSERT_EQ(f.records.size(), 1u);
      EXPECT_EQ(f.records[0].id, c.expectedId);
    }
  }
}

TEST_F(StoreTest, LeastUsedPersistsItsCount) {
  std::vector<GatewayRecord> records;
  for (uint32_t usage : {5u, 2u, 2u}) {
    int32_t id = static_cast<int32_t>(records.size()) + 1;
    auto r = fx::makeRecord(id, "g" + std::to_string(id), "d" + std::to_string(id), "49", "89");
    r.usage = usage;
    records.push_back(r);
  }
  auto store = open(records);
  // Records 2 and 3 tie at 2 uses and the earlier one is taken. Its count goes to 3 both in the
  // answer and in the file, which the next lookup shows.
  Found f = queryCode(*store, "49", "89", gatedb::kLeastUsed);
  ASSERT_EQ(f.records.size(), 1u);
  EXPECT_EQ(f.records[0].id, 2);
  EXPECT_EQ(f.records[0].usage, 3u);
  f = queryCode(*store, "49", "89", gatedb::kAllMatches);
  ASSERT_EQ(f.records.size(), 3u);
  EXPECT_EQ(f.records[1].usage, 3u);
  // The next choice is the third, then the second again.
  EXPECT_EQ(queryCode(*store, "49", "89", gatedb::kLeastUsed).records[0].id, 3);

  // Read-only: the choice answers with the new count, the file keeps the old.
  store.reset();
  // Writing the file again puts the counts back to 5, 2, 2, so each answer below is 2 + 1 = 3.
  auto reader = open(records, 1);
  EXPECT_EQ(queryCode(*reader, "49", "89", gatedb::kLeastUsed).records[0].usage, 3u);
  EXPECT_EQ(queryCode(*reader, "49", "89", gatedb::kLeastUsed).records[0].usage, 3u);
}

TEST_F(StoreTest, JobLog) {
  ASSERT_TRUE(testkit::writeFile(db("log.gwl"), ""));
  CDBServerStore store;
  ASSERT_EQ(store.OpenDB(db("log.gwl").c_str(), 1, 0), gatedb::kOpened);
  char* out = nullptr;
  int length = -1;
  // An empty file is a valid log of length 0, whereas an empty database fails for want of a
  // header.
  ASSERT_EQ(store.GetLog(&out, length), gatedb::S_OK);
  EXPECT_EQ(length, 0);
  store.ClearArray(out);
  char entry[gatedb::kLogEntrySize];
  std::memset(entry, 'j', sizeof entry);
  ASSERT_EQ(store.AppendToLog(entry), gatedb::S_OK);
  ASSERT_EQ(store.AppendToLog(entry), gatedb::S_OK);
  ASSERT_EQ(store.GetLog(&out, length), gatedb::S_OK);
  EXPECT_EQ(length, 1000);
  store.ClearArray(out);
  // Needed before the store is used again: an open on a store that already has a file keeps that
  // file, and odd.gwl would never be read.
  store.Close();

  // 750 bytes are one and a half entries of 500. The open accepts the file, and reading the log
  // refuses it.
  ASSERT_TRUE(testkit::writeFile(db("odd.gwl"), std::string(750, 'x')));
  ASSERT_EQ(store.OpenDB(db("odd.gwl").c_str(), 1, 1), gatedb::kOpened);
  EXPECT_EQ(store.GetLog(&out, length), gatedb::E_FAIL);
}

}  // namespace
