// The road a user takes to the driver's pages on a fresh install: the
// installer made the device's printer on a print server of the test's own;
// the properties program of the installed program folder opens its
// document sheet and its printer sheet on a desktop with a window manager,
// worked with the keys of the captions the driver ships.
#include <plat/path.h>
#include <plat/spool.h>
#include <plat/spool_drivers.h>
#include <rqtnsettings/driver_settings.h>
#include <testkit/artefacts.h>
#include <testkit/cupsd.h>
#include <testkit/program_folder.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/wait.h>

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr const char* kPrinter = "Norvalent MFP";
// The variable that has a program keep a list of its shown windows.
constexpr const char* kWindowLogVariable = "NORVALENT_UI_WINDOW_LOG";

class PropertiesRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testkit::VirtualDisplay::available() || !testkit::runTool({"sh", "-c", "command -v openbox"}).ok())
      GTEST_SKIP() << "no Xvfb, xdotool or openbox";
    const std::string bin = testkit::buildProgramFolder();
    cupsd_ = std::make_unique<testkit::Cupsd>(
        std::vector<std::pair<std::string, std::string>>{{"norvalent", plat::path::join(bin, "NvSpoolBackend")}},
        root_.path());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
    const testkit::ToolRun installed = testkit::runTool({plat::path::join(bin, "SuiteSetup"), "--root", root_.path()});
    ASSERT_TRUE(installed.ok()) << installed.out << installed.err;
    ASSERT_NE(installed.out.find("Firmware printer: \"Norvalent MFP\" on the port"), std::string::npos)
        << installed.out;
    ASSERT_TRUE(display_.start());
    ASSERT_TRUE(windowManager_.start({"env", display_.environmentEntry(), "openbox", "--sm-disable"},
                                     testkit::ToolProcess::Output::Inherited));
    // The manager has taken charge once it keeps the desktops of the screen.
    ASSERT_TRUE(testkit::waitUntil(
        [&] {
          const testkit::ToolRun desktops = display_.xdotool({"get_num_desktops"});
          return desktops.ok() && std::atoi(desktops.out.c_str()) > 0;
        },
        30s, 20ms))
        << "openbox took no charge of the display";
  }
  void TearDown() override {
    windowManager_.stop(5);
    display_.stop();
  }

  // QtxProps of the installed program folder, started there as a user's
  // start does, on the test's display, keeping its list of shown windows.
  void startProperties(const std::vector<std::string>& args) {
    const std::string folder = root_.at("c/Norvalent/Program");
    windowLog_ = root_.at("windows-" + std::to_string(++starts_) + ".log");
    errors_ = root_.at("errors-" + std::to_string(starts_) + ".txt");
    std::vector<std::string> argv = {"env",
                                     "-u",
                                     "NORVALENT_PROGRAM_DIR",
                                     "-u",
                                     "QT_QPA_PLATFORM",
                                     display_.environmentEntry(),
                                     std::string(kWindowLogVariable) + "=" + windowLog_,
                                     "PROPERTIES_ERRORS=" + errors_,
                                     "sh",
                                     "-c",
                                     "cd \"$0\" && exec \"$@\" 2>\"$PROPERTIES_ERRORS\"",
                                     folder,
                                     plat::path::join(folder, "QtxProps")};
    argv.insert(argv.end(), args.begin(), args.end());
    props_ = std::make_unique<testkit::ToolProcess>();
    ASSERT_TRUE(props_->start(argv, testkit::ToolProcess::Output::Inherited));
  }

  // The focused control of the program's active window titled `title` (a
  // template control's number, else its class), as its window list has
  // it; "" while that window is not the active one.
  std::string focusIn(const std::string& title) const {
    std::istringstream lines(testkit::readFile(windowLog_));
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> columns;
      std::istringstream fields(line);
      for (std::string f; std::getline(fields, f, '\t');) columns.push_back(f);
      if (columns.size() >= 5 && columns[0] == title && columns[3] == "active") return columns[4];
    }
    return "";
  }

  // Waits until the window titled `title` is the active one with its
  // keyboard, keeping it as the screenshot `shot`; false when it never was.
  bool activeShown(const std::string& title, const std::string& shot) {
    std::string id;
    // Focused again until it is active: a focus asked for while the window
    // manager still frames the window is lost.
    const bool shown = testkit::waitUntil(
        [&] {
          if (!props_->running()) return true;
          if (id.empty()) {
            const std::string ids = display_.xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).out;
            id = ids.substr(0, ids.find('\n'));
          }
          if (id.empty()) return false;
          if (!focusIn(title).empty()) return true;
          display_.xdotool({"windowfocus", id});
          return false;
        },
        60s, 50ms);
    if (!shown || !props_->running()) {
      ADD_FAILURE() << title << (id.empty() ? " never showed" : " never took the keyboard") << "; its window list:\n"
                    << testkit::readFile(windowLog_);
      return false;
    }
    // A window just mapped is black until it paints.
    const std::string file = testkit::artefactFile("printer/" + shot + ".png");
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
          if (!testkit::runTool({"env", display_.environmentEntry(), "import", "-window", id, file}).ok()) return false;
          const QImage picture(QString::fromStdString(file));
          return !picture.isNull() && picture.pixel(picture.width() / 2, picture.height() / 2) != qRgb(0, 0, 0) &&
                 picture.pixel(10, 10) != qRgb(0, 0, 0);
        },
        60s, 100ms))
        << title << " never painted";
    return true;
  }
  void key(const std::string& k) const { display_.xdotool({"key", k}); }
  // The copies of the document sheet `document`, typed over those shown.
  void typeCopies(const std::string& document, const std::string& copies) const {
    key("alt+c");
    EXPECT_TRUE(testkit::waitUntil([&] { return focusIn(document) == "1130"; }, 20s)) << focusIn(document);
    key("ctrl+a");
    display_.xdotool({"type", copies});
    display_.xdotool({"keyup", "ctrl", "alt"});
  }

  testkit::TempRoot root_;
  std::unique_ptr<testkit::Cupsd> cupsd_;
  testkit::VirtualDisplay display_;
  testkit::ToolProcess windowManager_;
  std::unique_ptr<testkit::ToolProcess> props_;
  std::string windowLog_;
  std::string errors_;  // the last start's standard error
  int starts_ = 0;
};

TEST_F(PropertiesRoad, TheDocumentSheetKeepsTheChoiceAndThePrinterSheetShowsTheAboutBox) {
  // The printing preferences: Landscape by its key, three copies typed,
  // OK by Enter; the choice becomes the printer's default, and the copies
  // those of its queue for other programs' jobs that ask for none.
  const std::string document = std::string(kPrinter) + " Document Properties";
  startProperties({kPrinter});
  ASSERT_TRUE(activeShown(document, "road_document_sheet"));
  key("alt+l");
  EXPECT_TRUE(testkit::waitUntil([&] { return focusIn(document) == "1135"; }, 20s)) << focusIn(document);
  typeCopies(document, "3");
  key("Return");
  EXPECT_EQ(props_->wait(30s), 0);
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter(kPrinter, h), plat::spool::error::Ok);
  const std::vector<uint8_t> stored = rqtn::readRecordValue(h, "RQTN_DevMode", sizeof(rqtn::RQTN_DevMode));
  plat::spool::closePrinter(h);
  rqtn::RQTN_DevMode dm{};
  std::memcpy(&dm, stored.data(), std::min(stored.size(), sizeof dm));
  EXPECT_EQ(dm.priv.signature, rqtn::kPrivSignature);
  EXPECT_EQ(dm.dm.dmOrientation, 2);
  EXPECT_EQ(dm.dm.dmCopies, 3);
  EXPECT_EQ(plat::spool::queueCopies("Norvalent_MFP"), 3);

  // A server that lets only its administrators change the queue: copies
  // kept as they are need no change; other copies are refused at once,
  // with no password asked for, and the queue's copies are said as they
  // stay.
  ASSERT_TRUE(cupsd_->restart(false)) << cupsd_->failure();
  struct Kept {
    const char* copies;  // typed, or null to keep them
    const char* said;    // on the standard error, or null for nothing
  } kept[] = {{nullptr, nullptr},
              {"1", "its queue keeps its earlier copies, 3: other programs' jobs that ask for no copies print 3"}};
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.copies ? k.copies : "kept");
    startProperties({kPrinter});
    ASSERT_TRUE(activeShown(document, "road_document_sheet_kept"));
    if (k.copies) {
      typeCopies(document, k.copies);
    }
    key("Return");
    EXPECT_EQ(props_->wait(30s), 0);
    props_->stop(1);
    const std::string errors = testkit::readFile(errors_);
    if (k.said) EXPECT_NE(errors.find(k.said), std::string::npos) << errors;
    else EXPECT_EQ(errors.find("copies"), std::string::npos) << errors;
    EXPECT_EQ(plat::spool::queueCopies("Norvalent_MFP"), 3);
  }
  ASSERT_TRUE(cupsd_->restart(true)) << cupsd_->failure();

  // The printer sheet: About by its key opens the driver's About box from
  // the driver's folder; Enter closes it, Escape cancels the sheet.
  const std::string printer = std::string(kPrinter) + " Properties";
  startProperties({"/P", kPrinter});
  ASSERT_TRUE(activeShown(printer, "road_printer_sheet"));
  key("alt+a");
  EXPECT_TRUE(activeShown("About", "road_about"));
  key("Return");
  EXPECT_TRUE(testkit::waitUntil([&] { return !focusIn(printer).empty(); }, 20s));
  key("Escape");
  EXPECT_EQ(props_->wait(30s), 1);

  // A printer whose queue the server lost (its next print makes it again)
  // keeps no copies there, and nothing is said of a queue's copies.
  ASSERT_TRUE(testkit::runTool({"lpadmin", "-x", "Norvalent_MFP"}).ok());
  startProperties({kPrinter});
  ASSERT_TRUE(activeShown(document, "road_document_sheet_no_queue"));
  typeCopies(document, "2");
  key("Return");
  EXPECT_EQ(props_->wait(30s), 0);
  props_->stop(1);
  const std::string errors = testkit::readFile(errors_);
  EXPECT_EQ(errors.find("copies"), std::string::npos) << errors;
}

}  // namespace
