// Folder operations on real directories: names numbered under a parent,
// New Folder on the Desktop (the dialog) and under a shared folder (the
// directory at once, the label editor), Share Folder bringing another
// computer's sub-folders, a failed shared creation leaving nothing
// behind, Release leaving the share as it was, and Delete keeping what
// another folder or user still needs.
#include <plat/file.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <testkit/tools.h>

#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "ops_fixture.h"

namespace {

namespace script = plat::ui::script;
using paperdesk::FolderNo;
using paperdesk::kSharedRoot;
using pdtest::fs::exists;

class FolderOperations : public pdtest::OpsTest {};

TEST_F(FolderOperations, NumbersNamesUnderAParent) {
  start();
  writeDesk();
  auto& v = view();
  ASSERT_NE(v.CreateFolder(1, "New Folder", desk() + "L", 0), 0u);
  ASSERT_NE(v.CreateFolder(1, "Report", desk() + "L", 0), 0u);
  ASSERT_NE(v.CreateFolder(1, "Report", desk() + "L", 1), 0u);  // Copy of Report
  struct Row { const char* base; FolderNo parent; int copy; const char* expect; };
  const Row rows[] = {
      {"New Folder", 1, 0, "New Folder(2)"}, {"New Folder", 5, 0, "New Folder"},  // another parent
      {"Report", 1, 1, "Copy (2) of Report"}, {"Letters", 0, 0, "Letters(2)"},   // the Desktop root's
      {"2001", 1, 0, "2001(2)"},          {"Bills", 1, 0, "Bills"},  // a grandchild is no sibling
  };
  for (const Row& r : rows) {
    std::string name;
    EXPECT_EQ(v.GetNewFolderName(r.base, r.parent, &name, r.copy), 1);
    EXPECT_EQ(name, r.expect) << r.base << " under " << r.parent;
  }
  std::string made;
  v.GetFolderName(v.GetSubFolderNo(1, 4), &made, 0);
  EXPECT_EQ(made, "Copy of Report");
}

TEST_F(FolderOperations, WithoutTheNameCheckOnlySharedSubFoldersAreNumbered) {
  start(false);
  writeDesk();
  sharedFolder("Plans");
  const FolderNo top = view().AddShareTopFolder("Team", share());
  ASSERT_GT(top, kSharedRoot);
  std::string name;
  view().GetNewFolderName("2001", 1, &name, 0);
  EXPECT_EQ(name, "2001");  // Desktop folders may share a name
  view().GetNewFolderName("Plans", top, &name, 0);
  EXPECT_EQ(name, "Plans(2)");  // a directory name must not be taken twice
  const FolderNo second = view().CreateFolder(top, "Plans", share() + "/Plans", 0);
  ASSERT_GT(second, kSharedRoot);
  EXPECT_TRUE(exists(share() + "/Plans(2)/subfdr.cfg"));
  EXPECT_EQ(subFolderList(share()), (std::vector<std::string>{"Plans", "Plans(2)"}));
}

TEST_F(FolderOperations, NewFolderOnTheDesktopProposesTheParentsDirectory) {
  start();
  writeDesk();
  auto t = script::ControlDriver(&frame(), paperdesk::tree::kFolderTreeId);
  // A pending rename record goes with the new folder.
  ASSERT_EQ(view().RenameFolder(5, "Old Archive", 0, 1), 1);
  ASSERT_TRUE(app().undo().valid);
  t.clickTreeItem({0, 0});  // Letters
  std::string proposedName, proposedPath;
  {
    script::Script s;
    s.dialog("Creation of new folder", [&](script::DialogDriver& d) {
      proposedName = d.text(1006);
      proposedPath = d.text(1008);
      d.click(1001);
    });
    frame().command(paperdesk::cmd::NewFolder);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(proposedName, "New Folder");
  EXPECT_EQ(proposedPath, desk() + "L");
  const FolderNo made = folderNamed("New Folder");
  ASSERT_EQ(made, 4u);  // the smallest free number
  std::string dir;
  view().GetFolderPath(made, &dir);
  EXPECT_EQ(dir, desk() + "L/");
  EXPECT_EQ(app().GetCurrentFolderNo(), made);
  EXPECT_FALSE(app().undo().valid);
  EXPECT_EQ(view().GetParentFolderNo(made), 1u);
  // On the Desktop root the Desktop folder is proposed; Cancel makes nothing.
  t.clickTreeItem({0});
  script::Script s;
  s.dialog("Creation of new folder", [&](script::DialogDriver& d) {
    proposedPath = d.text(1008);
    d.click(1002);
  });
  EXPECT_EQ(view().CreateNewFolder(), 0);
  EXPECT_EQ(proposedPath + "/", desk());
  EXPECT_EQ(view().GetNumberOfFolders(0), 5u);
}

TEST_F(FolderOperations, NewFolderUnderASharedFolderMakesItsDirectoryAndOpensTheEditor) {
  start();
  writeDesk();
  sharedFolder("Plans");  // another computer's
  const FolderNo top = view().AddShareTopFolder("Team", share());
  ASSERT_GT(top, kSharedRoot);
  EXPECT_EQ(shape(), "Desktop+\n Letters+\n  2001+\n   Bills\n Archive\nShare folder\n Team+\n  Plans\n");
  ASSERT_EQ(view().SelectFolder(top), 1);
  EXPECT_EQ(view().CreateNewFolder(), 1);
  EXPECT_TRUE(exists(share() + "/New Folder/subfdr.cfg"));
  EXPECT_EQ(subFolderList(share()), (std::vector<std::string>{"Plans", "New Folder"}));
  ASSERT_NE(widget().labelEditor(), nullptr);
  QTest::keyClick(widget().labelEditor(), Qt::Key_Escape);
  // Not on the Shared root.
  ASSERT_EQ(view().SelectFolder(kSharedRoot), 1);
  EXPECT_EQ(view().CreateNewFolder(), 0);
}

// A New Folder that cannot be made (its record file cannot be written, as
// on a full disk; its directory is taken by a file) says so in words
// after the dialog closes, and makes nothing.
TEST_F(FolderOperations, ANewFolderThatCannotBeMadeSaysSo) {
  start();
  writeDesk();
  pdtest::fs::create_directory(desk() + "dskfdr4.cfg");  // the next record's place
  const size_t records = recordFiles();
  const uint32_t desktop = view().GetNumberOfFolders(0);
  ASSERT_EQ(view().SelectFolder(1), 1);
  {
    script::Script s;
    s.dialog("Creation of new folder", [&](script::DialogDriver& d) { d.click(1001); });
    s.messageBox(plat::ui::id::Ok, "Folder was not able to be created.");
    EXPECT_EQ(view().CreateNewFolder(), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(view().GetNumberOfFolders(0), desktop);
  EXPECT_EQ(recordFiles(), records);
  // Under a shared folder the new folder's directory is made at once.
  const FolderNo top = view().AddShareTopFolder("Team", share());
  ASSERT_GT(top, kSharedRoot);
  ASSERT_TRUE(testkit::writeFile(share() + "/New Folder", "a file"));
  ASSERT_EQ(view().SelectFolder(top), 1);
  const uint32_t shared = view().GetNumberOfFolders(1);
  {
    script::Script s;
    s.messageBox(plat::ui::id::Ok, "Folder was not able to be created.");
    EXPECT_EQ(view().CreateNewFolder(), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(view().GetNumberOfFolders(1), shared);
}

TEST_F(FolderOperations, AFailedSharedCreationLeavesNothingBehind) {
  start();
  writeDesk();
  const FolderNo top = view().AddShareTopFolder("Team", share());
  ASSERT_GT(top, kSharedRoot);
  const size_t records = recordFiles();
  const uint32_t folders = view().GetNumberOfFolders(1);
  // The parent's list cannot be written: the new directory and its list go again.
  pdtest::fs::remove(share() + "/subfdr.cfg");
  pdtest::fs::create_directory(share() + "/subfdr.cfg");
  EXPECT_EQ(view().CreateFolder(top, "Drafts", share() + "/Drafts", 0), kSharedRoot);
  EXPECT_FALSE(exists(share() + "/Drafts"));
  EXPECT_EQ(recordFiles(), records);
  EXPECT_EQ(view().GetNumberOfFolders(1), folders);
  // Names that are not one directory name are refused.
  pdtest::fs::remove(share() + "/subfdr.cfg");
  for (const char* bad : {"..", "a/b", "."}) {
    EXPECT_EQ(view().CreateFolder(top, bad, share() + "/x", 0), kSharedRoot) << bad;
    EXPECT_EQ(recordFiles(), records) << bad;
  }
  // A share that is not a directory makes no top folder.
  EXPECT_EQ(view().AddShareTopFolder("Gone", share() + "/missing"), kSharedRoot);
  EXPECT_EQ(recordFiles(), records);
}

TEST_F(FolderOperations, ShareFolderCommandAddsATopFolderAndReleaseLeavesTheShare) {
  start();
  writeDesk();
  sharedFolder("Plans");
  sharedFolder("Plans/2024");
  {
    script::Script s;
    s.dialog("Creation of share folder", [&](script::DialogDriver& d) {
      EXPECT_EQ(d.text(1006), "");
      d.type(1006, "Team").type(1008, share()).click(1001);
    });
    frame().command(paperdesk::cmd::ShareFolder);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  const FolderNo top = folderNamed("Team");
  ASSERT_GT(top, kSharedRoot);
  EXPECT_EQ(app().GetCurrentFolderNo(), top);
  EXPECT_EQ(view().GetNumberOfSubFolders(top), 2u);
  const auto before = pdtest::rawBytes(share() + "/subfdr.cfg");
  script::Script s;
  s.messageBox(plat::ui::id::No, "Are you sure you want to release the sharing folder 'Team' ?");
  EXPECT_EQ(view().ReleaseShareFolder(top, 1, 1), 1);
  EXPECT_EQ(view().GetNumberOfFolders(1), 3u);
  s.messageBox(plat::ui::id::Yes, "'Team'");
  const size_t records = recordFiles();
  EXPECT_EQ(view().ReleaseShareFolder(top, 1, 1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(view().GetNumberOfFolders(1), 0u);
  EXPECT_EQ(recordFiles(), records - 3);
  EXPECT_EQ(pdtest::rawBytes(share() + "/subfdr.cfg"), before);
  EXPECT_TRUE(exists(share() + "/Plans/2024/subfdr.cfg"));
  EXPECT_EQ(frame().progressWindow(), nullptr);
  EXPECT_EQ(app().GetCurrentFolderNo(), kSharedRoot);
}

TEST_F(FolderOperations, DeleteRemovesOnlyDirectoriesNoOtherFolderNeeds) {
  start();
  writeDesk();
  pdtest::fs::create_directories(share() + "/target");
  pdtest::fs::create_directory_symlink(share() + "/target", desk() + "link");
  writeRecord(6, 0, 0, "Linked", desk() + "link");
  writeDesktop({1, 2, 3, 5, 6}, 5);
  counted();
  // What a copy stopped by a crash left in Bills' directory does not keep it.
  ASSERT_TRUE(testkit::writeFile(desk() + "B/.copy.0A1B2C3D.tmp", "part of a copy"));
  // 2001 shares Letters' directory: its delete leaves the directory to Letters.
  EXPECT_EQ(view().DeleteFolder(2, 0, 0, 0, 1), 1);
  EXPECT_EQ(folderNamed("2001"), 0u);
  EXPECT_EQ(folderNamed("Bills"), 0u);
  EXPECT_TRUE(exists(desk() + "L"));
  EXPECT_FALSE(exists(desk() + "B"));
  // A directory reached through a symbolic link stays, and so does the link.
  EXPECT_EQ(view().DeleteFolder(6, 0, 0, 0, 1), 1);
  EXPECT_EQ(folderNamed("Linked"), 0u);
  EXPECT_TRUE(exists(share() + "/target"));
  EXPECT_TRUE(pdtest::fs::is_symlink(desk() + "link"));
  // With the question: No keeps the folder, Yes deletes it and its empty directory.
  script::Script s;
  s.messageBox(plat::ui::id::No, "Are you sure you want to delete the folder 'Archive' and delete all its contents?");
  ASSERT_EQ(view().SelectFolder(5), 1);
  frame().command(paperdesk::cmd::Delete);
  EXPECT_NE(folderNamed("Archive"), 0u);
  s.messageBox(plat::ui::id::Yes, "'Archive'");
  frame().command(paperdesk::cmd::Delete);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(folderNamed("Archive"), 0u);
  EXPECT_FALSE(exists(desk() + "A"));
  EXPECT_EQ(shape(), "Desktop+\n Letters+\nShare folder\n");
}

// A directory that keeps a copy's file, or a file not the store's, stays,
// and the user is told which, in words that fit a copy still being made as
// well as another user's: this user's stopped copy goes with the folder, one
// a running copy holds stays, and so does another user's however old (that
// user's to judge; its age against this computer's clock tells too little).
TEST_F(FolderOperations, ADirectoryKeptByFilesNotRemovedIsNamedWithThem) {
  start();
  writeDesk();
  counted();
  const std::string dir = desk() + "A";
  ASSERT_TRUE(testkit::writeFile(dir + "/.copy.0000000A.tmp", "this user's, stopped"));
  std::string running;
  plat::file::File held;
  ASSERT_EQ(plat::file::createTemp(dir, ".copy.", running, held, 0644), plat::file::Status::Ok);
  std::vector<std::string> kept = {std::filesystem::path(running).filename().string(), "notes.txt"};
  ASSERT_TRUE(testkit::writeFile(dir + "/notes.txt", "the user's own"));
  const std::string othersCopy = dir + "/.copy.0000000C.tmp";
  if (::geteuid() == 0) {
    ASSERT_TRUE(testkit::writeFile(othersCopy, "another user's, stopped an hour ago"));
    ASSERT_EQ(::chown(othersCopy.c_str(), 65534, 65534), 0);
    std::filesystem::last_write_time(othersCopy, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    kept.push_back(".copy.0000000C.tmp");
  }
  std::sort(kept.begin(), kept.end());
  script::Script s;
  s.messageBox(plat::ui::id::Yes, "'Archive'");
  s.messageBox(plat::ui::id::Ok, "its directory stays on disk");
  EXPECT_EQ(view().DeleteFolder(5, 1, 0, 0, 1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(folderNamed("Archive"), 0u);
  EXPECT_FALSE(exists(dir + "/.copy.0000000A.tmp"));
  EXPECT_TRUE(exists(running));
  EXPECT_TRUE(exists(dir + "/notes.txt"));
  if (::geteuid() == 0) {
    EXPECT_TRUE(exists(othersCopy));
  }
  const std::vector<script::Asked> asked = s.asked();
  ASSERT_EQ(asked.size(), 2u);
  std::string listed = "\n\n" + dir + ": ";
  for (size_t i = 0; i < kept.size(); ++i) listed += (i ? ", " : "") + kept[i];
  EXPECT_NE(asked[1].text.find(listed), std::string::npos) << asked[1].text;
  // Neither a removal promised nor another user named as the cause.
  EXPECT_NE(asked[1].text.find("may still be being made"), std::string::npos) << asked[1].text;
  EXPECT_EQ(asked[1].text.find("is removed"), std::string::npos) << asked[1].text;
}

TEST_F(FolderOperations, DocumentsInUseKeepTheirFolderAndItsAncestors) {
  start();
  writeDesk();
  sharedFolder("Plans");
  sharedFolder("Plans/Q1");
  sharedFolder("Plans/Q2");
  const FolderNo top = view().AddShareTopFolder("Team", share());
  ASSERT_GT(top, kSharedRoot);
  auto& docs = counted();
  const FolderNo plans = folderNamed("Plans"), q1 = folderNamed("Q1"), q2 = folderNamed("Q2");
  docs.count = {{3, 2}, {2, 1}, {q1, 1}, {q2, 1}};
  docs.held = {3, q1};
  // Desktop: Bills keeps a document; it, 2001 and Letters stay, without a message.
  EXPECT_EQ(view().DeleteFolder(1, 0, 1, 1, 1), 1);
  EXPECT_EQ(shape(view().itemOf(0)), "Letters+\n 2001+\n  Bills\nArchive\n");
  EXPECT_EQ(docs.count.count(2), 0u);  // 2001's own documents went
  // Shared: Q2 goes with its directory and its entry in Plans' list; a message follows.
  script::Script s;
  s.messageBox(plat::ui::id::Yes, "'Plans'");
  s.messageBox(plat::ui::id::Ok, "Folder and all its contents couldn't be deleted.");
  EXPECT_EQ(view().DeleteFolder(plans, 1, 1, 1, 1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(folderNamed("Q2"), 0u);
  EXPECT_NE(folderNamed("Q1"), 0u);
  EXPECT_NE(folderNamed("Plans"), 0u);
  EXPECT_FALSE(exists(share() + "/Plans/Q2"));
  EXPECT_EQ(subFolderList(share() + "/Plans"), (std::vector<std::string>{"Q1"}));
  // No to deleting a shared top folder asks to release it instead.
  s.messageBox(plat::ui::id::No, "'Team' and delete all its contents?");
  s.messageBox(plat::ui::id::Yes, "release the sharing folder 'Team'");
  EXPECT_EQ(view().DeleteFolder(top, 1, 1, 1, 1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(view().GetNumberOfFolders(1), 0u);
  EXPECT_TRUE(exists(share() + "/Plans/Q1/subfdr.cfg"));
}

TEST_F(FolderOperations, AFolderAnotherComputerWorksOnStaysWithItsAncestors) {
  using namespace std::chrono_literals;
  start();
  writeDesk();
  sharedFolder("Plans");
  sharedFolder("Plans/Q1");
  sharedFolder("Plans/Q1/Notes");
  ASSERT_GT(view().AddShareTopFolder("Team", share()), kSharedRoot);
  const FolderNo plans = folderNamed("Plans"), q1 = folderNamed("Q1");
  addDocument(q1, share() + "/Plans/Q1/", "Minutes", paperdesk::SharedFolder);
  ASSERT_EQ(view().folderDocuments().GetNumberOfFolderDocument(q1, nullptr), 1u);
  // Another computer changes Q1's documents while the delete runs.
  testkit::ToolProcess b;
  ASSERT_TRUE(b.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", PEER, programFolder(), share() + "/Plans/Q1", "hold"}));
  ASSERT_EQ(b.readLine(60s), std::optional<std::string>("held"));
  script::Script s;
  s.messageBox(plat::ui::id::Yes, "'Plans'");
  s.messageBox(plat::ui::id::Ok, "Folder and all its contents couldn't be deleted.");
  EXPECT_EQ(view().DeleteFolder(plans, 1, 0, 1, 1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(folderNamed("Notes"), 0u);
  EXPECT_FALSE(exists(share() + "/Plans/Q1/Notes"));
  EXPECT_EQ(folderNamed("Q1"), q1);
  EXPECT_EQ(folderNamed("Plans"), plans);
  b.closeInput();
  EXPECT_EQ(b.wait(60s), 0);
  // Once it is done, the same delete takes the document, the folders and their lists.
  s.messageBox(plat::ui::id::Yes, "'Plans'");
  EXPECT_EQ(view().DeleteFolder(plans, 1, 0, 1, 1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(folderNamed("Plans"), 0u);
  EXPECT_EQ(subFolderList(share()), std::vector<std::string>{});
  EXPECT_FALSE(exists(share() + "/Plans/Q1/subfdr.cfg"));
}

}  // namespace
