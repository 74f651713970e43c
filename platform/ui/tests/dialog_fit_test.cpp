// The fit check of shown dialogs: each kind of fault is found and named,
// and a dialog made from a template at a larger font has none.
#include <gtest/gtest.h>
#include <plat/ui/column_titles.h>
#include <plat/ui/dialog.h>
#include <plat/ui/form_window.h>
#include <plat/ui/group_frame.h>
#include <plat/ui/screen.h>
#include <plat/ui/testing.h>
#include <testkit/own_process.h>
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
using plat::ui::keepTitleWhole;
using plat::ui::titleBarWidth;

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
      {"widened for its title, controls kept left",
       [](QWidget& d) {
         d.setWindowTitle("Printing the pages of a rather long file name");
         (new QPushButton("Cancel", &d))->setGeometry(10, 10, 80, 30);
         d.resize(titleBarWidth(d.windowTitle().toStdString()), 60);
       },
       "an empty strip of"},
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
// The room a window keeps to on its screen: a few pixels of border and a
// title bar's room before the window manager frames it, and a title bar's
// room still under a frame without one (the offscreen platform's border).
TEST(ScreenRoom, LeavesATitleBarsRoomUntilTheWindowHasAFrameWithOne) {
  if (!testkit::inOwnProcessOnScreen(1280, 1024)) return;
  testkit::qtApp();
  QWidget w;
  w.resize(300, 200);
  EXPECT_EQ(plat::ui::screenRoom(w), QSize(1280 - 8, 1024 - plat::ui::kTitleBarRoom));
  w.show();
  QApplication::processEvents();
  const QSize frame = w.frameGeometry().size() - w.size();
  ASSERT_GT(frame.height(), 0);
  ASSERT_LT(frame.height(), plat::ui::kTitleBarRoom);
  EXPECT_EQ(plat::ui::screenRoom(w), QSize(1280 - frame.width(), 1024 - plat::ui::kTitleBarRoom));
}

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

// A dialog widened for a long title keeps its controls centred across the
// width, however often its title grows, places the program gives later
// among them, and a window of pixels shows its client in the middle.
TEST(DialogFit, WidenedForItsTitleKeepsControlsCentred) {
  testkit::qtApp();
  // The margins of the controls' extent on the left and the right.
  const auto margins = [](const QWidget& w) {
    int left = w.width(), right = 0;
    for (QWidget* c : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (c->isWindow() || qobject_cast<QMenuBar*>(c)) continue;
      left = std::min(left, c->x());
      right = std::max(right, c->geometry().right() + 1);
    }
    return std::pair{left, w.width() - right};
  };
  const char* title = "Printing the pages of a rather long file name";
  // Below a menu bar.
  const DialogTemplate t{{title, 80, 50},
                         {{Ctl::LText, IDC_STATIC, "Page 1 of 3", {7, 16, 66, 8}},
                          {Ctl::PushButton, IDCANCEL, "Cancel", {20, 30, 40, 14}}}};
  for (const bool titledFirst : {false, true}) {
    Dialog d(t);
    auto* bar = new QMenuBar(&d);
    bar->addMenu("&File");
    // A program may widen its dialog for a title before it first shows.
    if (titledFirst) keepTitleWhole(d);
    d.Create();
    ASSERT_GE(d.width(), titleBarWidth(title)) << titledFirst;
    auto [left, right] = margins(d);
    EXPECT_LE(std::abs(left - right), 1) << titledFirst << ": " << left << " and " << right;
    EXPECT_EQ(bar->width(), d.width()) << titledFirst;
    EXPECT_EQ(fitFaultLines(dialogFitFaults(d)), "") << titledFirst;
    // The same title again moves nothing; a longer one keeps the middle.
    const QPoint cancel = d.GetDlgItem(IDCANCEL)->pos();
    keepTitleWhole(d);
    EXPECT_EQ(d.GetDlgItem(IDCANCEL)->pos(), cancel) << titledFirst;
    d.setWindowTitle(QString(title) + " and its copies, printed twice");
    keepTitleWhole(d);
    std::tie(left, right) = margins(d);
    EXPECT_LE(std::abs(left - right), 1) << titledFirst << ": " << left << " and " << right;
    // The program's own pixels are the form's as laid out: its button's
    // rectangle puts it back where it is.
    const QPoint centred = d.GetDlgItem(IDCANCEL)->pos();
    const QRect laidOut = d.MapDialogRect({20, 30, 40, 14});
    d.placeItem(IDCANCEL, laidOut);
    EXPECT_EQ(d.GetDlgItem(IDCANCEL)->pos(), centred) << titledFirst;
    EXPECT_GT(centred.x(), laidOut.x()) << titledFirst;
    d.close();
  }
  // Without a template size: the program places its controls in pixels and
  // sizes the form to them.
  {
    Dialog d(DialogTemplate{{title, 0, 0},
                            {{Ctl::LText, 101, "Page 1 of 3", {}}, {Ctl::PushButton, IDCANCEL, "Cancel", {}}}});
    d.placeItem(101, QRect(10, 10, 100, 20));
    d.placeItem(IDCANCEL, QRect(30, 40, 60, 24));
    d.setFixedSize(120, 74);
    d.Create();
    ASSERT_GE(d.width(), titleBarWidth(title));
    auto [left, right] = margins(d);
    EXPECT_LE(std::abs(left - right), 1) << "without a size: " << left << " and " << right;
    EXPECT_EQ(fitFaultLines(dialogFitFaults(d)), "");
    // Sized again by the program, before it shows or while it is shown:
    // its pixels are the form's again, centred across nothing older.
    QPoint placed(30, 40);
    for (const bool shown : {false, true}) {
      const int wider = d.width() + 100;
      d.setFixedSize(wider, 74);
      if (!shown) d.show();
      QApplication::processEvents();
      SCOPED_TRACE(shown);
      ASSERT_EQ(d.width(), wider);
      EXPECT_EQ(d.GetDlgItem(IDCANCEL)->pos(), placed);
      placed = QPoint(wider - 90, 40);
      d.placeItem(IDCANCEL, QRect(placed, QSize(60, 24)));
      EXPECT_EQ(d.GetDlgItem(IDCANCEL)->pos(), placed);
    }
    d.close();
  }
  plat::ui::FormWindow w;
  w.setWindowTitle(title);
  w.setClientSize(120, 40);
  keepTitleWhole(w);
  w.show();
  ASSERT_GE(w.width(), titleBarWidth(title));
  EXPECT_LE(std::abs(w.client()->x() - (w.width() - w.client()->geometry().right() - 1)), 1) << w.client()->x();
  w.close();
}

}  // namespace
