// Packed DIBs, the clipboard's formats and file drops, in one process
// (between processes: x11_test.cpp).
#include <gtest/gtest.h>
#include <plat/bytes.h>
#include <plat/ui/clipboard.h>
#include <plat/ui/dib_image.h>
#include <plat/ui/drag_drop.h>
#include <plat/ui/mime_data.h>
#include <testkit/qt_app.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// Black and white squares, black where x + y is even, with one pixel in a third colour. Its red,
// green and blue all differ, so a swap of channels shows up in a comparison.
QImage sample(QImage::Format format) {
  QImage image(7, 5, QImage::Format_RGB32);  // odd width: rows are padded
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  }
  image.setPixel(3, 2, qRgb(10, 200, 30));
  // The pixels are set before the conversion because setPixel on an indexed image takes a palette
  // index, not a colour. At 8 bits a DIB row of 7 pixels is padded from 7 bytes to 8, in Mono from
  // 1 byte to 4.
  return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

// Compares colours through pixel(), so two images in different formats or with differently ordered
// palettes can still be equal. The size check comes first, which keeps the coordinates valid in
// both and makes a null image differ from the sample.
bool samePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

TEST(PackedDib, ImagesRoundTripAndBadBytesGiveNothing) {
  testkit::qtApp();
  for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_Indexed8, QImage::Format_Mono, QImage::Format_ARGB32}) {
    const QImage image = sample(f);
    const std::vector<uint8_t> dib = plat::ui::packedDibFromImage(image);
    ASSERT_GE(dib.size(), 40u) << f;
    EXPECT_NE(plat::ui::packedDibBitsOffset(dib), 0u) << "a known header first";
    const QImage back = plat::ui::imageFromPackedDib(dib);
    EXPECT_TRUE(samePixels(back, image)) << f << " came back as " << back.format() << " " << back.width() << "x"
                                         << back.height();
  }
  // An indexed picture, so that there is a colour table between the header and the bits for the
  // cases below to damage.
  const std::vector<uint8_t> good = plat::ui::packedDibFromImage(sample(QImage::Format_Indexed8));
  // Each call damages a fresh copy of the good bytes, so one case never affects the next. True
  // means that the decoder gave a null image.
  auto broken = [&](auto change) {
    std::vector<uint8_t> d = good;
    change(d);
    return plat::ui::imageFromPackedDib(d).isNull();
  };
  EXPECT_TRUE(broken([](auto& d) { d.resize(30); })) << "header cut";
  EXPECT_TRUE(broken([](auto& d) { plat::bytes::putLe32(d.data(), 41); })) << "unknown header size";
  EXPECT_TRUE(broken([](auto& d) { plat::bytes::putLe32(d.data() + 32, 100000); })) << "a colour table beyond reason";
  // The offset is read while the copy is still whole. With a 40-byte header and 256 colours of 4
  // bytes, for example, the bits would start at 1064 and 1063 bytes would stay.
  EXPECT_TRUE(broken([](auto& d) { d.resize(plat::ui::packedDibBitsOffset(d) - 1); })) << "colour table cut";
  // One missing byte is enough for a refusal, even where it is only the padding that ends the last
  // row.
  EXPECT_TRUE(broken([](auto& d) { d.pop_back(); })) << "bits cut";
  // The largest signed 32-bit value: rounding it up to a multiple of 4 already leaves the range of
  // int, so the row size has to be worked out without wrapping to something small.
  EXPECT_TRUE(broken([](auto& d) { plat::bytes::putLe32(d.data() + 4, 0x7FFFFFFF); })) << "a width beyond the bits";
  EXPECT_TRUE(plat::ui::imageFromPackedDib({}).isNull());
  EXPECT_TRUE(plat::ui::packedDibFromImage(QImage()).empty());
}

TEST(Clipboard, FormatsGoInOneGoAndComeBack) {
  testkit::qtApp();
  const std::vector<uint8_t> dib = plat::ui::packedDibFromImage(sample(QImage::Format_RGB32));
  ASSERT_TRUE(plat::ui::clipboard::set(
      {.dib = dib, .files = {"/data/in/a.tif", "/data/in/b c.tif"}, .own = {{"Paperdesk Documents", {1, 2, 3}}}}));
  EXPECT_EQ(plat::ui::clipboard::dib(), dib);
  EXPECT_TRUE(plat::ui::clipboard::hasImage());
  EXPECT_EQ(plat::ui::clipboard::files(), (std::vector<std::string>{"/data/in/a.tif", "/data/in/b c.tif"}));
  EXPECT_EQ(plat::ui::clipboard::data("Paperdesk Documents"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(plat::ui::clipboard::has("Other"));

  // A bad DIB changes nothing; a new content replaces all of the old.
  EXPECT_FALSE(plat::ui::clipboard::setDib(std::vector<uint8_t>(12, 0)));
  EXPECT_TRUE(plat::ui::clipboard::has("Paperdesk Documents"));
  ASSERT_TRUE(plat::ui::clipboard::set({.text = "hello"}));
  EXPECT_EQ(plat::ui::clipboard::text(), "hello");
  EXPECT_FALSE(plat::ui::clipboard::dib());
  EXPECT_TRUE(plat::ui::clipboard::files().empty());
  plat::ui::clipboard::clear();
  EXPECT_FALSE(plat::ui::clipboard::has("Paperdesk Documents"));
}

TEST(Clipboard, ImagesOfOtherProgramsAndTheirFilesAreTaken) {
  testkit::qtApp();
  QMimeData other;
  // Only a QImage is set here, with no DIB beside it, so takeDib has to encode the picture itself.
  other.setImageData(sample(QImage::Format_RGB32));
  // Just the first URL names a file of this machine. QUrl counts the third as a local file too,
  // because its scheme is file, so the host has to be looked at as well.
  other.setUrls({QUrl::fromLocalFile("/tmp/x.png"), QUrl("https://example.org/y.png"), QUrl("file://host/z.png")});
  EXPECT_TRUE(samePixels(plat::ui::imageFromPackedDib(plat::ui::takeDib(other)), sample(QImage::Format_RGB32)));
  EXPECT_EQ(plat::ui::takeLocalFiles(other), std::vector<std::string>{"/tmp/x.png"});
}

// A file's path goes out as its bytes, escaped, and comes back from any
// program's list as the same bytes, so that the file is reached: a name
// from an old disk (Latin-1, not UTF-8) included.
TEST(Clipboard, FilePathsKeepTheirBytesBothWays) {
  testkit::qtApp();
  struct Case {
    const char* path;
    const char* escaped;
  };
  // The lone byte E9 is not valid UTF-8 and would be lost in a conversion to text. A bare % would
  // read as the start of an escape, # and ? would end the path, while brackets and + stay as they
  // are.
  for (const Case& c : {Case{"/tmp/caf\xe9.tif", "/tmp/caf%E9.tif"}, Case{"/tmp/caf\xc3\xa9.tif", "/tmp/caf%C3%A9.tif"},
                        Case{"/tmp/a b/c d.tif", "/tmp/a%20b/c%20d.tif"}, Case{"/tmp/100%.tif", "/tmp/100%25.tif"},
                        Case{"/tmp/no#1?.tif", "/tmp/no%231%3F.tif"}, Case{"/tmp/x(1)+y.tif", "/tmp/x(1)+y.tif"}}) {
    SCOPED_TRACE(c.escaped);
    QMimeData other;
    // The same file twice, once with an empty host and once with localhost. Both forms count as
    // local, and the repeated path is kept, hence two entries in the result.
    other.setData("text/uri-list", QByteArray("file://") + c.escaped + "\r\nfile://localhost" + c.escaped + "\r\n");
    EXPECT_EQ(plat::ui::takeLocalFiles(other), (std::vector<std::string>{c.path, c.path}));
    EXPECT_EQ(plat::ui::uriList({c.path}), QByteArray("file://") + c.escaped + "\r\n");
    // The first line is the action, copy for false and cut for true. Lines are parted by a bare
    // newline with none at the end, unlike the URI list, where CR LF ends every entry.
    EXPECT_EQ(plat::ui::copiedFilesList({c.path}, false), QByteArray("copy\nfile://") + c.escaped);
    QMimeData ours;
    plat::ui::putFiles(ours, {c.path});
    EXPECT_EQ(plat::ui::takeLocalFiles(ours), std::vector<std::string>{c.path});
  }
}

TEST(Clipboard, DelayedDataRendersOnlyWhenAskedAndIsKnownAsItsOwn) {
  testkit::qtApp();
  QStringList asked;
  // The callback writes to the local list of asked types, so the clipboard must not render this
  // data after the test has ended; the set() further down replaces it in time.
  auto* data = new plat::ui::DelayedMimeData({"text/uri-list", plat::ui::kCopiedFilesMimeType}, [&](const QString& t) {
    asked << t;
    const std::vector<std::string> files{"/tmp/a b.pdk", "/tmp/c.pdk"};
    return t == "text/uri-list" ? plat::ui::uriList(files) : plat::ui::copiedFilesList(files, true);
  });
  ASSERT_TRUE(plat::ui::clipboard::setData(data));
  EXPECT_TRUE(plat::ui::clipboard::holds(data));
  EXPECT_TRUE(data->hasUrls());
  EXPECT_FALSE(data->hasFormat("image/png"));
  EXPECT_TRUE(asked.isEmpty()) << "offering the formats renders nothing";
  EXPECT_EQ(plat::ui::clipboard::files(), (std::vector<std::string>{"/tmp/a b.pdk", "/tmp/c.pdk"}));
  EXPECT_EQ(data->data(plat::ui::kCopiedFilesMimeType), "cut\nfile:///tmp/a%20b.pdk\nfile:///tmp/c.pdk");
  // One entry per request: reading the files rendered the URI list alone, and the direct call
  // rendered just the type it named.
  EXPECT_EQ(asked, (QStringList{"text/uri-list", plat::ui::kCopiedFilesMimeType}));
  ASSERT_TRUE(plat::ui::clipboard::set({.text = "other"}));
  EXPECT_FALSE(plat::ui::clipboard::holds(data)) << "replaced";
  EXPECT_FALSE(plat::ui::clipboard::holds(nullptr));
}

// A drag over the target and a drop, as the window system delivers them.
bool dropOn(QWidget& target, const QMimeData& mime, bool* accepted = nullptr) {
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &enter);
  // Reports the answer to the enter event separately, so a caller can tell a drag refused on entry
  // from a refused drop. After a refusal no drop is sent.
  if (accepted) *accepted = enter.isAccepted();
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &drop);
  return drop.isAccepted();
}

TEST(FileDrop, OnlyLocalFilesAreTaken) {
  testkit::qtApp();
  QWidget target;
  std::vector<std::vector<std::string>> dropped;
  plat::ui::makeFileDropTarget(&target, {.drop = [&](const auto& paths, QPoint) { dropped.push_back(paths); },
                                         .accept = [](const auto& paths, QPoint) { return paths.size() < 3; }});
  QMimeData mixed;
  // The web address is filtered out first, so the handlers see one path and the drop goes through.
  mixed.setUrls({QUrl("https://example.org/a.tif"), QUrl::fromLocalFile("/data/b.tif")});
  EXPECT_TRUE(dropOn(target, mixed));
  QMimeData remote;
  // No local path remains here. The accept function would allow an empty list, as 0 < 3, so the
  // refusal comes from the drop target itself.
  remote.setUrls({QUrl("https://example.org/a.tif"), QUrl("file://server/share/c.tif")});
  // Starts as true so that the false expected below must have come from the enter event.
  bool accepted = true;
  EXPECT_FALSE(dropOn(target, remote, &accepted));
  EXPECT_FALSE(accepted);
  QMimeData many;
  // Three local paths fail the test of size() < 3, the first count that does.
  many.setUrls({QUrl::fromLocalFile("/1"), QUrl::fromLocalFile("/2"), QUrl::fromLocalFile("/3")});
  EXPECT_FALSE(dropOn(target, many)) << "the program refused it while it moved";
  // A single entry shows that neither refused drag reached the drop handler.
  EXPECT_EQ(dropped, (std::vector<std::vector<std::string>>{{"/data/b.tif"}}));

  // The drag source's data: files and the image in every form.
  std::unique_ptr<QMimeData> data(plat::ui::dragData(
      {.files = {"/data/b.tif"}, .dib = plat::ui::packedDibFromImage(sample(QImage::Format_RGB32))}));
  ASSERT_NE(data, nullptr);
  for (const char* type : {"text/uri-list", "image/png", "image/bmp", plat::ui::kDibMimeType}) {
    EXPECT_TRUE(data->hasFormat(type)) << type;
  }
  // With neither files nor a picture the result is null, not an empty object, so a caller has to
  // check it before use.
  EXPECT_EQ(plat::ui::dragData({}), nullptr);
}

}  // namespace
