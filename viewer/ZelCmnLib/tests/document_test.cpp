// Documents opened into image handles over the real image file library:
// the sample fax, Original documents with thumbnails, BMP, JPEG and PNG
// pages; pages loaded only when asked for, into page files of the image's
// own folder.
#include <plat/file.h>
#include <plat/folders.h>
#include <plat/ui/script.h>
#include <unistd.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <zelcmn/page_correction.h>

#include <filesystem>
#include <fstream>

#include "doc_test_support.h"
#include "bridges/fleacs.h"
#include "document/undo.h"

namespace {
using zeltest::ZelDocument;

using zeltest::Image;

Image open(const std::string& path, int32_t* result = nullptr) {
  ZelImgHandle* h = nullptr;
  int32_t r = ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr);
  if (result) *result = r;
  return Image(h);
}

// Page n's thumbnail as the viewer draws it: its header and its rows.
std::vector<uint8_t> thumbOf(ZelImgHandle* image, int32_t n) {
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  if (ZelILGetThumbBitmapInfoFromImg(image, n, &info, &bits, nullptr) != 0 || !info) return {};
  const auto* head = reinterpret_cast<const uint8_t*>(info);
  const size_t rows = size_t((info->biWidth * info->biBitCount + 31) / 32 * 4) * size_t(std::abs(info->biHeight));
  std::vector<uint8_t> out(head, head + sizeof *info);
  out.insert(out.end(), static_cast<const uint8_t*>(bits), static_cast<const uint8_t*>(bits) + rows);
  iiGlobalFree(info);
  return out;
}

// A document opens with page 1 loaded and its thumbnail left to make: made
// when first asked for, it is the one that reading page and thumbnail
// together makes.
void expectPageOnesThumbnailLikeOneReadWithIt(const std::string& path) {
  Image img = open(path);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(ZelILIsPageImgLoaded(img.get(), 1), 1);
  EXPECT_EQ(ZelILIsThumbImgLoaded(img.get(), 1), 0);
  const std::vector<uint8_t> later = thumbOf(img.get(), 1);
  EXPECT_EQ(ZelILIsThumbImgLoaded(img.get(), 1), 1);
  ASSERT_FALSE(later.empty());
  Image again = open(path);
  ZelPageImg* first = nullptr;
  ASSERT_EQ(zel::image::page(again.get(), 1, &first), 0);
  ASSERT_EQ(ZelILClearPageImageTempFile(first), 0);
  ASSERT_EQ(zel::page::load(first, 1, nullptr), 0);
  EXPECT_EQ(ZelILIsThumbImgLoaded(again.get(), 1), 1);
  EXPECT_EQ(thumbOf(again.get(), 1), later);
}

TEST_F(ZelDocument, TheSampleFaxOpensWithItsPagesLoadedOnlyWhenAsked) {
  const std::string fax = rootPath("SampleFax.tif");
  ASSERT_EQ(testkit::runTool({bin_ + "/SampleFax", fax}).exitCode, 0);
  int32_t r = -1;
  Image img = open(fax, &r);
  ASSERT_EQ(r, 0);
  uint32_t pages = 0, format = 0;
  EXPECT_EQ(ZelILGetPageCount(img.get(), &pages), 0);
  EXPECT_EQ(pages, 3u);
  ZelILGetFileFormatType(img.get(), &format);
  EXPECT_TRUE(format == CFILEFRM_TIFFMLTPG || format == CFILEFRM_FxPagesMLTPG || format == CFILEFRM_TIFF) << format;
  // Opening reads page 1 only: its page file, nothing else; its thumbnail
  // follows when first asked for.
  EXPECT_EQ(zeltest::ZelDocument::filesOf(img.get()), (std::vector<std::string>{"QM00000.prn"}));
  expectPageOnesThumbnailLikeOneReadWithIt(fax);
  EXPECT_EQ(ZelILIsPageImgLoaded(img.get(), 1), 1);
  EXPECT_EQ(ZelILIsPageImgLoaded(img.get(), 2), 0);
  EXPECT_EQ(ZelILIsPageImgLoaded(img.get(), 0), 0);
  EXPECT_EQ(ZelILIsPageImgLoaded(img.get(), 4), 0);

  ZelPageImg* third = nullptr;
  ASSERT_EQ(zel::image::page(img.get(), 3, &third), 0);
  II_PGIMGINFO info;
  ASSERT_EQ(zel::page::pageInfo(third, 1, info, nullptr), 0);
  EXPECT_EQ(info.dwImgType, 0u);
  EXPECT_EQ(info.dwNumHPxl, 1728u);
  EXPECT_EQ(info.dwXRes, 204u);
  EXPECT_EQ(info.dwYRes, 196u);
  EXPECT_EQ(info.dwLineBytes, 216u);
  EXPECT_EQ(ZelILIsPageImgLoaded(img.get(), 3), 1);
  // The page is the fax's: some black, mostly white (the DIB keeps white as 1).
  uint64_t bytes = 0;
  auto* bits = iiPageBits(static_cast<II_PGIMGINFO*>(zel::pgmem::data(third->full, &bytes)));
  size_t black = 0;
  for (uint32_t i = 0; i < info.dwImgSize; ++i) black += bits[i] != 0xFF;
  EXPECT_GT(black, 0u);
  EXPECT_LT(black, info.dwImgSize / 2);

  // Unmapping keeps the files; the next use maps them again without reading.
  EXPECT_EQ(ZelILUnmapPageImage(img.get(), 3), 0);
  EXPECT_EQ(third->full.lpData, nullptr);
  EXPECT_EQ(zel::page::load(third, 1, nullptr), 0);
  EXPECT_NE(third->full.lpData, nullptr);
  EXPECT_EQ(ZelILUnmapPageImage(img.get(), 9), ZEL_PLIST_NO_POSITION);

  // Clearing an unchanged page drops its page file and keeps the thumbnail.
  EXPECT_EQ(ZelILClearPageImageTempFile(third), 0);
  auto files = zeltest::ZelDocument::filesOf(img.get());
  EXPECT_EQ(std::count(files.begin(), files.end(), "QM00002.prn"), 0);
  EXPECT_EQ(std::count(files.begin(), files.end(), "QM00002.tmb"), 1);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 0);

  // Destroying the image removes its folder and nothing else.
  std::string folder = zel::page::text(img->tempFolder);
  EXPECT_EQ(ZelILDeleteImgHandle(img.release()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(fax));
  EXPECT_EQ(ZelILDeleteImgHandle(nullptr), ZEL_IMG_NONE);
}

TEST_F(ZelDocument, OriginalAndSinglePageFormatsOpenAndGiveTheirPages) {
  struct Case {
    const char* name;
    uint8_t format;
    uint8_t compression;
    uint32_t pages;
    int32_t imgType;
  };
  for (const Case& c : {Case{"doc.pdk", CFILEFRM_RQTN, 0, 3, 6}, Case{"page.bmp", CFILEFRM_BMP, 0, 1, 6},
                        Case{"page.jpg", CFILEFRM_JPEG, 1, 1, 6}, Case{"page.png", CFILEFRM_PNG, 0, 1, 2}}) {
    SCOPED_TRACE(c.name);
    const std::string path = rootPath(c.name);
    writeDocument(path, c.format, c.compression, c.pages, c.imgType, 40, 30);
    int32_t r = -1;
    Image img = open(path, &r);
    ASSERT_EQ(r, 0);
    uint32_t pages = 0, format = 0;
    ZelILGetPageCount(img.get(), &pages);
    ZelILGetFileFormatType(img.get(), &format);
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(format, c.format);
    ZelPageImg* last = nullptr;
    ASSERT_EQ(zel::image::page(img.get(), -1, &last), 0);
    II_PGIMGINFO info;
    ASSERT_EQ(zel::page::pageInfo(last, 1, info, nullptr), 0);
    EXPECT_EQ(info.dwNumHPxl, 40u);
    EXPECT_EQ(info.dwNumVPxl, 30u);
    EXPECT_EQ(int32_t(info.dwImgType), c.imgType);
    if (c.format != CFILEFRM_JPEG) {
      // Lossless formats give the written pixels back.
      II_MEMBLK want = pageBlock(c.imgType, 40, 30, c.pages);
      auto* got = static_cast<II_PGIMGINFO*>(zel::pgmem::data(last->full));
      EXPECT_EQ(std::memcmp(iiPageBits(got), iiPageBits(static_cast<II_PGIMGINFO*>(want.lpData)), info.dwImgSize), 0);
      zel::pgmem::release(want);
    }
    EXPECT_EQ(zel::page::loadThumb(last, nullptr), 0);
    EXPECT_NE(zel::pgmem::thumbHead(last->thumb), nullptr);
    expectPageOnesThumbnailLikeOneReadWithIt(path);
  }
}

// A document changed on disk after it was opened: the thumbnail of the page
// held is made from that page, not read from the other file, and a page not
// read yet gives none.
TEST_F(ZelDocument, ThumbnailsOfADocumentChangedOnDiskComeFromThePagesHeld) {
  for (uint8_t format : {uint8_t(CFILEFRM_TIFFMLTPG), uint8_t(CFILEFRM_RQTN)}) {
    SCOPED_TRACE(int(format));
    const std::string path = rootPath(format == CFILEFRM_RQTN ? "doc.pdk" : "doc.tif");
    const std::string other = rootPath(format == CFILEFRM_RQTN ? "other.pdk" : "other.tif");
    writeDocument(path, format, 0, 2, 0, 64, 48);
    writeDocument(other, format, 0, 2, 0, 40, 80);
    Image img = open(path);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(ZelILIsPageImgLoaded(img.get(), 1), 1);
    std::filesystem::copy_file(other, path, std::filesystem::copy_options::overwrite_existing);
    const std::vector<uint8_t> thumb = thumbOf(img.get(), 1);
    ASSERT_GE(thumb.size(), sizeof(BITMAPINFOHEADER));
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(thumb.data());
    EXPECT_EQ(info->biWidth, 120);
    EXPECT_EQ(std::abs(info->biHeight), 90);
    EXPECT_TRUE(thumbOf(img.get(), 2).empty());
    EXPECT_EQ(ZelILIsThumbImgLoaded(img.get(), 2), 0);
  }
}

TEST_F(ZelDocument, MissingAndDamagedDocumentsLeaveNoImageAndNoFolder) {
  testkit::writeFile(rootPath("bad.tif"), std::string("II*\0\x08\0\0\0\xff\xff", 10));
  for (const char* name : {"missing.tif", "bad.tif"}) {
    SCOPED_TRACE(name);
    auto before = zeltest::entries(zel::gen::userTempFolder());
    int32_t r = 0;
    Image img = open(rootPath(name), &r);
    EXPECT_EQ(img, nullptr);
    EXPECT_NE(r, 0);
    EXPECT_EQ(zeltest::entries(zel::gen::userTempFolder()), before);
  }
}

TEST_F(ZelDocument, TheUpdatedTestSeesMovedAndAnnotatedPagesWithoutCommonRecords) {
  const std::string path = rootPath("three.tif");
  writeDocument(path, CFILEFRM_TIFFMLTPG, 0, 3);
  Image img = open(path);
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->header, nullptr);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 0);
  ASSERT_EQ(zel::pagelist::move(img->pages, 1, 3), 0);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 1);
  ASSERT_EQ(zel::pagelist::move(img->pages, 2, 1), 0);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 0);
  ZelPageImg* p = nullptr;
  zel::image::page(img.get(), 2, &p);
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(zel::page::loadAntInfo(p, &info), 0);
  ASSERT_EQ(info, nullptr);  // looked for only once the page is loaded
  ASSERT_EQ(zel::page::load(p, 1, nullptr), 0);
  ASSERT_EQ(zel::page::loadAntInfo(p, &info), 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 0);
  AntSetInfoChanged(info, 1);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 1);
}

TEST_F(ZelDocument, AllTwentyEntriesInUseIsPassedUpAndLeavesNothingOpen) {
  const std::string path = rootPath("one.bmp");
  writeDocument(path, CFILEFRM_BMP, 0, 1);
  const zel::flib5::Entries* f = zel::flib5::bound();
  std::vector<int8_t> held;
  for (int i = 0; i < 20; ++i) {
    auto o = std::make_unique<ScribeOpenParam>(zel::flib5::openRecord(FIAT_READ, path));
    o->byPgFileForm = CFILEFRM_BMP;
    o->dwPgNo = o->dwNumPgs = 1;
    int8_t e = f->open(o.get());
    if (e >= 0) held.push_back(e);
  }
  ASSERT_EQ(held.size(), 20u);
  ZelBmpHandle* bmp = nullptr;
  EXPECT_EQ(ZelFLib5LoadBmpHandle(&bmp, path.c_str(), 1, nullptr), FIER_ENTRYOVER);
  EXPECT_EQ(bmp, nullptr);
  f->close(held.back());
  held.pop_back();
  ASSERT_EQ(ZelFLib5LoadBmpHandle(&bmp, path.c_str(), 1, nullptr), 0);
  int32_t w = 0, h = 0;
  ZelBmpGetRectSize(bmp, &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  ZelBmpDeleteHandle(bmp);
  for (int8_t e : held) f->close(e);
}

TEST_F(ZelDocument, AnUndoneImageChangeBringsThePageFilesBack) {
  const std::string path = rootPath("two.pdk");
  writeDocument(path, CFILEFRM_RQTN, 0, 2);
  Image img = open(path);
  ASSERT_NE(img, nullptr);
  ZelPageImg* first = nullptr;
  zel::image::page(img.get(), 1, &first);
  auto* head = static_cast<II_PGIMGINFO*>(zel::pgmem::data(first->full));
  std::vector<uint8_t> before(iiPageBits(head), iiPageBits(head) + head->dwImgSize);
  ZelUndoItem* r = nullptr;
  ASSERT_EQ(zel::undo::create(&r, 1, 1, first), 0);
  ASSERT_NE(r, nullptr);
  head = static_cast<II_PGIMGINFO*>(zel::pgmem::data(first->full));
  std::memset(iiPageBits(head), 0, head->dwImgSize);
  zel::page::setChanged(first, true);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 1);
  ASSERT_EQ(ZelILUndoEx(img.get(), r), 0);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 0);
  ASSERT_EQ(zel::page::load(first, 1, nullptr), 0);
  head = static_cast<II_PGIMGINFO*>(zel::pgmem::data(first->full));
  EXPECT_EQ(std::vector<uint8_t>(iiPageBits(head), iiPageBits(head) + head->dwImgSize), before);
  // Only the page's own files are left: the snapshot's went with the undo.
  EXPECT_EQ(filesOf(img.get()), (std::vector<std::string>{"QM00000.prn", "QM00000.tmb"}));
}

TEST_F(ZelDocument, TheOpenDialogsChoiceOpensOrIsGivenBackAndCancelOpensNothing) {
  const std::string path = rootPath("chosen.tif");
  writeDocument(path, CFILEFRM_TIFFMLTPG, 0, 2);
  testkit::qtApp();
  {
    plat::ui::script::Script script;
    script.openFiles({path});
    ZelImgHandle* h = nullptr;
    ASSERT_EQ(ZelILCreateImgHandleWithCmnDialog(root().c_str(), &h, 1, 0), 0);
    Image img(h);
    uint32_t pages = 0;
    ZelILGetPageCount(img.get(), &pages);
    EXPECT_EQ(pages, 2u);
    char title[ZEL_TEXT_SIZE];
    ZelILGetImgFilePath(img.get(), title);
    EXPECT_EQ(std::string(title), path);
  }
  // A chosen file that cannot be opened is given back, for the caller's
  // words; a cancelled dialog gives none.
  const std::string damaged = rootPath("damaged.tif");
  std::ofstream(damaged) << "not a picture";
  {
    plat::ui::script::Script script;
    script.openFiles({damaged});
    ZelImgHandle* h = nullptr;
    std::string chosen = "before";
    EXPECT_NE(ZelILCreateImgHandleWithCmnDialogNamed(root().c_str(), &h, 0, 0, &chosen), 0);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(chosen, damaged);
  }
  plat::ui::script::Script script;
  script.openFiles({});
  ZelImgHandle* h = reinterpret_cast<ZelImgHandle*>(1);
  std::string chosen = "before";
  EXPECT_EQ(ZelILCreateImgHandleWithCmnDialogNamed(root().c_str(), &h, 0, 0, &chosen), ZEL_DOC_CANCELLED);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(chosen, "");
}

namespace {

// The lock on a folder, for a test's stand-ins for other processes (a lock
// is an open's, not a process's): closed with the object.
class FolderHold {
 public:
  explicit FolderHold(const std::string& folder) : fd_(plat::file::holdFolder(folder)) {}
  ~FolderHold() { end(); }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;
  bool held() const { return fd_ >= 0; }
  // What the process's end does.
  void end() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace

// A viewer killed with documents open leaves its images' folders: the next
// image's folder removes those no running process holds, and only those.
TEST_F(ZelDocument, FoldersOfImagesOfKilledProcessesGoWithTheNextImage) {
  namespace fs = std::filesystem;
  const std::string base = plat::folders::tempFolder() + "/";
  // Another viewer's image, with a page file.
  ASSERT_TRUE(fs::create_directories(base + "~Zel00"));
  ASSERT_TRUE(testkit::writeFile(base + "~Zel00/QM00000.prn", std::string(4096, 'p')));
  FolderHold viewer(base + "~Zel00");
  ASSERT_TRUE(viewer.held());
  // While it runs, its folder is kept.
  ZelImgHandle *mine = nullptr, *next = nullptr;
  ASSERT_EQ(ZelILCreateImgHandle(&mine), 0);
  EXPECT_EQ(zel::page::text(mine->tempFolder), base + "~Zel01");
  EXPECT_TRUE(fs::exists(base + "~Zel00/QM00000.prn"));
  viewer.end();

  // Beside it: a folder another open holds, a scan folder, one whose name
  // goes on past the number, and a link to a folder elsewhere.
  ASSERT_TRUE(fs::create_directories(base + "~Zel02/page"));
  FolderHold other(base + "~Zel02");
  ASSERT_TRUE(other.held());
  ASSERT_TRUE(fs::create_directories(base + "~Sc00/page"));
  ASSERT_TRUE(fs::create_directories(base + "~Zel3x/page"));
  ASSERT_TRUE(fs::create_directories(rootPath("elsewhere/page")));
  fs::create_directory_symlink(rootPath("elsewhere"), base + "~Zel03");

  ASSERT_EQ(ZelILCreateImgHandle(&next), 0);
  EXPECT_EQ(zel::page::text(next->tempFolder), base + "~Zel04");
  EXPECT_FALSE(fs::exists(base + "~Zel00"));
  for (const char* kept : {"~Zel01", "~Zel02/page", "~Sc00/page", "~Zel3x/page", "~Zel03/page"})
    EXPECT_TRUE(fs::exists(base + kept)) << kept;
  ZelILDeleteImgHandle(next);

  // Once the other open ends, its folder goes with the next image, and the
  // freed numbers are taken first.
  other.end();
  ASSERT_EQ(ZelILCreateImgHandle(&next), 0);
  EXPECT_EQ(zel::page::text(next->tempFolder), base + "~Zel00");
  EXPECT_FALSE(fs::exists(base + "~Zel02"));
  EXPECT_TRUE(fs::exists(base + "~Zel01"));
  EXPECT_TRUE(fs::exists(rootPath("elsewhere/page")));
  ZelILDeleteImgHandle(next);
  ZelILDeleteImgHandle(mine);
}

// A folder removed some other way than with its image leaves its number
// free: the next image's folder under that name is held all the same.
TEST_F(ZelDocument, AFolderMadeAgainUnderARemovedOnesNameIsHeld) {
  ZelImgHandle *first = nullptr, *second = nullptr;
  ASSERT_EQ(ZelILCreateImgHandle(&first), 0);
  const std::string folder = zel::page::text(first->tempFolder);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(ZelILCreateImgHandle(&second), 0);
  EXPECT_EQ(zel::page::text(second->tempFolder), folder);
  EXPECT_FALSE(FolderHold(folder).held());
  ZelILDeleteImgHandle(second);
  ZelILDeleteImgHandle(first);
}

TEST_F(ZelDocument, ImagesGetFoldersOfTheirOwnAndMultiImagesCountAcross) {
  ZelImgHandle *a = nullptr, *b = nullptr;
  ASSERT_EQ(ZelILCreateImgHandle(&a), 0);
  ASSERT_EQ(ZelILCreateImgHandle(&b), 0);
  EXPECT_NE(zel::page::text(a->tempFolder), zel::page::text(b->tempFolder));
  EXPECT_EQ(zel::gen::fileTitle(zel::page::text(a->tempFolder)), "~Zel00");
  EXPECT_EQ(zel::gen::fileTitle(zel::page::text(b->tempFolder)), "~Zel01");
  uint32_t count = 9;
  EXPECT_EQ(ZelILGetPageCount(a, &count), ZEL_PLIST_EMPTY);
  ZelILDeleteImgHandle(a);
  ZelILDeleteImgHandle(b);

  writeDocument(rootPath("3.tif"), CFILEFRM_TIFFMLTPG, 0, 3);
  writeDocument(rootPath("4.tif"), CFILEFRM_TIFFMLTPG, 0, 4);
  ZelMultiImgHandle* multi = nullptr;
  ASSERT_EQ(ZelILCreateMultiImageHandle(&multi, open(rootPath("3.tif")).release()), 0);
  Image four = open(rootPath("4.tif"));
  ZelImgHandle* second = four.get();
  ASSERT_EQ(ZelILAddImgToMImg(multi, four.release()), 0);
  ZelImgHandle* found = nullptr;
  EXPECT_EQ(ZelILGetImgFromMImgByPageNo(multi, 4, &found), 0);
  EXPECT_EQ(found, second);
  EXPECT_EQ(ZelILGetImgFromMImgByPageNo(multi, 8, &found), 0);
  EXPECT_EQ(found, nullptr);
  uint32_t total = 0;
  EXPECT_EQ(ZelILGetPageCountOFMImg(multi, &total), 0);
  EXPECT_EQ(total, 7u);
  ZelPageImg* page = nullptr;
  EXPECT_EQ(ZelILGetPageImgFromMImgByPageNo(multi, 5, &page), 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->position, 2u);
  EXPECT_EQ(ZelILDeleteMultiImageHandle(multi), 0);
}

// The start with only the required libraries: the outside ones are absent
// and their documents answer "not bound".
class ZelDocumentWithoutOutsideLibraries : public zeltest::ZelDocument {
 protected:
  std::string dllSection() const override { return "[Dll]\r\nFleAcs=NoSuchLibrary.dll\r\n"; }
};

TEST_F(ZelDocumentWithoutOutsideLibraries, StartsAndRefusesVpfDocuments) {
  testkit::writeFile(rootPath("a.vpf"), "VPF 1\r\nPage=L,x.tif\r\n");
  testkit::writeFile(rootPath("a.mvpf"), "MVPF 1\r\n");
  for (const char* name : {"a.vpf", "a.mvpf"}) {
    int32_t r = 0;
    Image img = open(rootPath(name), &r);
    EXPECT_EQ(r, ZEL_FLEACS_NOT_BOUND) << name;
  }
}

class ZelDocumentWithoutFileLibrary : public zeltest::ZelDocument {
 protected:
  bool startLibrary() const override { return false; }
  std::string dllSection() const override { return "[Dll]\r\nScribe=NoScribe.dll\r\n"; }
};

TEST_F(ZelDocumentWithoutFileLibrary, TheStartFailsAndLeavesEveryLibraryUnbound) {
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  EXPECT_EQ(ZelILInit(0), ZEL_FLIB_NOT_LOADED);
  EXPECT_EQ(zel::flib5::bound(), nullptr);
  EXPECT_EQ(zel::fleacs::bound(), nullptr);
  char after[4096];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
  ZelImgHandle* h = nullptr;
  EXPECT_EQ(ZelILCreateImgHandleEx(&h, rootPath("x.tif").c_str(), 0, "", "", nullptr), ZEL_DOC_NO_INFO);
}

}  // namespace
