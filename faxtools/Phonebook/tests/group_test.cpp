// The group editor: names and ids as tables, then the dialog opened from
// the main window's button and driven with real clicks and keys: the open
// group chosen, ">>" and "<<" on the work table, OK and Cancel, a new
// group through the name dialog, deletion, and a second process writing
// memberships while the editor is open.
#include "support.h"

#include <phonebook/group_editor.h>
#include <phonebook/group_store.h>
#include <phonebook/phone_panel.h>

#include <plat/ui/dialog_items.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace phonebook::testing {
namespace {

using plat::ui::script::ControlDriver;
using plat::ui::script::DialogDriver;
using plat::ui::script::Script;
namespace vk = plat::ui::vk;

class GroupTest : public PhonebookTest {
 protected:
  std::string memberships() {
    return scalar("SELECT ifnull(group_concat(foldaid || ':' || tourokuid, ' '), '') FROM "
                  "(SELECT * FROM datGroup ORDER BY foldaid, tourokuid)");
  }
  std::string groupNames() {
    return scalar("SELECT ifnull(group_concat(foldaid || ':' || foldaname, ' '), '') FROM "
                  "(SELECT * FROM datFolda WHERE foldaid > 201 AND countrycode = 1 ORDER BY foldaid)");
  }
  // The main window's Groups button with the editor driven by `drive`.
  void throughTheButton(const std::function<void(DialogDriver&)>& drive, int32_t openGroup = 0) {
    testkit::qtApp();
    PhonePanel panel(s, labels);
    panel.show();
    QApplication::processEvents();
    if (openGroup != 0) {
      // The main window shows the group that the editor then opens with.
      for (size_t i = 0; i < panel.nodes().size(); ++i)
        if (panel.nodes()[i].folderId == openGroup) {
          panel.tree()->topLevelItem(1)->setExpanded(true);
          ControlDriver(&panel, panel::kTreeView1).clickTreeItem({1, static_cast<int>(i) - 11});
        }
    }
    script.dialog(labels.get(65), drive);
    QTest::mouseClick(panel.button(panel::Groups), Qt::LeftButton);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  Script script;
};

TEST_F(GroupTest, NewGroupsTakeTheLowestFreeIdAndNamesAreCheckedExactly) {
  addGroup(202, "Friends");
  addGroup(203, "Team");
  addGroup(205, "Club");
  addGroup(204, "Other country", 81);
  struct Case {
    std::string name;
    NameSave result;
    int32_t id;
  };
  const std::vector<Case> cases = {
      {"  O'Neil's  ", NameSave::Saved, 204},
      {"O'Neil's", NameSave::Taken, 0},   // the same, stored as typed
      {"friends", NameSave::Saved, 206},  // letter case makes another name
      {"A-C", NameSave::Taken, 0},        // an index folder
      {"Phone book", NameSave::Taken, 0}, // the book's root
      {"Groups", NameSave::Taken, 0},     // the groups' root
      {"   ", NameSave::Empty, 0},
  };
  for (const Case& c : cases) {
    int32_t id = 0;
    EXPECT_EQ(saveGroupName(s.databasePath, 1, 0, c.name, &id), c.result) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  EXPECT_EQ(saveGroupName(s.databasePath, 1, 203, "Team", nullptr), NameSave::Taken);  // its own name
  EXPECT_EQ(saveGroupName(s.databasePath, 1, 203, "Team B", nullptr), NameSave::Saved);
  EXPECT_EQ(groupNames(), "202:Friends 203:Team B 204:O'Neil's 205:Club 206:friends");
  execute("DELETE FROM datFolda WHERE foldaid > 201");
  int32_t id = 0;
  EXPECT_EQ(saveGroupName(s.databasePath, 1, 0, "First", &id), NameSave::Saved);
  EXPECT_EQ(id, 202);
  for (int g = 203; g <= 301; ++g) addGroup(g, "G" + std::to_string(g));
  EXPECT_EQ(saveGroupName(s.databasePath, 1, 0, "One too many", &id), NameSave::Full);
}

TEST_F(GroupTest, TheOpenGroupIsChosenAndMembersMoveOnTheWorkTable) {
  addEntry({1, 102, "Adams", "03-3"});
  addEntry({2, 102, "Brown", ""});
  addEntry({3, 102, "Carter", "03-1"});
  addEntry({4, 103, "Davis", "03-2"});
  addGroup(202, "Friends");
  addGroup(205, "Team");
  addMember(1, 205);
  addMember(4, 202);
  execute("INSERT INTO datGroupTmp VALUES (9, 205)");  // left by an interrupted opening
  throughTheButton(
      [&](DialogDriver& d) {
        GroupEditor* e = dynamic_cast<GroupEditor*>(d.dialog());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->currentGroup(), 205);
        EXPECT_EQ(d.text(group::kName), "Team");
        EXPECT_TRUE(d.enabled(group::kUpdate));
        EXPECT_TRUE(d.enabled(group::kDelete));
        EXPECT_EQ(d.focus(), group::kEntries);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM datGroupTmp WHERE tourokuid = 9"), "0");
        // ">>" with Adams (a member already), Brown and Carter: one warning.
        ControlDriver(e, group::kEntries).clickItem(0).press(vk::Down, true).press(vk::Down, true);
        EXPECT_TRUE(d.enabled(group::kAdd));
        script.messageBox(plat::ui::id::Ok, labels.get(126));
        d.click(group::kAdd);
        std::vector<std::string> order;
        for (size_t i = 0; i < e->members().size(); ++i) order.push_back(e->members().shown(i, 0));
        EXPECT_EQ(order, (std::vector<std::string>{"Brown", "Carter", "Adams"}));  // by fax number, blank first
        EXPECT_FALSE(d.enabled(group::kAdd));
        EXPECT_FALSE(d.enabled(group::kRemove));
        EXPECT_TRUE(e->entries().selectedRows().empty());
        // "<<" with the first and the third member.
        ControlDriver members(e, group::kMembers);
        members.clickItem(0).press(vk::Down, false, true).press(vk::Down, false, true).press(vk::Space, false, true, " ");
        ASSERT_EQ(e->members().selectedRows(), (std::vector<size_t>{0, 2}));
        d.click(group::kRemove);
        ASSERT_EQ(e->members().size(), 1u);
        EXPECT_EQ(e->members().shown(0, 0), "Carter");
        EXPECT_EQ(scalar("SELECT group_concat(tourokuid) FROM datGroupTmp WHERE foldaid = 205"), "3");
        EXPECT_EQ(memberships(), "202:4 205:1");  // nothing written before OK
        // Another program adds a member of the other group meanwhile.
        execute("INSERT INTO datGroup VALUES (2, 202)");
        d.click(plat::ui::IDOK);
      },
      205);
  EXPECT_EQ(memberships(), "202:2 202:4 205:3");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datGroupTmp"), "0");
}

// Refusals of the database (here triggers, as a lock held by another
// program past the busy wait would): a work table the opening could not
// fill is filled again before the first change, so that OK cannot replace
// a group's members with a table that lacked them; a refused OK says that
// the window's changes were not saved.
TEST_F(GroupTest, AWorkTableNotFilledAtTheOpeningIsFilledBeforeAChange) {
  addEntry({1, 102, "Adams", "03-3"});
  addEntry({2, 102, "Brown", "03-4"});
  addGroup(202, "Friends");
  addMember(1, 202);
  execute("CREATE TRIGGER no_work BEFORE INSERT ON datGroupTmp BEGIN SELECT RAISE(ABORT, 'no'); END");
  const std::string refused = labels.get(110) + "\r\n" + labels.get(111) + "\r\n";
  script.messageBox(plat::ui::id::Ok, labels.get(111));  // at the opening
  throughTheButton(
      [&](DialogDriver& d) {
        GroupEditor* e = dynamic_cast<GroupEditor*>(d.dialog());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->members().size(), 0u);  // the work table stayed empty
        // Still refused: said, nothing added.
        ControlDriver(e, group::kEntries).clickItem(1);
        script.messageBox(plat::ui::id::Ok, labels.get(138));
        d.click(group::kAdd);
        EXPECT_EQ(e->members().size(), 0u);
        execute("DROP TRIGGER no_work");
        ControlDriver(e, group::kEntries).clickItem(1);
        d.click(group::kAdd);
        EXPECT_EQ(e->members().size(), 2u);  // Adams read again, Brown added
        execute("CREATE TRIGGER no_member BEFORE INSERT ON datGroup BEGIN SELECT RAISE(ABORT, 'no'); END");
        script.messageBox(plat::ui::id::Ok, labels.get(139));
        d.click(plat::ui::IDOK);
        EXPECT_FALSE(d.isOpen());
      },
      202);
  std::vector<std::string> boxes;
  for (const plat::ui::script::Asked& a : script.asked())
    if (a.kind == plat::ui::script::Kind::MessageBox) boxes.push_back(a.text);
  EXPECT_EQ(boxes, (std::vector<std::string>{labels.get(110) + "\r\n" + labels.get(111), refused + labels.get(138),
                                             refused + labels.get(139)}));
  EXPECT_EQ(memberships(), "202:1");
  execute("DROP TRIGGER no_member");
  // The same changes again, OK not refused: both members.
  throughTheButton(
      [&](DialogDriver& d) {
        GroupEditor* e = dynamic_cast<GroupEditor*>(d.dialog());
        ControlDriver(e, group::kEntries).clickItem(1);
        d.click(group::kAdd);
        d.click(plat::ui::IDOK);
      },
      202);
  EXPECT_EQ(memberships(), "202:1 202:2");
}

TEST_F(GroupTest, CancelDropsMembershipsButKeepsGroupsMadeRenamedAndDeleted) {
  addEntry({1, 102, "Adams", "03-3"});
  addGroup(202, "Friends");
  addGroup(203, "Gone");
  addMember(1, 202);
  addMember(1, 203);
  throughTheButton([&](DialogDriver& d) {
    GroupEditor* e = dynamic_cast<GroupEditor*>(d.dialog());
    EXPECT_EQ(e->currentGroup(), 0);  // no group open: none chosen
    EXPECT_EQ(d.focus(), group::kGroups);
    EXPECT_FALSE(d.enabled(group::kUpdate));
    ControlDriver groups(e, group::kGroups);
    groups.clickItem(0);
    ControlDriver(e, group::kMembers).clickItem(0);
    d.click(group::kRemove);
    EXPECT_TRUE(e->members().empty());
    // A new group through the name dialog: 32 bytes at most, Backspace works.
    script.dialog(labels.get(80), [&](DialogDriver& n) {
      // The box says what it is for and has the focus for the first key.
      EXPECT_EQ(n.text(group::kNameLabel), labels.get(134));
      EXPECT_EQ(n.focus(), group::kNameBox);
      EXPECT_FALSE(n.enabled(plat::ui::IDOK));
      n.type(group::kNameBox, "   ");
      EXPECT_FALSE(n.enabled(plat::ui::IDOK));  // blanks alone are no name
      n.press(vk::Return);                      // nor does Enter take them
      EXPECT_TRUE(n.isOpen());
      n.type(group::kNameBox, std::string(40, 'x'));
      EXPECT_TRUE(n.enabled(plat::ui::IDOK));
      EXPECT_EQ(n.text(group::kNameBox), std::string(32, 'x'));
      n.press(vk::Back);
      EXPECT_EQ(n.text(group::kNameBox).size(), 31u);
      n.type(group::kNameBox, "Friends");  // taken: warned, the dialog stays
      script.messageBox(plat::ui::id::Ok, labels.get(132));
      n.click(plat::ui::IDOK);
      EXPECT_TRUE(n.isOpen());
      // Enter presses OK, the dialog's default button.
      n.type(group::kNameBox, "Customers");
      n.press(vk::Return);
      EXPECT_FALSE(n.isOpen());
    });
    d.click(group::kNew);
    EXPECT_EQ(e->groups().size(), 3u);
    // The second group deleted at once, with its memberships.
    groups.clickItem(1);
    script.messageBox(plat::ui::id::Ok, labels.get(124));
    d.click(group::kDelete);
    EXPECT_EQ(e->groups().size(), 2u);
    EXPECT_EQ(e->groups().shown(0, 0), "Friends");
    d.click(plat::ui::IDCANCEL);
  });
  EXPECT_EQ(groupNames(), "202:Friends 204:Customers");
  EXPECT_EQ(memberships(), "202:1");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datGroupTmp"), "0");
}

TEST_F(GroupTest, NewIsDisabledAtOneHundredGroups) {
  for (int g = 202; g <= 301; ++g) addGroup(g, "G" + std::to_string(g));
  throughTheButton([&](DialogDriver& d) {
    EXPECT_FALSE(d.enabled(group::kNew));
    ControlDriver(d.dialog(), group::kGroups).clickItem(99);
    script.messageBox(plat::ui::id::Ok, labels.get(124));
    d.click(group::kDelete);
    EXPECT_TRUE(d.enabled(group::kNew));
    d.click(plat::ui::IDOK);
  });
}

TEST_F(GroupTest, EveryMessageIsShownByItsCause) {
  namespace mb = plat::ui::mb;
  using Drive = std::function<void(DialogDriver&)>;
  struct Case {
    const char* what;
    std::string prepare;  // a statement before the editor opens
    Drive drive;          // in the editor; the message box is answered with OK
    std::string text, caption;
    unsigned style;
  };
  auto pasteName = [](DialogDriver& n, const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
    QWidget* box = n.dialog()->GetDlgItem(group::kNameBox);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  };
  auto newGroup = [&](const std::function<void(DialogDriver&)>& name) {
    return [&, name](DialogDriver& d) {
      script.dialog(labels.get(80), [&, name](DialogDriver& n) {
        name(n);
        n.click(plat::ui::IDOK);
        EXPECT_TRUE(n.isOpen());
        n.click(plat::ui::IDCANCEL);
      });
      d.click(group::kNew);
    };
  };
  const std::string l110 = labels.get(110) + "\r\n";
  const std::vector<Case> cases = {
      {"the work table refuses its rows",
       "CREATE TRIGGER no_work BEFORE INSERT ON datGroupTmp BEGIN SELECT RAISE(ABORT, 'no'); END", {},
       l110 + labels.get(111), "ERROR", mb::Ok | mb::IconWarning},
      {"the new group refused by the database",
       "CREATE TRIGGER no_group BEFORE INSERT ON datFolda BEGIN SELECT RAISE(ABORT, 'no'); END",
       newGroup([](DialogDriver& n) { n.type(group::kNameBox, "Club"); }),
       l110 + labels.get(111) + "\r\n" + labels.get(138), "ERROR",
       mb::Ok | mb::IconWarning},
      {"a name in use, pasted", "", newGroup([&](DialogDriver& n) {
         pasteName(n, std::string(33, 'x'));  // beyond 32 bytes: nothing of it
         EXPECT_EQ(n.text(group::kNameBox), "");
         EXPECT_FALSE(n.enabled(plat::ui::IDOK));
         pasteName(n, " Friends ");
         EXPECT_TRUE(n.enabled(plat::ui::IDOK));
       }),
       labels.get(132), labels.get(131), mb::Ok | mb::IconWarning},
      {"an entry already a member", "",
       [](DialogDriver& d) {
         ControlDriver(d.dialog(), group::kGroups).clickItem(0);
         ControlDriver(d.dialog(), group::kEntries).clickItem(0);
         d.click(group::kAdd);
       },
       labels.get(126), labels.get(127), mb::Ok | mb::IconWarning},
      {"deleting a group asks first", "",
       [](DialogDriver& d) {
         ControlDriver(d.dialog(), group::kGroups).clickItem(0);
         d.click(group::kDelete);
       },
       labels.get(124), labels.get(125), mb::OkCancel | mb::IconWarning},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SetUp();
    addEntry({1, 102, "Adams", "03-3"});
    addGroup(202, "Friends");
    addMember(1, 202);
    if (!c.prepare.empty()) execute(c.prepare);
    script.messageBox(c.style == (mb::OkCancel | mb::IconWarning) ? plat::ui::id::Cancel : plat::ui::id::Ok);
    throughTheButton([&](DialogDriver& d) {
      if (c.drive) c.drive(d);
      d.click(plat::ui::IDCANCEL);
    });
    std::vector<plat::ui::script::Asked> boxes;
    const std::vector<plat::ui::script::Asked> all = script.asked();
    for (size_t i = seen; i < all.size(); ++i)
      if (all[i].kind == plat::ui::script::Kind::MessageBox) boxes.push_back(all[i]);
    seen = all.size();
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].text, c.text) << c.what;
    EXPECT_EQ(boxes[0].caption, c.caption) << c.what;
    EXPECT_EQ(boxes[0].style, c.style) << c.what;
    // Nothing changed by any of them: Cancel there keeps the group too.
    EXPECT_EQ(groupNames(), "202:Friends") << c.what;
    EXPECT_EQ(memberships(), "202:1") << c.what;
    TearDown();
  }
  SetUp();
}

}  // namespace
}  // namespace phonebook::testing
