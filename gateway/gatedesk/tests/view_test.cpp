// The gateway list view over an opened database: rows, sorting, add,
// edit, delete, the context menu and the printout.
#include <gatedesk/AutoDialListDlg.h>
#include <gatedesk/GWInfoSheet.h>
#include <gatedesk/GatewayListPrint.h>
#include <plat/gfx/dc.h>
#include <plat/gfx/surface.h>
#include <plat/spool_dc.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/surface_view.h>
#include <testkit/printed.h>

#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

#include "file_printer.h"
#include "manager_fixture.h"
#include "small_screen.h"

namespace gatedesktest {
namespace {

namespace cmd = gatedesk::cmd;
using gatedesk::GatewayInfo;
using gatedesk::GWInfoSheet;

GatewayInfo gw(uint32_t id, const std::string& name, const std::string& country, const std::string& area,
               int32_t usage = 0, int32_t flags = 0) {
  GatewayInfo g;
  g.id = id;
  g.name = name;
  g.relayPassword = "pw" + name;
  g.smtpHostDomain = name + ".example";
  g.countryCode = country;
  g.areaCode = area;
  g.localNumber = "100" + std::to_string(id);
  g.usageCounter = usage;
  g.flags = flags;
  return g;
}

std::vector<std::string> column(CCJListCtrl& list, int c) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, c));
  return out;
}

class ViewTest : public ManagerTest {
 protected:
  void clickHeader(int section) {
    QHeaderView* header = list().header();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  QPoint rowPoint(int row) { return list().GetItemRect(row).center(); }
};

TEST_F(ViewTest, OpeningFillsTheRowsAndHeadersSort) {
  openDatabaseWith("sort.gwd", {gw(1, "delta", "49", "89"), gw(2, "Alpha", "1", "212"), gw(3, "charlie", "33", "1"),
                                gw(4, "Bravo", "7", "495")});
  ASSERT_EQ(list().GetColumnCount(), 6);
  EXPECT_EQ(list().GetColumnWidth(2), 189);
  EXPECT_EQ(column(list(), 0), (std::vector<std::string>{"delta", "Alpha", "charlie", "Bravo"}));
  EXPECT_EQ(column(list(), 1), std::vector<std::string>(4, "********"));
  EXPECT_EQ(list().GetSelectedRows(), std::vector<int>{0});

  clickHeader(3);
  EXPECT_EQ(column(list(), 3), (std::vector<std::string>{"1", "7", "33", "49"}));
  clickHeader(3);
  EXPECT_EQ(column(list(), 3), (std::vector<std::string>{"49", "33", "7", "1"}));
  clickHeader(0);
  EXPECT_EQ(column(list(), 0), (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta"}));
  clickHeader(3);  // ascending again after another column
  EXPECT_EQ(column(list(), 3), (std::vector<std::string>{"1", "7", "33", "49"}));

  // Deleting non-adjacent rows removes exactly those records; sorting
  // afterwards looks at the rows that remain.
  list().ClearSelection();
  for (int row : {0, 2}) list().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  list().setFocus();
  QTest::keyClick(&list(), Qt::Key_Delete);
  EXPECT_EQ(column(list(), 0), (std::vector<std::string>{"Bravo", "delta"}));
  std::vector<std::string> names;
  for (const GatewayInfo& r : doc().Database().records.records()) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"delta", "Bravo"}));
  EXPECT_TRUE(doc().Unsaved());
  clickHeader(2);
  EXPECT_EQ(column(list(), 0), (std::vector<std::string>{"Bravo", "delta"}));
  clickHeader(2);
  EXPECT_EQ(column(list(), 0), (std::vector<std::string>{"delta", "Bravo"}));
}

// Deleting many selected rows: each row's record goes (a name the list
// holds twice, in other letter case, takes one record a row), the rows
// that stay keep their order, the row after the selection mark is chosen,
// and the selection and the focus are let go once rather than moved by
// every removal (which lays the whole list out each time).
TEST_F(ViewTest, DeletingManyRowsLetsTheSelectionAndFocusGoOnce) {
  std::vector<GatewayInfo> records;
  for (uint32_t i = 0; i < 40; ++i) records.push_back(gw(i + 1, "gw" + std::to_string(i), "49", "89"));
  records[30].name = "GW3";  // the same name as row 3, case aside
  openDatabaseWith("many.gwd", records);
  std::vector<int> chosen = {1, 3, 4, 5, 9, 20, 21, 22, 23, 34, 35, 36, 37, 38, 39};
  list().ClearSelection();
  for (int row : chosen) list().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  list().SetSelectionMark(21);
  list().SetItemState(39, LVIS_FOCUSED, LVIS_FOCUSED);  // as Shift+End leaves it
  int selectionChanges = 0, focusChanges = 0;
  QObject::connect(list().selectionModel(), &QItemSelectionModel::selectionChanged, [&] { ++selectionChanges; });
  QObject::connect(list().selectionModel(), &QItemSelectionModel::currentChanged, [&] { ++focusChanges; });
  command(cmd::kDeleteGateway);
  EXPECT_LE(selectionChanges, 3);
  EXPECT_LE(focusChanges, 2);

  std::vector<std::string> rowsLeft, recordsLeft;
  for (int i = 0; i < 40; ++i)
    if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) rowsLeft.push_back(records[i].name);
  // Row 3 ("gw3") takes the first record of that name, the record "GW3"
  // of row 30 stays while its row stays.
  EXPECT_EQ(column(list(), 0), rowsLeft);
  for (const GatewayInfo& r : doc().Database().records.records()) recordsLeft.push_back(r.name);
  EXPECT_EQ(recordsLeft, rowsLeft);
  EXPECT_EQ(list().GetSelectedRows(), std::vector<int>{static_cast<int>(
                                          std::find(rowsLeft.begin(), rowsLeft.end(), "gw24") - rowsLeft.begin())});
  EXPECT_TRUE(doc().Unsaved());
}

TEST_F(ViewTest, AddResetsTheCountersOfGatewaysForTheSameNumber) {
  openDatabaseWith("add.gwd", {gw(3, "one", "49", "89", 5), gw(8, "two", "49", "30", 4), gw(9, "three", "49", "89", 2)});
  Modals m;
  m.on<GWInfoSheet>([](GWInfoSheet& s) {
    auto set = [&](int id, const char* text) { s.general->GetDlgItem<QLineEdit>(id)->setText(text); };
    set(gatedesk::IDC_GW_NAME, "four");
    set(gatedesk::IDC_GW_RELAY_PWD, "pw");
    set(gatedesk::IDC_GW_DOMAIN, "four.example");
    set(gatedesk::IDC_GW_COUNTRY, "49");
    set(gatedesk::IDC_GW_AREA, "89");
    set(gatedesk::IDC_GW_LOCAL, "555");
    QTest::mouseClick(s.okButton(), Qt::LeftButton);
  });
  keys(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(m.pending(), 0u);
  const std::vector<GatewayInfo>& r = doc().Database().records.records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].usageCounter, 0);
  EXPECT_EQ(r[1].usageCounter, 4);
  EXPECT_EQ(r[2].usageCounter, 0);
  EXPECT_EQ(r[3].id, 10u);
  EXPECT_EQ(r[3].flags, 0);
  EXPECT_EQ(list().GetSelectedRows(), std::vector<int>{3});
  EXPECT_EQ(list().GetItemText(3, 5), "555");
}

TEST_F(ViewTest, EditKeepsOnlyTheSupportAllCallsFlag) {
  openDatabaseWith("edit.gwd", {gw(1, "first", "49", "89", 0, 0x111), gw(2, "second", "33", "1", 0, 0x011)});
  Modals m;
  m.on<GWInfoSheet>([](GWInfoSheet& s) {
    EXPECT_EQ(s.windowTitle().toStdString(), "Edit Gateway Information");
    EXPECT_EQ(s.general->GetDlgItem<QLineEdit>(gatedesk::IDC_GW_NAME)->text().toStdString(), "first");
    s.general->GetDlgItem<QLineEdit>(gatedesk::IDC_GW_LOCAL)->setText("777");
    QTest::mouseClick(s.okButton(), Qt::LeftButton);
  });
  QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
  EXPECT_EQ(m.pending(), 0u);
  EXPECT_EQ(doc().Database().records.records()[0].flags, 0x100);
  EXPECT_EQ(doc().Database().records.records()[0].localNumber, "777");
  EXPECT_EQ(list().GetItemText(0, 5), "777");

  list().SelectOnly(1);
  Modals second;
  second.on<GWInfoSheet>([](GWInfoSheet& s) { QTest::mouseClick(s.okButton(), Qt::LeftButton); });
  command(cmd::kEditGateway);
  EXPECT_EQ(doc().Database().records.records()[1].flags, 0);
  EXPECT_TRUE(doc().Unsaved());
}

TEST_F(ViewTest, TheContextMenuNeedsAnOpenDatabase) {
  bool popup = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&popup] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      popup = true;
      menu->close();
    }
  });
  watch.start(5);
  view().OnContextMenu(-1, QPoint(10, 10));
  EXPECT_FALSE(popup);
  openDatabaseWith("menu.gwd", {gw(1, "one", "1", "2")});
  view().OnContextMenu(-1, QPoint(10, 10));
  EXPECT_TRUE(popup);
}

TEST(GatewayListLayout, RowsOfAPageThenTheTotalAndTheFooter) {
  std::vector<GatewayInfo> records;
  for (uint32_t i = 1; i <= 30; ++i) records.push_back(gw(i, "gw" + std::to_string(i), "49", "89"));
  EXPECT_EQ(gatedesk::GatewayListPageCount(29), 1);
  EXPECT_EQ(gatedesk::GatewayListPageCount(30), 2);
  const int lh = 300;
  const gatedesk::PrintedPage first = gatedesk::LayoutGatewayListPage(records, "C:\\gw\\x.gwd", 1, 2, lh);
  ASSERT_EQ(first.texts.size(), 3u + 30u + 1u);
  EXPECT_EQ(first.texts[0].text, "Telvora Gateway List");
  EXPECT_EQ(first.texts[0].x, 200);
  EXPECT_EQ(first.texts[0].y, -600);
  EXPECT_EQ(first.texts[1].y, -1120);
  EXPECT_EQ(first.texts[2].text, "GW Name      Relay Pwd  Domain Name               Code     Code");
  EXPECT_EQ(first.texts[3].y, -1840 - lh);
  EXPECT_EQ(first.texts[3].x, 720);
  EXPECT_EQ(first.texts[3].text, "gw1          ********   gw1.example              49        89        ");
  EXPECT_EQ(first.texts[32].y, -1840 - 30 * lh);
  EXPECT_EQ(first.texts.back().text, "Database: C:\\gw\\x.gwd");
  EXPECT_EQ(first.texts.back().y, -14400);
  const gatedesk::PrintedPage second = gatedesk::LayoutGatewayListPage(records, "C:\\gw\\x.gwd", 2, 2, lh);
  ASSERT_EQ(second.texts.size(), 3u + 1u + 1u);
  EXPECT_EQ(second.texts[3].text, "Total number of gateway record: 30");
  EXPECT_EQ(second.texts[3].y, -1840 - 5 * lh);
  ASSERT_EQ(second.lines.size(), 2u);
  EXPECT_EQ(second.lines[1].y1, -14300);
}

TEST(GatewayListLayout, TheBodyFontHasFixedPitchSoColumnsAlign) {
  plat::gfx::Surface s = plat::gfx::Surface::create(400, 100, plat::gfx::PixelFormat::Bgr24);
  plat::gfx::DeviceContext g(s);
  plat::gfx::Font f;
  f.face = "Courier New";
  f.height = -39;  // 14 points at 200 dpi
  f.pitchAndFamily = 0x30;
  g.setFont(f);
  EXPECT_FALSE(g.fontMetrics().family.empty());
  EXPECT_EQ(g.textExtent("iiiiiiiiii").width, g.textExtent("WWWWWWWWWW").width);
}

TEST_F(ViewTest, PrintsThirtyRecordsOnTwoPages) {
  std::vector<GatewayInfo> records;
  for (uint32_t i = 1; i <= 30; ++i) records.push_back(gw(i, "gw" + std::to_string(i), "49", "89"));
  openDatabaseWith("print.gwd", records);
  const std::string pdf = root_.at("list.pdf");
  ASSERT_TRUE(addTestPrinter("List Printer", pdf));
  plat::ui::PrintChoice choice;
  choice.printer = "List Printer";
  ASSERT_EQ(plat::spool::documentProperties(choice.printer, choice.settings), 0u);
  script_.print(choice);
  keys(Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(script_.unanswered(), 0u);
  ASSERT_EQ(testkit::pdfPageCount(pdf), 2);
  // The title starts at (200, 600) twips, the footer line lies at 14300
  // twips (at 100 dpi: 14 and 42 pixels, 993 pixels).
  const std::vector<testkit::PrintedPage> pages = testkit::renderPdf(pdf, 100);
  ASSERT_EQ(pages.size(), 2u);
  const testkit::PrintedPage::Box box = pages[0].darkBox();
  EXPECT_NEAR(box.left, 14, 3);
  EXPECT_NEAR(box.top, 44, 5);
  // The preview shows the same pages.
  Modals m;
  int count = 0;
  bool lastPageEndsNext = false;
  m.on<gatedesk::CGatewayListPreview>([&](gatedesk::CGatewayListPreview& d) {
    count = d.PageCount();
    clickItem(&d, gatedesk::IDC_PREVIEW_NEXT);
    lastPageEndsNext = d.PageShown() == 1 && !d.IsDlgItemEnabled(gatedesk::IDC_PREVIEW_NEXT);
    clickItem(&d, plat::ui::IDCANCEL);
  });
  command(cmd::kPrintPreview);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(lastPageEndsNext);
  bool footerLine = false;
  for (int y = 990; y <= 996; ++y) footerLine = footerLine || (pages[1].dark(400, y) && pages[1].dark(700, y));
  EXPECT_TRUE(footerLine);
}

// The preview and the auto-dial list at a larger font on a small screen:
// each keeps to the screen, the page's view in the page's shape, the list
// giving up the width.
TEST_F(OnASmallScreen, ThePreviewAndTheAutoDialListKeepToTheScreen) {
  if (!here) return;
  std::vector<plat::gfx::Surface> pages;
  pages.push_back(plat::gfx::Surface::create(612, 792, plat::gfx::PixelFormat::Grey8));
  gatedesk::CGatewayListPreview preview(std::move(pages));
  preview.Create();
  expectOnTheScreen(preview, "preview");
  const auto* view = preview.findChild<plat::ui::SurfaceView*>();
  ASSERT_TRUE(view);
  EXPECT_NEAR(view->width() * 792.0 / view->height(), 612, 612 * 0.15);
  EXPECT_TRUE(preview.rect().contains(view->geometry()));
  // The one page, with no Prev or Next to fit it again, whole in the view.
  EXPECT_LE(612 * view->zoom(), view->width() + 0.5);
  EXPECT_LE(792 * view->zoom(), view->height() + 0.5);

  gatedesk::GatewayAutoDialList list;
  gatedesk::CAutoDialListDlg window(list);
  window.Create();
  expectOnTheScreen(window, "auto-dial list");
  const auto* rows = window.findChild<CCJListCtrl*>();
  ASSERT_TRUE(rows);
  EXPECT_TRUE(window.rect().contains(rows->geometry()));
  window.hide();
}

}  // namespace
}  // namespace gatedesktest
