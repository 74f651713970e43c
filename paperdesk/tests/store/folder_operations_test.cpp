// Documents of any folder: every operation run on the open folder (its
// live tiles, the tile array and plane kept in step) and on a folder that
// is not open (temporary tiles, no window), from one table; the names of
// new documents; the export as a file the library reads back; the area's
// order and plane as pure functions; a second process holding a shared
// folder's lock.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <testkit/tools.h>

#include <QProgressBar>

#include <array>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "area_fixture.h"
#include "area_order.h"

namespace {

using namespace std::chrono_literals;
using paperdesk::CFdrDocCtrl;
using paperdesk::CPaperdeskView;
using paperdesk::DocumentNo;
using paperdesk::FolderNo;
using paperdesk::TileRect;
namespace order = paperdesk::order;
namespace fs = std::filesystem;

constexpr FolderNo kClosed = 5, kShared = 0x10001, kShared2 = 0x10002;

class FolderOperations : public pdtest::AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    closedPath_ = at("closed");
    sharedPath_ = at("shared");
    shared2Path_ = at("shared2");
    fs::create_directories(shared2Path_);
    fs::create_directories(closedPath_);
    fs::create_directories(sharedPath_);
    view().folderFacts = [this](FolderNo f, paperdesk::FolderFacts& out) { return facts(f, out); };
  }
  bool facts(FolderNo f, paperdesk::FolderFacts& out) const {
    if (f == kFolder) out = {folderPath_, paperdesk::DesktopFolder};
    else if (f == kClosed) out = {closedPath_, paperdesk::DesktopFolder};
    else if (f == kShared) out = {sharedPath_, paperdesk::SharedFolder};
    else if (f == kShared2) out = {shared2Path_, paperdesk::SharedFolder};
    else return false;
    return true;
  }
  // A fresh store half over the same folders (it reads its texts anew).
  std::unique_ptr<CPaperdeskView> freshView() {
    auto v = std::make_unique<CPaperdeskView>();
    v->folderFacts = [this](FolderNo f, paperdesk::FolderFacts& out) { return facts(f, out); };
    return v;
  }
  // A document of a folder: in the open one with its live tile, else
  // written through a window-less tile and listed.
  DocumentNo add(FolderNo f, const std::string& name, uint32_t pages) {
    if (f == kFolder) {
      const DocumentNo d = view().GetNewDocumentNo(f);
      addDocument(d, name, pages);
      return d;
    }
    const DocumentNo d = view().GetNewDocumentNo(f);
    paperdesk::FolderFacts ff;
    facts(f, ff);
    CFdrDocCtrl t;
    t.SetFolder(f, ff.path, ff.kind, true);
    t.SetDocumentNo(d);
    std::vector<II_PGINFO*> list{nullptr};
    for (uint32_t i = 1; i <= pages; ++i) list.push_back(pdtest::pixelPage(i, {0, 200, 280, 200, 80, 112}));
    uint8_t* info = pdtest::imageInformation(name, list);
    // Without pages: a document of attached files only, none attached yet.
    auto* files = static_cast<paperdesk::OriginalDataInformation*>(iiGlobalAlloc(paperdesk::originalDataBytes(0)));
    *files = {d, 0};
    EXPECT_EQ(t.CreateNewDocument(info, pages ? 0 : 1, pages ? nullptr : files), 1);
    iiGlobalFree(files);
    paperdesk::FreeOfImageInformation(&info);
    return d;
  }
  std::string names(FolderNo f) {
    std::string all;
    view().GetAllFolderDocumentName(f, &all);
    return all;
  }

  std::string closedPath_, sharedPath_, shared2Path_;
};

TEST_F(FolderOperations, EveryOperationTakesOneRoadOnTheOpenFolderAndOnAFolderThatIsNotOpen) {
  for (const FolderNo f : {kFolder, kClosed}) {
    SCOPED_TRACE(f == kFolder ? "open folder" : "folder not open");
    CPaperdeskView& v = view();
    const DocumentNo scan = add(f, "Scan", 1), scan2 = add(f, "Scan(2)", 1), memo = add(f, "Memo", 2);
    int ok = 0;
    EXPECT_EQ(v.GetNumberOfFolderDocument(f, &ok), 3u);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(v.GetFolderDocumentNo(f, 2), memo);
    EXPECT_EQ(v.GetFolderDocumentNo(f, 3), 0u);
    EXPECT_EQ(names(f), "Scan;Scan(2);Memo;");
    EXPECT_EQ(v.GetFolderDocumentNumberOfPages(f, memo), 2u);
    uint32_t type = 9;
    EXPECT_EQ(v.GetFolderDocumentType(f, memo, &type), 1);
    EXPECT_EQ(type, 0u);
    EXPECT_GT(v.GetFolderDocumentSize(f, memo), 0u);
    EXPECT_EQ(v.GetFolderDocumentNumberOfPages(f, 77), 0u);  // no such document
    // Current page: 0 and past the end refuse, 2 is taken.
    EXPECT_EQ(v.ChangeCurrentPageFolderDocumentInSpecificFolder(f, memo, 0), 0);
    EXPECT_EQ(v.ChangeCurrentPageFolderDocumentInSpecificFolder(f, memo, 3), 0);
    EXPECT_EQ(v.ChangeCurrentPageFolderDocumentInSpecificFolder(f, memo, 2), 1);
    // Rename, add a page, move.
    EXPECT_EQ(v.SetFolderDocumentName(f, scan2, "Invoice"), 1);
    EXPECT_EQ(names(f), "Scan;Invoice;Memo;");
    II_PGINFO* page = pdtest::pixelPage(3, {0, 200, 280, 200, 80, 112});
    EXPECT_EQ(v.AddPageFolderDocumentInSpecificFolder(f, memo, page), 1);
    paperdesk::FreeOfPageInformation(&page);
    EXPECT_EQ(v.GetFolderDocumentNumberOfPages(f, memo), 3u);
    v.MoveFolderDocumentInSpecificFolder(f, 1, &scan, -30, 0);
    // Delete one: the list, the tile array and (open) the slots follow.
    EXPECT_EQ(v.DeletefolderDocumentInSpecificFolder(f, scan), 1);
    EXPECT_EQ(v.DeletefolderDocumentInSpecificFolder(f, 77), 1);  // not listed: nothing happens
    EXPECT_EQ(names(f), "Invoice;Memo;");
    EXPECT_EQ(v.tiles.size(), f == kFolder ? 2u : 0u);
    for (size_t i = 0; i < v.tiles.size(); ++i) EXPECT_EQ(v.tiles[i]->GetControlIndex(), i);
    // A copy into the other folder keeps its pages; one back comes numbered.
    const FolderNo other = f == kFolder ? kClosed : kFolder;
    EXPECT_EQ(v.DuplicatingFolderDocumentToSpecificFolder(f, memo, other, 0, 100), 1);
    const DocumentNo copy = v.GetFolderDocumentNo(other, v.GetNumberOfFolderDocument(other) - 1);
    EXPECT_EQ(v.GetFolderDocumentNumberOfPages(other, copy), 3u);
    EXPECT_EQ(v.DuplicatingAllFolderDocumentToSpecificFolder(f, other, 20, 60), 1);
    EXPECT_EQ(v.GetNumberOfFolderDocument(other), 3u);
    // Delete all, without the dust box.
    EXPECT_EQ(v.DeleteAllFolderDocumentInSpecificFolder(f, false, 0, 0), 1);
    EXPECT_EQ(v.GetNumberOfFolderDocument(f, &ok), 0u);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(v.DeleteAllFolderDocumentInSpecificFolder(other, false, 0, 0), 1);
    EXPECT_TRUE(v.tiles.empty());
  }
}

TEST_F(FolderOperations, DeletingAllIntoTheDustBoxNeverDeletesWithoutConsent) {
  for (const FolderNo f : {kFolder, kClosed}) {
    const DocumentNo d1 = add(f, "One", 1), d2 = add(f, "Two", 1), d3 = add(f, "Three", 1);
    std::vector<DocumentNo> asked;
    view().addToDustBox = [](FolderNo, DocumentNo, float, float, auto*) { return false; };  // full
    view().confirmDeleteOnAddError = [&](FolderNo, DocumentNo d, bool several) {
      EXPECT_TRUE(several);
      asked.push_back(d);
      return d == d2 ? 2 : 0;  // No for the second, Yes for the others
    };
    EXPECT_EQ(view().DeleteAllFolderDocumentInSpecificFolder(f, true, 0, 0), 1);
    EXPECT_EQ(asked, (std::vector<DocumentNo>{d1, d2, d3}));
    EXPECT_EQ(names(f), "Two;");
    // Without a dust box or a question nothing is deleted for good.
    view().addToDustBox = nullptr;
    view().confirmDeleteOnAddError = nullptr;
    EXPECT_EQ(view().DeleteAllFolderDocumentInSpecificFolder(f, true, 0, 0), 1);
    EXPECT_EQ(names(f), "Two;");
    EXPECT_EQ(view().DeleteAllFolderDocumentInSpecificFolder(f, false, 0, 0), 1);
  }
}

TEST_F(FolderOperations, NewNamesAreNumberedOnlyWhileNamesMustBeUnique) {
  add(kClosed, "Scan", 1);
  add(kClosed, "Scan(2)", 1);
  add(kClosed, "Copy of Scan", 1);
  const struct {
    const char *check, *first, *second, *base;
    bool prefix;
    const char* expected;
  } rows[] = {
      {"1", "Copy", "of", "Scan", false, "Scan(3)"},         {"1", "Copy", "of", "Scan", true, "Copy (2) of Scan"},
      {"0", "Copy", "of", "Scan", false, "Scan"},            {"0", "Copy", "of", "Scan", true, "Copy of Scan"},
      {"1", "", "", "Scan", true, "Scan(3)"},                {"1", "", "of", "Memo", true, "of Memo"},
      {"1", "Copy", "of", "Memo", false, "Memo"},
  };
  for (const auto& r : rows) {
    replaceLine("DocumentNameCheck=0", std::string("DocumentNameCheck=") + r.check);
    replaceLine("DuplicateDocumentName1=Copy", std::string("DuplicateDocumentName1=") + r.first);
    replaceLine("DuplicateDocumentName2=of", std::string("DuplicateDocumentName2=") + r.second);
    std::string name;
    EXPECT_EQ(freshView()->GetNewFolderDocumentName(kClosed, r.base, &name, r.prefix), 1) << r.expected;
    EXPECT_EQ(name, r.expected);
    writeConfig(testkit::readFile(pdtest::shippedConfig()));
  }
  replaceLine("DocumentNameCheck=0", "DocumentNameCheck=1");
  auto v = freshView();
  EXPECT_EQ(v->CheckFolderDocumentName("Scan", kClosed, 0), 0);
  EXPECT_EQ(v->CheckFolderDocumentName("Scan", kClosed, 1), 1);  // its own name
  EXPECT_EQ(v->CheckFolderDocumentName("Memo", kClosed, 0), 1);
}

TEST_F(FolderOperations, CopyingAFolderShowsItsProgressPageByPage) {
  add(kClosed, "Two", 2);
  add(kClosed, "One", 1);
  auto* bar = frame().findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  std::vector<int> shown;
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { shown.push_back(v); });
  // Each document its half of 20 to 60, the two-page one in two steps.
  ASSERT_EQ(view().DuplicatingAllFolderDocumentToSpecificFolder(kClosed, kFolder, 20, 60), 1);
  EXPECT_EQ(shown, (std::vector<int>{20, 30, 40, 60}));
  EXPECT_EQ(names(kFolder), "Two;One;");
  // Ending at 100 gives the status bar back to the folder.
  shown.clear();
  ASSERT_EQ(view().DuplicatingAllFolderDocumentToSpecificFolder(kClosed, kShared, 0, 100), 1);
  EXPECT_EQ(shown, (std::vector<int>{0, 25, 50, 100, 0}));  // once, then put away
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(FolderOperations, ExportWritesOneFileTheLibraryReadsBackAndNoNameLeavesItsDirectory) {
  const DocumentNo memo = add(kClosed, "Memo", 2);
  const std::string out = at("out");
  fs::create_directories(out);
  // With and without the trailing separator: the same file.
  for (const std::string& directory : {out, out + "/"}) {
    fs::remove(out + "/Memo.pdk");
    ASSERT_EQ(view().ExportDocumentToFile(kClosed, memo, directory, "", true, 0, 0, true), 1) << directory;
    ASSERT_TRUE(fs::exists(out + "/Memo.pdk"));
    CFdrDocCtrl back;
    back.SetFolder(9, out, paperdesk::DesktopFolder, true);
    auto request = std::make_unique<ScribeInfoRequest>();
    request->byReq = FIRQ_FILE;
    std::strncpy(request->szFileName, (out + "/Memo.pdk").c_str(), sizeof request->szFileName - 1);
    request->PgImg.dwSize = request->Anno.dwSize = request->Tmb.dwSize = II_MEMBLK_SIZE;
    using Get = uint32_t (*)(ScribeInfoRequest*);
    ASSERT_EQ(app().scribe.entry<Get>(paperdesk::ScribeEntry::ScribeGetInformation)(request.get()), 1u);
    EXPECT_EQ(request->dwNumPgs, 2u);
    EXPECT_STREQ(request->FileInfo.szTitle, "Memo");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);  // no working file left
  // Read back page by page, the pixels are the document's.
  uint8_t* back = nullptr;
  ASSERT_EQ(view().GetImageInformationFromSpecificationFile(out + "/Memo.pdk", &back, 0, 0), 1);
  ASSERT_EQ(paperdesk::imageInformationHead(back)->pageCount, 2u);
  for (uint32_t p = 1; p <= 2; ++p) {
    II_PGINFO* own = nullptr;
    ASSERT_EQ(view().GetFolderDocumentPageInformation(kClosed, memo, p, &own, true), 1);
    auto* read = static_cast<II_PGINFO*>(paperdesk::blockData(paperdesk::imageInformationPage(back, p)));
    auto* a = static_cast<II_PGIMGINFO*>(paperdesk::blockData(own->PgImg));
    auto* b = static_cast<II_PGIMGINFO*>(paperdesk::blockData(read->PgImg));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(std::tuple(a->dwNumHPxl, a->dwNumVPxl, a->dwImgType, a->dwNumLines, a->dwBottomUp),
              std::tuple(b->dwNumHPxl, b->dwNumVPxl, b->dwImgType, b->dwNumLines, b->dwBottomUp));
    // Each with its own line padding: the bytes of the pixels are equal.
    const size_t pixels = (a->dwNumHPxl + 7) / 8;
    int differ = 0;
    for (uint32_t line = 0; line < a->dwNumLines; ++line)
      differ += std::memcmp(reinterpret_cast<uint8_t*>(a) + II_PGIMGINFO_BITS + size_t(line) * a->dwLineBytes,
                            reinterpret_cast<uint8_t*>(b) + II_PGIMGINFO_BITS + size_t(line) * b->dwLineBytes,
                            pixels) != 0;
    EXPECT_EQ(differ, 0) << "page " << p;
    paperdesk::FreeOfPageInformation(&own);
  }
  paperdesk::FreeOfImageInformation(&back);
  // Names from other computers stay one plain name in the directory.
  for (const char* unsafe : {"../x", "a/b", ".hidden"}) {
    EXPECT_EQ(view().ExportDocumentToFile(kClosed, memo, out, unsafe, false, 0, 0, true), 1) << unsafe;
    for (const auto& e : fs::recursive_directory_iterator(at(""))) {
      const std::string file = e.path().filename().string();
      if (e.is_regular_file() && file.find(".pdk") != std::string::npos && !file.starts_with("doc")) {
        EXPECT_EQ(e.path().parent_path(), fs::path(out)) << e.path();
      }
    }
  }
  // A failed export leaves the file there as it was.
  const DocumentNo empty = add(kClosed, "Memo", 0);
  const std::string before = testkit::readFile(out + "/Memo.pdk");
  EXPECT_EQ(view().ExportDocumentToFile(kClosed, empty, out, "", false, 0, 0, true), 0);
  EXPECT_EQ(testkit::readFile(out + "/Memo.pdk"), before);
}

TEST_F(FolderOperations, ImportingAndCopyingFailWithoutATraceInTheDestination) {
  // Into 100000 documents: refused with nothing made.
  const DocumentNo memo = add(kClosed, "Memo", 1);
  std::vector<uint8_t> full(4 + 4 * 100000);
  const uint32_t count = 100000;
  std::memcpy(full.data(), &count, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t n = i + 1000;
    std::memcpy(full.data() + 4 + 4 * i, &n, 4);
  }
  const std::string list = folderPath_ + "/dfdocs3.cfg";
  ASSERT_EQ(plat::file::replaceContent(list, full), plat::file::Status::Ok);
  EXPECT_EQ(view().DuplicatingFolderDocumentToSpecificFolder(kClosed, memo, kFolder, 0, 100), 0);
  EXPECT_EQ(view().GetNumberOfFolderDocument(kFolder), 100000u);
  fs::remove(list);
  // A document whose files are gone.
  fs::remove(closedPath_ + "/doc5's" + std::to_string(memo) + ".cfg");
  EXPECT_EQ(view().DuplicatingFolderDocumentToSpecificFolder(kClosed, memo, kFolder, 0, 100), 0);
  EXPECT_EQ(view().GetNumberOfFolderDocument(kFolder), 0u);
  // An ImageInformation whose counts exceed its size.
  uint8_t* info = pdtest::imageInformation("Bad", {nullptr, pdtest::pixelPage(1, {})});
  paperdesk::imageInformationHead(info)->pageCount = 7;
  EXPECT_EQ(view().ImportDocumentFromImageInformationOfSpecificFolder(kClosed, info), 0u);
  paperdesk::imageInformationHead(info)->pageCount = 1;
  // A good one takes a free name and says so in the buffer.
  const DocumentNo made = view().ImportDocumentFromImageInformationOfSpecificFolder(kClosed, info);
  EXPECT_NE(made, 0u);
  paperdesk::FreeOfImageInformation(&info);
  std::string name;
  EXPECT_EQ(view().GetFolderDocumentName(kClosed, made, &name), 1);
  EXPECT_EQ(name, "Bad");
}

// A colour picture of w x h whose pixel (x, y) is (4x, 5y mod 256, 128) as a PPM.
std::string ppmPicture(int w, int h) {
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ppm += {char(4 * x), char(5 * y), char(128)};
  return ppm;
}

// The red, green and blue of pixel (x, y) of a read page (bottom-up, blue first).
std::array<int, 3> pixelOf(const II_PGIMGINFO* image, int x, int y) {
  const uint8_t* row = reinterpret_cast<const uint8_t*>(image) + II_PGIMGINFO_BITS +
                       size_t(image->dwNumLines - 1 - uint32_t(y)) * image->dwLineBytes;
  return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
}

// A little-endian TIFF of one strip a page whose second page's strip lies
// past the file's end: its first page reads, its second cannot.
std::string withSecondPageBeyondTheEnd(std::string tiff) {
  const auto u16 = [&](size_t at) { return uint32_t(uint8_t(tiff[at])) | uint32_t(uint8_t(tiff[at + 1])) << 8; };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  size_t ifd = u32(4);
  ifd = u32(ifd + 2 + 12 * u16(ifd));
  for (uint32_t i = 0, n = u16(ifd); i < n; ++i) {
    const size_t entry = ifd + 2 + 12 * i;
    if (u16(entry) == 273) tiff.replace(entry + 2, 10, std::string("\x04\x00\x01\x00\x00\x00\x00\xff\xff\x7f", 10));
  }
  return tiff;
}

TEST_F(FolderOperations, FilesOfOtherProgramsAreReadWholeAndADamagedOneGivesNothing) {
  const std::string dir = at("outside");
  fs::create_directories(dir);
  ASSERT_TRUE(testkit::writeFile(dir + "/a.ppm", ppmPicture(64, 48)));
  ASSERT_TRUE(testkit::writeFile(dir + "/b.ppm", ppmPicture(40, 450)));
  for (const std::vector<std::string>& run : std::vector<std::vector<std::string>>{
           {"pnmtopng", dir + "/a.ppm"}, {"cjpeg", "-quality", "95", dir + "/a.ppm"}, {"pnmtotiff", dir + "/a.ppm"},
           {"pnmtotiff", dir + "/b.ppm"}}) {
    const std::string made = dir + "/" + run.front() + (run.back().ends_with("a.ppm") ? "-a" : "-b");
    ASSERT_TRUE(testkit::runTool(run, made).ok()) << run.front();
  }
  fs::rename(dir + "/pnmtopng-a", dir + "/a.png");
  fs::rename(dir + "/cjpeg-a", dir + "/a.jpg");
  fs::rename(dir + "/pnmtotiff-a", dir + "/a.tif");
  fs::rename(dir + "/pnmtotiff-b", dir + "/b.tif");
  ASSERT_TRUE(testkit::runTool({"tiffcp", "-r", "10000", dir + "/a.tif", dir + "/b.tif", dir + "/ab.tif"}).ok());
  // A document of the store written out as an Original file is read back too.
  const DocumentNo memo = add(kClosed, "Memo", 2);
  ASSERT_EQ(view().ExportDocumentToFile(kClosed, memo, dir, "memo.pdk", false, 0, 0, true), 1);

  struct Case {
    const char* file;
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    int tolerance;  // of each colour at the pixels looked at; -1: not a picture of ours
  };
  for (const Case& c : std::vector<Case>{{"a.png", {{64, 48}}, 0},
                                         {"a.jpg", {{64, 48}}, 12},
                                         {"ab.tif", {{64, 48}, {40, 450}}, 0},
                                         {"memo.pdk", {{200, 280}, {200, 280}}, -1}}) {
    SCOPED_TRACE(c.file);
    uint8_t* info = nullptr;
    ASSERT_EQ(view().GetImageInformationFromSpecificationFile(dir + "/" + c.file, &info, 0, 100), 1);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(paperdesk::checkImageInformation(info));
    ASSERT_EQ(paperdesk::imageInformationHead(info)->pageCount, c.sizes.size());
    for (uint32_t p = 1; p <= c.sizes.size(); ++p) {
      auto* page = static_cast<II_PGINFO*>(paperdesk::blockData(paperdesk::imageInformationPage(info, p)));
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->dwPgNo, p);
      auto* image = static_cast<II_PGIMGINFO*>(paperdesk::blockData(page->PgImg));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(std::pair(image->dwNumHPxl, image->dwNumVPxl), c.sizes[p - 1]);
      EXPECT_NE(paperdesk::blockData(page->Tmb), nullptr);
      if (c.tolerance < 0) continue;
      const int lastLine = int(image->dwNumVPxl) - 1;
      for (const auto& [x, y] : {std::pair(0, 0), std::pair(10, 20), std::pair(int(image->dwNumHPxl) - 1, lastLine)}) {
        const std::array<int, 3> want{4 * x, (5 * y) & 255, 128}, got = pixelOf(image, x, y);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], c.tolerance) << x << "," << y;
      }
    }
    // In a document's shape: it becomes a document of the folder as it is.
    const DocumentNo made = view().ImportDocumentFromImageInformationOfSpecificFolder(kClosed, info);
    paperdesk::FreeOfImageInformation(&info);
    EXPECT_NE(made, 0u);
    EXPECT_EQ(view().GetFolderDocumentNumberOfPages(kClosed, made), c.sizes.size());
  }
  // Damaged or no picture at all: 0 and nothing handed out.
  const std::string whole = testkit::readFile(dir + "/ab.tif");
  ASSERT_TRUE(whole.starts_with("II"));
  ASSERT_TRUE(testkit::writeFile(dir + "/cut.tif", whole.substr(0, 100)));
  ASSERT_TRUE(testkit::writeFile(dir + "/page2.tif", withSecondPageBeyondTheEnd(whole)));
  const std::string png = testkit::readFile(dir + "/a.png");
  ASSERT_TRUE(testkit::writeFile(dir + "/cut.png", png.substr(0, png.size() / 2)));
  ASSERT_TRUE(testkit::writeFile(dir + "/text.tif", "no picture here"));
  for (const char* bad : {"cut.tif", "page2.tif", "cut.png", "text.tif", "missing.png"}) {
    uint8_t* info = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(view().GetImageInformationFromSpecificationFile(dir + "/" + bad, &info, 0, 0), 0) << bad;
    EXPECT_EQ(info, nullptr) << bad;
  }
}

TEST_F(FolderOperations, ASecondProcessHoldingTheSharedLockStopsEveryChange) {
  const DocumentNo d = add(kShared, "Shared", 1), c = add(kClosed, "Closed", 1);
  testkit::ToolProcess peer;
  ASSERT_TRUE(peer.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", PEER, programFolder(),
                          sharedPath_, "hold"}));
  ASSERT_EQ(peer.readLine(60s), std::optional<std::string>("held"));
  int waits = 0;
  view().waitCancelled = [&](FolderNo) { return ++waits > 0; };  // readers wait; this user gives up at once
  EXPECT_EQ(view().DeletefolderDocumentInSpecificFolder(kShared, d), 0);
  EXPECT_EQ(view().SetFolderDocumentName(kShared, d, "Other"), 0);
  EXPECT_EQ(view().DuplicatingFolderDocumentToSpecificFolder(kClosed, c, kShared, 0, 100), 0);
  EXPECT_EQ(view().DuplicatingFolderDocumentToSpecificFolder(kShared, d, kClosed, 0, 100), 0);
  EXPECT_EQ(view().GetNumberOfFolderDocument(kClosed), 1u);
  // The source's lock, had first, is given back when the destination's is refused.
  const DocumentNo s2 = add(kShared2, "Other", 1);
  EXPECT_EQ(view().DuplicatingAllFolderDocumentToSpecificFolder(kShared2, kShared, 0, 100), 0);
  EXPECT_EQ(view().DuplicatingFolderDocumentToSpecificFolder(kShared2, s2, kShared, 0, 100), 0);
  EXPECT_FALSE(fs::exists(shared2Path_ + "/dochnd.cfg"));
  EXPECT_GT(waits, 0);
  peer.closeInput();
  EXPECT_EQ(peer.wait(60s), 0);
  EXPECT_EQ(names(kShared), "Shared;");
  EXPECT_EQ(view().DeletefolderDocumentInSpecificFolder(kShared, d), 1);
  EXPECT_EQ(names(kShared), "");
}

TEST_F(FolderOperations, TwoComputersCopyingBetweenTwoSharedFoldersInOppositeDirectionsNeitherHangNorLose) {
  add(kShared, "East", 1);
  add(kShared2, "West", 1);
  constexpr int kRounds = 4;
  // Computer A copies the first folder into the second, B the second into the first.
  testkit::ToolProcess a, b;
  const auto start = [&](testkit::ToolProcess& p, const char* computer, const std::string& from,
                         const std::string& to) {
    ASSERT_TRUE(p.start({"env", std::string("NORVALENT_COMPUTER_NAME=") + computer, "NORVALENT_USER_NAME=bob",
                         "QT_QPA_PLATFORM=offscreen", PEER, programFolder(), from, "copyall", to,
                         std::to_string(kRounds)}));
    ASSERT_EQ(p.readLine(60s), std::optional<std::string>("ready"));
  };
  start(a, "DESK-A", sharedPath_, shared2Path_);
  start(b, "DESK-B", shared2Path_, sharedPath_);
  a.write("go\n");
  b.write("go\n");
  // Each round of each ends (one refused at once or after a wait, never
  // both held for good); a refused round adds nothing, a copy adds a whole
  // folder.  Only A adds to the second folder, only B to the first.
  std::map<testkit::ToolProcess*, uint32_t> last{{&a, 1}, {&b, 1}};
  for (int round = 0; round < kRounds; ++round) {
    for (testkit::ToolProcess* p : {&a, &b}) {
      const std::optional<std::string> line = p->readLine(120s);
      ASSERT_TRUE(line) << (p == &a ? "A" : "B") << " hangs in round " << round;
      int result = -1;
      uint32_t before = 0, after = 0;
      ASSERT_EQ(std::sscanf(line->c_str(), "%d %u %u", &result, &before, &after), 3) << *line;
      EXPECT_EQ(before, last[p]) << *line;
      if (result == 1) {
        EXPECT_GT(after, before) << *line;
      } else {
        EXPECT_EQ(result, 0) << *line;
        EXPECT_EQ(after, before) << *line;
      }
      last[p] = after;
    }
  }
  EXPECT_EQ(a.wait(60s), 0);
  EXPECT_EQ(b.wait(60s), 0);
  // Whether a round copied depends on how the two met (both may be refused
  // in every round); with both ended, a copy goes through: neither left a
  // lock behind, and the copy adds the whole folder.
  const uint32_t sources = view().GetNumberOfFolderDocument(kShared);
  ASSERT_EQ(view().DuplicatingAllFolderDocumentToSpecificFolder(kShared, kShared2, 0, 0), 1);
  EXPECT_EQ(view().GetNumberOfFolderDocument(kShared2), last[&a] + sources);
  last[&a] += sources;
  // Both lists whole: every document listed once and readable, no files of
  // a document left outside the list, no lock left behind.
  for (const auto& [f, path, count] : {std::tuple(kShared, sharedPath_, last[&b]),
                                       std::tuple(kShared2, shared2Path_, last[&a])}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(fs::exists(path + "/dochnd.cfg"));
    std::vector<DocumentNo> list;
    ASSERT_TRUE(view().ReadFolderDocumentList(f, list));
    EXPECT_EQ(list.size(), count);
    std::set<std::string> expected;
    for (const DocumentNo d : list) {
      EXPECT_EQ(view().GetFolderDocumentNumberOfPages(f, d), 1u) << d;
      expected.insert(std::to_string(d));
    }
    EXPECT_EQ(expected.size(), list.size());
    for (const auto& e : fs::directory_iterator(path)) {
      const std::string file = e.path().filename().string();
      if (file.starts_with("doc") && file.size() > 3 && std::isdigit(uint8_t(file[3]))) {
        EXPECT_TRUE(expected.count(file.substr(3, file.find_first_not_of("0123456789", 3) - 3))) << file;
      }
    }
  }
}

TEST(AreaOrder, SizesRanksAndSortCodes) {
  for (const auto& [bytes, text] : std::vector<std::pair<uint32_t, std::string>>{
           {1024, "1,024B"}, {1025, "1KB"}, {1536, "1KB"}, {1537, "2KB"}, {1500000, "1,465KB"}, {0, "0B"}})
    EXPECT_EQ(order::sizeText(bytes, "B", "KB"), text) << bytes;
  EXPECT_EQ(order::typeRank({0x01}, true), 1u);
  EXPECT_EQ(order::typeRank({0x40}, false), 7u);
  EXPECT_EQ(order::typeRank({0x41}, false), 8u);
  EXPECT_EQ(order::typeRank({0, true, true}, true), 9u);
  EXPECT_EQ(order::typeRank({0, true, false}, true), 8u);
  EXPECT_EQ(order::typeRank({0, false, false}, true), 10u);
  EXPECT_EQ(order::typeRank({0, false, false}, false), 8u);
  order::Order o{};
  bool descending = false;
  EXPECT_TRUE(order::sortOfCode(1, o, descending));
  EXPECT_EQ(o, order::ByName);
  EXPECT_TRUE(descending);
  EXPECT_TRUE(order::sortOfCode(13, o, descending));
  EXPECT_EQ(o, order::ByDate);
  EXPECT_FALSE(descending);
  for (int code : {3, 4, 10, 0, 14}) EXPECT_FALSE(order::sortOfCode(code, o, descending)) << code;
  // Image operations by page types.
  const struct {
    uint32_t types;
    bool slant, edge, noise, invert;
  } rows[] = {{0x44, true, true, true, true}, {0x01, true, false, true, true}, {0x08, true, false, true, false},
              {0x80, true, false, false, false}};
  for (const auto& r : rows) {
    EXPECT_EQ(CPaperdeskView::IsSlantCorrectableImageType(r.types), r.slant) << r.types;
    EXPECT_EQ(CPaperdeskView::IsEdgeEnhanceableImageType(r.types), r.edge) << r.types;
    EXPECT_EQ(CPaperdeskView::IsNoizeEliminatableImageType(r.types), r.noise) << r.types;
    EXPECT_EQ(CPaperdeskView::IsInvertibleImageType(r.types), r.invert) << r.types;
  }
}

TEST(AreaOrder, ThePlaneCentringMovesAndNewPlaces) {
  const auto [x, y] = order::centredOrigin({2000, 1500, 2120, 1660}, 600, 400, 3000, 2000);
  EXPECT_EQ(x, 1760);
  EXPECT_EQ(y, 1380);
  EXPECT_EQ(order::centredOrigin({10, 10, 130, 170}, 600, 400, 3000, 2000), std::make_pair(0, 0));
  // A plane none of whose tiles shows moves to the topmost, then leftmost,
  // tile; one that shows a tile, even in part, stays.
  const struct {
    std::vector<TileRect> tiles;
    std::pair<int32_t, int32_t> origin, shown;
  } planes[] = {
      {{{300, 3000, 420, 3160}, {17, 3400, 137, 3560}, {900, 3000, 1020, 3160}}, {0, 0}, {0, 2983}},
      {{{2000, 3000, 2120, 3160}}, {0, 0}, {1983, 2983}},  // beyond the client's width too
      {{{17, 17, 137, 177}, {17, 3000, 137, 3160}}, {0, 1000}, {0, 0}},
      {{{17, 390, 137, 550}, {17, 3000, 137, 3160}}, {0, 0}, {0, 0}},  // its top row shows
      {{}, {0, 50}, {0, 50}},
  };
  for (const auto& p : planes)
    EXPECT_EQ(order::originShowingTiles(p.tiles, p.origin, 600, 400, 17, 17), p.shown) << p.tiles.size();
  const TileRect moved = order::movedTile({10, 10, 110, 150}, -30, 0, 17, 17);
  EXPECT_EQ(moved.left, 17);
  EXPECT_EQ(moved.width(), 100);
  EXPECT_EQ(moved.top, 10);
  EXPECT_EQ(order::planeExtent({}, 17, 17), std::make_pair(0, 0));
  EXPECT_EQ(order::planeExtent({{17, 17, 117, 167}, {134, 17, 234, 167}}, 17, 17), std::make_pair(251, 184));
  // The first tile, the next beside it, one that does not fit below.
  const TileRect first = order::newTilePlace({}, 100, 150, 17, 17, 300);
  EXPECT_EQ((std::vector<int>{first.left, first.top, first.right, first.bottom}), (std::vector<int>{17, 17, 117, 167}));
  const TileRect next = order::newTilePlace({first}, 100, 150, 17, 17, 300);
  EXPECT_EQ(next.left, 134);
  EXPECT_EQ(next.top, 17);
  const TileRect wrapped = order::newTilePlace({first, next}, 100, 150, 17, 17, 300);
  EXPECT_EQ(wrapped.left, 17);
  EXPECT_EQ(wrapped.top, 167 + 17);
}

// The area keeps its tiles' places from one use to the next: after every
// kind of change they must equal the places counted afresh from each
// tile's record.
TEST_F(FolderOperations, KeptTilePlacesFollowEveryChangeOfTheTiles) {
  const auto counted = [&] {
    std::vector<TileRect> rects;
    for (const auto& t : view().tiles)
      if (TileRect r; t && t->GetControlRect(r)) rects.push_back(r);
    return rects;
  };
  const auto same = [&](const char* step) {
    const std::vector<TileRect> kept = view().tileRects(), fresh = counted();
    ASSERT_EQ(kept.size(), fresh.size()) << step;
    for (size_t i = 0; i < kept.size(); ++i)
      EXPECT_TRUE(kept[i].left == fresh[i].left && kept[i].top == fresh[i].top && kept[i].right == fresh[i].right &&
                  kept[i].bottom == fresh[i].bottom)
          << step << ", tile " << i;
  };
  for (DocumentNo d = 1; d <= 6; ++d) addDocument(d, "P" + std::to_string(d), 1);
  same("made");
  place(*view().tiles[2], 900, 40);
  same("moved");
  // The record changed in place through an access.
  if (DocumentInformation* r = view().tiles[4]->LockDocumentInformation(true)) {
    r->top = 1234;
    view().tiles[4]->UnlockDocumentInformation(r, true);
  }
  same("record changed");
  for (DocumentNo d = 7; d <= 8; ++d) addDocument(d, "P" + std::to_string(d), 1);
  same("added");
  view().tiles[1].reset();
  same("gone");
  view().PackFolderDocumentControls();
  same("packed");
  std::swap(view().tiles[0], view().tiles[3]);
  same("swapped");
  // A slot given a new tile, which may take the old one's address.
  view().tiles[5].reset();
  view().tiles[5] = std::make_unique<CFdrDocCtrl>();
  same("replaced by an empty tile");
  view().tiles.pop_back();
  addDocument(9, "P9", 1);
  place(*view().tiles.back(), 30, 700);
  same("made in its place");
  // Asked while an access holds a changed record, and again after it.
  CFdrDocCtrl& held = *view().tiles[0];
  if (DocumentInformation* r = held.LockDocumentInformation(true)) {
    r->left = 640;
    same("held");
    held.UnlockDocumentInformation(r, true);
  }
  same("let go");
}

// The totals of a choice that grows by one tile at a time (the selection
// of a run of imports) are kept from one call to the next: after each
// kind of change they must equal the tiles' pages and sizes asked afresh.
TEST_F(FolderOperations, KeptTotalsOfAGrowingChoiceFollowEveryChange) {
  // Each tile knows its slot, as the area's tiles do (a stale one is
  // asked of its record).
  const auto numberSlots = [&] {
    for (size_t i = 0; i < view().tiles.size(); ++i)
      if (view().tiles[i]) view().tiles[i]->SetControlIndex(uint32_t(i));
  };
  for (DocumentNo d = 1; d <= 4; ++d) addDocument(d, "T" + std::to_string(d), 1 + d % 3);
  numberSlots();
  std::vector<CFdrDocCtrl*> chosen;
  const auto same = [&](const std::string& step) {
    uint64_t pages = 0, bytes = 0, freshPages = 0, freshBytes = 0;
    view().addTotalsOf(chosen, pages, bytes);
    for (CFdrDocCtrl* t : chosen) {
      freshPages += t->GetNumberOfPages();
      freshBytes += t->GetDocumentSize();
    }
    EXPECT_EQ(pages, freshPages) << step;
    EXPECT_EQ(bytes, freshBytes) << step;
  };
  const auto resize = [&](CFdrDocCtrl& t, uint32_t dataSize) {
    if (DocumentInformation* r = t.LockDocumentInformation(true)) {
      r->dataSize = dataSize;
      t.UnlockDocumentInformation(r, true);
    }
  };
  for (auto& t : view().tiles) {
    chosen.push_back(t.get());
    same("grown to " + std::to_string(chosen.size()));
  }
  resize(*chosen[1], 123456);
  same("an earlier one's record changed");
  for (DocumentNo d = 5; d <= 6; ++d) chosen.push_back(&addDocument(d, "T" + std::to_string(d), 2));
  numberSlots();
  same("made and chosen");
  std::swap(view().tiles[0], view().tiles[3]);
  same("swapped slots");
  numberSlots();
  same("swapped slots, renumbered");
  std::swap(chosen[0], chosen[2]);
  same("chosen in another order");
  chosen.resize(3);
  same("fewer chosen");
  view().tiles[4].reset();
  chosen.push_back(&addDocument(7, "T7", 3));
  numberSlots();
  same("a slot emptied, another made");
  view().tiles.pop_back();
  chosen.pop_back();
  same("the last made gone");
  resize(*chosen[0], 99);
  chosen.push_back(view().tiles[5].get());
  same("changed and grown at once");
}

// The renumbering takes the selection numbers the area keeps: after
// selections, gaps and a number changed through an access, the selected
// tiles are numbered 1, 2, ... in the order of their numbers read afresh.
TEST_F(FolderOperations, RenumberingFollowsNumbersChangedSinceTheLastOne) {
  for (DocumentNo d = 1; d <= 6; ++d) addDocument(d, "S" + std::to_string(d), 1);
  const auto numbers = [&] {
    std::vector<uint32_t> n;
    for (const auto& t : view().tiles) n.push_back(t ? t->GetSelectedNumber(true) : 0);
    return n;
  };
  for (size_t i : {4u, 1u, 3u}) view().tiles[i]->Select(false, false, false, 0);
  view().ReoderSelectNumberOfSelectedFolderDocument();
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{0, 2, 0, 3, 1, 0}));
  view().tiles[1]->Unselect(false, false, false);  // a gap left
  if (DocumentInformation* r = view().tiles[5]->LockDocumentInformation(true)) {
    r->selectionNo = 7;  // after every other
    view().tiles[5]->UnlockDocumentInformation(r, true);
  }
  view().tiles[0]->SetSelectedNumber(1, false);  // a tie with the first
  view().ReoderSelectNumberOfSelectedFolderDocument();
  const std::vector<uint32_t> after = numbers();
  EXPECT_EQ(after[3], 3u);
  EXPECT_EQ(after[5], 4u);
  EXPECT_EQ(after[1], 0u);
  EXPECT_EQ(after[0] + after[4], 3u);  // the tie numbered 1 and 2, either way
  view().tiles[3].reset();
  view().ReoderSelectNumberOfSelectedFolderDocument();
  EXPECT_EQ(numbers()[5], 3u);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 3u);
}

TEST_F(FolderOperations, PackingClosesGapsAndAnEmptyFolderHidesBothBars) {
  std::vector<CFdrDocCtrl*> kept;
  for (DocumentNo d = 1; d <= 5; ++d) kept.push_back(&addDocument(d, "T" + std::to_string(d), 1));
  view().tiles[1].reset();
  view().tiles[3].reset();
  EXPECT_EQ(view().PackFolderDocumentControls(), 1);
  ASSERT_EQ(view().tiles.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(view().tiles[i].get(), kept[i * 2]);
    EXPECT_EQ(view().tiles[i]->GetControlIndex(), i);
  }
  // The bars follow the plane: a tile far out shows both, none hides them.
  std::vector<std::pair<bool, bool>> bars;
  view().scrollBar = [&](bool horizontal, bool show, int32_t, int32_t, int32_t) { bars.emplace_back(horizontal, show); };
  place(*view().tiles[0], 3000, 2000);
  view().UpdateViewAreaOfCurrentFolder();
  EXPECT_TRUE(view().horizontalBar);
  EXPECT_TRUE(view().verticalBar);
  view().viewOrigin = {2500, 1800};
  view().UpdateScrollBar();
  EXPECT_LE(view().viewOrigin.first, view().viewExtent.first);
  EXPECT_EQ(view().ThumbnailViewFolderDocument(view().tiles[0]->GetDocumentNo()), 1);
  EXPECT_NE(view().tiles[0]->window(), nullptr);  // in view once centred
  view().tiles.clear();
  view().UpdateViewAreaOfCurrentFolder();
  EXPECT_EQ(view().viewExtent, std::make_pair(0, 0));
  EXPECT_FALSE(view().horizontalBar);
  EXPECT_FALSE(view().verticalBar);
  EXPECT_EQ(view().viewOrigin, std::make_pair(0, 0));
  ASSERT_GE(bars.size(), 2u);
  EXPECT_EQ(bars.back().second, false);
}

}  // namespace

namespace {

TEST_F(FolderOperations, DocumentsCompareByTheirOrderWithItsTies) {
  CFdrDocCtrl& a = addDocument(1, "Alpha", 1);
  CFdrDocCtrl& b = addDocument(2, "Beta", 1);
  CFdrDocCtrl& same1 = addDocument(3, "Same", 1);
  CFdrDocCtrl& same2 = addDocument(4, "Same", 2);
  CFdrDocCtrl& twin = addDocument(5, "Alpha", 1);
  CPaperdeskView& v = view();
  EXPECT_EQ(v.CompareDocument(&a, &b, order::ByName), -1);
  EXPECT_EQ(v.CompareDocument(&b, &a, order::ByName), 1);
  EXPECT_EQ(v.CompareDocument(&same1, &same2, order::ByName), -1);  // equal names: the pages decide
  EXPECT_EQ(v.CompareDocument(&same2, &same1, order::ByPages), 1);
  EXPECT_EQ(v.CompareDocument(&a, &twin, order::ByName), 0);        // alike in every key
  EXPECT_EQ(v.CompareDocument(&a, nullptr, order::ByName), 0);
  EXPECT_EQ(v.CompareDocument(&a, &b, 6), 0);
  EXPECT_EQ(v.ListItemCompare(&a, &b, 2), -1);  // name ascending
  EXPECT_EQ(v.ListItemCompare(&a, &b, 1), 1);   // name descending
  for (int code : {3, 4, 10}) EXPECT_EQ(v.ListItemCompare(&a, &b, code), 0) << code;
}

}  // namespace
