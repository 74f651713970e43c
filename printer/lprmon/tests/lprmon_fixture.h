#pragma once
// The monitor loaded as the spool module loads it, in a private network
// where the test's LPD peers listen on 127.0.0.1:515.
#include <gtest/gtest.h>
#include <plat/library.h>
#include <plat/registry.h>
#include <plat/spool_backend.h>
#include <plat/spool_monitor.h>
#include <testkit/fixture.h>
#include <testkit/lpd_peer.h>
#include <testkit/suite_root.h>

#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace lprtest {

inline constexpr const char* kPortsKey = "System\\CurrentControlSet\\control\\Print\\Monitors\\QUEUELINK\\Ports";

// Entered once per process, before any test starts a thread.
class PrivateNetwork : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(testkit::enterPrivateNetwork(&why)) << why;
    // A mount namespace of its own too, for the tests that hide a file of
    // the system (entered while the process has one thread).
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
  }
};

// The monitor loaded in this process, with its log and spool files in `tmp`.
class MonitorHost {
 public:
  void start(const std::string& tmp) {
    tmp_ = tmp;
    ::mkdir(tmp_.c_str(), 0700);
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    library_ = plat::Library::load(QUEUELINK_LIBRARY);
    ASSERT_TRUE(library_) << library_.error();
    auto init = library_.function<NvInitializeMonitorExFn>("InitializeMonitorEx");
    lastError_ = library_.function<NvMonitorLastErrorFn>("NvMonitorLastError");
    ASSERT_TRUE(init && lastError_);
    // Short waits, a log, and the defaults of everything else.
    configure({{"Logging", "3"},
               {"LpdCheck", "0"},
               {"RespCheck", "0"},
               {"DstPortToggle", "0"},
               {"SendCtrlFileLevel", "0"},
               {"UserName", ""},
               {"ResultTimer", "1"},
               {"RetryCounter", "5"},
               {"SendTimer", "0"},
               {"CheckSockReadable", "1"}});
    ASSERT_TRUE(init("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\QUEUELINK", &table_));
    // The backend's boxes answer Retry three times, then Cancel.
    plat::spool::backend::enterBackend(0);
  }
  ~MonitorHost() { ::unsetenv("TMPDIR"); }
  void configure(const std::map<std::string, std::string>& values) {
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kPortsKey, key),
              plat::registry::Result::Ok);
    for (const auto& [name, value] : values) key.setString(name, value);
    if (table_.ConfigurePort) {
      ASSERT_TRUE(table_.ConfigurePort(nullptr, nullptr, nullptr));
    }
  }
  void addPortKey(const std::string& name) {
    plat::registry::Key key;
    ASSERT_EQ(
        plat::registry::Key::create(plat::registry::Hive::LocalMachine, std::string(kPortsKey) + "\\" + name, key),
        plat::registry::Result::Ok);
    ASSERT_TRUE(table_.ConfigurePort(nullptr, nullptr, nullptr));
  }

  // One job through the monitor's entries; the result of EndDocPort.
  int printJob(const std::string& port, const std::string& data) {
    void* h = nullptr;
    if (!table_.OpenPort(port.c_str(), &h)) return -1;
    NvDocInfo1 doc{"doc", nullptr, "RAW"};
    if (!table_.StartDocPort(h, "Printer", 7, 1, reinterpret_cast<uint8_t*>(&doc))) {
      table_.ClosePort(h);
      return -2;
    }
    for (size_t at = 0; at < data.size(); at += 1000) {
      uint32_t written = 0;
      const auto n = static_cast<uint32_t>(std::min<size_t>(1000, data.size() - at));
      EXPECT_TRUE(table_.WritePort(h, reinterpret_cast<const uint8_t*>(data.data()) + at, n, &written));
      EXPECT_EQ(written, n);
    }
    const int ended = table_.EndDocPort(h);
    table_.ClosePort(h);
    return ended;
  }

  std::string log() const { return testkit::readFile(tmp_ + "/mylog.txt"); }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The spool files left in the temporary folder.
  size_t spoolFiles() const {
    size_t n = 0;
    if (DIR* d = ::opendir(tmp_.c_str())) {
      while (dirent* e = ::readdir(d)) n += std::string(e->d_name).rfind("lpr", 0) == 0 ? 1 : 0;
      ::closedir(d);
    }
    return n;
  }

  plat::Library library_;
  NvMonitorTable table_{};
  NvMonitorLastErrorFn lastError_ = nullptr;
  std::string tmp_;
};

class MonitorTest : public testkit::SuiteRootTest, public MonitorHost {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    start(rootPath("tmp"));
  }
};

}  // namespace lprtest
