// The hand-off of received files and the list of waiting network scans, in
// process, with stand-ins for the programs it starts first in PATH.
#include "handoff.h"
#include "netscan.h"

#include <ledger/ledger.h>
#include <mfp/settings.h>

#include <plat/registry.h>
#include <testkit/fixture.h>
#include <testkit/own_process.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace porter {
namespace {

constexpr const char* kMfpKey = "SOFTWARE\\RQTN\\Norvalent-QLS\\MFP Control";

class HandoffTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const std::string dir = std::string(self, static_cast<size_t>(n)).substr(0, std::string(self, n).rfind('/'));
    peers = rootPath("peers");
    ASSERT_EQ(::mkdir(peers.c_str(), 0755), 0);
    for (const char* name : {"Herald", "Paperdesk", "ScanApp", "xdg-open"})
      ASSERT_EQ(::symlink((dir + "/porter_peer").c_str(), (peers + "/" + name).c_str()), 0);
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    ::setenv("PATH", (peers + ":" + oldPath).c_str(), 1);
    // The notice is found in the program folder before PATH: the stand-ins
    // play the program folder.
    const char* folder = std::getenv("NORVALENT_PROGRAM_DIR");
    oldProgramFolder = folder ? folder : "";
    ::setenv("NORVALENT_PROGRAM_DIR", peers.c_str(), 1);
    record = rootPath("peers.txt");
    ::setenv("PORTER_PEER_LOG", record.c_str(), 1);
    std::memset(&table, 0, sizeof table);
    table.lpJobBlock = &job;
    std::memset(&job, 0, sizeof job);
    std::snprintf(table.MfpSubkey, sizeof table.MfpSubkey, "%s", kMfpKey);
    std::snprintf(table.ScannerDataPath, sizeof table.ScannerDataPath, "%s/scan/", root().c_str());
    std::snprintf(table.SchedulerCaption, sizeof table.SchedulerCaption, "no such window");
    for (const char* key : {kMfpKey, "SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager"}) {
      plat::registry::Key k;
      ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, key, k), plat::registry::Result::Ok);
    }
    ASSERT_TRUE(mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, "SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager",
                                    "Directory Path", peers.c_str(), static_cast<uint32_t>(peers.size())));
    const std::string app = peers + "/ScanApp";
    ASSERT_TRUE(mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, kMfpKey, "Start Scanner Application", app.c_str(),
                                    static_cast<uint32_t>(app.size())));
    handoff = std::make_unique<Handoff>(table, 77);
  }
  void TearDown() override {
    handoff.reset();
    ::setenv("PATH", oldPath.c_str(), 1);
    ::setenv("NORVALENT_PROGRAM_DIR", oldProgramFolder.c_str(), 1);
    ::unsetenv("PORTER_PEER_LOG");
    SuiteRootTest::TearDown();
  }
  std::vector<std::string> lines(size_t count) {
    std::vector<std::string> out;
    testkit::waitUntil([&] {
      out.clear();
      std::ifstream in(record);
      for (std::string l; std::getline(in, l);) out.push_back(l);
      return out.size() >= count;
    });
    return out;
  }
  std::string scan(int n) { return root() + "/scan/S" + std::to_string(n) + ".tif"; }

  mfp::MfpSystemTable table;
  mfp::MfpJobBlock job;
  std::unique_ptr<Handoff> handoff;
  std::string peers, oldPath, oldProgramFolder, record;
};

TEST_F(HandoffTest, ScanDestinationsByMode) {
  const std::string f = scan(1);
  table.ScannerAppMode = 0;
  handoff->viewer(f);
  table.ScannerAppMode = 1;
  handoff->viewer(f);
  table.ScannerAppMode = 2;
  handoff->viewer(f);
  table.ScannerAppMode = 1;
  handoff->startScanner();
  table.ScannerAppMode = 7;  // no destination
  handoff->viewer(f);
  // The folder opener is not waited for: its line may come at any place.
  std::vector<std::string> got = lines(4);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"Paperdesk.exe|" + f, "ScanApp|", "ScanApp|" + f,
                                           "xdg-open|" + root() + "/scan"}));
}

TEST_F(HandoffTest, ReceivedJobsAsTheNoticeSettingSays) {
  // The scan's name is the one the reception wrote into the receive row.
  const char name[] = "1234.TIF";
  std::memset(job.InRow + ledger::in_job::JobFile.offset, ' ', ledger::in_job::JobFile.width);
  std::memcpy(job.InRow + ledger::in_job::JobFile.offset, name, sizeof name - 1);
  EXPECT_EQ(ReceivedScanPath(table), root() + "/scan/1234.TIF");
  table.ReceiveNotice = 0;
  handoff->receiveDone(11, ReceivedScanPath(table));
  handoff->receiveDone(1, "");
  table.ReceiveNotice = 1;
  handoff->receiveDone(11, ReceivedScanPath(table));
  handoff->receiveDone(1, "");
  handoff->noticeCommand(1);
  EXPECT_EQ(lines(3), (std::vector<std::string>{"Paperdesk.exe|" + root() + "/scan/1234.TIF", "Herald.exe",
                                                "Herald.exe|-s|77"}));
}

TEST_F(HandoffTest, TheReasonAReceiveFolderCannotTakeTheDocument) {
  const std::string folder = rootPath("in"), file = rootPath("in.txt"), missing = rootPath("gone");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::ofstream(file) << "x";
  struct Case {
    const std::string& folder;
    int32_t result;
    FolderFault fault;
  };
  const Case cases[] = {
      {missing, -1, FolderFault::Missing}, {file, -64, FolderFault::Missing}, {folder, -61, FolderFault::Full},
      {folder, -64, FolderFault::Full},
      // A journal row not made with room to spare, or a failure the folder
      // plays no part in, says nothing of the folder.
      {folder, -1, FolderFault::None},     {folder, -5, FolderFault::None},   {missing, -2, FolderFault::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReceiveFolderFault(c.folder, c.result), c.fault) << c.folder << " " << c.result;
}

// A read-only file system and one with less than a mebibyte free, mounted
// in a namespace of the test's own.
TEST_F(HandoffTest, AReadOnlyOrNearlyFullFileSystemIsTheReceiveFoldersFault) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  if (!testkit::inOwnProcess()) return;
  if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace of its own: " << std::strerror(errno);
  const std::string small = rootPath("small"), readOnly = rootPath("ro");
  for (const std::string& f : {small, readOnly}) ASSERT_EQ(::mkdir(f.c_str(), 0755), 0);
  ASSERT_EQ(::mount("none", small.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
  ASSERT_EQ(::mount("none", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=4m"), 0) << std::strerror(errno);
  EXPECT_EQ(ReceiveFolderFault(small, -1), FolderFault::Full);
  EXPECT_EQ(ReceiveFolderFault(readOnly, -1), FolderFault::ReadOnly);
  EXPECT_EQ(ReceiveFolderFault(readOnly, -64), FolderFault::ReadOnly);
  for (const std::string& f : {small, readOnly}) ::umount2(f.c_str(), MNT_DETACH);
}

TEST_F(HandoffTest, AReceiveFolderThatCannotTakeTheDocumentIsToldOncePerEpisodeAndReason) {
  // Told whatever "Receive Notice" says: it is no notice but a failure.
  table.ReceiveNotice = 0;
  const std::string in = rootPath("in"), scanFolder = rootPath("scan");
  std::snprintf(table.InDataPath, sizeof table.InDataPath, "%s/", in.c_str());
  ASSERT_EQ(::mkdir(scanFolder.c_str(), 0755), 0);
  // The folder is not there, but that did not keep a document out: the
  // session did not start (the device is off), or the device failed after
  // the row had named the file.  Each in an episode of its own.
  handoff->receiveEnded(-1, false, false);
  handoff->receiveEnded(-2, false, false);
  std::memcpy(job.InRow + ledger::in_job::JobFile.offset, "RCV00001.tif", 12);
  handoff->receiveEnded(-1, false, true);
  handoff->receiveEnded(-2, false, false);
  std::memset(job.InRow, 0, sizeof job.InRow);
  handoff->receiveEnded(-1, false, true);  // a waiting fax whose row was not made
  handoff->receiveEnded(-1, false, true);  // the next poll: told already
  ASSERT_EQ(::mkdir(in.c_str(), 0755), 0);
  handoff->receiveEnded(-64, false, true);  // another reason
  handoff->receiveEnded(-64, false, true);
  handoff->receiveEnded(-5, false, true);  // the device, not the folder
  handoff->receiveEnded(-2, false, false);  // nothing waits: the episode is over
  handoff->receiveEnded(-61, false, true);
  handoff->receiveEnded(0, false, true);  // a receive went in
  handoff->receiveEnded(-61, true, true);  // a scan names the scan folder
  handoff->receiveEnded(-1, true, true);
  const std::string told = "Herald.exe|-d|";
  EXPECT_EQ(lines(4), (std::vector<std::string>{told + "missing|" + in, told + "full|" + in, told + "full|" + in,
                                                told + "full|" + scanFolder}));
}

TEST_F(HandoffTest, AFullReceiveJournalIsToldOncePerEpisodeWhateverTheNoticeSetting) {
  table.ReceiveNotice = 0;
  const std::string in = rootPath("in");
  ASSERT_EQ(::mkdir(in.c_str(), 0755), 0);
  std::snprintf(table.InDataPath, sizeof table.InDataPath, "%s/", in.c_str());
  handoff->receiveEnded(ledger::kTableFull, false, true);
  handoff->receiveEnded(ledger::kTableFull, false, true);  // the next poll: told already
  handoff->receiveEnded(-61, false, true);                 // the folder's fault is its own
  handoff->receiveEnded(ledger::kTableFull, false, true);
  handoff->receiveEnded(-2, false, false);  // nothing waits: the episode is over
  handoff->receiveEnded(ledger::kTableFull, false, true);
  handoff->receiveEnded(0, false, true);  // a receive went in
  handoff->receiveEnded(ledger::kTableFull, false, true);
  handoff->receiveEnded(0, false, true);
  handoff->receiveEnded(ledger::kTableFull, false, true);
  handoff->receiveEnded(ledger::kTableFull, true, true);  // a scan waits too: its own notice
  handoff->receiveEnded(ledger::kTableFull, true, true);
  handoff->receiveEnded(ledger::kTableFull, false, true);
  EXPECT_EQ(lines(6), (std::vector<std::string>{"Herald.exe|-j", "Herald.exe|-d|full|" + in, "Herald.exe|-j",
                                                "Herald.exe|-j", "Herald.exe|-j", "Herald.exe|-j|scan"}));
}

TEST_F(HandoffTest, WaitingScansAnsweredByTheNotice) {
  std::vector<bool> icons;
  handoff->showWaiting = [&](bool w) { icons.push_back(w); };
  ASSERT_TRUE(handoff->makeList(16));
  table.ReceiveNotice = 1;
  // Seventeen scans: sixteen wait, the seventeenth goes on at once.
  for (int i = 1; i <= 17; ++i) handoff->scanArrived(scan(i));
  EXPECT_EQ(handoff->waiting().size(), 16u);
  EXPECT_EQ(lines(1), std::vector<std::string>{"Paperdesk.exe|" + scan(17)});
  // Close keeps them, with the normal icon; OK with mode 0 hands each on in order.
  handoff->noticeCommand(9);
  EXPECT_EQ(handoff->waiting().size(), 16u);
  EXPECT_EQ(icons.back(), false);
  handoff->noticeCommand(0);
  EXPECT_TRUE(handoff->waiting().empty());
  EXPECT_EQ(table.RecvFileCount, 0);
  const std::vector<std::string> all = lines(17);
  ASSERT_EQ(all.size(), 17u);
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(all[i], "Paperdesk.exe|" + scan(i));
  // With mode 2 the folder opens once for three waiting scans.
  table.ScannerAppMode = 2;
  for (int i = 1; i <= 3; ++i) handoff->scanArrived(scan(i));
  handoff->noticeCommand(0);
  EXPECT_TRUE(handoff->waiting().empty());
  // Without the notice a scan goes on at once and is not listed.
  table.ReceiveNotice = 0;
  handoff->scanArrived(scan(5));
  EXPECT_TRUE(handoff->waiting().empty());
  // The folder opened once for the three and once for that scan, and
  // nothing else.
  const std::vector<std::string> all2 = lines(19);
  ASSERT_EQ(all2.size(), 19u);
  EXPECT_EQ(std::vector<std::string>(all2.begin() + 17, all2.end()),
            std::vector<std::string>(2, "xdg-open|" + root() + "/scan"));
}

TEST_F(HandoffTest, ListIsSharedWithTheReceiverThread) {
  ASSERT_TRUE(handoff->makeList(1000));
  table.ReceiveNotice = 1;
  table.ScannerAppMode = 7;  // no destination: only the list counts
  std::thread receiver([&] {
    for (int i = 0; i < 500; ++i) handoff->scanArrived(scan(i));
  });
  for (int i = 0; i < 200; ++i) {
    (void)handoff->waiting();  // read while the receiver adds
    handoff->noticeCommand(0);
  }
  receiver.join();
  handoff->noticeCommand(0);
  EXPECT_TRUE(handoff->waiting().empty());
  EXPECT_EQ(table.RecvFileCount, 0);
}

}  // namespace
}  // namespace porter
