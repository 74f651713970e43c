#pragma once
// A send panel in the test process on a program folder of its own
// ("prog" in the suite root): installed as a "Client" PC with the shipped
// texts, database and libraries; every text a test asks for that the
// shipped Language.ini lacks fails the test.
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/startup.h>

#include <testkit/fixture.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <utility>
#include <memory>
#include <string>

namespace dispatcher::testing {

class PanelFixture : public testkit::SuiteRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The settings read, `before` run (a setting a test changes), the panel
  // made with every paper size and resolution offered, shown, and waited
  // for until its first activation has ended its loading.
  void openPanel(const std::function<void()>& before = {});
  // Keys of SDset.lst [Option].
  void setOptions(std::initializer_list<std::pair<const char*, const char*>> keys);
  // A sheet in the common folder: a subject frame and, with a height, a
  // comment frame (and, asked for, the recipient's name).
  void writeSheet(const std::string& name, float commentHeight, bool recipientName = false);
  // Statements on the program folder's fax database, through sqlite3.
  void sql(const std::string& statements);
  // Qt's events pumped until `done` holds (false after `bound`).
  static bool pump(const std::function<bool()>& done,
                   std::chrono::milliseconds bound = std::chrono::milliseconds(30000));

  std::string folder;
  Startup s;
  std::unique_ptr<SendPanel> panel;
};

}  // namespace dispatcher::testing
