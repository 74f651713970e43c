// The pages and the message dialog as widgets: the status page keeps the
// user's entry while the data stays the same, the config page rebuilds its
// tree only on change, the tray page scrolls five rows over its records
// and keeps the typing, the message dialog sizes itself and hides.
#include <sentinel/message_dlg.h>
#include <sentinel/tab_pages.h>

#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

using sentinel::CConfigTabPage;
using sentinel::CMonitorMessageDlg;
using sentinel::CStatusTabPage;
using sentinel::CTrayTabPage;
using sentinel::StatusEntry;
using sentinel::TrayRecord;

StatusEntry entry(const std::string& text) { return {"", "", text, "LCD " + text, "comment"}; }

TEST(StatusPage, KeepsTheEntryWhileTheListStaysTheSame) {
  testkit::qtApp();
  QWidget host;
  CStatusTabPage page(&host, {}, {});
  page.SetContents({}, {entry("A"), entry("B"), entry("C")});
  EXPECT_EQ(page.GetDlgItemText(CStatusTabPage::kStatusEdit), "A");
  EXPECT_FALSE(page.IsDlgItemEnabled(CStatusTabPage::kLeft));
  page.GetDlgItem<QPushButton>(CStatusTabPage::kRight)->click();
  page.GetDlgItem<QPushButton>(CStatusTabPage::kRight)->click();
  EXPECT_EQ(page.GetDlgItemText(CStatusTabPage::kPanelEdit), "LCD C");
  EXPECT_FALSE(page.IsDlgItemEnabled(CStatusTabPage::kRight));
  EXPECT_TRUE(page.IsDlgItemEnabled(CStatusTabPage::kLeft));

  page.SetContents({}, {entry("A"), entry("B"), entry("C")});
  EXPECT_EQ(page.Index(), 2);
  // One changed display text starts at the first entry again.
  std::vector<StatusEntry> changed = {entry("A"), entry("B"), entry("C")};
  changed[1].displayText = "other";
  page.SetContents({}, changed);
  EXPECT_EQ(page.Index(), 0);

  page.SetContents({}, {entry("<b>only</b>")});
  EXPECT_EQ(page.GetDlgItemText(CStatusTabPage::kStatusEdit), "<b>only</b>");
  EXPECT_FALSE(page.IsDlgItemEnabled(CStatusTabPage::kLeft));
  EXPECT_FALSE(page.IsDlgItemEnabled(CStatusTabPage::kRight));
  page.SetContents({}, {});
  EXPECT_EQ(page.GetDlgItemText(CStatusTabPage::kStatusEdit), "");

  // Titles: an empty one keeps the last; texts stay plain.
  page.SetTitles("<i>Model</i>", "", "", "", "");
  page.SetTitles("", "", "", "", "");
  EXPECT_EQ(page.GetDlgItemText(CStatusTabPage::kModelGroup), "<i>Model</i>");
  page.SetContents({"", "<b>Name</b>"}, {});
  auto* name = page.GetDlgItem<QLabel>(CStatusTabPage::kModelName);
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

TEST(ConfigPage, RebuildsTheTreeOnlyOnChange) {
  testkit::qtApp();
  QWidget host;
  CConfigTabPage page(&host);
  auto* tree = page.GetDlgItem<QTreeWidget>(CConfigTabPage::kLines);
  page.SetContents({}, {"one", "two"});
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  tree->setCurrentItem(tree->topLevelItem(1));
  const int rebuilds = page.Rebuilds();
  page.SetContents({}, {"one", "two"});
  EXPECT_EQ(page.Rebuilds(), rebuilds);
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
  page.SetContents({}, {"one", "three"});
  EXPECT_EQ(page.Rebuilds(), rebuilds + 1);
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "three");
}

std::vector<TrayRecord> trays(int count) {
  std::vector<TrayRecord> out;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    out.push_back({"TRAY" + n, "Tray " + n, "Plain", 0, "A4", "Loaded"});
  }
  return out;
}

TEST(TrayPage, ScrollsFiveRowsAndKeepsTheTyping) {
  testkit::qtApp();
  QWidget host;
  CTrayTabPage page(&host);
  page.SetTrays(trays(3));
  EXPECT_TRUE(page.ScrollBar()->isHidden());
  EXPECT_TRUE(page.IsDlgItemVisible(CTrayTabPage::kName0 + 2));
  EXPECT_FALSE(page.IsDlgItemVisible(CTrayTabPage::kName0 + 3));
  EXPECT_FALSE(page.IsDlgItemVisible(CTrayTabPage::kType0 + 4));

  page.SetTrays(trays(7));
  QScrollBar* bar = page.ScrollBar();
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 2);
  auto* type1 = page.GetDlgItem<QLineEdit>(CTrayTabPage::kType0 + 1);
  EXPECT_EQ(type1->maxLength(), CTrayTabPage::kPaperTypeChars);
  page.SetDlgItemText(CTrayTabPage::kType0 + 1, "Glossy");  // record 1

  // Page down: +4, held at 2; rows show records 2 to 6.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar->value(), 2);
  EXPECT_EQ(page.GetDlgItemText(CTrayTabPage::kName0), "Tray 2");
  EXPECT_EQ(page.GetDlgItemText(CTrayTabPage::kName0 + 4), "Tray 6");
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(page.GetDlgItemText(CTrayTabPage::kType0), "Glossy");

  // The same trays again: typing kept, other fields taken.
  std::vector<TrayRecord> next = trays(7);
  next[1].paperRemain = "Empty";
  next[1].paperType = "Saved";
  page.SetTrays(next);
  EXPECT_EQ(page.GetDlgItemText(CTrayTabPage::kType0), "Glossy");
  EXPECT_EQ(page.GetDlgItemText(CTrayTabPage::kRemain0), "Empty");
  const std::vector<TrayRecord> got = page.GetTrays();
  EXPECT_EQ(got[1].paperType, "Glossy");
  EXPECT_EQ(got[1].edited, 1u);
  EXPECT_EQ(got[2].paperType, "Plain");

  // Another set of trays replaces the list and the typing.
  page.SetTrays(trays(6));
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(bar->maximum(), 1);
  EXPECT_EQ(page.GetTrays()[1].paperType, "Plain");
}

TEST(MessageDialog, SizesToItsLinesAndHidesModeless) {
  testkit::qtApp();
  QWidget parent;
  parent.setGeometry(100, 100, 600, 400);
  CMonitorMessageDlg dlg(&parent);
  dlg.SetTitle("Monitor");
  dlg.SetMessage("short");
  dlg.ShowModeless();
  ASSERT_TRUE(dlg.isVisible());
  const QSize least = dlg.size();
  EXPECT_EQ(dlg.GetDlgItem<QLabel>(CMonitorMessageDlg::kText)->textFormat(), Qt::PlainText);

  // More lines grow it in place.
  const QPoint at = dlg.pos();
  dlg.SetLines({"<b>first</b> " + std::string(80, 'x'), "second", "third", "fourth"});
  EXPECT_GT(dlg.width(), least.width());
  EXPECT_GT(dlg.height(), least.height());
  dlg.ShowModeless();
  EXPECT_EQ(dlg.pos(), at);
  EXPECT_EQ(dlg.GetDlgItemText(CMonitorMessageDlg::kText).substr(0, 12), "<b>first</b>");

  // Its button only hides it.
  dlg.GetDlgItem<QPushButton>(CMonitorMessageDlg::kClose)->click();
  EXPECT_FALSE(dlg.isVisible());
  dlg.SetLines({"again"});
  dlg.ShowModeless();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.size(), least);
}

}  // namespace
