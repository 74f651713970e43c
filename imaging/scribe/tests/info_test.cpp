// Formats by name, the information request and the Original's exports as
// the frame answers them.
#include <scribe/paths.h>
#include <testkit/scribe_support.h>

#include <scribe/memblk.h>
#include <scribe/scribe.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace scribetest {
namespace {

class ScribeInfo : public ScribeTest {
 protected:
  void SetUp() override {
    ScribeTest::SetUp();
    ASSERT_EQ(init(), 1u);
    installTestBackend();
  }
  ScribeInfoRequest request(uint8_t flags, const std::string& file, uint32_t page) {
    CfgText{}.write(file);
    ScribeInfoRequest r{};
    r.byReq = flags;
    plat::text::putTerminated(r.szFileName, file);
    r.dwPgNo = page;
    r.PgImg.dwSize = r.Tmb.dwSize = r.Anno.dwSize = II_MEMBLK_SIZE;
    r.PgImg.dwKind = r.Tmb.dwKind = r.Anno.dwKind = II_MEMBLK_GLOBAL;
    return r;
  }
  void release(ScribeInfoRequest& r) {
    fioFreeMemBlk(&r.PgImg);
    fioFreeMemBlk(&r.Tmb);
    fioFreeAnnoInfo(&r.Anno, 0);
  }
};

TEST_F(ScribeInfo, FormatsComeFromTheConfiguredExtensions) {
  const scribe::Frame& f = scribe::frame();
  struct Case {
    const char* name;
    uint8_t format;
  } cases[] = {{"C:\\A.TIF", 3}, {"page.jpeg", 7}, {"page.JPG", 7}, {"x.pdf", 9}, {"readme", 0}, {"doc.pdk", 1},
               {"a.tiff", 3},    {"a.png", 8},     {"a.bmp", 2},    {"", 0},      {"a.b.gif", 0}};
  for (const auto& c : cases) EXPECT_EQ(scribe::fioGetFileFormat(f, c.name), c.format) << c.name;
  // With Tiff withdrawn the same extension names TIFF-FX.
  cfg_.set("Tiff", "Support", "0");
  resetFrame();
  ASSERT_EQ(init(), 1u);
  EXPECT_EQ(scribe::fioGetFileFormat(scribe::frame(), "a.tif"), 5);
}

TEST_F(ScribeInfo, FileInformationWithoutAnImageInformationFile) {
  ScribeInfoRequest r = request(FIRQ_FILE | FIRQ_ANNO, rootPath("fax.0001.tif"), 0);
  ASSERT_EQ(ScribeGetInformation(&r), 1u);
  EXPECT_EQ(r.byPgFileForm, CFILEFRM_TIFF);
  EXPECT_EQ(r.byCmpForm, 4);
  EXPECT_EQ(r.dwNumPgs, 3u);
  EXPECT_STREQ(r.FileInfo.szTitle, "fax");
  EXPECT_STREQ(r.FileInfo.szOrgFileName, "fax.0001.tif");
  EXPECT_EQ(r.FileInfo.wYear, 0);
  auto* anno = static_cast<II_ANNOINFO*>(fioGetMemBlkData(&r.Anno));
  ASSERT_NE(anno, nullptr);
  EXPECT_EQ(anno->dwSize, II_ANNOINFO_EMPTY);
  EXPECT_EQ(anno->dwNumAreas, 0u);
  release(r);
}

TEST_F(ScribeInfo, PageRequestsStayInsideTheDocument) {
  ScribeInfoRequest r = request(FIRQ_PGIMGINFO, rootPath("doc.tif"), 2);
  ASSERT_EQ(ScribeGetInformation(&r), 1u);
  auto* page = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&r.PgImg));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->dwSize, II_PGIMGINFO_SIZE);
  EXPECT_EQ(page->dwNumHPxl, testLog().page.width);
  release(r);
  r = request(FIRQ_PGIMGINFO, rootPath("doc.tif"), 4);
  EXPECT_EQ(ScribeGetInformation(&r), 0u);
  r = request(FIRQ_TMBIMG, rootPath("doc.tif"), 0);
  EXPECT_EQ(ScribeGetInformation(&r), 0u);
  // The page file must exist when asked.
  r = request(FIRQ_PGFILE, rootPath("doc.tif"), 1);
  r.byPgFileMode = 1;
  EXPECT_EQ(ScribeGetInformation(&r), 0u);
  CfgText{}.write(rootPath("doc.00001.tif"));
  EXPECT_EQ(ScribeGetInformation(&r), 1u);
  // A file of no known format, or one that is not there.
  r = request(FIRQ_FILE, rootPath("doc.xyz"), 0);
  EXPECT_EQ(ScribeGetInformation(&r), 0u);
  EXPECT_EQ(ScribeGetInformation(nullptr), 0u);
}

// A path that names a folder or a pipe is no file of any format, and is
// answered at once: the open of a pipe would wait for a writer.
TEST_F(ScribeInfo, APathThatIsNoFileIsAnsweredAtOnce) {
  const std::string pipe = rootPath("pipe.tif"), folder = rootPath("folder.tif");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  for (const std::string& path : {pipe, folder}) {
    SCOPED_TRACE(path);
    ScribeInfoRequest r{};
    r.byReq = FIRQ_FILE;
    plat::text::putTerminated(r.szFileName, path);
    auto answer = std::async(std::launch::async, [&path, &r] {
      uint8_t format = 0, compression = 0, quality = 0;
      ScribeOpenParam rec{};
      rec.byAType = FIAT_READ;
      rec.byPgFileForm = CFILEFRM_TIFF;
      plat::text::putTerminated(rec.szFileName, path);
      return !scribe::fioCheckFileFormat(scribe::frame(), path, 1, format, compression, quality) &&
             scribe::fioGetNumberOfPages(scribe::frame(), rec) == 0 && ScribeGetInformation(&r) == 0;
    });
    if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      // Let a blocked open go on, so that the test ends and tells.
      const int writer = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
      ADD_FAILURE() << "the format check, the page count or the information request waited on the path";
      answer.wait();
      if (writer >= 0) ::close(writer);
    }
    EXPECT_TRUE(answer.get());
    EXPECT_EQ(r.dwNumPgs, 0u);
  }
}

TEST_F(ScribeInfo, ThumbnailsAreMadeInTheLibrarysOwnEntry) {
  ScribeInfoRequest r = request(FIRQ_TMBIMG, rootPath("doc.tif"), 1);
  auto* header = static_cast<II_TMBINFO*>(fioAllocMemBlk(&r.Tmb, II_TMBINFO_SIZE));
  header->dwSize = II_TMBINFO_SIZE;
  header->dwChannelOrder = header->dwBottomUp = 1;  // box 0 x 0: the configured size
  ASSERT_EQ(ScribeGetInformation(&r), 1u);
  auto* t = static_cast<II_TMBINFO*>(fioGetMemBlkData(&r.Tmb));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->dwNumHPxl, 120u);  // the test page is twice as wide as high
  EXPECT_EQ(t->dwNumVPxl, 60u);
  EXPECT_EQ(testLog().calls.back(), "close 20");
  EXPECT_EQ(scribe::frame().entries[scribe::kOwnEntry].state, scribe::kFree);
  EXPECT_EQ(scribe::frame().openCount, 0u);
  release(r);
  // Without a header in the block there is nothing to fit.
  r = request(FIRQ_TMBIMG, rootPath("doc.tif"), 1);
  EXPECT_EQ(ScribeGetInformation(&r), 0u);
}

bool twoPages(scribe::Frame&, const std::string&, uint32_t& pages) {
  pages = 2;
  return true;
}

TEST_F(ScribeInfo, OriginalDocumentsAnswerFromTheirRecords) {
  std::string doc = rootPath("doc.pdk");
  // An Original without pages is still a document.
  ScribeInfoRequest r = request(FIRQ_FILE, doc, 0);
  scribe::frame().backends[scribe::kFamilyOriginal] = nullptr;
  ASSERT_EQ(ScribeGetInformation(&r), 1u);
  EXPECT_EQ(r.dwNumPgs, 0u);
  EXPECT_EQ(r.byPgFileForm, CFILEFRM_RQTN);
  // A page stored inline has no page file: the buffer stays as it was.
  static scribe::Backend original{};
  original.documentPages = twoPages;
  scribe::frame().backends[scribe::kFamilyOriginal] = &original;
  char buffer[8] = "keep";
  EXPECT_EQ(ScribeGetPageFile(doc.c_str(), 1, buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(ScribeGetPageFile(doc.c_str(), 3, buffer, sizeof buffer), 0u);
  EXPECT_EQ(ScribeGetPageFile(rootPath("doc.tif").c_str(), 1, buffer, sizeof buffer), 0u);
  EXPECT_EQ(ScribeSetPageFile(doc.c_str(), 1, std::string(300, 'p').c_str()), 0u);
  // Until the Original's records are built, the attachment exports find nothing.
  EXPECT_EQ(ScribeGetNumberOfAttachFiles(doc.c_str(), 1), 0u);
  uint32_t size = 8;
  EXPECT_EQ(ScribeGetNameOfAttachFile(doc.c_str(), 1, 0, buffer, &size), 0u);
  EXPECT_EQ(ScribeFileAttach(doc.c_str(), 1, "x", doc.c_str()), 0u);
  EXPECT_EQ(ScribeGetAttachFile(doc.c_str(), 1, 0, rootPath("out").c_str()), 0u);
  EXPECT_EQ(ScribeDeleteAttachFile(doc.c_str(), 1, 0), 0u);
  EXPECT_EQ(ScribeGetFormatVersion(doc.c_str()), 0u);
  EXPECT_EQ(ScribeGetFormatVersion(nullptr), 0u);
  ScribeExWriteParam ex{};
  plat::text::putTerminated(ex.szFileName, rootPath("doc.tif"));
  EXPECT_EQ(ScribeExWriteFile(&ex), 0u);
  EXPECT_EQ(scribe::frame().openCount, 0u);
}

}  // namespace
}  // namespace scribetest
