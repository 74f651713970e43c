// Sending documents to sending places end to end: files written by the
// image file library and checked with other readers, the place's program
// started as a real process once for each file, the read-back of what it
// changed, the mail composer and a file printer.
#include <adjunct/print.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include "../print/print_state.h"
#include "debug_log.h"
#include "send_internal.h"
#include <testkit/adjunct_print_wait.h>
#include "send_support.h"
#include "state.h"

namespace {

namespace pb = adjunct::pluginbar;
using sendtest::bwPage;
using sendtest::document;
using sendtest::pageInfo;

// The folder of the test program, which the tests expect as the working directory of a started
// place.
std::string programFolder() { return std::filesystem::path(PLUGIN_TEST_APP).parent_path().string(); }

// A document of `pages` black-and-white 64 x 48 pages at 200 dpi, page k
// marked with a black square of 4k pixels.
ImageInformation* marked(const std::string& name, uint32_t pages) {
  // The mark grows with the page number, so a page can be recognised by its pixels after a round
  // trip: page 1 has 4 black pixels across, page 3 has 12.
  std::vector<II_PGINFO*> list;
  for (uint32_t k = 1; k <= pages; ++k) list.push_back(pageInfo(k, bwPage(64, 48, 200, 200, 4 * k)));
  return document(name, list);
}

using Docs = sendtest::Documents;

class SendFiles : public sendtest::SendTest {};

// A document of several pages gets a number after its name, while a single page keeps the plain
// name.
TEST_F(SendFiles, SinglePageFormatsGiveAFileAndAStartForEachPage) {
  pb::PluginApplication& app = programPlace(CFILEFRM_TIFF);
  app.commandLineOption = "-o out ";
  Docs docs{{marked("Report", 3), marked("Memo", 1)}};
  ASSERT_EQ(send(0, docs.v), 0);
  // The file list is sorted by name, which puts Memo first. The starts below are in sending order,
  // so Memo is the last of the four there.
  EXPECT_EQ(sendFiles(), (std::vector<std::string>{"Memo.tif", "Report_1.tif", "Report_2.tif", "Report_3.tif"}));
  auto s = starts();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].args, (std::vector<std::string>{"-o", "out", sendFolder() + "Report_1.tif"}));
  EXPECT_EQ(s[3].args, (std::vector<std::string>{"-o", "out", sendFolder() + "Memo.tif"}));
  for (const auto& one : s) EXPECT_EQ(one.cwd, programFolder());
  // The caller's pages are never changed by the conversion.
  EXPECT_EQ(sendtest::pixelAt(sendtest::imageOf(docs.v[0], 1), 0, 0), 0u);
}

// Three pages must end up in one file with one start. The page count is checked through pdfinfo's
// own figure for the PDF, and by counting directories for the TIFF cases.
TEST_F(SendFiles, MultiPageFormatsGiveOneFileAndOneStartForEachDocument) {
  struct Case {
    uint8_t format;
    uint8_t compression;
    const char* extension;
    const char* check;   // the command that reads the file
    const char* expect;  // what its output holds
  };
  const Case cases[] = {
      {CFILEFRM_TIFFMLTPG, 6, "tif", "tiffinfo", "Compression Scheme: CCITT Group 4"},
      {CFILEFRM_FxPagesMLTPG, 0, "tif", "tiffinfo", "Resolution: 204, 196"},
      {CFILEFRM_PDF, 0, "pdf", "pdfinfo", "Pages:           3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    // The record gathers starts across sends, so a leftover one would break the count of one start
    // in the next case.
    std::filesystem::remove(record());
    // Two cases write Scan.tif. With the first one still there, the second would be given another
    // name.
    for (const auto& f : std::filesystem::directory_iterator(sendFolder())) std::filesystem::remove(f.path());
    pb::PluginApplication& app = programPlace(c.format);
    app.compression = c.compression;
    // The fax pages case asks for unequal resolutions, 204 by 196, where the source pages are 200
    // by 200.
    if (c.format == CFILEFRM_FxPagesMLTPG) app.xResolution = 204, app.yResolution = 196;
    Docs docs{{marked("Scan", 3)}};
    ASSERT_EQ(send(0, docs.v), 0);
    std::string file = "Scan." + std::string(c.extension);
    ASSERT_EQ(sendFiles(), std::vector<std::string>{file});
    ASSERT_EQ(starts().size(), 1u);
    std::string out = run(c.check, sendFolder() + file);
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
    if (c.format != CFILEFRM_PDF) {
      EXPECT_EQ(std::count_if(out.begin(), out.end(), [](char ch) { return ch == '\n'; }) > 0, true);
      size_t pages = 0;
      // tiffinfo prints this heading once for each directory, and each page has its own directory.
      // Searching again from at + 1 moves past the match just counted.
      for (size_t at = out.find("TIFF Directory"); at != std::string::npos; at = out.find("TIFF Directory", at + 1))
        ++pages;
      EXPECT_EQ(pages, 3u) << out;
    }
  }
}

// Each case sends two pages and examines the second file, so the reader sees a file written after
// another one was finished.
TEST_F(SendFiles, SinglePageFormatsOpenInOtherReaders) {
  struct Case {
    uint8_t format;
    uint8_t compression;
    int32_t imageType;
    const char* extension;
    const char* check;
    const char* expect;
  };
  // The place's compression 6 must appear in TIFF tag 259 as 4, the standard value for Group 4.
  // The PNG and JPEG cases start from black-and-white pages and expect three colour components, so
  // they cover the colour conversion as well.
  const Case cases[] = {
      {CFILEFRM_TIFF, 6, 255, "tif", "tiffdump", "Compression (259) SHORT (3) 1<4>"},
      {CFILEFRM_TIFF, 0, 255, "tif", "tiffdump", "XResolution (282) RATIONAL (5) 1<200>"},
      {CFILEFRM_PNG, 0, 6, "png", "pngcheck -v", "32 x 16 image, 24-bit RGB"},
      {CFILEFRM_JPEG, 0, 6, "jpg", "djpeg -verbose -outfile /dev/null", "width=32, height=16, components=3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    for (const auto& f : std::filesystem::directory_iterator(sendFolder())) std::filesystem::remove(f.path());
    pb::PluginApplication& app = programPlace(c.format);
    app.compression = c.compression;
    app.imageType = c.imageType;
    app.qualityFactor = c.format == CFILEFRM_JPEG ? 2 : 0;
    Docs docs{{document("Doc", {pageInfo(1, bwPage(32, 16, 200, 200)), pageInfo(2, bwPage(32, 16, 200, 200))})}};
    ASSERT_EQ(send(0, docs.v), 0);
    std::string ext = c.extension;
    ASSERT_EQ(sendFiles(), (std::vector<std::string>{"Doc_1." + ext, "Doc_2." + ext}));
    std::string out = run(c.check, sendFolder() + "Doc_2." + ext);
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
  }
}

TEST_F(SendFiles, APageThatFailsTakesItsMultiPageFileWithIt) {
  // Page 2 would grow past any page size at the place's resolution: it
  // fails, the file that page 1 went into goes, and nothing is started.
  pb::PluginApplication& app = programPlace(CFILEFRM_TIFFMLTPG);
  // Pages 1 and 3 already have this resolution. Page 2 has 50 dpi, so it would be enlarged 200
  // times, from 3000 to 600,000 pixels across.
  app.xResolution = app.yResolution = 10000;
  Docs docs{{document("Fail", {pageInfo(1, bwPage(64, 8, 10000, 10000)), pageInfo(2, bwPage(3000, 8, 50, 50)),
                               pageInfo(3, bwPage(64, 8, 10000, 10000))}),
             marked("Fine", 1)}};
  // The send still reports 0, because the second document goes out.
  ASSERT_EQ(send(0, docs.v), 0);
  EXPECT_EQ(sendFiles(), std::vector<std::string>{"Fine.tif"});
  auto s = starts();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].args.back(), sendFolder() + "Fine.tif");
}

// The option is split into arguments with the double quotes honoured, and the rest is passed on
// literally. The document name holds a parent path, quotes, backquotes and a control character,
// all of which must end up as one plain file name.
TEST_F(SendFiles, StoredOptionsAndDocumentNamesReachNoShellAndStayInTheSendFolder) {
  pb::PluginApplication& app = programPlace(CFILEFRM_TIFF);
  app.commandLineOption = "--title \"a b\" $(touch pwned) ";
  Docs docs{{marked("../up \"quoted\" `x`\x01", 1)}};
  ASSERT_EQ(send(0, docs.v), 0);
  auto files = sendFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].find('/'), std::string::npos);
  EXPECT_EQ(files[0].find(".."), std::string::npos);
  auto s = starts();
  ASSERT_EQ(s.size(), 1u);
  // The quoted words stay together as "a b", while the unquoted command text falls apart at its
  // space into "$(touch" and "pwned)".
  EXPECT_EQ(s[0].args, (std::vector<std::string>{"--title", "a b", "$(touch", "pwned)", sendFolder() + files[0]}));
  // If a shell had run the text, the file would have appeared here, as this is the program's
  // working directory.
  EXPECT_FALSE(std::filesystem::exists(programFolder() + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists(sendFolder() + "../up"));
}

// Covers a title whose file name is already taken and a title that is empty. The empty one falls
// back to names beginning with Snd.
TEST_F(SendFiles, NamesOfExistingFilesAndEmptyNames) {
  programPlace(CFILEFRM_TIFF);
  // Written before the send, so that the name Report.tif is in use when the page is stored.
  std::ofstream(sendFolder() + "Report.tif") << "old";
  Docs docs{{marked("Report", 1), marked("", 2)}};
  ASSERT_EQ(send(0, docs.v), 0);
  auto files = sendFiles();
  ASSERT_EQ(files.size(), 4u);
  // The old file is kept; the page went to a fresh name beside it.
  std::ifstream old(sendFolder() + "Report.tif");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
  EXPECT_EQ(files[2], "Snd_1.tif");
  EXPECT_EQ(files[3], "Snd_2.tif");
  EXPECT_EQ(files[0], "Report.tif");
  // The fresh name's middle part is left open; its beginning and its extension are checked. It
  // sorts before Snd_1.tif, which is why it stands at index 1.
  EXPECT_EQ(files[1].rfind("Snd", 0), 0u);
  EXPECT_EQ(files[1].substr(files[1].size() - 4), ".tif");
}

// The long name with its extension has 254 characters, and the folder adds at least 61 more, so
// the whole path exceeds 300. The short name in the same folder gets through.
TEST_F(SendFiles, APathTooLongForTheListFailsOnlyItsPage) {
  programPlace(CFILEFRM_TIFF);
  Docs docs{{marked(std::string(250, 'n'), 1), marked("Short", 1)}};
  // This changes the library's folder but not what the fixture's sendFolder() returns, so the
  // checks below read the path from the bar state.
  pb::barState().sendFolder = sendFolder() + std::string(60, 'f') + "/";
  std::filesystem::create_directories(pb::barState().sendFolder);
  ASSERT_EQ(send(0, docs.v), 0);
  auto s = starts();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].args.back(), pb::barState().sendFolder + "Short.tif");
}

// Slot 0 is hidden, so position 0 means slot 1, position 1 means slot 2, and position 2 finds no
// place and gives 255.
TEST_F(SendFiles, PositionsCountOnlyVisiblePlaces) {
  place(0, pb::kTypeOther, CFILEFRM_TIFF).hidden = 1;
  place(1, pb::kTypeOther, CFILEFRM_TIFF).programFile = "/nonexistent/program";
  pb::PluginApplication& c = place(2, pb::kTypeOther, CFILEFRM_TIFF);
  c.programFile = PLUGIN_TEST_APP;
  Docs docs{{marked("A", 1)}};
  EXPECT_EQ(send(1, docs.v), 0);
  EXPECT_EQ(starts().size(), 1u);
  EXPECT_EQ(send(2, docs.v), 255);
  // A program that cannot be started is no send.
  EXPECT_EQ(send(0, docs.v), 255);
}

// With imageUpdate set, an empty document array still returns 0, while a document without a page
// image returns 1. In both cases the program starts and no transfer file is left.
TEST_F(SendFiles, NoDocumentsStartTheProgramWithTheOptionOnly) {
  pb::PluginApplication& app = programPlace(CFILEFRM_TIFF);
  app.commandLineOption = "--new";
  app.imageUpdate = 1;
  std::vector<ImageInformation*> none;
  EXPECT_EQ(send(0, none), 0);
  auto s = starts();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].args, std::vector<std::string>{"--new"});
  // Documents without a reachable page do the same, and nothing is read
  // back into them.
  Docs docs{{document("Empty", {pageInfo(1, nullptr)})}};
  EXPECT_EQ(send(0, docs.v), 1);
  EXPECT_EQ(docs.v[0]->dwNumPages, 1u);
  // The record still holds the first start, so 2 means that one more was added.
  EXPECT_EQ(starts().size(), 2u);
  EXPECT_TRUE(sendFiles().empty());
}

// The log text is compared letter by letter, including the spelling of the function name, so
// changing the library's message breaks this test. The program and the file are quoted in it, the
// option is not.
TEST_F(SendFiles, StartsAreLogged) {
  std::string log = rootPath("adjunct.log");
  adjunct::commSubState().logOn = 1;
  adjunct::commSubState().logPath = log;
  programPlace(CFILEFRM_TIFF).commandLineOption = "-x ";
  Docs docs{{marked("Log", 1)}};
  ASSERT_EQ(send(0, docs.v), 0);
  std::ifstream in(log);
  std::string text(std::istreambuf_iterator<char>(in), {});
  std::string line = "PlugInWndExecutePluginApplicatoin() : Command Line = \"" + std::string(PLUGIN_TEST_APP) +
                     "\" -x \"" + sendFolder() + "Log.tif\"";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_NE(text.find("Current Directory = " + programFolder()), std::string::npos);
  EXPECT_NE(text.find("dwExcuted ++"), std::string::npos);
}

TEST_F(SendFiles, TheSaveNoticeNamesTheSendFolderWhenFilesStayThere) {
  testkit::qtApp();
  plat::ui::script::Script script;
  pb::barState().settings.transFileSaveMessage = true;
  pb::PluginApplication& app = programPlace(CFILEFRM_TIFF);
  // The notice shows the folder without its closing slash, so the last character is cut off.
  std::string folder = sendFolder().substr(0, sendFolder().size() - 1);
  script.messageBox(plat::ui::id::Ok,
                    "The file(s) was saved at '" + folder + "' .\nIf you finish using it, please delete.");
  Docs docs{{marked("Note", 1)}};
  ASSERT_EQ(send(0, docs.v), 0);
  // No notice without documents, nor when the files are read back.
  std::vector<ImageInformation*> none;
  ASSERT_EQ(send(0, none), 0);
  // The reference still points at the place in the table, so this takes effect for the next send.
  app.imageUpdate = 1;
  ASSERT_EQ(send(0, docs.v), 1);
  // Three sends were made, and the first one alone may have asked. The script holds one answer,
  // which must have been used.
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].caption, "Send");
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(SendFiles, AProgramThatNeverReportsIdleDoesNotHoldTheSend) {
  // The test program has no message loop and stays a minute; the send
  // waits for it to become ready no longer than its limit.
  adjunct::plugin::inputIdleLimitMs = 100;
  programPlace(CFILEFRM_TIFF, "sleep");
  Docs docs{{marked("Busy", 1)}};
  EXPECT_EQ(send(0, docs.v), 0);
  adjunct::plugin::inputIdleLimitMs = 5000;
  // The program notes its start once it runs, which may be after the send.
  ASSERT_TRUE(testkit::waitUntil([&] {
    const auto s = starts();
    // The pid stays 0 until its line has been written, so a record that is still incomplete keeps
    // the wait going.
    return s.size() == 1 && s[0].pid > 0;
  }));
  auto s = starts();
  ASSERT_GT(s[0].pid, 0);
  // Signal 0 delivers nothing and just tests whether the process exists, which shows that the send
  // returned while the program was running. The process is killed afterwards so it doesn't outlive
  // the test.
  EXPECT_EQ(::kill(s[0].pid, 0), 0) << "the program ran to its end before the send returned";
  ::kill(s[0].pid, SIGKILL);
}

// Tries both ways of handing files over, a program start and a mail. Each must return 255 and
// clear away the files already written for it.
TEST_F(SendFiles, AHandOverThatFailsLeavesNoTransferFile) {
  Docs docs{{marked("Lost", 2)}};
  // A program that cannot be started.
  programPlace(CFILEFRM_TIFF).programFile = rootPath("absent/program");
  EXPECT_EQ(send(0, docs.v), 255);
  EXPECT_TRUE(sendFiles().empty());
  // Mail without the mail library.
  place(0, pb::kTypeMapiMail, CFILEFRM_TIFFMLTPG);
  // The mail function is reached through this pointer, so clearing it stands for a mail library
  // that was not loaded.
  adjunct::commSubState().mapiSendDocuments = nullptr;
  EXPECT_EQ(send(0, docs.v), 255);
  EXPECT_TRUE(sendFiles().empty());
}

// The gate file decides when the program may end, which lets the test look at the folder both
// before and after that moment.
TEST_F(SendFiles, AFileHandedToAProgramGoesOnceTheProgramHasEnded) {
  const std::string gate = rootPath("gate");
  setenv("PLUGIN_APP_GATE", gate.c_str(), 1);
  adjunct::plugin::inputIdleLimitMs = 100;
  programPlace(CFILEFRM_TIFF);
  Docs docs{{marked("Run", 1)}};
  EXPECT_EQ(send(0, docs.v), 0);
  adjunct::plugin::inputIdleLimitMs = 5000;
  // The running program got its copy of the environment when it started, so removing the variable
  // here affects later starts and not this one.
  unsetenv("PLUGIN_APP_GATE");
  // Each send first removes the files of programs that have ended.
  adjunct::plugin::RemoveFilesOfEndedPrograms();
  EXPECT_EQ(sendFiles(), std::vector<std::string>{"Run.tif"}) << "its program still runs";
  std::ofstream(gate) << "open";
  // Removal happens inside the call and not when the program ends, so the call is repeated on each
  // try until the folder is empty.
  EXPECT_TRUE(testkit::waitUntil([&] {
    adjunct::plugin::RemoveFilesOfEndedPrograms();
    return sendFiles().empty();
  }));
}

class SendUpdate : public sendtest::SendTest {};

// Sends three pages as separate files, has the program invert them, and expects the new pixels in
// the document. The result is 1 here, where the same send without imageUpdate gives 0.
TEST_F(SendUpdate, EditedPagesComeBackAndTheirFilesAreConsumed) {
  programPlace(CFILEFRM_TIFF, "invert").imageUpdate = 1;
  Docs docs{{marked("Edit", 3)}};
  ASSERT_EQ(send(0, docs.v), 1);
  ASSERT_NE(docs.v[0], nullptr);
  EXPECT_EQ(docs.v[0]->dwNumPages, 3u);
  for (uint32_t k = 1; k <= 3; ++k) {
    II_PGIMGINFO* p = sendtest::imageOf(docs.v[0], k);
    ASSERT_EQ(p->dwNumHPxl, 64u);
    // The mark of 4k pixels is white now, the rest black.
    EXPECT_EQ(sendtest::pixelAt(p, 0, 0), 1u) << k;
    // (4k, 4k) is the first pixel outside the mark on the diagonal and (4k - 1, 0) the last one
    // inside its top row. For page 3 these are (12, 12) and (11, 0).
    EXPECT_EQ(sendtest::pixelAt(p, 4 * k, 4 * k), 0u) << k;
    EXPECT_EQ(sendtest::pixelAt(p, 4 * k - 1, 0), 1u) << k;
  }
  EXPECT_TRUE(sendFiles().empty());
}

// The program adds two pages to the three sent, and the document must come back with five,
// numbered without gaps.
TEST_F(SendUpdate, PagesAppendedToAMultiPageFileBecomeNewPages) {
  programPlace(CFILEFRM_TIFFMLTPG, "append2").imageUpdate = 1;
  Docs docs{{marked("Grow", 3)}};
  ASSERT_EQ(send(0, docs.v), 1);
  ASSERT_NE(docs.v[0], nullptr);
  ASSERT_EQ(docs.v[0]->dwNumPages, 5u);
  for (uint32_t k = 1; k <= 5; ++k) EXPECT_EQ(sendtest::pageOf(docs.v[0], k)->dwPgNo, k);
  // Page 2 still has its mark of 8 pixels: (7, 7) is black and (8, 8) is white, so the sent pages
  // kept their places.
  EXPECT_EQ(sendtest::pixelAt(sendtest::imageOf(docs.v[0], 2), 7, 7), 0u);
  EXPECT_EQ(sendtest::pixelAt(sendtest::imageOf(docs.v[0], 2), 8, 8), 1u);
  // The largest mark sent reaches 12 pixels, so black at (40, 40) can't come from one of the
  // original pages.
  EXPECT_EQ(sendtest::pixelAt(sendtest::imageOf(docs.v[0], 5), 40, 40), 0u);
  EXPECT_TRUE(sendFiles().empty());
}

// The text after the colon matches Drop_2.tif, one of the three files. The remaining pages must
// close up and be renumbered.
TEST_F(SendUpdate, APageWhoseFileTheProgramDeletedLeavesTheDocument) {
  programPlace(CFILEFRM_TIFF, "delete:_2.").imageUpdate = 1;
  Docs docs{{marked("Drop", 3)}};
  ASSERT_EQ(send(0, docs.v), 1);
  ASSERT_NE(docs.v[0], nullptr);
  ASSERT_EQ(docs.v[0]->dwNumPages, 2u);
  EXPECT_EQ(sendtest::pageOf(docs.v[0], 2)->dwPgNo, 2u);
  // The page that was page 3 (its mark of 12 pixels) is page 2 now.
  EXPECT_EQ(sendtest::pixelAt(sendtest::imageOf(docs.v[0], 2), 11, 11), 0u);
}

// The PDF goes out as usual, but its pages can't be loaded again. The document must keep its
// pages, and the file stays in the folder.
TEST_F(SendUpdate, FilesThatCannotBeReadBackLeaveThePagesAsSent) {
  programPlace(CFILEFRM_PDF).imageUpdate = 1;
  Docs docs{{marked("Pdf", 2)}};
  // Kept to show that the array still holds the same document and not a rebuilt one.
  ImageInformation* before = docs.v[0];
  ASSERT_EQ(send(0, docs.v), 1);
  ASSERT_EQ(docs.v[0], before);
  EXPECT_EQ(docs.v[0]->dwNumPages, 2u);
  EXPECT_EQ(sendtest::pixelAt(sendtest::imageOf(docs.v[0], 2), 7, 7), 0u);
  EXPECT_EQ(sendFiles(), std::vector<std::string>{"Pdf.pdf"});
}

// 259 is the Windows value STILL_ACTIVE, which a check of the exit code alone would take for a
// running program.
TEST_F(SendUpdate, AProgramEndingWithTheStillRunningCodeHasEnded) {
  programPlace(CFILEFRM_TIFF).imageUpdate = 1;
  setenv("PLUGIN_APP_EXIT", "259", 1);
  Docs docs{{marked("Idle", 1)}};
  EXPECT_EQ(send(0, docs.v), 1);
  EXPECT_EQ(docs.v[0]->dwNumPages, 1u);
}

// Replaces the mail composer with a shell script that writes each argument it receives on a line
// of its own, so the tests can compare the exact arguments.
class SendMail : public sendtest::SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    std::string script = rootPath("composer.sh");
    // The stream is a temporary and closes at the end of the statement, so the script is complete
    // before it is made executable and run.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << rootPath("mail.args")
                          << "'; done\nexit 0\n";
    ::chmod(script.c_str(), 0755);
    plat::registry::Key key;
    // The composer is looked up through this per-user registry key, so the script has to be
    // entered before a send.
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::CurrentUser, "Software\\Norvalent\\Mail", key),
              plat::registry::Result::Ok);
    ASSERT_EQ(key.setString("Composer", script), plat::registry::Result::Ok);
  }
  // If the composer never ran, the file is missing and the list is empty.
  std::vector<std::string> mailArgs() const {
    std::vector<std::string> lines;
    std::ifstream in(rootPath("mail.args"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// A single-page format turns the two pages into two files, yet both must arrive in one composer
// call as two --attach pairs.
TEST_F(SendMail, TheFilesAreTheAttachmentsOfOneMail) {
  // The library found MAPI32 in the program folder when it started.
  ASSERT_NE(adjunct::commSubState().mapiSendDocuments, nullptr);
  place(0, pb::kTypeMapiMail, CFILEFRM_TIFF);
  Docs docs{{marked("Mail", 2)}};
  ASSERT_EQ(send(0, docs.v), 0);
  EXPECT_EQ(mailArgs(), (std::vector<std::string>{"--attach", sendFolder() + "Mail_1.tif", "--attach",
                                                  sendFolder() + "Mail_2.tif"}));
  std::vector<ImageInformation*> none;
  EXPECT_EQ(send(0, none), 0);
  // Without the binding there is no mail.
  adjunct::commSubState().mapiSendDocuments = nullptr;
  // The same place and documents that worked above now give 255, so the missing binding is what
  // makes the difference.
  EXPECT_EQ(send(0, docs.v), 255);
}

TEST_F(SendMail, AComposerThatFailsLeavesNoTransferFile) {
  // Overwriting an existing file keeps its permissions, so the script stays executable without
  // another chmod.
  std::ofstream(rootPath("composer.sh")) << "#!/bin/sh\nexit 1\n";
  place(0, pb::kTypeMapiMail, CFILEFRM_TIFF);
  Docs docs{{marked("Fail", 2)}};
  EXPECT_EQ(send(0, docs.v), 255);
  EXPECT_TRUE(sendFiles().empty());
}

class SendPrint : public sendtest::SendTest {
 protected:
  // Registers a printer that writes to a PDF file and returns that file's path. EXPECT is used
  // because gtest's ASSERT macros need a function that returns void.
  std::string addPrinter(const std::string& name) {
    plat::spool::FilePrinter p;
    p.name = name;
    p.output = rootPath(name + ".pdf");
    p.xDpi = p.yDpi = 100;
    p.rasterCaps = plat::spool::kRcAll;
    p.colour = true;
    p.papers = {plat::spool::kPaperLetter, plat::spool::kPaperA4};
    EXPECT_EQ(plat::spool::addFilePrinter(p), 0u);
    return p.output;
  }
  static bool waitForJobEnd() { return adjtest::waitForPrintJobEnd(); }
};

// For a printer place, programFile holds the printer's name. Two pages and one page must come out
// as a single PDF of three, with no transfer files left.
TEST_F(SendPrint, EveryPageOfEveryDocumentIsPrintedAsOneJob) {
  std::string output = addPrinter("Place Printer");
  pb::PluginApplication& app = place(0, pb::kTypePrinter, CFILEFRM_TIFF);
  app.programFile = "Place Printer";
  Docs docs{{marked("One", 2), marked("Two", 1)}};
  ASSERT_EQ(send(0, docs.v), 0);
  // The PDF may be read once the job has ended, so the wait has to come before pdfinfo.
  ASSERT_TRUE(waitForJobEnd());
  EXPECT_EQ(adjunct::print::prPgPrnInfo().dwPluginIndex, 0u);
  std::string info = run("pdfinfo", output);
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_TRUE(sendFiles().empty());
}

TEST_F(SendPrint, AFailureInMidJobAbortsItSoTheNextPrintRuns) {
  std::string output = addPrinter("Place Printer");
  pb::PluginApplication& app = place(0, pb::kTypePrinter, CFILEFRM_TIFF);
  app.programFile = "Place Printer";
  // The first document can be printed and the second has a page without an image, so the failure
  // comes when the job already holds a page.
  Docs bad{{marked("Good", 1), document("Broken", {pageInfo(1, nullptr)})}};
  bad.v[1]->dwNumPages = 1;
  ASSERT_EQ(send(0, bad.v), 255);
  ASSERT_TRUE(waitForJobEnd());
  Docs docs{{marked("Next", 1)}};
  ASSERT_EQ(send(0, docs.v), 0);
  ASSERT_TRUE(waitForJobEnd());
  std::string info = run("pdfinfo", output);
  // A count of 1 shows that the page from the aborted job did not get into the next one.
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  // Unknown printers and empty names fail; no documents is nothing to do.
  app.programFile = "No Such Printer";
  EXPECT_EQ(send(0, docs.v), 255);
  app.programFile.clear();
  EXPECT_EQ(send(0, docs.v), 255);
  app.programFile = "Place Printer";
  std::vector<ImageInformation*> none;
  EXPECT_EQ(send(0, none), 0);
}

}  // namespace
