// The road of a document between the document manager and the viewer, as a
// user walks it on a suite root that only the installer prepared: the
// installed Paperdesk opens its sample document in the viewer its settings
// name (ZelMain), the viewer turns a page, draws a rectangle on it, deletes
// a page, moves one and saves, and its close hands the document back: the
// tile shows the changed document, its annotation kept as such, and a
// second start of the manager still has it (also when the manager was
// killed before the viewer saved) and Find opens it from its result.  A
// kill of the manager in the middle of an import leaves every document whole
// for its next start.  Both programs take a file named relative to the
// folder they were started in.  A colour photograph taken in is stored near
// the size of its JPEG file.  The programs run as processes on a virtual X display.
#include <plat/message.h>
#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/program.h>
#include <testkit/program_folder.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/wait.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>
#include <filesystem>
#include <memory>

#include "store_files.h"

namespace {

namespace fs = std::filesystem;
namespace msg = plat::message;
using namespace std::chrono_literals;

constexpr uint32_t kDocOpen = 0x400 + 303;  // UM_DOC_OPEN, what a double click on a tile posts
constexpr int kFind = 32822, kRectangle = 32819, kRotateRight = 32804, kNextPage = 32857, kDeletePage = 32790, kToFirst = 32796, kSave = 32865;

class DocumentRoad : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    if (!testkit::VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb or xdotool";
    ASSERT_TRUE(x_.start());
    // Under a window manager, as on a desktop.
    if (!testkit::runTool({"sh", "-c", "command -v openbox"}).ok()) GTEST_SKIP() << "no openbox";
    ASSERT_TRUE(wm_.start({"env", x_.environmentEntry(), "openbox"}, testkit::ToolProcess::Output::Inherited));
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "NORVALENT_PROGRAM_DIR"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", x_.display().c_str(), 1);
    // The installer and the sample, from the build's program folder.
    const std::string bin = testkit::buildProgramFolder();
    ASSERT_TRUE(testkit::runTool({plat::path::join(bin, "SampleFax"), rootPath("c/Norvalent/Samples/SampleFax.tif")}).ok());
    const testkit::ToolRun setup = testkit::runTool({plat::path::join(bin, "SuiteSetup")});
    ASSERT_TRUE(setup.ok()) << setup.err;
  }
  void TearDown() override {
    if (viewer_.running()) viewer_.terminate(9);
    if (manager_) manager_->stop(5);
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "NORVALENT_PROGRAM_DIR"}) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    wm_.stop(5);
    x_.stop();
    SuiteRootTest::TearDown();
  }
  std::string folder() const { return rootPath("c/Norvalent/Paperdesk"); }
  std::string desktop(const std::string& name) const { return folder() + "/Desktop/" + name; }

  // The installed program, which takes its folder from where it lies.
  void startManager(const std::vector<std::string>& files = {}) {
    ::unsetenv("NORVALENT_PROGRAM_DIR");
    manager_ = std::make_unique<testkit::ToolProcess>();
    std::vector<std::string> command{folder() + "/Paperdesk"};
    command.insert(command.end(), files.begin(), files.end());
    ASSERT_TRUE(manager_->start(command, testkit::ToolProcess::Output::Inherited));
    ASSERT_TRUE(testkit::waitUntil([&] { return windowOf(manager_->pid(), "Paperdesk Main Frame") != 0; }, 60s));
  }
  void closeManager() {
    msg::postMessage(windowOf(manager_->pid(), "Paperdesk Main Frame"), msg::WM_CLOSE, 0, 0);
    EXPECT_EQ(manager_->wait(60s), 0);
  }
  // A window of `pid` (any process but the manager's when 0) of the class.
  msg::HWND windowOf(int pid, const std::string& className) const {
    for (msg::HWND h : msg::enumWindows()) {
      uint32_t p = 0;
      msg::windowThreadProcessId(h, &p);
      const bool ours = pid ? int(p) == pid : int(p) != manager_->pid();
      if (ours && msg::windowClassName(h) == className) return h;
    }
    return 0;
  }
  void viewerCommand(msg::HWND frame, int id) {
    ASSERT_EQ(msg::sendMessageTimeout(frame, msg::WM_COMMAND, uint64_t(id), 0, 60000), msg::Result::Ok) << id;
  }
  // The tile's document opened by the double click's message in the viewer
  // the settings name, once it shows the sample: the viewer's frame.
  msg::HWND openInViewer(msg::HWND tile) {
    EXPECT_EQ(msg::postMessage(tile, kDocOpen, 0, 0), msg::Result::Ok);
    msg::HWND viewer = 0;
    EXPECT_TRUE(testkit::waitUntil([&] { return (viewer = windowOf(0, "ZelMainFrame")) != 0; }, 60s))
        << "no viewer started";
    if (!viewer) return 0;
    takeViewer(viewer);
    EXPECT_TRUE(
        testkit::waitUntil([&] { return msg::windowText(viewer).find("SampleFax") != std::string::npos; }, 60s))
        << msg::windowText(viewer);
    return viewer;
  }
  // The X window whose title matches `title` once one shows, mapped ("" when
  // none comes).
  std::string shownWindow(const std::string& title) {
    std::string found;
    testkit::waitUntil(
        [&] {
          found = x_.xdotool({"search", "--onlyvisible", "--name", title}).out;
          return !found.empty();
        },
        60s, 100ms);
    return found.substr(0, found.find('\n'));
  }
  // Keyboard focus on a shown window; a window manager still placing it may
  // refuse the first request.
  bool focus(const std::string& window) {
    return testkit::waitUntil([&] { return x_.xdotool({"windowfocus", "--sync", window}).ok(); }, 60s, 100ms);
  }
  // The viewer's current page deleted, its dialog confirmed.
  void deleteCurrentPage(msg::HWND viewer) {
    ASSERT_EQ(msg::postMessage(viewer, msg::WM_COMMAND, kDeletePage, 0), msg::Result::Ok);
    const std::string dialog = shownWindow("^Delete Page$");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(focus(dialog));
    ASSERT_TRUE(x_.xdotool({"key", "--clearmodifiers", "Return"}).ok());
    ASSERT_TRUE(
        testkit::waitUntil([&] { return x_.xdotool({"search", "--name", "^Delete Page$"}).out.empty(); }, 60s, 100ms));
  }
  // A rectangle drawn by a drag over the middle of the viewer's first page
  // and saved, dragged again until the saved document holds it (a loaded
  // display may hand the first press to the window's activation).
  void drawRectangle(msg::HWND viewer) {
    viewerCommand(viewer, kRectangle);
    std::string frame = x_.xdotool({"search", "--name", "SampleFax"}).out;
    frame = frame.substr(0, frame.find('\n'));
    ASSERT_FALSE(frame.empty());
    const testkit::ToolRun geometry = x_.xdotool({"getwindowgeometry", "--shell", frame});
    const auto value = [&](const std::string& name) {
      const size_t at = geometry.out.find(name + "=");
      return at == std::string::npos ? 0 : std::atoi(geometry.out.c_str() + at + name.size() + 1);
    };
    const int x = value("WIDTH") / 2, y = value("HEIGHT") / 2;
    ASSERT_GT(x, 100);
    ASSERT_TRUE(x_.xdotool({"windowactivate", "--sync", frame}).ok());
    int drag = 0;
    ASSERT_TRUE(testkit::waitUntil(
        [&] {
          const int at = 10 * (drag++ % 5);  // never a move onto where the pointer is
          x_.xdotool({"mousemove", "--window", frame, "--sync", std::to_string(x + at), std::to_string(y + at)});
          x_.xdotool({"mousedown", "1"});
          x_.xdotool({"mousemove", "--window", frame, "--sync", std::to_string(x + at + 80), std::to_string(y + at + 60)});
          x_.xdotool({"mouseup", "1"});
          viewerCommand(viewer, kSave);
          return !peer("1", "annotations").out.starts_with("annotations 0 ");
        },
        60s))
        << "no rectangle drawn";
  }
  // Find looks the sample up by its name, and a double click on its result
  // opens it in the viewer, which is closed again with the sheet.
  void findAndOpen() {
    const msg::HWND frame = windowOf(manager_->pid(), "Paperdesk Main Frame");
    ASSERT_EQ(msg::postMessage(frame, msg::WM_COMMAND, kFind, 0), msg::Result::Ok);
    const std::string sheet = shownWindow("^Find$");
    ASSERT_FALSE(sheet.empty());
    ASSERT_TRUE(focus(sheet));
    ASSERT_TRUE(x_.xdotool({"key", "--clearmodifiers", "alt+n"}).ok());
    ASSERT_TRUE(x_.xdotool({"type", "Sample"}).ok());
    ASSERT_TRUE(x_.xdotool({"key", "Return"}).ok());
    // The result list's first row, below the conditions.
    const auto opened = [&] {
      return windowOf(0, "ZelMainFrame") != 0;
    };
    ASSERT_TRUE(x_.xdotool({"mousemove", "--window", sheet, "--sync", "60", "210"}).ok());
    ASSERT_TRUE(testkit::waitUntil(
        [&] {
          x_.xdotool({"click", "--repeat", "2", "1"});
          return testkit::waitUntil(opened, 1s);
        },
        60s))
        << "no viewer opened from the result";
    const msg::HWND viewer = windowOf(0, "ZelMainFrame");
    takeViewer(viewer);
    ASSERT_TRUE(testkit::waitUntil([&] { return msg::windowText(viewer).find("SampleFax") != std::string::npos; }, 60s))
        << msg::windowText(viewer);
    ASSERT_NO_FATAL_FAILURE(closeViewer(viewer));
    ASSERT_TRUE(focus(sheet));
    ASSERT_TRUE(x_.xdotool({"key", "Escape"}).ok());
    ASSERT_TRUE(testkit::waitUntil([&] { return x_.xdotool({"search", "--name", "^Find$"}).out.empty(); }, 60s, 100ms));
  }
  // The viewer's process, by the id its window names (the manager started
  // it): a handle, so that no wait or kill meets another program given the
  // id after the viewer ended.
  void takeViewer(msg::HWND viewer) {
    viewer_ = testkit::openProcessOf([&] {
      uint32_t pid = 0;
      return msg::windowThreadProcessId(viewer, &pid) ? pid : 0u;
    });
    EXPECT_TRUE(viewer_.valid()) << "the viewer's window names no process";
  }
  void closeViewer(msg::HWND viewer) {
    msg::postMessage(viewer, msg::WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer_.wait(60000).signalled()) << "the viewer did not end";
  }
  std::vector<uint8_t> record() const { return pdtest::bytesOf(desktop("doc0's1.cfg")); }
  // The Desktop's entries whose names begin with `prefix`.
  std::vector<std::string> desktopNames(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder() + "/Desktop"))
      if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path().filename().string());
    return out;
  }
  size_t recordCount() const {
    size_t n = 0;
    for (const std::string& name : desktopNames("doc0's")) n += name.ends_with(".cfg");
    return n;
  }
  // What the store's own reading finds of the Desktop (folder 0), with the
  // installed libraries.
  testkit::ToolRun peer(const std::string& document, const std::string& operation) const {
    return testkit::runTool({"env", "NORVALENT_PROGRAM_DIR=" + folder(), "QT_QPA_PLATFORM=offscreen", PAGE_OPS_PEER,
                             folder(), folder() + "/Desktop/", "0", document, operation});
  }

  testkit::VirtualDisplay x_;
  testkit::ToolProcess wm_;
  std::unique_ptr<testkit::ToolProcess> manager_;
  plat::process::Process viewer_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DocumentRoad, AChangeSavedInTheViewerShowsInTheManagerAndStays) {
  ASSERT_NO_FATAL_FAILURE(startManager());
  msg::HWND tile = 0;
  ASSERT_TRUE(testkit::waitUntil([&] { return (tile = windowOf(manager_->pid(), "PaperdeskDocCtrl")) != 0; }, 60s));
  // The sample's three pages, once the first start has written them.
  std::vector<uint8_t> before;
  ASSERT_TRUE(testkit::waitUntil([&] { return pdtest::wordAt(before = record(), 292) == 3; }, 60s));
  ASSERT_GT(pdtest::wordAt(before, 456), pdtest::wordAt(before, 452));  // upright pages

  // Page 1 turned on its side and a rectangle drawn on it, page 2 deleted,
  // the last page moved to the front, saved.
  const msg::HWND viewer = openInViewer(tile);
  ASSERT_NE(viewer, 0u);
  ASSERT_NO_FATAL_FAILURE(drawRectangle(viewer));
  viewerCommand(viewer, kRotateRight);
  viewerCommand(viewer, kNextPage);
  ASSERT_NO_FATAL_FAILURE(deleteCurrentPage(viewer));
  viewerCommand(viewer, kToFirst);
  viewerCommand(viewer, kSave);
  // The saved document keeps every page in a page file of its own.
  EXPECT_TRUE(fs::exists(desktop("doc0's1.00001.tif")));
  EXPECT_TRUE(fs::exists(desktop("doc0's1.00002.tif")));
  EXPECT_FALSE(fs::exists(desktop("doc0's1.00003.tif")));
  ASSERT_NO_FATAL_FAILURE(closeViewer(viewer));

  // The manager re-reads the document in place: two usable pages, the
  // turned page's thumbnail as wide as the others are high.
  const auto reread = [&] {
    const std::vector<uint8_t> r = record();
    return pdtest::wordAt(r, 0) == 1 && pdtest::wordAt(r, 292) == 2 &&
           pdtest::wordAt(r, 452) == pdtest::wordAt(before, 456);
  };
  ASSERT_TRUE(testkit::waitUntil(reread, 60s)) << "status " << pdtest::wordAt(record(), 0) << ", pages "
                                                << pdtest::wordAt(record(), 292);
  // A second start still lists and reads it.
  closeManager();
  ASSERT_NO_FATAL_FAILURE(startManager());
  ASSERT_TRUE(testkit::waitUntil([&] { return windowOf(manager_->pid(), "PaperdeskDocCtrl") != 0; }, 60s));
  EXPECT_TRUE(reread());
  ASSERT_NO_FATAL_FAILURE(findAndOpen());
  closeManager();
  // The rectangle drawn on the turned page is kept as an annotation of it,
  // now the second page.
  const testkit::ToolRun kept = peer("1", "annotations");
  ASSERT_TRUE(kept.ok()) << kept.err;
  EXPECT_TRUE(kept.out.starts_with("annotations 0 ") && kept.out != "annotations 0 0\n") << kept.out;
}

// A shell or a file manager passes a name relative to its own folder: the
// installed manager, started there, takes that file in.
TEST_F(DocumentRoad, ANameRelativeToTheStartFolderIsTakenIn) {
  const std::string pages = rootPath("pages");
  fs::create_directories(pages);
  ASSERT_TRUE(
      testkit::runTool({plat::path::join(testkit::buildProgramFolder(), "SampleFax"), pages + "/f00001.tif"}).ok());
  ::unsetenv("NORVALENT_PROGRAM_DIR");
  manager_ = std::make_unique<testkit::ToolProcess>();
  ASSERT_TRUE(manager_->start({"sh", "-c", "cd \"$0\" && exec \"$1\" f00001.tif", pages, folder() + "/Paperdesk"},
                              testkit::ToolProcess::Output::Inherited));
  ASSERT_TRUE(testkit::waitUntil([&] { return windowOf(manager_->pid(), "Paperdesk Main Frame") != 0; }, 60s));
  EXPECT_TRUE(testkit::waitUntil([&] { return recordCount() >= 2; }, 60s))
      << "the sample and f00001.tif: " << recordCount();
  closeManager();
}

// The installed viewer, started in the file's folder with its bare name,
// shows that file.
TEST_F(DocumentRoad, TheViewerOpensANameRelativeToItsStartFolder) {
  const std::string pages = rootPath("pages");
  fs::create_directories(pages);
  ASSERT_TRUE(
      testkit::runTool({plat::path::join(testkit::buildProgramFolder(), "SampleFax"), pages + "/doc3.tif"}).ok());
  ::unsetenv("NORVALENT_PROGRAM_DIR");
  testkit::ToolProcess viewer;
  ASSERT_TRUE(viewer.start({"sh", "-c", "cd \"$0\" && exec \"$1\" doc3.tif", pages,
                            rootPath("c/Norvalent/Program/ZelMain")},
                           testkit::ToolProcess::Output::Inherited));
  msg::HWND frame = 0;
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        for (msg::HWND h : msg::enumWindows()) {
          uint32_t p = 0;
          msg::windowThreadProcessId(h, &p);
          if (int(p) == viewer.pid() && msg::windowClassName(h) == "ZelMainFrame" &&
              msg::windowText(h).find("doc3") != std::string::npos)
            frame = h;
        }
        return frame != 0;
      },
      60s))
      << "the viewer shows no doc3.tif";
  viewer.stop(5);
}

// A photograph-like colour picture: smooth shades with fine grain, saved as
// a JPEG file of quality 85.
bool writePhoto(const std::string& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = int((seed >> 16) % 24) - 12;
      const auto shade = [&](double a, double b) {
        return std::clamp(int(128 + 90 * std::sin(x * a + y * b) + grain), 0, 255);
      };
      line[x] = qRgb(shade(0.011, 0.004), shade(0.003, 0.013), shade(0.007, -0.009));
    }
  }
  return image.save(QString::fromStdString(path), "JPEG", 85);
}

TEST_F(DocumentRoad, AColourPhotographIsStoredNearTheSizeOfItsFile) {
  const std::string photo = rootPath("photo.jpg");
  ASSERT_TRUE(writePhoto(photo, 1600, 1200));
  // The first start takes the sample in; the second the photograph.
  ASSERT_NO_FATAL_FAILURE(startManager());
  ASSERT_TRUE(testkit::waitUntil([&] { return windowOf(manager_->pid(), "PaperdeskDocCtrl") != 0; }, 60s));
  closeManager();
  const std::vector<std::string> before = desktopNames("doc0's");
  ASSERT_NO_FATAL_FAILURE(startManager({photo}));
  ASSERT_TRUE(testkit::waitUntil([&] { return recordCount() >= 2; }, 60s)) << "the photograph was not taken in";
  closeManager();
  // Every file the new document has: its record, its image file and its page file.
  uintmax_t stored = 0;
  for (const std::string& name : desktopNames("doc0's"))
    if (std::find(before.begin(), before.end(), name) == before.end()) stored += fs::file_size(desktop(name));
  const uintmax_t source = fs::file_size(photo);
  EXPECT_LT(stored, 3 * source) << "stored " << stored << " bytes of a " << source << "-byte JPEG file";
  const testkit::ToolRun r = peer("2", "check");
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_NE(r.out.find("pages 1600x1200"), std::string::npos) << r.out;
}

TEST_F(DocumentRoad, AKillDuringAnImportLeavesEveryDocumentWholeAndReachable) {
  // Twelve three-page faxes handed to the installed manager on its command
  // line; SIGKILL comes while it takes one in, after it took some whole.
  std::vector<std::string> files;
  for (int i = 0; i < 12; ++i) {
    files.push_back(rootPath("fax" + std::to_string(i) + ".tif"));
    ASSERT_TRUE(testkit::runTool({plat::path::join(testkit::buildProgramFolder(), "SampleFax"), files.back()}).ok());
  }
  ASSERT_NO_FATAL_FAILURE(startManager(files));
  ASSERT_TRUE(testkit::waitUntil(
      [&] { return recordCount() >= 4 && !desktopNames(".journal-").empty(); }, 60s, 1ms))
      << "the import did not begin";
  ::kill(manager_->pid(), SIGKILL);
  EXPECT_EQ(manager_->wait(10s), -1);

  // The next start puts back what the kill left half made, and says so
  // in a box over its window, once.
  ASSERT_NO_FATAL_FAILURE(startManager());
  ASSERT_TRUE(testkit::waitUntil([&] { return windowOf(manager_->pid(), "PaperdeskDocCtrl") != 0; }, 60s));
  ASSERT_TRUE(testkit::waitUntil([&] { return desktopNames(".journal-").empty(); }, 60s));
  const std::string told = shownWindow("^Document Operation$");
  ASSERT_FALSE(told.empty()) << "the start told nobody what it put back";
  ASSERT_TRUE(focus(told));
  ASSERT_TRUE(x_.xdotool({"key", "--clearmodifiers", "Return"}).ok());
  ASSERT_TRUE(testkit::waitUntil(
      [&] {
        return x_.xdotool({"search", "--onlyvisible", "--name", "^Document Operation$"}).out.empty();
      },
      60s, 100ms));
  closeManager();
  // A start with nothing to put back has nothing to tell.
  ASSERT_NO_FATAL_FAILURE(startManager());
  ASSERT_TRUE(testkit::waitUntil([&] { return windowOf(manager_->pid(), "PaperdeskDocCtrl") != 0; }, 60s));
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(x_.xdotool({"search", "--onlyvisible", "--name", "^Document Operation$"}).out.empty());
  closeManager();
  // Every document listed has its record and every page in a page file
  // the image file names and that reads; no record lies outside the list.
  const testkit::ToolRun listed = peer("0", "listed");
  ASSERT_TRUE(listed.ok()) << listed.err;
  std::istringstream numbers(listed.out);
  std::set<std::string> records;
  for (std::string n; std::getline(numbers, n);) {
    records.insert("doc0's" + n + ".cfg");
    const testkit::ToolRun r = peer(n, "check");
    ASSERT_TRUE(r.ok()) << r.err;
    std::istringstream lines(r.out);
    std::string listedLine, record, library, pageFiles, pages;
    std::getline(lines, listedLine), std::getline(lines, record), std::getline(lines, library);
    std::getline(lines, pageFiles), std::getline(lines, pages);
    EXPECT_EQ(listedLine, "listed 1") << n;
    EXPECT_NE(record, "record 0") << n;
    EXPECT_EQ(record.substr(7), library.substr(8)) << "document " << n << ":\n" << r.out;
    EXPECT_EQ(record.substr(7), pageFiles.substr(6)) << "document " << n << ":\n" << r.out;
    EXPECT_EQ(pages.find("unreadable"), std::string::npos) << "document " << n << ":\n" << r.out;
  }
  EXPECT_GE(records.size(), 2u);  // the sample and what was taken whole
  for (const std::string& name : desktopNames("doc0's")) {
    if (name.ends_with(".cfg")) {
      EXPECT_TRUE(records.contains(name)) << name << " is in no list";
    }
  }
}

TEST_F(DocumentRoad, WhatTheViewerSavedAfterTheManagerWasKilledIsReadAtItsNextStart) {
  ASSERT_NO_FATAL_FAILURE(startManager());
  msg::HWND tile = 0;
  ASSERT_TRUE(testkit::waitUntil([&] { return (tile = windowOf(manager_->pid(), "PaperdeskDocCtrl")) != 0; }, 60s));
  ASSERT_TRUE(testkit::waitUntil([&] { return pdtest::wordAt(record(), 292) == 3; }, 60s));
  const msg::HWND viewer = openInViewer(tile);
  ASSERT_NE(viewer, 0u);
  // The manager ends while the viewer has the document; page 2 is deleted
  // and saved after that, when nobody waits for the viewer any more.
  ::kill(manager_->pid(), SIGKILL);
  EXPECT_EQ(manager_->wait(10s), -1);
  viewerCommand(viewer, kNextPage);
  ASSERT_NO_FATAL_FAILURE(deleteCurrentPage(viewer));
  viewerCommand(viewer, kSave);
  ASSERT_NO_FATAL_FAILURE(closeViewer(viewer));
  EXPECT_EQ(pdtest::wordAt(record(), 292), 3u);

  // The next start reads the saved document: two pages in record, image
  // file and page files.
  ASSERT_NO_FATAL_FAILURE(startManager());
  ASSERT_TRUE(testkit::waitUntil([&] { return windowOf(manager_->pid(), "PaperdeskDocCtrl") != 0; }, 60s));
  EXPECT_TRUE(testkit::waitUntil([&] { return pdtest::wordAt(record(), 292) == 2; }, 60s))
      << "pages " << pdtest::wordAt(record(), 292);
  closeManager();
  const testkit::ToolRun r = peer("1", "check");
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("\npages")), "listed 1\nrecord 2\nlibrary 2\nfiles 2");
}

}  // namespace
