// A folder's document list and the handling lock of a shared folder:
// numbering as one table, removal, damaged lists refused and kept, the
// lock's nesting and its holders, a wait the user can cancel, and two real
// processes as two computers on one directory.
#include <paperdesk/paperdesk_view.h>
#include <plat/bytes.h>
#include <plat/file_identity.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/write_back.h>
#include <testkit/own_process.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <set>

#include "../shell/shell_fixture.h"

namespace {

using paperdesk::CPaperdeskView;
using paperdesk::DocumentNo;
using paperdesk::FolderFacts;
using paperdesk::FolderNo;
using namespace std::chrono_literals;

constexpr FolderNo kListedShared = 0x1000a;

std::string listText(const std::vector<uint8_t>& b) {
  std::string out;
  for (size_t i = 0; i + 4 <= b.size(); i += 4) out += (i ? " " : "") + std::to_string(plat::bytes::le32(b.data() + i));
  return out;
}
std::vector<uint8_t> listOf(std::vector<uint32_t> words) {
  std::vector<uint8_t> b;
  for (const uint32_t w : words) plat::bytes::appendLe32(b, w);
  return b;
}

class FolderList : public pdtest::ShellTest {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ShellTest::SetUp();
    replaceLine("DebugMode=0", "DebugMode=4");
    ASSERT_EQ(app().LoadSettings(), 1);
    dir_ = std::make_unique<testkit::TempFolder>();
    view.folderFacts = [this](FolderNo f, FolderFacts& out) {
      out.path = dir_->path();
      out.kind = f >= 0x10000 ? paperdesk::SharedFolder : paperdesk::DesktopFolder;
      out.readOnly = readOnly;
      return true;
    };
  }
  void TearDown() override {
    dir_.reset();
    ShellTest::TearDown();
  }
  std::string at(const std::string& name) const { return dir_->at(name); }
  std::vector<uint8_t> bytes(const std::string& name) const {
    std::vector<uint8_t> b;
    plat::file::readWhole(at(name), b);
    return b;
  }
  void put(const std::string& name, const std::vector<uint8_t>& b) {
    ASSERT_TRUE(testkit::writeFile(at(name), std::string(b.begin(), b.end())));
  }
  // A lock record of another computer or user.
  void lockedBy(const char* computer, const char* user) {
    paperdesk::OpenInformation r{};
    std::strcpy(r.computer, computer);
    std::strcpy(r.user, user);
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    put("dochnd.cfg", std::vector<uint8_t>(p, p + sizeof r));
  }
  // The folder lists' working files in the Temp Path.
  int workingFiles() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(app().tempPath()))
      n += e.path().filename().string().starts_with("pdw");
    return n;
  }
  std::string logText() const { return testkit::readFile(plat::path::join(programFolder(), "Paperdesk.log")); }

  CPaperdeskView view;
  bool readOnly = false;

 private:
  std::unique_ptr<testkit::TempFolder> dir_;
};

TEST_F(FolderList, NumbersAreTheSmallestUnusedAppendedAtTheEnd) {
  // No list: an 8-byte one holding number 1.
  EXPECT_EQ(view.GetNewDocumentNo(3), 1u);
  EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "1 1");
  const struct {
    std::vector<uint32_t> list;
    DocumentNo expected;
    const char* after;
  } rows[] = {
      {{3, 1, 2, 3}, 4, "4 1 2 3 4"}, {{2, 2, 3}, 1, "3 2 3 1"}, {{2, 1, 3}, 2, "3 1 3 2"},
      {{1, 5}, 1, "2 5 1"},           {{0}, 1, "1 1"},           {{2, 3, 1}, 2, "3 3 1 2"},
  };
  for (const auto& r : rows) {
    put("dfdocs3.cfg", listOf(r.list));
    EXPECT_EQ(view.GetNewDocumentNo(3), r.expected) << r.after;
    EXPECT_EQ(listText(bytes("dfdocs3.cfg")), r.after);
  }
  // A shared folder's list has no number in its name.
  EXPECT_EQ(view.GetNewDocumentNo(kListedShared), 1u);
  EXPECT_TRUE(std::filesystem::exists(at("sfdocs.cfg")));
  // No working file stays in the Temp Path.
  for (const auto& e : std::filesystem::directory_iterator(app().tempPath()))
    EXPECT_NE(e.path().filename().string().rfind("pdw", 0), 0u) << e.path();
}

// The list a store wrote last is kept between its numbers; another
// store's replacement or removal in between, and a list put there by
// hand, are read again.
TEST_F(FolderList, AKeptListFollowsOtherWritersChanges) {
  CPaperdeskView other;
  other.folderFacts = view.folderFacts;
  EXPECT_EQ(view.GetNewDocumentNo(3), 1u);
  EXPECT_EQ(view.GetNewDocumentNo(3), 2u);
  EXPECT_EQ(other.GetNewDocumentNo(3), 3u);
  EXPECT_EQ(view.GetNewDocumentNo(3), 4u);
  EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "4 1 2 3 4");
  EXPECT_EQ(other.DeleteFolderDocumentToFolderDocumentInformation(3, 2), 1);
  EXPECT_EQ(view.GetNewDocumentNo(3), 2u);
  EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "4 1 3 4 2");
  EXPECT_EQ(view.DeleteFolderDocumentToFolderDocumentInformation(3, 1), 1);
  EXPECT_EQ(other.GetNewDocumentNo(3), 1u);
  put("dfdocs3.cfg", listOf({2, 1, 2}));
  EXPECT_EQ(view.GetNewDocumentNo(3), 3u);
  EXPECT_EQ(view.GetNewDocumentNo(3), 4u);
  EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "4 1 2 3 4");
  std::vector<DocumentNo> numbers;
  EXPECT_TRUE(other.ReadFolderDocumentList(3, numbers));
  EXPECT_EQ(numbers, (std::vector<DocumentNo>{1, 2, 3, 4}));
}

// The step before the listing sees the number while the live list does
// not yet hold it; refused, it leaves the list and the kept list as they
// were.  With a set to finish later, the list is live once the call returns.
TEST_F(FolderList, TheStepBeforeTheListingSeesTheOldListAndMayRefuse) {
  EXPECT_EQ(view.GetNewDocumentNo(3), 1u);
  std::string seenList;
  const auto refuse = [&](DocumentNo d) {
    seenList = std::to_string(d) + ": " + listText(bytes("dfdocs3.cfg"));
    return false;
  };
  EXPECT_EQ(view.GetNewDocumentNo(3, refuse), 0u);
  EXPECT_EQ(seenList, "2: 1 1");
  EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "1 1");
  plat::file::DurableSet later;
  const auto accept = [&](DocumentNo d) {
    seenList = std::to_string(d) + ": " + listText(bytes("dfdocs3.cfg"));
    return true;
  };
  EXPECT_EQ(view.GetNewDocumentNo(3, accept, &later), 2u);
  EXPECT_EQ(seenList, "2: 1 1");
  EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "2 1 2");
  EXPECT_EQ(later.finish(), plat::file::Status::Ok);
  EXPECT_EQ(view.GetNewDocumentNo(3), 3u);
  // What stays in the Temp Path is the one file the next list is written
  // into, held by the store.
  EXPECT_EQ(workingFiles(), 1);
}

// The live list's file and the working file swap names, so two files take
// turns; one a reader holds is let go, never written, and a crash's
// leftover goes at the next store's first list.  The store's end removes its
// working file.
TEST_F(FolderList, TheListBeforeIsTheNextWorkingFileUnlessAReaderHoldsIt) {
  namespace pf = plat::file;
  const auto inode = [&] { return pf::identityAt(at("dfdocs3.cfg"))->inode; };
  const std::string leftover = plat::path::join(app().tempPath(), "pdwk00C0FFEE.tmp");
  ASSERT_TRUE(testkit::writeFile(leftover, "a crash's"));
  const std::string heldElsewhere = plat::path::join(app().tempPath(), "pdwk0000BEEF.tmp");
  ASSERT_TRUE(testkit::writeFile(heldElsewhere, "another store's"));
  pf::File otherStores;
  ASSERT_EQ(otherStores.open(heldElsewhere, pf::kReadWrite, pf::kShareNone, pf::Create::OpenExisting), pf::Status::Ok);
  {
    CPaperdeskView store;
    store.folderFacts = view.folderFacts;
    EXPECT_EQ(store.GetNewDocumentNo(3), 1u);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(heldElsewhere));
    EXPECT_EQ(store.GetNewDocumentNo(3), 2u);
    const uint64_t second = inode();
    EXPECT_EQ(store.GetNewDocumentNo(3), 3u);
    const uint64_t third = inode();
    EXPECT_EQ(store.GetNewDocumentNo(3), 4u);
    EXPECT_EQ(inode(), second);
    EXPECT_NE(third, second);
    EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "4 1 2 3 4");
    // A reader of the live list keeps it whole through the next two lists.
    pf::File reader;
    ASSERT_EQ(reader.open(at("dfdocs3.cfg"), pf::kRead, pf::kShareRead, pf::Create::OpenExisting), pf::Status::Ok);
    const uint64_t read = inode();
    EXPECT_EQ(store.GetNewDocumentNo(3), 5u);
    EXPECT_EQ(store.GetNewDocumentNo(3), 6u);
    EXPECT_NE(inode(), read);
    EXPECT_EQ(store.DeleteFolderDocumentToFolderDocumentInformation(3, 2), 1);
    EXPECT_EQ(store.GetNewDocumentNo(3), 2u);
    EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "6 1 3 4 5 6 2");
    std::vector<uint8_t> held(20);
    EXPECT_EQ(reader.readAt(0, held.data(), held.size()), pf::Status::Ok);
    EXPECT_EQ(listText(held), "4 1 2 3 4");
    EXPECT_EQ(workingFiles(), 2);  // the store's and the other store's
  }
  EXPECT_EQ(workingFiles(), 1);
  EXPECT_TRUE(std::filesystem::exists(heldElsewhere));
  otherStores.close();
  std::filesystem::remove(heldElsewhere);
}

// The Desktop folders share one directory: a new document's journal that
// a crash left in folder 1 is found when folder 0 opens, and its number
// leaves folder 1's list, not folder 0's document of the same number.
TEST_F(FolderList, ARecoveredNewDocumentLeavesTheListOfItsOwnFolder) {
  const std::string dead = " 2147483646 " + plat::process::computerName();
  const struct {
    const char* journal;  // left by the crash
    const char* folder0;  // the lists after folder 0's recovery
    const char* folder1;
  } rows[] = {
      {".journal-doc1's2", "3 1 2 3", "1 1"},
      {".journal-doc0's2", "2 1 3", "2 1 2"},
      {".journal-doc7's2", "3 1 2 3", "2 1 2"},  // a folder with no list of its own
  };
  for (const auto& r : rows) {
    put("dfdocs0.cfg", listOf({3, 1, 2, 3}));
    put("dfdocs1.cfg", listOf({2, 1, 2}));
    ASSERT_TRUE(testkit::writeFile(at(r.journal), "new 2" + dead));
    view.RecoverDocuments(0);
    EXPECT_FALSE(std::filesystem::exists(at(r.journal))) << r.journal;
    EXPECT_EQ(listText(bytes("dfdocs0.cfg")), r.folder0) << r.journal;
    EXPECT_EQ(listText(bytes("dfdocs1.cfg")), r.folder1) << r.journal;
  }
}

// A small file system of its own mounted on `folder` in a mount namespace
// of the calling process (a test in its own process), let go at its end.
struct OwnMount {
  std::string folder, why;  // why: the reason it could not be made
  explicit OwnMount(std::string f) : folder(std::move(f)) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      why = std::string("no mount namespace of its own: ") + std::strerror(errno);
    else if (::mount("none", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
      why = std::string("no tmpfs: ") + std::strerror(errno);
  }
  ~OwnMount() {
    if (why.empty()) ::umount2(folder.c_str(), MNT_DETACH);
  }
};

// A folder on a file system of its own (a stick, a share, a small disk)
// apart from the Temp Path: its list is numbered there as anywhere; full,
// a new number is refused and the list is kept as it was.
TEST_F(FolderList, AListOnAFileSystemOfItsOwnIsNumberedAndKeptWhenFull) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  if (!testkit::inOwnProcess()) return;
  const OwnMount mounted(plat::path::folderOf(at("dfdocs3.cfg")));
  if (!mounted.why.empty()) GTEST_SKIP() << mounted.why;
  // The working files are made beside the list, where a crash's is cleared.
  ASSERT_TRUE(testkit::writeFile(at("pdwk00C0FFEE.tmp"), "a crash's"));
  for (DocumentNo d = 1; d <= 3; ++d) EXPECT_EQ(view.GetNewDocumentNo(3), d);
  EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "3 1 2 3");
  EXPECT_FALSE(std::filesystem::exists(at("pdwk00C0FFEE.tmp")));
  // The folder filled up: a store without a working file yet gets no number.
  {
    std::ofstream filler(at("filler"), std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  CPaperdeskView other;
  other.folderFacts = view.folderFacts;
  EXPECT_EQ(other.GetNewDocumentNo(3), 0u);
  EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "3 1 2 3");
  std::filesystem::remove(at("filler"));
  EXPECT_EQ(other.GetNewDocumentNo(3), 4u);
  EXPECT_EQ(view.GetNewDocumentNo(3), 5u);
  EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "5 1 2 3 4 5");
}

// A folder that becomes a file system of its own while the store runs (a
// stick put in at its path): the next list is written beside it, not in
// the Temp Path the earlier lists used.
TEST_F(FolderList, AFolderMountedMeanwhileHasItsListNumberedBesideIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  if (!testkit::inOwnProcess()) return;
  for (DocumentNo d = 1; d <= 2; ++d) ASSERT_EQ(view.GetNewDocumentNo(3), d);
  const std::vector<uint8_t> before = bytes("dfdocs3.cfg");
  const OwnMount mounted(plat::path::folderOf(at("dfdocs3.cfg")));
  if (!mounted.why.empty()) GTEST_SKIP() << mounted.why;
  ASSERT_NO_FATAL_FAILURE(put("dfdocs3.cfg", before));
  EXPECT_EQ(view.GetNewDocumentNo(3), 3u);
  EXPECT_EQ(listText(bytes("dfdocs3.cfg")), "3 1 2 3");
}

TEST_F(FolderList, RemovalKeepsTheOrderOfTheRest) {
  const struct {
    std::vector<uint32_t> list;
    DocumentNo removed;
    const char* after;
  } rows[] = {{{1, 7}, 7, "0"}, {{2, 1, 2}, 9, "2 1 2"}, {{3, 4, 2, 4}, 4, "1 2"}};
  for (const auto& r : rows) {
    put("dfdocs3.cfg", listOf(r.list));
    EXPECT_EQ(view.DeleteFolderDocumentToFolderDocumentInformation(3, r.removed), 1);
    EXPECT_EQ(listText(bytes("dfdocs3.cfg")), r.after);
  }
}

TEST_F(FolderList, DamagedListsAreRefusedAndKept) {
  const std::vector<std::vector<uint8_t>> damaged = {{}, {1, 0}, listOf({3, 1, 2})};
  for (const auto& d : damaged) {
    put("dfdocs3.cfg", d);
    EXPECT_EQ(view.GetNewDocumentNo(3), 0u) << d.size();
    EXPECT_EQ(view.DeleteFolderDocumentToFolderDocumentInformation(3, 1), 0);
    std::vector<DocumentNo> numbers;
    EXPECT_FALSE(view.ReadFolderDocumentList(3, numbers));
    EXPECT_EQ(bytes("dfdocs3.cfg"), d);
  }
  EXPECT_NE(logText().find("CPaperdeskView::GetNewDocumentNo()\tFailure"), std::string::npos);
}

TEST_F(FolderList, NestedLocksShareTheOuterOne) {
  int outer = -1, inner = -1;
  // A Desktop folder needs no lock.
  EXPECT_EQ(view.SetDocumentHandlingInformation(3, &outer), 1);
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(view.CheckDocumentHandlingInformation(3, 0), 0);
  EXPECT_EQ(view.WaitForDocumentHandling(3, 0), 1);
  EXPECT_FALSE(std::filesystem::exists(at("dochnd.cfg")));

  ASSERT_EQ(view.SetDocumentHandlingInformation(kListedShared, &outer), 1);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(bytes("dochnd.cfg").size(), 273u);
  ASSERT_EQ(view.SetDocumentHandlingInformation(kListedShared, &inner), 1);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(view.ResetDocumentHandlingInformation(kListedShared, &inner), 0);
  EXPECT_TRUE(std::filesystem::exists(at("dochnd.cfg")));
  // This user's own lock: not another's, yet a lock.
  EXPECT_EQ(view.CheckDocumentHandlingInformation(kListedShared, 1), 0);
  EXPECT_EQ(view.CheckDocumentHandlingInformation(kListedShared, 0), 1);
  EXPECT_EQ(view.WaitForDocumentHandling(kListedShared, 1), 1);
  EXPECT_EQ(view.ResetDocumentHandlingInformation(kListedShared, &outer), 1);
  EXPECT_FALSE(std::filesystem::exists(at("dochnd.cfg")));
  // A read-only shared folder is never locked.
  readOnly = true;
  EXPECT_EQ(view.SetDocumentHandlingInformation(kListedShared, &outer), 1);
  EXPECT_EQ(outer, 0);
  EXPECT_FALSE(std::filesystem::exists(at("dochnd.cfg")));
}

TEST_F(FolderList, AnotherHoldersLockRefusesChangesAndKeepsReadersWaiting) {
  const std::string me = plat::process::userName();
  const std::string here = plat::process::computerName().substr(0, 15);
  for (const auto& [computer, user] : {std::pair{std::string("DESK-B"), me}, std::pair{here, std::string("carol")}}) {
    lockedBy(computer.c_str(), user.c_str());
    int mine = -1;
    EXPECT_EQ(view.SetDocumentHandlingInformation(kListedShared, &mine), 0) << computer << " " << user;
    EXPECT_EQ(view.CheckDocumentHandlingInformation(kListedShared, 1), 1);
    int polls = 0;
    view.waitCancelled = [&](FolderNo) { return ++polls == 3; };
    EXPECT_EQ(view.WaitForDocumentHandling(kListedShared, 1), 0);  // waited until cancelled
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(view.ResetDocumentHandlingInformation(kListedShared, &mine), 0);  // not this call's
    EXPECT_TRUE(std::filesystem::exists(at("dochnd.cfg")));
  }
  // A lock still being written (short) counts as another's.
  put("dochnd.cfg", {'D', 'E'});
  EXPECT_EQ(view.SetDocumentHandlingInformation(kListedShared, nullptr), 0);
  EXPECT_EQ(view.CheckDocumentHandlingInformation(kListedShared, 1), 1);
  view.LogOtherUserHandling(kListedShared);
  const std::string log = logText();
  EXPECT_NE(log.find("Wait for the other user be handling documents in this folder.\t[FdrNo = 0x0001000a]"),
            std::string::npos);
  EXPECT_NE(log.find("The other user be handling documents in this folder.\t[FdrNo = 0x0001000a]"), std::string::npos);
}

class TwoComputers : public FolderList {
 protected:
  std::vector<std::string> peer(const char* computer, std::vector<std::string> args) {
    std::vector<std::string> argv = {"env", std::string("NORVALENT_COMPUTER_NAME=") + computer, PEER, programFolder(),
                                     at("")};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
};

TEST_F(TwoComputers, AHeldLockKeepsTheOtherWaitingUntilItGoes) {
  testkit::ToolProcess b;
  ASSERT_TRUE(b.start(peer("DESK-B", {"hold"})));
  ASSERT_EQ(b.readLine(60s), std::optional<std::string>("held"));
  EXPECT_EQ(view.SetDocumentHandlingInformation(kListedShared, nullptr), 0);
  int polls = 0;
  view.waitCancelled = [&](FolderNo) {
    if (++polls == 2) b.closeInput();  // B finishes meanwhile
    return polls > 600;                // a minute at most
  };
  EXPECT_EQ(view.WaitForDocumentHandling(kListedShared, 1), 1);
  EXPECT_EQ(b.wait(60s), 0);
  int mine = 0;
  EXPECT_EQ(view.SetDocumentHandlingInformation(kListedShared, &mine), 1);
  EXPECT_EQ(mine, 1);
}

TEST_F(TwoComputers, TwoAllocatorsGetDistinctNumbersAndAnIntactList) {
  testkit::ToolProcess a, b;
  ASSERT_TRUE(a.start(peer("DESK-A", {"allocate", "200"})));
  ASSERT_TRUE(b.start(peer("DESK-B", {"allocate", "200"})));
  std::set<uint32_t> numbers;
  for (testkit::ToolProcess* p : {&a, &b}) {
    for (int i = 0; i < 200; ++i) {
      const std::optional<std::string> line = p->readLine(60s);
      ASSERT_TRUE(line);
      numbers.insert(uint32_t(std::stoul(*line)));
    }
    EXPECT_EQ(p->wait(60s), 0);
  }
  EXPECT_EQ(numbers.size(), 400u);
  EXPECT_EQ(*numbers.begin(), 1u);
  EXPECT_EQ(*numbers.rbegin(), 400u);
  std::vector<DocumentNo> list;
  ASSERT_TRUE(view.ReadFolderDocumentList(kListedShared, list));
  EXPECT_EQ(std::set<uint32_t>(list.begin(), list.end()), numbers);
  EXPECT_EQ(list.size(), 400u);
  EXPECT_FALSE(std::filesystem::exists(at("dochnd.cfg")));
}

}  // namespace
