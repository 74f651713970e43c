// The imports and the export of the document area over the real image
// file library: files made by independent tools (netpbm, libtiff's tools,
// libjpeg's cjpeg) become documents page by page; a damaged file leaves
// nothing behind; Save As writes what the tools read back; Original files
// carry their attachments both ways; application files become documents
// that hold them.
#include <plat/crash_point.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/script.h>
#include <testkit/crash_steps.h>
#include <testkit/full_disk.h>
#include <testkit/pipe_wait.h>
#include <testkit/pages.h>
#include <testkit/tiff_builder.h>
#include <testkit/tools.h>

#include <QProgressBar>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "image_file_pages.h"
#include "library_calls.h"
#include "view_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace script = plat::ui::script;
using paperdesk::DocumentNo;
using paperdesk::PageStrip;

TEST(ImportStrips, ReadingTakesTenthsAndWritingTakes200Lines) {
  struct Case {
    uint32_t lines;
    bool reading;
    std::vector<PageStrip> strips;
  };
  const auto lastOf = [](uint32_t first, uint32_t last, uint8_t flags) { return PageStrip{first, last, flags}; };
  std::vector<PageStrip> twentyFive;
  for (uint32_t k = 0; k < 12; ++k) twentyFive.push_back(lastOf(2 * k, 2 * k + 1, k == 0 ? 0x31 : 0x02));
  twentyFive.push_back(lastOf(24, 24, 0x06));
  for (const Case& c : {
           Case{10, true, {lastOf(0, 9, 0x35)}},
           Case{1, true, {lastOf(0, 0, 0x35)}},
           Case{25, true, twentyFive},
           Case{0, true, {}},
           Case{450, false, {lastOf(0, 199, 0x01), lastOf(200, 399, 0x02), lastOf(400, 449, 0x06)}},
           Case{200, false, {lastOf(0, 199, 0x05)}},
       }) {
    const std::vector<PageStrip> got =
        c.reading ? paperdesk::readingStrips(c.lines) : paperdesk::writingStrips(c.lines);
    ASSERT_EQ(got.size(), c.strips.size()) << c.lines;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.strips[i].first) << c.lines << " strip " << i;
      EXPECT_EQ(got[i].last, c.strips[i].last) << c.lines << " strip " << i;
      EXPECT_EQ(got[i].flags, c.strips[i].flags) << c.lines << " strip " << i;
    }
  }
}

class Import : public pdtest::ViewTest {
 protected:
  void configure() override {
    // The attached-file functions (and so the capture printer's settings).
    replaceLine("ExpandFunction=0", "ExpandFunction=1");
    replaceLine("DocumentNameCheck=0", "DocumentNameCheck=1");
  }
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app().settings().expandFunction & 1);
    open(kDesk);
    script::setFailureHandler([this](const std::string& what) { failures_.push_back(what); });
  }
  void TearDown() override {
    script::setFailureHandler({});
    EXPECT_TRUE(failures_.empty()) << failures_.front();
    ViewTest::TearDown();
  }

  // A page drawn as PNM and made into `name` by a tool ("tif", "png", "jpg").
  std::string toolImage(const std::string& name, const testkit::Page& page) {
    const std::string pnm = at(name + ".pnm"), out = at(name);
    EXPECT_TRUE(testkit::writePnm(page, pnm));
    testkit::ToolRun run;
    if (name.ends_with(".tif")) run = testkit::runTool({"pnmtotiff", "-lzw", pnm}, out);
    else if (name.ends_with(".png")) run = testkit::runTool({"pnmtopng", pnm}, out);
    else run = testkit::runTool({"cjpeg", "-quality", "95", pnm}, out);
    EXPECT_TRUE(run.ok()) << run.err;
    fs::remove(pnm);
    return out;
  }
  // Pages joined into one multi-page TIFF by tiffcp.
  std::string multiPageTiff(const std::string& name, const std::vector<testkit::Page>& pages) {
    std::vector<std::string> args{"tiffcp"};
    for (size_t i = 0; i < pages.size(); ++i) args.push_back(toolImage("part" + std::to_string(i) + ".tif", pages[i]));
    args.push_back(at(name));
    const testkit::ToolRun run = testkit::runTool(args);
    EXPECT_TRUE(run.ok()) << run.err;
    for (size_t i = 1; i + 1 < args.size(); ++i) fs::remove(args[i]);
    return at(name);
  }
  int importFile(const std::string& path, DocumentNo* made = nullptr, int attachOnly = 0) {
    return area().ImportDocumentFromSpecificationFile(path, 1, made, 1, 0, attachOnly);
  }
  uint32_t pagesOf(DocumentNo d) { return tile(d)->GetNumberOfPages(); }
  std::string nameOf(DocumentNo d) {
    std::string n;
    tile(d)->GetDocumentName(n);
    return n;
  }
  // The folder's files: what a failed import must leave as it was.
  std::vector<std::string> folderFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folders[kDesk].path)) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> tempFiles() {
    std::vector<std::string> out;
    // The folder list's working file stays with the store (its test is the
    // folder list's).
    for (const auto& e : fs::directory_iterator(app().tempPath()))
      if (!e.path().filename().string().starts_with("pdwk")) out.push_back(e.path().string());
    return out;
  }

  std::vector<std::string> failures_;
};

TEST_F(Import, ToolMadeFilesBecomeSelectedDocumentsPageByPage) {
  const testkit::Page a = testkit::greyPage(96, 120, 1), b = testkit::colourPage(80, 64, 2),
                      c = testkit::blankPage(150, 33);
  const std::string fax = multiPageTiff("scan.2024.tif", {a, b, c});
  DocumentNo made = 0;
  ASSERT_EQ(importFile(fax, &made), 1);
  ASSERT_NE(made, 0u);
  EXPECT_EQ(nameOf(made), "scan");
  EXPECT_EQ(pagesOf(made), 3u);
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{made});
  EXPECT_EQ(rowNames(), std::vector<std::string>{"scan"});
  EXPECT_EQ(app().GetCurrentDocumentNo(), made);
  // Every page as the tool wrote it, in order.
  const int sizes[3][2] = {{96, 120}, {80, 64}, {150, 33}};
  for (uint32_t p = 1; p <= 3; ++p) {
    II_PGIMGINFO* image = nullptr;
    ASSERT_EQ(tile(made)->GetPageImage(&image, p), 1) << p;
    EXPECT_EQ(int(image->dwNumHPxl), sizes[p - 1][0]) << p;
    EXPECT_EQ(int(image->dwNumVPxl), sizes[p - 1][1]) << p;
    iiGlobalFree(image);
  }
  // With the name check the same file gets a numbered name; PNG and JPEG
  // files each give one page.  Each import adds its document to the selection.
  DocumentNo again = 0;
  ASSERT_EQ(importFile(fax, &again), 1);
  EXPECT_EQ(nameOf(again), "scan(2)");
  for (const char* name : {"photo.png", "photo.jpg"}) {
    DocumentNo one = 0;
    ASSERT_EQ(importFile(toolImage(name, b), &one), 1) << name;
    EXPECT_EQ(pagesOf(one), 1u) << name;
    EXPECT_EQ(selectedDocuments().back(), one) << name;
  }
  EXPECT_EQ(area().rowCount(), 4);
  EXPECT_TRUE(tempFiles().empty());
}

// The desktop entry offers the manager for file types; each one it names
// is a type the import takes.
TEST_F(Import, EveryTypeTheDesktopEntryAnnouncesIsImported) {
  std::ifstream in(PAPERDESK_DESKTOP_FILE);
  std::string line, types;
  while (std::getline(in, line))
    if (line.rfind("MimeType=", 0) == 0) types = line.substr(9);
  ASSERT_FALSE(types.empty());
  const std::map<std::string, std::string> made{
      {"image/tiff", "tif"}, {"image/png", "png"}, {"image/jpeg", "jpg"}, {"image/bmp", "bmp"}};
  std::stringstream list(types);
  for (std::string type; std::getline(list, type, ';');) {
    if (type.empty()) continue;
    SCOPED_TRACE(type);
    const auto kind = made.find(type);
    ASSERT_NE(kind, made.end()) << "announced, but no import takes it";
    const std::string name = "announced." + kind->second;
    std::string path;
    if (kind->second == "bmp") {
      const std::string pnm = at("announced.pnm");
      ASSERT_TRUE(testkit::writePnm(testkit::colourPage(40, 30, 3), pnm));
      path = at(name);
      ASSERT_TRUE(testkit::runTool({"ppmtobmp", pnm}, path).ok());
    } else {
      path = toolImage(name, testkit::colourPage(40, 30, 3));
    }
    DocumentNo one = 0;
    EXPECT_EQ(importFile(path, &one), 1);
    EXPECT_NE(one, 0u);
  }
}

TEST_F(Import, ADamagedSecondPageLeavesNoDocumentAndOneMessage) {
  const std::string good = toolImage("good.tif", testkit::blankPage(64, 40));
  // Two LZW pages joined by tiffcp, the second page's codes then spoilt:
  // the file's pages can be counted, the second cannot be read.
  const testkit::Page page = testkit::greyPage(64, 40, 3);
  const std::string broken = multiPageTiff("broken.tif", {page, page});
  const testkit::ToolRun strips = testkit::runTool({"tiffinfo", "-s", broken});
  ASSERT_TRUE(strips.ok()) << strips.err;
  const size_t second = strips.out.find("0: [", strips.out.find("0: [") + 1);
  ASSERT_NE(second, std::string::npos) << strips.out;
  unsigned long offset = 0, count = 0;
  ASSERT_EQ(std::sscanf(strips.out.c_str() + second, "0: [ %lu, %lu]", &offset, &count), 2) << strips.out;
  std::string bytes = testkit::readFile(broken);
  ASSERT_LE(offset + count, bytes.size());
  for (unsigned long i = offset + 2; i < offset + count; ++i) bytes[i] = char(0xff);
  ASSERT_TRUE(testkit::writeFile(broken, bytes));
  ASSERT_EQ(importFile(good), 1);
  const std::vector<std::string> before = folderFiles();
  const int rows = area().rowCount();
  {
    script::Script s;
    s.messageBox(1, "'" + broken + "' was not able to be taken in.");
    EXPECT_EQ(importFile(broken), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(area().rowCount(), rows);
  EXPECT_EQ(folderFiles(), before);
  {
    // A file that is not there at all.
    script::Script s;
    s.messageBox(1, "was not able to be taken in.");
    EXPECT_EQ(importFile(at("missing.tif")), 0);
  }
  EXPECT_EQ(area().rowCount(), rows);
}

TEST_F(Import, SaveAsWritesWhatToolsReadAndOriginalFilesKeepAttachments) {
  const testkit::Page tall = testkit::greyPage(40, 450, 7), wide = testkit::colourPage(120, 30, 8);
  DocumentNo made = 0;
  ASSERT_EQ(importFile(multiPageTiff("two.tif", {tall, wide}), &made), 1);
  const std::string notes = at("notes.txt"), sheet = at("sheet.csv");
  ASSERT_TRUE(testkit::writeFile(notes, "words\n"));
  ASSERT_TRUE(testkit::writeFile(sheet, "1,2\n"));
  ASSERT_EQ(tile(made)->AttachOriginalData(0, "notes.txt", notes, true), 1);
  ASSERT_EQ(tile(made)->AttachOriginalData(2, "sheet.csv", sheet, true), 1);

  // Multi-page TIFF (the dialog's third filter): pages only, as tiffinfo reads them.
  const std::string tif = at("out/saved.tif");
  fs::create_directories(at("out"));
  {
    script::Script s;
    s.saveFile(tif, 3);
    s.dialog("TIFF Options", [](script::DialogDriver& d) { d.click(plat::ui::IDOK); });
    EXPECT_EQ(area().ExportDocumentToFile(), 1);
  }
  const testkit::ToolRun info = testkit::runTool({"tiffinfo", tif});
  ASSERT_TRUE(info.ok()) << info.err;
  EXPECT_NE(info.out.find("Image Width: 40 Image Length: 450"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Image Width: 120 Image Length: 30"), std::string::npos) << info.out;

  // The Original format (the last filter), read back through the import:
  // the pages and the attachments on their pages, no copy left behind.
  const std::string pdk = at("out/saved.pdk");
  {
    script::Script s;
    s.saveFile(pdk, 99);
    EXPECT_EQ(area().ExportDocumentToFile(), 1);
  }
  DocumentNo back = 0;
  ASSERT_EQ(importFile(pdk, &back), 1);
  EXPECT_EQ(pagesOf(back), 2u);
  std::string name;
  EXPECT_EQ(tile(back)->GetNumberOfOriginalData(0), 1);
  EXPECT_EQ(tile(back)->GetNameOfOriginalData(name, 0, 0), 1);
  EXPECT_EQ(name, "notes.txt");
  EXPECT_EQ(tile(back)->GetNumberOfOriginalData(2), 1);
  EXPECT_EQ(tile(back)->GetNameOfOriginalData(name, 2, 0), 1);
  EXPECT_EQ(name, "sheet.csv");
  II_PGIMGINFO* image = nullptr;
  ASSERT_EQ(tile(back)->GetPageImage(&image, 1), 1);
  EXPECT_EQ(image->dwNumVPxl, 450u);
  iiGlobalFree(image);
  EXPECT_TRUE(tempFiles().empty());

  // Cancelled: nothing written, nothing more offered.  The dialog
  // proposed the document's name in its own (the Original) format.
  {
    script::Script s;
    s.saveFile(std::nullopt);
    EXPECT_EQ(area().ExportDocumentToFile(), 1);
    std::string docName;
    ASSERT_EQ(tile(made)->GetDocumentName(docName), 1);
    ASSERT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(s.asked()[0].fileName, docName);
    EXPECT_GT(s.asked()[0].filterIndex, 3);  // past Bitmap and the two TIFF entries
  }
  EXPECT_FALSE(fs::exists(at("out/saved.bmp")));
}

// Save As multi-page TIFF onto a file the user agreed to replace writes
// the document there, whatever the file held: a TIFF (rebuilt page by
// page), a file of another kind or an empty one; a missing file is made.
// Nothing else is left in the folder.
TEST_F(Import, SaveAsMultiPageTiffWritesOverWhatTheUserAgreedToReplace) {
  DocumentNo made = 0;
  ASSERT_EQ(
      importFile(multiPageTiff("two.tif", {testkit::greyPage(40, 450, 7), testkit::colourPage(120, 30, 8)}), &made), 1);
  const std::string earlier = toolImage("earlier.tif", testkit::greyPage(64, 40, 5));
  struct Case {
    const char* held;
    std::optional<std::string> bytes;  // none: no file there
  };
  const Case cases[] = {
      {"a TIFF", testkit::readFile(earlier)},
      {"text", std::string("not a picture\n")},
      {"nothing", std::string()},
      {"no file", std::nullopt},
  };
  fs::create_directories(at("out"));
  const std::string target = at("out/saved.tif");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    fs::remove(target);
    if (c.bytes) {
      ASSERT_TRUE(testkit::writeFile(target, *c.bytes));
    }
    script::Script s;
    s.saveFile(target, 3);
    if (c.bytes) s.messageBox(1, "replace");
    s.dialog("TIFF Options", [](script::DialogDriver& d) { d.click(plat::ui::IDOK); });
    EXPECT_EQ(area().ExportDocumentToFile(), 1);
    EXPECT_EQ(s.unanswered(), 0u);
    const testkit::ToolRun info = testkit::runTool({"tiffinfo", target});
    ASSERT_TRUE(info.ok()) << info.err;
    EXPECT_NE(info.out.find("Image Width: 40 Image Length: 450"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Image Width: 120 Image Length: 30"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("Image Width: 64"), std::string::npos) << info.out;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(at("out"))) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"saved.tif"});
  }
}

// Save As and the import on a full disk say why in the system's words; a
// TIFF or Original file saved over stays as it was, and nothing is left of
// the new file or of the document the import began.  A file size limit
// stands in for the full disk.
TEST_F(Import, SaveAsAndImportOnAFullDiskSayWhyAndLoseNothing) {
  const std::string reason = std::string("\n") + std::strerror(ENOSPC) + ".";
  DocumentNo made = 0;
  ASSERT_EQ(
      importFile(multiPageTiff("two.tif", {testkit::colourPage(300, 200, 1), testkit::greyPage(200, 300, 2)}), &made),
      1);
  fs::create_directories(at("out"));
  const std::string earlier = toolImage("earlier.tif", testkit::greyPage(64, 40, 5));
  struct Case {
    const char* name;
    int filter;
    const char* options;  // the options dialog the format shows, or none
    bool kept;
  };
  for (const Case& c : {Case{"saved.tif", 3, "TIFF Options", true}, Case{"saved.pdk", 99, nullptr, true}}) {
    const std::string target = at(std::string("out/") + c.name);
    fs::copy_file(earlier, target);
    const std::string old = testkit::readFile(target);
    {
      testkit::FullDisk full(4096);
      ASSERT_TRUE(full.ok());
      script::Script s;
      s.saveFile(target, c.filter).messageBox(1, "replace");
      if (c.options) s.dialog(c.options, [](script::DialogDriver& d) { d.click(plat::ui::IDOK); });
      s.messageBox(1, "'" + target + "' could not be written completely." + reason);
      EXPECT_EQ(area().ExportDocumentToFile(), 1);
      EXPECT_EQ(s.unanswered(), 0u) << c.name;
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(at("out"))) left.push_back(e.path().filename().string());
    if (c.kept) {
      EXPECT_EQ(testkit::readFile(target), old) << c.name;
      EXPECT_EQ(left, std::vector<std::string>{c.name}) << c.name;
    } else {
      EXPECT_EQ(left, std::vector<std::string>{}) << c.name;
    }
    fs::remove(target);
  }
  const std::string big = toolImage("big.png", testkit::colourPage(400, 300, 3));
  const std::vector<std::string> before = folderFiles();
  const int rows = area().rowCount();
  {
    testkit::FullDisk full(4096);
    ASSERT_TRUE(full.ok());
    script::Script s;
    s.messageBox(1, "'" + big + "' was not able to be taken in." + reason);
    EXPECT_EQ(importFile(big), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  // A GIF picture is kept as a file whose copy the disk stops: the box says
  // the disk is full rather than calling it a GIF picture, and no part of
  // the copy stays in the folder.
  const std::string gif = at("pic.gif");
  ASSERT_TRUE(testkit::writeFile(gif, "GIF89a\x01\0\x01\0\x80\0\0;" + std::string(64 * 1024, '\0')));
  {
    testkit::FullDisk full(4096);
    ASSERT_TRUE(full.ok());
    script::Script s;
    s.messageBox(1, "Failed in the create of the image.");  // no capture printer
    s.messageBox(1, "'" + gif + "' was not able to be taken in." + reason);
    EXPECT_EQ(importFile(gif), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(area().rowCount(), rows);
  EXPECT_EQ(folderFiles(), before);
}

// A multi-page TIFF Save As that the disk stops after its first page
// leaves the file it was to replace as it was, a TIFF and a file of
// another kind alike, and nothing else in the folder: the copy it was
// built in goes, and so do one that a stopped save left and the temporary
// of its page write.
TEST_F(Import, SaveAsMultiPageTiffStoppedAfterItsFirstPageKeepsTheFileItWasToReplace) {
  ASSERT_EQ(importFile(multiPageTiff("two.tif", {testkit::greyPage(40, 30, 4), testkit::colourPage(400, 400, 9)})), 1);
  fs::create_directories(at("out"));
  const std::string target = at("out/saved.tif");
  const std::string earlier = toolImage("earlier.tif", testkit::greyPage(64, 40, 5));
  for (const std::string& old : {testkit::readFile(earlier), std::string("not a picture\n")}) {
    ASSERT_TRUE(testkit::writeFile(target, old));
    for (const char* left : {"out/.saved.tif.0000A001.tmp", "out/..saved.tif.0000A001.tmp.00000000.tmp"})
      ASSERT_TRUE(testkit::writeFile(at(left), "II*"));
    {
      // Room for the first page, not for the second.
      testkit::FullDisk full(64 * 1024);
      ASSERT_TRUE(full.ok());
      script::Script s;
      s.saveFile(target, 3).messageBox(1, "replace");
      s.dialog("TIFF Options", [](script::DialogDriver& d) { d.click(plat::ui::IDOK); });
      s.messageBox(1, "'" + target + "' could not be written completely.\n" + std::strerror(ENOSPC) + ".");
      EXPECT_EQ(area().ExportDocumentToFile(), 1);
      EXPECT_EQ(s.unanswered(), 0u);
    }
    EXPECT_EQ(testkit::readFile(target), old);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(at("out"))) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"saved.tif"});
  }
}

// A multi-page TIFF Save As killed at any step leaves the file it was to
// replace as it was or the document whole in its place, and the next save
// leaves nothing else in the folder.
TEST_F(Import, SaveAsMultiPageTiffKilledAtEachStepLeavesTheOldFileOrTheWholeDocument) {
  ASSERT_EQ(importFile(multiPageTiff("two.tif", {testkit::greyPage(40, 30, 4), testkit::colourPage(120, 30, 9)})), 1);
  fs::create_directories(at("out"));
  const std::string target = at("out/saved.tif");
  const std::string old = testkit::readFile(toolImage("earlier.tif", testkit::greyPage(64, 40, 5)));
  const auto found = [&] {
    if (testkit::readFile(target) == old) return std::string("the old file");
    const testkit::ToolRun info = testkit::runTool({"tiffinfo", target});
    std::string pages;
    for (size_t at = info.out.find("Image Width:"); at != std::string::npos; at = info.out.find("Image Width:", at + 1))
      pages += info.out.substr(at, info.out.find('\n', at) - at) + "\n";
    return pages + info.err;
  };
  const auto saveAt = [&](int step) {
    EXPECT_TRUE(testkit::writeFile(target, old));
    return testkit::inChildProcess([&] {
      frame().setUpdatesEnabled(false);  // the child has no painting threads
      script::Script s;
      s.saveFile(target, 3).messageBox(1, "replace");
      s.dialog("TIFF Options", [](script::DialogDriver& d) { d.click(plat::ui::IDOK); });
      if (step) ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      return area().ExportDocumentToFile() == 1 && s.unanswered() == 0 ? 0 : 4;
    });
  };
  ASSERT_EQ(saveAt(0), 0);
  const std::string whole = found();
  ASSERT_EQ(whole, "Image Width: 40 Image Length: 30\nImage Width: 120 Image Length: 30\n");
  EXPECT_GT(testkit::expectNoneOrWholeAtEachStep(saveAt, found, "the old file", whole), 5);
  // A copy killed before its first byte is taken for one a save has just
  // made for two seconds; then the next save sweeps it with the rest.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  ASSERT_EQ(saveAt(0), 0);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(at("out"))) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"saved.tif"});
}

// The same for an Original document saved over another: a stop at any step
// leaves the old file or the whole new one, and the next save sweeps what
// the stopped ones left.
TEST_F(Import, SaveAsOriginalKilledAtEachStepLeavesTheOldFileOrTheWholeDocument) {
  ASSERT_EQ(importFile(multiPageTiff("two.tif", {testkit::greyPage(40, 30, 4), testkit::colourPage(120, 30, 9)})), 1);
  fs::create_directories(at("out"));
  const std::string target = at("out/saved.pdk");
  const std::string old = "an older document\n";
  std::string whole;
  const auto found = [&] {
    const std::string now = testkit::readFile(target);
    return now == old ? std::string("the old file") : now == whole ? std::string("the whole document") : "other";
  };
  const auto saveAt = [&](int step) {
    EXPECT_TRUE(testkit::writeFile(target, old));
    return testkit::inChildProcess([&] {
      frame().setUpdatesEnabled(false);  // the child has no painting threads
      script::Script s;
      s.saveFile(target, 99).messageBox(1, "replace");
      if (step) ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      return area().ExportDocumentToFile() == 1 && s.unanswered() == 0 ? 0 : 4;
    });
  };
  ASSERT_EQ(saveAt(0), 0);
  whole = testkit::readFile(target);
  ASSERT_NE(whole, old);
  EXPECT_GT(testkit::expectNoneOrWholeAtEachStep(saveAt, found, "the old file", "the whole document"), 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  ASSERT_EQ(saveAt(0), 0);
  EXPECT_EQ(found(), "the whole document");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(at("out"))) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"saved.pdk"});
}

// While another save builds its copy in the folder, a save sweeps none of
// the copies there: one that looks left by a stopped save may be the
// running save's, at a step where nothing shows it in use.  A folder held
// alone for long does not keep the save waiting.  The next save that runs
// alone sweeps the copy.
TEST_F(Import, ASaveBesideAnotherSweepsNoCopyOfTheFolder) {
  ASSERT_EQ(importFile(multiPageTiff("two.tif", {testkit::greyPage(40, 30, 4), testkit::colourPage(120, 30, 9)})), 1);
  fs::create_directories(at("out"));
  struct Case {
    const char* target;
    int format;  // the save dialog's type
    const char* copy;
  };
  for (const Case& c : {Case{"out/saved.pdk", 99, "out/.saved.pdk.0000A001.pdk"},
                        Case{"out/saved.tif", 3, "out/.saved.tif.0000A001.tmp"}}) {
    SCOPED_TRACE(c.target);
    const std::string target = at(c.target);
    ASSERT_TRUE(testkit::writeFile(target, "an older document\n"));
    const auto save = [&] {
      script::Script s;
      s.saveFile(target, c.format).messageBox(1, "replace");
      if (c.format == 3) s.dialog("TIFF Options", [](script::DialogDriver& d) { d.click(plat::ui::IDOK); });
      EXPECT_EQ(area().ExportDocumentToFile(), 1);
      EXPECT_EQ(s.unanswered(), 0u);
    };
    // The other save holds the folder as every save does; a program that
    // keeps it as its working folder, or a save stopped in its sweep, holds
    // it alone for as long as it likes: the save goes on without the lock.
    for (const int lock : {LOCK_SH, LOCK_EX}) {
      SCOPED_TRACE(lock == LOCK_SH ? "shared" : "alone");
      ASSERT_TRUE(testkit::writeFile(at(c.copy), "II*"));
      const int other = ::open(at("out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(other, 0);
      ASSERT_EQ(::flock(other, lock), 0);
      // A save that waits for the lock is let go, much later, so that the
      // test fails rather than hangs.
      std::mutex m;
      std::condition_variable saved;
      bool done = false, letGo = false;
      std::thread watch([&] {
        std::unique_lock<std::mutex> l(m);
        if (!saved.wait_for(l, std::chrono::seconds(60), [&] { return done; })) {
          letGo = true;
          ::flock(other, LOCK_UN);
        }
      });
      save();
      {
        std::lock_guard<std::mutex> l(m);
        done = true;
      }
      saved.notify_one();
      watch.join();
      ::close(other);
      EXPECT_FALSE(letGo) << "the save waited for the folder's lock";
      EXPECT_NE(testkit::readFile(target), "an older document\n");
      EXPECT_TRUE(fs::exists(at(c.copy)));
      ASSERT_TRUE(testkit::writeFile(target, "an older document\n"));
    }
    save();
    EXPECT_FALSE(fs::exists(at(c.copy)));
    fs::remove(target);
  }
  EXPECT_TRUE(fs::is_empty(at("out")));
}

// An Original document's copy that another save's sweep takes away while
// its pages are written (the writer would make a new one in its place,
// without the pages before) fails the save: the user is told and the old
// file stays.  The copy goes as the first strip of the first page is in.
TEST_F(Import, SaveAsOriginalWhoseCopyIsSweptMidwayFailsAndKeepsTheOldFile) {
  ASSERT_EQ(importFile(multiPageTiff("two.tif", {testkit::greyPage(40, 30, 4), testkit::colourPage(120, 30, 9)})), 1);
  fs::create_directories(at("out"));
  const std::string target = at("out/saved.pdk");
  ASSERT_TRUE(testkit::writeFile(target, "an older document\n"));
  QProgressBar* bar = frame().statusPanes() ? frame().statusPanes()->findChild<QProgressBar*>() : nullptr;
  ASSERT_TRUE(bar);
  std::vector<std::string> swept;
  const QMetaObject::Connection sweep = QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
    if (value == 0 || !swept.empty()) return;
    for (const auto& e : fs::directory_iterator(at("out"))) {
      if (e.path().filename().string().rfind(".saved.pdk.", 0) != 0) continue;
      swept.push_back(e.path().filename().string());
      fs::remove(e.path());
    }
  });
  script::Script s;
  s.saveFile(target, 99).messageBox(1, "replace");
  s.messageBox(1, "'" + target + "' could not be written completely.");
  EXPECT_EQ(area().ExportDocumentToFile(), 1);
  QObject::disconnect(sweep);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(swept.size(), 1u);
  EXPECT_EQ(testkit::readFile(target), "an older document\n");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(at("out"))) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"saved.pdk"});
}

// A picture larger than a page may be is refused with why: its size and
// the bound, under the file's name, also as the page of an Original
// document from elsewhere; nothing is left of it in the folder.
TEST_F(Import, APictureTooLargeIsRefusedWithItsSize) {
  struct Case {
    const char* name;
    uint32_t side;
    uint16_t compression;
    const char* why;
    bool original = false;
  };
  const char* colour = "\nThe picture is 16000 by 16000 dots, which take 732 MB; a page may take at most 512 MB.";
  const Case cases[] = {
      {"photo.tif", 16000, 8, colour},
      {"fax.tif", 60000, 4, "\nThe picture is 60000 by 60000 dots, which take 429 MB; a page may take at most 64 MB."},
      {"page.tif", 16000, 8, colour, true},
  };
  ASSERT_EQ(importFile(toolImage("small.png", testkit::colourPage(40, 30, 1))), 1);
  const std::vector<std::string> before = folderFiles();
  const int rows = area().rowCount();
  for (const Case& c : cases) {
    testkit::TiffBuilder b;
    if (c.compression == 4) {
      b.faxPage(c.side, c.side, std::string(64, '\0'), 4);
    } else {
      b.claimedColourPage(c.side, c.side, c.compression);
    }
    std::string path = at(c.name);
    ASSERT_TRUE(testkit::writeFile(path, b.build()));
    if (c.original) {
      // The picture as the page file of an Original document from
      // elsewhere: taken in, it is weighed as the picture itself.
      fs::create_directories(at("elsewhere"));
      ScribeExWriteParam w{};
      path = at("elsewhere/photo.pdk");
      std::strcpy(w.szFileName, path.c_str());
      w.dwPgNo = 1;
      w.dwNumPgs = 1;
      std::strcpy(w.szPgFile, at(c.name).c_str());
      w.Tmb.dwSize = w.Anno.dwSize = II_MEMBLK_SIZE;
      ASSERT_EQ(paperdesk::scribeCall<uint32_t (*)(ScribeExWriteParam*)>(paperdesk::ScribeEntry::ScribeExWriteFile)(&w),
                1u);
    }
    script::Script s;
    s.messageBox(1, "'" + path + "' was not able to be taken in." + c.why);
    EXPECT_EQ(importFile(path), 0) << c.name;
    EXPECT_EQ(s.unanswered(), 0u) << c.name;
  }
  EXPECT_EQ(area().rowCount(), rows);
  EXPECT_EQ(folderFiles(), before);
}

TEST_F(Import, ApplicationFilesBecomeDocumentsThatHoldThem) {
  const std::string sheet = at("budget.2025.ods");
  ASSERT_TRUE(testkit::writeFile(sheet, "not an image at all\n"));
  DocumentNo made = 0;
  // No capture printer: the conversion fails with its message, and the
  // file is kept all the same.
  {
    script::Script s;
    s.messageBox(1, "Failed in the create of the image.");
    ASSERT_EQ(importFile(sheet, &made), 1);
  }
  EXPECT_EQ(nameOf(made), "budget.2025");
  EXPECT_EQ(pagesOf(made), 0u);
  EXPECT_EQ(tile(made)->GetDocumentType(), 1u);
  std::string name;
  ASSERT_EQ(tile(made)->GetNameOfOriginalData(name, 0, 0), 1);
  EXPECT_EQ(name, "budget.2025.ods");
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{made});
  // Attach-only takes even an image as a file.
  const std::string png = toolImage("photo.png", testkit::blankPage(16, 16));
  DocumentNo kept = 0;
  ASSERT_EQ(importFile(png, &kept, 1), 1);
  EXPECT_EQ(pagesOf(kept), 0u);
  // Programs are refused with the message.
  const std::string program = at("run.sh");
  ASSERT_TRUE(testkit::writeFile(program, "#!/bin/sh\necho\n"));
  const int rows = area().rowCount();
  {
    script::Script s;
    s.messageBox(1, "'" + program + "'");
    EXPECT_EQ(importFile(program), 0);
  }
  EXPECT_EQ(area().rowCount(), rows);
  // A pipe or a folder is no file to print or keep: one box names it, the
  // capture printer is not asked (its failure would be a second box).
  const std::string pipe = at("scan.tif"), folder = at("pages.ods");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(folder);
  for (const std::string& path : {pipe, folder}) {
    for (const int attachOnly : {0, 1}) {
      SCOPED_TRACE(path + (attachOnly ? " attached" : ""));
      script::Script s;
      s.messageBox(1, "'" + path + "' was not able to be taken in.");
      EXPECT_TRUE(testkit::endsWithoutWaitingOn(path, [&] { EXPECT_EQ(importFile(path, nullptr, attachOnly), 0); }));
      EXPECT_EQ(s.unanswered(), 0u);
      EXPECT_EQ(s.asked().size(), 1u);
    }
  }
  EXPECT_EQ(area().rowCount(), rows);
}

// A file named on an old disk (bytes that are no UTF-8) gives a document
// and an attached file named in the letters the user knows; the file is
// still reached by its own bytes, the attached copy holds it whole, and the
// name renames like any other.  A name is one line, whatever the file's
// name holds.  A record an older system named so reads as its letters too.
TEST_F(Import, NamesFromOldDisksShowTheirLettersAndTheFilesAreStillReached) {
  const DocumentNo older = makeDocument(kDesk, "Men\xfc", 1);
  area().CloseSelectFolder();
  ASSERT_EQ(area().OpenSelectFolder(0), 1);
  EXPECT_EQ(nameOf(older), "Men\xc3\xbc");
  EXPECT_EQ(rowNames(), std::vector<std::string>{"Men\xc3\xbc"});
  struct Case {
    const char* bytes;
    const char* shown;
  };
  for (const Case& c : {Case{"caf\xe9", "caf\xc3\xa9"}, Case{"\xc0 la carte \xbd", "\xc3\x80 la carte \xc2\xbd"},
                        Case{"na\xc3\xafve", "na\xc3\xafve"}, Case{"two\nlines\tof it", "two lines of it"},
                        Case{"plain", "plain"}}) {
    SCOPED_TRACE(c.shown);
    DocumentNo picture = 0, sheet = 0;
    const std::string tif = toolImage(std::string(c.bytes) + ".tif", testkit::greyPage(40, 30, 1));
    ASSERT_EQ(importFile(tif, &picture), 1);
    EXPECT_EQ(nameOf(picture), c.shown);
    const std::string ods = at(std::string(c.bytes) + ".ods");
    ASSERT_TRUE(testkit::writeFile(ods, std::string("figures of ") + c.bytes));
    ASSERT_EQ(importFile(ods, &sheet, 1), 1);
    EXPECT_EQ(nameOf(sheet), std::string(c.shown) + "(2)");  // the names are checked: one a folder
    std::string attached, stored;
    ASSERT_EQ(tile(sheet)->GetNameOfOriginalData(attached, 0, 0), 1);
    EXPECT_EQ(attached, std::string(c.shown) + ".ods");
    ASSERT_EQ(tile(sheet)->GetFileNameOfOriginalData(stored, 0, 0), 1);
    EXPECT_EQ(testkit::readFile(stored), testkit::readFile(ods));
    EXPECT_TRUE(fs::exists(tif));
    const std::string renamed = std::string(c.shown) + " 2";
    ASSERT_EQ(area().store.SetFolderDocumentName(kDesk, picture, renamed), 1);
    EXPECT_EQ(nameOf(picture), renamed);
  }
}

// As installed (no attached-file function), a PDF or a GIF picture is
// refused, and the box says which it is, whatever its name, rather than
// only that it failed; so is an empty file, of any kind.
class ImportAsInstalled : public pdtest::ViewTest {};

TEST_F(ImportAsInstalled, APdfGifOrEmptyFileIsNamedAsSuch) {
  open(kDesk);
  struct Case {
    const char* name;
    std::string content;
    const char* said;
  };
  // A whole 1x1 GIF picture.
  const std::string gif("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\x01\0\x01\0\0\x02\x02D\x01\0;", 35);
  const Case cases[] = {
      {"doc2.pdf", "%PDF-1.4\n%%EOF\n", "is a PDF file. PDF files can be saved but not taken in"},
      {"doc2.tif", "%PDF-1.4\n%%EOF\n", "is a PDF file. PDF files can be saved but not taken in"},
      {"pic.gif", gif, "is a GIF picture, which cannot be taken in whatever its name: take in the picture saved"},
      {"pic.tif", gif, "is a GIF picture, which cannot be taken in whatever its name: take in the picture saved"},
      {"blank.tif", "", "is empty: it holds no page and nothing else to take in."},
      {"blank.pdf", "", "is empty: it holds no page and nothing else to take in."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = at(c.name);
    ASSERT_TRUE(testkit::writeFile(file, c.content));
    script::Script s;
    s.messageBox(1, "'" + file + "' " + c.said);
    EXPECT_EQ(area().ImportDocumentFromSpecificationFile(file, 1, nullptr, 1, 0, 0), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  // A pipe, dropped or named as the file, is refused at once as any file
  // that cannot be taken in: the look for a PDF opens no pipe.
  const std::string pipe = at("doc3.pdf");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  {
    script::Script s;
    s.messageBox(1, "'" + pipe + "' was not able to be taken in.");
    EXPECT_TRUE(testkit::endsWithoutWaitingOn(
        pipe, [&] { EXPECT_EQ(area().ImportDocumentFromSpecificationFile(pipe, 1, nullptr, 1, 0, 0), 0); }));
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(area().rowCount(), 0);
}

}  // namespace

namespace {

TEST_F(Import, OpenTakesTheChosenFilesInOrderAndNamesEveryOneItCouldNotTake) {
  const std::string a = toolImage("a.tif", testkit::blankPage(32, 24));
  const std::string notes = at("notes.txt");
  ASSERT_TRUE(testkit::writeFile(notes, "plain words\n"));
  const std::string program = at("tool.sh");
  ASSERT_TRUE(testkit::writeFile(program, "#!/bin/sh\n"));
  const std::string c = toolImage("c.png", testkit::blankPage(32, 24));
  const std::string other = at("other.sh");
  ASSERT_TRUE(testkit::writeFile(other, "#!/bin/sh\n"));
  {
    // Cancelled: nothing changes and nothing is said.
    script::Script s;
    s.openFiles({});
    EXPECT_EQ(area().ImportDocumentFromFile(), 1);
  }
  EXPECT_EQ(area().rowCount(), 0);
  {
    // The text becomes a document that holds it; the two programs are
    // refused, the file after them still taken, and one box at the end
    // names both.
    script::Script s;
    s.openFiles({a, notes, program, other, c});
    s.messageBox(1, "Failed in the create of the image.");  // no capture printer for the text
    s.messageBox(1, "'" + program + "' was not able to be taken in.\n'" + other + "' was not able to be taken in.");
    EXPECT_EQ(area().ImportDocumentFromFile(), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"a", "notes", "c"}));
  // The documents of one command are all selected.
  EXPECT_EQ(selectedDocuments().size(), 3u);
}

TEST_F(Import, OpenTakesMoreFilesThanTheOldDialogHeld) {
  // More files than the dialog's records once held (260) and far more
  // names than its buffer of 2048 characters: one small TIFF copied.
  constexpr int kFiles = 300;
  std::vector<std::string> chosen{toolImage("f0000.tif", testkit::blankPage(8, 8))};
  for (int i = 1; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.tif", i);
    chosen.push_back(at(name));
    fs::copy_file(chosen.front(), chosen.back());
  }
  {
    script::Script s;
    s.openFiles(chosen);
    EXPECT_EQ(area().ImportDocumentFromFile(), 1);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  const std::vector<std::string> names = rowNames();
  ASSERT_EQ(names.size(), size_t(kFiles));
  EXPECT_EQ(names[260], "f0260");
  EXPECT_EQ(names.back(), "f0299");
}

// With the attached-file function a PDF or a GIF picture is taken in as
// a file: refused for want of room, it is not named by its kind.
TEST_F(Import, NoFileIsTakenPastTheAreasLastSlot) {
  const std::string a = toolImage("a.tif", testkit::blankPage(32, 24));
  const std::string pdf = at("doc.pdf"), gif = at("pic.gif");
  ASSERT_TRUE(testkit::writeFile(pdf, "%PDF-1.4\n%%EOF\n"));
  ASSERT_TRUE(testkit::writeFile(gif, "GIF89a\x01\0\x01\0\x80\0\0;"));
  auto& tiles = area().store.tiles;
  tiles.resize(paperdesk::kMaxFolderDocuments);  // gaps up to the last slot
  for (const std::string& file : {a, pdf, gif}) {
    SCOPED_TRACE(file);
    script::Script s;
    if (file != a) s.messageBox(1, "Failed in the create of the image.");  // no capture printer
    s.messageBox(1, "'" + file + "' was not able to be taken in.");
    EXPECT_EQ(importFile(file), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(tiles.size(), paperdesk::kMaxFolderDocuments);
  tiles.clear();
  std::vector<DocumentNo> numbers;
  ASSERT_TRUE(area().store.ReadFolderDocumentList(kDesk, numbers));
  EXPECT_TRUE(numbers.empty());
}

}  // namespace
