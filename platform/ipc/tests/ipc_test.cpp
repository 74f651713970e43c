#include <gtest/gtest.h>
#include <plat/ipc.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include "helper_process.h"
#include "hidden_user.h"

#include <plat/document_journal.h>
#include <plat/file.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::ipc::Event;
using plat::ipc::FileMapping;
using plat::ipc::MappedView;
using plat::ipc::Mutex;
using plat::ipc::pageSize;
using plat::ipc::Result;
using plat::ipc::Semaphore;
using plat::ipc::WAIT_ABANDONED_0;
using plat::ipc::WAIT_FAILED;
using plat::ipc::WAIT_OBJECT_0;
using plat::ipc::WAIT_TIMEOUT;
using plat::ipc::Waitable;
using plat::ipc::waitAll;
using plat::ipc::waitAny;
using testhelp::kLongWait;

class IpcTest : public testkit::SuiteRootTest {};

// ---- names and lifetime

TEST_F(IpcTest, CreateTellsCreatedFromExistingAndCreateNewAndOpenFail) {
  Mutex a, b, c;
  bool created = false;
  ASSERT_EQ(Mutex::create("Global\\lock", false, a, &created), Result::Ok);
  EXPECT_TRUE(created);
  ASSERT_EQ(Mutex::create("lock", false, b, &created), Result::Ok);  // the same name without the prefix
  EXPECT_FALSE(created);
  EXPECT_EQ(Mutex::createNew("lock", false, c), Result::AlreadyExists);
  EXPECT_FALSE(c.valid());
  EXPECT_EQ(Mutex::open("absent", c), Result::NotFound);
  EXPECT_EQ(Mutex::open("LOCK", c), Result::NotFound);  // names are case-sensitive
  Event e;
  EXPECT_EQ(Event::open("lock", e), Result::WrongType);
  EXPECT_EQ(Event::create(std::string(261, 'x'), Event::Reset::Manual, false, e), Result::InvalidArgument);
}

TEST_F(IpcTest, NameDisappearsWithItsLastHandle) {
  Event first, second, probe;
  ASSERT_EQ(Event::create("ev", Event::Reset::Manual, false, first), Result::Ok);
  ASSERT_EQ(Event::open("ev", second), Result::Ok);
  first.close();
  EXPECT_EQ(Event::open("ev", probe), Result::Ok);  // still held by `second` (and `probe`)
  probe.close();
  second.close();
  EXPECT_EQ(Event::open("ev", probe), Result::NotFound);
}

TEST_F(IpcTest, NameDisappearsWhenItsLastHolderIsKilled) {
  Event ready = testhelp::readyEvent("ready");
  auto child = testhelp::startHelper({"hold-mapping", "shared", "4096", "from the child", "ready"});
  ASSERT_TRUE(wait(ready, kLongWait).signalled());
  FileMapping map;
  ASSERT_EQ(FileMapping::open("shared", map), Result::Ok);
  map.close();
  testhelp::stopHelper(child);
  EXPECT_EQ(FileMapping::open("shared", map), Result::NotFound);
  EXPECT_EQ(FileMapping::createNew("shared", 100, map), Result::Ok);
}

TEST_F(IpcTest, TwoSuiteRootsNeverShareAnObject) {
  Mutex here;
  ASSERT_EQ(Mutex::createNew("shared name", false, here), Result::Ok);
  {
    testkit::TempRoot other;
    Mutex there;
    EXPECT_EQ(Mutex::open("shared name", there), Result::NotFound);
    EXPECT_EQ(Mutex::createNew("shared name", false, there), Result::Ok);
  }
  Mutex again;
  EXPECT_EQ(Mutex::open("shared name", again), Result::Ok);
}

// A name no other process makes: the programs of other roots (other test
// programs running beside this one) have runtime folders in the same place.
std::string ownName(const char* name) { return name + std::string("-") + std::to_string(::getpid()); }

// The runtime folders that hold the name: they are named after the user and
// a hash of the root, so the one of an object is found by looking.
std::vector<std::string> runtimeFoldersHolding(const std::string& name) {
  std::vector<std::string> out;
  for (const char* base : {static_cast<const char*>(getenv("XDG_RUNTIME_DIR")), "/dev/shm", "/tmp"}) {
    if (!base) continue;
    DIR* d = opendir(base);
    if (!d) continue;
    while (dirent* ent = readdir(d)) {
      std::string folder = std::string(base) + "/" + ent->d_name;
      struct stat st;
      if (std::strncmp(ent->d_name, "norvalent-", 10) == 0 && stat((folder + "/o/n" + name).c_str(), &st) == 0)
        out.push_back(folder);
    }
    closedir(d);
  }
  return out;
}

TEST_F(IpcTest, RuntimeFolderIsTheOwnersOnly) {
  Event e;
  ASSERT_EQ(Event::create(ownName("private"), Event::Reset::Manual, false, e), Result::Ok);
  const std::vector<std::string> folders = runtimeFoldersHolding(ownName("private"));
  EXPECT_EQ(folders.size(), 1u);
  for (const std::string& folder : folders) {
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
  }
}

// A suite root a test makes inside its own (an install, a copy of one) has
// a runtime folder of its own, which goes when the test's root goes.
TEST_F(IpcTest, ARootInsideATestRootLosesItsRuntimeFolderWithIt) {
  std::vector<std::string> folders;
  {
    testkit::TempRoot outer;
    const std::string inner = outer.at("suite");
    ASSERT_EQ(::mkdir(inner.c_str(), 0700), 0);
    setenv("NORVALENT_ROOT", inner.c_str(), 1);
    Event e;
    ASSERT_EQ(Event::create(ownName("inner-root-object"), Event::Reset::Manual, false, e), Result::Ok);
    folders = runtimeFoldersHolding(ownName("inner-root-object"));
    ASSERT_EQ(folders.size(), 1u);
    setenv("NORVALENT_ROOT", outer.path().c_str(), 1);
  }
  struct stat st;
  EXPECT_NE(stat(folders[0].c_str(), &st), 0) << folders[0] << " was left";
}

// The runtime folder of the current root, found by a name made there; the
// name is gone again when this returns.
std::string currentRuntimeFolder() {
  Event probe;
  EXPECT_EQ(Event::create(ownName("folder-probe"), Event::Reset::Manual, false, probe), Result::Ok);
  const std::vector<std::string> folders = runtimeFoldersHolding(ownName("folder-probe"));
  EXPECT_EQ(folders.size(), 1u);
  return folders.empty() ? std::string() : folders[0];
}

// Helpers that each make and destroy a window and end once `trigger` is
// made, let go of at once (as a program started from the desktop is); the
// pid of each and the file it writes its result into.
std::vector<std::pair<pid_t, std::string>> startLooseHelpers(const std::string& trigger, int count) {
  std::vector<std::pair<pid_t, std::string>> out;
  for (int i = 0; i < count; ++i) {
    const std::string result = trigger + "." + std::to_string(i);
    plat::process::Process p = testhelp::startHelper({"window-made-after", trigger, result});
    out.emplace_back(static_cast<pid_t>(p.id()), result);
  }
  return out;
}

bool ended(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The last program of a root to end takes its runtime folder away, and
// programs that start as others end still make their names and queues.
TEST_F(IpcTest, TheRuntimeFolderGoesWithTheLastProgramOfItsRoot) {
  const std::string folder = currentRuntimeFolder();
  ASSERT_FALSE(folder.empty());
  std::vector<std::pair<pid_t, std::string>> helpers;
  for (int round = 0; round < 4; ++round) {
    // The next round starts while the last one ends.
    const std::string trigger = rootPath("go" + std::to_string(round));
    for (auto& h : startLooseHelpers(trigger, 5)) helpers.push_back(h);
    std::ofstream(trigger) << "go";
  }
  for (const auto& [pid, result] : helpers) {
    EXPECT_TRUE(testkit::waitUntil([&] { return ended(pid); })) << pid;
    std::string text;
    std::ifstream(result) >> text;
    EXPECT_EQ(text, "0") << result;
  }
  struct stat st;
  EXPECT_NE(stat(folder.c_str(), &st), 0) << folder << " was left";
  // A program holding a name keeps the folder.
  Event held;
  ASSERT_EQ(Event::create(ownName("held"), Event::Reset::Manual, false, held), Result::Ok);
  const std::string trigger = rootPath("go-held");
  const auto last = startLooseHelpers(trigger, 1);
  std::ofstream(trigger) << "go";
  EXPECT_TRUE(testkit::waitUntil([&] { return ended(last[0].first); }));
  EXPECT_EQ(stat((folder + "/o/n" + ownName("held")).c_str(), &st), 0);
}

// A program that knew the folder before another program of its root took
// it away makes it again for its next name and its next thread's queue.
TEST_F(IpcTest, AProgramWhoseRuntimeFolderWentMakesItAgain) {
  const std::string folder = currentRuntimeFolder();
  ASSERT_FALSE(folder.empty());
  testkit::removeTree(folder);
  Event again;
  ASSERT_EQ(Event::create(ownName("again"), Event::Reset::Manual, false, again), Result::Ok);
  Event opened;
  EXPECT_EQ(Event::open(ownName("again"), opened), Result::Ok);
  testkit::removeTree(folder);
  Result queued = Result::SystemError;
  std::thread([&] {
    queued = plat::message::postThreadMessage(plat::process::currentThreadId(), 0x400, 0, 0);
  }).join();
  EXPECT_EQ(queued, Result::Ok);
}

// Programs of one suite root share names whatever runtime folder their
// session gives them: a desktop program has the session's, one the print
// service or a service manager starts has none, and plat::ui::Application
// provides one where the session has none.
TEST_F(IpcTest, NamesAreSharedWhateverRuntimeFolderTheSessionGives) {
  const char* kept = getenv("XDG_RUNTIME_DIR");
  const std::string keptValue = kept ? kept : "";
  // A folder with a short name, as a session's is (/run/user/<uid>).
  char made[] = "/tmp/nvrunXXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string session = made;
  struct Case {
    const char* name;
    const char* runtimeFolder;
  };
  for (const Case& c : {Case{"ready-in-session", session.c_str()}, Case{"ready-outside", nullptr}}) {
    Event ready = testhelp::readyEvent(c.name);
    if (c.runtimeFolder) setenv("XDG_RUNTIME_DIR", c.runtimeFolder, 1);
    else unsetenv("XDG_RUNTIME_DIR");
    auto child = testhelp::startHelper({"hold-mapping", "buffer", "4096", "hello", c.name});
    if (kept) setenv("XDG_RUNTIME_DIR", keptValue.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(wait(ready, kLongWait).signalled()) << c.name;
    testhelp::stopHelper(child);
  }
  testkit::removeTree(session);
}

// ---- file mappings

TEST_F(IpcTest, MappingCreatedByOneProcessIsSeenByAnother) {
  Event ready = testhelp::readyEvent("ready");
  auto child = testhelp::startHelper({"hold-mapping", "buffer", "33567757", "hello", "ready"});
  ASSERT_TRUE(wait(ready, kLongWait).signalled());
  FileMapping map;
  EXPECT_EQ(FileMapping::createNew("buffer", 10, map), Result::AlreadyExists);
  bool created = true;
  ASSERT_EQ(FileMapping::create("buffer", 10, map, &created), Result::Ok);
  EXPECT_FALSE(created);
  EXPECT_EQ(map.size(), 33567757u);  // the existing size, not the one asked
  MappedView view;
  ASSERT_EQ(map.map(view), Result::Ok);
  EXPECT_STREQ(reinterpret_cast<const char*>(view.data()), "hello");
  view.data()[map.size() - 1] = 0x5A;  // the whole size is usable
  testhelp::stopHelper(child);
  EXPECT_EQ(view.data()[map.size() - 1], 0x5A);
}

TEST_F(IpcTest, MappingViewsAndArguments) {
  FileMapping map;
  EXPECT_EQ(FileMapping::create("m", 0, map), Result::InvalidArgument);
  ASSERT_EQ(FileMapping::create("m", 3 * pageSize(), map), Result::Ok);
  MappedView whole, tail;
  ASSERT_EQ(map.map(whole), Result::Ok);
  EXPECT_EQ(whole.size(), 3 * pageSize());
  ASSERT_EQ(map.map(tail, pageSize(), 0), Result::Ok);
  EXPECT_EQ(tail.size(), 2 * pageSize());
  whole.data()[pageSize() + 3] = 9;
  EXPECT_EQ(tail.data()[3], 9);
  EXPECT_EQ(map.map(tail, 1), Result::InvalidArgument);                  // unaligned
  EXPECT_EQ(map.map(tail, 0, 4 * pageSize()), Result::InvalidArgument);  // past the end
  // A view keeps its mapping (and its name) alive after the handle closes.
  map.close();
  FileMapping again;
  EXPECT_EQ(FileMapping::open("m", again), Result::Ok);
  EXPECT_EQ(whole.data()[pageSize() + 3], 9);
}

TEST_F(IpcTest, FileBackedMappingGrowsByRemapping) {
  std::string file = rootPath("data.bin");
  ASSERT_TRUE(testkit::writeFile(file, "abc"));
  FileMapping map;
  ASSERT_EQ(FileMapping::openFile(file, 0, true, map), Result::Ok);
  EXPECT_EQ(map.size(), 3u);
  {
    MappedView v;
    ASSERT_EQ(map.map(v), Result::Ok);
    EXPECT_EQ(std::memcmp(v.data(), "abc", 3), 0);
    v.data()[0] = 'X';
    EXPECT_EQ(v.flush(), Result::Ok);
  }
  FileMapping bigger;
  ASSERT_EQ(FileMapping::openFile(file, 10000, true, bigger), Result::Ok);
  MappedView v;
  ASSERT_EQ(bigger.map(v), Result::Ok);
  EXPECT_EQ(v.size(), 10000u);
  EXPECT_EQ(v.data()[0], 'X');
  v.data()[9999] = 'Z';
  v.unmap();
  std::string content = testkit::readFile(file);
  ASSERT_EQ(content.size(), 10000u);
  EXPECT_EQ(content[9999], 'Z');
  FileMapping readOnly;
  EXPECT_EQ(FileMapping::openFile(file, 20000, false, readOnly), Result::InvalidArgument);
  EXPECT_EQ(FileMapping::openFile(rootPath("missing"), 0, true, readOnly), Result::NotFound);
}

TEST_F(IpcTest, ANamedFileIsMappedOnlyAsARegularFileOfItsSize) {
  const std::string file = rootPath("strip.bin");
  ASSERT_TRUE(testkit::writeFile(file, std::string(64, 'a')));
  ASSERT_EQ(::symlink(file.c_str(), rootPath("link.bin").c_str()), 0);
  ASSERT_EQ(::mkfifo(rootPath("fifo").c_str(), 0600), 0);
  FileMapping map;
  EXPECT_EQ(FileMapping::openNamedFile(file, 63, map), Result::InvalidArgument);
  EXPECT_EQ(FileMapping::openNamedFile(file, 65, map), Result::InvalidArgument);
  EXPECT_EQ(FileMapping::openNamedFile(rootPath("link.bin"), 64, map), Result::InvalidArgument);
  EXPECT_EQ(FileMapping::openNamedFile(rootPath("fifo"), 64, map), Result::InvalidArgument);
  EXPECT_EQ(FileMapping::openNamedFile(rootPath("missing"), 64, map), Result::NotFound);
  ASSERT_EQ(FileMapping::openNamedFile(file, 64, map), Result::Ok);
  MappedView v;
  ASSERT_EQ(map.map(v), Result::Ok);
  v.data()[63] = 'z';
  v.unmap();
  EXPECT_EQ(testkit::readFile(file).back(), 'z');
}

// ---- mutexes

TEST_F(IpcTest, MutexIsRecursiveForItsOwnerOnly) {
  Mutex m;
  ASSERT_EQ(Mutex::create("", true, m), Result::Ok);  // unnamed, owned
  EXPECT_EQ(wait(m, 0).code(), WAIT_OBJECT_0);        // again: recursion
  std::atomic<uint32_t> other{0};
  std::thread([&] {
    other = wait(m, 50).code();
    EXPECT_EQ(m.release(), Result::NotOwner);
  }).join();
  EXPECT_EQ(other.load(), WAIT_TIMEOUT);
  EXPECT_EQ(m.release(), Result::Ok);
  EXPECT_EQ(m.release(), Result::Ok);
  EXPECT_EQ(m.release(), Result::NotOwner);
  std::thread([&] {
    other = wait(m, kLongWait).code();
    m.release();
  }).join();
  EXPECT_EQ(other.load(), WAIT_OBJECT_0);
}

TEST_F(IpcTest, MutexOfAKilledProcessIsAcquiredAsAbandoned) {
  Event ready = testhelp::readyEvent("ready");
  Mutex m;
  ASSERT_EQ(Mutex::create("owned", false, m), Result::Ok);
  auto child = testhelp::startHelper({"hold-mutex", "owned", "ready"});
  ASSERT_TRUE(wait(ready, kLongWait).signalled());
  EXPECT_EQ(wait(m, 0).code(), WAIT_TIMEOUT);
  // A waiter already asleep is woken by the owner's death.
  std::atomic<uint32_t> seen{0};
  std::thread waiter([&] {
    seen = wait(m, kLongWait).code();
    m.release();
  });
  child.terminate(9);
  waiter.join();
  EXPECT_EQ(seen.load(), WAIT_ABANDONED_0);
  EXPECT_EQ(wait(m, 0).code(), WAIT_OBJECT_0);  // abandoned once only
  m.release();
}

TEST_F(IpcTest, MutexOfAnEndedThreadIsAbandoned) {
  Mutex m;
  ASSERT_EQ(Mutex::create("", false, m), Result::Ok);
  std::thread([&] { EXPECT_TRUE(wait(m, 0).signalled()); }).join();
  Event ev;
  const Waitable* list[] = {&ev, &m};
  ASSERT_EQ(Event::create("", Event::Reset::Manual, false, ev), Result::Ok);
  EXPECT_EQ(waitAny(list, kLongWait).code(), WAIT_ABANDONED_0 + 1);
  m.release();
}

// ---- events and semaphores

// Threads that each wait once on an event and count their wake in `woke`.
struct Waiters {
  Semaphore woke;
  std::vector<plat::process::Thread> threads;
  Waiters(const Event& ev, int n) : ev_(ev), count_(uint32_t(n)) {
    EXPECT_EQ(Semaphore::create("", 0, n, woke), Result::Ok);
    for (int i = 0; i < n; ++i) {
      threads.emplace_back();
      EXPECT_EQ(plat::process::Thread::start(
                    [&ev, this] {
                      if (wait(ev, kLongWait).signalled()) woke.release();
                      return 0u;
                    },
                    threads.back()),
                Result::Ok);
    }
  }
  // Until every thread sleeps in its wait, as the event counts its
  // sleepers; a failure when they are not all there within the bound.
  void untilAsleep() {
    testkit::waitUntil([&] { return ev_.sleepers() >= count_; }, std::chrono::seconds(20), std::chrono::milliseconds(1));
    ASSERT_EQ(ev_.sleepers(), count_) << "the waiters did not all reach their wait";
  }
  bool wakes(uint32_t ms) { return wait(woke, ms).signalled(); }
  const Event& ev_;
  uint32_t count_;
  ~Waiters() {
    for (auto& t : threads) wait(t, kLongWait);
  }
};

TEST_F(IpcTest, AutoResetEventWakesExactlyOneWaiterPerSet) {
  Event ev;
  ASSERT_EQ(Event::create("auto", Event::Reset::Auto, false, ev), Result::Ok);
  Waiters waiters(ev, 3);
  waiters.untilAsleep();
  for (int i = 0; i < 3; ++i) {
    ev.set();
    EXPECT_TRUE(waiters.wakes(kLongWait));
    EXPECT_FALSE(waiters.wakes(50));  // only one
  }
  EXPECT_EQ(wait(ev, 0).code(), WAIT_TIMEOUT);  // the waiter reset it
}

TEST_F(IpcTest, PulseReleasesTheWaitersOfTheMomentAndLeavesTheEventReset) {
  for (Event::Reset kind : {Event::Reset::Manual, Event::Reset::Auto}) {
    Event ev;
    ASSERT_EQ(Event::create("", kind, false, ev), Result::Ok);
    ev.pulse();  // nobody waits: nothing stays
    EXPECT_EQ(wait(ev, 0).code(), WAIT_TIMEOUT);
    Waiters waiters(ev, 3);
    waiters.untilAsleep();
    ev.pulse();
    int expected = kind == Event::Reset::Manual ? 3 : 1;
    for (int i = 0; i < expected; ++i) EXPECT_TRUE(waiters.wakes(kLongWait));
    EXPECT_FALSE(waiters.wakes(50));
    EXPECT_EQ(wait(ev, 0).code(), WAIT_TIMEOUT);
    for (int i = expected; i < 3; ++i) {  // let the others go
      ev.set();
      EXPECT_TRUE(waiters.wakes(kLongWait));
    }
  }
}

TEST_F(IpcTest, ManualResetEventStaysSetUntilReset) {
  Event ev;
  ASSERT_EQ(Event::create("", Event::Reset::Manual, true, ev), Result::Ok);
  EXPECT_EQ(wait(ev, 0).code(), WAIT_OBJECT_0);
  EXPECT_EQ(wait(ev, 0).code(), WAIT_OBJECT_0);
  ev.reset();
  EXPECT_EQ(wait(ev, 0).code(), WAIT_TIMEOUT);
}

TEST_F(IpcTest, AutoResetEventWakesAWaiterInAnotherProcess) {
  Event ev, ready = testhelp::readyEvent("ready");
  ASSERT_EQ(Event::create("go", Event::Reset::Auto, false, ev), Result::Ok);
  auto child = testhelp::startHelper({"wait-event", "go", "ready"});
  ASSERT_TRUE(wait(ready, kLongWait).signalled());
  ev.set();
  ASSERT_TRUE(child.wait(kLongWait).signalled());
  EXPECT_EQ(child.exitCode(), 0u);
}

// Set and release skip the wake-up call when nobody sleeps: a long
// hand-over between two threads finds any wake-up that gets lost that way.
TEST_F(IpcTest, HandOversBetweenThreadsLoseNoWakeUp) {
  constexpr int kRounds = 20000;
  Event ping, pong;
  Semaphore there, back;
  ASSERT_EQ(Event::create("", Event::Reset::Auto, false, ping), Result::Ok);
  ASSERT_EQ(Event::create("", Event::Reset::Auto, false, pong), Result::Ok);
  ASSERT_EQ(Semaphore::create("", 0, 1, there), Result::Ok);
  ASSERT_EQ(Semaphore::create("", 0, 1, back), Result::Ok);
  std::atomic<int> missed{0};
  plat::process::Thread other;
  ASSERT_EQ(plat::process::Thread::start(
                [&] {
                  for (int i = 0; i < kRounds; ++i) {
                    if (!wait(ping, kLongWait).signalled()) ++missed;
                    pong.set();
                    if (!wait(there, kLongWait).signalled()) ++missed;
                    back.release();
                  }
                  return 0u;
                },
                other),
            Result::Ok);
  int lost = 0;
  for (int i = 0; i < kRounds && lost == 0; ++i) {
    ping.set();
    lost += !wait(pong, kLongWait).signalled();
    there.release();
    lost += !wait(back, kLongWait).signalled();
  }
  EXPECT_EQ(lost, 0);
  ASSERT_TRUE(wait(other, kLongWait).signalled());
  EXPECT_EQ(missed.load(), 0);
}

TEST_F(IpcTest, SemaphoreCountsAndKeepsItsMaximum) {
  Semaphore s;
  EXPECT_EQ(Semaphore::create("sem", 3, 2, s), Result::InvalidArgument);
  ASSERT_EQ(Semaphore::create("sem", 1, 2, s), Result::Ok);
  int32_t previous = -1;
  EXPECT_EQ(s.release(1, &previous), Result::Ok);
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(s.release(1, &previous), Result::LimitExceeded);
  EXPECT_EQ(wait(s, 0).code(), WAIT_OBJECT_0);
  EXPECT_EQ(wait(s, 0).code(), WAIT_OBJECT_0);
  EXPECT_EQ(wait(s, 0).code(), WAIT_TIMEOUT);
  Semaphore opened;
  ASSERT_EQ(Semaphore::open("sem", opened), Result::Ok);
  EXPECT_EQ(opened.release(2, &previous), Result::Ok);
  EXPECT_EQ(previous, 0);
}

// ---- waits

TEST_F(IpcTest, WaitForAnyAndForAll) {
  Event a, b;
  Semaphore s;
  ASSERT_EQ(Event::create("", Event::Reset::Auto, false, a), Result::Ok);
  ASSERT_EQ(Event::create("", Event::Reset::Manual, false, b), Result::Ok);
  ASSERT_EQ(Semaphore::create("", 0, 5, s), Result::Ok);
  EXPECT_EQ(waitAny({&a, &b, &s}, 0).code(), WAIT_TIMEOUT);
  EXPECT_EQ(waitAny({&a, &b, &s}, 30).code(), WAIT_TIMEOUT);
  b.set();
  s.release();
  EXPECT_EQ(waitAny({&a, &b, &s}, 0).code(), WAIT_OBJECT_0 + 1);  // the lowest index wins
  EXPECT_EQ(waitAny({&a, &s}, 0).code(), WAIT_OBJECT_0 + 1);
  // All: nothing is taken until everything is there.
  s.release();
  EXPECT_EQ(waitAll({&a, &b, &s}, 0).code(), WAIT_TIMEOUT);
  EXPECT_EQ(waitAny({&s}, 0).code(), WAIT_OBJECT_0);  // the semaphore was given back
  s.release();
  std::thread setter([&] { a.set(); });
  EXPECT_EQ(waitAll({&a, &b, &s}, kLongWait).code(), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(waitAny({&a, &s}, 0).code(), WAIT_TIMEOUT);  // both were consumed
  EXPECT_EQ(waitAll({&a, &a}, 0).code(), WAIT_FAILED);
  Event invalid;
  EXPECT_EQ(wait(invalid, 0).code(), WAIT_FAILED);
}

TEST_F(IpcTest, ThreadAndProcessHandlesAreWaitable) {
  plat::process::Thread t;
  Event go;
  ASSERT_EQ(Event::create("", Event::Reset::Manual, false, go), Result::Ok);
  ASSERT_EQ(plat::process::Thread::start([&] { return wait(go, kLongWait).signalled() ? 5u : 6u; }, t), Result::Ok);
  EXPECT_NE(t.id(), 0u);
  EXPECT_EQ(t.exitCode(), plat::process::STILL_ACTIVE);
  EXPECT_EQ(wait(t, 20).code(), WAIT_TIMEOUT);
  auto child = testhelp::startHelper({"sleep"});
  EXPECT_EQ(waitAny({&child, &t}, 20).code(), WAIT_TIMEOUT);
  go.set();
  EXPECT_EQ(waitAny({&child, &t}, kLongWait).code(), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(t.exitCode(), 5u);
  child.terminate(3);
  EXPECT_EQ(waitAll({&child, &t}, kLongWait).code(), WAIT_OBJECT_0);
  EXPECT_EQ(child.exitCode(), 3u);
}

// A waiter may unload the library whose code the body is once the thread
// has ended: the body is gone by then.
TEST_F(IpcTest, AThreadEndsOnlyOnceItsBodyIsGone) {
  plat::process::Thread t;
  Event go;
  ASSERT_EQ(Event::create("", Event::Reset::Manual, false, go), Result::Ok);
  // Whether the thread had been told ended while its body was destroyed.
  std::atomic<int> endedFirst{-1};
  struct Body {
    Event* go;
    plat::process::Thread* thread;
    std::atomic<int>* endedFirst;
    std::shared_ptr<int> alive = std::make_shared<int>(0);  // only the last copy reports
    uint32_t operator()() const { return wait(*go, kLongWait).signalled() ? 0u : 1u; }
    ~Body() {
      if (alive && alive.use_count() == 1) endedFirst->store(wait(*thread, 0).signalled() ? 1 : 0);
    }
  };
  ASSERT_EQ(plat::process::Thread::start(Body{&go, &t, &endedFirst}, t), Result::Ok);
  go.set();
  ASSERT_TRUE(wait(t, kLongWait).signalled());
  EXPECT_EQ(endedFirst.load(), 0);
  EXPECT_EQ(t.exitCode(), 0u);
}

}  // namespace

namespace {

// A kill in the middle of a save leaves the write's temporary file beside
// its target: the folder's recovery removes it once it is old, and leaves
// a fresh one (a save still running) and every other file.
TEST(DocumentRecovery, TemporaryFilesLeftByAKilledSaveGoWhenOld) {
  testkit::TempRoot root;
  const std::string folder = root.at("Desktop");
  ASSERT_TRUE(plat::path::ensureFolder(folder));
  const uint8_t bytes[8] = {};
  const timespec old{::time(nullptr) - 3600, 0};
  const struct {
    const char* name;
    bool aged, stays;
  } files[] = {{"~tif0000002A.tmp", true, false},  {".doc0's1.cfg.0000002C.tmp", true, false},
               {"~tif0000002B.tmp", false, true},  {"~tifNOTHEXAB.tmp", true, true},
               {"doc0's1.cfg", true, true},         {"~tif0000002A.txt", true, true}};
  for (const auto& f : files) {
    ASSERT_EQ(plat::file::replaceContent(folder + "/" + f.name, bytes), plat::file::Status::Ok);
    if (f.aged) {
      ASSERT_EQ(plat::file::setTimes(folder + "/" + f.name, old, old), plat::file::Status::Ok);
    }
  }
  EXPECT_EQ(plat::recoverDocumentJournals(folder, {}), 0u);
  for (const auto& f : files) {
    EXPECT_EQ(plat::path::exists(folder + "/" + f.name), f.stays) << f.name;
  }
}

}  // namespace

namespace {

// A new document's journal at each point a crash can leave it, in the
// shape this build writes (one file) and in the one older builds wrote (a
// folder holding "kind"): a complete journal of a process that is gone
// takes the half-made document away and its number out of the list, a
// working or voided one goes and leaves the files, a living process's
// journal is left alone.
TEST(DocumentRecovery, ANewDocumentsJournalInEitherShapeIsFinished) {
  const std::string gone = "new 3 2147483646 " + plat::process::computerName();
  const std::string living = "new 3 " + std::to_string(::getppid()) + " " + plat::process::computerName();
  // Another process that got the owner's number, and an owner that ended
  // but that its parent has not reaped yet: neither is at work.
  const std::string numberUsedAgain = "new 3 " + std::to_string(::getppid()) + "@1 " + plat::process::computerName();
  std::fflush(nullptr);
  const pid_t unreaped = ::fork();
  if (unreaped == 0) ::_exit(0);
  ASSERT_GT(unreaped, 0);
  ASSERT_TRUE(testkit::waitUntil([&] {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(unreaped), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == unreaped;
  }));
  const std::string ended = "new 3 " + std::to_string(unreaped) + " " + plat::process::computerName();
  const std::string deletion = "delete" + gone.substr(3), livingDeletion = "delete" + living.substr(3);
  const struct {
    const char* what;
    const char* journal;  // a name ending in '/' is a folder, with a "kind" file where hasKind
    std::string kind;
    bool hasKind, putBack, journalStays;
  } cases[] = {
      {"file, complete", ".journal-doc3's1", gone, true, true, false},
      {"file, being written", ".journal-doc3's1.part", "new 3 21", true, false, false},
      {"file, empty", ".journal-doc3's1.part", "", true, false, false},
      {"file, living owner", ".journal-doc3's1", living, true, false, true},
      {"file, owner's number used again", ".journal-doc3's1", numberUsedAgain, true, true, false},
      {"file, owner ended, not reaped", ".journal-doc3's1", ended, true, true, false},
      {"folder, complete", ".journal-doc3's1/", gone, true, true, false},
      {"folder, made", ".journal-doc3's1.part/", "", false, false, false},
      {"folder, being written", ".journal-doc3's1.part/", "new 3", true, false, false},
      {"folder, voided", ".journal-doc3's1.part/", gone, true, false, false},
      {"folder, living owner", ".journal-doc3's1/", living, true, false, true},
      // A deletion for good ends as a new document is taken away, told apart.
      {"deletion, complete", ".journal-doc3's1", deletion, true, true, false},
      {"deletion, being written", ".journal-doc3's1.part", deletion, true, false, false},
      {"deletion, living owner", ".journal-doc3's1", livingDeletion, true, false, true},
  };
  const char* const documentFiles[] = {"doc3's1.cfg", "doc3's1.pdk", "doc3's1.00001.tif", "org3's1.lst"};
  for (const auto& c : cases) {
    testkit::TempRoot root;
    const std::string folder = root.at("Desktop");
    ASSERT_TRUE(plat::path::ensureFolder(folder));
    const uint8_t bytes[4] = {1, 2, 3, 4};
    for (const char* name : documentFiles)
      ASSERT_EQ(plat::file::replaceContent(folder + "/" + name, bytes), plat::file::Status::Ok);
    ASSERT_EQ(plat::file::replaceContent(folder + "/doc4's1.cfg", bytes), plat::file::Status::Ok);
    std::string journal = folder + "/" + c.journal;
    std::string kindFile = journal;
    if (journal.ends_with('/')) {
      journal.pop_back();
      ASSERT_TRUE(plat::path::ensureFolder(journal));
      kindFile = journal + "/kind";
    }
    const std::span<const uint8_t> kind(reinterpret_cast<const uint8_t*>(c.kind.data()), c.kind.size());
    if (c.hasKind) {
      ASSERT_EQ(plat::file::replaceContent(kindFile, kind), plat::file::Status::Ok);
    }
    std::vector<uint32_t> dropped;
    std::vector<std::string> stems;
    std::vector<bool> deleted;
    EXPECT_EQ(plat::recoverDocumentJournals(folder,
                                            [&](uint32_t n, const std::string& stem, bool isDeletion) {
                                              dropped.push_back(n);
                                              stems.push_back(stem);
                                              deleted.push_back(isDeletion);
                                            }),
              c.putBack ? 1u : 0u)
        << c.what;
    EXPECT_EQ(deleted, c.putBack ? std::vector<bool>{c.kind.starts_with("delete ")} : std::vector<bool>{}) << c.what;
    EXPECT_EQ(dropped, c.putBack ? std::vector<uint32_t>{3} : std::vector<uint32_t>{}) << c.what;
    EXPECT_EQ(stems, c.putBack ? std::vector<std::string>{"doc3's1"} : std::vector<std::string>{}) << c.what;
    for (const char* name : documentFiles)
      EXPECT_EQ(plat::path::exists(folder + "/" + name), !c.putBack) << c.what << ": " << name;
    EXPECT_TRUE(plat::path::exists(folder + "/doc4's1.cfg")) << c.what;
    EXPECT_EQ(plat::path::exists(journal), c.journalStays) << c.what;
  }
  ::waitpid(unreaped, nullptr, 0);
}

// A journal whose owner this process cannot read is left to that owner:
// seen by another user through a /proc that hides the owner (hidepid=2),
// whether the journal names it by its pid alone (older builds) or by its
// mark, and an undumpable owner of the looker's own user, hidden from that
// user too.  One of an owner that is gone is put back, as a check that the
// looker reaches the folder at all.
TEST(DocumentRecovery, AJournalWhoseOwnerCannotBeReadIsLeftToIt) {
  testkit::TempRoot root;
  const std::string folder = root.at("Desktop");
  ASSERT_TRUE(plat::path::ensureFolder(folder));
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  const testhelp::PassableTo reachable(folder);
  const std::string mine = plat::process::ownerMark(), self = std::to_string(::getpid());
  const int answer = testhelp::runAsHiddenUser([&] {
    const testhelp::UndumpableProcess undumpable;
    const struct {
      std::string owner;
      bool putBack;
    } cases[] = {{"2147483646", true}, {self, false}, {mine, false}, {undumpable.mark, false}};
    int failed = 1;
    for (const auto& c : cases) {
      const std::string kind = "new 3 " + c.owner + " " + plat::process::computerName();
      const std::string journal = folder + "/.journal-doc3's1", record = folder + "/doc3's1.cfg";
      if (plat::file::replaceContent(journal, std::span(reinterpret_cast<const uint8_t*>(kind.data()), kind.size())) !=
              plat::file::Status::Ok ||
          plat::file::replaceContent(record, std::span<const uint8_t>()) != plat::file::Status::Ok)
        return 9;
      if (plat::recoverDocumentJournals(folder, {}) != (c.putBack ? 1u : 0u) ||
          plat::path::exists(journal) == c.putBack || plat::path::exists(record) == c.putBack)
        return failed;
      plat::file::remove(journal);
      ++failed;
    }
    return 0;
  });
  if (answer == testhelp::kNoHiddenProc) GTEST_SKIP() << "no hidden /proc here";
  EXPECT_EQ(answer, 0) << "1: a gone owner's journal kept; 2: the hidden pid's, 3: the hidden mark's, "
                          "4: the undumpable own process's journal put back; 9: no journal made";
}

// A new document's journal is one file while the change lasts, and nothing
// is left of it after.
TEST(DocumentRecovery, ANewDocumentsJournalIsOneFileWhileItLasts) {
  testkit::TempRoot root;
  const std::string folder = root.at("Desktop");
  ASSERT_TRUE(plat::path::ensureFolder(folder));
  {
    plat::DocumentJournal journal(folder, "doc3's1", plat::DocumentJournal::Kind::NewDocument, 3);
    ASSERT_TRUE(journal.kept());
    struct stat st;
    ASSERT_EQ(::lstat((folder + "/.journal-doc3's1").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_FALSE(plat::path::exists(folder + "/.journal-doc3's1.part"));
  }
  DIR* d = ::opendir(folder.c_str());
  ASSERT_NE(d, nullptr);
  std::vector<std::string> left;
  while (const dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) left.emplace_back(e->d_name);
  ::closedir(d);
  EXPECT_TRUE(left.empty());
}

}  // namespace

namespace {

// A move between two directories left by a process that ended without
// ending anything (a crash), at each point that matters, then the
// recovery of one of its folders: the document ends in exactly one place.
// The source is removed only when the copy is whole and both records are
// still the documents the move linked; a half-made copy goes with its own
// journal and leaves the source.
TEST(DocumentRecovery, AMoveLeftByACrashEndsInExactlyOnePlace) {
  enum class Then { Nothing, SourceRecordReplaced, SourceRecordGone, CopyRecordGone };
  const struct {
    const char* what;
    bool copyEnded;  // the copy's journal ended before the crash
    Then then;       // what became of the files before the recovery
    bool recoverAtSource, endMoveAnswers, sourceGoes, copyStays, moveStays;
  } cases[] = {
      {"copy half made", false, Then::Nothing, false, true, false, false, false},
      {"copy half made, source's folder first", false, Then::Nothing, true, true, false, false, false},
      {"copy whole", true, Then::Nothing, false, true, true, true, false},
      {"copy whole, source's folder first", true, Then::Nothing, true, true, true, true, false},
      {"source half removed", true, Then::SourceRecordGone, false, true, true, true, false},
      {"source's number used again", true, Then::SourceRecordReplaced, false, true, false, true, false},
      {"copy deleted since", true, Then::CopyRecordGone, false, true, false, false, false},
      {"source cannot go yet", true, Then::Nothing, false, false, false, true, true},
  };
  for (const auto& c : cases) {
    testkit::TempRoot root;
    const std::string to = root.at("Desktop"), from = root.at("Dustbox");
    ASSERT_TRUE(plat::path::ensureFolder(to));
    ASSERT_TRUE(plat::path::ensureFolder(from));
    const uint8_t bytes[4] = {1, 2, 3, 4};
    const plat::DocumentMove::End copy{to, "doc0's7", to + "/doc0's7.cfg"},
        source{from, "dustdoc2", from + "/dustdoc2.cfg"};
    ASSERT_EQ(plat::file::replaceContent(source.record, bytes), plat::file::Status::Ok);
    ASSERT_EQ(plat::file::replaceContent(from + "/dustdoc2.pdk", bytes), plat::file::Status::Ok);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      // Neither end's destructor runs: the process dies in the middle.
      auto* journal = new plat::DocumentJournal(to, copy.stem, plat::DocumentJournal::Kind::NewDocument, 7);
      plat::file::replaceContent(copy.record, bytes);
      auto* move = new plat::DocumentMove(copy, source, "dust 2");
      if (!journal->kept() || !move->kept()) ::_exit(1);
      if (c.copyEnded) delete journal;
      ::_exit(0);
    }
    int status = 1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
    if (c.then == Then::SourceRecordGone) plat::file::remove(source.record);
    if (c.then == Then::CopyRecordGone) plat::file::remove(copy.record);
    if (c.then == Then::SourceRecordReplaced) {
      plat::file::remove(source.record);
      ASSERT_EQ(plat::file::replaceContent(source.record, bytes), plat::file::Status::Ok);
    }
    std::vector<std::string> ended;
    const plat::EndMove endMove = [&](const std::string& words) {
      ended.push_back(words);
      if (!c.endMoveAnswers) return false;
      plat::file::remove(from + "/dustdoc2.pdk");
      plat::file::remove(source.record);
      return true;
    };
    plat::recoverDocumentJournals(c.recoverAtSource ? from : to, {}, endMove);
    // The copy's folder opened later puts a half-made copy back in any case.
    if (c.recoverAtSource) plat::recoverDocumentJournals(to, {}, endMove);
    const bool asked = c.sourceGoes || !c.endMoveAnswers;
    EXPECT_EQ(ended, asked ? std::vector<std::string>{"dust 2"} : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(plat::path::exists(from + "/dustdoc2.pdk"), !c.sourceGoes) << c.what;
    EXPECT_EQ(plat::path::exists(copy.record), c.copyStays) << c.what;
    EXPECT_EQ(plat::path::exists(to + "/.move-doc0's7-dustdoc2"), c.moveStays) << c.what;
    EXPECT_EQ(plat::path::exists(from + "/.moving-dustdoc2"), c.moveStays) << c.what;
    EXPECT_FALSE(plat::path::exists(to + "/.journal-doc0's7")) << c.what;
  }
}

// This process's own move is never ended by a recovery while it runs, from
// either folder; its end leaves nothing behind.
TEST(DocumentRecovery, AMoveStillRunningIsLeftAlone) {
  testkit::TempRoot root;
  const std::string to = root.at("A"), from = root.at("B");
  ASSERT_TRUE(plat::path::ensureFolder(to));
  ASSERT_TRUE(plat::path::ensureFolder(from));
  const uint8_t bytes[1] = {1};
  const plat::DocumentMove::End copy{to, "doc1's3", to + "/doc1's3.cfg"},
      source{from, "doc2's5", from + "/doc2's5.cfg"};
  ASSERT_EQ(plat::file::replaceContent(copy.record, bytes), plat::file::Status::Ok);
  ASSERT_EQ(plat::file::replaceContent(source.record, bytes), plat::file::Status::Ok);
  bool asked = false;
  const plat::EndMove endMove = [&](const std::string&) { return asked = true; };
  {
    const plat::DocumentMove move(copy, source, "folder 2 5");
    ASSERT_TRUE(move.kept());
    plat::recoverDocumentJournals(to, {}, endMove);
    plat::recoverDocumentJournals(from, {}, endMove);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(plat::path::exists(to + "/.move-doc1's3-doc2's5"));
    EXPECT_TRUE(plat::path::exists(from + "/.moving-doc2's5"));
    // The source's removal is the move's to end after a crash: no journal of its own.
    const plat::DocumentJournal removal(from, source.stem, plat::DocumentJournal::Kind::Deletion, 5);
    EXPECT_TRUE(removal.kept());
    EXPECT_FALSE(plat::path::exists(from + "/.journal-doc2's5"));
  }
  {
    const plat::DocumentJournal deletion(from, source.stem, plat::DocumentJournal::Kind::Deletion, 5);
    EXPECT_TRUE(plat::path::exists(from + "/.journal-doc2's5"));
  }
  EXPECT_FALSE(plat::path::exists(from + "/.journal-doc2's5"));
  EXPECT_FALSE(plat::path::exists(to + "/.move-doc1's3-doc2's5"));
  EXPECT_FALSE(plat::path::exists(from + "/.moving-doc2's5"));
  EXPECT_TRUE(plat::path::exists(source.record));
}

}  // namespace

namespace {

std::string contentOf(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return "(none)";
  return {bytes.begin(), bytes.end()};
}

void putContent(const std::string& path, const std::string& text) {
  ASSERT_EQ(plat::file::replaceContent(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
            plat::file::Status::Ok);
}

// Pages moved out of two documents that stay into one copy, left by a
// crash before or after the copy's journal ended: the recovery puts all
// three back, or keeps all three as changed (before, a second move into
// the same copy could not be kept, and a source that stayed was put back
// beside a copy that kept its pages).
TEST(DocumentRecovery, PagesMovedOutOfSourcesThatStayAreInOnePlace) {
  for (const bool copyEnded : {false, true}) {
    testkit::TempRoot root;
    const std::string folder = root.at("Desktop");
    ASSERT_TRUE(plat::path::ensureFolder(folder));
    const plat::DocumentMove::End copy{folder, "doc0's1", folder + "/doc0's1.cfg"},
        first{folder, "doc0's2", folder + "/doc0's2.cfg"}, second{folder, "doc0's3", folder + "/doc0's3.cfg"};
    for (const auto* end : {&copy, &first, &second}) putContent(end->record, "before");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      using Kind = plat::DocumentJournal::Kind;
      // Neither end's destructor runs: the process dies in the middle.
      auto* a = new plat::DocumentJournal(folder, first.stem, Kind::Change, 0);
      auto* b = new plat::DocumentJournal(folder, second.stem, Kind::Change, 0);
      auto* into = new plat::DocumentJournal(folder, copy.stem, Kind::Change, 0);
      for (const auto* end : {&copy, &first, &second}) {
        plat::file::File f;
        f.open(end->record, plat::file::kReadWrite, plat::file::kShareNone, plat::file::Create::OpenExisting);
        f.writeAt(0, "after!", 6);  // changed in place, as a mapped record is
        f.close();
      }
      using Source = plat::DocumentMove::Source;
      auto* m1 = new plat::DocumentMove(copy, first, "", Source::Changed);
      auto* m2 = new plat::DocumentMove(copy, second, "", Source::Changed);
      if (!a->kept() || !b->kept() || !into->kept() || !m1->kept() || !m2->kept()) ::_exit(1);
      if (copyEnded) delete into;
      ::_exit(0);
    }
    int status = 1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << copyEnded;
    bool asked = false;
    plat::recoverDocumentJournals(folder, {}, [&](const std::string&) { return asked = true; });
    EXPECT_FALSE(asked);  // no source is removed
    const std::string now = copyEnded ? "after!" : "before";
    for (const auto* end : {&copy, &first, &second}) EXPECT_EQ(contentOf(end->record), now) << copyEnded;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      EXPECT_FALSE(e.path().filename().string().starts_with(".")) << copyEnded << ": " << e.path();
  }
}

}  // namespace
