/*
 * Checks the decoding and painting of bitmaps and icons against ImageMagick's reading of the same
 * files. Bitmaps come from ImageMagick and icons partly from byte builders here, which give known
 * colours and offsets. Pictures are compared as plain RGB bytes in row order, and damaged inputs
 * are made by patching single header fields of a good file.
 */
#include <toollib/pictures.h>

#include <plat/bytes.h>

#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <fstream>
#include <sstream>

namespace {

using toollib::CIcon;
using toollib::CreateDIBPalette;
using toollib::CStaticBitmap;
using toollib::Dib;
using toollib::DIBHeight;
using toollib::DIBToImage;
using toollib::DIBWidth;
using toollib::PictureStyle;
using toollib::ReadDIBBytes;
using toollib::ReadDIBFile;
using toollib::ReadIconBytes;
using Bytes = std::vector<uint8_t>;
namespace pb = plat::bytes;

// A file that cannot be opened gives an empty vector, not an error.
Bytes Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// anyone reads it.
void Spill(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The pixels of an image file as ImageMagick decodes them, RGB bytes.
Bytes MagickRgb(const std::string& path) {
  // The raw pixels arrive on standard output. A failed run gives no bytes, which cannot equal a
  // picture that has pixels.
  const testkit::ToolRun run = testkit::runTool({"convert", path, "-depth", "8", "rgb:-"});
  return run.exitCode == 0 ? Bytes(run.out.begin(), run.out.end()) : Bytes{};
}

// Top row first and left to right with alpha dropped, the same order as ImageMagick's raw RGB
// output.
Bytes Rgb(const QImage& image) {
  Bytes out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      out.insert(out.end(), {static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qBlue(p))});
    }
  return out;
}

class ToolPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    // A skip in SetUp keeps the test body from running, so a machine without the tool reports
    // skipped tests and not failures.
    if (testkit::runTool({"convert", "-version"}).exitCode != 0) GTEST_SKIP() << "ImageMagick is not installed";
  }
  // The width of 13 makes rows need padding: 24-bit rows hold 39 bytes and are stored as 40. BMP3
  // asks for the plain 40-byte info header, on which the fixed offsets patched by the tests below
  // rely.
  std::string Make(const std::string& name, const std::string& kind, const std::string& compress = "None") {
    const std::string path = root.path() + "/" + name;
    const testkit::ToolRun run = testkit::runTool({"convert", "-size", "13x5", "plasma:fractal", "-seed", "3",
                                                   "-type", kind, "-compress", compress, "BMP3:" + path});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return path;
  }
  testkit::TempRoot root;
};

TEST_F(ToolPictures, BitmapsDecodeAsImageMagickDoesAndPaintPixelForPixel) {
  for (const char* kind : {"Palette", "TrueColor", "Bilevel"}) {
    const std::string path = Make(std::string(kind) + ".bmp", kind);
    Dib dib;
    ASSERT_TRUE(ReadDIBFile(path, dib)) << kind;
    EXPECT_EQ(DIBWidth(dib), 13);
    EXPECT_EQ(DIBHeight(dib), 5);
    // A 24-bit bitmap has no colour table, so only the other two kinds yield a palette.
    EXPECT_EQ(CreateDIBPalette(dib).has_value(), std::string(kind) != "TrueColor") << kind;
    EXPECT_EQ(Rgb(DIBToImage(dib)), MagickRgb(path)) << kind;

    CStaticBitmap control;
    ASSERT_EQ(control.LoadBitmapFile(path), 1);
    control.PlaceOn(nullptr, 0);
    // The control gets exactly the picture's size, so any scaling or offset would show as a
    // difference.
    control.resize(13, 5);
    QImage painted(13, 5, QImage::Format_ARGB32);
    painted.fill(Qt::white);
    control.render(&painted);
    EXPECT_EQ(Rgb(painted), MagickRgb(path)) << kind << ": painted unstretched";
  }
}

TEST_F(ToolPictures, TheMonitorStylePaintsAtOwnSizeCentredInsideTheEdge) {
  const std::string path = Make("mon.bmp", "TrueColor");
  CStaticBitmap control(nullptr, PictureStyle::Monitor);
  ASSERT_EQ(control.LoadBitmapFile(path), 1);
  // This makes 27 x 15, which puts the picture's top left corner at (7, 5).
  control.resize(13 + 4 + 10, 5 + 4 + 6);  // the edge on each side, then 5 and 3 spare on each side
  QImage painted(control.size(), QImage::Format_ARGB32);
  painted.fill(Qt::white);
  control.render(&painted);
  EXPECT_EQ(Rgb(painted.copy(2 + 5, 2 + 3, 13, 5)), MagickRgb(path));
  // The picture covers x 7 to 19 and y 5 to 9. The two points tested next, (6, 4) and (20, 10),
  // lie diagonally just outside it and must match the corner pixel.
  const QRgb background = painted.pixel(0, 0);
  EXPECT_EQ(painted.pixel(6, 4), background);
  EXPECT_EQ(painted.pixel(7 + 13, 5 + 5), background);
}

TEST_F(ToolPictures, RunLengthBitmapsDecodeAsImageMagickDoes) {
  const std::string path = Make("rle.bmp", "Palette", "RLE");
  const Bytes file = Slurp(path);
  // Byte 30 is the compression field, 14 bytes of file header plus 16. Without this check an
  // uncompressed file would pass and prove nothing about run lengths.
  ASSERT_EQ(pb::le32(file.data() + 30), 1u) << "ImageMagick wrote no RLE8 file";
  Dib dib;
  ASSERT_TRUE(ReadDIBFile(path, dib));
  EXPECT_TRUE(CreateDIBPalette(dib).has_value());
  EXPECT_EQ(Rgb(DIBToImage(dib)), MagickRgb(path));
  // Runs that stop before the end-of-bitmap code are refused.
  Dib cut;
  EXPECT_FALSE(ReadDIBBytes(Bytes(file.begin(), file.end() - 4), cut));
}

TEST_F(ToolPictures, ATopDownBitmapIsShownUpright) {
  const std::string path = Make("up.bmp", "TrueColor");
  Bytes file = Slurp(path);
  const uint32_t offBits = pb::le32(file.data() + 10);
  // Rows are padded to four bytes: (39 + 3) / 4 * 4 is 40.
  const size_t stride = (13 * 3 + 3) / 4 * 4;
  Bytes flipped(file.begin(), file.begin() + offBits);
  // Copies the stored rows in reverse order, last one first, behind the unchanged headers.
  for (int y = 4; y >= 0; --y)
    flipped.insert(flipped.end(), file.begin() + offBits + y * stride, file.begin() + offBits + (y + 1) * stride);
  // The height field is at 14 + 8, and a negative height marks rows stored from the top down.
  // Reversed rows and reversed sign cancel out, so the result must look like the original file.
  pb::putLe32(flipped.data() + 22, static_cast<uint32_t>(-5));
  Spill(root.path() + "/down.bmp", flipped);
  CStaticBitmap control;
  ASSERT_EQ(control.LoadBitmapFile(root.path() + "/down.bmp"), 1);
  EXPECT_EQ(control.PictureSize(), QSize(13, 5));
  Dib dib;
  ASSERT_TRUE(ReadDIBFile(root.path() + "/down.bmp", dib));
  // DIBHeight keeps the stored sign, unlike PictureSize above, so code that needs a row count must
  // take the absolute value.
  EXPECT_EQ(DIBHeight(dib), -5);
  EXPECT_EQ(Rgb(DIBToImage(dib)), MagickRgb(path));
}

TEST_F(ToolPictures, BrokenBitmapsAreRefused) {
  const Bytes good = Slurp(Make("p.bmp", "Palette"));
  std::vector<std::pair<const char*, Bytes>> cases;
  cases.push_back({"cut short", Bytes(good.begin(), good.end() - 10)});
  // Each case starts again from the good file, so just one field is wrong at a time.
  Bytes b = good;
  pb::putLe32(b.data() + 10, 0xFFFFFF00);
  cases.push_back({"pixels past the end", b});
  b = good;
  // Byte 46 is the count of colours used, and a palette bitmap can have at most 256.
  pb::putLe32(b.data() + 46, 1000);
  cases.push_back({"a colour table too large", b});
  b = good;
  pb::putLe16(b.data() + 28, 7);
  cases.push_back({"7 bits per pixel", b});
  b = good;
  // With this width the size of a row in bits no longer fits in 32 bits at any depth above one.
  pb::putLe32(b.data() + 18, 0x7FFFFFFF);
  cases.push_back({"a huge width", b});
  for (const auto& [what, bytes] : cases) {
    Dib dib;
    EXPECT_FALSE(ReadDIBBytes(bytes, dib)) << what;
  }
}

// An icon image: a 32 x 32 BITMAPINFOHEADER of `bits` per pixel, every
// pixel the colour-table entry 1 (of colour `rgb`), the AND mask clear.
Bytes IconImage(uint16_t bits, uint32_t rgb) {
  Bytes out(40);
  pb::putLe32(out.data(), 40);
  pb::putLe32(out.data() + 4, 32);
  // The height in an icon's header counts the colour rows and the mask rows together, so 32 is
  // stored as 64.
  pb::putLe32(out.data() + 8, 64);
  pb::putLe16(out.data() + 12, 1);
  pb::putLe16(out.data() + 14, bits);
  for (size_t i = 0; i < (size_t{1} << bits); ++i) pb::appendLe32(out, i == 1 ? rgb : 0);
  // 16 bytes at 4 bits and 32 at 8 bits, both multiples of four, so no padding is needed.
  const size_t row = 32 * bits / 8;
  // At 4 bits one byte holds two pixels, so 0x11 is entry 1 twice.
  for (int y = 0; y < 32; ++y)
    for (size_t i = 0; i < row; ++i) out.push_back(bits == 4 ? 0x11 : 0x01);
  out.insert(out.end(), 32 * 4, 0);
  return out;
}

// Writes a 6-byte header, 16 bytes for each directory entry, then the images in order. With one
// image the data starts at 22, with three at 54. Every entry says 32 x 32, so a caller with
// another size must patch it, and `bits` needs an element for each image.
Bytes IconFile(const std::vector<Bytes>& images, const std::vector<uint16_t>& bits) {
  Bytes out;
  pb::appendLe16(out, 0), pb::appendLe16(out, 1), pb::appendLe16(out, static_cast<uint16_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out.insert(out.end(), {32, 32, 0, 0});
    pb::appendLe16(out, 1), pb::appendLe16(out, bits[i]);
    pb::appendLe32(out, static_cast<uint32_t>(images[i].size())), pb::appendLe32(out, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

TEST_F(ToolPictures, IconsArePickedBySizeAndDepthTheLaterOfTwoWinning) {
  const std::string path = root.path() + "/app.ico";
  Spill(path, IconFile({IconImage(4, 0xFF0000), IconImage(8, 0x00FF00), IconImage(8, 0x0000FF)}, {4, 8, 8}));
  CIcon icon;
  icon.SetFileName(path);
  EXPECT_EQ(icon.GetIcon(32, 32, 8).pixel(3, 3), qRgb(0, 0, 255));
  EXPECT_EQ(icon.GetIcon(32, 32, 4).pixel(3, 3), qRgb(255, 0, 0));
  // Size and depth must match exactly; the nearest image is not offered instead.
  EXPECT_TRUE(icon.GetIcon(32, 32, 24).isNull());
  EXPECT_TRUE(icon.GetIcon(16, 16, 4).isNull());
  // The earlier 8-bit image, passed over by GetIcon, can still be reached by its index.
  EXPECT_EQ(icon.GetImageIcon(1).pixel(0, 31), qRgb(0, 255, 0));
  EXPECT_TRUE(icon.GetImageIcon(3).isNull());
  // The same name read again after SetFileName.
  Spill(path, IconFile({IconImage(8, 0xFFFFFF)}, {8}));
  EXPECT_EQ(icon.GetIcon(32, 32, 8).pixel(3, 3), qRgb(0, 0, 255)) << "read once";
  // Setting the name drops the images already read, even when the name is the same.
  icon.SetFileName(path);
  EXPECT_EQ(icon.GetIcon(32, 32, 8).pixel(3, 3), qRgb(255, 255, 255));
}

TEST_F(ToolPictures, IconsFromImageMagickDecodeAsItDoes) {
  const std::string path = root.path() + "/magick.ico";
  ASSERT_EQ(testkit::runTool({"convert", "-size", "16x16", "plasma:fractal", "-seed", "5", "-alpha", "off",
                              "-define", "icon:auto-resize=16", path}).exitCode, 0);
  CIcon icon;
  icon.SetFileName(path);
  ASSERT_EQ(icon.ReadIconFromICOFile(path), 1);
  ASSERT_EQ(icon.Images().size(), 1u);
  const QImage image = icon.GetImageIcon(0);
  ASSERT_FALSE(image.isNull()) << "depth " << icon.Images()[0].depth;
  EXPECT_EQ(Rgb(image), MagickRgb(path));
}

TEST_F(ToolPictures, PngIconImagesDecodeAsImageMagickDoes) {
  const std::string png = root.path() + "/big.png";
  ASSERT_EQ(testkit::runTool({"convert", "-size", "48x40", "plasma:fractal", "-seed", "7", "-alpha", "off", "-depth", "8", "PNG24:" + png}).exitCode,
            0);
  const Bytes pngBytes = Slurp(png);
  const std::string path = root.path() + "/png.ico";
  Bytes file = IconFile({IconImage(4, 0xFF0000), pngBytes}, {4, 32});
  // The second entry starts at 6 + 16, and its first two bytes are the width and height.
  file[6 + 16] = 48, file[6 + 16 + 1] = 40;
  Spill(path, file);
  CIcon icon;
  icon.SetFileName(path);
  ASSERT_EQ(icon.ReadIconFromICOFile(path), 1);
  ASSERT_EQ(icon.Images().size(), 2u);
  EXPECT_EQ(icon.Images()[1].width, 48);
  EXPECT_EQ(icon.Images()[1].height, 40);
  // The image is chosen by the directory's depth of 32, although the PNG itself was written as
  // 24-bit.
  EXPECT_EQ(Rgb(icon.GetIcon(48, 40, 32)), MagickRgb(png));
  EXPECT_EQ(icon.GetIcon(32, 32, 4).pixel(3, 3), qRgb(255, 0, 0));
}

TEST_F(ToolPictures, BrokenIconFilesAreRefusedWithTheirReason) {
  const Bytes good = IconFile({IconImage(4, 0xFF0000)}, {4});
  // In a file with one entry the type is at byte 2, the count at 4, the image's size at 14 and its
  // offset at 18. A size of 8 stays inside the file but is too short for the 40-byte header, so
  // that case fails only at conversion.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
    const char* why;
  } cases[] = {
      {"type 2", [](Bytes& b) { pb::putLe16(b.data() + 2, 2); }, "Error Reading File Header"},
      {"more images than entries", [](Bytes& b) { pb::putLe16(b.data() + 4, 0xFFFF); }, "Error Reading File!\n"},
      {"an offset past the end", [](Bytes& b) { pb::putLe32(b.data() + 18, 0xFFFFFFF0); }, "Error Seeking in File!\n"},
      {"a size past the end", [](Bytes& b) { pb::putLe32(b.data() + 14, 0x10000); }, "Error Reading File!\n"},
      {"no header in the image", [](Bytes& b) { pb::putLe32(b.data() + 14, 8); }, "Error Converting to Internal Format"},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.spoil(b);
    std::vector<CIcon::Image> images;
    std::string why;
    EXPECT_FALSE(ReadIconBytes(b, images, why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
  }
  // The image starts at 22 and has 744 bytes: 40 of header, 64 of colour table, 512 of pixels and
  // 128 of mask. Dropping 100 leaves the pixels whole and only 28 bytes of mask.
  CIcon::Image cut{32, 32, 4, Bytes(good.begin() + 22, good.end() - 100)};
  EXPECT_TRUE(CIcon::MakeIcon(cut).isNull()) << "masks cut short";
}

}  // namespace
