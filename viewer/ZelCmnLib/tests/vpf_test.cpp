// ".vpf" documents and ".mvpf" lists through the document-access library:
// opening, paging through, the page files a command text may name, damaged
// pages, and lists handed to the viewer as its command text.
#include <plat/cmdline.h>
#include <plat/message.h>
#include <qmb/qmb.h>

#include <zelcmn/page_edit.h>
#include <zelcmn/save.h>

#include <filesystem>
#include <tuple>


#include "bk_doc_support.h"
#include "doc_test_support.h"
#include "bridges/fleacs.h"

namespace {

using zeltest::Image;

// Fixture whose documents and page files lie side by side in the test's root folder, where a
// command text finds them by bare name. Pages are told apart by their widths, since pageFile gives
// them all the height 48.
class ZelVpf : public zeltest::ZelDocument {
 protected:
  // A document of single-page TIFF page files beside it.
  std::string vpf(const std::string& name, const std::vector<std::string>& commands) {
    // One "Page=" line for each command, in page order, so commands[0] is page 1.
    std::string text = "VPF 1\r\n";
    for (const auto& c : commands) text += "Page=" + c + "\r\n";
    std::string path = rootPath(name);
    testkit::writeFile(path, text);
    return path;
  }
  void pageFile(const std::string& name, int32_t width = 64) {
    writeDocument(rootPath(name), CFILEFRM_TIFF, 0, 1, 0, width, 48);
  }
  // Returns the owner of the handle, which is empty if the open gave none; the caller must check
  // result before using it. Access 1 opens the file as a document whatever its extension is.
  Image open(const std::string& path, int32_t* result, int32_t access = 0) {
    ZelImgHandle* h = nullptr;
    *result = ZelILCreateImgHandleEx(&h, path.c_str(), access, "Title", "Key", nullptr);
    return Image(h);
  }
  // Pages count from 1. The result is null if the page is not found, and it belongs to img, so it
  // must not outlive it.
  static ZelPageImg* pageOf(const Image& img, int32_t n) {
    ZelPageImg* p = nullptr;
    zel::image::page(img.get(), n, &p);
    return p;
  }
};

TEST_F(ZelVpf, ADocumentOpensAndItsPagesComeFromTheirFilesOnDemand) {
  pageFile("p1.tif", 40);
  pageFile("p2.tif", 200);
  pageFile("p2d.tif", 50);
  pageFile("p3.tif", 64);
  // A command is a letter, the full image's file and, if there is one, the display image's file.
  // The capital extension and the small "l" must be accepted too.
  const std::string path = vpf("Letter.VPF", {"L,p1.tif", "L,p2.tif,p2d.tif", "l,p3.tif"});
  int32_t r = -1;
  Image img = open(path, &r);
  ASSERT_EQ(r, 0);
  uint32_t pages = 0, format = 0, quality = 0;
  ZelILGetPageCount(img.get(), &pages);
  ZelILGetFileFormatType(img.get(), &format);
  ZelILGetQuality(img.get(), &quality);
  EXPECT_EQ(pages, 3u);
  EXPECT_EQ(format, 100u);
  EXPECT_EQ(quality, 128u);
  char text[ZEL_TEXT_SIZE];
  ZelILGetImgTitle(img.get(), text);
  EXPECT_STREQ(text, "Title");
  ZelILGetImgKeywordName(img.get(), text);
  EXPECT_STREQ(text, "Key");
  EXPECT_EQ(ZelFleAcsIsConnected(), 1);

  // Page 1 was read at the open; pages 2 and 3 are not there yet.
  EXPECT_EQ(ZelILIsPageImgLoaded(img.get(), 1), 1);
  EXPECT_EQ(ZelILIsPageImgLoaded(img.get(), 2), 0);

  // A page with a display image of its own is high-resolution.
  ZelPageImg* two = pageOf(img, 2);
  II_PGIMGINFO info;
  // Kind 2 is the display image and kind 1 the full one; the widths 50 and 200 show which file
  // each came from.
  ASSERT_EQ(zel::page::pageInfo(two, 2, info, nullptr), 0);
  EXPECT_EQ(info.dwNumHPxl, 50u);
  EXPECT_TRUE(two->flags & zel::page::kHighRes);
  ASSERT_EQ(zel::page::pageInfo(two, 1, info, nullptr), 0);
  EXPECT_EQ(info.dwNumHPxl, 200u);

  // One without takes its full image for both, from one fetched file.
  ZelPageImg* three = pageOf(img, 3);
  ASSERT_EQ(zel::page::pageInfo(three, 2, info, nullptr), 0);
  EXPECT_EQ(info.dwNumHPxl, 64u);
  EXPECT_FALSE(three->flags & zel::page::kHighRes);
  // Only the display image was asked for, yet the full one counts as loaded too, so asking for
  // kind 1 below needs no second fetch.
  EXPECT_EQ(three->flags & (zel::page::kFullLoaded | zel::page::kThumbLoaded | zel::page::kOrgFull),
            zel::page::kFullLoaded | zel::page::kThumbLoaded | zel::page::kOrgFull);
  auto files = filesOf(img.get());
  // Names in the working copy count from 0, so page 3 is QM00002. It has a .prn and no .dsp, as
  // the page has no display file.
  EXPECT_EQ(std::count(files.begin(), files.end(), "QM00002Org.prn"), 1);
  EXPECT_EQ(std::count(files.begin(), files.end(), "QM00002Org.dsp"), 0);
  ASSERT_EQ(zel::page::pageInfo(three, 1, info, nullptr), 0);
  EXPECT_EQ(info.dwNumHPxl, 64u);

  // Any extension opens the same way with the document-access flag.
  const std::string other = rootPath("Letter.txt");
  // The copy lies in the same folder, so its commands still find their page files.
  std::filesystem::copy_file(path, other);
  Image again = open(other, &r, 1);
  EXPECT_EQ(r, 0);
}

TEST_F(ZelVpf, CommandTextsNamingFilesOutsideTheDocumentAreRefusedPageByPage) {
  pageFile("good.tif");
  std::filesystem::create_directory(rootPath("sub"));
  pageFile("sub/inner.tif");
  const std::string outside = rootPath("sub/inner.tif");
  // Page 1 is sound so that the document opens; each other page names a
  // file it may not reach.
  const std::vector<std::string> bad = {"L,../good.tif", "L," + outside, "L,sub/inner.tif", "X,good.tif",
                                        "L,good.tif,/etc/passwd", "L,good.tif,"};
  std::vector<std::string> commands = {"L,good.tif"};
  commands.insert(commands.end(), bad.begin(), bad.end());
  // A sound page after the bad ones: with six bad texts on pages 2 to 7 this is page 8, and it
  // must load after all the refusals.
  commands.push_back("L,good.tif");
  int32_t r = -1;
  Image img = open(vpf("Mixed.vpf", commands), &r);
  ASSERT_EQ(r, 0);
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(bad[i]);
    EXPECT_EQ(zel::page::load(pageOf(img, int32_t(i + 2)), 1, nullptr), ZEL_PAGE_BAD_REFERENCE);
    int32_t high = 0;
    // The same text given straight to the access library is refused as well, so the rule does not
    // rest on the page code alone. No target file may appear, which the end of the test checks.
    EXPECT_NE(QmbAcsLoadImageFileEx(bad[i].c_str(), rootPath("copy.tif").c_str(), 1, &high), 0);
  }
  EXPECT_EQ(zel::page::load(pageOf(img, int32_t(bad.size() + 2)), 1, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(rootPath("copy.tif")));
}

TEST_F(ZelVpf, ADamagedPageFileFailsThatPageOnly) {
  pageFile("p1.tif");
  // The length is given because the text holds zero bytes. Without it the string would end after
  // "II*" and be the same file as short.tif.
  testkit::writeFile(rootPath("broken.tif"), std::string("II*\0\x08\0\0\0\x01\0\x00\x01\x04\0", 14));
  testkit::writeFile(rootPath("short.tif"), "II*");
  pageFile("p4.tif");
  int32_t r = -1;
  // The open succeeds although three of the five pages cannot be read, as only page 1 is read
  // then. No file is written for gone.tif.
  Image img = open(vpf("Damaged.vpf", {"L,p1.tif", "L,broken.tif", "L,short.tif", "L,p4.tif", "L,gone.tif"}), &r);
  ASSERT_EQ(r, 0);
  EXPECT_LT(zel::page::load(pageOf(img, 2), 1, nullptr), 0);
  EXPECT_LT(zel::page::load(pageOf(img, 3), 1, nullptr), 0);
  // A file that is not there has a result of its own, while the damaged ones are only required to
  // give a negative one.
  EXPECT_EQ(zel::page::load(pageOf(img, 5), 1, nullptr), QMB_NOT_FOUND);
  EXPECT_EQ(zel::page::load(pageOf(img, 4), 1, nullptr), 0);
  // A failed load must not mark the page as loaded, or the next request would take it for an
  // image.
  EXPECT_EQ(ZelILIsPageImgLoaded(img.get(), 2), 0);
  // A failed page is tried again when asked again.
  EXPECT_LT(zel::page::load(pageOf(img, 2), 1, nullptr), 0);
}

TEST_F(ZelVpf, NamesTheDocumentUsesAreNeverDrawnAgain) {
  pageFile("p1.tif");
  pageFile("~QM00042.prn");
  int32_t r = -1;
  Image img = open(vpf("Named.vpf", {"L,p1.tif", "L,~QM00042.prn"}), &r);
  ASSERT_EQ(r, 0);
  // The open alone has moved the serial past the 42 in the second page's name, before that page is
  // read. A working file named from the serial thus cannot meet a name the document uses.
  EXPECT_EQ(img->pageSerial, 43u);
  EXPECT_EQ(zel::image::nextBaseName(img.get()), "QM00043");
}

// A viewer window of this thread that records what it is sent.
class Viewer {
 public:
  // The window's callback holds this object's address, so a Viewer must stay where it was made.
  Viewer() {
    plat::message::Window::create("ZelTestViewer", "", [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) {
      // The message carries only a pointer to the text, so the text is copied while the message is
      // being handled.
      if (m == 12024) commands.emplace_back(reinterpret_cast<const char*>(uintptr_t(w)));
      if (m == 12027) jumps.push_back(l);
      return int64_t(0);
    }, window_);
  }
  HWND handle() const { return window_.handle(); }
  std::vector<std::string> commands;
  std::vector<int64_t> jumps;

 private:
  // Declared last and so destroyed first: the window is gone before the vectors its callback
  // writes to.
  plat::message::Window window_;
};

TEST_F(ZelVpf, AOneEntryListIsHandedToTheViewerAsItsCommandText) {
  struct Case {
    std::string record;
    std::string command;  // the keyword, title and path as the viewer reads them back
    std::vector<std::string> args;
    std::vector<int64_t> jumps;
  };
  // The records name Doc.vpf without a folder, and it is resolved against the folder of the list.
  const std::string p = rootPath("Doc.vpf");
  const std::vector<Case> cases = {
      {"\t\t\tDoc.vpf", "\"" + p + "\"", {p}, {}},
      {"K\tT\t5\tDoc.vpf", "/I\"K\" /T\"T\" \"" + p + "\"", {"/IK", "/TT", p}, {5}},
      {"K\t\t0\tDoc.vpf", "/I\"K\" \"" + p + "\"", {"/IK", p}, {}},
      // A quote in the keyword or the title stays inside its argument.
      {"a\" /X \"b\tsay \"hi\"\t\tDoc.vpf", "", {"/Ia\" /X \"b", "/Tsay \"hi\"", p}, {}},
  };
  // A new Viewer for each record, so that the counts below cover one opening only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    testkit::writeFile(rootPath("List.mvpf"), "MVPF 1\r\n" + c.record + "\r\n");
    Viewer viewer;
    ZelImgHandle* img = nullptr;
    // Handing on is a result of its own and gives no image. The page number goes in a separate
    // message after a record with page 5; an empty or zero page sends none.
    EXPECT_EQ(ZelILCreateImgHandleEx2(&img, rootPath("List.mvpf").c_str(), 0, "", "", nullptr, "Cap", viewer.handle()),
              ZEL_DOC_HANDED_ON);
    EXPECT_EQ(img, nullptr);
    ASSERT_EQ(viewer.commands.size(), 1u);
    // The record with quotes leaves the command empty: how the quotes are written is left open,
    // and only the arguments they split back into are checked.
    if (!c.command.empty()) {
      EXPECT_EQ(viewer.commands[0], c.command);
    }
    EXPECT_EQ(plat::cmdline::split(viewer.commands[0]), c.args);
    EXPECT_EQ(viewer.jumps, c.jumps);
  }
}

TEST_F(ZelVpf, ListsThatCannotBeHandedOnSayWhy) {
  // A record with two fields where a list entry has four; the next file has the heading of a
  // document in place of a list's.
  testkit::writeFile(rootPath("Broken.mvpf"), "MVPF 1\r\nonly\ttwo\r\n");
  testkit::writeFile(rootPath("NoList.mvpf"), "VPF 1\r\n");
  struct Case {
    const char* name;
    int32_t result;
  };
  for (const Case& c : {Case{"Broken.mvpf", ZEL_DOC_MVPF_NOT_OPENED},
                        Case{"NoList.mvpf", ZEL_DOC_MVPF_NOT_OPENED}, Case{"Missing.mvpf", ZEL_DOC_MVPF_NOT_OPENED}}) {
    SCOPED_TRACE(c.name);
    ZelImgHandle* img = nullptr;
    EXPECT_EQ(ZelILCreateImgHandleEx(&img, rootPath(c.name).c_str(), 0, "", "", nullptr), c.result);
    EXPECT_EQ(img, nullptr);
  }
}

TEST_F(ZelVpf, TheLibraryListsRecordsAndWritesDocuments) {
  // Fields are keyword, title, page and path. The second record is malformed but still counts and
  // can be read as raw text; only asking for one of its fields fails.
  testkit::writeFile(rootPath("L.mvpf"), "MVPF 1\r\nk1\tt1\t2\tsub/a.vpf\r\nbad\r\nk3\tt3\t\t/abs/c.vpf\r\n");
  void* list = nullptr;
  ASSERT_EQ(QmbMvpfOpen(rootPath("L.mvpf").c_str(), &list), 0);
  uint32_t count = 0;
  ASSERT_EQ(QmbMvpfGetRecCount(list, &count), 0);
  EXPECT_EQ(count, 3u);
  char buf[QMB_TEXT_SIZE];
  EXPECT_EQ(QmbMvpfGetKeywordStr(list, 1, buf), 0);
  EXPECT_STREQ(buf, "k1");
  EXPECT_EQ(QmbMvpfGetVpfPath(list, 1, buf), 0);
  // A relative path comes back joined to the list's folder, while the absolute one of record 3
  // comes back unchanged.
  EXPECT_EQ(std::string(buf), rootPath("sub/a.vpf"));
  EXPECT_EQ(QmbMvpfGetTitleStr(list, 2, buf), QMB_NO_SUCH_RECORD);
  EXPECT_EQ(QmbMvpfGetRecStr(list, 2, buf), 0);
  EXPECT_STREQ(buf, "bad");
  EXPECT_EQ(QmbMvpfGetVpfPath(list, 3, buf), 0);
  EXPECT_STREQ(buf, "/abs/c.vpf");
  EXPECT_EQ(QmbMvpfGetJampPage(list, 4, buf), QMB_NO_SUCH_RECORD);
  QmbMvpfClose(list);

  // A new document is written at its close; updating brings page files
  // from an image's folder into the document's own.
  ZelImgHandle* h = nullptr;
  ASSERT_EQ(ZelILCreateImgHandle(&h), 0);
  Image img(h);
  // A page file in the image's temporary folder, named by its full path below, so the update has
  // something to bring in.
  const std::string temp = zel::page::text(img->tempFolder) + "/~QM00000.prn";
  writeDocument(temp, CFILEFRM_TIFF, 0, 1);
  pageFile("kept.tif");
  void* doc = nullptr;
  const std::string path = rootPath("New.vpf");
  ASSERT_EQ(QmbVpfNewOpen(path.c_str(), &doc), 0);
  EXPECT_EQ(QmbVpfSetFleCommandStr(doc, 1, "L,kept.tif"), 0);
  // Number 0 means the page after the last one set, so this becomes page 2. The refused text below
  // must not take up a page.
  EXPECT_EQ(QmbVpfSetFleCommandStr(doc, 0, ("L," + temp).c_str()), 0);
  EXPECT_EQ(QmbVpfSetFleCommandStr(doc, 0, "nonsense"), QMB_BAD_REFERENCE);
  ASSERT_EQ(QmbVpfClose(doc), 0);
  // kept.tif is already beside the document and keeps its name. The temporary file is copied in as
  // New.vpf_2.tif, after the document and the page number, and the command is rewritten to match.
  ASSERT_EQ(QmbAcsUpdateVpfFile(path.c_str()), 0);
  ASSERT_EQ(QmbVpfOpen(path.c_str(), &doc), 0);
  // Reads page 1 by number and then asks with 0 for the next page until there is none.
  std::vector<std::string> texts;
  while (QmbVpfGetFleCommandStr(doc, texts.empty() ? 1 : 0, buf) == 0) texts.emplace_back(buf);
  QmbVpfClose(doc);
  EXPECT_EQ(texts, (std::vector<std::string>{"L,kept.tif", "L,New.vpf_2.tif"}));
  EXPECT_TRUE(std::filesystem::exists(rootPath("New.vpf_2.tif")));
}

TEST_F(ZelVpf, ASaveWritesChangedPagesAndAnnotationsBackThroughANewWorkingCopy) {
  pageFile("p1.tif", 40);
  pageFile("p2.tif", 64);
  pageFile("p3.tif", 80);
  const std::string path = vpf("Letter.vpf", {"L,p1.tif", "L,p2.tif", "L,p3.tif"});
  // Kept outside the block below, whose end closes the image, so the second open can only see what
  // the save wrote.
  std::vector<uint8_t> edited;
  int32_t r = -1;
  {
    Image img = open(path, &r);
    ASSERT_EQ(r, 0);
    zeltest::setBookmarks(img.get(), {zeltest::location("001", 1, "One"), zeltest::location("002", 3, "Three")});
    ASSERT_EQ(zeltest::shape(img.get()).size(), 2u);
    ZelPageImg* third = pageOf(img, 3);
    // Pages are read on demand, so the full image must be loaded before its bits can be
    // overwritten.
    ASSERT_EQ(zel::page::load(third, 1, nullptr), 0);
    auto* head = static_cast<II_PGIMGINFO*>(zel::pgmem::data(third->full));
    std::memset(iiPageBits(head), 0x5A, head->dwImgSize);
    edited = rowBytes(head);
    // The bits were changed directly in memory, so the page has to be marked for the save to write
    // it.
    zel::page::setChanged(third, true);
    // Widths 40, 64, 80 become 64, 80, 40. The save must therefore handle a new order and a
    // changed page at once.
    ASSERT_EQ(ZelILMovePageImg(img.get(), 1, 3, nullptr), 0);
    ASSERT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, nullptr), 0);
    EXPECT_EQ(ZelILIsImgUpdated(img.get()), 0);
    const std::string folder = img->tempFolder;
    // The save leaves one working copy under the usual name, with no temporary one beside it.
    EXPECT_TRUE(std::filesystem::exists(folder + "/Org.pdk"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/OrgTmp.pdk"));
  }
  Image back = open(path, &r);
  ASSERT_EQ(r, 0);
  uint32_t pages = 0;
  ZelILGetPageCount(back.get(), &pages);
  ASSERT_EQ(pages, 3u);
  std::vector<uint32_t> widths;
  for (int32_t n = 1; n <= 3; ++n) {
    II_PGIMGINFO info;
    ASSERT_EQ(zel::page::pageInfo(pageOf(back, n), 1, info, nullptr), 0);
    widths.push_back(info.dwNumHPxl);
  }
  EXPECT_EQ(widths, (std::vector<uint32_t>{64, 80, 40}));
  // The edited page was the third and is now the second. Its full image is in memory because the
  // loop above asked for kind 1.
  const auto* head = zel::pgmem::pageHead(pageOf(back, 2)->full);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(rowBytes(head), edited);
  // Bookmarks follow their pages: "One" goes with the moved page from 1 to 3, and "Three" from 3
  // to 2.
  EXPECT_EQ(zeltest::shape(back.get()), (std::vector<std::string>{"1 One@3", "1 Three@2"}));
}

}  // namespace
