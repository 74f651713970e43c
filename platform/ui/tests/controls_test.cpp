// The standard controls of a form worked by number and index with real
// input, and the notices they send.
#include <gtest/gtest.h>
#include <plat/ui/control_notify.h>
#include <plat/ui/dialog.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <testkit/qt_app.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {

using plat::ui::Ctl;
using plat::ui::Notification;
using plat::ui::script::ControlDriver;

// Works a list view, a tree, a tab bar and an up-down control in one dialog through ControlDriver,
// and checks both the state each ends in and the notices it sends. The fixture's single handler
// records a copy of every notice in seen_ and returns refuse_, so a test turns refusal on and off
// by setting that flag. Script failures collect in failures_, which must be empty again by
// TearDown.
enum { IdList = 1001, IdTree = 1002, IdTabs = 1003, IdSpin = 1004 };

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    plat::ui::script::setFailureHandler([this](const std::string& what) { failures_.push_back(what); });
    dialog_ = std::make_unique<plat::ui::Dialog>(plat::ui::DialogTemplate{
        {"Controls", 300, 200},
        {{Ctl::ListView, IdList, "", {5, 5, 180, 80}},
         {Ctl::TreeView, IdTree, "", {190, 5, 100, 80}, plat::ui::tvs::HasButtons},
         {Ctl::TabControl, IdTabs, "", {5, 100, 180, 14}},
         {Ctl::UpDown, IdSpin, "", {190, 100, 10, 20}}}});
    auto* list = dialog_->GetDlgItem<QTreeWidget>(IdList);
    list->setColumnCount(2);
    list->setHeaderLabels({"Name", "Pages"});
    for (const char* name : {"scan.tif", "fax.tif", "memo.tif"}) {
      auto* item = new QTreeWidgetItem(list, {name, "1"});
      // Qt does not make items editable by default, and a row has no check box until a check state
      // is set; the label edits and the check toggle work on both.
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
      item->setCheckState(0, Qt::Unchecked);
    }
    auto* tree = dialog_->GetDlgItem<QTreeWidget>(IdTree);
    auto* desk = new QTreeWidgetItem(tree, {"Desktop"});
    new QTreeWidgetItem(desk, {"Inbox"});
    new QTreeWidgetItem(desk, {"Sent"});
    auto* tabs = dialog_->GetDlgItem<QTabBar>(IdTabs);
    tabs->addTab("Thumbnails");
    tabs->addTab("Bookmarks");
    // The arrows start at 5, the base of the sums in the test below.
    dialog_->GetDlgItem<QScrollBar>(IdSpin)->setValue(5);
    dialog_->Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    // Hooked up last, so filling and showing the dialog leaves nothing in seen_. All codes are
    // watched on all four controls, so a notice from an unexpected one is recorded too.
    for (int id : {IdList, IdTree, IdTabs, IdSpin}) {
      for (int code : {plat::ui::lvn::ItemChanged, plat::ui::lvn::ColumnClick, plat::ui::lvn::BeginLabelEdit,
                       plat::ui::lvn::EndLabelEdit, plat::ui::tvn::SelChanged, plat::ui::tvn::ItemExpanding,
                       plat::ui::tcn::SelChange, plat::ui::udn::DeltaPos, plat::ui::nm::DblClk}) {
        plat::ui::onNotify(dialog_->GetDlgItem(id), code, [this](const Notification& n) {
          seen_.push_back(n);
          return refuse_;
        });
      }
    }
  }
  void TearDown() override {
    // The dialog goes while the vectors and the failure handler its callbacks may reach still
    // exist. The handler captures this, so it must be taken out before the fixture dies.
    dialog_.reset();
    plat::ui::script::setFailureHandler({});
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(failures_.empty()) << failures_.front();
  }
  std::vector<int> codes() const {
    std::vector<int> out;
    for (const Notification& n : seen_) out.push_back(n.code);
    return out;
  }

  std::unique_ptr<plat::ui::Dialog> dialog_;
  std::vector<Notification> seen_;
  std::vector<std::string> failures_;
  bool refuse_ = false;
};

TEST_F(ControlsTest, ListViewRowsChecksColumnsAndLabels) {
  ControlDriver list(dialog_.get(), IdList);
  ASSERT_EQ(list.itemCount(), 3);
  list.clickItem(1);
  EXPECT_EQ(list.current(), 1);
  // Stops the test here if nothing came, since back() on an empty vector is undefined.
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_.back().code, plat::ui::lvn::ItemChanged);
  EXPECT_EQ(seen_.back().item, 1);
  EXPECT_EQ(seen_.back().id, IdList);

  seen_.clear();
  list.toggleCheck(2);
  EXPECT_TRUE(list.itemChecked(2));
  EXPECT_TRUE(seen_.back().checked);
  EXPECT_EQ(seen_.back().item, 2);

  seen_.clear();
  list.clickColumn(1);
  // Compares the whole sequence: one notice and no other.
  EXPECT_EQ(codes(), std::vector<int>{plat::ui::lvn::ColumnClick});
  EXPECT_EQ(seen_.back().column, 1);

  seen_.clear();
  list.editLabel(0, "renamed.tif");
  EXPECT_EQ(list.itemText(0), "renamed.tif");
  // Editing row 0 first reports ItemChanged, then the start and end of the edit; the new text
  // itself adds no further ItemChanged.
  EXPECT_EQ(codes(), (std::vector<int>{plat::ui::lvn::ItemChanged, plat::ui::lvn::BeginLabelEdit,
                                       plat::ui::lvn::EndLabelEdit}));
  EXPECT_EQ(seen_.back().text, "renamed.tif");

  refuse_ = true;  // the program refuses the edit as it begins
  list.editLabel(1, "other.tif");
  EXPECT_EQ(list.itemText(1), "fax.tif");
}

TEST_F(ControlsTest, TreeTabsAndArrows) {
  ControlDriver tree(dialog_.get(), IdTree);
  // Items are named by their path of indexes: {0} is Desktop, {0, 1} its second child, Sent.
  tree.expandTreeItem({0});
  EXPECT_TRUE(tree.treeItemExpanded({0}));
  EXPECT_EQ(seen_.back().code, plat::ui::tvn::ItemExpanding);
  EXPECT_TRUE(seen_.back().expand);
  tree.clickTreeItem({0, 1});
  EXPECT_EQ(seen_.back().code, plat::ui::tvn::SelChanged);
  EXPECT_EQ(seen_.back().treeItem->text(0), "Sent");
  refuse_ = true;
  tree.expandTreeItem({0}, false);
  EXPECT_TRUE(tree.treeItemExpanded({0})) << "a refused collapse leaves the item open";
  // The flag answers for all four controls, so it must be cleared before the tabs are worked.
  refuse_ = false;

  ControlDriver tabs(dialog_.get(), IdTabs);
  tabs.clickItem(1);
  EXPECT_EQ(tabs.current(), 1);
  EXPECT_EQ(seen_.back().code, plat::ui::tcn::SelChange);
  EXPECT_EQ(seen_.back().item, 1);

  ControlDriver spin(dialog_.get(), IdSpin);
  spin.spin(2);
  EXPECT_EQ(spin.current(), 7);
  // Two steps up give 5 + 2 = 7, yet the last notice carries 1: each step is reported by itself.
  EXPECT_EQ(seen_.back().delta, 1);
  spin.spin(-1);
  EXPECT_EQ(spin.current(), 6);
  EXPECT_EQ(seen_.back().delta, -1);
  refuse_ = true;
  spin.spin(1);
  EXPECT_EQ(spin.current(), 6) << "a refused step does not move";
  EXPECT_EQ(seen_.back().code, plat::ui::udn::DeltaPos);

  ControlDriver none(dialog_.get(), 4242);
  EXPECT_FALSE(none.found());
  ASSERT_EQ(failures_.size(), 1u);
  // The one expected failure is removed, or TearDown would report it.
  failures_.clear();
}

}  // namespace
