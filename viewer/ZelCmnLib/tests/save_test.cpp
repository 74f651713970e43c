// Saving an image to its own path through the real image file library:
// a document of which no page was looked at keeps every page, a save that
// fails part-way leaves the document and the image as they were, and the
// progress runs to its total and ends with (0, 0).
#include <plat/file.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/page_bitmap.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/save.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "doc_test_support.h"
#include "draw_test_support.h"

namespace save_test {

using zeltest::Image;

std::vector<std::pair<int32_t, int32_t>> calls;
void record(int32_t done, int32_t total) { calls.emplace_back(done, total); }

class Save : public zeltest::ZelDocument {
 protected:
  Image open(const std::string& path) {
    ZelImgHandle* h = nullptr;
    EXPECT_EQ(ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr), 0);
    return Image(h);
  }
  // The bytes of page n's full image.
  static std::vector<uint8_t> pageBytes(ZelImgHandle* image, int32_t n) {
    ZelPageImg* p = nullptr;
    EXPECT_EQ(zel::image::page(image, n, &p), 0);
    EXPECT_EQ(zel::page::load(p, 1, nullptr), 0);
    const II_PGIMGINFO* h = zel::pgmem::pageHead(p->full);
    if (!h) return {};
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(h) + II_PGIMGINFO_BITS;
    return std::vector<uint8_t>(bits, bits + h->dwImgSize);
  }
  // A new image of white pages at 200 dpi with its path and file type set,
  // as Save As leaves an image.
  static Image fresh(const std::string& path, uint32_t format, int pages, int32_t width, int32_t height,
                     uint16_t bits) {
    ZelImgHandle* made = nullptr;
    EXPECT_EQ(ZelILCreateImgHandle(&made), 0);
    Image image(made);
    const std::vector<uint8_t> dib = zeltest::whiteDib(width, height, bits, 200, 200);
    for (int n = 0; n < pages; ++n) EXPECT_EQ(ZelILAddPageImgFormDib(image.get(), dib.data(), nullptr), 0);
    ZelILSetFileFormatType(image.get(), format);
    ZelILSetImgFilePath(image.get(), path.c_str());
    return image;
  }
  std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().rfind("~", 0) == 0) names.push_back(e.path().filename());
    return names;
  }
};

TEST_F(Save, ADocumentOfWhichNoPageWasLoadedKeepsEveryPage) {
  const std::string path = rootPath("twenty.pdk");
  writeDocument(path, CFILEFRM_RQTN, 0, 20, 2, 64, 48);
  std::vector<std::vector<uint8_t>> before;
  {
    Image reference = open(path);
    for (int32_t n = 1; n <= 20; ++n) before.push_back(pageBytes(reference.get(), n));
  }
  Image img = open(path);
  ASSERT_EQ(ZelILMovePageImg(img.get(), 20, 1, nullptr), 0);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 1);
  calls.clear();
  ASSERT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, &record), 0);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 0);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), std::make_pair(10, 50 * 20 + 30));
  EXPECT_EQ(calls[calls.size() - 2], std::make_pair(50 * 20 + 30, 50 * 20 + 30));
  EXPECT_EQ(calls.back(), std::make_pair(0, 0));
  EXPECT_TRUE(leftovers(rootPath("")).empty()) << testing::PrintToString(leftovers(rootPath("")))
                                               << testing::PrintToString(zeltest::entries(rootPath("")));
  img.reset();

  Image again = open(path);
  uint32_t pages = 0;
  ZelILGetPageCount(again.get(), &pages);
  ASSERT_EQ(pages, 20u);
  EXPECT_EQ(pageBytes(again.get(), 1), before[19]);
  for (int32_t n = 2; n <= 20; ++n) EXPECT_EQ(pageBytes(again.get(), n), before[size_t(n - 2)]) << n;
}

TEST_F(Save, FaxAndSinglePageFormatsSaveToTheirOwnPath) {
  struct Case {
    const char* name;
    uint8_t format;
    uint8_t compression;
    uint32_t pages;
  };
  for (const Case& c : {Case{"fax.tif", CFILEFRM_TIFFMLTPG, 4, 3}, Case{"page.bmp", CFILEFRM_BMP, 0, 1}}) {
    SCOPED_TRACE(c.name);
    const std::string path = rootPath(c.name);
    writeDocument(path, c.format, c.compression, c.pages, 0, 64, 48);
    Image img = open(path);
    ASSERT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, nullptr), 0) << img->formatType << " " << img->compression;
    img.reset();
    Image again = open(path);
    uint32_t pages = 0;
    ZelILGetPageCount(again.get(), &pages);
    EXPECT_EQ(pages, c.pages);
    EXPECT_TRUE(leftovers(rootPath("")).empty());
  }
}

TEST_F(Save, ASaveThatFailsPartWayLeavesTheDocumentAndTheImageAsTheyWere) {
  const std::string path = rootPath("twenty.pdk");
  writeDocument(path, CFILEFRM_RQTN, 0, 20, 2, 200, 200);
  const std::string bytes = testkit::readFile(path);
  Image img = open(path);
  // Every page loaded first, so that only the new document grows.
  for (int32_t n = 1; n <= 20; ++n) pageBytes(img.get(), n);
  ASSERT_EQ(ZelILMovePageImg(img.get(), 1, 20, nullptr), 0);
  calls.clear();
  {
    zeltest::FileSizeLimit limit(bytes.size() / 2);
    EXPECT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, &record), ZEL_DOC_WRITE_FAILED);
  }
  EXPECT_EQ(calls.back(), std::make_pair(0, 0));
  EXPECT_EQ(testkit::readFile(path), bytes);
  EXPECT_TRUE(leftovers(rootPath("")).empty());
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 1);
  ZelPageImg* last = nullptr;
  ASSERT_EQ(zel::image::page(img.get(), 20, &last), 0);
  EXPECT_EQ(last->sourcePageNo, 1u);
  // The image still saves whole afterwards.
  ASSERT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, nullptr), 0);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 0);
}

TEST_F(Save, AReadOnlyDocumentIsRefusedAndASavedOneKeepsItsPermissionsAndLinks) {
  namespace fs = std::filesystem;
  const std::string path = rootPath("fax.tif");
  writeDocument(path, CFILEFRM_TIFFMLTPG, 4, 3, 0, 64, 48);
  const auto change = [](ZelImgHandle* image) { ASSERT_EQ(ZelILMovePageImg(image, 3, 1, nullptr), 0); };
  // Read-only: refused, the file and its mode stay, the image keeps its change.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string bytes = testkit::readFile(path);
  {
    Image img = open(path);
    change(img.get());
    EXPECT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, nullptr), ZEL_DOC_WRITE_FAILED);
    EXPECT_EQ(ZelILIsImgUpdated(img.get()), 1);
  }
  EXPECT_TRUE(testkit::readFile(path) == bytes);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));
  EXPECT_TRUE(leftovers(rootPath("")).empty());
  // Owner and group only: the saved document is not opened to others.
  fs::permissions(path, fs::perms(0640));
  {
    Image img = open(path);
    change(img.get());
    ASSERT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, nullptr), 0);
  }
  EXPECT_TRUE(testkit::readFile(path) != bytes);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
  // Through a link: the file it names is saved and the link stays.
  const std::string link = rootPath("link.tif");
  fs::create_symlink(path, link);
  const std::string saved = testkit::readFile(path);
  {
    Image img = open(link);
    change(img.get());
    ASSERT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, nullptr), 0);
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(testkit::readFile(path) != saved);
  EXPECT_TRUE(leftovers(rootPath("")).empty());
}

// What a save killed part-way left beside the document goes with the next
// save; the working files of a save still running, and other names, stay.
TEST_F(Save, TheNextSaveRemovesWhatAKilledSaveLeft) {
  namespace pf = plat::file;
  const std::string path = rootPath("fax.tif");
  writeDocument(path, CFILEFRM_TIFFMLTPG, 4, 2, 0, 64, 48);
  for (const char* name : {"~fax.tif.0000ABCD.tmp", "~fax.tif.0000ABCD.tmp.tif", ".~fax.tif.0000ABCD.tmp.tif.1234ABCD.tmp",
                           "~fax.tif.0000BEEF.tmp", "~fax.tif.0000BEEF.tmp.tif", "~fax.tif.notes.tmp"})
    testkit::writeFile(rootPath(name), "x");
  // A save in another process holds its reserved name open.
  pf::File running;
  ASSERT_EQ(running.open(rootPath("~fax.tif.0000BEEF.tmp"), pf::kReadWrite, pf::kShareNone, pf::Create::OpenExisting),
            pf::Status::Ok);
  Image img = open(path);
  ASSERT_EQ(ZelILMovePageImg(img.get(), 2, 1, nullptr), 0);
  ASSERT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, nullptr), 0);
  std::vector<std::string> left = leftovers(rootPath(""));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"~fax.tif.0000BEEF.tmp", "~fax.tif.0000BEEF.tmp.tif", "~fax.tif.notes.tmp"}));
  EXPECT_FALSE(std::filesystem::exists(rootPath(".~fax.tif.0000ABCD.tmp.tif.1234ABCD.tmp")));
}

// A document another program replaced under the image: its pages not read
// yet are not taken from the new file, and a save does not write a mixture
// of both over it.  After the image's own save its pages read again.
TEST_F(Save, ADocumentChangedUnderTheImageIsNotReadNorSavedOver) {
  const std::string path = rootPath("fax.tif"), other = rootPath("other.tif");
  writeDocument(path, CFILEFRM_TIFFMLTPG, 4, 3, 0, 64, 48);
  writeDocument(other, CFILEFRM_TIFFMLTPG, 4, 3, 0, 80, 60);
  Image img = open(path);
  pageBytes(img.get(), 1);
  ASSERT_EQ(ZelILMovePageImg(img.get(), 1, 3, nullptr), 0);
  std::filesystem::copy_file(other, path, std::filesystem::copy_options::overwrite_existing);
  const std::string replaced = testkit::readFile(path);
  ZelPageImg* unread = nullptr;
  ASSERT_EQ(zel::image::page(img.get(), 1, &unread), 0);
  EXPECT_EQ(zel::page::load(unread, 1, nullptr), ZEL_PAGE_FILE_OPEN);
  EXPECT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, nullptr), ZEL_PAGE_FILE_OPEN);
  EXPECT_TRUE(testkit::readFile(path) == replaced);
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 1);
  EXPECT_TRUE(leftovers(rootPath("")).empty()) << testing::PrintToString(leftovers(rootPath("")));
  // A document whose pages are all held is not saved over the other
  // program's file either; with that file gone it saves, and reads from
  // what it wrote.
  writeDocument(path, CFILEFRM_TIFFMLTPG, 4, 3, 0, 64, 48);
  Image whole = open(path);
  for (int32_t n = 1; n <= 3; ++n) pageBytes(whole.get(), n);
  ASSERT_EQ(ZelILMovePageImg(whole.get(), 1, 3, nullptr), 0);
  std::filesystem::copy_file(other, path, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(ZelILSaveImgInfo(whole.get(), 0, 0, nullptr), ZEL_PAGE_FILE_OPEN);
  EXPECT_TRUE(testkit::readFile(path) == replaced);
  EXPECT_EQ(ZelILIsImgUpdated(whole.get()), 1);
  EXPECT_TRUE(leftovers(rootPath("")).empty()) << testing::PrintToString(leftovers(rootPath("")));
  std::filesystem::remove(path);
  ASSERT_EQ(ZelILSaveImgInfo(whole.get(), 0, 0, nullptr), 0);
  // Its own file, as it wrote it, is saved over again.
  ASSERT_EQ(ZelILMovePageImg(whole.get(), 1, 2, nullptr), 0);
  ASSERT_EQ(ZelILSaveImgInfo(whole.get(), 0, 0, nullptr), 0);
  for (int32_t n = 1; n <= 3; ++n) {
    ZelPageImg* p = nullptr;
    ASSERT_EQ(zel::image::page(whole.get(), n, &p), 0);
    zel::page::clearTempFiles(p);
    EXPECT_FALSE(pageBytes(whole.get(), n).empty()) << n;
  }
}

TEST_F(Save, TheSaveDialogsChoiceTakesTheImageOrTheSelectedPages) {
  const std::string path = rootPath("fax.tif");
  writeDocument(path, CFILEFRM_TIFFMLTPG, 4, 3, 0, 64, 48);
  Image img = open(path);
  std::vector<std::vector<uint8_t>> before;
  for (int32_t n = 1; n <= 3; ++n) before.push_back(pageBytes(img.get(), n));
  ASSERT_EQ(ZelILMovePageImg(img.get(), 3, 1, nullptr), 0);
  testkit::qtApp();
  namespace script = plat::ui::script;
  {
    // Cancelled: nothing is written and the image stays as it was.
    script::Script s;
    s.saveFile(std::nullopt);
    EXPECT_EQ(ZelILSaveImgInfoWithCmnDialog(root().c_str(), img.get(), 0, 0, nullptr), ZEL_DOC_CANCELLED);
    EXPECT_EQ(ZelILIsImgUpdated(img.get()), 1);
  }
  // The last filter of the dialog is the Original format.
  const std::string copy = rootPath("copy.pdk");
  {
    script::Script s;
    s.saveFile(copy, 99);
    calls.clear();
    ASSERT_EQ(ZelILSaveImgInfoWithCmnDialog(root().c_str(), img.get(), 0, 0, &record), 0);
  }
  EXPECT_EQ(calls.back(), std::make_pair(0, 0));
  char text[ZEL_TEXT_SIZE];
  ZelILGetImgFilePath(img.get(), text);
  EXPECT_EQ(std::string(text), copy);
  ZelILGetImgTitle(img.get(), text);
  EXPECT_STREQ(text, "copy");
  uint32_t format = 0;
  ZelILGetFileFormatType(img.get(), &format);
  EXPECT_EQ(format, uint32_t(CFILEFRM_RQTN));
  EXPECT_EQ(ZelILIsImgUpdated(img.get()), 0);
  EXPECT_TRUE(leftovers(rootPath("")).empty());
  {
    Image saved = open(copy);
    EXPECT_EQ(pageBytes(saved.get(), 1), before[2]);
    EXPECT_EQ(pageBytes(saved.get(), 3), before[1]);
  }

  // A selection in its own order; an empty one asks nothing.
  ZelIdxInfo* selection = nullptr;
  ASSERT_EQ(ZelILCreatePageImgIdx(&selection), 0);
  {
    script::Script s;
    s.saveFile(std::nullopt);
    EXPECT_EQ(ZelILSaveSelectPageWithCmnDialog(root().c_str(), selection, nullptr), ZEL_IDX_EMPTY);
    EXPECT_EQ(s.unanswered(), 1u);
  }
  for (int32_t n : {3, 1}) {
    ZelPageImg* p = nullptr;
    ZelILGetPageImg(img.get(), n, &p, nullptr);
    ZelILAddPageImgToIdx(selection, p);
  }
  const std::string chosen = rootPath("two.pdk");
  {
    script::Script s;
    s.saveFile(chosen, 99);
    ASSERT_EQ(ZelILSaveSelectPageWithCmnDialog(root().c_str(), selection, nullptr), 0);
  }
  ZelILDeletePageImgIdx(selection);
  Image two = open(chosen);
  uint32_t pages = 0;
  ZelILGetPageCount(two.get(), &pages);
  ASSERT_EQ(pages, 2u);
  EXPECT_EQ(pageBytes(two.get(), 1), before[1]);
  EXPECT_EQ(pageBytes(two.get(), 2), before[2]);

  // A bitmap handle as a one-page document of its own.
  ZelPageImg* first = nullptr;
  ASSERT_EQ(ZelILGetPageImg(two.get(), 1, &first, nullptr), 0);
  ZelBmpHandle* bitmap = nullptr;
  ASSERT_EQ(ZelILGetBitmapHandle(first, &bitmap, nullptr), 0);
  const std::string single = rootPath("bitmap.pdk");
  {
    script::Script s;
    s.saveFile(single, 99);
    EXPECT_EQ(ZelILSaveAreaImgInfoWithCmnDialog(root().c_str(), bitmap, nullptr), 0);
  }
  ZelILDeleteBitmapHandle(bitmap);
  Image one = open(single);
  ZelILGetPageCount(one.get(), &pages);
  EXPECT_EQ(pages, 1u);
  EXPECT_EQ(pageBytes(one.get(), 1), before[1]);
}

}  // namespace save_test

namespace save_test {

TEST_F(Save, ARectangleOfAPageSavesAsADocumentOfItsOwn) {
  const std::string path = rootPath("grey.pdk");
  writeDocument(path, CFILEFRM_RQTN, 0, 2, 2, 64, 48);
  Image img = open(path);
  std::vector<uint8_t> whole = pageBytes(img.get(), 2);
  testkit::qtApp();
  namespace script = plat::ui::script;
  const int32_t rect[4] = {8, 10, 40, 30};
  {
    script::Script s;
    s.saveFile(std::nullopt);
    EXPECT_EQ(ZelILSaveAreaPageImageWithCmnDialog(root().c_str(), img.get(), 2, rect, nullptr, nullptr),
              ZEL_DOC_CANCELLED);
  }
  EXPECT_EQ(ZelILSaveAreaPageImageWithCmnDialog(root().c_str(), img.get(), 3, rect, nullptr, nullptr),
            ZEL_PLIST_NO_POSITION);
  const std::string chosen = rootPath("area.pdk");
  {
    script::Script s;
    s.saveFile(chosen, 99);
    ASSERT_EQ(ZelILSaveAreaPageImageWithCmnDialog(root().c_str(), img.get(), 2, rect, nullptr, nullptr), 0);
  }
  EXPECT_TRUE(leftovers(rootPath("")).empty());
  Image area = open(chosen);
  uint32_t pages = 0;
  ZelILGetPageCount(area.get(), &pages);
  ASSERT_EQ(pages, 1u);
  // The rectangle's rows, in the DIB layout of 64 and 32 bytes a row.
  std::vector<uint8_t> expected;
  for (int32_t row = 47 - 29; row <= 47 - 10; ++row)
    expected.insert(expected.end(), whole.begin() + row * 64 + 8, whole.begin() + row * 64 + 40);
  EXPECT_EQ(pageBytes(area.get(), 1), expected);
}

// A PDF keeps no annotations: saved to its own path (as it is after Save As
// chose PDF), its marks are drawn into its pages once the user agrees, and
// when the user does not, nothing is written.
struct Asked {
  int32_t answer = 0;
  int times = 0;
};
int32_t ask(ZelImgHandle*, void* context) {
  auto* asked = static_cast<Asked*>(context);
  ++asked->times;
  return asked->answer;
}

TEST_F(Save, APdfSavedToItsOwnPathDrawsItsMarksInOnlyWhenTheUserAgrees) {
  auto pdfOf = [&](const std::string& name, bool marked, Asked& asked) {
    const std::string path = rootPath(name);
    Image image = fresh(path, CFILEFRM_PDF, 2, 64, 48, 1);
    EXPECT_EQ(ZelILSaveImgInfo(image.get(), 0, 0, nullptr), 0);
    if (!marked) return path;
    ZelAntInfo* info = nullptr;
    EXPECT_EQ(ZelILGetAntInfo(image.get(), 1, &info), 0);
    ZelCreateAntInfo r = zeltest::kindRecord(ZEL_ANT_BLACK, {8, 8, 40, 24}, 200, 200, 64, 48);
    ZelAntItem* item = nullptr;
    EXPECT_EQ(ZelILCreateAntItem(info, &item, &r), 0);
    const std::string blank = testkit::readFile(path);
    ZelILSetBurnInQuestion(&ask, &asked);
    asked.answer = 0;
    EXPECT_EQ(ZelILSaveImgInfo(image.get(), 0, 0, nullptr), ZEL_DOC_CANCELLED);
    EXPECT_EQ(testkit::readFile(path), blank);
    asked.answer = 1;
    EXPECT_EQ(ZelILSaveImgInfo(image.get(), 0, 0, nullptr), 0);
    ZelILSetBurnInQuestion(nullptr, nullptr);
    return path;
  };
  Asked none, asked;
  const std::string blank = testkit::readFile(pdfOf("blank.pdf", false, none));
  const std::string marked = testkit::readFile(pdfOf("marked.pdf", true, asked));
  EXPECT_EQ(none.times, 0);
  EXPECT_EQ(asked.times, 2);
  EXPECT_FALSE(blank.empty());
  EXPECT_NE(marked, blank);
  EXPECT_TRUE(leftovers(rootPath("")).empty());
}

// Texts of every script, one of 10,000 characters, and hundreds of marks on
// one page come back from an Original document as they were written, also
// after it is saved once more.
TEST_F(Save, LongTextsOfEveryScriptAndManyMarksComeBack) {
  const std::string path = rootPath("marks.pdk");
  Image image = fresh(path, CFILEFRM_RQTN, 1, 1000, 800, 24);
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(ZelILGetAntInfo(image.get(), 1, &info), 0);
  std::string mixed;
  while (mixed.size() < 10000)
    mixed +=
        "Lorem \xCE\x93\xCE\xB5\xCE\xB9\xCE\xAC \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xE4\xBD\xA0\xE5\xA5\xBD "
        "\xF0\x9F\x98\x80\n";
  const std::vector<std::string> texts = {mixed, std::string(10000, 'x'), "\xE4\xBD\xA0\xF0\x9F\x98\x80"};
  for (size_t i = 0; i < texts.size(); ++i) {
    const int32_t top = 20 + int32_t(i) * 100;
    ZelCreateAntInfo r = zeltest::kindRecord(ZEL_ANT_TEXT, {20, top, 400, top + 80}, 200, 200, 1000, 800);
    r.text = texts[i].c_str();
    ZelAntItem* item = nullptr;
    ASSERT_EQ(ZelILCreateAntItem(info, &item, &r), 0);
  }
  for (int32_t i = 0; i < 500; ++i) {
    ZelCreateAntInfo r = zeltest::kindRecord(ZEL_ANT_RECT, {i, i, i + 50, i + 30}, 200, 200, 1000, 800);
    ZelAntItem* item = nullptr;
    ASSERT_EQ(ZelILCreateAntItem(info, &item, &r), 0);
  }
  ASSERT_EQ(ZelILSaveImgInfo(image.get(), 64, 64, nullptr), 0);
  image.reset();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Image again = open(path);
    ZelAntInfo* back = nullptr;
    ASSERT_EQ(ZelILGetAntInfo(again.get(), 1, &back), 0);
    int32_t count = 0;
    ASSERT_EQ(ZelILGetAntItemCount(back, &count), 0);
    EXPECT_EQ(count, 503);
    std::vector<std::string> found;
    for (int32_t n = 1; n <= count; ++n) {
      ZelAntItem* item = nullptr;
      ASSERT_EQ(AntGetItemAt(back, n, &item), 0);
      if (item->kind != ZEL_ANT_TEXT) continue;
      int32_t length = 0;
      ASSERT_EQ(ZelILGetAntItemTextInfo(item, nullptr, nullptr, nullptr, nullptr, &length), 0);
      std::string buffer(size_t(length) + 1, '\0');
      ASSERT_EQ(ZelILGetAntItemTextInfo(item, buffer.data(), nullptr, nullptr, nullptr, &length), 0);
      found.emplace_back(buffer.c_str());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = texts;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    ASSERT_EQ(ZelILSaveImgInfo(again.get(), 64, 64, nullptr), 0);
  }
}

// An edit made before a save and undone after it leaves the image unlike
// its file: the image is updated again, and the next save writes what the
// undo put back.  An edit made and undone after the save leaves it as saved.
TEST_F(Save, AnEditUndoneAfterASaveIsSavedAgain) {
  const std::string path = rootPath("undone.pdk");
  Image image = fresh(path, CFILEFRM_RQTN, 2, 64, 48, 24);
  ASSERT_EQ(ZelILSaveImgInfo(image.get(), 64, 64, nullptr), 0);

  // Page 1 turned and page 2 marked, each with the record that undoes it.
  ZelIdxInfo* turn = nullptr;
  ASSERT_EQ(ZelILRotation(image.get(), 1, 1, &turn, nullptr), 0);
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(ZelILGetAntInfo(image.get(), 2, &info), 0);
  ZelUndoItem* mark = nullptr;
  ASSERT_EQ(ZelILCreateAntUndoInfo(&mark, 1, info), 0);
  ZelCreateAntInfo r = zeltest::kindRecord(ZEL_ANT_BLACK, {8, 8, 40, 24}, 200, 200, 64, 48);
  ZelAntItem* item = nullptr;
  ASSERT_EQ(ZelILCreateAntItem(info, &item, &r), 0);
  ASSERT_EQ(ZelILAntUpdateCommit(info), 0);
  ASSERT_EQ(ZelILSaveImgInfo(image.get(), 64, 64, nullptr), 0);
  ASSERT_EQ(ZelILIsImgUpdated(image.get()), 0);

  ASSERT_EQ(ZelILUndoList(image.get(), turn), 0);
  EXPECT_EQ(ZelILIsImgUpdated(image.get()), 1);
  ASSERT_EQ(ZelILUndoEx(image.get(), mark), 0);
  ASSERT_EQ(ZelILSaveImgInfo(image.get(), 64, 64, nullptr), 0);
  EXPECT_EQ(ZelILIsImgUpdated(image.get()), 0);

  // Marked and undone after the save: as saved.
  ASSERT_EQ(ZelILGetAntInfo(image.get(), 2, &info), 0);
  ASSERT_EQ(ZelILCreateAntUndoInfo(&mark, 1, info), 0);
  ASSERT_EQ(ZelILCreateAntItem(info, &item, &r), 0);
  ASSERT_EQ(ZelILAntUpdateCommit(info), 0);
  EXPECT_EQ(ZelILIsImgUpdated(image.get()), 1);
  ASSERT_EQ(ZelILUndoEx(image.get(), mark), 0);
  EXPECT_EQ(ZelILIsImgUpdated(image.get()), 0);
  image.reset();

  Image again = open(path);
  ZelPageImg* first = nullptr;
  ASSERT_EQ(zel::image::page(again.get(), 1, &first), 0);
  ASSERT_EQ(zel::page::load(first, 1, nullptr), 0);
  const II_PGIMGINFO* head = zel::pgmem::pageHead(first->full);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(std::make_pair(head->dwNumHPxl, head->dwNumVPxl), std::make_pair(64u, 48u));
  ZelAntInfo* back = nullptr;
  ASSERT_EQ(ZelILGetAntInfo(again.get(), 2, &back), 0);
  int32_t count = -1;
  if (back) ZelILGetAntItemCount(back, &count);
  EXPECT_LE(count, 0);
}

}  // namespace save_test
