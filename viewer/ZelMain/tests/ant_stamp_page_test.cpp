// The stamp page with real files: a stamp list loaded from a folder of
// pictures, stamps chosen from the list and from files through the
// scripted file dialog, added and removed, the full-size picture handed
// back at OK, unreadable files refused, and the two mapped files that hold
// the chosen picture: owner-only, and gone with the page.
#include <gtest/gtest.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <testkit/pages.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/ini_info.h>
#include <zelmain/ant_property.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ant_property_dlg.h"
#include "ant_stamp_page.h"
#include "attr_statics.h"
#include "dialog_test_support.h"
#include "image_list_wnd.h"
#include "zel_dialog.h"
#include "zelmain_test_support.h"

namespace ant_stamp_page_test {

namespace id = plat::ui::id;
namespace script = plat::ui::script;
using plat::ui::IDOK;
using S = zelmain::CZelAntStampPage;

// A BMP file of a page.
void writeBmp(const std::string& path, const testkit::Page& page) {
  const std::vector<uint8_t> dib = testkit::packedDib(page, 200, 200);
  const uint32_t table = page.bitsPerPixel <= 8 ? 4u << page.bitsPerPixel : 0;
  const uint32_t size = 14 + uint32_t(dib.size()), offset = 14 + 40 + table;
  std::ofstream f(path, std::ios::binary);
  const uint8_t head[14] = {'B', 'M', uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24), 0, 0,
                            0, 0, uint8_t(offset), uint8_t(offset >> 8), 0, 0};
  f.write(reinterpret_cast<const char*>(head), 14);
  f.write(reinterpret_cast<const char*>(dib.data()), std::streamsize(dib.size()));
}

class StampPage : public zelmaintest::ViewerLibrary {
 protected:
  void SetUp() override {
    ViewerLibrary::SetUp();
    texts = std::make_unique<zelmaintest::DialogCfg>(zelmaintest::shippedCfg(4));
    script::setFailureHandler([this](const std::string& what) { failures.push_back(what); });
    const std::string folder = rootPath("stamps/");
    std::filesystem::create_directories(folder);
    writeBmp(folder + "a.bmp", testkit::colourPage(60, 40, 1));
    writeBmp(folder + "b.bmp", testkit::colourPage(30, 30, 2));
    writeBmp(folder + "c.bmp", testkit::colourPage(50, 20, 3));
    ASSERT_EQ(ZelILLoadStampHandle(&stamps, folder.c_str(), nullptr), 0);
    picture = rootPath("picture.bmp");
    writeBmp(picture, testkit::colourPage(400, 300, 4));
    broken = rootPath("broken.bmp");
    std::ofstream(broken) << "BM not a picture at all";
  }
  void TearDown() override {
    script::setFailureHandler({});
    EXPECT_TRUE(failures.empty()) << failures.front();
    if (stamps) ZelILDeleteImgHandle(stamps);
    texts.reset();
    ViewerLibrary::TearDown();
  }
  // A new stamp item's record over the stamp list.
  ZelAntPropertyInfo record() const {
    ZelAntPropertyInfo r{};
    r.kind = r.stampKind = r.drawKind = r.textKind = r.linkKind = ZEL_ANT_STAMP;
    r.newItem = 1;
    r.hasStamp = 1;
    r.stampList = stamps;
    r.lineStyle = 1;
    r.lineWeight = 1;
    return r;
  }
  // A control of the dialog or its pages by number.
  template <class W>
  static W* control(script::DialogDriver& d, int id) {
    return dynamic_cast<W*>(d.dialog()->findChild<QWidget*>(QString::number(id)));
  }
  // A click on a stamp of the list.
  static void clickStamp(script::DialogDriver& d, int page) {
    auto* list = control<zelmain::CZelStampListStatic>(d, S::IdList)->List();
    const RECT c = list->CellRect(page);
    zelmaintest::click(list, QPoint((c.left + c.right) / 2, (c.top + c.bottom) / 2));
  }
  static zelmain::CZelPreviewStatic* preview(script::DialogDriver& d) {
    return control<zelmain::CZelPreviewStatic>(d, S::IdPreview);
  }
  static int32_t current(script::DialogDriver& d) {
    return control<zelmain::CZelStampListStatic>(d, S::IdList)->GetCurrentPage();
  }
  zelmaintest::QtAppFirst app;
  std::unique_ptr<zelmaintest::DialogCfg> texts;
  std::vector<std::string> failures;
  ZelImgHandle* stamps = nullptr;
  std::string picture, broken;
};

TEST_F(StampPage, ListAndFileChoicesGiveTheFullSizePictureAtOk) {
  ZelAntPropertyInfo in = record();
  std::string headerPath, bitsPath;
  {
    zelmain::CZelAntPropertyDlg d;
    d.ExchangeAntInfo(in, 1);
    script::Script s;
    s.dialog("Annotation Properties : Stamp",
             [&](script::DialogDriver& dd) {
               EXPECT_EQ(preview(dd)->Header(), nullptr);
               EXPECT_FALSE(dd.enabled(S::IdRemove));
               clickStamp(dd, 2);
               // The preview shows the stamp's thumbnail.
               ASSERT_NE(preview(dd)->Header(), nullptr);
               EXPECT_NE(preview(dd)->Header()->biWidth, 30);
               EXPECT_TRUE(dd.enabled(S::IdRemove));
               // A file: no stamp of the list is current and Remove is off.
               dd.click(S::IdFromFile);
               EXPECT_TRUE(d.StampPage().FromFile());
               EXPECT_EQ(current(dd), 0);
               EXPECT_FALSE(dd.enabled(S::IdRemove));
               // A list stamp again clears the file state.
               clickStamp(dd, 1);
               EXPECT_FALSE(d.StampPage().FromFile());
               EXPECT_TRUE(dd.enabled(S::IdRemove));
               // An unreadable file is refused and changes nothing.
               const BITMAPINFOHEADER* before = preview(dd)->Header();
               dd.click(S::IdFromFile);
               EXPECT_EQ(preview(dd)->Header(), before);
               EXPECT_FALSE(d.StampPage().FromFile());
               dd.click(S::IdFromFile);  // cancelled: nothing
               dd.click(S::IdFromFile);
               dd.click(IDOK);
             })
        .openFile(picture)
        .openFile(broken)
        .messageBox(id::Ok, "not a picture")
        .openFile(std::nullopt)
        .openFile(picture);
    ASSERT_EQ(d.DoModal(), 1);
    ZelAntPropertyInfo out{};
    d.ExchangeAntInfo(out, 0);
    ASSERT_NE(out.stampHeader, nullptr);
    ASSERT_NE(out.stampBits, nullptr);
    // The file's own picture, not its thumbnail.
    EXPECT_EQ(out.stampHeader->biWidth, 400);
    EXPECT_EQ(std::abs(out.stampHeader->biHeight), 300);
    EXPECT_EQ(out.stampHeader->biBitCount, 24);
    headerPath = d.StampPage().Copy().HeaderPath();
    bitsPath = d.StampPage().Copy().BitsPath();
    for (const std::string& p : {headerPath, bitsPath}) {
      struct stat st {};
      ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << p;
    }
    // A record's stamp, untouched, comes back as a copy of itself.
    zelmain::CZelAntPropertyDlg again;
    again.ExchangeAntInfo(out, 1);
    s.dialog("Annotation Properties : Stamp", [&](script::DialogDriver& dd) { dd.click(IDOK); });
    ASSERT_EQ(again.DoModal(), 1);
    ZelAntPropertyInfo copy{};
    again.ExchangeAntInfo(copy, 0);
    ASSERT_NE(copy.stampHeader, nullptr);
    EXPECT_NE(copy.stampHeader, out.stampHeader);
    EXPECT_EQ(copy.stampHeader->biWidth, 400);
    EXPECT_EQ(std::memcmp(copy.stampBits, out.stampBits, 400 * 3 * 300), 0);
  }
  // The files went with the dialog object.
  EXPECT_FALSE(std::filesystem::exists(headerPath));
  EXPECT_FALSE(std::filesystem::exists(bitsPath));
}

TEST_F(StampPage, RemovingAndAddingStamps) {
  struct Case {
    int select;        // the stamp removed
    int current;       // what is current after
    int32_t okWidth;   // the stamp OK gives (0: none, so OK is refused)
  };
  // a 60 wide, b 30, c 50, in the folder's order.
  for (const Case& c : {Case{2, 2, 50}, Case{3, 2, 30}}) {
    SCOPED_TRACE(c.select);
    ZelImgHandle* list = nullptr;
    ASSERT_EQ(ZelILLoadStampHandle(&list, rootPath("stamps/").c_str(), nullptr), 0);
    ZelAntPropertyInfo in = record();
    in.stampList = list;
    zelmain::CZelAntPropertyDlg d;
    d.ExchangeAntInfo(in, 1);
    script::Script s;
    s.dialog("Annotation Properties : Stamp",
             [&](script::DialogDriver& dd) {
               clickStamp(dd, c.select);
               dd.click(S::IdRemove);  // No: nothing
               EXPECT_EQ(current(dd), c.select);
               dd.click(S::IdRemove);
               EXPECT_EQ(current(dd), c.current);
               dd.click(IDOK);
             })
        .messageBox(id::No, "remove the selected stamp")
        .messageBox(id::Yes, "remove the selected stamp");
    ASSERT_EQ(d.DoModal(), 1);
    uint32_t count = 0;
    ZelILGetPageCount(list, &count);
    EXPECT_EQ(count, 2u);
    ZelAntPropertyInfo out{};
    d.ExchangeAntInfo(out, 0);
    ASSERT_NE(out.stampHeader, nullptr);
    EXPECT_EQ(out.stampHeader->biWidth, c.okWidth);
    ZelILDeleteImgHandle(list);
  }

  // The only stamp removed: nothing is chosen any more; an added picture
  // becomes the last stamp and the choice.
  ZelImgHandle* one = nullptr;
  std::filesystem::create_directories(rootPath("one/"));
  writeBmp(rootPath("one/x.bmp"), testkit::colourPage(20, 10, 5));
  ASSERT_EQ(ZelILLoadStampHandle(&one, rootPath("one/").c_str(), nullptr), 0);
  ZelAntPropertyInfo in = record();
  in.stampList = one;
  zelmain::CZelAntPropertyDlg d;
  d.ExchangeAntInfo(in, 1);
  script::Script s;
  s.dialog("Annotation Properties : Stamp",
           [&](script::DialogDriver& dd) {
             clickStamp(dd, 1);
             dd.click(S::IdRemove);
             EXPECT_EQ(current(dd), 0);
             EXPECT_EQ(preview(dd)->Header(), nullptr);
             dd.click(IDOK);  // refused: no stamp
             EXPECT_TRUE(dd.isOpen());
             dd.click(S::IdAdd);
             EXPECT_EQ(current(dd), 1);
             EXPECT_NE(preview(dd)->Header(), nullptr);
             EXPECT_TRUE(dd.enabled(S::IdRemove));
             dd.click(IDOK);
           })
      .messageBox(id::Yes, "remove the selected stamp")
      .messageBox(id::Ok, "Please choose a stamp")
      .openFile(picture);
  ASSERT_EQ(d.DoModal(), 1);
  ZelAntPropertyInfo out{};
  d.ExchangeAntInfo(out, 0);
  ASSERT_NE(out.stampHeader, nullptr);
  EXPECT_EQ(out.stampHeader->biWidth, 400);
  ZelILDeleteImgHandle(one);
}

TEST(DibCopy, SizesAreCheckedBeforeAnythingIsMade) {
  BITMAPINFOHEADER h{40, 10, 10, 1, 24, 0, 0, 0, 0, 0, 0};
  uint32_t header = 0, table = 0, bits = 0;
  EXPECT_TRUE(zelmain::DibSizes(h, header, table, bits));
  EXPECT_EQ(bits, 32u * 10);
  const auto refused = [&](BITMAPINFOHEADER b) { return !zelmain::DibSizes(b, header, table, bits); };
  BITMAPINFOHEADER b = h;
  b.biWidth = 0;
  EXPECT_TRUE(refused(b));
  b = h, b.biBitCount = 7;
  EXPECT_TRUE(refused(b));
  b = h, b.biCompression = 1;
  EXPECT_TRUE(refused(b));
  b = h, b.biWidth = 1 << 30, b.biHeight = 1 << 20;
  EXPECT_TRUE(refused(b));
  b = h, b.biSize = 4000;
  EXPECT_TRUE(refused(b));
  zelmain::DibCopy copy;
  EXPECT_FALSE(copy.Make(&b, "bits"));
  EXPECT_TRUE(copy.Empty());
}

}  // namespace ant_stamp_page_test
