// The list form, driven by real clicks and keys: rows and the tiles'
// selection in step, the column clicks, the in-place rename with its
// refusals and undo record, the preview and the column widths.
#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <plat/ui/script_frame.h>
#include <testkit/qt_app.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>

#include "view_fixture.h"

namespace pdtest {
namespace {

using paperdesk::DocumentNo;
namespace ui = plat::ui;

class ListFormTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // Sizes grow with the page width: Small < Middle < Large.
    large_ = makeDocument(kDesk, "Large", 1, 40, 40, 0, {0, 1600, 280, 200, 80, 112});
    small_ = makeDocument(kDesk, "Small", 3, 200, 40, 0, {0, 80, 280, 200, 80, 112});
    middle_ = makeDocument(kDesk, "Middle", 2, 360, 40, 0, {0, 400, 280, 200, 80, 112});
    open(kDesk);
    area().SetViewMode(1);
    QApplication::processEvents();
  }
  void click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(list().viewport(), Qt::LeftButton, mods, rowCentre(row));
    QApplication::processEvents();
  }
  void clickHeader(int column) {
    QHeaderView* h = list().header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    QApplication::processEvents();
  }
  QLineEdit* editor() { return list().findChild<QLineEdit*>("RenameEdit"); }
  // A click on the name of a row already selected opens the rename once
  // the double-click time has passed.
  void startRename(int row) {
    click(row);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    click(row);
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor() != nullptr; }, 10000));
  }
  // Types a name into the open rename editor and presses Enter.
  void typeName(const std::string& name) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor() != nullptr && editor()->isVisible(); }, 10000));
    QLineEdit* edit = editor();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(name));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
  }
  DocumentNo large_ = 0, small_ = 0, middle_ = 0;
};

TEST_F(ListFormTest, ClicksSelectTheTilesInStep) {
  ASSERT_EQ(rowNames(), (std::vector<std::string>{"Large", "Middle", "Small"}));  // by name at the open
  click(0);
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{large_});
  EXPECT_EQ(tile(large_)->GetSelectedNumber(false), 1u);
  click(2, Qt::ControlModifier);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 2u);
  EXPECT_EQ(tile(small_)->GetSelectedNumber(false), 2u);
  EXPECT_EQ(app().GetCurrentDocumentNo(), small_);
  click(1);  // a plain click keeps only the row clicked
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{middle_});
  EXPECT_EQ(tile(large_)->GetSelectedNumber(false), 0u);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 1u);
  EXPECT_EQ(area().GetFirstSelectedDocumentNo(), middle_);
  // Back in the thumbnail form the tiles carry the selection.
  area().SetViewMode(0);
  EXPECT_TRUE(tile(middle_)->GetSelectStatus(false));
  EXPECT_FALSE(tile(small_)->GetSelectStatus(false));
}

// The opening's rows go in already sorted: by name, each with its stored
// selection, in the thumbnail form and in the list form.
TEST_F(ViewTest, AnOpeningsRowsAreSortedWithTheirSelection) {
  const DocumentNo e = makeDocument(kDesk, "Echo", 1, 40, 40, 0, {0, 80, 280, 200, 80, 112});
  const DocumentNo b = makeDocument(kDesk, "Bravo", 1, 200, 40, 2, {0, 80, 280, 200, 80, 112});
  const DocumentNo d = makeDocument(kDesk, "Delta", 1, 360, 40, 0, {0, 80, 280, 200, 80, 112});
  const DocumentNo a = makeDocument(kDesk, "Alpha", 1, 40, 200, 1, {0, 80, 280, 200, 80, 112});
  makeDocument(kDesk, "Charlie", 1, 200, 200, 0, {0, 80, 280, 200, 80, 112});
  (void)e;
  (void)d;
  open(kDesk);
  for (const int form : {0, 1}) {
    SCOPED_TRACE(form);
    if (form == 1) {  // opened again in the list form
      area().SetViewMode(1);
      area().CloseSelectFolder();
      ASSERT_EQ(area().OpenSelectFolder(1), 1);
      QApplication::processEvents();
    }
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
    EXPECT_EQ(selectedDocuments(), (std::vector<DocumentNo>{a, b}));
    EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 2u);
  }
}

TEST_F(ListFormTest, ColumnClicksSort) {
  clickHeader(2);  // size: ascending
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Small", "Middle", "Large"}));
  clickHeader(2);  // again: descending
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Large", "Middle", "Small"}));
  EXPECT_EQ(area().orderKey(), 2);
  EXPECT_FALSE(area().ascending());
  clickHeader(0);  // a new key starts ascending
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Large", "Middle", "Small"}));
  EXPECT_TRUE(area().ascending());
  // The number of pages sorts the rows only: the tiles keep their places.
  const TileRect before = rectOf(small_);
  clickHeader(1);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Large", "Middle", "Small"}));
  clickHeader(1);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Small", "Middle", "Large"}));
  EXPECT_EQ(rectOf(small_).left, before.left);
}

TEST_F(ListFormTest, RenameRefusesAndReopensThenKeepsAnUndoRecord) {
  {
    ui::script::Script s;
    s.messageBox(ui::id::Ok, "\\ / : , ; * ? \" < > |");
    startRename(0);
    EXPECT_TRUE(area().labelEdit());
    typeName("Bad:name");
    EXPECT_EQ(s.unanswered(), 0u);
  }
  // The edit opened again on the same row: an empty name reopens it too.
  typeName("");
  std::string name;
  tile(large_)->GetDocumentName(name);
  EXPECT_EQ(name, "Large");
  app().undo() = {};
  typeName("Huge");
  tile(large_)->GetDocumentName(name);
  EXPECT_EQ(name, "Huge");
  EXPECT_FALSE(area().labelEdit());
  const paperdesk::UndoInformation& u = app().undo();
  ASSERT_TRUE(u.valid);
  EXPECT_EQ(u.kind, 1);
  EXPECT_EQ(u.operation, 0u);
  const auto* record = static_cast<const uint8_t*>(u.data);
  uint32_t folder = 0, document = 0;
  std::memcpy(&folder, record, 4);
  std::memcpy(&document, record + 4, 4);
  EXPECT_EQ(folder, kDesk);
  EXPECT_EQ(document, large_);
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 8), "Large");
  // The same name changes nothing and leaves the record alone.
  list().editName(0);
  typeName("Huge");
  EXPECT_EQ(app().undo().data, record);
  // The tile's own rename takes the same check: no slash reaches a file name.
  EXPECT_EQ(app().CheckFolderDocumentName("a/b", kDesk, large_), 0);
  EXPECT_EQ(app().CheckFolderDocumentName("Small", kDesk, large_), 1);  // the name check is off
}

TEST_F(ListFormTest, ThePreviewFollowsASingleSelection) {
  frame().resize(1400, 700);
  QApplication::processEvents();
  click(1);
  areaWindow()->repaint();
  EXPECT_EQ(area().previewDocument(), middle_);
  ASSERT_NE(tile(middle_)->window(), nullptr);
  EXPECT_TRUE(tile(middle_)->window()->isVisible());
  EXPECT_GE(tile(middle_)->window()->x(), list().width());
  click(2, Qt::ControlModifier);  // two rows: no preview
  areaWindow()->repaint();
  EXPECT_FALSE(tile(middle_)->window()->isVisible());
}

// Every row holds its whole document picture (16 pixels and one above and
// below), whatever the font's height.
TEST_F(ListFormTest, RowsHoldTheirDocumentPicture) {
  for (int row = 0; row < list().topLevelItemCount(); ++row)
    EXPECT_GE(list().visualItemRect(list().topLevelItem(row)).height(), 18) << row;
}

// The list form paints the whole area beside the list itself: whatever the
// area showed before (a sentinel colour here) is gone under the window
// colour, with and without a preview.
TEST_F(ListFormTest, TheAreaBesideTheListShowsOnlyTheCurrentState) {
  frame().resize(1400, 700);
  QApplication::processEvents();
  const unsigned c = ui::metrics::systemColour(ui::metrics::COLOR_WINDOW);
  const QColor window(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    if (selected) click(1);
    QPixmap pm(areaWindow()->size());
    pm.fill(Qt::magenta);
    areaWindow()->render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage im = pm.toImage();
    int stale = 0;
    for (int y = 0; y < im.height(); ++y)
      for (int x = list().width(); x < im.width(); ++x) stale += im.pixelColor(x, y) == QColor(Qt::magenta);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(im.pixelColor(im.width() - 3, im.height() - 3), window);
    EXPECT_EQ(area().previewDocument(), selected ? middle_ : 0u);
  }
}

// A change to a document repaints the preview beside the list, so that it
// shows the changed document (its size, its date, its thumbnail).
TEST_F(ListFormTest, APreviewIsPaintedAgainAfterAChange) {
  frame().resize(1400, 700);
  click(1);
  struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      paints += e->type() == QEvent::Paint;
      return false;
    }
  } count;
  areaWindow()->installEventFilter(&count);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    count.paints = 0;
    QTest::qWait(50);
    return count.paints == 0;
  }, 5000));
  ASSERT_EQ(area().PageRotationFolderDocument(middle_, 1, 1), 1);
  QApplication::processEvents();
  areaWindow()->removeEventFilter(&count);
  EXPECT_GT(count.paints, 0);
}

// The context-menu key shows the document pop-up menu, Escape withdraws a
// cut (not while a name is edited: there it ends the edit), and Tab goes to
// the folder tree.
TEST_F(ListFormTest, TheMenuEscapeAndTabKeys) {
  ui::script::FrameDriver drive(frame());
  plat::memory::Global cut = app().AllocClipboardInformation(1);
  paperdesk::clipboardHeader(cut)->kind = paperdesk::ClipboardCut;
  app().SetClipboardInformation(cut);
  startRename(0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return editor() != nullptr && editor()->isVisible(); }, 10000));
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !area().labelEdit(); }, 10000));
  EXPECT_EQ(app().GetClipboardInformation(), cut);
  std::string name;
  tile(large_)->GetDocumentName(name);
  EXPECT_EQ(name, "Large");
  ASSERT_TRUE(list().hasFocus());
  drive.press(ui::vk::Escape);
  EXPECT_EQ(app().GetClipboardInformation(), 0u);

  QTimer closer;  // each pop-up menu closes as soon as it shows
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  closer.start(20);
  const int popups = frame().popupRequests(1);
  drive.press(ui::vk::Apps);
  EXPECT_EQ(frame().popupRequests(1), popups + 1);
  closer.stop();
  EXPECT_TRUE(testkit::activeAfterPopups(list()));
  list().setFocus();
  drive.press(ui::vk::Tab);
  EXPECT_TRUE(frame().tree()->widget()->hasFocus());
  EXPECT_FALSE(list().hasFocus());
}

TEST_F(ListFormTest, ADividersDoubleClickFitsTheColumnToItsTitleAndEveryRow) {
  const QFontMetrics metrics(list().font());
  const auto width = [&](const std::string& s) {
    return metrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextExpandTabs, QString::fromStdString(s)).width();
  };
  // Names: the widest name with room for the icon; pages: the title is wider than "3".
  const int names = std::max({width("Name"), width("Large") + 22, width("Small") + 22, width("Middle") + 22});
  QHeaderView* h = list().header();
  for (const auto& [column, want] : {std::pair(0, names), std::pair(1, width("Number of pages"))}) {
    h->resizeSection(column, 300);
    QApplication::processEvents();
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) - 1, h->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(h->sectionSize(column), want) << column;
  }
  // An empty folder: an even share of the list, twice that for names.
  open(kShared);
  area().SetViewMode(1);
  QApplication::processEvents();
  const int eighth = list().viewport()->width() / 8;
  EXPECT_EQ(area().CalculateListColumnWidth(0), 2 * eighth);
  EXPECT_EQ(area().CalculateListColumnWidth(4), eighth);
}

// At the first look (no widths kept yet) every value shows whole.
TEST_F(ListFormTest, NoValueIsCutAtTheFirstLook) {
  const QFontMetrics metrics(list().font());
  QHeaderView* h = list().header();
  for (int row = 0; row < area().rowCount(); ++row) {
    const std::array<std::string, 5> cells = paperdesk::listCellTexts(area().texts, *area().tileOfRow(row));
    for (int c = 1; c < 5; ++c)
      EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(cells[size_t(c)])), h->sectionSize(c) - 8)
          << "row " << row << " column " << c << ": " << cells[size_t(c)];
  }
}

// In the default window every column shows its title and values whole,
// the name too, and nothing lies past the list's edge behind a scroll bar.
TEST_F(ListFormTest, AtTheDefaultWindowEveryValueShowsInside) {
  frame().resize(800, 600);
  QApplication::processEvents();
  const QFontMetrics metrics(list().font());
  QHeaderView* h = list().header();
  const auto fits = [&](const std::string& text, int column, int extra) {
    return metrics.horizontalAdvance(QString::fromStdString(text)) + extra <= h->sectionSize(column) - 8;
  };
  for (int c = 0; c < 5; ++c) EXPECT_TRUE(fits(area().texts.columns[size_t(c)], c, 0)) << "title of " << c;
  for (int row = 0; row < area().rowCount(); ++row) {
    const std::array<std::string, 5> cells = paperdesk::listCellTexts(area().texts, *area().tileOfRow(row));
    for (int c = 0; c < 5; ++c)
      EXPECT_TRUE(fits(cells[size_t(c)], c, c == 0 ? 22 : 0)) << "row " << row << " column " << c << ": " << cells[size_t(c)];
  }
  EXPECT_LE(h->length(), list().viewport()->width());
  EXPECT_FALSE(list().horizontalScrollBar()->isVisible());
  // A column the user sizes keeps its width when the window changes.
  h->resizeSection(0, 150);
  frame().resize(900, 600);
  QApplication::processEvents();
  EXPECT_EQ(h->sectionSize(0), 150);
}

TEST_F(ListFormTest, ColumnWidthsGoToTheApplicationAtTheEnd) {
  list().header()->resizeSection(0, 321);
  QApplication::processEvents();
  EXPECT_EQ(area().columnWidth(0), 321);
  const_cast<paperdesk::CMainFrame&>(frame()).close();
  delete areaWindow();
  int32_t widths[5] = {};
  app().GetListViewColumnSize(widths);
  EXPECT_EQ(widths[0], 321);
}

}  // namespace
}  // namespace pdtest
