// The PDF writer against qpdf and poppler: a document of fax, grey and
// colour pages passes qpdf --check, pdfinfo shows its pages, sizes and info
// entries, pdfimages lists each image's encoding and pdftoppm at the page's
// resolution renders the source's pixels.
#include <gtest/gtest.h>
#include <libtiff_fax.h>
#include <plat/file.h>
#include <plat/imagekit.h>
#include <plat/pdf.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <dirent.h>

#include <cstring>

namespace {

namespace pdf = plat::pdf;

// One page of `img` at xDpi x yDpi, as the image file library places it.
void placePage(pdf::Document& d, int img, uint32_t w, uint32_t h, float xDpi, float yDpi) {
  ASSERT_EQ(d.beginPage(w / xDpi * 72.0f, h / yDpi * 72.0f), pdf::Status::Ok);
  ASSERT_EQ(d.scale(72.0f / xDpi, 72.0f / yDpi), pdf::Status::Ok);
  ASSERT_EQ(d.placeImage(img, 0, 0, 1.0f), pdf::Status::Ok);
  ASSERT_EQ(d.closeImage(img), pdf::Status::Ok);
  ASSERT_EQ(d.endPage(), pdf::Status::Ok);
}

// Renders page n at the given resolution in grey levels.  A hair below the
// resolution: poppler sizes an image's device box as floor(edge) + 1, so
// at the exact resolution a page-sized image would be stretched by a pixel
// and interpolated.
bool render(const std::string& file, int page, int xDpi, int yDpi, testkit::Page& out,
            const std::string& folder) {
  std::string base = folder + "/render";
  auto r = testkit::runTool({"pdftoppm", "-f", std::to_string(page), "-l", std::to_string(page), "-rx",
                             std::to_string(xDpi - 0.0001), "-ry", std::to_string(yDpi - 0.0001), "-aa", "no",
                             "-aaVector", "no",
                             "-singlefile", "-gray", file, base});
  return r.ok() && testkit::readPnm(base + ".pgm", out);
}

size_t filesIn(const std::string& folder) {
  size_t n = 0;
  DIR* d = opendir(folder.c_str());
  while (dirent* e = d ? readdir(d) : nullptr)
    if (e->d_name[0] != '.' || (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))) ++n;
  if (d) closedir(d);
  return n;
}

TEST(PdfDocument, PagesOfEveryImageKindPassTheTools) {
  testkit::TempFolder dir;
  std::string path = dir.at("doc.pdf");
  pdf::Document d;
  ASSERT_EQ(d.open(path), pdf::Status::Ok);
  ASSERT_EQ(d.setInfo("Title", "Bericht \xE2\x80\x93 \xC3\x84rger"), pdf::Status::Ok);
  ASSERT_EQ(d.setInfo("Creator", "Capture (test)"), pdf::Status::Ok);
  ASSERT_EQ(d.setInfo("Author", "A. Writer"), pdf::Status::Ok);

  // Page 1: an MMR fax page of 1728 x 1100 at 200 x 100 dpi.
  testkit::Page fax = testkit::textPage({1728, 1100}, 5);
  reference::Strip mmr = reference::libtiffEncode(fax, {reference::FaxCoding::kMMR});
  ASSERT_FALSE(mmr.empty());
  pdf::Image ccitt{pdf::ImageType::Ccitt, mmr, 1728, 1100, 1, 1, -1, false};
  d.setCompress(0);
  int i1 = d.openImage(ccitt);
  ASSERT_GE(i1, 0);
  placePage(d, i1, 1728, 1100, 200, 100);

  // Page 2: the same page raw, 0 black, deflated.
  std::vector<uint8_t> raw(fax.bits.size());
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(~fax.bits[i]);
  d.setCompress(6);
  int i2 = d.openImage({pdf::ImageType::Raw, raw, 1728, 1100, 1, 1});
  ASSERT_GE(i2, 0);
  placePage(d, i2, 1728, 1100, 200, 100);

  // Page 3: a grey page raw, uncompressed.
  testkit::Page grey = testkit::greyPage(300, 200, 2);
  d.setCompress(0);
  int i3 = d.openImage({pdf::ImageType::Raw, grey.bits, 300, 200, 1, 8});
  ASSERT_GE(i3, 0);
  placePage(d, i3, 300, 200, 150, 150);

  // Page 4: a colour JPEG page, passed through.
  plat::imagekit::Bitmap colour;
  ASSERT_TRUE(colour.create(320, 240, 24, 100, 100));
  testkit::Page c = testkit::colourPage(320, 240, 4, testkit::ColourOrder::BGR);
  for (uint32_t k = 0; k < 240; ++k) std::memcpy(colour.line(k), c.row(int(k)), 3 * 320);
  std::vector<uint8_t> jpeg;
  ASSERT_EQ(plat::imagekit::encode(colour, {plat::imagekit::Coding::Jpeg422, 10, 0}, jpeg),
            plat::imagekit::Status::Ok);
  int i4 = d.openImage({pdf::ImageType::Jpeg, jpeg, 320, 240, 3, 8});
  ASSERT_GE(i4, 0);
  placePage(d, i4, 320, 240, 100, 100);
  // While the document is being written the target does not exist.
  plat::file::File probe;
  EXPECT_EQ(probe.openRead(path), plat::file::Status::NotFound);
  ASSERT_EQ(d.close(), pdf::Status::Ok);
  EXPECT_EQ(filesIn(dir.path()), 1u);


  auto check = testkit::runTool({"qpdf", "--check", path});
  EXPECT_TRUE(check.ok()) << check.out << check.err;
  auto info = testkit::runTool({"pdfinfo", "-f", "1", "-l", "4", path});
  ASSERT_TRUE(info.ok()) << info.err;
  EXPECT_NE(info.out.find("Pages:           4"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Page    1 size:  622.08 x 792 pts"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Page    3 size:  144 x 96 pts"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Title:           Bericht \xE2\x80\x93 \xC3\x84rger"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Creator:         Capture (test)"), std::string::npos);
  EXPECT_NE(info.out.find("Author:          A. Writer"), std::string::npos);
  auto images = testkit::runTool({"pdfimages", "-list", path});
  ASSERT_TRUE(images.ok());
  std::vector<std::string> enc;
  size_t at = images.out.find("\n", images.out.find("----"));
  while (at != std::string::npos && at + 1 < images.out.size()) {
    size_t end = images.out.find('\n', at + 1);
    std::string line = images.out.substr(at + 1, end - at - 1);
    char e[32] = {};
    int page, num, w, h, comp, bpc;
    char type[32], colourName[32];
    if (std::sscanf(line.c_str(), "%d %d %31s %d %d %31s %d %d %31s", &page, &num, type, &w, &h, colourName, &comp,
                    &bpc, e) == 9)
      enc.push_back(e);
    at = end;
  }
  EXPECT_EQ(enc, (std::vector<std::string>{"ccitt", "image", "image", "jpeg"})) << images.out;

  // Pages 1 and 2 render the fax page's pixels at its own resolution.
  for (int page : {1, 2}) {
    testkit::Page shown;
    ASSERT_TRUE(render(path, page, 200, 100, shown, dir.path()));
    ASSERT_EQ(shown.width, 1728);
    ASSERT_EQ(shown.height, 1100);
    size_t wrong = 0;
    for (int y = 0; y < 1100; ++y)
      for (int x = 0; x < 1728; ++x) wrong += (shown.row(y)[x] < 128) != fax.black(x, y);
    EXPECT_EQ(wrong, 0u) << "page " << page;
  }
  testkit::Page shownGrey;
  ASSERT_TRUE(render(path, 3, 150, 150, shownGrey, dir.path()));
  ASSERT_EQ(shownGrey.width, 300);
  ASSERT_EQ(shownGrey.height, 200);
  int worst = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) worst = std::max(worst, std::abs(shownGrey.row(y)[x] - grey.row(y)[x]));
  EXPECT_EQ(worst, 0);
}

TEST(PdfDocument, DiscardLeavesTheOldFileAndNoTemporary) {
  testkit::TempFolder dir;
  std::string path = dir.at("keep.pdf");
  std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_EQ(plat::file::replaceContent(path, old), plat::file::Status::Ok);
  {
    pdf::Document d;
    ASSERT_EQ(d.open(path), pdf::Status::Ok);
    std::vector<uint8_t> px(16, 0x55);
    int img = d.openImage({pdf::ImageType::Raw, px, 8, 16, 1, 1});
    ASSERT_GE(img, 0);
    ASSERT_EQ(d.beginPage(10, 10), pdf::Status::Ok);
    ASSERT_EQ(d.placeImage(img, 0, 0, 1), pdf::Status::Ok);
    // Being built, it has no name in the folder: a process stopped now
    // leaves nothing there.
    EXPECT_EQ(filesIn(dir.path()), 1u);
    // The document ends with the object, unfinished.
  }
  std::vector<uint8_t> now;
  ASSERT_EQ(plat::file::readWhole(path, now), plat::file::Status::Ok);
  EXPECT_EQ(now, old);
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(PdfDocument, RefusesCallsItCannotTake) {
  testkit::TempFolder dir;
  pdf::Document d;
  EXPECT_EQ(pdf::majorVersion(), 3);
  EXPECT_EQ(d.beginPage(10, 10), pdf::Status::NotOpen);
  EXPECT_EQ(d.open(dir.at("no/such/folder/x.pdf")), pdf::Status::WriteFailed);
  ASSERT_EQ(d.open(dir.at("x.pdf")), pdf::Status::Ok);
  std::vector<uint8_t> px(4, 0);
  EXPECT_EQ(d.openImage({pdf::ImageType::Raw, px, 8, 16, 1, 1}), -1);  // too few bytes
  EXPECT_EQ(d.openImage({pdf::ImageType::Raw, px, 1, 1, 2, 8}), -1);   // two components
  EXPECT_EQ(d.openImage({pdf::ImageType::Jpeg, px, 1, 1, 4, 8}), -1);
  EXPECT_EQ(d.placeImage(0, 0, 0, 1), pdf::Status::OutOfOrder);
  EXPECT_EQ(d.beginPage(0, 10), pdf::Status::InvalidArgument);
  ASSERT_EQ(d.beginPage(10, 10), pdf::Status::Ok);
  EXPECT_EQ(d.beginPage(10, 10), pdf::Status::OutOfOrder);
  EXPECT_EQ(d.placeImage(7, 0, 0, 1), pdf::Status::InvalidArgument);
  ASSERT_EQ(d.endPage(), pdf::Status::Ok);
  ASSERT_EQ(d.close(), pdf::Status::Ok);
  auto check = testkit::runTool({"qpdf", "--check", dir.at("x.pdf")});
  EXPECT_TRUE(check.ok()) << check.out;
}

}  // namespace
