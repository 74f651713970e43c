// The control kit driven with real input on the offscreen platform.
#include <gtest/gtest.h>
#include <plat/ui/popup_menu.h>
#include <testkit/qt_app.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/EditNum.h>
#include <vornmfcx/MenuButton.h>
#include <vornmfcx/OXToolTipCtrl.h>
#include <vornmfcx/TabCtrlEx.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

using testkit::qtApp;

// Clicks the enabled item of the open pop-up menu that carries `command`;
// false when no menu is open or it lacks that item.
bool chooseFromPopup(int command) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return false;
  for (QAction* a : menu->actions()) {
    if (plat::ui::commandOf(a) == command && !a->isSeparator()) {
      // True means that the item was found and clicked, not that it was chosen: a greyed item
      // gives true as well.
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      return true;
    }
  }
  // The menu is closed even on a miss, because the call that opened it waits for it to end.
  menu->close();
  return false;
}

// Types into a fresh control per case, so that no mask or switch carries over. In the first case
// the space and the x are outside the mask and drop out, while the other characters of "03-5555
// w12#x*T" stay in order.
TEST(EditNum, TakesOnlyTheCharactersOfItsSet) {
  qtApp();
  struct Case {
    const char* what;
    std::function<void(CEditNum&)> setup;
    int length;
    const char* typed;
    const char* kept;
  } cases[] = {
      {"digits and the mask", [](CEditNum& e) { e.SetMask("-*#wWtT"); }, 22, "03-5555 w12#x*T", "03-5555w12#*T"},
      {"digits only wins over the mask", [](CEditNum& e) { e.SetMask("-*#"); e.AllowDigitOnly(true); }, 18, "8-1*#a", "81"},
      {"letters on request", [](CEditNum& e) { e.SetMask("+"); e.AllowAlphabet(true); }, 19, "+49 Ab-c9", "+49Abc9"},
      {"an empty mask keeps digits", [](CEditNum& e) { e.SetMask(""); }, 256, "tel: 555", "555"},
      {"its length", [](CEditNum&) {}, 5, "1234567", "12345"},
  };
  for (const Case& c : cases) {
    CEditNum edit(c.length);
    c.setup(edit);
    edit.show();
    // The keys arrive one at a time, so a refused character is lost alone and those after it still
    // count.
    QTest::keyClicks(&edit, c.typed);
    EXPECT_EQ(edit.GetWindowText(), c.kept) << c.what;
  }
  // A paste holding a refused character is refused whole; the program's own
  // text is taken as it stands.
  CEditNum edit(18);
  edit.AllowDigitOnly(true);
  edit.show();
  // The clipboard text comes in as one insertion: the "a" makes the control refuse "12" along with
  // it.
  QApplication::clipboard()->setText("12a");
  edit.paste();
  EXPECT_EQ(edit.GetWindowText(), "");
  QApplication::clipboard()->setText("4711");
  edit.paste();
  EXPECT_EQ(edit.GetWindowText(), "4711");
  // Digits only is still switched on here, which shows that the restriction does not apply to
  // SetWindowText().
  edit.SetWindowText("+81 (3)");
  EXPECT_EQ(edit.GetWindowText(), "+81 (3)");
}

// A sorted two-column list filled out of order, each row's data the number
// of its record.
struct Names {
  // Upper and lower case are mixed on purpose for the order: "abe" before "Bob" before "carl"
  // holds only when case is ignored.
  std::vector<std::string> names{"Zed", "abe", "Mia", "Bob", "carl"};
};

void fillSorted(CCJListCtrl& list, const std::vector<std::string>& names) {
  list.ModifyStyle(0, LVS_SORTASCENDING | LVS_SHOWSELALWAYS);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  list.AddColumn("Name", 120);
  list.AddColumn("Phone", 120);
  for (size_t i = 0; i < names.size(); ++i) {
    // Row 0 is only asked for; the sort style decides the place. After "Zed" and "abe", "Mia"
    // lands in row 1, so the text and data below must use the returned row.
    int row = list.InsertItem(0, names[i]);
    // The phone number is 100 plus the record number, so a row whose cells or data were mixed up
    // can be recognised.
    list.SetItemText(row, 1, std::to_string(100 + i));
    list.SetItemData(row, i);
  }
}

std::vector<std::string> column(const CCJListCtrl& list, int c) {
  std::vector<std::string> texts;
  for (int r = 0; r < list.GetItemCount(); ++r) texts.push_back(list.GetItemText(r, c));
  return texts;
}

// Follows rows through sorting and deletion by their item data, which indexes n.names and stays
// valid wherever the row moves.
TEST(ListCtrl, RowsKeepTheirDataThroughSortingAndDeletion) {
  qtApp();
  CCJListCtrl list;
  list.resize(300, 200);
  list.show();
  Names n;
  fillSorted(list, n.names);
  EXPECT_EQ(column(list, 0), (std::vector<std::string>{"abe", "Bob", "carl", "Mia", "Zed"}));
  for (int r = 0; r < list.GetItemCount(); ++r) {
    EXPECT_EQ(n.names[list.GetItemData(r)], list.GetItemText(r, 0));
    EXPECT_EQ(list.GetItemText(r, 1), std::to_string(100 + list.GetItemData(r)));
  }

  // Sorting by the second column, descending, and back: data and selection stay with the rows.
  list.SelectOnly(list.FindItem("Mia", false));
  // Descending numbers put carl (104) first and Zed (100) last, so Mia moves from row 3 to row 2.
  // Selection, mark and focus are checked separately, since each has to move with her.
  ASSERT_TRUE(list.SortTextItems(1, false));
  EXPECT_EQ(column(list, 1), (std::vector<std::string>{"104", "103", "102", "101", "100"}));
  EXPECT_EQ(list.GetItemText(list.GetNextItem(-1, LVNI_SELECTED), 0), "Mia");
  EXPECT_EQ(list.GetItemText(list.GetSelectionMark(), 0), "Mia");
  EXPECT_EQ(list.GetItemText(list.GetNextItem(-1, LVNI_FOCUSED), 0), "Mia");
  // The name order is needed again for the row numbers expected below.
  list.SortTextItems(0, true);

  // Ctrl+clicks select abe, carl and Zed; deleting the selected rows bottom
  // up removes exactly those.
  list.ClearSelection();
  for (const char* name : {"abe", "carl", "Zed"}) {
    QRect r = list.GetItemRect(list.FindItem(name, false));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
  }
  EXPECT_EQ(list.GetSelectedCount(), 3);
  EXPECT_EQ(list.GetItemText(list.GetSelectionMark(), 0), "Zed");
  std::vector<int> rows = list.GetSelectedRows();
  // The selected rows are 0, 2 and 4. Going from the highest down leaves the lower numbers valid;
  // deleting row 0 first would shift carl to 1 and Zed to 3.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) list.DeleteItem(*it);
  EXPECT_EQ(column(list, 0), (std::vector<std::string>{"Bob", "Mia"}));
  EXPECT_EQ(n.names[list.GetItemData(0)], "Bob");
  EXPECT_EQ(list.GetSelectionMark(), 1) << "the mark passes to the row that takes its number";

  // Prefixes find the first row in sorted order, without regard to case.
  EXPECT_EQ(list.FindItem("m", true), 1);
  EXPECT_EQ(list.FindItem("Q", true), -1);
  EXPECT_EQ(list.FindItem("bo", false), -1);
}

// Logs each callback as a string and compares the whole log at the end, so a missing, extra or
// misplaced event fails the test.
TEST(ListCtrl, MouseAndKeysReachTheOwner) {
  qtApp();
  CCJListCtrl list;
  list.resize(300, 200);
  list.show();
  fillSorted(list, Names().names);
  std::vector<std::string> events;
  list.onRightClick = [&](int row, const QPoint&) {
    // The count is taken inside the callback, which proves that the selection is already updated
    // when the owner is told.
    events.push_back("right " + std::to_string(row) + " sel " + std::to_string(list.GetSelectedCount()));
  };
  list.onDoubleClick = [&](int row) { events.push_back("double " + std::to_string(row)); };
  list.onClick = [&](int row) { events.push_back("click " + std::to_string(row)); };
  list.onKeyDown = [&](int vk, Qt::KeyboardModifiers mods) {
    events.push_back("key " + std::to_string(vk) + (mods & Qt::ControlModifier ? " ctrl" : ""));
    // Only Delete, code 46 here, is reported as handled; the other keys are left to the list.
    return vk == 46;
  };
  auto at = [&](int row) { return list.GetItemRect(row).center(); };
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at(0));
  // Shift extends the selection from row 0 to row 2, hence the three rows in "right 1 sel 3".
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(2));
  // The right button on a selected row keeps the selection, on another row selects that alone.
  QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at(1));
  QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at(4));
  // The log expects "double 3" alone, with no "click 3" beside it.
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at(3));
  QTest::keyClick(&list, Qt::Key_Delete);
  // QTest presses the Control key itself before the letter, which is why code 17 comes ahead of
  // 69.
  QTest::keyClick(&list, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(events, (std::vector<std::string>{"click 0", "click 2", "right 1 sel 3", "right 4 sel 1", "double 3",
                                              "key 46", "key 17 ctrl", "key 69 ctrl"}));
  EXPECT_EQ(list.GetSelectionMark(), 3);
}

TEST(ListCtrl, CheckBoxesHeaderArrowAndViewSorting) {
  qtApp();
  CCJListView view;
  view.resize(300, 200);
  view.show();
  CCJListCtrl& list = view.GetListCtrl();
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  list.AddColumn("Name", 100);
  list.AddColumn("Code", 100);
  // No sort style is set, so the rows stay as b, a, c until a header click. Both columns hold the
  // same text, so sorting by the second shows in the first.
  for (const char* name : {"b", "a", "c"}) list.SetItemText(list.InsertItem(list.GetItemCount(), name), 1, name);
  view.SubclassHeader(true);
  ASSERT_NE(view.GetFlatHeaderCtrl(), nullptr);
  EXPECT_EQ(list.GetColumnWidth(1), 100) << "widths survive the new header";

  std::vector<std::pair<int, bool>> checks;
  list.onCheckChanged = [&](int row, bool on) { checks.emplace_back(row, on); };
  // A check set by the program is reported to the owner too, and exactly once.
  EXPECT_TRUE(list.SetCheck(0, true));
  EXPECT_TRUE(list.GetCheck(0));
  EXPECT_EQ(checks, (std::vector<std::pair<int, bool>>{{0, true}}));

  // Header clicks sort ascending, then descending; the arrow follows; the check stays with "b".
  CCJFlatHeaderCtrl* header = view.GetFlatHeaderCtrl();
  // Ten pixels into the section keeps the click off the border, where a header takes a press as
  // resizing.
  QPoint second(header->sectionViewportPosition(1) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(column(list, 0), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(header->GetSortColumn(), 1);
  EXPECT_TRUE(header->isSortIndicatorShown());
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(column(list, 0), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  // "b" began in row 0 and is the middle row in both sort orders, so its check must now be found
  // in row 1.
  EXPECT_TRUE(list.GetCheck(1));
  // Column -1 stands for no sorted column and takes the arrow away.
  header->SetSortImage(-1, true);
  EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST(ListCtrl, ALargeSortedListFillsInOnePass) {
  qtApp();
  CCJListCtrl list;
  list.ModifyStyle(0, LVS_SORTASCENDING);
  list.AddColumn("Address", 200);
  // The rows go in while redraw is off, and the order is checked only after it is on again.
  list.SetRedraw(false);
  const int n = 10000;
  for (int i = 0; i < n; ++i) {
    // 7919 and 10000 have no common factor, so each number from 0 to 9999 occurs once, in
    // scattered order: 0, 7919, 5838 and so on.
    int row = list.InsertItem(0, "Name " + std::to_string((i * 7919) % n));
    list.SetItemData(row, uintptr_t((i * 7919) % n));
  }
  list.SetRedraw(true);
  ASSERT_EQ(list.GetItemCount(), n);
  for (int r = 1; r < n; ++r) {
    // The order is that of text, not of numbers: "Name 1000" comes before "Name 2".
    ASSERT_LE(QString::compare(QString::fromStdString(list.GetItemText(r - 1, 0)),
                               QString::fromStdString(list.GetItemText(r, 0)), Qt::CaseInsensitive),
              0);
  }
  // Samples eleven rows across the list to see that the data set during filling still belongs to
  // its text.
  for (int r = 0; r < n; r += 997) EXPECT_EQ(list.GetItemText(r, 0), "Name " + std::to_string(list.GetItemData(r)));
  // Once redraw is back, insertions go straight to their place.
  EXPECT_EQ(list.InsertItem(0, "Name 5000a"), list.FindItem("Name 5000", false) + 1);
}

TEST(TabCtrlEx, DisabledTabsStayUnselectedAndTitlesTakeTheColours) {
  qtApp();
  CTabCtrlEx tabs;
  tabs.resize(300, 200);
  tabs.AddTab(new QLabel("one"), "User");
  tabs.AddTab(new QLabel("two"), "Server");
  tabs.AddTab(new QLabel("three"), "Options");
  tabs.SetSelectedColor(0xFF0000);    // blue as COLORREF
  tabs.SetMouseOverColor(0xFFFFFF);  // white
  tabs.show();
  // The pointer moves below need a window that is really on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
  QTabBar* bar = tabs.tabBar();
  tabs.EnableTab(1, false);
  QTest::mouseMove(bar, bar->tabRect(1).center());  // a disabled title takes no colour
  EXPECT_FALSE(tabs.TabTextColor(1).isValid());
  EXPECT_EQ(tabs.TabTextColor(0), QColor(0, 0, 255));
  EXPECT_FALSE(tabs.SelectTab(1));
  EXPECT_EQ(tabs.GetCurSel(), 0);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(tabs.GetCurSel(), 0) << "a click on a disabled tab does nothing";
  EXPECT_TRUE(tabs.SelectTab(2));
  EXPECT_EQ(tabs.TabTextColor(2), QColor(0, 0, 255));
  EXPECT_FALSE(tabs.TabTextColor(0).isValid()) << "back to the style's colour";
  // Tab 0 is enabled and no longer current, so white can come only from hovering. The wait gives
  // the event loop time to deliver the move.
  QTest::mouseMove(bar, bar->tabRect(0).center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.TabTextColor(0) == QColor(255, 255, 255); }, 2000));
}

TEST(MenuButton, GivesTheChosenCommandAndNoneForGreyedItems) {
  qtApp();
  CMenuButton button;
  button.setText("Options");
  button.SetMenu(151, {{32801, "&Cover sheet", true, false}, {0, "", true, false}, {32802, "&Preview", false, false}});
  button.show();
  std::vector<int> chosen;
  button.onCommand = [&](int c) { chosen.push_back(c); };
  // The timer must be set before the click, because the click does not return until the menu has
  // ended; the timer fires while the menu is open.
  QTimer::singleShot(0, [] { EXPECT_TRUE(chooseFromPopup(32801)); });
  QTest::mouseClick(&button, Qt::LeftButton);
  QTimer::singleShot(0, [] {
    EXPECT_TRUE(chooseFromPopup(32802));  // greyed: the click chooses nothing
    // A greyed item may leave the menu open, and closing it lets the waiting click return.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->close();
  });
  QTest::mouseClick(&button, Qt::LeftButton);
  // The second click still calls onCommand, with 0 for nothing chosen.
  EXPECT_EQ(chosen, (std::vector<int>{32801, 0}));
  EXPECT_EQ(button.GetMenuId(), 151);
}

TEST(ToolTip, TextAskedForWhenShownAndHiddenAfterItsTime) {
  qtApp();
  QWidget dialog;
  dialog.resize(200, 100);
  auto* field = new QLabel("Fax number", &dialog);
  field->setGeometry(10, 10, 120, 20);
  dialog.show();
  // Declared after the dialog and so destroyed before it, while the label's parent and the field
  // still exist.
  COXToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&dialog));
  int asked = 0;
  tip.onNeedText = [&](QWidget* control, unsigned id) {
    ++asked;
    // Any other control or id would get an empty text, and then no tip would appear, so a visible
    // tip also proves the arguments.
    return control == field && id == 7 ? std::string("Digits, - and *") : std::string();
  };
  ASSERT_TRUE(tip.AddTool(field, 7));
  // Short delays keep the test quick; they are set before the pointer moves because each timer
  // takes its delay when it starts.
  tip.SetDelayTime(TTDT_INITIAL, 20);
  tip.SetDelayTime(TTDT_AUTOPOP, 150);
  EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 150);

  QTest::mouseMove(field, QPoint(5, 5));
  // The move has only started the 20 ms timer; the text is requested when that runs out.
  EXPECT_EQ(asked, 0) << "asked only when it shows";
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip.IsTipShown(); }, 2000));
  EXPECT_EQ(tip.GetShownText(), "Digits, - and *");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tip.IsTipShown(); }, 2000)) << "hidden after its time";

  // A click hides it at once; an event of another window is not the tip's.
  QTest::mouseMove(field, QPoint(8, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip.IsTipShown(); }, 2000));
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, 5));
  EXPECT_FALSE(tip.IsTipShown());
  QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // The search for a control goes upwards only: the dialog is the parent of the field, not a
  // registered control, so the event is refused.
  EXPECT_FALSE(tip.RelayEvent(&dialog, &move));
}

}  // namespace
