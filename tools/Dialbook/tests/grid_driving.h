#pragma once
// The address-book editor's grid pages driven as a user drives them: the
// shown page's grid, a cell typed over, a tab clicked.
#include <dialbook/dialbook_dlg.h>

#include <plat/ui/grid.h>
#include <plat/ui/script_controls.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <string>

namespace dialbook_test {

using dialbook::CDialbookDlg;

// The shown page's grid.
inline plat::ui::script::ControlDriver grid(CDialbookDlg& dlg, int id = dialbook::kPageGrid) { return {&dlg, id}; }
inline plat::ui::Grid& gridOf(CDialbookDlg& dlg, int id = dialbook::kPageGrid) {
  return id == dialbook::kPageGrid ? dlg.Page(dlg.CurrentPageId())->Grid()
                                   : *dlg.Page(dlg.CurrentPageId())->findChild<plat::ui::Grid*>(QString::number(id));
}
// The cell of the shown page's grid clicked, a letter typed to open its
// editor, the whole text typed over it and Enter.
inline void editCell(CDialbookDlg& dlg, int row, int col, const std::string& text) {
  grid(dlg).clickItem(row, col).press('X', false, false, "x");
  QLineEdit* edit = dlg.Page(dlg.CurrentPageId())->EditBox();
  ASSERT_TRUE(edit->isVisible()) << row << "," << col;
  edit->selectAll();
  const QString typed = QString::fromStdString(text);
  // The test library types only ASCII keys: other characters come as an input method gives them.
  bool ascii = true;
  for (QChar c : typed) ascii = ascii && c.unicode() < 0x80;
  if (ascii) QTest::keyClicks(edit, typed);
  else edit->insert(typed);
  QTest::keyClick(edit, Qt::Key_Return);
}
// The cell clicked and `text` typed there key by key, each key going where
// the keyboard's focus is at that moment (the first to the grid, which
// opens the cell's editor, the rest to the editor), then Enter.
inline void typeIntoCell(CDialbookDlg& dlg, int row, int col, const std::string& text, int gridId = dialbook::kPageGrid) {
  grid(dlg, gridId).clickItem(row, col);
  for (char c : text) {
    // The window's own focus: a test's window need not be the active one.
    QWidget* focus = dlg.focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard at '" << c << "'";
    // A capital letter is typed with Shift, as on a keyboard.
    QTest::keyClick(focus, c, c >= 'A' && c <= 'Z' ? Qt::ShiftModifier : Qt::NoModifier);
  }
  QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
}
inline void clickTab(CDialbookDlg& dlg, int tab) { plat::ui::script::ControlDriver(&dlg, CDialbookDlg::kTabId).clickItem(tab); }

}  // namespace dialbook_test
