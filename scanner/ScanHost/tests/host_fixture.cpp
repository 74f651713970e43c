/*
 * Gives each test a freshly installed driver folder, a registry key that points at it and a panel
 * link, then starts hosts and a simulated device against them. SetUp reads the installed
 * drvcfg.cfg into lines_, and from then on that copy is the master: setKey edits it and
 * writeConfig writes the file anew from it. SetUp has to come first, since the other methods build
 * their paths from folder and panelLog. Results are checked through the files the processes leave,
 * read again from the start on each call.
 */
#include "host_fixture.h"

#include <devsim/install.h>
#include <testkit/wait.h>

#include <plat/path.h>
#include <plat/registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace scanhost::testing {

// readlink adds no terminating zero, so the string is built from the returned length. A binary at
// /a/b/tests gives "/a/b"; a failed read gives the current directory.
std::string testFolder() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  const std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/'));
}

namespace {

// A file that cannot be opened reads as empty, so a log nobody has written yet means no calls, not
// an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

void ScanHostTest::SetUp() {
  SuiteRootTest::SetUp();
  const devsim::Installed installed = devsim::installDeviceStack({});
  ASSERT_TRUE(installed.ok) << installed.error;
  folder = installed.folder;
  ASSERT_TRUE(quietPort_.create() && quietPort_.registerAs(devsim::InstallOptions{}.portName));
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kDriverKey, key),
            plat::registry::Result::Ok);
  key.setString("Directory Path", folder);
  usePanel(testFolder() + "/OperfaceStandIn.so");
  lines_.clear();
  // The shipped file, as lines without their CR LF.
  std::string text = readFile(folder + "/drvcfg.cfg");
  ASSERT_FALSE(text.empty());
  // For "a\r\nb" the first pass stores "a" and moves to 3; the second finds no CR LF, and substr
  // cuts the oversized count to the rest, "b". A final CR LF adds no empty line.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines_.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  writeConfig();
  panelLog = rootPath("panel.log");
  // The stand-in panel of a host in this process logs there too.
  ::setenv("OPERFACE_STANDIN_LOG", panelLog.c_str(), 1);
  char cwd[4096];
  cwd_ = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  ASSERT_EQ(::chdir(folder.c_str()), 0);
}

// Leaves nothing for a following SetUp to trip over, as a test may run the pair again between its
// cases. The current directory is restored before the base class's teardown.
void ScanHostTest::TearDown() {
  chain.stop();
  for (plat::process::Process& p : started)
    if (p.running()) {
      p.terminate(9);
      p.wait(5000);
    }
  started.clear();
  quietPort_.close();
  if (::chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << cwd_;
  SuiteRootTest::TearDown();
}

void ScanHostTest::startDevice(const devsim::ScannerCaps& caps, const devsim::ScanSetup& setup,
                               const std::string& faults) {
  devsim::ChainOptions o;
  o.profile.extendedItems = devsim::scannerCapabilityItems(caps);
  o.faults = (answersAtOnce ? "any direct\n" : "") + faults;
  o.beforeStart = [setup](devsim::Device& d) { devsim::installScanner(d, setup); };
  ASSERT_TRUE(chain.start(plat::path::suiteRoot(), o)) << chain.error();
  // The install linked the shipped drvcfg.cfg and panel again.
  writeConfig();
  // Passing panel_ itself is harmless: usePanel only assigns it to itself before linking.
  usePanel(panel_);
  deviceInstalled();
}

// setup is a copy, so the caller's runningPolls stays as it was, but answersAtOnce keeps its new
// value for later startDevice calls.
void ScanHostTest::startCaseDevice(bool firstCase, devsim::ScanSetup setup) {
  answersAtOnce = !firstCase;
  if (!firstCase) setup.runningPolls = 0;
  startDevice({}, setup);
}

// The name is removed first because the install puts a link there, and writing through it would
// change the shipped file.
void ScanHostTest::writeConfig() {
  const std::string path = folder + "/drvcfg.cfg";
  ::unlink(path.c_str());
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines_) out << l << "\r\n";
}

// With lines "[A]", "x=1", "[B]", setting y in A stops at "[B]" with end 2 and inserts "y=2"
// before it. Names must match exactly, including case.
void ScanHostTest::setKey(const std::string& section, const std::string& key, const std::optional<std::string>& value) {
  bool inSection = false;
  size_t end = lines_.size();
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].starts_with("[")) {
      if (inSection) {
        end = i;
        break;
      }
      inSection = lines_[i] == "[" + section + "]";
      continue;
    }
    if (inSection && lines_[i].starts_with(key + "=")) {
      if (value)
        lines_[i] = key + "=" + *value;
      else
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      writeConfig();
      return;
    }
  }
  if (!value) return;
  // Leaving the loop at the next header keeps inSection true, so this holds only when no header
  // matched.
  if (!inSection && end == lines_.size()) {
    lines_.push_back("[" + section + "]");
    end = lines_.size();
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), key + "=" + *value);
  writeConfig();
}

// A link made here as "Operface.so" lasts only until startDevice, which links panel_ again.
void ScanHostTest::linkTestLibrary(const std::string& file, const std::string& as) {
  const std::string link = folder + "/" + as;
  ::unlink(link.c_str());
  ASSERT_EQ(::symlink((testFolder() + "/" + file).c_str(), link.c_str()), 0) << as;
}

void ScanHostTest::usePanel(const std::string& path) {
  panel_ = path;
  const std::string link = folder + "/Operface.so";
  ::unlink(link.c_str());
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0) << path;
}

plat::process::Process& ScanHostTest::start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                            const std::string& program) {
  std::vector<std::string> argv{program == "ScanHost"   ? plat::path::programFolder() + "/ScanHost"
                                 : program.front() == '/' ? program
                                                          : testFolder() + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  plat::process::StartOptions o;
  o.currentFolder = folder;
  std::vector<std::string> environment = plat::process::currentEnvironment();
  environment.push_back("OPERFACE_STANDIN_LOG=" + panelLog);
  environment.insert(environment.end(), env.begin(), env.end());
  o.environment = environment;
  // A deque keeps references to earlier processes valid when another is added; they end with
  // TearDown's clear.
  started.emplace_back();
  EXPECT_EQ(plat::process::Process::start(argv, o, started.back()), plat::ipc::Result::Ok);
  return started.back();
}

plat::message::HWND ScanHostTest::window(uint32_t processId) {
  plat::message::HWND found = 0;
  testkit::waitUntil(
      [&] {
        for (plat::message::HWND w : plat::message::enumWindows()) {
          uint32_t pid = 0;
          plat::message::windowThreadProcessId(w, &pid);
          if (pid == processId && plat::message::windowClassName(w) == "qtscmain") found = w;
        }
        return found != 0;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(10));
  return found;
}

bool ScanHostTest::ended(plat::process::Process& p, uint32_t ms) {
  return p.wait(ms).signalled();
}

std::vector<std::string> ScanHostTest::panelCalls() const {
  std::vector<std::string> out;
  std::istringstream in(readFile(panelLog));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Whole lines are compared, so a half-written one matches on a later poll. Earlier calls count
// too, so this cannot wait for a repeat.
bool ScanHostTest::panelCalled(const std::string& call) const {
  return testkit::waitUntil(
      [&] {
        const std::vector<std::string> calls = panelCalls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
      },
      std::chrono::seconds(20), std::chrono::milliseconds(10));
}

// Reads once without waiting, so the host must already have passed the point of interest.
std::string ScanHostTest::traceText() const { return readFile(folder + "/Scndrv.log"); }

}  // namespace scanhost::testing
