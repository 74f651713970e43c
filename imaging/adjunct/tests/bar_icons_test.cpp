// The library's icons and the icons sending places get from their
// programs' desktop entries.
#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/ui/icons.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <QImage>

#include <adjunct/pluginbar/bar_icons.h>

namespace {

namespace pb = adjunct::pluginbar;
namespace icons = plat::ui::icons;

class BarIconsTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    before = icons::liveCount();
    pb::loadStartIcons(lib);
    pb::loadBarIcons(lib);
    // A desktop entry for one program.
    std::string data = rootPath("share");
    std::string png = data + "/paint.png";
    ASSERT_TRUE(plat::path::ensureFolder(data + "/applications"));
    QImage blue(4, 4, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(QString::fromStdString(png)));
    ASSERT_TRUE(testkit::writeFile(data + "/applications/paint.desktop",
                                   "[Desktop Entry]\nExec=/opt/paint %F\nIcon=" + png + "\n"));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data));
  }
  void TearDown() override {
    qunsetenv("XDG_DATA_HOME");
    pb::freeLibraryIcons(lib);
    EXPECT_EQ(icons::liveCount(), before);
    SuiteRootTest::TearDown();
  }
  static pb::PluginApplication record(int32_t type, const std::string& program) {
    pb::PluginApplication a;
    a.applicationType = type;
    a.programFile = program;
    return a;
  }
  pb::LibraryIcons lib;
  size_t before = 0;
};

TEST_F(BarIconsTest, EveryLibraryIconIsLoadedInItsSizes) {
  for (icons::HICON h : {lib.pluginErr16, lib.mapi16, lib.printed16, lib.leftScroll, lib.rightScroll}) {
    EXPECT_EQ(icons::image(h).size(), QSize(16, 16));
  }
  for (icons::HICON h : {lib.pluginErr32, lib.mapi32, lib.printed32, lib.emptyDust, lib.fullDust, lib.waitPrn,
                         lib.startPrn, lib.printingPrn}) {
    EXPECT_EQ(icons::image(h).size(), QSize(32, 32));
  }
  EXPECT_NE(icons::image(lib.emptyDust), icons::image(lib.fullDust));
  // Status 7 shows the waiting printer.
  EXPECT_EQ(pb::printStatusIcon(lib, 7), lib.waitPrn);
  EXPECT_EQ(pb::printStatusIcon(lib, 3), lib.printed32);
}

TEST_F(BarIconsTest, PlacesTakeTheirProgramsOrTheSharedIcons) {
  pb::PluginApplication none;
  none.largeIcon = none.smallIcon = 0;
  // A program with a desktop entry gets its icon, in both sizes.
  pb::PluginApplication paint = record(pb::kTypeDrawGraphic, "/opt/paint");
  pb::giveRecordIcons(paint, none, lib, true);
  EXPECT_EQ(paint.hasOwnIcon, 1);
  EXPECT_EQ(icons::image(icons::HICON(paint.largeIcon)).size(), QSize(32, 32));
  EXPECT_EQ(icons::image(icons::HICON(paint.smallIcon)).pixelColor(8, 8), QColor(Qt::blue));
  // The same program again keeps them; another program frees them.
  pb::PluginApplication again = paint;
  pb::giveRecordIcons(again, paint, lib, true);
  EXPECT_EQ(again.largeIcon, paint.largeIcon);
  pb::PluginApplication other = record(pb::kTypeDrawGraphic, "/opt/unknown");
  pb::giveRecordIcons(other, again, lib, true);
  EXPECT_FALSE(icons::isIcon(icons::HICON(paint.largeIcon)));
  EXPECT_EQ(other.hasOwnIcon, 0);
  EXPECT_EQ(other.largeIcon, lib.pluginErr32);
  // Shared icons by type; MAPI without its library shows the error icon.
  struct Case {
    int32_t type;
    bool mapi;
    pb::HICON large;
    uint8_t own;
  } cases[] = {{pb::kTypeMapiMail, true, lib.mapi32, 1},
               {pb::kTypeMapiMail, false, lib.pluginErr32, 0},
               {pb::kTypePrinter, false, lib.printed32, 1},
               {pb::kTypeFaxGateway, true, lib.printed32, 1}};
  for (const Case& c : cases) {
    pb::PluginApplication a = record(c.type, "");
    pb::giveRecordIcons(a, none, lib, c.mapi);
    EXPECT_EQ(a.largeIcon, c.large) << c.type;
    EXPECT_EQ(a.hasOwnIcon, c.own) << c.type;
    pb::freeRecordIcons(a);  // the shared ones stay
  }
  EXPECT_TRUE(icons::isIcon(lib.mapi32));
}

}  // namespace
