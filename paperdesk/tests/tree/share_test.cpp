// Shared folders in one process, the test playing the other computer on
// the shared directory: the working list built at start, each change of
// the other computer seen at the next refresh (a folder added, removed,
// its directory gone and back, the share unreachable, the last top folder
// emptied behind its back), the rename of a shared sub-folder's directory, numbers kept
// across a rebuild, the end of the run, hostile lists and a read-only share.
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tree_fixture.h"

namespace {

using paperdesk::FolderNo;
using paperdesk::tree::SubFolderList;
namespace fs = std::filesystem;

// S/A with B (holding D) and C: every directory with its list.
class SharedFolders : public pdtest::TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    load(true);
    share_ = std::make_unique<testkit::TempFolder>();
    makeFolder("A");
    makeFolder("A/B");
    makeFolder("A/B/D");
    makeFolder("A/C");
    writeRecord(0x10001, 0x10000, 0, "Team", dir("A") + "/");
    writeShareTop({0x10001});
    writeDesktop({}, 0);
  }
  void TearDown() override {
    closeFrame();
    share_.reset();
    TreeTest::TearDown();
  }
  std::string dir(const std::string& rel) const { return share_->path() + "/" + rel; }
  // What the other computer does.
  void makeFolder(const std::string& rel) { pdtest::makeSharedFolder(share_->path(), rel); }
  void unlist(const std::string& rel) {
    const size_t slash = rel.rfind('/');
    SubFolderList l;
    ASSERT_EQ(l.open(dir(rel.substr(0, slash)), false), plat::file::Status::Ok);
    ASSERT_EQ(l.remove(rel.substr(slash + 1)), plat::file::Status::Ok);
  }
  void refresh() { EXPECT_EQ(view().RefreshShareFolders(), 1); }
  QTreeWidgetItem* sharedRoot() { return view().itemOf(0x10000); }
  std::string sharedShape() { return shape(sharedRoot()); }
  bool recordExists(FolderNo f) { return fs::exists(deskFile(paperdesk::tree::recordFileName(f))); }
  uint32_t stateOf(FolderNo f) {
    auto r = view().FindFolderInformation(f);
    return r ? r->stateWord() : 0xFFFFFFFF;
  }

  std::unique_ptr<testkit::TempFolder> share_;
};

TEST_F(SharedFolders, BuildsTheWorkingListAndFollowsTheOtherComputer) {
  EXPECT_EQ(sharedShape(), "Team\n B\n  D\n C\n");
  EXPECT_EQ(listed("~sharetop.cfg"), (std::vector<FolderNo>{0x10001, 0x10002, 0x10003, 0x10004}));
  std::string path;
  view().GetFolderPath(0x10003, &path);
  EXPECT_EQ(path, dir("A/B/D") + "/");
  EXPECT_EQ(stateOf(0x10003), 1u);
  // Added: the smallest free number, collapsed under a folder that shows its button.
  makeFolder("A/X");
  makeFolder("A/X/Y");
  refresh();
  EXPECT_EQ(sharedShape(), "Team\n B\n  D\n C\n X\n  Y\n");
  EXPECT_FALSE(view().itemOf(0x10001)->isExpanded());
  EXPECT_EQ(listed("~sharetop.cfg"), (std::vector<FolderNo>{0x10001, 0x10002, 0x10003, 0x10004, 0x10005, 0x10006}));
  // Removed from the list: its items, entries and records go.
  unlist("A/B");
  refresh();
  EXPECT_EQ(sharedShape(), "Team\n C\n X\n  Y\n");
  EXPECT_FALSE(recordExists(0x10002));
  EXPECT_FALSE(recordExists(0x10003));
  // Listed but its directory gone: kept, unavailable, without children; back again.
  fs::rename(dir("A/X"), dir("A/X.away"));
  refresh();
  EXPECT_EQ(sharedShape(), "Team\n C\n X\n");
  EXPECT_EQ(stateOf(0x10005) & 0xFFFF, 0u);
  uint8_t kind = 0;
  int available = 1;
  view().GetFolderKind(0x10005, &kind, nullptr, &available);
  EXPECT_EQ(available, 0);
  fs::rename(dir("A/X.away"), dir("A/X"));
  refresh();
  EXPECT_EQ(sharedShape(), "Team\n C\n X\n  Y\n");
  EXPECT_EQ(stateOf(0x10005) & 0xFFFF, 1u);
  // Another computer adds a folder while the lists are read again: the
  // numbers of the folders found again stay, the new one takes none of them.
  makeFolder("A/Z");
  ASSERT_EQ(view().RebuildFolderTree(0), 1);
  EXPECT_EQ(listed("~sharetop.cfg"), (std::vector<FolderNo>{0x10001, 0x10004, 0x10005, 0x10006, 0x10002}));
  EXPECT_EQ(sharedShape(), "Team\n C\n X\n  Y\n Z\n");
  // The share unreachable: the top folder loses its sub-folders and stays
  // unavailable, even once it is back, until the lists are built again.
  fs::rename(dir("A"), dir("A.away"));
  refresh();
  EXPECT_EQ(sharedShape(), "Team\n");
  EXPECT_EQ(stateOf(0x10001) & 0xFFFF, 0u);
  fs::rename(dir("A.away"), dir("A"));
  refresh();
  EXPECT_EQ(sharedShape(), "Team\n");
  ASSERT_EQ(view().RebuildFolderTree(0), 1);
  EXPECT_EQ(sharedShape(), "Team\n C\n X\n  Y\n Z\n");
  // sharetop.cfg emptied behind the program's back: the lists in memory
  // are written again and read again, and the tree shows them.
  writeShareTop({});
  refresh();
  EXPECT_EQ(listed("sharetop.cfg"), std::vector<FolderNo>{0x10001});
  EXPECT_EQ(sharedShape(), "Team\n C\n X\n  Y\n Z\n");
}

TEST_F(SharedFolders, ASharedSubFolderIsRenamedWithItsDirectory) {
  frame();
  EXPECT_EQ(view().RenameFolder(0x10002, "E", 0, 1), 1);
  EXPECT_EQ(view().itemOf(0x10002)->text(0), "E");
  EXPECT_TRUE(app().undo().valid);
  EXPECT_TRUE(fs::is_directory(dir("A/E/D")));
  EXPECT_FALSE(fs::exists(dir("A/B")));
  SubFolderList l;
  ASSERT_EQ(l.open(dir("A"), true), plat::file::Status::Ok);
  EXPECT_EQ(l.entries(), (std::vector<std::string>{"E", "C"}));
  l.close();
  std::string path;
  view().GetFolderPath(0x10003, &path);
  EXPECT_EQ(path, dir("A/E/D") + "/");
  // A name whose directory holds a list, or that leaves the share: refused, nothing changed.
  makeFolder("A/F");
  for (const char* bad : {"F", "../out", "a/b"}) {
    int unusable = 0;
    EXPECT_EQ(view().RenameShareFolderDirectory(0x10002, bad, &unusable), 0) << bad;
    EXPECT_EQ(unusable, 1) << bad;
  }
  EXPECT_TRUE(fs::is_directory(dir("A/E")));
  EXPECT_FALSE(fs::exists(share_->path() + "/out"));
  // Through RenameFolder: the message and the name kept; the top folder's name is only local.
  {
    plat::ui::script::Script s;
    s.messageBox(plat::ui::id::Ok, "already exists");
    EXPECT_EQ(view().RenameFolder(0x10002, "F", 0, 1), 0);
  }
  EXPECT_EQ(view().RenameFolder(0x10001, "Our team", 0, 1), 1);
  EXPECT_TRUE(fs::is_directory(dir("A")));
  // A refresh afterwards finds the renamed folder under its number.
  refresh();
  EXPECT_EQ(sharedShape(), "Our team\n E\n  D\n C\n F\n");
  EXPECT_EQ(view().GetSubFolderNo(0x10001, 0), 0x10002u);
}

TEST_F(SharedFolders, TheEndKeepsOnlyTheTopFoldersCollapsed) {
  frame();
  view().itemOf(0x10001)->setExpanded(true);
  EXPECT_EQ(view().FindFolderInformation(0x10001)->expanded(), true);
  closeFrame();
  EXPECT_EQ(listed("sharetop.cfg"), std::vector<FolderNo>{0x10001});
  EXPECT_FALSE(fs::exists(deskFile("~sharetop.cfg")));
  for (FolderNo f : {0x10002u, 0x10003u, 0x10004u}) EXPECT_FALSE(recordExists(f)) << f;
  EXPECT_EQ(wordOf("shrfdr1.cfg", 16), 0u);
}

TEST_F(SharedFolders, HostileListsStayInsideTheShare) {
  // The other computer's list names its parent, a path and a long name.
  SubFolderList l;
  ASSERT_EQ(l.open(dir("A"), false), plat::file::Status::Ok);
  for (const std::string& bad : {std::string(".."), std::string("x/../../etc"), std::string(300, 'n')})
    ASSERT_EQ(l.append(bad), plat::file::Status::Ok);
  l.close();
  EXPECT_EQ(sharedShape(), "Team\n B\n  D\n C\n");
  for (uint32_t i = 0; i < view().GetNumberOfFolders(1); ++i) {
    std::string path;
    ASSERT_EQ(view().GetFolderPath(view().GetFolderNoByIndex(i, 1), &path), 1);
    EXPECT_EQ(path.rfind(dir("A"), 0), 0u) << path;
  }
  refresh();
  EXPECT_EQ(sharedShape(), "Team\n B\n  D\n C\n");
}

TEST_F(SharedFolders, AReadOnlyShareAllowsOnlyTheLocalName) {
  // Lists that cannot be opened for writing: another computer reads them
  // and lets nobody write.
  std::vector<plat::file::File> readers(4);
  const char* rels[] = {"A", "A/B", "A/B/D", "A/C"};
  for (size_t i = 0; i < 4; ++i)
    ASSERT_EQ(readers[i].open(dir(rels[i]) + "/subfdr.cfg", plat::file::kRead, plat::file::kShareRead,
                              plat::file::Create::OpenExisting),
              plat::file::Status::Ok);
  EXPECT_EQ(sharedShape(), "Team\n B\n  D\n C\n");
  EXPECT_EQ(stateOf(0x10001), 0x10001u);
  EXPECT_EQ(stateOf(0x10002), 0x10001u);
  std::string kind;
  view().GetFolderKindName(0x10002, &kind);
  EXPECT_EQ(kind, "Shared Folder (Read only)");
  EXPECT_EQ(view().RenameFolder(0x10002, "E", 0, 0), 0);
  EXPECT_TRUE(fs::is_directory(dir("A/B")));
  EXPECT_EQ(view().RenameFolder(0x10001, "Theirs", 0, 0), 1);
}

}  // namespace
