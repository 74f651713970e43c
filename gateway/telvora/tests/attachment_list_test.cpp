// The attachment drop-down list and its edit dialog.
#include <gtest/gtest.h>

#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <telvora/AttachmentList.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <testkit/qt_app.h>

namespace {

std::vector<std::string> rows(const QListWidget& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.count(); ++i) out.push_back(l.item(i)->text().toStdString());
  return out;
}

TEST(AttachmentCombo, TwoPressesUnder300MsViewTheSelectedItem) {
  testkit::qtApp();
  telvora::CAttachmentCombo combo;
  std::vector<std::string> viewed;
  combo.view = [&](const std::string& p) { viewed.push_back(p); };
  combo.OnLeftPress(1000000);
  combo.OnLeftPress(1000200);  // nothing selected yet
  combo.addItem("/d/a.doc");
  combo.addItem("/d/b.txt");
  combo.setCurrentIndex(1);
  combo.OnLeftPress(2000000);
  combo.OnLeftPress(2000500);  // 0.5 s apart
  EXPECT_TRUE(viewed.empty());
  combo.OnLeftPress(2000700);  // 0.2 s
  EXPECT_EQ(viewed, std::vector<std::string>{"/d/b.txt"});
}

struct QtFirst {
  QtFirst() { testkit::qtApp(); }
};

struct ListFixture : QtFirst {
  QComboBox combo;
  ListFixture() {
    for (const char* n : {"/d/one.doc", "/d/two.txt", "/d/three"}) combo.addItem(n);
  }
};

TEST(EditAttachmentList, DeleteMovesTheSelectionAndOkWritesBack) {
  ListFixture f;
  telvora::CEditAttachmentListDlg dlg(f.combo);
  dlg.Create();
  QListWidget& list = *dlg.List();
  EXPECT_EQ(list.currentRow(), 0);
  list.setCurrentRow(2);
  dlg.OnDelete();  // the last: the new last is selected
  EXPECT_EQ(list.currentRow(), 1);
  list.setCurrentRow(0);
  dlg.OnDelete();  // the first: the new first is selected
  EXPECT_EQ(list.currentRow(), 0);
  EXPECT_EQ(rows(list), std::vector<std::string>{"/d/two.txt"});
  EXPECT_EQ(f.combo.count(), 3);  // nothing changes before OK
  QTest::mouseClick(dlg.GetDlgItem<QPushButton>(plat::ui::IDOK), Qt::LeftButton);
  ASSERT_EQ(f.combo.count(), 1);
  EXPECT_EQ(f.combo.itemText(0), "/d/two.txt");
  EXPECT_EQ(f.combo.currentIndex(), 0);
}

TEST(EditAttachmentList, UpDownAddAndView) {
  ListFixture f;
  telvora::CEditAttachmentListDlg dlg(f.combo);
  std::vector<std::string> viewed;
  dlg.view = [&](const std::string& p) { viewed.push_back(p); };
  dlg.Create();
  QListWidget& list = *dlg.List();
  dlg.OnUp();  // at the top: nothing
  dlg.OnDown();
  EXPECT_EQ(rows(list), (std::vector<std::string>{"/d/two.txt", "/d/one.doc", "/d/three"}));
  EXPECT_EQ(list.currentRow(), 1);
  list.setCurrentRow(2);
  dlg.OnDown();  // at the bottom: nothing
  EXPECT_EQ(list.currentRow(), 2);

  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, telvora::kNotAFileName);
  dlg.OnView();  // "/d/three" has no "."
  EXPECT_TRUE(viewed.empty());
  script.openFiles({"/e/x.pdf", "/e/y.rtf"});
  dlg.OnAdd();
  EXPECT_EQ(list.count(), 5);
  EXPECT_EQ(list.currentRow(), 4);
  dlg.OnView();
  EXPECT_EQ(viewed, std::vector<std::string>{"/e/y.rtf"});
  EXPECT_EQ(script.unanswered(), 0u);
  // Cancel leaves the drop-down list as it was.
  QTest::mouseClick(dlg.GetDlgItem<QPushButton>(plat::ui::IDCANCEL), Qt::LeftButton);
  EXPECT_EQ(f.combo.count(), 3);
}

}  // namespace
