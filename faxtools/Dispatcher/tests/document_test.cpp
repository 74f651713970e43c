// The document choice on a real send panel: the open dialog scripted, the
// refused kinds, the roads by kind with a printer that records what it is
// asked (and, as the fax printer would, writes the pages into the document
// TIFF under the TIFF lock), the panel waiting until the preview's timer
// has the pages, and the desktop's printer as it stands.
#include "panel_fixture.h"
#include "support.h"

#include <dispatcher/document_printing.h>
#include <faxtools/form_helpers.h>
#include <dispatcher/panel/page_view.h>
#include <dispatcher/panel/preview_window.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/small_dialogs.h>
#include <dispatcher/startup.h>

#include <plat/file.h>
#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/spool_fax.h>
#include <plat/ui/script.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QTimer>

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace dispatcher {
namespace {

using namespace std::chrono_literals;
using plat::ui::script::Script;
namespace fs = std::filesystem;
namespace pn = panel;
namespace id = plat::ui::id;

TEST(DocumentChoice, KindsTitlesAndFolders) {
  EXPECT_EQ(documentKind("Report.DOC"), DocumentKind::Word);
  EXPECT_EQ(documentKind("sheet.xls"), DocumentKind::Excel);
  EXPECT_EQ(documentKind("talk.PPT"), DocumentKind::PowerPoint);
  EXPECT_EQ(documentKind("report.docx"), DocumentKind::Other);  // "ocx"
  EXPECT_EQ(documentKind("notes.txt"), DocumentKind::Other);
  EXPECT_TRUE(refusedKind("setup.EXE", "exe,bat"));
  EXPECT_TRUE(refusedKind("run.bat", "exe,bat"));
  EXPECT_FALSE(refusedKind("run.bat", "exe, bat"));  // elements are not trimmed
  EXPECT_FALSE(refusedKind("notes.txt", "exe,bat"));
  EXPECT_FALSE(refusedKind("x", ""));
  EXPECT_EQ(fileTitle("/home/a/docs/letter.doc"), "letter.doc");
  EXPECT_EQ(folderOfChoice("/home/a/docs/letter.doc"), "/home/a/docs");
  // 32 characters, whatever their bytes.
  EXPECT_EQ(jobDocumentTitle("/d/" + std::string(30, 'n') + "\xC3\xA4\xC3\xA4.doc"),
            std::string(30, 'n') + "\xC3\xA4\xC3\xA4");
  EXPECT_EQ(jobDocumentTitle("/d/Bericht über Änderungen für Zoë Møller.doc"), "Bericht über Änderungen für Zoë ");
  testkit::TempFolder dir;
  EXPECT_EQ(choiceStartFolder(" " + dir.path() + " ", "/prog"), dir.path());
  EXPECT_EQ(choiceStartFolder(dir.path() + "/gone", "/prog"), "/prog");
  EXPECT_EQ(choiceStartFolder("", "/prog"), "/prog");
}

// Records what it is asked and answers as it is told; its printTo writes
// the pages into the document TIFF under the lock, as the fax printer does.
struct RecordingPrinter : DocumentPrinter {
  std::vector<std::string> asked;
  int32_t officeResult = 1;
  bool printResult = true, openResult = true;
  std::function<void()> print;
  bool printTo(const std::string& path, const std::string& printer) override {
    asked.push_back("printto " + fileTitle(path) + " " + printer);
    if (printResult && print) print();
    return printResult;
  }
  int32_t printOffice(DocumentKind kind, const std::string& path, const std::string& printer) override {
    asked.push_back("office " + std::to_string(static_cast<int>(kind)) + " " + fileTitle(path) + " " + printer);
    if (officeResult == 1 && print) print();
    return officeResult;
  }
  bool open(const std::string& path) override {
    asked.push_back("open " + fileTitle(path));
    return openResult;
  }
};

class DocumentTest : public testing::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    setOptions({{"CrossFile", ""}});
    fs::create_directories(plat::path::join(folder, "common"));
    docs = rootPath("docs");
    fs::create_directories(docs);
    for (const char* name : {"Report.DOC", "sheet.xls", "notes.txt", "setup.exe", "talk.ppt"})
      ASSERT_TRUE(testkit::writeFile(plat::path::join(docs, name), "some text\n"));
    ASSERT_TRUE(testkit::writeFile(plat::path::join(docs, "empty.txt"), ""));
  }
  // The panel with the recording printer (or the desktop's).
  void openDocumentPanel(bool recording = true) {
    openPanel();
    if (!recording) return;
    auto p = std::make_unique<RecordingPrinter>();
    printer = p.get();
    printer->print = [this] {
      const TiffLock lock = panel->tiffLock();
      const int32_t h = lock.lock();
      testing::writeBilevelTiff(s.settings.documentTiff(), 1728, 800, 200, 200, 2);
      lock.unlock(h);
    };
    panel->setDocumentPrinter(std::move(p));
  }
  std::string doc(const char* name) { return plat::path::join(docs, name); }

  std::string docs;
  RecordingPrinter* printer = nullptr;
};

TEST_F(DocumentTest, EachKindTakesItsRoadAndThePreviewTakesThePages) {
  openDocumentPanel();
  const Labels& l = s.labels;
  struct Case {
    const char* file;
    int32_t office;
    bool print, open;
    std::vector<std::string> boxes;
    std::vector<std::string> asked;
    bool recorded;  // the document's title kept
    bool waits;     // the panel waits for the printed pages
  };
  const std::string queue = s.settings.printerDriverName;
  const Case cases[] = {
      {"Report.DOC", 1, true, true, {}, {"office 0 Report.DOC " + queue}, true, true},
      {"notes.txt", 1, true, true, {}, {"printto notes.txt " + queue}, true, true},
      {"setup.exe", 1, true, true, {"Message43"}, {}, false, false},
      {"sheet.xls", 0, true, true, {"Message43"}, {"office 1 sheet.xls " + queue}, false, false},
      {"Report.DOC", -1, true, true, {}, {"office 0 Report.DOC " + queue}, false, false},
      {"notes.txt", 1, false, true, {"Message42"}, {"printto notes.txt " + queue, "open notes.txt"}, true, false},
      {"talk.ppt", 1, false, false, {}, {"office 2 talk.ppt " + queue}, true, true},
      {"notes.txt",
       1,
       false,
       false,
       {"Message42", "Message43"},
       {"printto notes.txt " + queue, "open notes.txt"},
       false,
       false},
      // Nothing to print and nothing to open: told so, neither road taken.
      {"empty.txt", 1, true, true, {"Message41"}, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    killFileIfExists(s.settings.documentTiff());
    panel->document().present = false;
    panel->document().title.clear();
    panel->document().ready = true;
    printer->asked.clear();
    printer->officeResult = c.office;
    printer->printResult = c.print;
    printer->openResult = c.open;
    Script script;
    script.openFile(doc(c.file));
    for (const std::string& key : c.boxes) script.messageBox(id::Ok, l.get(key));
    // Timer2 due at once, as it is when the choice ends just as its second
    // runs out: the events the printing notice runs as it shows reach it.
    QTimer& timer2 = *panel->controls().timer2;
    const int interval = timer2.interval();
    timer2.start(0);
    panel->command(pn::kCommand1 + 0);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(printer->asked, c.asked);
    EXPECT_EQ(panel->document().folder, docs);
    EXPECT_EQ(panel->document().present, c.recorded);
    EXPECT_EQ(panel->document().title, c.recorded ? c.file : "");
    if (c.waits) {
      // Disabled until the preview's timer has the pages, then enabled by Timer2.
      EXPECT_FALSE(panel->isEnabled());
      EXPECT_TRUE(panel->printNotice().isVisible());
      ASSERT_TRUE(pump([&] { return panel->isEnabled(); }));
      EXPECT_TRUE(panel->document().ready);
      EXPECT_TRUE(panel->previewWindow().isVisible());
      EXPECT_EQ(panel->previewWindow().shownTab(), 2);
      EXPECT_FALSE(panel->printNotice().isVisible());
      panel->previewWindow().hide();
    } else {
      EXPECT_TRUE(panel->isEnabled());
      EXPECT_FALSE(panel->printNotice().isVisible());
    }
    timer2.setInterval(interval);
  }
  // Cancelled: nothing changes, not even the folder; the next dialog
  // starts where the last choice was.
  panel->document().folder = "/nowhere";
  Script script;
  script.openFile(std::nullopt);
  panel->command(pn::kMenu11 + 0);  // File, Choose document
  EXPECT_EQ(panel->document().folder, "/nowhere");
  EXPECT_TRUE(panel->isEnabled());
}

// The desktop's printer against the fax printer of a private cupsd, with
// a stand-in office program: a text file printed by CUPS and a Word file by
// the office program reach the preview; the roads that print nothing end
// with their boxes, and the office program is not left running.
TEST_F(DocumentTest, TheDesktopsPrinterPrintsEachKindToTheFaxPrinter) {
  testkit::Cupsd cupsd({{"nvfax", plat::path::join(testing::buildProgramFolder(), "NvFaxBackend")}}, root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  openDocumentPanel(false);
  ASSERT_EQ(plat::spool::addFaxPrinter(s.settings.printerDriverName, s.settings.faxSubkey), 0u);
  const std::string officeLog = rootPath("office.log");
  ::setenv("OFFICE_STAND_IN_LOG", officeLog.c_str(), 1);
  auto useOffice = [&](const std::string& program) {
    plat::registry::Key key;
    ASSERT_EQ(
        plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Platform\\Office", key),
        plat::registry::Result::Ok);
    key.setString("Program", program);
  };
  useOffice(testing::helperPath("spool_office_stand_in"));
  auto officeStarts = [&] {
    const std::string log = testkit::readFile(officeLog);
    return std::count(log.begin(), log.end(), '\n');
  };
  auto documentPages = [&] {
    plat::imagekit::Probe probe;
    return plat::imagekit::probe(s.settings.documentTiff(), 1, probe) == plat::imagekit::Status::Ok ? probe.pages : 0u;
  };
  PreviewWindow& preview = panel->previewWindow();  // loaded for its timer
  const Labels& l = s.labels;

  // Printed: the panel waits until the preview has the new pages.
  for (const char* name : {"notes.txt", "Report.DOC"}) {
    SCOPED_TRACE(name);
    const uint32_t before = documentPages();
    Script script;
    script.openFile(doc(name));
    panel->command(pn::kCommand1 + 0);
    EXPECT_EQ(script.asked().size(), 1u);  // the open dialog alone
    EXPECT_FALSE(panel->isEnabled());
    // (The preview lets the panel go while the printer holds the lock too.)
    ASSERT_TRUE(pump([&] { return panel->isEnabled() && documentPages() == before + 1 && preview.isVisible(); }, 90s))
        << cupsd.errorLog();
    EXPECT_EQ(panel->document().title, name);
    preview.hide();
  }
  EXPECT_EQ(officeStarts(), 1);
  // A document the printer's filters refuse is not printed, so that the
  // choice goes on to open it.
  ASSERT_TRUE(testkit::writeFile(doc("broken.pdf"), "%PDF-1.4\nno objects at all\n%%EOF\n"));
  EXPECT_FALSE(makeDesktopPrinter(s.messages)->printTo(doc("broken.pdf"), s.settings.printerDriverName));

  // Nothing printed: each road's boxes, the panel usable again, the last
  // document's title kept.
  ASSERT_TRUE(testkit::writeFile(doc("broken.doc"), "fail\n"));
  ASSERT_TRUE(testkit::writeFile(doc("data.bin"), std::string("\x01\x02\x03\x00\xff\xfe", 6)));
  plat::file::File held;  // the Word file open in another program
  struct Case {
    const char* what;
    const char* file;
    std::function<void()> arrange;
    std::vector<std::string> boxes;
    int officeStarted;
  };
  const Case cases[] = {
      {"a Word file in use",
       "Report.DOC",
       [&] {
         ASSERT_EQ(
             held.open(doc("Report.DOC"), plat::file::kRead, plat::file::kShareRead, plat::file::Create::OpenExisting),
             plat::file::Status::Ok);
       },
       {"Message57"},
       0},
      {"the office program fails", "broken.doc", [] {}, {"Message43"}, 1},
      {"a type no road prints, and no program opens", "data.bin", [] {}, {"Message42", "Message43"}, 0},
      {"the fax printer is not installed",
       "sheet.xls",
       [&] { s.settings.printerDriverName = "Other Fax"; },
       {"Message43"},
       0},
      {"no office program", "talk.ppt", [&] { useOffice(rootPath("no-such-office")); }, {"Message20", "Message43"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto starts = officeStarts();
    c.arrange();
    Script script;
    script.openFile(doc(c.file));
    for (const std::string& key : c.boxes) script.messageBox(id::Ok, l.get(key));
    panel->command(pn::kCommand1 + 0);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(script.asked().size(), c.boxes.size() + 1);
    EXPECT_EQ(officeStarts(), starts + c.officeStarted);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_FALSE(panel->printNotice().isVisible());
    EXPECT_EQ(panel->document().title, "Report.DOC");
    held.close();
    // The boxes of two labels have both on two lines.
    for (auto [first, second] : {std::pair{"Message57", "Message58"}, std::pair{"Message20", "Message21"}})
      if (c.boxes.front() == first && script.asked().size() > 1) {
        EXPECT_EQ(script.asked()[1].text, l.get(first) + "\n" + l.get(second));
      }
  }
}

// Another program prints to the fax printer: the pages reach the preview
// through its timer, and the send takes them.
TEST_F(DocumentTest, PagesPrintedFromAnotherProgramReachThePreviewAndTheSend) {
  testkit::Cupsd cupsd({{"nvfax", plat::path::join(testing::buildProgramFolder(), "NvFaxBackend")}}, root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  openDocumentPanel(false);
  ASSERT_EQ(plat::spool::addFaxPrinter(s.settings.printerDriverName, s.settings.faxSubkey), 0u);
  PreviewWindow& preview = panel->previewWindow();  // loaded for its timer
  std::string text;
  for (int i = 1; i <= 3; ++i) text += "A line of the letter " + std::to_string(i) + "\n";
  const std::string letter = rootPath("letter.txt");
  ASSERT_TRUE(testkit::writeFile(letter, text));
  const std::string queue = plat::spool::faxPrinterQueue(s.settings.printerDriverName);
  ASSERT_GT(cupsPrintFile(queue.c_str(), letter.c_str(), "letter", 0, nullptr), 0) << cupsLastErrorString();
  ASSERT_TRUE(
      pump([&] { return preview.isVisible() && preview.shownTab() == 2 && !preview.thumbnail(1).isHidden(); }, 60s))
      << cupsd.errorLog();
  EXPECT_EQ(preview.thumbnail(1).toolTip().toStdString(), "1 / 1");

  // Sent without a cover sheet: one row, the page fitted to the fax width.
  panel->options().crossAddition = 2;
  ASSERT_EQ(panel->recipients().addDirectEntry("0123", "Ann", ""), RecipientList::Added::Done);
  Script script;
  script.messageBox(id::Ok, s.labels.get("Message32"));
  panel->command(pn::kCommand1 + 1);
  EXPECT_EQ(script.unanswered(), 0u);
  plat::imagekit::Probe probe;
  ASSERT_EQ(plat::imagekit::probe(plat::path::join(s.settings.outFolder(), "SND00001.tif"), 1, probe),
            plat::imagekit::Status::Ok);
  EXPECT_EQ(probe.pages, 1u);
  EXPECT_EQ(probe.page.width, 1728u);
}

// Two faxes in a row, the first from the open dialog, the second printed
// to the fax printer by another program: each job carries only its own
// pages, since a queued fax leaves no pages behind for the next.
TEST_F(DocumentTest, EachFaxOfTwoInARowCarriesOnlyItsOwnPages) {
  testkit::Cupsd cupsd({{"nvfax", plat::path::join(testing::buildProgramFolder(), "NvFaxBackend")}}, root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  openDocumentPanel(false);
  ASSERT_EQ(plat::spool::addFaxPrinter(s.settings.printerDriverName, s.settings.faxSubkey), 0u);
  PreviewWindow& preview = panel->previewWindow();  // loaded for its timer
  panel->options().crossAddition = 2;
  auto pagesOf = [](const std::string& path) {
    plat::imagekit::Probe probe;
    return plat::imagekit::probe(path, 1, probe) == plat::imagekit::Status::Ok ? probe.pages : 0u;
  };
  auto send = [&](const char* number) {
    ASSERT_EQ(panel->recipients().addDirectEntry(number, "", ""), RecipientList::Added::Done);
    Script script;
    script.messageBox(id::Ok, s.labels.get("Message32"));
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
  };
  // The first: one page chosen in the open dialog.
  {
    Script script;
    script.openFile(doc("notes.txt"));
    panel->command(pn::kCommand1 + 0);
  }
  ASSERT_TRUE(pump([&] { return panel->isEnabled() && pagesOf(s.settings.documentTiff()) == 1; }, 90s))
      << cupsd.errorLog();
  ASSERT_NO_FATAL_FAILURE(send("0111"));
  EXPECT_FALSE(fs::exists(s.settings.documentTiff()));
  EXPECT_EQ(panel->document().title, "");

  // The second: a longer letter printed from another program.
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "Line " + std::to_string(i) + " of the second letter\n";
  const std::string letter = rootPath("second.txt");
  ASSERT_TRUE(testkit::writeFile(letter, text));
  const std::string queue = plat::spool::faxPrinterQueue(s.settings.printerDriverName);
  ASSERT_GT(cupsPrintFile(queue.c_str(), letter.c_str(), "second", 0, nullptr), 0) << cupsLastErrorString();
  ASSERT_TRUE(pump([&] { return preview.isVisible() && !preview.thumbnail(1).isHidden(); }, 60s)) << cupsd.errorLog();
  ASSERT_TRUE(pump([&] { return pagesOf(s.settings.documentTiff()) >= 2; }, 60s));
  const uint32_t secondPages = pagesOf(s.settings.documentTiff());
  ASSERT_NO_FATAL_FAILURE(send("0222"));

  const std::string first = plat::path::join(s.settings.outFolder(), "SND00001.tif");
  const std::string second = plat::path::join(s.settings.outFolder(), "SND00002.tif");
  EXPECT_EQ(pagesOf(first), 1u);
  EXPECT_EQ(pagesOf(second), secondPages);
  // Decoded, the second job's first page is the second letter's, not the first's.
  plat::imagekit::Bitmap a, b;
  ASSERT_EQ(plat::imagekit::load(first, 1, 1, a), plat::imagekit::Status::Ok);
  ASSERT_EQ(plat::imagekit::load(second, 1, 1, b), plat::imagekit::Status::Ok);
  EXPECT_FALSE(a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data()));
}

}  // namespace
}  // namespace dispatcher
