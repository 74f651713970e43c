// The plug-in bar's sending places run by the main frame over the real
// Adjunct library: a test program put into the library's list records the
// command line it was started with.
#include <paperdesk/app.h>
#include <plat/message.h>
#include <plat/registry.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "adjunct_key.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

class FramePlugin : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    record = dir() + "/plugin.record";
    setenv("PLUGIN_APP_RECORD", record.c_str(), 1);
    setenv("PLUGIN_APP_ACTION", "none", 1);
    // The sending place: the test program with an option of its own.
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                          adjunctComponentKey(app().adjunct.configPath), key),
              plat::registry::Result::Ok);
    key.setDword("Number of plug-in application", 1);
    key.setString("Plug-in application name 0", "Recorder");
    key.setString("Plug-in application file 0", PLUGIN_TEST_APP);
    key.setDword("Plug-in application type 0", 1);
    key.setString("Plug-in application commandline option 0", "-from-bar ");
    // The bar reads its list again when told so.
    const auto bar = plat::message::HWND(uintptr_t(app().GetPluginWindow()));
    ASSERT_NE(bar, 0u);
    plat::message::sendMessage(bar, paperdesk::kPluginBase + 9, 0, 0);
    QApplication::processEvents();
    ASSERT_EQ(frame().NumberOfPluginApplications(), 1u);
  }
  void TearDown() override {
    unsetenv("PLUGIN_APP_RECORD");
    unsetenv("PLUGIN_APP_ACTION");
    ViewTest::TearDown();
  }
  // The argument lists of the program's starts, once `starts` are recorded.
  std::vector<std::vector<std::string>> starts(size_t expected) {
    std::vector<std::vector<std::string>> out;
    for (int wait = 0; wait < 1000; ++wait) {
      out.clear();
      std::ifstream in(record);
      bool ended = false;
      for (std::string line; std::getline(in, line);) {
        if (line == "ARGS") out.emplace_back(), ended = false;
        else if (line == "END") ended = true;
        else if (!out.empty() && !ended && line.rfind("CWD ", 0) != 0 && line.rfind("PID ", 0) != 0)
          out.back().push_back(line);
      }
      if (out.size() >= expected && ended) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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

}  // namespace
}  // namespace pdtest
