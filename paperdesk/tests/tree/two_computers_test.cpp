// Two computers on one shared directory: computer A is a real Paperdesk
// process with its own Desktop folder, computer B this test's process with
// the folder tree in its own frame and Desktop folder.  A holds its records
// and list files so that no other process opens them; what B does to the
// shared folders (a folder added and removed, a shared sub-folder renamed,
// a directory gone and back) shows in A's lists at A's next refresh; A's
// end keeps only its top folders.
#include <plat/message.h>
#include <plat/process.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <cstdlib>

#include "tree_fixture.h"

namespace {

namespace msg = plat::message;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using paperdesk::FolderNo;
using paperdesk::tree::SubFolderList;

class TwoComputers : public pdtest::TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    replaceLine("ExpandFunction=0", "ExpandFunction=2");
    replaceLine("DebugMode=0", "DebugMode=2");
    // The program reads Paperdesk.cfg beside itself.
    fs::copy_file(plat::path::join(plat::path::programFolder(), "Paperdesk"), program());
    if (const char* d = std::getenv("NORVALENT_PROGRAM_DIR")) programDir_ = d;
    share_ = std::make_unique<testkit::TempFolder>();
    deskA_ = std::make_unique<testkit::TempFolder>();
    deskB_ = std::make_unique<testkit::TempFolder>();
    rootB_ = std::make_unique<testkit::TempFolder>();
    makeFolder("Team");
    makeFolder("Team/Plans");
    for (const auto* d : {deskA_.get(), deskB_.get()}) {
      writeTop(d->path() + "/");
    }
  }
  void TearDown() override {
    if (a_.running()) closeA();
    closeFrame();
    TreeTest::TearDown();
  }
  std::string program() const { return plat::path::join(programFolder(), "Paperdesk"); }
  std::string dir(const std::string& rel) const { return share_->path() + "/" + rel; }
  std::string atA(const std::string& name) const { return deskA_->path() + "/" + name; }
  void makeFolder(const std::string& rel) { pdtest::makeSharedFolder(share_->path(), rel); }
  // The shared top folder Team as sharing it left its Desktop folder.
  void writeTop(const std::string& desk) {
    std::vector<uint8_t> b(paperdesk::tree::kFolderRecordSize, 0);
    paperdesk::tree::FolderRecord(std::span<uint8_t, paperdesk::tree::kFolderRecordSize>(b.data(), b.size()))
        .create(0x10001, 0x10000, 0, 1, "Team", dir("Team") + "/");
    ASSERT_TRUE(testkit::writeFile(desk + "shrfdr1.cfg", std::string(b.begin(), b.end())));
    ASSERT_EQ(plat::file::replaceContent(desk + "sharetop.cfg", paperdesk::tree::encodeShareList({true, {0x10001}})),
              plat::file::Status::Ok);
  }
  static void setDesktopPath(const std::string& path) {
    plat::registry::Key key = programKey();
    ASSERT_EQ(key.setString("Desktop Path", path), plat::registry::Result::Ok);
  }

  // Computer A: the program on its own Desktop folder.
  void startA() {
    setDesktopPath(deskA_->path() + "/");
    // The process takes its program folder from where it lies.
    ::setenv("NORVALENT_COMPUTER_NAME", "ALPHA", 1);
    ::unsetenv("NORVALENT_PROGRAM_DIR");
    const bool started = a_.start({program()}, testkit::ToolProcess::Output::Inherited);
    if (!programDir_.empty()) ::setenv("NORVALENT_PROGRAM_DIR", programDir_.c_str(), 1);
    ::unsetenv("NORVALENT_COMPUTER_NAME");
    ASSERT_TRUE(started);
    ASSERT_TRUE(testkit::waitUntil([&] { return frameOfA() != 0; }, 60s));
  }
  msg::HWND frameOfA() {
    for (msg::HWND h : msg::enumWindows()) {
      uint32_t pid = 0;
      msg::windowThreadProcessId(h, &pid);
      if (pid == uint32_t(a_.pid()) && msg::windowClassName(h) == "Paperdesk Main Frame" &&
          msg::findWindow("NvInstance:Paperdesk", nullptr) != 0)
        return h;
    }
    return 0;
  }
  // View > Refresh on A, answered once it ran.
  void refreshA() {
    ASSERT_EQ(msg::sendMessageTimeout(frameOfA(), msg::WM_COMMAND, 32866, 0, 60000), msg::Result::Ok);
  }
  void closeA() {
    msg::postMessage(frameOfA(), msg::WM_CLOSE, 0, 0);
    EXPECT_EQ(a_.wait(60s), 0);
  }
  std::vector<FolderNo> listedByA(const std::string& name) const {
    const auto l = paperdesk::tree::decodeShareList(pdtest::rawBytes(atA(name)));
    return l ? l->folders : std::vector<FolderNo>{};
  }
  // A field of one of A's records, read past its share mode.
  std::vector<uint8_t> recordOfA(FolderNo f) const {
    return pdtest::rawBytes(atA(paperdesk::tree::recordFileName(f)));
  }
  static std::string nameIn(const std::vector<uint8_t>& r) {
    return r.size() >= 560 ? std::string(reinterpret_cast<const char*>(&r[20])) : "";
  }
  static std::string pathIn(const std::vector<uint8_t>& r) {
    return r.size() >= 560 ? std::string(reinterpret_cast<const char*>(&r[276])) : "";
  }

  // Computer B: this process, its settings from a suite root of its own
  // (the common sub-routines start once per suite root); its windows and
  // messages stay in A's root.
  void loadB() {
    const std::string rootA = std::getenv("NORVALENT_ROOT");
    ::setenv("NORVALENT_ROOT", rootB_->path().c_str(), 1);
    plat::registry::Key adjunct;
    plat::registry::Key::create(plat::registry::Hive::LocalMachine, pdtest::kAdjunctKey, adjunct);
    setDesktopPath(deskB_->path() + "/");
    load(true);
    ::setenv("NORVALENT_ROOT", rootA.c_str(), 1);
  }

  testkit::ToolProcess a_;
  std::string programDir_;
  std::unique_ptr<testkit::TempFolder> share_, deskA_, deskB_, rootB_;
};

TEST_F(TwoComputers, WhatOneDoesShowsOnTheOtherAtItsNextRefresh) {
  startA();
  EXPECT_EQ(listedByA("~sharetop.cfg"), (std::vector<FolderNo>{0x10001, 0x10002}));
  // A keeps its records and list files to itself.
  paperdesk::tree::RecordFile r;
  EXPECT_EQ(r.open(atA("shrfdr1.cfg")), plat::file::Status::SharingViolation);
  EXPECT_EQ(r.open(atA("shrfdr2.cfg")), plat::file::Status::SharingViolation);

  // Computer B on its own Desktop folder.
  loadB();
  EXPECT_EQ(shape(view().itemOf(0x10000)), "Team\n Plans\n");
  // B adds a folder and renames one; A sees both at its refresh (the
  // renamed one as a folder that left the list and one that came, which
  // takes the smallest free number).
  makeFolder("Team/Minutes");
  ASSERT_EQ(view().RenameFolder(0x10002, "Budget", 0, 1), 1);
  EXPECT_TRUE(fs::is_directory(dir("Team/Budget")));
  refreshA();
  EXPECT_EQ(listedByA("~sharetop.cfg"), (std::vector<FolderNo>{0x10001, 0x10002, 0x10003}));
  EXPECT_EQ(nameIn(recordOfA(0x10002)), "Budget");
  EXPECT_EQ(pathIn(recordOfA(0x10002)), dir("Team/Budget") + "/");
  EXPECT_EQ(nameIn(recordOfA(0x10003)), "Minutes");
  // B's refresh finds A's view of the share and its own alike.
  view().RefreshShareFolders();
  EXPECT_EQ(shape(view().itemOf(0x10000)), "Team\n Budget\n Minutes\n");

  // A directory gone: unavailable on A; back: available again.
  fs::rename(dir("Team/Budget"), dir("Team/Budget.away"));
  refreshA();
  EXPECT_EQ(recordOfA(0x10002).at(0), 0);
  fs::rename(dir("Team/Budget.away"), dir("Team/Budget"));
  refreshA();
  EXPECT_EQ(recordOfA(0x10002).at(0), 1);

  // B removes Minutes from the list: A drops it with its record.
  {
    SubFolderList l;
    ASSERT_EQ(l.open(dir("Team"), false), plat::file::Status::Ok);
    ASSERT_EQ(l.remove("Minutes"), plat::file::Status::Ok);
  }
  refreshA();
  EXPECT_EQ(listedByA("~sharetop.cfg"), (std::vector<FolderNo>{0x10001, 0x10002}));
  EXPECT_FALSE(fs::exists(atA("shrfdr3.cfg")));

  // A's end keeps its top folder, collapsed, and deletes the rest.
  closeA();
  EXPECT_EQ(listedByA("sharetop.cfg"), std::vector<FolderNo>{0x10001});
  EXPECT_FALSE(fs::exists(atA("~sharetop.cfg")));
  EXPECT_FALSE(fs::exists(atA("shrfdr2.cfg")));
  EXPECT_EQ(r.open(atA("shrfdr1.cfg")), plat::file::Status::Ok);
}

}  // namespace
