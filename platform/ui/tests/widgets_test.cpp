/*
 * Exercises the platform layer's widgets and their helpers without a user: configured texts,
 * numbered timers, the tray icon, views of surfaces and image files, window handles, and the icons
 * of tool bars and programs. Each test builds its own objects and files, so none depends on
 * another having run. Those that touch widgets call testkit::qtApp() before creating one, because
 * Qt needs an application object first. Results are read back through return values, callbacks
 * that record what they hear, or pixels of rendered images.
 */
#include <gtest/gtest.h>
#include <plat/gfx.h>
#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/ui/icons.h>
#include <plat/ui/image_view.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/testing.h>
#include <plat/ui/texts.h>
#include <plat/ui/theme_icons.h>
#include <plat/ui/timers.h>
#include <plat/ui/tool_bar.h>
#include <plat/ui/tray.h>
#include <plat/ui/window_handle.h>
#include <testkit/suite_root.h>

#include <QPainter>
#include <QApplication>
#include <QScrollBar>
#include <QMenu>
#include <QTest>

#include <testkit/qt_app.h>

#include <algorithm>
#include <filesystem>

using plat::ui::attachWindowHandle;
using plat::ui::detachWindowHandle;
using plat::ui::handleOf;
using plat::ui::ImageView;
using plat::ui::memoryImage;
using plat::ui::SurfaceView;
using plat::ui::TextRules;
using plat::ui::Texts;
using plat::ui::Timers;
using plat::ui::toImage;
using plat::ui::ToolBar;
using plat::ui::ToolButton;
using plat::ui::TrayIcon;
using plat::ui::widgetOf;
namespace gfx = plat::gfx;

// A key missing from the section, an object made without a file and a file that doesn't exist all
// end the same way, with the caller's default.
TEST(Texts, ConfiguredTextsWinOverCompiledDefaults) {
  testkit::TempFolder dir;
  std::string cfg = dir.at("Adjunct.cfg");
  testkit::writeFile(cfg, "[Plug-in window]\r\nDustBoxBtnName=Recycle\r\n");
  Texts texts(cfg, "Plug-in window");
  EXPECT_EQ(texts.get("DustBoxBtnName", "Dust Box"), "Recycle");
  EXPECT_EQ(texts.get("PrintBtnName", "Print"), "Print");
  EXPECT_EQ(Texts().get("PrintBtnName", "Print"), "Print");
  EXPECT_EQ(Texts("Missing.cfg", "X").get("k", "d"), "d");
}

TEST(Texts, LabelFileRulesCutTrimAndRecordMissingKeys) {
  testkit::TempFolder dir;
  const std::string ini = dir.at("Label.ini");
  // The two bytes C3 A9 are one character in UTF-8. The escape ends before the z because z is no
  // hexadecimal digit.
  testkit::writeFile(ini, "[L]\r\nWords=abc def\r\nAccent=a\xc3\xa9z\r\n");
  using Trim = TextRules::Trim;
  const struct {
    const char* key;
    TextRules rules;
    const char* want;
  } cases[] = {
      {"Words", {}, "abc def"},
      {"Words", {.maxBytes = 4}, "abc "},
      {"Words", {.maxBytes = 4, .trim = Trim::Both}, "abc"},  // trimmed after the cut
      {"Accent", {.maxBytes = 2}, "a"},                       // never inside a character
      {"Absent", {.missing = "LOSS"}, "LOSS"},
  };
  // With a limit of 4 bytes "abc def" becomes "abc " and, trimmed afterwards, "abc". With a limit
  // of 2 the cut would fall between the accent's two bytes, so it moves back and leaves "a".
  for (const auto& c : cases) EXPECT_EQ(Texts(ini, "L", c.rules).get(c.key), c.want) << c.key;
  const Texts texts(ini, "L");
  texts.get("Words");
  texts.get("Absent");
  // asked() holds found and missing keys alike, missing() just those without a value. Both are
  // sets, so they come out sorted and a key asked for twice would appear once.
  EXPECT_EQ(texts.asked(), (std::set<std::string, std::less<>>{"Absent", "Words"}));
  EXPECT_EQ(texts.missing(), (std::set<std::string, std::less<>>{"Absent"}));
  // A file that can't be found counts as one without the key, so the same replacement text is
  // given.
  EXPECT_EQ(Texts(dir.at("none.ini"), "L", {.missing = "LOSS"}).get("Words"), "LOSS");
}

TEST(Timers, NumberedTimersFireRestartAndStop) {
  testkit::qtApp();
  std::map<unsigned, int> fired;
  // The callback needs the object it is passed to, which doesn't exist yet while the lambda is
  // written. The pointer is filled in right after construction, before a timer is set.
  Timers* self = nullptr;
  Timers timers([&](unsigned id) {
    ++fired[id];
    if (id == 2 && fired[id] == 3) self->kill(2);  // a handler may stop its own timer
  });
  self = &timers;
  timers.set(1, 5);
  timers.set(2, 5);
  timers.set(1, 10);  // the same number starts anew
  // The wait runs the event loop, without which no timer would fire, and ends as soon as both
  // conditions hold. Five seconds is just the upper limit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired[1] >= 3 && !timers.running(2); }, 5000));
  // Timer 2 stops itself during its third call. Exactly 3 shows that no tick already under way
  // slipped through after the kill.
  EXPECT_EQ(fired[2], 3);
  EXPECT_TRUE(timers.kill(1));
  // Number 1 was set twice, yet one kill ends it and the second finds nothing. Setting it again
  // replaced the timer and did not add another.
  EXPECT_FALSE(timers.kill(1));
  int after = fired[1];
  QTest::qWait(40);  // a killed timer must stay silent: time for several of its 10 ms ticks
  EXPECT_EQ(fired[1], after);
}

TEST(Tray, MenuCommandsReachTheHandler) {
  testkit::qtApp();
  TrayIcon tray;
  std::vector<int> commands;
  tray.onCommand([&](int c) { commands.push_back(c); });
  tray.setToolTip("Device ready");
  // The two flags of an entry are enabled and checked: Pause is greyed and Exit carries a mark.
  tray.setMenu(
      {{768, "Open", true, false}, {0, "", true, false}, {769, "Pause", false, false}, {770, "Exit", true, true}});
  EXPECT_EQ(tray.toolTip(), "Device ready");
  ASSERT_EQ(tray.menu()->actions().size(), 4);
  EXPECT_TRUE(tray.menu()->actions()[1]->isSeparator());
  EXPECT_TRUE(tray.menu()->actions()[3]->isChecked());
  // trigger() says whether the command was carried out. It refuses a greyed item as well as a
  // number the menu doesn't hold.
  EXPECT_TRUE(tray.trigger(768));
  EXPECT_FALSE(tray.trigger(769)) << "disabled";
  EXPECT_FALSE(tray.trigger(1));
  // Triggering the action itself, as a click in the menu does, reaches the same handler as
  // trigger(). The refused 769 and 1 leave nothing in the list.
  tray.menu()->actions()[3]->trigger();
  EXPECT_EQ(commands, (std::vector<int>{768, 770}));
  tray.show();  // harmless where the desktop has no tray

  // Tips are plain text; activations reach their handler.
  tray.setToolTip("<b>Jam</b> & more");
  EXPECT_EQ(tray.toolTip(), "<b>Jam</b> & more");
  std::vector<TrayIcon::Activation> seen;
  tray.onActivated([&](TrayIcon::Activation a) { seen.push_back(a); });
  // The activation is raised from code, so this part works on a desktop without a tray.
  tray.activate(TrayIcon::Activation::DoubleClick);
  EXPECT_EQ(seen, std::vector<TrayIcon::Activation>{TrayIcon::Activation::DoubleClick});
}

TEST(SurfaceView, ImagesShareTheSurfaceMemory) {
  testkit::qtApp();
  struct Case {
    gfx::PixelFormat format;
    QImage::Format qt;
  } cases[] = {{gfx::PixelFormat::Mono1, QImage::Format_Mono},
               {gfx::PixelFormat::Grey8, QImage::Format_Grayscale8},
               {gfx::PixelFormat::Palette8, QImage::Format_Indexed8},
               {gfx::PixelFormat::Bgr24, QImage::Format_BGR888}};
  for (const Case& c : cases) {
    gfx::Surface s = gfx::Surface::create(30, 20, c.format);
    s.setPixel(3, 2, gfx::kBlack);
    // The image is a window onto the surface's memory, so the surface has to live at least as long
    // as the image.
    QImage img = memoryImage(s);
    EXPECT_EQ(img.format(), c.qt);
    // constBits() matters here: the non-const bits() may detach the image and return the address
    // of a fresh copy.
    EXPECT_EQ(img.constBits(), s.bits()) << "no copy";
    EXPECT_EQ(img.pixel(3, 2), qRgb(0, 0, 0)) << int(c.format);
    // The neighbouring pixel was never set, so this also shows that a new surface starts out white
    // in each of the four formats.
    EXPECT_EQ(img.pixel(4, 2), qRgb(255, 255, 255)) << int(c.format);
  }
}

TEST(SurfaceView, ShowsBottomUpSurfacesTheRightWayUp) {
  testkit::qtApp();
  gfx::Surface s = gfx::Surface::create(40, 30, gfx::PixelFormat::Bgr24, gfx::RowOrder::BottomUp);
  gfx::DeviceContext dc(s);
  // Drawing counts rows from the top although the memory starts with the bottom row. A mix-up of
  // the two would put the band at the lower edge.
  dc.fillRect({0, 0, 40, 5}, gfx::Brush::solid(gfx::Rgb{255, 0, 0}));  // a band at the top
  SurfaceView view;
  view.setSurface(&s);
  view.setZoom(2);
  view.resize(view.sizeHint());
  EXPECT_EQ(view.sizeHint(), QSize(80, 60));
  QImage shot = plat::ui::renderWidget(view);
  // At zoom 2 the band of 5 rows is 10 pixels high, so row 2 lies inside it. Row 50 comes from
  // surface row 25, well below the band.
  EXPECT_EQ(shot.pixel(10, 2), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(10, 50), qRgb(255, 255, 255));
  EXPECT_EQ(toImage(s).pixel(5, 1), qRgb(255, 0, 0));
}

// A surface painted part by part lands as the toolkit's own drawing of its
// memory image puts it, for every format, clipped to the part and to the
// surface (a tile paints only the part its event names).
TEST(SurfaceView, DrawnSurfacesMatchTheToolkitsDrawingOfTheirImage) {
  testkit::qtApp();
  for (gfx::PixelFormat format :
       {gfx::PixelFormat::Bgr24, gfx::PixelFormat::Grey8, gfx::PixelFormat::Palette8, gfx::PixelFormat::Mono1}) {
    gfx::Surface s = gfx::Surface::create(150, 130, format);
    // The colour values wrap at 256, for instance 37 * 7 = 259 becomes 3. Neighbouring pixels
    // differ, so a drawing shifted by a row or column would not match.
    for (int y = 0; y < 130; ++y)
      for (int x = 0; x < 150; ++x)
        s.setPixel(x, y, gfx::Rgb{uint8_t(x * 7), uint8_t(y * 5), uint8_t((x ^ y) * 3)});
    // The three parts are the whole surface, an inner piece at odd offsets, and one that hangs
    // over the corner, of which just 10 by 10 pixels lie on the surface.
    for (const QRect& clip : {QRect(0, 0, 150, 130), QRect(13, 7, 101, 120), QRect(140, 120, 40, 40)}) {
      // The targets are larger than the surface and filled with blue, so anything painted outside
      // the part shows as a difference.
      QImage drawn(160, 140, QImage::Format_RGB32), plain(160, 140, QImage::Format_RGB32);
      drawn.fill(Qt::blue);
      plain.fill(Qt::blue);
      {
        // The inner block ends the painter before the image is compared; an image should not be
        // read while a painter is still active on it.
        QPainter p(&drawn);
        plat::ui::drawSurface(p, clip, s);
      }
      {
        QPainter p(&plain);
        // The reference is cut to the surface by hand, while drawSurface gets the uncut rectangle
        // and must do this itself.
        const QRect part = clip & QRect(0, 0, 150, 130);
        p.drawImage(part.topLeft(), memoryImage(s), part);
      }
      EXPECT_EQ(drawn, plain) << int(format) << " " << clip.x() << "," << clip.y();
    }
  }
}

TEST(ImageView, ShowsAPageAtAnySizeAndSaysWhyAFileDoesNotLoad) {
  testkit::qtApp();
  testkit::TempFolder root;
  // A 1-bit fax page, 1728 x 2287, white with a black band at the top left.
  plat::imagekit::Bitmap page;
  ASSERT_TRUE(page.create(1728, 2287, 1));
  // With one bit per pixel the palette decides what a bit looks like. Here a 0 bit is black and a
  // 1 bit white, which the two fills below rely on.
  page.setGreyPalette();
  for (uint32_t y = 0; y < page.height(); ++y) std::fill_n(page.row(y), page.stride(), uint8_t(0xFF));
  // The bitmap keeps its bottom row first, so the last 40 rows are the top of the page. 50 bytes
  // of 8 pixels make the band 400 pixels wide.
  for (uint32_t y = page.height() - 40; y < page.height(); ++y) std::fill_n(page.row(y), 50, uint8_t(0));
  const std::string tif = root.at("page.tif");
  ASSERT_EQ(plat::imagekit::save(tif, page, {.coding = plat::imagekit::Coding::TiffT4OneD}), plat::imagekit::Status::Ok);

  ImageView view;
  view.resize(300, 200);
  ASSERT_EQ(view.load(tif), plat::imagekit::Status::Ok);
  EXPECT_EQ(view.error(), "");
  EXPECT_EQ(QSize(view.imageWidth(), view.imageHeight()), QSize(1728, 2287));
  EXPECT_EQ(view.image().pixel(10, 10), qRgb(0, 0, 0));
  // Column 1000 lies right of the band, which ends at column 400.
  EXPECT_EQ(view.image().pixel(1000, 10), qRgb(255, 255, 255));
  view.show();
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0) << "a page larger than the view scrolls";
  EXPECT_GT(view.verticalScrollBar()->maximum(), 0);

  view.resizeImage(1728 / 4.0f, 2287 / 4.0f);  // 432 x 571.75
  // The height of 571.75 is rounded to 572, not cut to 571.
  EXPECT_EQ(view.image().size(), QSize(432, 572));
  // At a quarter of the size the band still covers 100 by 10 pixels, so the point (5, 5) lies well
  // inside it.
  EXPECT_EQ(qGray(view.image().pixel(5, 5)), 0) << "the band stays black when shrunk";
  view.resizeImage(1728, 2287);
  EXPECT_EQ(view.image().size(), QSize(1728, 2287));

  const std::string junk = root.at("junk.tif");
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end. The 14 bytes are four of TIFF header start and ten of text.
  testkit::writeFile(junk, std::string_view("II*\0not a tiff", 14));
  for (const std::string& bad : {junk, root.at("missing.tif")}) {
    EXPECT_NE(view.load(bad), plat::imagekit::Status::Ok) << bad;
    // The view still held the good page before the first failure. A failed load empties it, so no
    // old picture is left under a new error.
    EXPECT_TRUE(view.image().isNull());
    EXPECT_EQ(view.imageWidth(), 0);
    EXPECT_NE(view.error().find(std::filesystem::path(bad).filename().string() + ": "), std::string::npos)
        << view.error();
  }
  view.resizeImage(10, 10);  // nothing held: nothing to do
  EXPECT_TRUE(view.image().isNull());
}

// Covers both ways a handle can end: with its widget, and detached early while the widget goes on
// living.
TEST(WindowHandles, AWidgetIsFoundByItsHandleAndTheHandleEndsWithIt) {
  testkit::qtApp();
  auto* widget = new QWidget;
  int64_t seen = 0;
  plat::message::HWND hwnd =
      attachWindowHandle(widget, "Test Window", [&](plat::message::HWND, uint32_t m, uint64_t w, int64_t) {
        // The procedure records just the one message the test sends, so others that arrive in
        // between don't disturb the result.
        if (m == plat::message::WM_USER) seen = int64_t(w);
        return int64_t(0);
      });
  ASSERT_NE(hwnd, 0u);
  // The second call changes nothing: it returns the existing handle, and the class name given with
  // it is dropped, as the check of windowClassName shows.
  EXPECT_EQ(attachWindowHandle(widget, "Other"), hwnd);  // one handle per widget
  EXPECT_EQ(handleOf(widget), hwnd);
  EXPECT_EQ(widgetOf(hwnd), widget);
  EXPECT_EQ(plat::message::windowClassName(hwnd), "Test Window");
  // sendMessage returns whether the message was delivered, not the procedure's own answer, so the
  // effect is read from `seen`.
  ASSERT_EQ(plat::message::sendMessage(hwnd, plat::message::WM_USER, 7, 0), plat::message::Result::Ok);
  EXPECT_EQ(seen, 7);
  delete widget;
  // Deleting the widget is enough to end the handle, and the lookup then gives null instead of a
  // dangling pointer.
  EXPECT_FALSE(plat::message::isWindow(hwnd));
  EXPECT_EQ(widgetOf(hwnd), nullptr);
  QWidget plain;
  EXPECT_EQ(handleOf(&plain), 0u);
  // Detached early: the procedure hears WM_DESTROY while the widget lives.
  bool whole = false;
  plat::message::HWND early = attachWindowHandle(&plain, "Test Window", [&](plat::message::HWND, uint32_t m, uint64_t,
                                                                            int64_t) {
    // Reading the name back is the proof that the widget is still whole when the message arrives;
    // a half-destroyed one would no longer answer as it should.
    if (m == plat::message::WM_DESTROY) whole = plain.objectName() == "alive";
    return int64_t(0);
  });
  plain.setObjectName("alive");
  detachWindowHandle(&plain);
  EXPECT_TRUE(whole);
  EXPECT_FALSE(plat::message::isWindow(early));
  EXPECT_EQ(handleOf(&plain), 0u);
  // Detaching a widget that has no handle any more does nothing, so callers need not keep track.
  detachWindowHandle(&plain);
}

// A bar's pictures are looked up when it is first shown or measured; a bar
// that starts hidden shows every picture once it is shown.
TEST(Icons, ABarShownLaterHasItsPictures) {
  testkit::qtApp();
  // The strip holds two pictures side by side, 16 by 16 each, numbered 0 and 1 from the left.
  QImage strip(32, 16, QImage::Format_ARGB32);
  strip.fill(Qt::blue);
  QWidget host;
  // The buttons cover an icon name no theme knows, a usual name that a theme may or may not hold,
  // and no name at all. In each case the strip can supply the picture.
  ToolBar bar({{.command = 1, .image = 0, .icon = "no-such-theme-icon"},
               {.command = 2, .image = 1, .icon = "document-open"},
               {.command = 3, .image = 1}},
              strip, QSize(16, 16), &host);
  // Hiding the bar explicitly matters: a child that was merely never shown would appear together
  // with its host.
  bar.hide();
  host.show();
  bar.show();
  for (const int command : {1, 2, 3}) EXPECT_FALSE(bar.buttonAction(command)->icon().isNull()) << command;
  // This bar is never shown. Asking for its size hint must be enough to fetch the picture, since
  // layouts measure before they show.
  ToolBar measured({{.command = 1, .image = 0, .icon = "no-such-theme-icon"}}, strip, QSize(16, 16));
  (void)measured.sizeHint();
  EXPECT_FALSE(measured.buttonAction(1)->icon().isNull());
}

// A bar's pictures are the ones the theme's icon draws: at the bar's size,
// normal and disabled, and at any other size or mode; the suite's SVG
// drawing, a theme's PNG and the large PNG that is scaled down.
TEST(Icons, PicturesAreTheThemes) {
  testkit::qtApp();
  const char* const names[] = {"edit-duplicate", "document-open", "scanner"};
  std::vector<ToolButton> buttons;
  for (int i = 0; i < 3; ++i) buttons.push_back({.command = i + 1, .icon = names[i]});
  // The strip is empty here, so a picture can't come from it and hide a theme icon that was not
  // found.
  ToolBar bar(buttons, QImage(), QSize(16, 15));
  // Fetches the pictures directly, with no need to show or measure the bar.
  bar.takePictures();
  int compared = 0;
  for (int i = 0; i < 3; ++i) {
    const QIcon themed = plat::ui::themeIcon(names[i]);
    if (themed.isNull()) continue;  // no theme holds it here
    ++compared;
    const QIcon taken = bar.buttonAction(i + 1)->icon();
    // One size is the bar's own and one is not, each in three modes, so pictures prepared ahead
    // and those made on demand are both compared.
    for (const QSize size : {QSize(16, 15), QSize(32, 32)})
      for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
        EXPECT_EQ(taken.pixmap(size, mode).toImage(), themed.pixmap(size, mode).toImage())
            << names[i] << " " << size.width() << " mode " << mode;
    EXPECT_EQ(taken.actualSize(QSize(16, 15)), themed.actualSize(QSize(16, 15)));
    EXPECT_EQ(taken.name(), themed.name());
  }
  // Without a theme the loop compares nothing, and the test would pass emptily. It reports itself
  // as skipped instead.
  if (compared == 0) GTEST_SKIP() << "no icon theme holds the pictures";
}

TEST(Icons, ProgramsGiveTheIconOfTheirDesktopEntry) {
  testkit::TempRoot root;
  testkit::qtApp();
  namespace icons = plat::ui::icons;
  // The count is taken before the first icon is made and compared at the end, so a handle left
  // undestroyed would show up.
  size_t before = icons::liveCount();
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  icons::HICON small = icons::create(red, 16);
  ASSERT_NE(small, 0u);
  // The picture of 8 by 8 is scaled up to the size asked for, and an empty image gives the handle
  // 0.
  EXPECT_EQ(icons::image(small).size(), QSize(16, 16));
  EXPECT_EQ(icons::create(QImage(), 16), 0u);
  // A desktop entry that runs the program, with its icon as a file.
  std::string data = root.path() + "/share";
  std::string png = data + "/paint.png";
  ASSERT_TRUE(plat::path::ensureFolder(data + "/applications"));
  ASSERT_TRUE(red.save(QString::fromStdString(png)));
  // The command is quoted and followed by a placeholder for the file. Both have to be set aside
  // before the path equals the program asked for.
  ASSERT_TRUE(testkit::writeFile(data + "/applications/paint.desktop",
                                 "[Desktop Entry]\nName=Paint\nExec=\"/opt/tools/paint\" %f\nIcon=" + png + "\n"));
  // Here the command stands in the group of an extra action, so the entry must not count as
  // belonging to the viewer.
  ASSERT_TRUE(testkit::writeFile(data + "/applications/other.desktop",
                                 "[Desktop Action x]\nExec=/opt/tools/viewer\nIcon=" + png + "\n"));
  // Points the search for desktop entries at the test's own folder. It must be set before
  // ofProgram is asked.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data));
  icons::HICON large = icons::ofProgram("/opt/tools/paint", 32);
  EXPECT_NE(large, 0u);
  EXPECT_EQ(icons::image(large).size(), QSize(32, 32));
  EXPECT_EQ(icons::image(large).pixelColor(16, 16), QColor(Qt::red));
  EXPECT_EQ(icons::ofProgram("/opt/tools/viewer", 32), 0u);  // not in the entry's own group
  EXPECT_EQ(icons::ofProgram("/opt/tools/none", 32), 0u);
  qunsetenv("XDG_DATA_HOME");
  // A file's type gives an icon even without an icon theme: the style's.
  ASSERT_TRUE(testkit::writeFile(data + "/notes.txt", "text\n"));
  const icons::HICON file = icons::ofFile(data + "/notes.txt", 16);
  ASSERT_NE(file, 0u);
  EXPECT_EQ(icons::image(file).size(), QSize(16, 16));
  EXPECT_TRUE(icons::destroy(file));
  EXPECT_TRUE(icons::destroy(small));
  // A handle can be destroyed once; the second attempt reports false and leaves the count alone.
  EXPECT_FALSE(icons::destroy(small));
  EXPECT_TRUE(icons::destroy(large));
  EXPECT_EQ(icons::liveCount(), before);
}
