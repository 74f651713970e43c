// Printing the selected documents through the Adjunct library's print
// routine onto a raw queue of a private cupsd, the jobs read back with
// pdfinfo and pdftoppm; and sending them to a sending place whose program
// (a real process) changes, removes or adds pages, which come back into
// the documents.
#include <paperdesk/app.h>
#include <paperdesk/bound_libraries.h>
#include <plat/crash_point.h>
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <testkit/crash_steps.h>
#include <testkit/cupsd.h>
#include <testkit/printed.h>
#include <testkit/raw_queue.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../store/buffers.h"
#include "adjunct_key.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

namespace script = plat::ui::script;
using paperdesk::AdjunctEntry;
using paperdesk::DocumentNo;
using namespace std::chrono_literals;

// A black-and-white page showing `bars` black bars across its middle, so
// that a printed or handed-back page tells which page it was.
II_PGINFO* barPage(uint32_t number, int bars) {
  II_PGINFO* page = pixelPage(number, PageSpec{0, 400, 300, 100, 40, 30});
  auto* image = static_cast<II_PGIMGINFO*>(paperdesk::blockData(page->PgImg));
  uint8_t* bits = iiPageBits(image);
  std::memset(bits, 0xFF, image->dwImgSize);  // palette entry 1 is white
  for (int bar = 0; bar < bars; ++bar)
    for (uint32_t y = 100; y < 200; ++y)
      for (int x = 20 + 40 * bar; x < 40 + 40 * bar; ++x)
        bits[y * image->dwLineBytes + uint32_t(x) / 8] &= uint8_t(~(0x80 >> (x % 8)));
  return page;
}

// Both take documents of attached files only.
class BarDocuments : public ViewTest {
 protected:
  void configure() override {
    replaceLine("ExpandFunction=0", "ExpandFunction=1");
  }
  // A document of pages showing the given bar counts.
  DocumentNo barDocument(FolderNo folder, const std::string& name, std::vector<int> bars, int left = 0) {
    std::vector<II_PGINFO*> pages;
    for (size_t i = 0; i < bars.size(); ++i) pages.push_back(barPage(uint32_t(i + 1), bars[i]));
    return makeDocumentOf(folder, name, pages, left, 0);
  }
  // A document of one attached file, of the open folder.
  DocumentNo filesDocument(const std::string& name) {
    EXPECT_TRUE(testkit::writeFile(at(name), "words\n"));
    DocumentNo files = 0;
    EXPECT_EQ(area().ImportDocumentFromSpecificationFile(at(name), 0, &files, 0, 0, 1), 1);
    return files;
  }
};

class Printing : public BarDocuments {
 protected:
  void SetUp() override {
    BarDocuments::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    cupsd_ = std::make_unique<testkit::Cupsd>(std::vector<std::pair<std::string, std::string>>{}, root());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
    peer_ = std::make_unique<testkit::RawQueuePeer>("deskq");
    ASSERT_TRUE(peer_->ready()) << peer_->failure();
    ASSERT_EQ(plat::spool::setDefaultPrinter("deskq"), 0u);
  }
  void TearDown() override {
    testkit::waitUntil([this] { return !jobRunning(); }, 240s);
    peer_.reset();
    cupsd_.reset();
    ViewTest::TearDown();
  }
  bool jobRunning() {
    return app().adjunct.entry<int32_t (*)()>(AdjunctEntry::PrintRtnGetStatusOfPageImagePrint)() != 0;
  }
  // A document of pages showing the given bar counts.
  void select(std::vector<DocumentNo> documents) {
    area().AllUnselectionOfFolderDocument(0);
    for (DocumentNo d : documents) ASSERT_EQ(area().SelectFolderDocument(d), 1);
  }
  // Prints the selection with the dialog answering `range` (from..to).
  int print(plat::ui::PrintRange range, uint32_t from = 0, uint32_t to = 0) {
    plat::ui::PrintChoice c;
    c.printer = "deskq";
    c.range = range;
    c.fromPage = from, c.toPage = to;
    script::Script s;
    s.print(c);
    return area().PrintSelectedFolderDocument();
  }
  // The bars of every page of job n (from 1) of the queue.
  std::vector<int> job(int n) {
    EXPECT_TRUE(testkit::waitUntil([this] { return !jobRunning(); }, 240s));
    if (!peer_->waitForConnections(n, 60)) return {-1};
    const std::string file = at("job" + std::to_string(n) + ".pdf");
    testkit::writeFile(file, testkit::nthPdf(peer_->bytes(), n));
    std::vector<int> out;
    for (const testkit::PrintedPage& p : testkit::renderPdf(file, 50)) out.push_back(p.darkRunsAcrossMiddle());
    EXPECT_EQ(int(out.size()), testkit::pdfPageCount(file));
    return out;
  }
  void setTwoUp(bool on) {
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                          adjunctComponentKey(app().adjunct.configPath), key),
              plat::registry::Result::Ok);
    key.setDword("N up print", on ? 1 : 0);
  }

  std::unique_ptr<testkit::Cupsd> cupsd_;
  std::unique_ptr<testkit::RawQueuePeer> peer_;
};

TEST_F(Printing, RangesDocumentsAndTheirPlacesInTheJob) {
  const DocumentNo four = barDocument(kDesk, "Four", {1, 2, 3, 4});
  const DocumentNo a = barDocument(kDesk, "A", {1}, 100), b = barDocument(kDesk, "B", {2, 3}, 200),
                   c = barDocument(kDesk, "C", {4}, 300);
  open(kDesk);
  // A cancelled dialog prints nothing.
  select({four});
  {
    script::Script s;
    s.print(std::nullopt);
    EXPECT_EQ(area().PrintSelectedFolderDocument(), 0);
  }
  EXPECT_FALSE(jobRunning());
  // One document of several pages: pages 2 to 3 alone, first and last of
  // the job and of the document.
  EXPECT_EQ(print(plat::ui::PrintRange::Pages, 2, 3), 1);
  EXPECT_EQ(job(1), (std::vector<int>{2, 3}));
  // Three documents of 1, 2 and 1 pages make one job of four pages, in list order.
  select({c, a, b});
  EXPECT_EQ(print(plat::ui::PrintRange::All), 1);
  EXPECT_EQ(job(2), (std::vector<int>{1, 2, 3, 4}));
  // Two pages a sheet: each document starts a sheet of its own, so the
  // document places were 5; 1, 4; 5.
  setTwoUp(true);
  EXPECT_EQ(print(plat::ui::PrintRange::All), 1);
  EXPECT_EQ(job(3).size(), 3u);
  setTwoUp(false);
  // One page of one document.
  select({c});
  EXPECT_EQ(print(plat::ui::PrintRange::All), 1);
  EXPECT_EQ(job(4), (std::vector<int>{4}));
  EXPECT_EQ(peer_->finishedConnections(), 4);
}

// File > Print and the plug-in bar's print button on the main frame:
// one job each of the selection, its PDF read back with pdfinfo.
TEST_F(Printing, TheFramesMenuAndThePluginBarsButtonPrintTheSelection) {
  const DocumentNo a = barDocument(kDesk, "A", {1, 2}), b = barDocument(kDesk, "B", {3}, 200);
  open(kDesk);
  select({a, b});
  plat::ui::PrintChoice all;
  all.printer = "deskq";
  all.range = plat::ui::PrintRange::All;
  {
    script::Script s;
    s.print(all);
    frame().UpdateMenuStatus();
    script::FrameDriver(frame()).chooseMenuCommand(paperdesk::cmd::Print);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(job(1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(testkit::pdfPageCount(at("job1.pdf")), 3);
  select({b});
  {
    script::Script s;
    s.print(all);
    plat::message::sendMessage(frame().windowHandle("Paperdesk Main Frame"), paperdesk::kPluginBase + 1, 0, 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(job(2), (std::vector<int>{3}));
  EXPECT_EQ(testkit::pdfPageCount(at("job2.pdf")), 1);
}

TEST_F(Printing, DocumentsOfAttachedFilesHaveNoPagesToPrintAndAHeldFolderRefuses) {
  const DocumentNo paged = barDocument(kShared, "Paged", {2});
  open(kShared);
  const DocumentNo files = filesDocument("zz-notes.txt");
  ASSERT_NE(files, 0u);
  // Alone it has no page to print; listed after another it gives none and
  // the other's page still ends the job.
  select({files});
  EXPECT_EQ(print(plat::ui::PrintRange::All), 0);
  select({files, paged});
  EXPECT_EQ(print(plat::ui::PrintRange::All), 1);
  EXPECT_EQ(job(1), (std::vector<int>{2}));
  EXPECT_FALSE(jobRunning());
  // Another computer's lock on the folder: no dialog, nothing printed.
  testkit::ToolProcess other;
  ASSERT_TRUE(other.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", PEER, programFolder(),
                           folders[kShared].path, "hold"}));
  ASSERT_EQ(other.readLine(60s), std::optional<std::string>("held"));
  {
    script::Script s;
    EXPECT_EQ(area().PrintSelectedFolderDocument(), 0);
    EXPECT_TRUE(s.asked().empty());
  }
  other.closeInput();
  EXPECT_EQ(other.wait(60s), 0);
  EXPECT_EQ(peer_->finishedConnections(), 1);
}

// Sending place 0 is the test program: transfer `format`, its pages
// handed back (`update`), changed as PLUGIN_APP_ACTION says.
class Sending : public BarDocuments {
 protected:
  void configure() override {
    BarDocuments::configure();
    // The transfer files go to a folder of this test's own.
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kAdjunctKey, key),
              plat::registry::Result::Ok);
    key.setString("Send file create directory", rootPath("send"));
  }
  void SetUp() override {
    BarDocuments::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    record = dir() + "/plugin.record";
    setenv("PLUGIN_APP_RECORD", record.c_str(), 1);
    setenv("PLUGIN_APP_ACTION", "none", 1);
  }
  void TearDown() override {
    unsetenv("PLUGIN_APP_RECORD");
    unsetenv("PLUGIN_APP_ACTION");
    ViewTest::TearDown();
  }
  void place(uint32_t format, bool update, const char* action) {
    setenv("PLUGIN_APP_ACTION", action, 1);
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                          adjunctComponentKey(app().adjunct.configPath), key),
              plat::registry::Result::Ok);
    key.setDword("Number of plug-in application", 1);
    key.setString("Plug-in application name 0", "Changer");
    key.setString("Plug-in application file 0", PLUGIN_TEST_APP);
    key.setDword("Plug-in application type 0", 1);
    key.setDword("Plug-in application file format 0", format);
    key.setDword("Plug-in application file compression format 0", 0);
    key.setDword("Plug-in applicatoin file quality factor 0", 0);
    key.setDword("Plug-in application horizontal resolution 0", 0);
    key.setDword("Plug-in application vertical resolution 0", 0);
    key.setDword("Plug-in applicatoin update 0", update ? 1 : 0);
    key.setDword("Plug-in application transmission check message 0", 0);
    const auto bar = plat::message::HWND(uintptr_t(app().GetPluginWindow()));
    ASSERT_NE(bar, 0u);
    plat::message::sendMessage(bar, paperdesk::kPluginBase + 9, 0, 0);
    QApplication::processEvents();
    ASSERT_EQ(frame().NumberOfPluginApplications(), 1u);
  }
  // The bars of each stored page of the document, and whether it is black.
  std::vector<int> stored(DocumentNo d) {
    CFdrDocCtrl* t = tile(d);
    return t ? barsOf(*t) : std::vector<int>{};
  }
  static std::vector<int> barsOf(CFdrDocCtrl& tile) {
    std::vector<int> out;
    CFdrDocCtrl* t = &tile;
    for (uint32_t p = 1; p <= t->GetNumberOfPages(); ++p) {
      II_PGIMGINFO* image = nullptr;
      if (!t->GetPageImage(&image, p) || !image) {
        out.push_back(-1);
        continue;
      }
      // Bottom-up or top-down, the middle line crosses the bars.
      const uint8_t* line = iiPageBits(image) + size_t(image->dwNumLines / 2) * image->dwLineBytes;
      int bars = 0;
      bool inside = false, white = false;
      for (uint32_t x = 0; x < image->dwNumHPxl; ++x) {
        const bool one = (line[x / 8] >> (7 - x % 8)) & 1;
        // The palette says which bit value is black.
        const bool black = one == (image->byPalette[0] != 0);
        white |= !black;
        if (black && !inside) ++bars;
        inside = black;
      }
      out.push_back(white ? bars : 99);  // 99: all black
      iiGlobalFree(image);
    }
    return out;
  }
  // The files the program was started with, once `starts` starts are recorded.
  std::vector<std::string> handed(size_t starts) {
    std::vector<std::string> out;
    testkit::waitUntil([&] {
      out.clear();
      size_t ends = 0;
      std::ifstream in(record);
      for (std::string line; std::getline(in, line);) {
        if (line == "END") ++ends;
        else if (line != "ARGS" && line.rfind("CWD ", 0) != 0 && line.rfind("PID ", 0) != 0)
          out.push_back(line.substr(line.rfind('/') + 1));
      }
      return ends >= starts;
    });
    return out;
  }
  std::vector<std::string> attachmentPages(DocumentNo d) {
    std::vector<std::string> out;
    CFdrDocCtrl* t = tile(d);
    for (uint32_t p = 0; p <= t->GetNumberOfPages(); ++p)
      for (int k = 0; k < t->GetNumberOfOriginalData(p); ++k) {
        std::string name;
        t->GetNameOfOriginalData(name, p, uint32_t(k));
        out.push_back(std::to_string(p) + ":" + name);
      }
    return out;
  }
  std::string record;
};

TEST_F(Sending, FewerPagesTakeTheirFilesToTheLastAndMorePagesAreAppended) {
  const DocumentNo report = barDocument(kDesk, "Report", {1, 2, 3});
  open(kDesk);
  ASSERT_TRUE(testkit::writeFile(at("terms.txt"), "terms\n"));
  ASSERT_EQ(tile(report)->AttachOriginalData(3, "terms.txt", at("terms.txt"), true), 1);
  // One file a page; the program removes page 3's.
  place(3, true, "delete:_3.");
  ASSERT_EQ(area().SelectFolderDocument(report), 1);
  EXPECT_EQ(area().SendingToPluginApplicationSelectedFolderDocument(0), 1);
  EXPECT_EQ(handed(3), (std::vector<std::string>{"Report_1.tif", "Report_2.tif", "Report_3.tif"}));
  EXPECT_EQ(stored(report), (std::vector<int>{1, 2}));
  EXPECT_EQ(attachmentPages(report), (std::vector<std::string>{"2:terms.txt"}));
  EXPECT_FALSE(tile(report)->IsDocumentInUse());
  EXPECT_EQ(tile(report)->ExistDocumentOpenInformation(), 0);
  // One file a document; the program adds two black pages.
  std::remove(record.c_str());
  place(4, true, "append2");
  EXPECT_EQ(area().SendingToPluginApplicationSelectedFolderDocument(0), 1);
  EXPECT_EQ(handed(1), (std::vector<std::string>{"Report.tif"}));
  EXPECT_EQ(stored(report), (std::vector<int>{1, 2, 99, 99}));
  EXPECT_EQ(attachmentPages(report), (std::vector<std::string>{"2:terms.txt"}));
  // A place that hands nothing back leaves the document as it is.
  std::remove(record.c_str());
  place(3, false, "invert");
  EXPECT_EQ(area().SendingToPluginApplicationSelectedFolderDocument(0), 1);
  EXPECT_EQ(handed(4).size(), 4u);
  EXPECT_EQ(stored(report), (std::vector<int>{1, 2, 99, 99}));
  EXPECT_EQ(tile(report)->ExistDocumentOpenInformation(), 0);
}

// A page whose write-back fails is told of, by the document's name
// (before, the write-back went on and the send counted as done).
TEST_F(Sending, AWriteBackWhosePageCannotBeWrittenSaysSo) {
  const DocumentNo report = barDocument(kDesk, "Report", {1, 2, 3});
  open(kDesk);
  place(3, true, "invert");
  ASSERT_EQ(area().SelectFolderDocument(report), 1);
  {
    ScribeSpy spy(app());
    spy.failWriteAt = 2;
    script::Script s;
    s.messageBox(plat::ui::id::Ok, "'Report'");
    EXPECT_EQ(area().SendingToPluginApplicationSelectedFolderDocument(0), 1);
    EXPECT_EQ(s.unanswered(), 0u);
    EXPECT_EQ(spy.writes, 2);  // no page after the failed one is written
  }
  EXPECT_EQ(tile(report)->GetNumberOfPages(), 3u);
  EXPECT_EQ(tile(report)->ExistDocumentOpenInformation(), 0);
}

// A write-back killed at each step (in a child process that opens the
// folder and sends the document to a program that inverts every page): the
// folder's next open finds every page as the program left it or none
// (before, a kill between two pages left the first inverted only).
TEST_F(Sending, AWriteBackKilledAtEachStepChangesEveryPageOrNone) {
  const DocumentNo report = barDocument(kDesk, "Report", {1, 2, 3});
  place(3, true, "invert");
  const KeptDirectory desk(folders[kDesk].path);
  const auto found = [&] {
    const std::string documents = recoveredDocuments(kDesk, [](CFdrDocCtrl& t, std::ostream& out) {
      out << "bars";
      for (const int bars : barsOf(t)) out << " " << bars;
    });
    return documents + journalsIn(desk.path());
  };
  const std::string none = found();
  ASSERT_EQ(none, "bars 1 2 3\n");
  const auto sendIn = [&](int step) {
    desk.putBack();
    std::filesystem::remove_all(rootPath("send"));  // what a killed send left there
    std::filesystem::create_directories(rootPath("send"));
    return testkit::inChildProcess([&] {
      frame().setUpdatesEnabled(false);  // the child has no painting threads
      open(kDesk);
      if (area().SelectFolderDocument(report) != 1) return 4;
      if (step) ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      return area().SendingToPluginApplicationSelectedFolderDocument(0) == 1 ? 0 : 4;
    });
  };
  ASSERT_EQ(sendIn(0), 0);
  const std::string whole = found();
  ASSERT_NE(whole, none);
  EXPECT_GT(testkit::expectNoneOrWholeAtEachStep(sendIn, found, none, whole), 10);
}

// The document format carries the attached files there and back: what
// comes back replaces them, and the copies read back are gone after.
TEST_F(Sending, TheDocumentFormatBringsTheAttachedFilesBack) {
  const DocumentNo report = barDocument(kDesk, "Report", {1, 2});
  open(kDesk);
  ASSERT_TRUE(testkit::writeFile(at("terms.txt"), "terms\n"));
  ASSERT_TRUE(testkit::writeFile(at("cover.txt"), "cover\n"));
  ASSERT_EQ(tile(report)->AttachOriginalData(2, "terms.txt", at("terms.txt"), true), 1);
  ASSERT_EQ(tile(report)->AttachOriginalData(0, "cover.txt", at("cover.txt"), true), 1);
  place(1, true, "none");
  ASSERT_EQ(area().SelectFolderDocument(report), 1);
  EXPECT_EQ(area().SendingToPluginApplicationSelectedFolderDocument(0), 1);
  EXPECT_EQ(handed(1).size(), 1u);
  EXPECT_EQ(stored(report), (std::vector<int>{1, 2}));
  EXPECT_EQ(attachmentPages(report), (std::vector<std::string>{"0:cover.txt", "2:terms.txt"}));
  std::string file;
  ASSERT_EQ(tile(report)->GetFileNameOfOriginalData(file, 2, 0), 1);
  EXPECT_EQ(testkit::readFile(file), "terms\n");
  ASSERT_EQ(tile(report)->GetFileNameOfOriginalData(file, 0, 0), 1);
  EXPECT_EQ(testkit::readFile(file), "cover\n");
  // No copy of an attached file is left in the send folder.
  for (const auto& e : std::filesystem::directory_iterator(rootPath("send")))
    EXPECT_NE(e.path().extension(), ".txt") << e.path();
}

// The plug-in bar's button with documents selected, through the main
// frame: the selection is handed over and comes back changed; with a
// document of attached files alone among the selection nothing is sent.
TEST_F(Sending, TheBarsButtonSendsTheSelectionThroughTheFrame) {
  const DocumentNo report = barDocument(kDesk, "Report", {1, 2});
  open(kDesk);
  const DocumentNo files = filesDocument("notes.txt");
  ASSERT_NE(files, 0u);
  place(3, true, "invert");
  const auto frameWindow = frame().windowHandle("Paperdesk Main Frame");
  area().AllUnselectionOfFolderDocument(0);
  ASSERT_EQ(area().SelectFolderDocument(report), 1);
  plat::message::sendMessage(frameWindow, paperdesk::kPluginBase + 2, 0, 0);
  EXPECT_EQ(handed(1), (std::vector<std::string>{"Report_1.tif", "Report_2.tif"}));
  EXPECT_EQ(stored(report), (std::vector<int>{2, 3}));  // inverted: black around the white bars

  std::remove(record.c_str());
  ASSERT_EQ(area().SelectFolderDocument(files), 1);
  ASSERT_EQ(app().GetNumberOfSelectedAttachOnlyDocuments(), 1u);
  {
    script::Script s;
    plat::message::sendMessage(frameWindow, paperdesk::kPluginBase + 2, 0, 0);
    EXPECT_TRUE(s.asked().empty());
  }
  EXPECT_FALSE(std::ifstream(record).good());
  EXPECT_EQ(stored(report), (std::vector<int>{2, 3}));
}

TEST_F(Sending, DocumentsOfAttachedFilesOrInUseAreNotHandedOver) {
  const DocumentNo held = barDocument(kShared, "Held", {1}), free = barDocument(kShared, "Free", {2}, 100);
  open(kShared);
  const DocumentNo files = filesDocument("notes.txt");
  place(3, true, "invert");
  testkit::ToolProcess viewer;
  ASSERT_TRUE(viewer.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", PEER, programFolder(),
                            folders[kShared].path, "open", std::to_string(held)}));
  ASSERT_EQ(viewer.readLine(60s), std::optional<std::string>("open"));
  // Every selected document open elsewhere: refused before anything is handed over.
  area().AllUnselectionOfFolderDocument(0);
  ASSERT_EQ(area().SelectFolderDocument(held), 1);
  {
    script::Script s;
    s.messageBox(plat::ui::id::Ok, "Application was not able to started.");
    EXPECT_EQ(area().SendingToPluginApplicationSelectedFolderDocument(0), 1);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  // With the others, the one in use and the one of attached files are
  // named and passed over; the free one is changed.
  ASSERT_EQ(area().SelectFolderDocument(free), 1);
  ASSERT_EQ(area().SelectFolderDocument(files), 1);
  {
    script::Script s;
    s.messageBox(plat::ui::id::Ok, "Computer Name : DESK-B\nUser Name : bob");
    s.messageBox(plat::ui::id::Ok, "notes");
    EXPECT_EQ(area().SendingToPluginApplicationSelectedFolderDocument(0), 1);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(handed(1), (std::vector<std::string>{"Free.tif"}));
  EXPECT_EQ(stored(free), (std::vector<int>{3}));  // inverted: black around two white bars
  EXPECT_EQ(stored(held), (std::vector<int>{1}));
  EXPECT_EQ(tile(files)->ExistDocumentOpenInformation(), 0);
  viewer.closeInput();
  EXPECT_EQ(viewer.wait(60s), 0);
}

}  // namespace
}  // namespace pdtest
