// The document manager's clipboard with another program of the desktop,
// under a virtual X server of this test program's own: xclip reads the
// copies' list and the page picture as other programs would, and offers
// a file list of its own that Paste imports while a cut of ours waits.
#include <paperdesk/app.h>
#include <plat/ui/clipboard.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>

#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "delay_copy.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

namespace cmd = paperdesk::cmd;
namespace fs = std::filesystem;
using paperdesk::DocumentNo;

// Starts Xvfb before the first test and makes Qt (and xclip) use it.
class VirtualX : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!testkit::VirtualDisplay::available() || !x_.start()) return;
    ::setenv("DISPLAY", x_.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    running_ = true;
  }
  void TearDown() override { x_.stop(); }
  static bool running() { return running_; }

 private:
  testkit::VirtualDisplay x_;
  static inline bool running_ = false;
};
[[maybe_unused]] auto* const kX = ::testing::AddGlobalTestEnvironment(new VirtualX);

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class X11Clipboard : public ViewTest {
 protected:
  void SetUp() override {
    if (!VirtualX::running()) GTEST_SKIP() << "no Xvfb";
    if (testkit::runTool({"sh", "-c", "command -v xclip"}).exitCode != 0) GTEST_SKIP() << "no xclip";
    ViewTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  }
  // The main window at the screen's corner and another program's drop
  // window right of it, shown.
  void startDropTarget(testkit::ToolProcess& target, const std::string& out) {
    frame().move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
    ASSERT_TRUE(target.start({DROP_TARGET, "1000", "100", out}));
    ASSERT_EQ(target.readLine(std::chrono::seconds(20)), std::optional<std::string>("ready"));
  }
  static bool xdotool(const std::string& args) {
    return testkit::runTool({"sh", "-c", "xdotool " + args}).exitCode == 0;
  }
  // xclip's reading of one format, this program serving it meanwhile.
  std::string xclipRead(const std::string& type) {
    const std::string out = dir() + "/xclip.out";
    testkit::ToolProcess p;
    EXPECT_TRUE(p.start({"sh", "-c", "xclip -selection clipboard -o -t '" + type + "' > '" + out + "'"}));
    const bool ended = QTest::qWaitFor([&] { return !p.running(); }, 20000);
    EXPECT_TRUE(ended) << type;
    EXPECT_EQ(p.wait(std::chrono::milliseconds(1000)), 0) << type;
    return readAll(out);
  }
};

TEST_F(X11Clipboard, AnotherProgramReadsTheCopiesAndThePagePicture) {
  makeDocument(kDesk, "Invoice", 2);
  open(kDesk);
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  ASSERT_TRUE(frame().command(cmd::Copy));
  const std::string uris = xclipRead("text/uri-list");
  const std::string copy = paperdesk::clipboardCopyFolder() + "Invoice.pdk";
  EXPECT_EQ(uris, QUrl::fromLocalFile(QString::fromStdString(copy)).toEncoded().toStdString() + "\r\n");
  EXPECT_GT(fs::file_size(copy), 0u);
  EXPECT_EQ(xclipRead("x-special/gnome-copied-files").rfind("copy\nfile://", 0), 0u);
  const std::string png = xclipRead("image/png");
  QImage page;
  ASSERT_TRUE(page.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG"));
  EXPECT_EQ(page.size(), QSize(200, 280));
}

TEST_F(X11Clipboard, FilesAnotherProgramOffersArePastedWhileOurCutWaits) {
  const DocumentNo a = makeDocument(kDesk, "A", 1);
  const DocumentNo b = makeDocument(kDesk, "B", 2, 300, 0);
  open(kDesk);
  const std::string offered = dir() + "/Offered.pdk";
  ASSERT_EQ(area().store.ExportDocumentToFile(kDesk, b, dir(), "Offered.pdk", false, 0, 0, true), 1);
  ASSERT_EQ(tile(a)->Select(true, true, false, 0), 1);
  ASSERT_TRUE(frame().command(cmd::Cut));
  ASSERT_TRUE(tile(a)->GetCutStatus());

  // Another program takes the clipboard with a file list of its own.
  const std::string list = dir() + "/list.txt";
  std::ofstream(list) << QUrl::fromLocalFile(QString::fromStdString(offered)).toEncoded().toStdString() << "\r\n";
  testkit::ToolProcess other;
  ASSERT_TRUE(other.start({"xclip", "-quiet", "-selection", "clipboard", "-t", "text/uri-list", "-i", list}));
  ASSERT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 20000));

  ASSERT_TRUE(frame().command(cmd::Paste));
  EXPECT_EQ(area().rowCount(), 3) << "the offered file imported";
  ASSERT_NE(tile(a), nullptr) << "the cut's document stays";
  EXPECT_NE(app().GetClipboardInformation(), 0u);
  other.stop();
}

// Paste's answer is kept between changes of the clipboard: it follows
// another program's taking the clipboard with files, and then with text.
TEST_F(X11Clipboard, PastesStateFollowsAnotherProgramsClipboard) {
  makeDocument(kDesk, "A", 1);
  open(kDesk);
  const std::string text = dir() + "/text.txt", list = dir() + "/list.txt";
  std::ofstream(text) << "plain words";
  std::ofstream(list) << QUrl::fromLocalFile(QString::fromStdString(text)).toEncoded().toStdString() << "\r\n";
  auto offer = [](testkit::ToolProcess& p, const char* type, const std::string& file) {
    return p.start({"xclip", "-quiet", "-selection", "clipboard", "-t", type, "-i", file});
  };
  auto clipboardHas = [](const char* type) {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    return d && d->hasFormat(type);
  };
  testkit::ToolProcess words, files, wordsAgain;
  ASSERT_TRUE(offer(words, "text/plain", text));
  ASSERT_TRUE(QTest::qWaitFor([&] { return clipboardHas("text/plain"); }, 20000));
  EXPECT_FALSE(frame().ClipboardOffersFiles());

  ASSERT_TRUE(offer(files, "text/uri-list", list));
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame().ClipboardOffersFiles(); }, 20000)) << "the files offered";

  ASSERT_TRUE(offer(wordsAgain, "text/plain", text));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !frame().ClipboardOffersFiles(); }, 20000)) << "the files taken back";
  wordsAgain.stop();
  files.stop();
  words.stop();
}

// A real drag under the virtual server: the button pressed in the main
// window, the pointer moved out (the drag out starts there) and over
// another program's window, then released.
TEST_F(X11Clipboard, AnotherProgramTakesADragOut) {
  makeDocument(kDesk, "A", 1);
  makeDocument(kDesk, "B", 2, 300, 0);
  open(kDesk);
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  testkit::ToolProcess target;
  const std::string dropped = dir() + "/dropped.txt";
  startDropTarget(target, dropped);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(xdotool("mousemove 200 200 mousedown 1"));
  ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }, 10000));
  ASSERT_TRUE(xdotool("mousemove 950 150"));
  ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos().x() >= 950; }, 10000));
  // The hand goes on while the drag runs.
  testkit::ToolProcess hand;
  ASSERT_TRUE(hand.start({"sh", "-c",
                          "sleep 1; xdotool mousemove 1050 200; sleep 0.5; xdotool mousemove 1100 220; sleep 0.5; "
                          "xdotool mouseup 1"}));
  EXPECT_EQ(area().DragOutSelectedFolderDocument(), 1);
  // The receiver asks for the files after the drop: this program serves
  // the request meanwhile.
  EXPECT_TRUE(QTest::qWaitFor([&] { return readAll(dropped).find("dropped\n") != std::string::npos; }, 20000));
  std::vector<std::string> got;
  std::istringstream lines(readAll(dropped));
  for (std::string line; std::getline(lines, line) && line != "dropped";) got.push_back(fs::path(line).filename());
  EXPECT_EQ(got, (std::vector<std::string>{"A.pdk", "B.pdk"}));
  hand.wait(std::chrono::seconds(10));

  // Out and back over the main window: the drag out ends there, nothing dropped.
  ASSERT_TRUE(xdotool("mousemove 200 200 mousedown 1"));
  ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }, 10000));
  ASSERT_TRUE(xdotool("mousemove 950 150"));
  ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos().x() >= 950; }, 10000));
  testkit::ToolProcess back;
  ASSERT_TRUE(back.start({"sh", "-c", "sleep 1; xdotool mousemove 700 300"}));
  EXPECT_EQ(area().DragOutSelectedFolderDocument(), 0);
  EXPECT_EQ(app().GetClipboardInformation(), 0u);
  ASSERT_TRUE(xdotool("mouseup 1"));
  back.wait(std::chrono::seconds(10));
}

// The tile drag itself leaving the main window hands over to the drag out.
TEST_F(X11Clipboard, ATileDraggedOutOfTheWindowIsDroppedOnAnotherProgram) {
  const DocumentNo a = makeDocument(kDesk, "A", 1, 100, 100);
  open(kDesk);
  testkit::ToolProcess target;
  const std::string dropped = dir() + "/dropped.txt";
  startDropTarget(target, dropped);
  ASSERT_FALSE(HasFatalFailure());
  QWidget* w = tile(a)->window();
  ASSERT_NE(w, nullptr);
  const QPoint at = w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
  ASSERT_TRUE(xdotool("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " mousedown 1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return area().moving(); }, 10000));
  testkit::ToolProcess hand;
  ASSERT_TRUE(hand.start({"sh", "-c",
                          "xdotool mousemove " + std::to_string(at.x() + 40) + " " + std::to_string(at.y() + 40) +
                              "; sleep 0.5; xdotool mousemove 950 150; sleep 1; xdotool mousemove 1050 200; "
                              "sleep 0.5; xdotool mousemove 1100 220; sleep 0.5; xdotool mouseup 1"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return readAll(dropped).find("dropped\n") != std::string::npos; }, 30000));
  EXPECT_EQ(readAll(dropped), paperdesk::clipboardCopyFolder() + "A.pdk\ndropped\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !area().moving(); }, 10000));
  ASSERT_NE(tile(a), nullptr) << "a drag out copies only";
  hand.wait(std::chrono::seconds(10));
}

}  // namespace
}  // namespace pdtest
