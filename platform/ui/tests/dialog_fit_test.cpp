// The fit check of shown dialogs: each kind of fault is found and named,
// and a dialog made from a template at a larger font has none.
#include <gtest/gtest.h>
#include <plat/ui/column_titles.h>
#include <plat/ui/dialog.h>
#include <plat/ui/group_frame.h>
#include <plat/ui/testing.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QHeaderView>
#include <QTreeWidget>
#include <QWizardPage>

namespace {

using plat::ui::columnTitleWidth;
using plat::ui::Ctl;
using plat::ui::Dialog;
using plat::ui::dialogFitFaults;
using plat::ui::DialogTemplate;
using plat::ui::fitColumnTitles;
using plat::ui::frameThroughTitle;
using plat::ui::IDC_STATIC;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;

std::string fitFaultLines(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  return all;
}

TEST(DialogFit, FindsEachKindOfFault) {
  testkit::qtApp();
  struct Case {
    const char* fault;
    void (*build)(QWidget&);
    const char* expected;
  };
  const Case cases[] = {
      {"cut text", [](QWidget& d) { (new QPushButton("A rather long button text", &d))->setGeometry(10, 10, 40, 30); },
       "text needs"},
      {"outside", [](QWidget& d) { (new QPushButton("OK", &d))->setGeometry(260, 10, 80, 30); }, "lies outside"},
      {"overlap",
       [](QWidget& d) {
         (new QLabel("Name:", &d))->setGeometry(10, 10, 100, 20);
         (new QComboBox(&d))->setGeometry(60, 15, 100, 30);
       },
       "overlap"},
      {"box cut through",
       [](QWidget& d) {
         (new QGroupBox("Box", &d))->setGeometry(10, 10, 100, 100);
         (new QPushButton("Go", &d))->setGeometry(90, 20, 60, 30);
       },
       "overlap"},
      {"on a box's title",
       [](QWidget& d) {
         auto* box = new QGroupBox("Where the pages go", &d);
         box->setGeometry(10, 10, 200, 100);
         frameThroughTitle(box);
         (new QCheckBox("Fine", &d))->setGeometry(20, 14, 80, 16);
       },
       "lies on the title or frame"},
      {"on a box's frame",
       [](QWidget& d) {
         auto* box = new QGroupBox("Box", &d);
         box->setGeometry(10, 10, 200, 100);
         frameThroughTitle(box);
         (new QLabel("Low", &d))->setGeometry(20, 90, 40, 20);
       },
       "lies on the title or frame"},
      {"cut column title",
       [](QWidget& d) {
         auto* list = new QTreeWidget(&d);
         list->setHeaderLabels({"Pages sent", "Recipient"});
         list->header()->setMinimumSectionSize(10);
         list->setColumnWidth(0, 20);
         list->setGeometry(10, 10, 200, 100);
       },
       "column \"Pages sent\""},
      {"styled column title",
       [](QWidget& d) {
         auto* list = new QTreeWidget(&d);
         list->setHeaderLabels({"Pages sent", "Recipient"});
         list->header()->setStyleSheet("QHeaderView::section { padding: 2px 12px; }");
         list->setColumnWidth(0, columnTitleWidth(*list->header(), "Pages sent"));
         list->setGeometry(10, 10, 200, 100);
       },
       "column \"Pages sent\""},
      {"untitled column titles",
       [](QWidget& d) {
         auto* list = new QTreeWidget(&d);
         list->setHeaderLabels({""});
         list->setGeometry(10, 10, 200, 100);
       },
       "no title"},
      {"text touching",
       [](QWidget& d) {
         auto* label = new QLabel("Flow control", &d);
         label->setGeometry(10, 10, label->sizeHint().width(), 20);
         (new QComboBox(&d))->setGeometry(10 + label->sizeHint().width(), 10, 80, 20);
       },
       "touching QComboBox"},
      {"check box touching a label",
       [](QWidget& d) {
         auto* check = new QCheckBox("Show", &d);
         const int width = check->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                           check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) +
                           check->fontMetrics().horizontalAdvance("Show");
         check->setGeometry(10, 10, width, 20);
         (new QLabel("when", &d))->setGeometry(10 + width, 10, 60, 20);
       },
       "touching QLabel"},
      {"hidden menu",
       [](QWidget& d) {
         auto* bar = new QMenuBar(&d);
         bar->addMenu("&File");
         bar->addMenu("&Edit");
         bar->setGeometry(0, 0, 200, 4);
       },
       "menu \"File\" is hidden"},
      {"button on the edge", [](QWidget& d) { (new QPushButton("OK", &d))->setGeometry(220, 170, 80, 30); },
       "touches the edge"},
      {"inside a page of its own",
       [](QWidget& d) {
         auto* page = new QWizardPage(&d);
         page->setGeometry(0, 0, 300, 200);
         (new QLabel("A long line of text", page))->setGeometry(10, 10, 30, 20);
       },
       "text needs"},
      {"literal mnemonic", [](QWidget& d) { (new QLabel("&Name:", &d))->setGeometry(10, 10, 150, 30); }, "mnemonic"},
      {"too large", [](QWidget& d) { d.resize(1100, 300); }, "more than 1024x768"},
      {"title cut in its bar",
       [](QWidget& d) {
         d.setWindowTitle("Go to Page");
         d.resize(60, 80);
       },
       "the title \"Go to Page\" needs"},
  };
  for (const Case& c : cases) {
    QWidget dialog;
    dialog.resize(300, 200);
    c.build(dialog);
    dialog.show();
    const std::string faults = fitFaultLines(dialogFitFaults(dialog));
    EXPECT_NE(faults.find(c.expected), std::string::npos) << c.fault << ": " << faults;
  }
  // Controls inside a group box, a label with its buddy, a handle: no fault.
  QWidget dialog;
  dialog.resize(300, 200);
  (new QGroupBox("Box", &dialog))->setGeometry(10, 10, 200, 100);
  auto* label = new QLabel("&Name:", &dialog);
  label->setGeometry(20, 40, 60, 25);
  auto* combo = new QComboBox(&dialog);
  combo->setGeometry(90, 40, 100, 30);
  label->setBuddy(combo);
  // A short text in a wide label, blanks before a value: room enough.
  (new QLabel("Size :", &dialog))->setGeometry(20, 75, 40, 20);
  (new QLabel("   474", &dialog))->setGeometry(60, 75, 50, 20);
  (new QComboBox(&dialog))->setGeometry(110, 75, 80, 20);
  // A bare drag handle that paints nothing, over the edge of a list.
  (new QListWidget(&dialog))->setGeometry(20, 120, 100, 60);
  (new QWidget(&dialog))->setGeometry(110, 120, 20, 60);
  // An option button standing for the title of a box without one.
  auto* untitled = new QGroupBox(&dialog);
  untitled->setGeometry(220, 10, 70, 60);
  frameThroughTitle(untitled);
  (new QRadioButton("On", &dialog))->setGeometry(226, 10, 50, 16);
  dialog.show();
  EXPECT_EQ(fitFaultLines(dialogFitFaults(dialog)), "");
}

// A template drawn at a fixed size follows the desktop's font in that
// measure; a list's column narrower than its title grows to it.
TEST(DialogFit, FixedSizesFollowTheDesktopFont) {
  testkit::qtApp();
  const QFont desktop = QApplication::font();
  QFont larger = desktop;
  larger.setPointSizeF(desktop.pointSizeF() * 1.25);
  QApplication::setFont(larger);
  for (const int points : {8, 9}) {
    Dialog d(DialogTemplate{{"Probe", 60, 20, points}, {{Ctl::LText, IDC_STATIC, "Name", {4, 4, 40, 8}}}});
    EXPECT_DOUBLE_EQ(d.font().pointSizeF(), larger.pointSizeF() * points / 8) << points;
  }
  QTreeWidget list;
  list.setHeaderLabels({"Pages sent", "Recipient"});
  list.header()->setMinimumSectionSize(10);
  list.setColumnWidth(0, 20);
  fitColumnTitles(*list.header());
  EXPECT_EQ(list.columnWidth(0), columnTitleWidth(*list.header(), "Pages sent"));
  list.setColumnWidth(0, 400);
  fitColumnTitles(*list.header());
  EXPECT_EQ(list.columnWidth(0), 400);
  QApplication::setFont(desktop);
}

TEST(DialogFit, TemplateDialogFitsAtALargerFont) {
  testkit::qtApp();
  const QFont desktop = QApplication::font();
  QFont larger = desktop;
  larger.setPointSizeF(desktop.pointSizeF() * 1.5);
  QApplication::setFont(larger);
  const DialogTemplate t{{"Probe", 120, 60},
                         {{Ctl::GroupBox, IDC_STATIC, "Where the pages go", {4, 4, 112, 30}},
                          {Ctl::LText, IDC_STATIC, "&Folder:", {10, 16, 30, 8}},
                          {Ctl::EditText, 101, "", {42, 14, 68, 12}},
                          {Ctl::DefPushButton, IDOK, "OK", {10, 40, 40, 14}},
                          {Ctl::PushButton, IDCANCEL, "Cancel", {60, 40, 40, 14}}}};
  Dialog d(t);
  d.Create();
  EXPECT_EQ(fitFaultLines(dialogFitFaults(d)), "");
  d.close();
  QApplication::setFont(desktop);
}

}  // namespace
