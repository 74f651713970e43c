// The viewer's windows end to end, headless: a multi-page document opened,
// paged through, zoomed, turned, scrolled, copied, printed to PDF, saved in
// another coding and read back; the bench and help from the menu.
#include <libtiff_files.h>
#include <plat/path.h>
#include <plat/ui/testing.h>
#include <testkit/program_folder.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/wait.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

#include "commands.h"
#include "frame.h"
#include <plat/bytes.h>
#include "support.h"

namespace cmd = pageglass::cmd;
using pageglass::CMainFrame;
using pageglass::CPageView;
using pageglass::FileKind;
using pageglass::Picture;
using pageglass::titleOf;
using pageglass::Viewer;
using pageglass::ViewerState;
using testkit::Page;

namespace {

// The page count poppler's pdfinfo reads from a PDF file (0 when it cannot).
int pdfPages(const std::string& pdf) {
  testkit::ToolRun run = testkit::runTool({"pdfinfo", pdf});
  int pages = 0;
  if (size_t at = run.out.find("Pages:"); at != std::string::npos)
    std::sscanf(run.out.c_str() + at, "Pages: %d", &pages);
  return pages;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    pgtest::qtApp();
    pages = {testkit::textPage({1728, 1100}, 1), testkit::textPage({1728, 1100}, 2),
             testkit::halftonePage({1728, 1100}, 3)};
    reference::LibtiffSpec spec;
    spec.compression = 4;
    doc = dir.at("doc.tif");
    ASSERT_TRUE(reference::writeWithLibtiff(doc, pages, spec));
  }
  std::unique_ptr<CMainFrame> open(const std::string& path) {
    auto f = std::make_unique<CMainFrame>(pgtest::codec(), pgtest::libraries().toneFit(), path);
    f->resize(900, 700);
    f->show();
    QApplication::processEvents();
    return f;
  }
  std::string caption(CMainFrame& f) { return f.windowTitle().toStdString(); }

  testkit::TempFolder dir;
  std::vector<Page> pages;
  std::string doc;
};

}  // namespace

// A file whose name is not UTF-8 opens by its bytes and is shown by its
// letters.
TEST_F(Window, TheCaptionShowsTheLettersOfANameThatIsNotUtf8) {
  const std::string western = dir.at("caf\xe9.tif");
  std::filesystem::copy_file(doc, western);
  auto f = open(western);
  EXPECT_EQ(caption(*f), "caf\xc3\xa9.tif - Page Information = 1 / 3");
}

TEST_F(Window, PagesThroughADocument) {
  pgtest::Boxes boxes;
  auto f = open(doc);
  const ViewerState& s = f->view().viewer().state();
  EXPECT_EQ(caption(*f), "doc.tif - Page Information = 1 / 3");
  EXPECT_EQ(s.zoomCommand, 41) << "204 dpi opens at 1/2";
  EXPECT_TRUE(f->action(41)->isChecked());
  EXPECT_EQ(s.codecMode, 7);
  EXPECT_TRUE(f->action(77)->isChecked());
  for (int id : {2, 3, 5, 12, 20, 24, 30, 48, 104}) EXPECT_TRUE(f->action(id)->isEnabled()) << id;
  EXPECT_EQ(f->action(20)->toolTip(), "Next Pageﾞ");

  // The toolbar's button runs its command once, through the frame.
  f->action(20)->trigger();
  EXPECT_EQ(caption(*f), "doc.tif - Page Information = 2 / 3");
  f->command(23);
  EXPECT_EQ(caption(*f), "doc.tif - Page Information = 3 / 3");
  boxes.ok("Last Page!");
  f->command(20);
  f->command(22);
  EXPECT_EQ(s.pageNumber, 1);
  boxes.ok("First Page!");
  f->command(21);
  boxes.ok("Width = 1728 dot, Height = 1100 line, Resolution = 204 DPI, Total Page = 3");
  f->command(104);
  EXPECT_EQ(boxes.captions().back(), "Image Infomation");
  EXPECT_EQ(boxes.captions()[0], "PAGEGLASS");
}

TEST_F(Window, ZoomsTurnsScrollsAndCopies) {
  pgtest::Boxes boxes;
  auto f = open(doc);
  CPageView& view = f->view();
  const Viewer& v = view.viewer();
  f->command(48);
  EXPECT_EQ(v.state().scale, 10000);
  f->command(48);
  EXPECT_EQ(v.state().scale, 10000) << "Zoom In stops at 1/1";
  QApplication::clipboard()->setText("before");
  f->command(5);
  EXPECT_EQ(QApplication::clipboard()->text(), "before") << "no copy at 1/1";

  // Ctrl with Page Down scrolls right; a drag moves the page with the mouse.
  QTest::keyClick(&view, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(v.horizontal().position, view.viewport()->width() / 2);
  EXPECT_EQ(v.vertical().position, 0);
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(200, 200));
  QMouseEvent move(QEvent::MouseMove, QPointF(150, 160), view.viewport()->mapToGlobal(QPointF(150, 160)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &move);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(150, 160));
  EXPECT_EQ(v.horizontal().position, view.viewport()->width() / 2 + 50);
  EXPECT_EQ(v.vertical().position, 40);
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_EQ(v.vertical().position, v.vertical().range);

  for (int i = 0; i < 4; ++i) f->command(30);
  EXPECT_EQ(v.state().rotation, 0);
  EXPECT_EQ(v.horizontal().position, 0);
  EXPECT_EQ(v.vertical().position, 0);
  f->command(32);
  EXPECT_EQ(v.state().rotation, 270);
  for (int i = 0; i < 8; ++i) f->command(49);
  EXPECT_EQ(v.state().scale, 313);
  EXPECT_TRUE(f->action(47)->isChecked());
  f->command(43);
  // The page is drawn, centred with its frame, where the view is larger.
  QImage shot = plat::ui::renderWidget(*view.viewport());
  QRect page = view.pageRect();
  ASSERT_FALSE(page.isEmpty());
  EXPECT_EQ(shot.pixel(page.left() - 1, page.center().y()), qRgb(0, 0, 0)) << "the frame line";
  EXPECT_EQ(shot.pixel(page.left() - 5, page.center().y()), qRgb(192, 192, 192));

  f->command(5);
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  QByteArray dib = copied->data("application/x-qt-windows-mime;value=\"DeviceIndependentBitmap\"");
  const Picture& pic = v.picture();
  ASSERT_EQ(size_t(dib.size()), 104 + pic.bits.size());
  EXPECT_EQ(plat::bytes::le32(reinterpret_cast<const uint8_t*>(dib.data()) + 4), uint32_t(pic.columns));
  EXPECT_TRUE(copied->hasImage());
}

TEST_F(Window, AutomaticPagingStopsAtTheEnds) {
  pgtest::Boxes boxes;
  auto f = open(doc);
  const ViewerState& s = f->view().viewer().state();
  f->command(29);
  EXPECT_TRUE(f->action(29)->isChecked());
  f->command(20);
  f->command(24);  // from the next-to-last page: shows the last, then stops without a message
  EXPECT_EQ(s.pageNumber, 3);
  EXPECT_TRUE(s.paging);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !s.paging; }, 5000));
  EXPECT_EQ(s.pageNumber, 3);
  f->command(22);
  boxes.ok("First Page!");
  f->command(25);
  EXPECT_FALSE(s.paging);
  f->command(24);
  EXPECT_TRUE(s.paging);
  QTest::mouseClick(f->view().viewport(), Qt::LeftButton);
  EXPECT_FALSE(s.paging) << "a click in the view stops paging";
}

// A document that loses its pages on the disk while the timer pages
// through it: the step that cannot read the next page stops, and the menu
// and toolbar follow at once, with only what needs no page left enabled.
TEST_F(Window, AutomaticPagingOverAFileGoneFromTheDiskGreysThePageCommands) {
  pgtest::Boxes boxes(1);
  auto f = open(doc);
  const ViewerState& s = f->view().viewer().state();
  f->command(29);
  f->command(24);
  ASSERT_TRUE(s.paging);
  ASSERT_TRUE(f->action(20)->isEnabled());
  std::filesystem::remove(doc);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !s.paging; }, 5000));
  EXPECT_FALSE(f->view().viewer().hasPage());
  for (int id : {2, 3, 5, 12, 20, 24, 30, 48, 104}) EXPECT_FALSE(f->action(id)->isEnabled()) << id;
  for (int id : {1, 101}) EXPECT_TRUE(f->action(id)->isEnabled()) << id;
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"File Not Found !"});
}

TEST_F(Window, SavesInAnotherCodingAndReadsItBack) {
  pgtest::Boxes boxes;
  auto f = open(doc);
  f->command(72);  // MH, LSB first
  f->command(61);  // aligned EOL codes
  std::string saved = dir.at("saved.tif");
  boxes.script().saveFile(saved);
  f->command(2);
  // The document came from the command line: Save As starts beside it.
  ASSERT_FALSE(boxes.script().asked().empty());
  EXPECT_EQ(boxes.script().asked().back().folder, plat::path::folderOf(doc));
  EXPECT_EQ(f->view().viewer().state().codecMode, 2) << "saving keeps the chosen coding";
  reference::LibtiffMessages messages;
  ASSERT_EQ(reference::pagesByLibtiff(saved), 3) << messages.joined();
  for (int p = 0; p < 3; ++p) {
    Page got;
    ASSERT_TRUE(reference::decodeWithLibtiff(saved, p, got));
    EXPECT_TRUE(pgtest::samePixels(got, pages[size_t(p)]));
  }
  boxes.script().openFile(saved);
  f->command(1);
  EXPECT_EQ(caption(*f), "saved.tif - Page Information = 1 / 3");
  EXPECT_EQ(f->view().viewer().state().codecMode, 2);
  EXPECT_TRUE(f->view().viewer().state().eolAligned);
  f->command(23);
  EXPECT_TRUE(pgtest::samePixels(pgtest::readRawPage(f->view().viewer().temps().currentPage(), 1728, 1100), pages[2]));
  // A 1-bit BMP and a test image by the chosen name; the grey view by its own command.
  for (const char* name : {"page.bmp", "page.img"}) {
    boxes.script().saveFile(dir.at(name));
    f->command(2);
    boxes.script().openFile(dir.at(name));
    f->command(1);
    EXPECT_TRUE(pgtest::samePixels(pgtest::readRawPage(f->view().viewer().temps().currentPage(), 1728, 1100), pages[2]))
        << name;
  }
  boxes.script().saveFile(dir.at("grey.bmp"));
  f->command(cmd::SaveGreyBmp);
  std::string grey = testkit::readFile(dir.at("grey.bmp"));
  ASSERT_GT(grey.size(), 118u);
  EXPECT_EQ(plat::bytes::le16(reinterpret_cast<const uint8_t*>(grey.data()) + 28), 4) << "4 bits a pixel";
}

TEST_F(Window, PrintsToAPdfFile) {
  pgtest::Boxes boxes;
  auto f = open(doc);
  std::string pdf = dir.at("out.pdf");
  QPrinter::PrintRange range = QPrinter::AllPages;
  f->view().setPrinterChooser([&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf));
    p.setResolution(300);
    p.setPrintRange(range);
    return true;
  });
  f->command(3);
  EXPECT_TRUE(f->view().isEnabled());
  std::string bytes = testkit::readFile(pdf);
  ASSERT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_EQ(pdfPages(pdf), 3);
  range = QPrinter::CurrentPage;
  f->command(3);
  EXPECT_EQ(pdfPages(pdf), 1);
  f->view().setPrinterChooser([](QPrinter&) { return false; });
  f->command(3);  // cancelled: nothing happens

  // A file that cannot be written prints nothing, and says so, naming it.
  f->view().setPrinterChooser([&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(dir.at("no such folder/out.pdf")));
    return true;
  });
  boxes.ok("The pages cannot be printed: the file \"" + dir.at("no such folder/out.pdf") + "\" could not be written.");
  f->command(3);
  ASSERT_FALSE(boxes.captions().empty());
  EXPECT_EQ(boxes.captions().back(), "Print");
  EXPECT_TRUE(f->view().isEnabled());
}

TEST_F(Window, UnknownKindsAndTheBenchWithoutAPage) {
  pgtest::Boxes boxes;
  boxes.ok("Cannot Open This File !").ok("CmdLine=/tmp/x.Tif,Name=x.Tif,Ext=54-69-66-00-00-00");
  auto f = open("/tmp/x.Tif");
  EXPECT_EQ(caption(*f), "PAGEGLASS");
  EXPECT_FALSE(f->view().viewer().hasPage());
  for (int id : {2, 3, 5, 12, 20, 30, 40, 48, 70, 104}) EXPECT_FALSE(f->action(id)->isEnabled()) << id;
  for (int id : {1, 90, 100, 101, 105}) EXPECT_TRUE(f->action(id)->isEnabled()) << id;
  boxes.ok(11);
  f->command(100);
  EXPECT_EQ(boxes.texts().back(), "コーデックテストは正常終了しました");
}

// A file is known by its bytes, not its name: a TIFF named ".png" opens, from
// the command line and from a drop, and a picture of a format the viewer does
// not read is refused in words that name that format, whatever the name says.
TEST_F(Window, FilesAreKnownByTheirContent) {
  const std::string tiffNamedPng = dir.at("fax.png");
  ASSERT_TRUE(std::filesystem::copy_file(doc, tiffNamedPng));
  const std::string pngNamedTif = dir.at("photo.tif");
  ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(QString::fromStdString(pngNamedTif), "PNG"));
  const std::string jpegNamedBmp = dir.at("photo.bmp");
  ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(QString::fromStdString(jpegNamedBmp), "JPEG"));
  {
    pgtest::Boxes boxes;
    auto f = open(tiffNamedPng);
    EXPECT_EQ(caption(*f), "fax.png - Page Information = 1 / 3");
    EXPECT_TRUE(boxes.texts().empty()) << boxes.texts().front();
  }
  struct {
    std::string path, format;
  } refused[] = {{pngNamedTif, "PNG"}, {jpegNamedBmp, "JPEG"}};
  for (const auto& r : refused) {
    pgtest::Boxes boxes;
    const std::string name = std::string(titleOf(r.path));
    boxes.ok("'" + name + "' is a " + r.format + " file. The viewer opens TIFF, BMP and test image (.img) files only.");
    auto f = open(r.path);
    EXPECT_FALSE(f->view().viewer().hasPage()) << name;
    EXPECT_EQ(boxes.texts().size(), 1u) << name;
    // The Open dialog's choice by the name does not override the bytes either.
    boxes.ok(1);
    f->view().openFile(r.path, FileKind::Tiff);
    EXPECT_FALSE(f->view().viewer().hasPage()) << name;
    EXPECT_EQ(boxes.texts().back(), boxes.texts().front()) << name;
  }
}

// Every menu is reached from the keyboard: each top-level menu and each
// command of the File, Edit, Display, Page, Rotate and Help menus has an
// access key, none shared within its menu; Alt and the keys run a command.
TEST_F(Window, MenusHaveAccessKeysOfTheirOwn) {
  pgtest::Boxes boxes;
  auto f = open(doc);
  const auto accessKey = [](const QString& text) {
    const qsizetype at = text.indexOf('&');
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
  };
  const std::set<QString> everyItem = {"&File", "&Edit", "&Display", "&Page", "&Rotate", "&Help"};
  std::function<void(const QList<QAction*>&, bool)> check = [&](const QList<QAction*>& actions, bool all) {
    std::set<QChar> seen;
    for (QAction* a : actions) {
      if (a->isSeparator()) continue;
      const QChar k = accessKey(a->text());
      if (all) {
        EXPECT_FALSE(k.isNull()) << a->text().toStdString();
      }
      if (!k.isNull()) {
        EXPECT_TRUE(seen.insert(k).second) << a->text().toStdString();
      }
      if (a->menu()) check(a->menu()->actions(), everyItem.count(a->text()) > 0);
    }
  };
  check(f->menuBar()->actions(), true);

  QTest::keyClick(f.get(), Qt::Key_P, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_N);
  EXPECT_TRUE(QTest::qWaitFor([&] { return caption(*f) == "doc.tif - Page Information = 2 / 3"; }, 2000))
      << caption(*f);
}

TEST_F(Window, HelpAndVersion) {
  pgtest::Boxes boxes;
  auto f = open("");
  f->command(101);
  ASSERT_NE(f->helpWindow(), nullptr);
  EXPECT_TRUE(f->helpWindow()->isVisible());
  EXPECT_TRUE(f->view().viewer().state().helpUsed);
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      EXPECT_EQ(box->objectName(), "AboutBox");
      box->close();
    }
  });
  f->command(105);
  f->close();
  EXPECT_FALSE(f->helpWindow()->isVisible()) << "help is told to quit";
}

// The program ended by the session (SIGTERM) while the box of its start
// shows, before its window: it still ends as closed and takes its
// temporary files away.
TEST(Program, EndedWhileItsStartBoxShowsLeavesNoTemporaryFiles) {
  if (!testkit::VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb";
  testkit::VirtualDisplay x;
  ASSERT_TRUE(x.start());
  testkit::TempFolder dir;
  const std::string garbage = dir.at("garbage.tif"), boxes = dir.at("boxes.log"), temporary = dir.at("tmp");
  std::ofstream(garbage) << "not a page";
  std::filesystem::create_directory(temporary);
  testkit::ToolProcess program;
  ASSERT_TRUE(program.start({"env", "-u", "QT_QPA_PLATFORM", x.environmentEntry(), "TMPDIR=" + temporary,
                             "NORVALENT_UI_BOX_LOG=" + boxes,
                             plat::path::join(testkit::buildProgramFolder(), "PageGlass"), garbage}));
  ASSERT_TRUE(testkit::waitUntil([&] { return !testkit::readFile(boxes).empty(); }, std::chrono::seconds(60)));
  EXPECT_EQ(testkit::readFile(boxes), "Open: Cannot Open This TIFF File !\n");
  ::kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.wait(std::chrono::seconds(30)), 0);
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
}
