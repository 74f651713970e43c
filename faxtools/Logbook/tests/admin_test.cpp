// The administrator login, the password change and the user list, driven
// through their forms with real input.
#include "support.h"

#include <logbook/admin_forms.h>
#include <logbook/administrator.h>
#include <logbook/main_window.h>

#include <plat/digest.h>
#include <plat/profile.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <testkit/qt_app.h>

#include <QMenu>

#include <gtest/gtest.h>

#include <fstream>

namespace logbook::testing {
namespace {

using plat::ui::script::DialogDriver;
using plat::ui::script::Script;
namespace id = plat::ui::id;

// Drives the login, password and user list forms through scripted input and then checks the
// settings object, the files and the boxes shown. Answers are queued on a Script before the form
// opens, since a modal call returns after the form has closed. SetUp runs the viewer's start
// first, so each test begins with loaded settings and labels and then writes the password or user
// file it needs.
class LogbookAdminTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    testkit::qtApp();
    ASSERT_TRUE(start());
  }
  // Read from the file, so a test sees what a dialog really wrote and not a value held in memory.
  std::string stored() { return readIniText(s.dedidCfg, kInitSection, "PassWord"); }
  std::string label(const char* key) { return labels.get(key); }
  // Runs the login form with `drive`; its result.
  int login(Script& script, std::function<void(DialogDriver&)> drive) {
    script.dialog(label("PassWordForm"), std::move(drive));
    LoginDialog form(s, labels);
    return form.DoModal();
  }
};

TEST_F(LogbookAdminTest, TheStoredTextIsTheMd5OfTheTrimmedPassword) {
  // The outer blanks go, the one inside the password stays.
  EXPECT_EQ(passwordText("  se cret "), plat::md5Text("se cret"));
  EXPECT_EQ(passwordText(""), "d47674ac2c7e54972b55dccb0338e717");
  // Missing, the key reads "LOSS": no password matches, the empty one neither.
  for (const char* typed : {"", "LOSS"}) EXPECT_FALSE(passwordMatches(s, typed));
  setDedid("PassWord", plat::md5Text("abc"));
  EXPECT_TRUE(passwordMatches(s, " abc  "));
  EXPECT_FALSE(passwordMatches(s, "a bc"));
  EXPECT_FALSE(passwordMatches(s, "ABC"));
}

TEST_F(LogbookAdminTest, TheAdministratorLogsInWithThePasswordAndTheUserWithout) {
  setDedid("PassWord", plat::md5Text("key 1"));
  Script boxes;
  // One box is queued for two attempts: the wrong password uses it up, the right one must raise
  // none.
  boxes.messageBox(id::Ok, label("Message8"));
  // A wrong password: Message8, the form stays with the focus in the box;
  // then the right one, typed with blanks around it.
  EXPECT_EQ(login(boxes, [&](DialogDriver& d) {
              EXPECT_EQ(d.checked(LoginDialog::IdAdmin), plat::ui::BST_CHECKED);
              EXPECT_TRUE(d.enabled(LoginDialog::IdPassword));
              d.type(LoginDialog::IdPassword, "key 2").click(plat::ui::IDOK);
              EXPECT_TRUE(d.isOpen());
              EXPECT_EQ(d.focus(), LoginDialog::IdPassword);
              // Return stands in for a click on OK here and has to end the form with IDOK as well.
              d.type(LoginDialog::IdPassword, " key 1 ").press(plat::ui::vk::Return);
            }),
            plat::ui::IDOK);
  EXPECT_TRUE(s.isAdministrator);
  ASSERT_EQ(boxes.asked().size(), 2u);  // the form, the box
  // The box was queued before the form, but asked() follows the order of opening, which puts the
  // form at 0 and the box at 1.
  EXPECT_EQ(boxes.asked()[1].caption, label("PassWord"));
  EXPECT_EQ(boxes.asked()[1].style, plat::ui::mb::IconError);

  // The user option: no password, user rights; a ninth character is not taken.
  s.isAdministrator = false;
  EXPECT_EQ(login(boxes, [](DialogDriver& d) {
              d.type(LoginDialog::IdPassword, "123456789");
              // Nine characters are typed and the first eight remain.
              EXPECT_EQ(d.text(LoginDialog::IdPassword), "12345678");
              d.click(LoginDialog::IdUser);
              EXPECT_FALSE(d.enabled(LoginDialog::IdPassword));
              // The password box is disabled by this choice, so the focus has moved on to OK.
              EXPECT_EQ(d.focus(), plat::ui::IDOK);
              d.click(plat::ui::IDOK);
            }),
            plat::ui::IDOK);
  EXPECT_FALSE(s.isAdministrator);
  // Cancel and Esc give up.
  EXPECT_EQ(login(boxes, [](DialogDriver& d) { d.click(plat::ui::IDCANCEL); }), plat::ui::IDCANCEL);
  EXPECT_EQ(login(boxes, [](DialogDriver& d) { d.press(plat::ui::vk::Escape); }), plat::ui::IDCANCEL);
  EXPECT_FALSE(s.isAdministrator);
}

TEST_F(LogbookAdminTest, TheAdministratorsWindowChangesThePasswordKeepingTheOtherKeys) {
  setDedid("PassWord", plat::md5Text("old"));
  addSend();
  addReceive();
  // Set before the window is built, as the menu checked below depends on the rights.
  s.isAdministrator = true;
  MainWindow w(s, labels);
  ASSERT_TRUE(w.load());
  w.show();
  ASSERT_TRUE(w.menu(1)->menuAction()->isEnabled());
  Script script;
  // Queued in the order they are raised: Message8 for the wrong current password, then Message18
  // once the new one is stored.
  script.messageBox(id::Ok, label("Message8"));
  script.messageBox(id::Ok, label("Message18"));
  script.dialog(label("ChangePassFrom"), [](DialogDriver& d) {
    d.type(ChangePasswordDialog::IdCurrent, "wrong").type(ChangePasswordDialog::IdNew, "new pass").click(plat::ui::IDOK);
    EXPECT_TRUE(d.isOpen());
    EXPECT_EQ(d.focus(), ChangePasswordDialog::IdCurrent);
    // The new password is not typed again. The text from the refused attempt is still in its box,
    // which the stored digest confirms below.
    d.type(ChangePasswordDialog::IdCurrent, "old").click(plat::ui::IDOK);
    EXPECT_FALSE(d.isOpen());
  });
  plat::ui::script::FrameDriver(w).chooseMenuCommand(MainWindow::IdChangePassword);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(stored(), plat::md5Text("new pass"));
  // Another key of the same section must survive the rewrite of PassWord.
  EXPECT_EQ(readIniText(s.dedidCfg, kInitSection, "mfp_subkey"), kMfpKey);
  EXPECT_EQ(script.asked().back().caption, label("ChangePassFrom"));
  EXPECT_EQ(script.asked().back().style, plat::ui::mb::IconInformation);
  // Cancel stores nothing; an empty new password is stored like any other.
  script.dialog(label("ChangePassFrom"), [](DialogDriver& d) {
    // The current password is right here, so it is the Cancel that keeps the file unchanged.
    d.type(ChangePasswordDialog::IdCurrent, "new pass").click(plat::ui::IDCANCEL);
  });
  plat::ui::script::FrameDriver(w).chooseMenuCommand(MainWindow::IdChangePassword);
  EXPECT_EQ(stored(), plat::md5Text("new pass"));
  script.messageBox(id::Ok, label("Message18"));
  script.dialog(label("ChangePassFrom"), [](DialogDriver& d) {
    // IdNew is left untouched and therefore empty.
    d.type(ChangePasswordDialog::IdCurrent, "new pass").click(plat::ui::IDOK);
  });
  plat::ui::script::FrameDriver(w).chooseMenuCommand(MainWindow::IdChangePassword);
  EXPECT_EQ(stored(), plat::md5Text(""));
}

class LogbookUsersTest : public LogbookAdminTest {
 protected:
  // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
  // text is on file before a dialog reads it.
  void writeUsers(const std::string& text) { std::ofstream(s.userListPath) << text; }
  // The default "?" separates a key that is absent from one that is present but empty, which gives
  // "".
  std::string slot(int n) { return plat::profile::getText("CompName", UserList::keyOf(n), "?", s.userListPath); }
  void users(Script& script, std::function<void(DialogDriver&)> drive) {
    script.dialog(label("UserFrom"), std::move(drive));
    // A new dialog for each call, so nothing shown carries over from the one before.
    UserListDialog(s, labels).DoModal();
    EXPECT_EQ(script.unanswered(), 0u);
  }
  std::vector<std::string> items(DialogDriver& d) { return d.items(UserListDialog::IdList); }
};

TEST_F(LogbookUsersTest, SlotsAreFilledFromTheFirstFreeOneAndDeletedSlotsStayFree) {
  EXPECT_EQ(UserList::keyOf(1), "Name001");
  // Three digits are the least width, not a limit: 1 is padded to 001, 1000 keeps its four.
  EXPECT_EQ(UserList::keyOf(1000), "Name1000");
  // UserCount is the number of slots, not of names: three slots, of which the second is free.
  writeUsers("[CompName]\nUserCount=3\nName001=Ann\nName002=\nName003=Cy\n");
  Script boxes;
  boxes.messageBox(id::Ok, label("Message19"));
  boxes.messageBox(id::Cancel, label("Message19"));
  users(boxes, [&](DialogDriver& d) {
    // Free slots are not listed, so rows and slots differ: row 1, counted from 0, is slot 3.
    EXPECT_EQ(items(d), (std::vector<std::string>{"Ann", "Cy"}));
    EXPECT_TRUE(d.enabled(UserListDialog::IdNew));
    // Deleting the second row empties slot 3.
    d.choose(UserListDialog::IdList, 1).click(UserListDialog::IdDelete);
    EXPECT_EQ(items(d), (std::vector<std::string>{"Ann"}));
    // Cancel at the question keeps the row.
    d.choose(UserListDialog::IdList, 0).click(UserListDialog::IdDelete);
    EXPECT_EQ(items(d), (std::vector<std::string>{"Ann"}));
    d.click(plat::ui::IDCANCEL);
  });
  // The deleted slot keeps its key with an empty value; a removed key would read "?".
  EXPECT_EQ(slot(3), "");
  EXPECT_EQ(slot(1), "Ann");

  // The next names go into slots 2 and 3; then every slot is taken.
  Script& script = boxes;
  for (const char* name : {"Bo Bo", "Dee"})
    script.dialog(label("AddUserFrom"), [name](DialogDriver& d) { d.type(AddUserDialog::IdName, name).click(plat::ui::IDOK); });
  users(script, [&](DialogDriver& d) {
    d.click(UserListDialog::IdNew);
    // The new name appears between the others because it took slot 2, and slot 3 is still free
    // from the deletion.
    EXPECT_EQ(items(d), (std::vector<std::string>{"Ann", "Bo Bo"}));
    d.click(UserListDialog::IdNew);
    EXPECT_EQ(items(d), (std::vector<std::string>{"Ann", "Bo Bo", "Dee"}));
    // Three names now fill the three slots, so New has nowhere to store another.
    EXPECT_FALSE(d.enabled(UserListDialog::IdNew));
    d.click(plat::ui::IDCANCEL);
  });
  EXPECT_EQ(slot(2), "Bo Bo");
  EXPECT_EQ(slot(3), "Dee");
  // Neither deleting nor adding changes the number of slots.
  EXPECT_EQ(plat::profile::getText("CompName", "UserCount", "", s.userListPath), "3");
}

TEST_F(LogbookUsersTest, NothingIsStoredForAnEmptyNameAndALineBreakIsRefused) {
  writeUsers("[CompName]\nUserCount=2\nName001=Ann\n");
  // The list keeps one name to a line, so a name with a line break would spill over into a Name002
  // entry of its own.
  EXPECT_EQ(UserList(s.userListPath).add("Eve\r\nName002=Mallory"), UserList::Added::Refused);
  EXPECT_EQ(slot(2), "?");
  Script script;
  // Two ways to add nothing: OK with an empty box, then Cancel with a name typed.
  script.dialog(label("AddUserFrom"), [](DialogDriver& d) { d.click(plat::ui::IDOK); });
  script.dialog(label("AddUserFrom"), [](DialogDriver& d) { d.type(AddUserDialog::IdName, "Kim").click(plat::ui::IDCANCEL); });
  users(script, [&](DialogDriver& d) {
    d.click(UserListDialog::IdNew);
    d.click(UserListDialog::IdNew);
    EXPECT_EQ(items(d), (std::vector<std::string>{"Ann"}));
    d.click(plat::ui::IDCANCEL);
  });
  // Still "?", so not even an empty Name002 was written.
  EXPECT_EQ(slot(2), "?");
  // No file, or UserCount 0: an empty list and New disabled.
  for (const char* text : {"", "[CompName]\nUserCount=0\nName001=Ann\n"}) {
    writeUsers(text);
    users(script, [&](DialogDriver& d) {
      // In the second text Ann has an entry but lies beyond a count of 0, so she is not listed.
      EXPECT_TRUE(items(d).empty());
      EXPECT_FALSE(d.enabled(UserListDialog::IdNew));
      d.click(plat::ui::IDCANCEL);
    });
  }
}

}  // namespace
}  // namespace logbook::testing
