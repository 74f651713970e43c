// The in-place text editor alone: a bookmark title's editor is one line as
// wide as its text plus 6 pixels, tells the frame when editing begins and
// ends (also at its destruction), and Enter ends a title but breaks a
// line in the other kinds.
#include <gtest/gtest.h>
#include <zelmain/messages.h>

#include <QFontMetrics>

#include "ant_edit_test_support.h"
#include "ant_text_edit.h"

namespace ant_text_edit_test {

using anttest::EditHost;
using anttest::pressKey;
using anttest::typeText;
using zelmain::CZelAntTextEdit;

int states(const EditHost& h, int64_t state) {
  int n = 0;
  for (const auto& x : h.notices) n += x.message == zelmsg::TextEditState && x.lParam == state;
  return n;
}

TEST(AntTextEdit, TitleEditorFitsItsTextAndEndsOnEnter) {
  EditHost host;
  auto* edit = new CZelAntTextEdit(nullptr);
  ASSERT_EQ(edit->Create(12, RECT{10, 10, 200, 30}, &host), 1);
  EXPECT_EQ(states(host, 1), 1);
  edit->ShowAndFocus();
  typeText(edit, "Chapter");
  EXPECT_TRUE(edit->Changed());
  EXPECT_EQ(edit->width(), QFontMetrics(edit->font()).horizontalAdvance("Chapter") + 6);
  for (int k = 0; k < 7; ++k) pressKey(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->width(), 6);
  pressKey(edit, Qt::Key_Return);
  EXPECT_EQ(edit->Text(), "");
  EXPECT_EQ(states(host, 0), 1);
  delete edit;
  EXPECT_EQ(states(host, 0), 2);
}

TEST(AntTextEdit, OtherKindsBreakLinesAndSetTextIsNoChange) {
  EditHost host;
  CZelAntTextEdit edit(nullptr);
  ASSERT_EQ(edit.Create(1, RECT{10, 10, 200, 80}, &host), 1);
  edit.SetText("first");
  EXPECT_FALSE(edit.Changed());
  edit.ShowAndFocus();
  typeText(&edit, "x");
  pressKey(&edit, Qt::Key_Return);
  typeText(&edit, "y");
  EXPECT_NE(edit.Text().find('\n'), std::string::npos);
  EXPECT_EQ(states(host, 0), 0);
  EXPECT_EQ(edit.width(), 190);
}

}  // namespace ant_text_edit_test
