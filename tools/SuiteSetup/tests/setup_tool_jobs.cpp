// The first jobs of the setup disc's launcher, the firmware wizard and the
// port set-up.
#include "first_jobs.h"

#include <plat/registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace programs {

// The installed launcher's first job: Next on its welcome page, the
// suite's strip of the menu (where the menus of every country have it),
// then its installer strip, which starts the installed document manager
// from the program folder.  Pointer clicks only: the test's Enter on the
// welcome page reached a later page too, and Enter ends a page.
bool launcherStartedSuite(Suite& suite, Job& job) {
  const auto page = [&](const std::string& title) {
    return suite.processOfWindow("^" + title + "$") > 0 ? suite.focus(title) : "";
  };
  std::string window;
  if (job.step == 0 && !(window = page("Welcome")).empty()) {
    job.count = suite.processOfWindow("^Welcome$");  // the launcher
    // Next, at the page's lower right.
    const std::string size = suite.display().xdotool({"getwindowgeometry", "--shell", window}).out;
    const int width = std::atoi(size.substr(size.find("WIDTH=") + 6).c_str());
    const int height = std::atoi(size.substr(size.find("HEIGHT=") + 7).c_str());
    suite.click(window, width - 40, height - 14);
    ++job.step;
  } else if (job.step == 1 && !(window = page("Menu")).empty()) {
    suite.click(window, 200, 72);
    ++job.step;
  } else if (job.step == 2 && !(window = page("Norvalent-QLS")).empty()) {
    suite.click(window, 200, 235);
    ++job.step;
  }
  if (job.step < 3) return false;
  const plat::process::Process documents = suite.programOfWindow("Digital Paperdesk");
  const int id = static_cast<int>(documents.id());
  if (!documents.valid() || id == job.count) return false;
  // Started by the launcher, from the program folder.
  const bool started = parentProcess(id) == job.count &&
                       testkit::readFile("/proc/" + std::to_string(id) + "/cmdline").starts_with(suite.folder("Program/Paperdesk"));
  endProgram(documents);
  return started;
}

// The firmware wizard's first job: a firmware file the user picks goes
// through its pages (the port controller stopped, the printer found) to
// the device, which takes it whole.
bool firmwareSent(Suite& suite, Job& job) {
  constexpr const char* kTaken =
      "firmware seq=0 code=0 detail=40000 name=NVMF4000.BIN size=40000 destination=Device checksum=ok end=ok";
  if (job.step == 0) {
    job.step = 1;
    job.count = static_cast<int>(occurrences(testkit::readFile(suite.at("DevSim.record")), kTaken));
    const std::string firmware = suite.at("NVMF4000.BIN");
    std::string bytes(40000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    std::ofstream(firmware, std::ios::binary) << bytes;
    const std::string window = suite.focus("Firmware");
    // Welcome: Next (it stops the port controller first); File: the path,
    // Next; Information: Next.  Each page's keys once the page shows.
    const std::string pathField = "1004";
    suite.type(window, "", {"Return"});
    EXPECT_TRUE(suite.waitForFocus("Firmware", pathField));
    suite.type(window, "", {"ctrl+a"});
    suite.type(window, firmware, {"Return"});
    EXPECT_TRUE(suite.waitForFocus("Firmware", [&](const std::string& c) { return !c.empty() && c != pathField; }));
    suite.type(window, "", {"Return"});
  }
  return occurrences(testkit::readFile(suite.at("DevSim.record")), kTaken) > static_cast<size_t>(job.count);
}

// The port set-up's first job: OK writes the line settings it shows into
// the device stack's key and closes it.
bool portSettingsWritten(Suite& suite, Job& job) {
  if (job.step == 0) {
    suite.type(suite.focus("Device Port"), "", {"Return"});
    job.step = 1;
  }
  plat::registry::Key key;
  uint32_t rate = 0;
  return suite.processOfWindow("Device Port") == 0 &&
         plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                   "SOFTWARE\\RQTN\\Norvalent-QLS\\Protocol Control", key) == plat::registry::Result::Ok &&
         key.queryDword("Baud Rate", rate) == plat::registry::Result::Ok && rate != 0;
}

}  // namespace programs
