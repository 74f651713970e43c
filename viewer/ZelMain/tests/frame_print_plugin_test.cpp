// Printing and "send to" plug-ins on a real frame: the print command's
// kinds through the scripted print dialog onto a queue of the private
// cupsd, read back with pdfinfo and pdftoppm; closing while a job prints;
// a real plug-in program run on a worker thread while the command server
// answers busy, and its changes undone; a failing run; the send menu's
// entries.
#include <gtest/gtest.h>
#include <plat/imagekit.h>
#include <plat/message.h>
#include <plat/qt_message_pump.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_dc.h>
#include <plat/unsent.h>
#include <plat/ui/clipboard.h>
#include <plat/ui/drag_drop.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/script.h>
#include <testkit/editor_run.h>
#include <plat/ui/window_handle.h>
#include <testkit/cupsd.h>
#include <testkit/pages.h>
#include <testkit/printed.h>
#include <testkit/raw_queue.h>
#include <testkit/tools.h>
#include <testkit/wait.h>
#include <zelcmn/dde.h>
#include <zelcmn/document.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/print_plugin.h>
#include <zelcmn/save.h>
#include <zelcmn/win32.h>
#include <zelmain/page_scroll.h>
#include <zelmain/thumb_ctrl.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMenu>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cfg_texts.h"
#include "frame_messages.h"
#include "main_frame.h"
#include "page_commands.h"
#include "plugin_worker.h"
#include "protocol_dib.h"
#include "viewer_program_support.h"
#include "zelmain_test_support.h"

namespace frame_print_plugin_test {

namespace fs = std::filesystem;
namespace script = plat::ui::script;
namespace id = plat::ui::id;
using namespace std::chrono_literals;

// A black-and-white document whose page n shows n black bars, so that a
// printed page tells which page it was.
std::string barDocument(const std::string& path, int pages, int width = 400, int height = 300) {
  for (int n = 1; n <= pages; ++n) {
    testkit::Page p = testkit::blankPage(width, height);
    for (int bar = 0; bar < n; ++bar)
      for (int y = height / 3; y < 2 * height / 3; ++y)
        for (int x = 20 + 40 * bar; x < 40 + 40 * bar; ++x) p.setBlack(x, y);
    plat::imagekit::Bitmap b;
    EXPECT_EQ(b.assign(testkit::packedDib(p, 100, 100)), plat::imagekit::Status::Ok);
    plat::imagekit::SaveOptions o;
    o.coding = plat::imagekit::Coding::TiffT6;
    EXPECT_EQ(plat::imagekit::save(path, b, o, plat::imagekit::PageMode::Insert, uint32_t(n)),
              plat::imagekit::Status::Ok);
  }
  return path;
}

// What each page of a written bar document shows: its bar count, negated
// for a page whose black and white were swapped (dark in its top-left
// corner); 0 for a page that cannot be read.
std::vector<int> barsOf(const std::string& path) {
  plat::imagekit::Probe probe;
  if (plat::imagekit::probe(path, 1, probe) != plat::imagekit::Status::Ok) return {};
  std::vector<int> out;
  for (uint32_t n = 1; n <= probe.pages; ++n) {
    plat::imagekit::Bitmap b;
    if (plat::imagekit::load(path, n, 24, b) != plat::imagekit::Status::Ok || b.height() < 2) {
      out.push_back(0);
      continue;
    }
    const auto dark = [&](uint32_t line, uint32_t x) {
      const uint8_t* p = b.line(line) + 3 * size_t(x);
      return p[0] + p[1] + p[2] < 3 * 128;
    };
    const bool swapped = dark(0, 0);
    int bars = 0;
    for (uint32_t x = 0, mid = b.height() / 2; x < b.width(); ++x)
      if (dark(mid, x) != swapped && (x == 0 || dark(mid, x - 1) == swapped)) ++bars;
    out.push_back(swapped ? -bars : bars);
  }
  return out;
}

// A job of 30 A4 pages takes more than a minute on a loaded two-core machine.
constexpr auto kPrintWait = 240s;

class FramePrinting : public zelmaintest::ViewerProgram {
 protected:
  void SetUp() override {
    ViewerProgram::SetUp();
    if (HasFatalFailure()) return;
    cupsd_ = std::make_unique<testkit::Cupsd>(std::vector<std::pair<std::string, std::string>>{}, root());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
    peer_ = std::make_unique<testkit::RawQueuePeer>("viewq");
    ASSERT_TRUE(peer_->ready()) << peer_->failure();
    ASSERT_EQ(plat::spool::setDefaultPrinter("viewq"), 0u);
    pump_ = std::make_unique<plat::qt::MessagePump>();
  }
  void TearDown() override {
    testkit::waitUntil([] { return ZelILGetPrintStatus() == 0; }, kPrintWait);
    ViewerProgram::TearDown();
    pump_.reset();
    peer_.reset();
    cupsd_.reset();
  }
  // The bars of every page of job n (from 1) of the queue.
  std::vector<int> job(int n) {
    EXPECT_TRUE(testkit::waitUntil([] { return ZelILGetPrintStatus() == 0; }, kPrintWait));
    if (!peer_->waitForConnections(n, 60)) return {-1};
    const std::string file = rootPath("job" + std::to_string(n) + ".pdf");
    testkit::writeFile(file, testkit::nthPdf(peer_->bytes(), n));
    return bars(file);
  }
  static std::vector<int> bars(const std::string& pdf) {
    std::vector<int> out;
    for (const testkit::PrintedPage& p : testkit::renderPdf(pdf, 50)) out.push_back(p.darkRunsAcrossMiddle());
    EXPECT_EQ(int(out.size()), testkit::pdfPageCount(pdf));
    return out;
  }
  static plat::ui::PrintChoice choice(const std::string& printer, plat::ui::PrintRange range, uint32_t from = 0,
                                      uint32_t to = 0) {
    plat::ui::PrintChoice c;
    c.printer = printer;
    c.range = range;
    c.fromPage = from, c.toPage = to;
    return c;
  }
  void select(std::vector<uint32_t> pages) { zelmaintest::selectThumbnails(frame(), std::move(pages)); }

  std::unique_ptr<testkit::Cupsd> cupsd_;
  std::unique_ptr<testkit::RawQueuePeer> peer_;
  std::unique_ptr<plat::qt::MessagePump> pump_;
};

TEST_F(FramePrinting, RangesSelectionsAndOnePageReachTheQueues) {
  ASSERT_TRUE(start({barDocument(rootPath("bars.tif"), 4)}));
  using R = plat::ui::PrintRange;
  {
    script::Script s;
    s.print(choice("viewq", R::Pages, 2, 3));
    ASSERT_TRUE(frame().command(32867));
  }
  EXPECT_EQ(job(1), (std::vector<int>{2, 3}));
  // More than one thumbnail selected and the selection chosen: those pages.
  select({1, 4});
  {
    script::Script s;
    s.print(choice("viewq", R::Selection));
    ASSERT_TRUE(frame().command(32867));
  }
  EXPECT_EQ(job(2), (std::vector<int>{1, 4}));
  // A cancelled dialog prints nothing; the plug-in bar's print of dragged
  // pages asks for the selection kind too.
  {
    script::Script s;
    s.print(std::nullopt);
    ASSERT_TRUE(frame().command(32867));
  }
  ZelIdxInfo* dragged = nullptr;
  ASSERT_EQ(ZelILCreatePageImgIdx(&dragged), 0);
  for (int32_t n : {3, 2}) {
    ZelPageImg* page = nullptr;
    ASSERT_EQ(ZelILGetPageImg(frame().Document(), n, &page, nullptr), 0);
    ASSERT_EQ(ZelILAddPageImgToIdx(dragged, page), 0);
  }
  {
    script::Script s;
    s.print(choice("viewq", R::Selection));
    int64_t r = -2;
    plat::message::sendMessage(plat::ui::handleOf(&frame()), frame_msg::PluginPrint, 0, int64_t(intptr_t(dragged)), &r);
    EXPECT_EQ(r, 0);
  }
  EXPECT_EQ(job(3), (std::vector<int>{3, 2}));
  EXPECT_EQ(peer_->finishedConnections(), 3);
  // A one-page document prints its page without a range.
  ASSERT_EQ(frame().OpenDocumentFile(barDocument(rootPath("one.tif"), 1), 1), 1);
  {
    script::Script s;
    s.print(choice("viewq", R::All));
    ASSERT_TRUE(frame().command(32867));
  }
  EXPECT_EQ(job(4), (std::vector<int>{1}));
}

// The whole document onto a queue whose device is a file; the page shown
// and an area drawn on it onto a file printer of the spooler; the area
// drawn again copied to the clipboard.
TEST_F(FramePrinting, WholeDocumentPageShownAndAreaOnAFileQueueAndAFilePrinter) {
  testkit::FileQueue fileQueue("viewfile", rootPath("queue-out.pdf"));
  ASSERT_TRUE(fileQueue.ready()) << fileQueue.failure();
  plat::spool::FilePrinter pdf;
  pdf.name = "ViewPdf";
  pdf.output = rootPath("printer-out.pdf");
  ASSERT_EQ(plat::spool::addFilePrinter(pdf), 0u);
  ASSERT_TRUE(start({barDocument(rootPath("bars.tif"), 3)}));
  frame().resize(1200, 900);
  using R = plat::ui::PrintRange;
  {
    script::Script s;
    s.print(choice("viewfile", R::All));
    ASSERT_TRUE(frame().command(32867));
  }
  ASSERT_TRUE(testkit::waitUntil([] { return ZelILGetPrintStatus() == 0; }, kPrintWait));
  ASSERT_TRUE(fileQueue.waitForCompletedJobs(1, 60));
  EXPECT_EQ(bars(fileQueue.output()), (std::vector<int>{1, 2, 3}));

  // An area drawn with the mouse in area mode on page 3 over its first two
  // bars (page pixels 10 to 90 across, 50 to 250 down).
  frame().GoToPage(3, 1);
  frame().SetZoom(0, 10000);
  ASSERT_TRUE(frame().command(32900));
  QApplication::processEvents();
  QWidget* view = frame().PageView();
  RECT page{};
  ASSERT_EQ(ZelPageScrollGetImageRect(view, &page), 1);
  ASSERT_GT(page.right - page.left, 0);
  const auto at = [&](int x, int y) {
    return QPoint(page.left + x * (page.right - page.left) / 400, page.top + y * (page.bottom - page.top) / 300);
  };
  zelmaintest::drag(view, at(10, 50), at(90, 250));
  ASSERT_TRUE(frame().AreaSelected());
  // With the area drawn the dialog offers the area; the range answer
  // prints the page shown, the selection answer the area alone.
  const auto printToFile = [&](R range) {
    std::error_code ec;
    fs::remove(pdf.output, ec);
    script::Script s;
    s.print(choice("ViewPdf", range));
    EXPECT_TRUE(frame().command(32867));
    EXPECT_TRUE(testkit::waitUntil([] { return ZelILGetPrintStatus() == 0; }, kPrintWait));
    return fs::exists(pdf.output) ? bars(pdf.output) : std::vector<int>{-1};
  };
  EXPECT_EQ(printToFile(R::All), (std::vector<int>{3}));
  EXPECT_TRUE(frame().AreaSelected());
  EXPECT_EQ(printToFile(R::Selection), (std::vector<int>{2}));
  EXPECT_FALSE(frame().AreaSelected()) << "the area is released after its print";
  EXPECT_EQ(peer_->finishedConnections(), 0);
  // The same area drawn again goes to the clipboard at its size in page pixels.
  plat::ui::clipboard::clear();
  zelmaintest::drag(view, at(10, 50), at(90, 250));
  ASSERT_TRUE(frame().command(32934));
  const std::optional<std::vector<uint8_t>> dib = plat::ui::clipboard::dib();
  ASSERT_TRUE(dib && dib->size() >= sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER h{};
  std::memcpy(&h, dib->data(), sizeof h);
  EXPECT_EQ(std::pair(h.biWidth, h.biHeight), std::pair(80, 200));
  EXPECT_FALSE(frame().AreaSelected());
}

// The print set-up and the plug-in set-up open their dialogs; asked again
// while its dialog is open, each refuses with its error text.
TEST_F(FramePrinting, PrintAndPlugInSetUpOpenTheirDialogsOnceAtATime) {
  ASSERT_TRUE(start({barDocument(rootPath("bars.tif"), 1)}));
  const auto errorText = [&](const char* key) {
    std::string text;
    app().Texts().GetErrorText(key, &text);
    EXPECT_FALSE(text.empty()) << key;
    return text;
  };
  {
    script::Script s;
    s.dialog("Print Setup", [&](script::DialogDriver& d) {
      EXPECT_TRUE(frame().command(32868));
      d.click(7036);  // OK
    });
    s.messageBox(id::Ok);
    ASSERT_TRUE(frame().command(32868));
    EXPECT_EQ(s.unanswered(), 0u);
    ASSERT_EQ(s.asked().size(), 2u);
    EXPECT_EQ(s.asked()[0].kind, script::Kind::Dialog);
    EXPECT_EQ(s.asked()[1].text, errorText("PrintSet"));
  }
  // The sending places' set-up runs its own modal loop: worked from inside it.
  script::Script s;
  s.messageBox(id::Ok);
  QString caption;
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      caption = modal->windowTitle();
      EXPECT_TRUE(frame().command(32784));
      modal->close();
    }
  });
  ASSERT_TRUE(frame().command(32784));
  EXPECT_EQ(caption, "Setup of a sending place");
  ASSERT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked()[0].text, errorText("PluginSet"));
  // Once closed it opens again.
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  ASSERT_TRUE(frame().command(32784));
  EXPECT_EQ(s.asked().size(), 1u);
}

TEST_F(FramePrinting, ClosingWhilePrintingAsksAndNoKeepsTheWindowAndTheJob) {
  ASSERT_TRUE(start({barDocument(rootPath("long.tif"), 30, 1700, 2300)}));
  {
    script::Script s;
    s.print(choice("viewq", plat::ui::PrintRange::All));
    ASSERT_TRUE(frame().command(32867));
  }
  ASSERT_NE(ZelILGetPrintStatus(), 0) << "the job ended before the frame could be closed";
  script::Script s;
  s.messageBox(id::No);
  frame().close();
  ASSERT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked()[0].text, "A document is being printed. Do you want to cancel printing and close the viewer?");
  EXPECT_TRUE(frame().isVisible());
  EXPECT_EQ(job(1).size(), 30u);
}

// A logout while the print dialog stands open: the dialog is cancelled,
// nothing prints, and the viewer's window closes once the print command has
// returned (its close lets go of the libraries the dialog runs in).
TEST_F(FramePrinting, ALogoutWhileThePrintDialogIsOpenClosesTheViewerAfterTheCommand) {
  ASSERT_TRUE(start({barDocument(rootPath("two.tif"), 2)}));
  testkit::SignalledProgram program;
  program.application.markMainWindow(&frame());
  script::Script s;
  testing::internal::CaptureStderr();
  testkit::logOutWhileItAsks(s, frame(), [&] { EXPECT_TRUE(frame().command(32867)); });
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("The session ends: \"Print\" is cancelled."), std::string::npos) << told;
  EXPECT_EQ(ZelILGetPrintStatus(), 0);
  EXPECT_FALSE(peer_->waitForConnections(1, 1)) << "the cancelled print sent a job";
  program.application.markMainWindow(nullptr);
}

// A logout while a job prints in the background: no one answers whether to
// cancel it, and the close is not refused for good; it waits for the job to
// end, and the viewer then closes with the whole job printed.
TEST_F(FramePrinting, ALogoutWhileAJobPrintsClosesTheViewerOnceTheJobHasEnded) {
  ASSERT_TRUE(start({barDocument(rootPath("long.tif"), 30, 1700, 2300)}));
  {
    script::Script s;
    s.print(choice("viewq", plat::ui::PrintRange::All));
    ASSERT_TRUE(frame().command(32867));
  }
  // The job prints on its own thread: a machine that printed it whole
  // already leaves nothing of this case to try.
  if (ZelILGetPrintStatus() == 0) GTEST_SKIP() << "the job ended before the logout";
  testkit::SignalledProgram program;
  program.application.markMainWindow(&frame());
  testing::internal::CaptureStderr();
  ::raise(SIGTERM);
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        QCoreApplication::processEvents();
        return !frame().isVisible();
      },
      kPrintWait));
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("The session ends: the viewer closes once its print job has ended."), std::string::npos) << told;
  EXPECT_EQ(ZelILGetPrintStatus(), 0);
  EXPECT_EQ(job(1).size(), 30u);
  program.application.markMainWindow(nullptr);
}

// Plug-ins: the common sub-routine library's sending place 0 is a test
// program that inverts the black-and-white pages it is given.
class FramePlugins : public zelmaintest::ViewerProgram {
 protected:
  void SetUp() override {
    ViewerProgram::SetUp();
    if (HasFatalFailure()) return;
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                          "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines", key),
              plat::registry::Result::Ok);
    key.setDword("Number of plug-in application", 1);
    key.setString("Plug-in application name 0", "Inverter & Co");
    key.setString("Plug-in application file 0", bin_ + "/../tests/plugin_test_app");
    key.setDword("Plug-in application type 0", 1);
    key.setDword("Plug-in application file format 0", 3);  // TIFF
    key.setDword("Plug-in application file compression format 0", 0);
    key.setDword("Plug-in applicatoin file quality factor 0", 0);
    key.setDword("Plug-in application horizontal resolution 0", 0);
    key.setDword("Plug-in application vertical resolution 0", 0);
    key.setDword("Plug-in applicatoin update 0", 1);
    key.setDword("Plug-in application transmission check message 0", 0);
    ::setenv("PLUGIN_APP_ACTION", "invert", 1);
    gate_ = rootPath("gate");
    ::setenv("PLUGIN_APP_GATE", gate_.c_str(), 1);
    pump_ = std::make_unique<plat::qt::MessagePump>();
  }
  void TearDown() override {
    std::ofstream(gate_) << "open";
    if (app_ && app_->MainFrame()) {
      testkit::waitUntil([&] {
        QCoreApplication::processEvents();
        return !frame().PluginRunning();
      });
      if (frame().Document()) {
        script::Script s;
        s.messageBox(id::No);
        frame().CloseDocument();
      }
    }
    ::unsetenv("PLUGIN_APP_ACTION");
    ::unsetenv("PLUGIN_APP_GATE");
    ViewerProgram::TearDown();
    pump_.reset();
  }
  // Whether page n is black in its top-left corner (white on every page
  // of the bar document).
  bool black(int32_t n) {
    const std::vector<uint8_t> dib = zelmain::PageDib(frame().Document(), uint32_t(n));
    if (dib.size() < 48) return false;
    BITMAPINFOHEADER h{};
    std::memcpy(&h, dib.data(), sizeof h);
    if (h.biBitCount != 1) return false;
    const size_t stride = (size_t(h.biWidth) + 31) / 32 * 4;
    const size_t top = 48 + stride * size_t(h.biHeight - 1);
    if (top >= dib.size()) return false;
    const int index = dib[top] >> 7;
    const uint8_t* entry = dib.data() + 40 + 4 * index;
    return entry[0] + entry[1] + entry[2] < 3 * 128;
  }
  // The command server's page count, asked from another thread while this
  // one serves; -1 when it answered no count.
  int64_t servedPageCount() {
    std::atomic<bool> done{false};
    int64_t out = -1;
    std::thread client([&] {
      uint32_t n = 0;
      if (ZelDdeGetTotalPageCount("PluginRuns", &n) == 0) out = n;
      done = true;
    });
    testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return done.load();
    });
    client.join();
    return out;
  }
  // The plug-in on every page (the answer Yes where it asks), run to its end.
  void runOnAllPages() {
    uint32_t pages = frame().PageCount();
    script::Script s;
    if (ZelILExectionCheckPluginApp(0, 1, &pages, 0) != 0) s.messageBox(id::Yes);
    ASSERT_TRUE(frame().command(11125));
    runUntilDone();
    ASSERT_EQ(frame().GetUndoCount(), 1u);
  }
  void runUntilDone() {
    std::ofstream(gate_) << "open";
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
          QCoreApplication::processEvents();
          return !frame().PluginRunning() && frame().isEnabled();
        },
        60s));
    fs::remove(gate_);
  }

  std::string gate_;
  std::unique_ptr<plat::qt::MessagePump> pump_;
};

TEST_F(FramePlugins, AChangingRunGoesToAWorkerWhileTheServerAnswersBusy) {
  ASSERT_TRUE(start({"/D", "PluginRuns", barDocument(rootPath("bars.tif"), 3)}));
  ASSERT_EQ(frame().CurrentPage(), 1u);
  // The send menu: the plug-in's entry, then the set-up command.
  QMenu* send = app().Texts().GetMenuHandle(3);
  ASSERT_NE(send, nullptr);
  ASSERT_GE(plat::ui::menuItemCount(send), 3);
  EXPECT_EQ(plat::ui::menuItemCommand(send, 0), 11125);
  EXPECT_TRUE(plat::ui::isSeparatorAt(send, 1));
  EXPECT_EQ(plat::ui::menuItemText(send, 11125, plat::ui::By::Command), "Inverter && Co");
  uint32_t pages = 3;
  const bool asks = ZelILExectionCheckPluginApp(0, 1, &pages, 0) != 0;
  {
    script::Script s;
    if (asks) s.messageBox(id::Yes);
    ASSERT_TRUE(frame().command(11125));
  }
  ASSERT_TRUE(frame().PluginRunning());
  EXPECT_FALSE(frame().isEnabled());
  // Another thread asks the command server and sends the frame's own
  // messages meanwhile: busy, nothing from the document.
  EXPECT_EQ(servedPageCount(), -1);
  std::atomic<int64_t> countMessage{0};
  std::atomic<bool> asked{false};
  const plat::message::HWND window = plat::ui::handleOf(&frame());
  std::thread client([&] {
    uint32_t viaMessage = 0;
    int64_t r = 0;
    plat::message::sendMessageTimeout(window, 12026, 0, int64_t(intptr_t(&viaMessage)), 10000, &r);
    countMessage = r;
    asked = true;
  });
  testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return asked.load();
  });
  client.join();
  EXPECT_EQ(countMessage.load(), -1);
  // The page turner's ticks wait for the run; a dropped file is refused.
  app().Settings().Reg.AutoPagerSpeed = 1;
  frame().StartAutoPaging();
  ZelImgHandle* const document = frame().Document();
  {
    const std::string other = barDocument(rootPath("other.tif"), 1);
    std::unique_ptr<QMimeData> files(plat::ui::dragData({.files = {other}}));
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &drop);
  }
  testkit::waitUntil(
      [&] {
        QCoreApplication::processEvents();
        return false;
      },
      400ms);
  EXPECT_EQ(frame().CurrentPage(), 1u);
  EXPECT_EQ(frame().Document(), document);
  EXPECT_TRUE(frame().PluginRunning());
  runUntilDone();
  for (int32_t n = 1; n <= 3; ++n) EXPECT_TRUE(black(n)) << n;
  EXPECT_EQ(frame().GetUndoCount(), 1u);
  EXPECT_EQ(servedPageCount(), 3);
  // After the run the turner goes on.
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        QCoreApplication::processEvents();
        return frame().CurrentPage() > 1;
      },
      10s));
  frame().StopAutoPaging();
  frame().UndoLast();
  for (int32_t n = 1; n <= 3; ++n) EXPECT_FALSE(black(n)) << n;
}

TEST_F(FramePlugins, PagesDroppedOnTheBarAndAFailingRun) {
  ASSERT_TRUE(start({barDocument(rootPath("bars.tif"), 3)}));
  ZelIdxInfo* dragged = nullptr;
  ASSERT_EQ(ZelILCreatePageImgIdx(&dragged), 0);
  ZelPageImg* page = nullptr;
  ASSERT_EQ(ZelILGetPageImg(frame().Document(), 2, &page, nullptr), 0);
  ASSERT_EQ(ZelILAddPageImgToIdx(dragged, page), 0);
  plat::message::sendMessage(plat::ui::handleOf(&frame()), frame_msg::PluginApp, 0, int64_t(intptr_t(dragged)));
  EXPECT_TRUE(frame().PluginRunning());
  runUntilDone();
  EXPECT_EQ(std::vector<bool>({black(1), black(2), black(3)}), std::vector<bool>({false, true, false}));
  EXPECT_EQ(frame().GetUndoCount(), 1u);
  // A program that hands nothing back: the error, the frame enabled and
  // drawing again with the arrow cursor, the document as it was.
  ::setenv("PLUGIN_APP_ACTION", "delete:.", 1);
  ZelIdxInfo* both = nullptr;
  ASSERT_EQ(ZelILCreatePageImgIdx(&both), 0);
  for (int32_t n : {1, 3}) {
    ASSERT_EQ(ZelILGetPageImg(frame().Document(), n, &page, nullptr), 0);
    ASSERT_EQ(ZelILAddPageImgToIdx(both, page), 0);
  }
  script::Script s;
  s.messageBox(id::Ok);
  plat::message::sendMessage(plat::ui::handleOf(&frame()), frame_msg::PluginApp, 0, int64_t(intptr_t(both)));
  runUntilDone();
  ASSERT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked().back().text, "The page could not be sent to the application.");
  EXPECT_TRUE(frame().isEnabled());
  EXPECT_EQ(frame().cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(std::vector<bool>({black(1), black(2), black(3)}), std::vector<bool>({false, true, false}));
  EXPECT_EQ(frame().GetUndoCount(), 1u);
}

// Pages dropped on the dust box delete the pages selected in the
// thumbnails, after the question; a click on it opens the trash box while
// it holds pages.
TEST_F(FramePlugins, TheDustBoxDeletesTheSelectedPagesAndAClickOpensTheTrash) {
  ASSERT_TRUE(start({barDocument(rootPath("bars.tif"), 4)}));
  zelmaintest::selectThumbnails(frame(), {2, 3});
  const auto dragged = [&](std::vector<int32_t> pages) {
    ZelIdxInfo* list = nullptr;
    EXPECT_EQ(ZelILCreatePageImgIdx(&list), 0);
    for (const int32_t n : pages) {
      ZelPageImg* page = nullptr;
      EXPECT_EQ(ZelILGetPageImg(frame().Document(), n, &page, nullptr), 0);
      EXPECT_EQ(ZelILAddPageImgToIdx(list, page), 0);
    }
    return int64_t(intptr_t(list));
  };
  const plat::message::HWND window = plat::ui::handleOf(&frame());
  int64_t r = -2;
  // Not deleted when the question is answered No, deleted when Yes.
  for (const auto& [answer, left] : {std::pair{id::No, 4u}, std::pair{id::Yes, 2u}}) {
    script::Script s;
    s.messageBox(answer);
    plat::message::sendMessage(window, frame_msg::PluginDustBox, 0, dragged({2, 3}), &r);
    EXPECT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(frame().PageCount(), left);
  }
  EXPECT_EQ(frame().GetUndoCount(), 1u);
  ASSERT_TRUE(frame().TrashHasPages());
  int trashShown = 0;
  zelmain::PageDialogHooks hooks = zelmain::DefaultPageDialogs();
  hooks.trashBox = [&](ZelTrashInfo& info) {
    ++trashShown;
    info.result = 0;
  };
  frame().SetPageDialogs(hooks);
  plat::message::sendMessage(window, frame_msg::PluginDustBox, 0, 0, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(trashShown, 1);
  EXPECT_EQ(frame().PageCount(), 2u);
}

// Every sending place the library holds (it keeps 25 of the 30 set up)
// has its entry, in order, above the separator; the frame would stop at
// 100.
TEST_F(FramePlugins, EverySendingPlaceOfTheLibraryHasAnEntry) {
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                        "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines", key),
            plat::registry::Result::Ok);
  key.setDword("Number of plug-in application", 30);
  for (int n = 0; n < 30; ++n) {
    const std::string i = std::to_string(n);
    key.setString("Plug-in application name " + i, "Place " + i);
    key.setString("Plug-in application file " + i, bin_ + "/../tests/plugin_test_app");
    key.setDword("Plug-in application type " + i, 1);
    key.setDword("Plug-in application file format " + i, 3);
  }
  ASSERT_TRUE(start({}));
  const int count = ZelILGetPluginAppCount();
  ASSERT_EQ(count, 25);
  QMenu* send = app().Texts().GetMenuHandle(3);
  ASSERT_NE(send, nullptr);
  std::vector<int> plugins;
  for (int pos = 0; pos < plat::ui::menuItemCount(send); ++pos)
    if (const int c = plat::ui::menuItemCommand(send, pos); c >= 11125 && c <= 11224) plugins.push_back(c);
  ASSERT_EQ(int(plugins.size()), count);
  EXPECT_EQ(plugins.front(), 11125);
  EXPECT_EQ(plugins.back(), 11125 + count - 1);
  EXPECT_EQ(plat::ui::menuItemText(send, 11125 + 24, plat::ui::By::Command), "Place 24");
  EXPECT_TRUE(plat::ui::isSeparatorAt(send, count));
  // With no document a plug-in still starts, on nothing.
  ::unsetenv("PLUGIN_APP_GATE");
  script::Script none;
  ASSERT_TRUE(frame().command(11125 + 3));
  EXPECT_TRUE(none.asked().empty());
  EXPECT_FALSE(frame().PluginRunning());
}

// The pages a run changed are the page's own after a plain save: the
// close lets them go once, and the written document holds them.
TEST_F(FramePlugins, ASaveAfterARunWritesTheChangedPagesAndTheCloseLetsThemGo) {
  const std::string path = barDocument(rootPath("bars.tif"), 3);
  ASSERT_TRUE(start({path}));
  runOnAllPages();
  ASSERT_EQ(ZelILSaveImgInfo(frame().Document(), 0, 0, nullptr), 0);
  EXPECT_EQ(ZelILIsImgUpdated(frame().Document()), 0);
  for (int32_t n = 1; n <= 3; ++n) EXPECT_TRUE(black(n)) << "shown after the save: " << n;
  EXPECT_EQ(barsOf(path), std::vector<int>({-1, -2, -3}));
  EXPECT_EQ(frame().CloseDocument(), 1);
  EXPECT_EQ(frame().Document(), nullptr);
  ASSERT_EQ(frame().OpenDocumentFile(path, 1), 1);
  ASSERT_EQ(frame().PageCount(), 3u);
  for (int32_t n = 1; n <= 3; ++n) EXPECT_TRUE(black(n)) << "reopened: " << n;
  // Run again and saved: the pages as they first were; the run undone
  // across that save and saved again: the first run's pages.
  runOnAllPages();
  ASSERT_EQ(ZelILSaveImgInfo(frame().Document(), 0, 0, nullptr), 0);
  EXPECT_EQ(barsOf(path), std::vector<int>({1, 2, 3}));
  frame().UndoLast();
  EXPECT_EQ(ZelILIsImgUpdated(frame().Document()), 1);
  ASSERT_EQ(ZelILSaveImgInfo(frame().Document(), 0, 0, nullptr), 0);
  EXPECT_EQ(frame().CloseDocument(), 1);
  EXPECT_EQ(barsOf(path), std::vector<int>({-1, -2, -3}));
}

// A logout with the changes of a run unsaved: they are kept in a new file
// of the unsent folder, the user's own file stays as it was, the viewer
// closes.
TEST_F(FramePlugins, ALogoutKeepsTheChangesOfARunInTheUnsentFolder) {
  const std::string path = barDocument(rootPath("bars.tif"), 3);
  const std::string original = testkit::readFile(path);
  ASSERT_TRUE(start({path}));
  runOnAllPages();
  const LoggedOut end = closeAtALogout();
  EXPECT_EQ(end.asked, 1u);
  EXPECT_EQ(frame().Document(), nullptr);
  const std::string kept = testkit::theOneFileOf(plat::unsent::folder());
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(end.told.find("were kept in " + kept), std::string::npos) << end.told;
  EXPECT_EQ(barsOf(kept), std::vector<int>({-1, -2, -3}));
  EXPECT_EQ(testkit::readFile(path), original);
}

// In the viewing modes the changes do not come back.
TEST_F(FramePlugins, AViewingModeRunsWithoutTakingChangesBack) {
  ASSERT_TRUE(start({"/Ov", barDocument(rootPath("bars.tif"), 2)}));
  ASSERT_NE(frame().RunMode(), 0);
  ASSERT_NE(frame().RunMode(), 4);
  uint32_t pages = 2;
  const bool asks = ZelILExectionCheckPluginApp(0, 1, &pages, 0) != 0;
  script::Script s;
  if (asks) s.messageBox(id::Yes);
  ASSERT_TRUE(frame().command(11125));
  runUntilDone();
  EXPECT_FALSE(black(1));
  EXPECT_FALSE(black(2));
  EXPECT_EQ(frame().GetUndoCount(), 0u);
}

// A current page that cannot be had still ends with the completion
// message of its kind, the failure in the record.
TEST(PluginWorker, TheCurrentPageWorkerReportsAFailureToo) {
  std::vector<std::pair<uint64_t, int32_t>> seen;
  zelmain::PluginRunRecord run{};
  plat::message::Window window;
  ASSERT_EQ(plat::message::Window::create(
                "PluginWorkerTest", "worker",
                [&](plat::message::HWND, uint32_t m, uint64_t w, int64_t) -> int64_t {
                  if (m == zelmain::kPluginFinished) seen.emplace_back(w, run.result);
                  return 0;
                },
                window),
            plat::message::Result::Ok);
  run.frame = window.handle();
  run.page = 7;
  EXPECT_EQ(zelmain::RunPluginOnCurrentPage(&run), 0u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, zelmain::kPluginCurrentPage);
  EXPECT_NE(seen[0].second, 0);
  EXPECT_EQ(run.undo, nullptr);
  // Only the editing modes take changes back.
  for (int32_t mode = 0; mode <= 5; ++mode) EXPECT_EQ(zelmain::TakeBackFlag(mode), mode == 0 || mode == 4 ? 1 : 0);
}

}  // namespace frame_print_plugin_test
