// The folder dialogs driven offscreen with real clicks and keys: New
// Folder's layout from the character cell and its checks (both fields
// empty, a name in use, a directory that cannot be made, Refer with the
// scripted directory browser), Folder Properties (the dates in the
// pictures of Paperdesk.cfg, names that cannot be edited, a rename on OK,
// one window at a time, within the screen for a deep folder) and the folder picker (pictures, expanded items,
// OK only for usable folders).
#include <plat/date_format.h>
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>
#include <plat/ui/script.h>

#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include <ctime>

#include "folder_property_dlg.h"
#include "folder_refer_dlg.h"
#include "new_folder_dlg.h"
#include "ops_fixture.h"

namespace {

namespace script = plat::ui::script;
using paperdesk::CFolderPropertyDlg;
using paperdesk::CFolderReferDlg;
using paperdesk::CNewFolderDlg;
using paperdesk::FolderNo;
using paperdesk::kSharedRoot;

class FolderDialogs : public pdtest::OpsTest {
 protected:
  // The dialog as the Desktop's New Folder opens it, under `parent`.
  std::unique_ptr<CNewFolderDlg> newFolder(FolderNo parent, const std::string& nameLabel = "&Name") {
    auto d = std::make_unique<CNewFolderDlg>(&frame());
    d->SetCaption("Creation of new folder");
    d->SetNameLabel(nameLabel);
    d->SetPathLabel("Folder &Path");
    d->SetReferText("&Refer...");
    d->SetOkText("&OK");
    d->SetCancelText("&Cancel");
    d->SetBrowseTitle("Please choose folder which stores a document.");
    d->SetErrorMessage("Folder was not able to be created.");
    d->SetNameExistMessage("A folder with the name you specified already exists. Specify a different name.");
    d->SetFolderName("", 256, parent);
    d->SetFolderPath("", 259);
    return d;
  }
};

TEST_F(FolderDialogs, NewFolderChecksNameAndDirectoryBeforeItCloses) {
  start();
  writeDesk();
  auto d = newFolder(0);
  EXPECT_EQ(d->SetFolderPath("/x", 262), 0);
  script::Script s;
  int widthOfName = 0;
  s.dialog("Creation of new folder", [&](script::DialogDriver& dd) {
    widthOfName = dd.form()->GetDlgItem(1006)->width();
    EXPECT_EQ(dd.focus(), 1006) << "a typed name goes into the name";
    const uint32_t beeps = plat::ui::beepCount();
    dd.click(1001);  // both empty: a beep, and it stays
    EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
    EXPECT_TRUE(dd.isOpen());
    // A name that Letters' siblings have.
    s.messageBox(plat::ui::id::Ok, "A folder with the name you specified already exists.");
    dd.type(1006, "Letters").type(1008, desk() + "L").click(1001);
    EXPECT_TRUE(dd.isOpen());
    EXPECT_EQ(dd.focus(), 1006);
    // A directory that cannot be made.
    s.messageBox(plat::ui::id::Ok, "Folder was not able to be created.");
    dd.type(1006, "Mail").type(1008, share() + "/missing/deeper").click(1001);
    EXPECT_TRUE(dd.isOpen());
    // Refer: the path is taken, and the name stays once one is typed.
    s.folder(share() + "/Post/");
    dd.click(1009);
    EXPECT_EQ(dd.text(1008), share() + "/Post");
    EXPECT_EQ(dd.text(1006), "Mail");
    dd.click(1001);
  });
  ASSERT_EQ(d->DoModal(), plat::ui::IDOK);
  EXPECT_EQ(s.unanswered(), 0u);
  std::string name, path;
  EXPECT_EQ(d->GetFolderName(name, 5), 1);
  EXPECT_EQ(name, "Mail");
  EXPECT_EQ(d->GetFolderName(name, 4), 0);  // does not fit
  EXPECT_EQ(d->GetFolderPath(path, 300), 1);
  EXPECT_EQ(path, share() + "/Post");
  EXPECT_TRUE(pdtest::fs::is_directory(share() + "/Post"));
  // The label column is 40 cells, or the widest label.
  EXPECT_EQ(d->labelColumn(), 40 * d->cellWidth());
  EXPECT_EQ(widthOfName, d->labelColumn());
  auto wide = newFolder(0, std::string(70, 'W'));
  s.dialog("Creation of new folder", [](script::DialogDriver& dd) { dd.click(1002); });
  EXPECT_EQ(wide->DoModal(), plat::ui::IDCANCEL);
  EXPECT_GT(wide->labelColumn(), 40 * wide->cellWidth());
}

TEST_F(FolderDialogs, ReferNamesAnEmptyNameAfterTheChosenDirectory) {
  start();
  writeDesk();
  pdtest::fs::create_directories(share() + "/Letters");
  for (const char* chosen : {"/Letters", "/Letters/"}) {
    auto d = newFolder(0);
    script::Script s;
    s.dialog("Creation of new folder", [&](script::DialogDriver& dd) {
      s.folder(share() + chosen);
      dd.click(1009);
      EXPECT_EQ(dd.text(1006), "Letters(2)");  // numbered as under the Desktop root
      dd.click(1001);                          // an existing directory needs no message
    });
    EXPECT_EQ(d->DoModal(), plat::ui::IDOK) << chosen;
    EXPECT_EQ(s.unanswered(), 0u);
  }
}

TEST_F(FolderDialogs, PropertiesShowTheFolderAndRenameItOnOk) {
  start();
  writeDesk();
  sharedFolder("Plans");
  const FolderNo team = view().AddShareTopFolder("Team", share());
  const FolderNo plans = folderNamed("Plans");
  ASSERT_EQ(view().OpenFolderProperty(3), 1);
  QPointer<CFolderPropertyDlg> first = view().propertyDialog();
  ASSERT_TRUE(first);
  script::DialogDriver d(first.data());
  ASSERT_TRUE(d.isOpen());
  EXPECT_EQ(d.title(), "Bills Properties");
  EXPECT_EQ(d.text(1071), "Desktop Folder");
  // The folder's path, or, where the temporary root's random letters make
  // it wider than its row, the same with its middle elided.
  const std::string path = desk() + "B", shown = d.text(1069);
  const size_t elided = shown.find("...");
  EXPECT_TRUE(shown == path ||
              (elided != std::string::npos && path.starts_with(shown.substr(0, elided)) && shown.ends_with("/B")))
      << shown;
  // The record file's creation in the pictures of Paperdesk.cfg.
  paperdesk::FolderFileStatus st;
  ASSERT_EQ(view().GetFolderStatus(3, &st), 1);
  const std::time_t t = std::time_t(st.created);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  const plat::datetime::LocalTime when{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  EXPECT_EQ(d.text(1097), plat::datetime::formatDate("dddd','MM','dd','yyyyy", when) + " " +
                              plat::datetime::formatTime("hh':'mm':'ss tt", when));
  // OK with the name unchanged renames nothing; a new name is renamed with an undo record.
  d.click(1001);
  EXPECT_FALSE(app().undo().valid);
  ASSERT_EQ(view().OpenFolderProperty(3), 1);
  EXPECT_FALSE(first);  // the open one was replaced
  script::DialogDriver again(view().propertyDialog());
  again.type(1006, "Receipts").click(1001);
  std::string name;
  view().GetFolderName(3, &name, 0);
  EXPECT_EQ(name, "Receipts");
  EXPECT_TRUE(app().undo().valid);
  // A taken name: the box of the rename, and the old name back in the edit.
  ASSERT_EQ(view().OpenFolderProperty(5), 1);
  script::DialogDriver taken(view().propertyDialog());
  script::Script s;
  s.messageBox(plat::ui::id::Ok, "already exists");
  taken.type(1006, "Letters").click(1001);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(taken.text(1006), "Archive");
  EXPECT_TRUE(taken.isOpen());
  // A read-only share: its sub-folder's name cannot be edited, its top folder's can.
  for (FolderNo f : {team, plans}) view().FindFolderInformation(f)->setState(true, true);
  ASSERT_EQ(view().OpenFolderProperty(plans), 1);
  EXPECT_TRUE(view().propertyDialog()->nameReadOnly());
  ASSERT_EQ(view().OpenFolderProperty(team), 1);
  EXPECT_FALSE(view().propertyDialog()->nameReadOnly());
  EXPECT_EQ(view().OpenFolderProperty(0), 0);
}

TEST_F(FolderDialogs, PropertiesOfADeepFolderStayWithinTheScreen) {
  start();
  writeDesk();
  // Near the longest path a folder may have.
  std::string deep = share();
  while (deep.size() < 220) deep += "/a-long-folder-name";
  pdtest::fs::create_directories(deep);
  const FolderNo top = view().AddShareTopFolder("Deep", deep);
  ASSERT_EQ(view().OpenFolderProperty(top), 1);
  CFolderPropertyDlg* d = view().propertyDialog();
  ASSERT_TRUE(d);
  EXPECT_LE(d->frameGeometry().width(), plat::ui::primaryScreenSize().width);
  const std::string shown = script::DialogDriver(d).text(1069);
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with("/a-long-folder-name")) << shown;
}

// A path ellipsis shortens in the middle, keeping the last component; an end
// ellipsis keeps the longest start that fits and never cuts a character.
TEST(Ellipsis, PathsInTheMiddleNamesAtTheEnd) {
  const auto chars = [](std::string_view s) { return int(s.size()); };
  struct Row {
    bool path;
    const char* text;
    int width;
    const char* expect;
  };
  const Row rows[] = {
      {true, "/aaaa/bbbb/cccc/file", 20, "/aaaa/bbbb/cccc/file"},
      {true, "/aaaa/bbbb/cccc/file", 12, "/aaa.../file"},
      {true, "/aaaa/bbbb/cccc/longname", 8, "...gname"},
      {true, "abcdefghij", 6, "...hij"},
      {true, "Desktop\\Letters\\2001\\Bills", 16, "Desktop...\\Bills"},
      {false, "abcdefghij", 10, "abcdefghij"},
      {false, "abcdefghij", 9, "abcdef..."},
      {false, "abcdefghij", 3, "..."},
      {false, "ab\xc3\x9c\xc3\x9cxyz", 7, "ab\xc3\x9c..."},  // "ab" then a two-byte letter
      {false, "ab\xc3\x9c\xc3\x9cxyz", 6, "ab..."},          // not half of the next one
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.path ? paperdesk::pathEllipsis(r.text, r.width, chars) : paperdesk::endEllipsis(r.text, r.width, chars),
              r.expect)
        << r.text;
}

TEST_F(FolderDialogs, ThePickerEnablesOkOnlyForUsableFolders) {
  start();
  writeDesk();
  writeRecord(6, 1, 1, "Old", desk() + "L", 0);  // not available
  writeDesktop({1, 2, 3, 6, 5}, 5);
  sharedFolder("Plans");
  view().AddShareTopFolder("Team", share());
  CFolderReferDlg dlg(&frame());
  dlg.SetCaption("Refer for folder");
  dlg.SetPrompt("Please choose folder for search.");
  dlg.SetOkText("&OK");
  dlg.SetCancelText("&Cancel");
  EXPECT_EQ(dlg.SetSelectFolderNo(6), 1);
  script::Script s;
  s.dialog("Refer for folder", [&](script::DialogDriver& d) {
    QTreeWidget* tree = dlg.folderTree();
    EXPECT_EQ(tree->currentItem()->text(0), "Old");
    EXPECT_FALSE(d.enabled(1001));
    const QImage crossed = paperdesk::tree::folderIcon(3, 3).pixmap(18, 18).toImage();
    EXPECT_EQ(tree->currentItem()->icon(0).pixmap(18, 18).toImage(), crossed);
    int items = 0, expanded = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++items)
      expanded += (*it)->childCount() == 0 || (*it)->isExpanded();
    EXPECT_EQ(items, 9);  // two roots, five Desktop folders, Team and Plans
    EXPECT_EQ(expanded, items);
    script::ControlDriver(d.window(), 1090).clickTreeItem({0, 1});  // Archive
    EXPECT_TRUE(d.enabled(1001));
    d.click(1001);
  });
  EXPECT_EQ(dlg.DoModal(), plat::ui::IDOK);
  EXPECT_EQ(dlg.GetSelectFolderNo(), 5u);
  EXPECT_EQ(dlg.SetSelectFolderNo(1), 0);  // the window was made
}

}  // namespace
