// The plug-in bar's sending places run by the main frame over the real
// Adjunct library: a test program put into the library's list records the
// command line it was started with; the Send items the frame measures and
// draws, compared with golden pictures.
#include <paperdesk/app.h>
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/ui/menu.h>
#include <plat/ui/metrics.h>
#include <plat/ui/script_frame.h>
#include <testkit/wait.h>

#include <QMenu>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "adjunct_key.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

using paperdesk::DocumentNo;

class FramePlugin : public ViewTest {
 protected:
  // Documents of attached files alone.
  void configure() override { replaceLine("ExpandFunction=0", "ExpandFunction=1"); }
  void SetUp() override {
    ViewTest::SetUp();
    record = dir() + "/plugin.record";
    setenv("PLUGIN_APP_RECORD", record.c_str(), 1);
    setenv("PLUGIN_APP_ACTION", "none", 1);
    setPlace(0, "Recorder", "-from-bar ");
    ASSERT_EQ(frame().NumberOfPluginApplications(), 1u);
  }
  // Sending place `index` (the last of the list): the test program under
  // `name`, with an option of its own; the bar reads the list again.
  void setPlace(uint32_t index, const std::string& name, const std::string& option,
                const std::string& program = PLUGIN_TEST_APP) {
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                          adjunctComponentKey(app().adjunct.configPath), key),
              plat::registry::Result::Ok);
    const std::string n = std::to_string(index);
    key.setDword("Number of plug-in application", index + 1);
    key.setString("Plug-in application name " + n, name);
    key.setString("Plug-in application file " + n, program);
    key.setDword("Plug-in application type " + n, 1);
    key.setString("Plug-in application commandline option " + n, option);
    reloadBar();
  }
  // The bar reads its list again when told so.
  void reloadBar() {
    const auto bar = plat::message::HWND(uintptr_t(app().GetPluginWindow()));
    ASSERT_NE(bar, 0u);
    plat::message::sendMessage(bar, paperdesk::kPluginBase + 9, 0, 0);
    QApplication::processEvents();
  }
  void TearDown() override {
    unsetenv("PLUGIN_APP_RECORD");
    unsetenv("PLUGIN_APP_ACTION");
    ViewTest::TearDown();
  }
  // The argument lists of the program's starts, once `starts` are recorded.
  std::vector<std::vector<std::string>> starts(size_t expected) {
    std::vector<std::vector<std::string>> out;
    testkit::waitUntil([&] {
      out.clear();
      std::ifstream in(record);
      bool ended = false;
      for (std::string line; std::getline(in, line);) {
        if (line == "ARGS") out.emplace_back(), ended = false;
        else if (line == "END") ended = true;
        else if (!out.empty() && !ended && line.rfind("CWD ", 0) != 0 && line.rfind("PID ", 0) != 0)
          out.back().push_back(line);
      }
      return out.size() >= expected && ended;
    });
    return out;
  }
  std::string record;
};

TEST_F(FramePlugin, WithNoDocumentSelectedTheProgramStartsWithItsOptionAlone) {
  ASSERT_EQ(app().GetNumberOfSelectedDocuments(), 0u);
  // The bar's button notice for place 0, as the bar sends it to the frame.
  plat::message::sendMessage(frame().windowHandle("Paperdesk Main Frame"), paperdesk::kPluginBase + 2, 0, 0);
  EXPECT_EQ(starts(1), (std::vector<std::vector<std::string>>{{"-from-bar"}}));
  // The Send item of the File menu is the same place.
  EXPECT_EQ(frame().PluginMenuItems().size(), 1u);
}

// File > Send's item posts the bar's notice: the program starts as from its button.
TEST_F(FramePlugin, TheSendItemOfTheFileMenuStartsTheProgram) {
  frame().UpdateMenuStatus();
  plat::ui::script::FrameDriver(frame()).chooseMenuCommand(paperdesk::cmd::FirstPlugin);
  EXPECT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return std::ifstream(record).good();
  }));
  EXPECT_EQ(starts(1), (std::vector<std::vector<std::string>>{{"-from-bar"}}));
}

// With a document of attached files alone among the selection, sending
// starts nothing; the same place with nothing selected starts once.
TEST_F(FramePlugin, ADocumentOfAttachedFilesAloneIsNeverSent) {
  open(kDesk);
  const std::string notes = dir() + "/notes.txt";
  std::ofstream(notes) << "plain words\n";
  DocumentNo made = 0;
  ASSERT_EQ(area().ImportDocumentFromSpecificationFile(notes, 0, &made, 0, 0, 1), 1);
  ASSERT_NE(made, 0u);
  area().AllUnselectionOfFolderDocument(0);
  ASSERT_EQ(tile(made)->Select(true, true, false, 0), 1);
  ASSERT_EQ(app().GetNumberOfSelectedAttachOnlyDocuments(), 1u);
  setPlace(0, "Recorder", "-with-files ");
  const auto frameWindow = frame().windowHandle("Paperdesk Main Frame");
  plat::message::sendMessage(frameWindow, paperdesk::kPluginBase + 2, 0, 0);
  area().AllUnselectionOfFolderDocument(0);
  setPlace(0, "Recorder", "-nothing-selected ");
  plat::message::sendMessage(frameWindow, paperdesk::kPluginBase + 2, 0, 0);
  EXPECT_EQ(starts(1), (std::vector<std::vector<std::string>>{{"-nothing-selected"}}));
}

// A place without a name gets no Send item; the items of the
// others stand first, then a separator and Sending Place Setup.
TEST_F(FramePlugin, TheSendMenuListsThePlacesWithAnIconBeforeTheSetup) {
  setPlace(0, "", "");
  setPlace(1, "Recorder", "");
  ASSERT_EQ(frame().NumberOfPluginApplications(), 2u);
  frame().UpdateMenuStatus();
  QMenu* send = nullptr;
  ASSERT_EQ(plat::ui::menuItemPosition(frame().menu(0), paperdesk::cmd::FirstPlugin + 1, plat::ui::By::Command,
                                       &send),
            0);
  const auto shape = [&] {
    std::string out;
    for (int i = 0; i < plat::ui::menuItemCount(send); ++i)
      out += (i ? " " : "") + std::to_string(plat::ui::menuItemCommand(send, i));
    return out;
  };
  EXPECT_EQ(shape(), "32786 0 32810");
  // Rebuilt for one place, then for none.
  setPlace(0, "Recorder", "");
  frame().UpdateMenuStatus();
  EXPECT_EQ(shape(), "32785 0 32810");
}

// "" when the picture matches the golden PNG: left of the name (the
// background and the icon) within a small colour difference everywhere,
// the name (drawn by the font engine) in all but a share of its pixels, so
// that another font version passes while a missing or misplaced name, icon
// or colour does not.  NORVALENT_UPDATE_GOLDENS=1 writes the file anew.
std::string goldenPictureMismatch(const QImage& shown, const std::string& name) {
  const std::string path = std::string(VIEW_TEST_DATA) + "/" + name;
  const QImage actual = shown.convertToFormat(QImage::Format_RGB32);
  if (const char* update = std::getenv("NORVALENT_UPDATE_GOLDENS"); update && std::string(update) == "1")
    return actual.save(QString::fromStdString(path)) ? "" : "cannot write " + path;
  const QImage golden = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  if (golden.isNull()) return "no golden " + path + " (NORVALENT_UPDATE_GOLDENS=1 writes it)";
  if (golden.size() != actual.size())
    return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", golden " +
           std::to_string(golden.width()) + "x" + std::to_string(golden.height());
  int iconDiffers = 0, nameDiffers = 0, namePixels = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      const QColor a = actual.pixelColor(x, y), g = golden.pixelColor(x, y);
      const bool differs = std::abs(a.red() - g.red()) > 40 || std::abs(a.green() - g.green()) > 40 ||
                           std::abs(a.blue() - g.blue()) > 40;
      if (x < 22) iconDiffers += differs;
      else nameDiffers += differs, ++namePixels;
    }
  if (iconDiffers > 2 || nameDiffers * 6 > namePixels) {
    actual.save(QString::fromStdString(path + ".actual.png"));
    return std::to_string(iconDiffers) + " pixels differ left of the name, " + std::to_string(nameDiffers) +
           " of " + std::to_string(namePixels) + " in it (written beside as .actual.png)";
  }
  return "";
}

TEST_F(FramePlugin, TheSendItemsAreMeasuredAndDrawnByTheFrame) {
  setPlace(1, "A sending place with a long name", "");
  ASSERT_EQ(frame().NumberOfPluginApplications(), 2u);
  // Half the menu height a character, at most 15 of them; at least 18 pixels high.
  const int h = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYMENU);
  QSize size;
  ASSERT_TRUE(frame().OnMeasureItem(paperdesk::cmd::FirstPlugin, &size));
  EXPECT_EQ(size, QSize(h / 2 * 8, std::max(h, 18)));
  ASSERT_TRUE(frame().OnMeasureItem(paperdesk::cmd::FirstPlugin + 1, &size));
  EXPECT_EQ(size, QSize(h / 2 * 15, std::max(h, 18)));
  EXPECT_FALSE(frame().OnMeasureItem(paperdesk::cmd::FirstPlugin + 2, &size));

  // File > Send as the menu bar shows it, the second item highlighted.
  frame().UpdateMenuStatus();
  QMenu* send = nullptr;
  ASSERT_EQ(plat::ui::menuItemPosition(frame().menu(0), paperdesk::cmd::FirstPlugin, plat::ui::By::Command, &send),
            0);
  send->popup(frame().mapToGlobal(QPoint(20, 20)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(send));
  const QList<QAction*> items = send->actions();
  ASSERT_GE(items.size(), 2);
  send->setActiveAction(items[1]);
  const QImage picture = send->grab().toImage();
  const QRect first = send->actionGeometry(items[0]), second = send->actionGeometry(items[1]);
  EXPECT_EQ(first.height(), std::max(h, 18));
  EXPECT_EQ(second.height(), std::max(h, 18));
  EXPECT_EQ(goldenPictureMismatch(picture.copy(first), "send_item.png"), "");
  EXPECT_EQ(goldenPictureMismatch(picture.copy(second), "send_item_long_selected.png"), "");
  send->hide();
}

}  // namespace
}  // namespace pdtest
