// The open and save dialogs: their format lists and filters, the chosen
// files recognised and counted through the real back-ends, the several
// files, the extension and overwrite rules, and the records they fill.
#include "dialog_support.h"
#include "dialogs.h"
#include "lines.h"
#include <scribe/paths.h>

#include <plat/file.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/window_handle.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>
#include <testkit/pages.h>
#include <testkit/own_process.h>
#include <testkit/suite_root.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace ui = plat::ui;
using scribetest::pagesOf;
using scribetest::whenShown;

using scribetest::Settings;

// A file counts as existing only when it can be opened for reading.
bool fileExists(const std::string& path) { return plat::file::File().openRead(path) == plat::file::Status::Ok; }

// One byte is enough where a test only needs the name to be taken; existing content is
// overwritten.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

// Runs the dialogs with scripted answers: a test fills a Script, calls the library and compares
// what was asked. Complaints from the script arrive in failures_ through the handler and fail the
// test in TearDown().
class FileDialogs : public scribetest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ui::script::setFailureHandler([this](const std::string& what) { failures_.push_back(what); });
  }
  void TearDown() override {
    // front() is evaluated only when the expectation fails, so an empty list is not read.
    EXPECT_TRUE(failures_.empty()) << failures_.front();
    // The handler holds this fixture's address and has to go before the fixture does.
    ui::script::setFailureHandler({});
    DialogTest::TearDown();
  }
  void start(const Settings& settings = {}) {
    for (const auto& [section, key, value] : settings) cfg_.set(section, key, value);
    // init() comes after the settings so that the library starts with them.
    ASSERT_EQ(init(), 1u);
  }

  // Writes `pages` small black-and-white pages to `file` in `format`.
  void writeFile(const std::string& file, uint8_t format, uint32_t pages) {
    testkit::Page src = testkit::blankPage(64, 16);
    for (int x = 0; x < 9; ++x) src.setBlack(x, 0);
    II_PGIMGINFO h = scribe::plainPageHeader(0, src.width, src.height, 204, 196);
    h.wNumColors = 2;
    std::memset(h.byPalette, 255, 3);
    // Each page is written by its own open, write and close, numbered from 1 and with the total in
    // its record, so a file of 3 pages takes three rounds.
    for (uint32_t n = 1; n <= pages; ++n) {
      ScribeOpenParam p = scribetest::openRecord(FIAT_WRITE, file, format, n, pages);
      p.PgImgInfo = h;
      // The multi-page TIFF gets compression 6, which OpenExaminesTheChosenFiles expects to read
      // back from the file.
      p.byCmpForm = format == CFILEFRM_TIFFMLTPG ? 6 : 0;
      // The same modes the save tests expect in the records: 1 for an Original document and 2 for
      // a TIFF.
      p.byAnnoMode = format == CFILEFRM_RQTN ? 1 : 2;
      int8_t e = ScribeOpenFile(&p);
      ASSERT_GE(e, 0) << file;
      ScribeAccessParam a = scribetest::accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, h);
      std::memcpy(iiPageBits(static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg))), src.bits.data(), src.bits.size());
      // An EXPECT rather than an ASSERT, so that the record is freed and the file closed after a
      // failed write as well.
      EXPECT_NE(ScribeWriteFile(e, &a), 0u) << file;
      scribetest::freeAccessRecord(a);
      ScribeCloseFile(e);
    }
  }

  static ScribeOpenDlgParam openRequest(uint32_t maxFiles, uint8_t flags) {
    ScribeOpenDlgParam r{};
    std::strcpy(r.szTitle, "Import");
    r.dwMaxFiles = maxFiles;
    // 99 is above the room of every request here, so a count of 0 or 2 afterwards was set by the
    // call.
    r.dwNumFiles = 99;
    r.byOpenFlags = flags;
    return r;
  }
  static ScribeSaveDlgParam saveRequest(uint32_t pages, uint8_t updateCheck) {
    ScribeSaveDlgParam r{};
    std::strcpy(r.szTitle, "Export");
    r.dwNumPages = pages;
    // Non-zero makes the library ask before an existing file is replaced.
    r.byUpdateCheck = updateCheck;
    return r;
  }

  std::vector<std::string> failures_;
};

// With every compression switch off the Tiff format shows no option dialog, so a save as TIFF
// needs no drive from whenShown(). This list is built before main() and relies on kTiffSwitches
// being constant data made of string literals.
const Settings kTiffWithoutChoice = scribetest::only("Tiff", scribetest::kTiffSwitches, {});

// The format lists and filter texts of both dialogs.
TEST_F(FileDialogs, FormatListsAndFilters) {
  // The expected text lists pairs of name and pattern, each part closed by |, with one more | at
  // the end. pages and bpp matter only to the save cases, flags only to the open ones.
  struct Case {
    const char* what;
    Settings settings;
    bool save;
    uint32_t pages, bpp;
    uint8_t flags;
    std::string filter;
  } cases[] = {
      {"open, shipped",
       {},
       false,
       0,
       0,
       0,
       "All image files|*.*|Windows bitmap|*.bmp|TIFF (single page)|*.tif;*.tiff|JPEG|*.jpg;*.jpeg|PNG|*.png|"
       "Original document|*.pdk||"},
      {"open, all formats by extension",
       {{"Jpeg", "Support", "0"}, {"Portable network graphics", "Support", "0"}, {"Tiff", "SubFormatExtension", ""}},
       false,
       0,
       0,
       0x10,
       "All image files|*.bmp;*.tif;*.pdk|Windows bitmap|*.bmp|TIFF (single page)|*.tif|Original document|*.pdk||"},
      {"open, Tiff-fx only without Tiff",
       {{"Tiff", "Support", "0"}, {"All Format", "Support", "0"}},
       false,
       0,
       0,
       0x01,
       "Windows bitmap|*.bmp|TIFF-FX (single page)|*.tif;*.tiff|JPEG|*.jpg;*.jpeg|PNG|*.png|Original document|*.pdk||"},
      {"save, three black-and-white pages",
       {},
       true,
       3,
       1,
       0,
       "Windows bitmap|*.bmp|TIFF (single page)|*.tif|TIFF (multi-page)|*.tif|TIFF-FX (single page)|*.tif|"
       "TIFF-FX (multi-page)|*.tif|PNG|*.png|PDF|*.pdf|Original document|*.pdk||"},
      {"save, one black-and-white page",
       {},
       true,
       1,
       1,
       0,
       "Windows bitmap|*.bmp|TIFF (single page)|*.tif|TIFF-FX (single page)|*.tif|PNG|*.png|PDF|*.pdf|"
       "Original document|*.pdk||"},
      {"save, a colour page",
       {},
       true,
       1,
       24,
       0,
       "Windows bitmap|*.bmp|TIFF (single page)|*.tif|JPEG|*.jpg|PNG|*.png|PDF|*.pdf|Original document|*.pdk||"},
      {"save, multi-page Tiff only",
       {{"Tiff", "SinglePage", "0"}, {"Original", "Support", "0"}},
       true,
       1,
       8,
       0,
       "Windows bitmap|*.bmp|TIFF (multi-page)|*.tif|JPEG|*.jpg|PNG|*.png|PDF|*.pdf||"},
      {"save, single-page Tiff only",
       {{"Tiff", "MultiPage", "0"}, {"Tiff-fx", "Support", "0"}},
       true,
       4,
       1,
       0,
       "Windows bitmap|*.bmp|TIFF (single page)|*.tif|PNG|*.png|PDF|*.pdf|Original document|*.pdk||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    start(c.settings);
    const scribe::ScribeConfig& config = scribe::frame().config;
    if (c.save) {
      // The save list depends on the pages: several of them add the many-page entries, and
      // black-and-white ones admit TIFF-FX but drop JPEG. A single page gets the many-page TIFF
      // entry only in the case that switches single-page TIFF off. Saving shows *.tif where
      // opening shows *.tif;*.tiff.
      auto pages = pagesOf(c.pages, c.bpp);
      EXPECT_EQ(scribe::filterText(scribe::saveFormatList(config, pages.data(), c.pages), false, false), c.filter);
    } else {
      // Only the upper four bits of the flags reach the filter, so the case with 0x01 passes 0.
      EXPECT_EQ(scribe::filterText(scribe::openFormatList(config), true, c.flags & 0xF0), c.filter);
    }
  }
  // One 16-level grey page among 256-level ones takes JPEG off the list.
  auto pages = pagesOf(3, 8);
  pages[1] = pagesOf(1, 4)[0];
  // The configuration is still that of the last case, with many-page TIFF and TIFF-FX switched
  // off, which is why three pages get only the single-page TIFF entry here.
  EXPECT_EQ(scribe::filterText(scribe::saveFormatList(scribe::frame().config, pages.data(), 3), false, false),
            "Windows bitmap|*.bmp|TIFF (single page)|*.tif|PNG|*.png|PDF|*.pdf|Original document|*.pdk||");
}

// Three of five chosen files are examined, in the dialog's order; the
// missing one is reported and left out; the others are recognised and
// counted through the back-ends.
TEST_F(FileDialogs, OpenExaminesTheChosenFiles) {
  cfg_.set("File I/O library", "DebugMode", "1");
  start();
  const std::string tif = rootPath("three.tif"), bmp = rootPath("one.bmp"), doc = rootPath("Bill.pdk");
  const std::string missing = rootPath("gone.tif");
  writeFile(tif, CFILEFRM_TIFFMLTPG, 3);
  writeFile(bmp, CFILEFRM_BMP, 1);
  writeFile(doc, CFILEFRM_RQTN, 2);
  ui::script::Script script;
  // The request has room for 3, so only the first three names are examined: three.tif, gone.tif
  // and Bill.pdk. one.bmp exists but is cut off, and fifth.png, which was not written, raises no
  // box for the same reason.
  script.openFiles({tif, missing, doc, bmp, rootPath("fifth.png")})
      .messageBox(ui::id::Ok, missing + "\nThe file was not found.");
  ScribeOpenDlgParam r = openRequest(3, 0);
  std::vector<ScribeOpenParam> files(3);
  // The fill shows which records the call writes; the third must still hold 0xAB at the end.
  std::memset(files.data(), 0xAB, files.size() * sizeof files[0]);
  // The first record's name is read as the suggested file name, so it has to be empty rather than
  // fill bytes.
  files[0].szFileName[0] = 0;
  ASSERT_EQ(ScribeSelectOpenName(&r, files.data()), 0);
  ASSERT_EQ(r.dwNumFiles, 2u);
  auto asked = script.asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, ui::script::Kind::OpenFile);
  EXPECT_EQ(asked[0].caption, "Import");
  EXPECT_EQ(asked[0].filterIndex, 1);  // the all-formats entry
  EXPECT_EQ(asked[1].caption, "Import");
  EXPECT_EQ(asked[1].style, ui::mb::Ok | ui::mb::IconWarning);

  // The missing file leaves no gap: Bill.pdk, third in the selection, lands in the second record.
  // Format and page count must come from the files, as the records held only fill bytes before the
  // call.
  struct Want {
    std::string path;
    uint8_t format, compression;
    uint32_t pages;
  } want[] = {{tif, CFILEFRM_TIFFMLTPG, 6, 3}, {doc, CFILEFRM_RQTN, 0, 2}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(want[i].path);
    const ScribeOpenParam& rec = files[i];
    EXPECT_EQ(rec.byAType, FIAT_READ);
    EXPECT_EQ(plat::text::terminatedText(rec.szFileName), want[i].path);
    EXPECT_EQ(rec.byPgFileForm, want[i].format);
    EXPECT_EQ(rec.byCmpForm, want[i].compression);
    EXPECT_EQ(rec.dwPgNo, 1u);
    EXPECT_EQ(rec.dwNumPgs, want[i].pages);
    EXPECT_EQ(rec.byPgFileMode, 0);
  }
  EXPECT_EQ(files[2].byAType, 0xAB);  // the third record is not touched

  // The debug log: entry, memory state and exit.
  std::ifstream in(rootPath("Scribe5.log"));
  std::stringstream log;
  log << in.rdbuf();
  std::string text = log.str();
  size_t entry = text.find("]ScribeSelectOpenName()\t\r\n");
  size_t memory = text.find("]Physical memory status [Used/Total] : CFileDialog::OpenDlg\t[");
  size_t exit = text.find("]ScribeSelectOpenName()\tExit\r\n");
  ASSERT_NE(entry, std::string::npos) << text;
  ASSERT_NE(memory, std::string::npos) << text;
  ASSERT_NE(exit, std::string::npos) << text;
  // Each find() returned the first match, so the first memory line has to fall between entry and
  // exit.
  EXPECT_LT(entry, memory);
  EXPECT_LT(memory, exit);
  std::string line = text.substr(memory, text.find("\r\n", memory) - memory);
  unsigned long long used = 0, total = 0, load = 0;
  char close = 0;
  // The four conversions cover a line such as 300/800(37%)], the last of them reading the closing
  // bracket. The load is cut, not rounded: 300 * 100 / 800 = 37.
  ASSERT_EQ(std::sscanf(line.c_str() + line.find("\t[") + 2, "%llu/%llu(%llu%%)%c", &used, &total, &load, &close), 4)
      << line;
  EXPECT_EQ(close, ']');
  EXPECT_GT(total, used);
  EXPECT_EQ(load, used * 100 / total);
}

TEST_F(FileDialogs, OpenWithoutChecksTakesSinglePageCodes) {
  start();
  const std::string tif = rootPath("three.tif"), missing = rootPath("gone.bmp");
  writeFile(tif, CFILEFRM_TIFFMLTPG, 3);
  ui::script::Script script;
  script.openFiles({missing, tif});
  // With flags 0x11 the missing file raises no box and keeps its record with 0 pages, and the
  // three-page TIFF is reported under the single-page code, though its 3 pages are still counted.
  // With flags 0 the same kind of file gives CFILEFRM_TIFFMLTPG.
  ScribeOpenDlgParam r = openRequest(5, 0x11);
  std::vector<ScribeOpenParam> files(5);
  ASSERT_EQ(ScribeSelectOpenName(&r, files.data()), 0);
  ASSERT_EQ(r.dwNumFiles, 2u);  // no warning, nothing left out
  EXPECT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(plat::text::terminatedText(files[0].szFileName), missing);
  EXPECT_EQ(files[0].dwNumPgs, 0u);
  EXPECT_EQ(files[1].byPgFileForm, CFILEFRM_TIFF);
  EXPECT_EQ(files[1].dwNumPgs, 3u);
}

TEST_F(FileDialogs, OpenEndings) {
  start();
  const std::string bmp = rootPath("one.bmp");
  writeFile(bmp, CFILEFRM_BMP, 1);
  std::vector<ScribeOpenParam> files(2);
  {
    SCOPED_TRACE("cancelled");
    ui::script::Script script;
    // An empty selection stands for Cancel.
    script.openFiles({});
    ScribeOpenDlgParam r = openRequest(2, 0);
    EXPECT_EQ(ScribeSelectOpenName(&r, files.data()), FIER_CANCEL);
    EXPECT_EQ(r.dwNumFiles, 0u);
  }
  {
    SCOPED_TRACE("every file missing");
    ui::script::Script script;
    // One box for each missing file. A selection of which nothing is left ends in FIER_ERROR,
    // unlike a cancelled dialog.
    script.openFiles({rootPath("a.bmp"), rootPath("b.bmp")}).messageBox(ui::id::Ok).messageBox(ui::id::Ok);
    ScribeOpenDlgParam r = openRequest(2, 0);
    EXPECT_EQ(ScribeSelectOpenName(&r, files.data()), FIER_ERROR);
    EXPECT_EQ(r.dwNumFiles, 0u);
  }
  {
    SCOPED_TRACE("a selection of more names than 2048 characters hold: every file taken");
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i) {
      // Each name has over 70 characters, so 60 of them make more than 4200. The letters repeat
      // after 26 files; the number keeps the names apart, which copy_file() needs because it fails
      // on an existing target.
      many.push_back(rootPath(std::string(70, char('a' + i % 26)) + std::to_string(i) + ".bmp"));
      std::filesystem::copy_file(bmp, many.back());
    }
    std::vector<ScribeOpenParam> room(many.size());
    ui::script::Script script;
    script.openFiles(many);
    ScribeOpenDlgParam r = openRequest(uint32_t(room.size()), 0);
    EXPECT_EQ(ScribeSelectOpenName(&r, room.data()), 0);
    EXPECT_EQ(r.dwNumFiles, uint32_t(many.size()));
    EXPECT_EQ(plat::text::terminatedText(room.back().szFileName), many.back());
    EXPECT_EQ(script.asked().size(), 1u);  // the dialog alone, no box
  }
  {
    SCOPED_TRACE("one file only, a suggested PNG name");
    ui::script::Script script;
    // Two names against room for one: a single record is filled.
    script.openFiles({bmp, bmp});
    ScribeOpenDlgParam r = openRequest(1, 0);
    // The suggested extension selects the PNG filter although it is in capitals, yet the record
    // gets CFILEFRM_BMP, as the format comes from the chosen file.
    std::strcpy(files[0].szFileName, "C:\\in\\scan.PNG");
    EXPECT_EQ(ScribeSelectOpenName(&r, files.data()), 0);
    EXPECT_EQ(r.dwNumFiles, 1u);
    EXPECT_EQ(script.asked().at(0).filterIndex, 5);  // all, Bitmap, TIFF, JPEG, PNG
    EXPECT_EQ(files[0].byPgFileForm, CFILEFRM_BMP);
  }
}

// The suggested name C:\Scan\Page.tif opens the save dialog in the folder C:\Scan
// with Page.tif and the Tiff filter, owned by the window the caller names;
// the dialog asks nothing of its own.
TEST_F(FileDialogs, SaveDialogStartsFromTheSuggestedName) {
  start();
  // C:\Scan stands for c/Scan under the test root; the folder is made first so that the dialog can
  // open in it.
  std::filesystem::create_directories(rootPath("c/Scan"));
  ui::script::Script script;
  // Lets the real dialog appear instead of answering for it, so that whenShown() can look at it.
  script.show();
  auto pages = pagesOf(2, 24);
  std::strcpy(pages[0].szFileName, "C:\\Scan\\Page.tif");
  ScribeSaveDlgParam r = saveRequest(2, 1);
  QWidget owner;
  r.hwndOwner = plat::ui::attachWindowHandle(&owner, "ScribeTestOwner");
  whenShown([&](QDialog& d) {
    auto* fd = qobject_cast<QFileDialog*>(&d);
    // A failed ASSERT only leaves this lambda; whenShown() then cancels the dialog, and the save
    // call below still returns.
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->parentWidget(), &owner);
    EXPECT_EQ(std::filesystem::path(fd->directory().absolutePath().toStdString()),
              std::filesystem::path(rootPath("c/Scan")));
    EXPECT_EQ(fd->selectedNameFilter().toStdString(), "TIFF (single page) (*.tif)");
    // The page records name no format of their own, so the suffix is bmp even though the name
    // selects the Tiff filter.
    EXPECT_EQ(fd->defaultSuffix().toStdString(), "bmp");
    // The library puts its own question about existing files, so Qt's has to be off or the user
    // would be asked twice.
    EXPECT_TRUE(fd->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(fd->windowTitle().toStdString(), "Export");
    d.reject();
  });
  EXPECT_EQ(ScribeSelectSaveName(&r, pages.data()), FIER_CANCEL);
}

// Pages that name their own format start the save on that format when the
// suggested name's extension names none; an extension that names one wins.
// A TIFF of several pages starts on the many-page entry, whichever of the
// two codes the document had.
TEST_F(FileDialogs, SaveStartsOnThePagesOwnFormat) {
  start();
  struct Case {
    const char* name;
    // 0 means that the pages name no format; with no extension either, the list starts on Windows
    // bitmap.
    uint8_t ownFormat;
    const char* pattern;
    // The suffix follows the pages' own format only when that format decides the start: Report
    // gets pdk, while Report.png selects PNG and has bmp.
    const char* suffix;
    uint32_t pages = 1;
  } cases[] = {
      {"C:\\Report", CFILEFRM_RQTN, "(*.pdk)", "pdk"},
      {"C:\\Report.png", CFILEFRM_RQTN, "(*.png)", "bmp"},
      {"C:\\Report", 0, "(*.bmp)", "bmp"},
      {"C:\\Fax", CFILEFRM_TIFF, "TIFF (multi-page) (*.tif)", "tif", 3},
      {"C:\\Fax", CFILEFRM_TIFFMLTPG, "TIFF (single page) (*.tif)", "tif", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::script::Script script;
    script.show();
    auto pages = pagesOf(c.pages, 1);
    std::strcpy(pages[0].szFileName, c.name);
    pages[0].byPgFileForm = c.ownFormat;
    ScribeSaveDlgParam r = saveRequest(c.pages, 1);
    whenShown([&](QDialog& d) {
      auto* fd = qobject_cast<QFileDialog*>(&d);
      ASSERT_NE(fd, nullptr);
      // Both TIFF entries end in (*.tif), so the Fax cases give the full text to tell them apart.
      EXPECT_TRUE(fd->selectedNameFilter().endsWith(c.pattern)) << fd->selectedNameFilter().toStdString();
      EXPECT_EQ(fd->defaultSuffix().toStdString(), c.suffix);
      d.reject();
    });
    EXPECT_EQ(ScribeSelectSaveName(&r, pages.data()), FIER_CANCEL);
  }
}

// The format written is the chosen filter's, the name's extension follows
// it, and every record gets the same settings.
TEST_F(FileDialogs, SaveWritesTheChosenFilterFormat) {
  start(scribetest::joined(kTiffWithoutChoice,
                           {{"Tiff", "DefaultCompression", "2"}, {"File I/O library", "DebugMode", "1"}}));
  const std::string name = rootPath("photo.tif");
  ui::script::Script script;
  // The chosen name ends in .jpg while filter 3 is the many-page TIFF: the filter wins and the
  // name becomes photo.tif.
  script.saveFile(rootPath("photo.jpg"), 3);  // Bitmap, TIFF (single), TIFF (multi), JPEG, ...
  auto pages = pagesOf(3, 24);
  ScribeSaveDlgParam r = saveRequest(3, 1);
  ASSERT_EQ(ScribeSelectSaveName(&r, pages.data()), 0);
  // All pages go to one file, so each record carries the same name with its own page number, 1 to
  // 3, and byPgFileMode 0; pages saved as separate files get 1 instead.
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ScribeOpenParam& rec = pages[i];
    EXPECT_EQ(rec.byAType, FIAT_WRITE);
    EXPECT_EQ(plat::text::terminatedText(rec.szFileName), name);
    EXPECT_EQ(rec.byPgFileForm, CFILEFRM_TIFFMLTPG);
    EXPECT_EQ(rec.byCmpForm, 2);
    EXPECT_EQ(rec.byQuality, 2);
    EXPECT_EQ(rec.dwPgNo, i + 1);
    EXPECT_EQ(rec.dwNumPgs, 3u);
    EXPECT_EQ(rec.byPgFileMode, 0);
    EXPECT_EQ(rec.byAnnoMode, 2);
  }
  std::string log = testkit::readFile(rootPath("Scribe5.log"));
  size_t entry = log.find("]ScribeSelectSaveName()\t\r\n");
  ASSERT_NE(entry, std::string::npos) << log;
  // The search starts at the entry line, so an exit line logged earlier cannot satisfy it.
  EXPECT_NE(log.find("]ScribeSelectSaveName()\tExit\r\n", entry), std::string::npos) << log;
}

// The saved name's extension follows the chosen type: another format's
// extension is replaced, a name without one gets it, its own stays.
TEST_F(FileDialogs, SaveNamesTheFileAfterTheChosenType) {
  start();
  // Extensions are compared without regard to case, so Bill.PDF stays as it is. Only the last one
  // is replaced, so Bill.v2.tif keeps its .v2.
  const struct {
    const char* chosen;
    const char* saved;
  } cases[] = {
      {"Bill.pdk", "Bill.pdf"}, {"Bill", "Bill.pdf"}, {"Bill.PDF", "Bill.PDF"}, {"Bill.v2.tif", "Bill.v2.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    ui::script::Script script;
    script.saveFile(rootPath(c.chosen), 5);  // Bitmap, TIFF, JPEG, PNG, PDF, Original
    auto pages = pagesOf(1, 24);
    ScribeSaveDlgParam r = saveRequest(1, 0);
    // The counter shows that the PDF options came up exactly once; the click on OK has to be
    // queued before the save call blocks.
    int shown = 0;
    whenShown([](QDialog& options) { scribetest::click(options, ui::IDOK); }, &shown);
    ASSERT_EQ(ScribeSelectSaveName(&r, pages.data()), 0);
    EXPECT_EQ(shown, 1) << "the PDF options";
    EXPECT_EQ(plat::text::terminatedText(pages[0].szFileName), rootPath(c.saved));
    EXPECT_EQ(pages[0].byPgFileForm, CFILEFRM_PDF);
  }
}

TEST_F(FileDialogs, SaveRefusesAnUnknownExtension) {
  start();
  ui::script::Script script;
  // An extension of no known format is refused instead of replaced, and the call ends in
  // FIER_ERROR without showing the file dialog again. The record stays as pagesOf() made it.
  script.saveFile(rootPath("notes.txt"), 1).messageBox(ui::id::Ok, "The file name is too long.");
  auto pages = pagesOf(1, 1);
  ScribeSaveDlgParam r = saveRequest(1, 1);
  EXPECT_EQ(ScribeSelectSaveName(&r, pages.data()), FIER_ERROR);
  auto asked = script.asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].style, ui::mb::Ok | ui::mb::IconError);
  EXPECT_EQ(asked[1].caption, "Export");
  EXPECT_EQ(pages[0].byAType, 0);
}

// Seven pages as single-page TIFF: up to five existing page files are
// listed by name; more are named first - last.
TEST_F(FileDialogs, SaveAsksBeforeOverwritingPageFiles) {
  start(kTiffWithoutChoice);
  const std::string name = rootPath("Doc.tif");
  auto pageFile = [&](int n) {
    // The page number is filled up to five digits: for 7, four zeros and the digit give
    // Doc.00007.tif.
    return rootPath("Doc." + std::string(5 - std::to_string(n).size(), '0') + std::to_string(n) + ".tif");
  };
  // Pages 3 and 5 have no file yet, which leaves five names, the most that are still listed one by
  // one.
  for (int n : {1, 2, 4, 6, 7}) touch(pageFile(n));
  auto pages = pagesOf(7, 1);
  {
    SCOPED_TRACE("five existing, refused, then cancelled");
    ui::script::Script script;
    // Cancel in the question leads back to the file dialog, so the script needs a second answer
    // for it; std::nullopt cancels that one and ends the call.
    script.saveFile(name, 2)
        .messageBox(
            ui::id::Cancel,
            "The file\nDo you want to replace it?\n\n     Doc.00001.tif\n     Doc.00002.tif\n     Doc.00004.tif\n"
            "     Doc.00006.tif\n     Doc.00007.tif")
        .saveFile(std::nullopt);
    ScribeSaveDlgParam r = saveRequest(7, 1);
    EXPECT_EQ(ScribeSelectSaveName(&r, pages.data()), FIER_CANCEL);
    auto asked = script.asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].style, ui::mb::OkCancel | ui::mb::IconWarning);
    EXPECT_EQ(asked[1].text.back(), 'f');  // nothing after the last name
    EXPECT_EQ(pages[0].byAType, 0);
  }
  // A sixth file changes the box from a list to a range from first to last, although page 5 still
  // has none.
  touch(pageFile(3));
  {
    SCOPED_TRACE("six existing, accepted");
    ui::script::Script script;
    script.saveFile(name, 2).messageBox(ui::id::Ok,
                                        "Doc.00001.tif - Doc.00007.tif already exists.\nDo you want to replace it?");
    ScribeSaveDlgParam r = saveRequest(7, 1);
    ASSERT_EQ(ScribeSelectSaveName(&r, pages.data()), 0);
    EXPECT_EQ(script.asked().at(1).text, "Doc.00001.tif - Doc.00007.tif already exists.\nDo you want to replace it?");
    EXPECT_EQ(pages[6].byPgFileMode, 1);
    EXPECT_EQ(pages[6].byPgFileForm, CFILEFRM_TIFF);
    EXPECT_EQ(pages[6].dwPgNo, 7u);
    EXPECT_TRUE(fileExists(pageFile(1)));  // page files are left to the writer
  }
  {
    SCOPED_TRACE("without the check");
    ui::script::Script script;
    // The page files still exist, but with byUpdateCheck 0 no question is put, so the script holds
    // no answer for one.
    script.saveFile(name, 2);
    ScribeSaveDlgParam r = saveRequest(7, 0);
    EXPECT_EQ(ScribeSelectSaveName(&r, pages.data()), 0);
  }
}

TEST_F(FileDialogs, SaveOverAnExistingFile) {
  start();
  const std::string doc = rootPath("Bill.pdk"), pdf = rootPath("Bill.pdf"), png = rootPath("Bill.png");
  writeFile(doc, CFILEFRM_RQTN, 1);
  writeFile(pdf, CFILEFRM_PDF, 1);
  touch(png);
  ASSERT_TRUE(fileExists(doc));
  ASSERT_TRUE(fileExists(pdf));
  auto pages = pagesOf(1, 24);  // Bitmap, TIFF, JPEG, PNG, PDF, Original
  // The question names the file.
  const auto question = [](const std::string& path) {
    // Only the file's name is shown, without its folder, after five spaces as in the list of page
    // files.
    return "The file\nDo you want to replace it?\n\n     " + path.substr(path.find_last_of('/') + 1);
  };
  {
    SCOPED_TRACE("no check: no question, nothing deleted");
    ui::script::Script script;
    script.saveFile(doc, 6);
    ScribeSaveDlgParam r = saveRequest(1, 0);
    ASSERT_EQ(ScribeSelectSaveName(&r, pages.data()), 0);
    EXPECT_EQ(pages[0].byAnnoMode, 1);
    EXPECT_TRUE(fileExists(doc));
  }
  {
    SCOPED_TRACE("an Original replaced: left to the writer, whose write may fail");
    ui::script::Script script;
    script.saveFile(doc, 6).messageBox(ui::id::Ok, question(doc));
    ScribeSaveDlgParam r = saveRequest(1, 1);
    ASSERT_EQ(ScribeSelectSaveName(&r, pages.data()), 0);
    EXPECT_EQ(script.asked().at(1).text, question(doc));
    // The call only fills the records; the old document has to survive it, since the new one is
    // not yet written.
    EXPECT_TRUE(fileExists(doc));
  }
  {
    SCOPED_TRACE("a PNG replaced: left to the writer");
    ui::script::Script script;
    script.saveFile(png, 4).messageBox(ui::id::Ok, question(png));
    ScribeSaveDlgParam r = saveRequest(1, 1);
    ASSERT_EQ(ScribeSelectSaveName(&r, pages.data()), 0);
    EXPECT_TRUE(fileExists(png));
    EXPECT_EQ(pages[0].byPgFileForm, CFILEFRM_PNG);
  }
  {
    SCOPED_TRACE("a PDF refused, then replaced");
    ui::script::Script script;
    // The option dialog comes before the question: the refused pass shows it too, so it appears
    // twice. The four things asked are two file dialogs and two questions.
    script.saveFile(pdf, 5)
        .messageBox(ui::id::Cancel, question(pdf))
        .saveFile(pdf, 5)
        .messageBox(ui::id::Ok, question(pdf));
    ScribeSaveDlgParam r = saveRequest(1, 1);
    int shown = 0;
    whenShown(
        [&](QDialog& d) {
          scribetest::click(d, ui::IDOK);
          // Queued from inside the first drive, because two zero timers set in advance could both
          // fire on the first dialog.
          whenShown([](QDialog& again) { scribetest::click(again, ui::IDOK); }, &shown);
        },
        &shown);
    ASSERT_EQ(ScribeSelectSaveName(&r, pages.data()), 0);
    EXPECT_EQ(script.asked().size(), 4u);
    EXPECT_EQ(shown, 2);
    // Left to its writer, which replaces it only once the new one is whole.
    EXPECT_TRUE(fileExists(pdf));
    EXPECT_EQ(pages[0].byPgFileForm, CFILEFRM_PDF);
  }
}

// An option dialog cancelled shows the file dialog again, and a page-file
// name too long for the system is refused with the dialog shown again.
TEST_F(FileDialogs, SaveShowsTheFileDialogAgain) {
  start(kTiffWithoutChoice);
  auto pages = pagesOf(2, 8);
  {
    SCOPED_TRACE("JPEG options cancelled, then confirmed");
    ui::script::Script script;
    // Escape in the options discards a.jpg, and the second answer supplies the name that ends up
    // in the records. No question follows, as b.jpg does not exist.
    script.saveFile(rootPath("a.jpg"), 4).saveFile(rootPath("b.jpg"), 4);
    int shown = 0;
    whenShown(
        [&](QDialog& d) {
          QTest::keyClick(&d, Qt::Key_Escape);
          whenShown([](QDialog& again) { scribetest::click(again, ui::IDOK); }, &shown);
        },
        &shown);
    ScribeSaveDlgParam r = saveRequest(2, 1);
    ASSERT_EQ(ScribeSelectSaveName(&r, pages.data()), 0);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(plat::text::terminatedText(pages[1].szFileName), rootPath("b.jpg"));
    EXPECT_EQ(pages[1].byPgFileForm, CFILEFRM_JPEG);
    EXPECT_EQ(pages[1].byQuality, 2);
    EXPECT_EQ(pages[1].byPgFileMode, 1);
  }
  {
    SCOPED_TRACE("a page-file name of 260 characters");
    std::string base = rootPath("");
    // The file of page 2 ends in .00002.tif, ten characters where the chosen name has four. With a
    // root of 40 characters, 210 letters give a chosen name of 254, but its page file reaches 260,
    // which is already refused.
    std::string longName = base + std::string(260 - base.size() - std::string(".00002.tif").size(), 'p') + ".tif";
    ui::script::Script script;
    script.saveFile(longName, 2).messageBox(ui::id::Ok, "The file name is too long.").saveFile(std::nullopt);
    ScribeSaveDlgParam r = saveRequest(2, 1);
    EXPECT_EQ(ScribeSelectSaveName(&r, pages.data()), FIER_CANCEL);
    EXPECT_EQ(script.asked().size(), 3u);
  }
}

// Without a Qt application in the process the dialogs fail cleanly.
class DialogsWithoutQt : public scribetest::ScribeTest {};

TEST_F(DialogsWithoutQt, FailWithError) {
  if (!testkit::inOwnProcess()) return;  // an earlier test may have made the Qt application
  // Makes sure that the errors below are those of a process without the application object.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  // The library starts without a Qt application; it is the dialogs that need one.
  ASSERT_EQ(init(), 1u);
  ScribeOpenDlgParam open{};
  // Room for one file here and one page in the save request below keep both requests from being
  // empty.
  open.dwMaxFiles = 1;
  ScribeOpenParam rec{};
  EXPECT_EQ(ScribeSelectOpenName(&open, &rec), FIER_ERROR);
  ScribeSaveDlgParam save{};
  save.dwNumPages = 1;
  EXPECT_EQ(ScribeSelectSaveName(&save, &rec), FIER_ERROR);
}

}  // namespace
