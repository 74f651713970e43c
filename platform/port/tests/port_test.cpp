// Port names, serial ports over a pseudo-terminal, line settings checked
// with stty, and the time-out semantics of reads and writes.
#include <plat/port.h>

#include <plat/registry.h>

#include <testkit/fixture.h>
#include <testkit/tools.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::port::CommTimeouts;
using plat::port::Dcb;
using plat::port::PseudoTerminal;
using plat::port::SerialPort;
using Clock = std::chrono::steady_clock;

// The terminal settings of a device as stty reads them.
std::string sttyOf(const std::string& device) {
  const testkit::ToolRun r = testkit::runTool({"stty", "-F", device, "-a"});
  return r.out + r.err;
}

// What unshare or mount returns in a child that may not have namespaces.
constexpr int kNoNamespace = 77;

bool writeFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) ::close(fd);
  return ok;
}

// Runs `body` as pid 1 of a new pid namespace (in a user namespace of this
// user), with a /proc of its own or the one mounted here, and returns its
// exit code; kNoNamespace where this machine allows no such namespace.
int inPidNamespace(bool ownProc, const std::function<int()>& body) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  const pid_t outer = ::fork();
  if (outer < 0) return kNoNamespace;
  if (outer == 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID | (ownProc ? CLONE_NEWNS : 0)) != 0 ||
        !writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      ::_exit(kNoNamespace);
    const pid_t first = ::fork();
    if (first == 0) {
      if (ownProc && (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                      ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0))
        ::_exit(kNoNamespace);
      ::_exit(body());
    }
    int status = 0;
    ::_exit(first > 0 && ::waitpid(first, &status, 0) == first && WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  }
  int status = 0;
  return ::waitpid(outer, &status, 0) == outer && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// A forked child that makes and registers a terminal in `registers`, which
// hands its path to `hold`: the child reports it and keeps the terminal
// until it is let go (or killed).  `run` says how the child runs it (as
// it is, or inside a namespace) and gives its exit code.
class HeldTerminal {
 public:
  using Hold = std::function<void(const std::string& path)>;
  using Run = std::function<int(const std::function<int()>&)>;
  HeldTerminal(const std::function<int(const Hold&)>& registers, const Run& run) {
    int report[2], hold[2];
    if (::pipe(report) != 0 || ::pipe(hold) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(report[0]);
      ::close(hold[1]);
      ::_exit(run([&] {
        return registers([&](const std::string& path) {
          (void)!::write(report[1], path.data(), path.size());
          ::close(report[1]);
          char c;
          (void)!::read(hold[0], &c, 1);
        });
      }));
    }
    ::close(report[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char text[256];
    const ssize_t n = pid_ > 0 ? ::read(report[0], text, sizeof text) : 0;
    ::close(report[0]);
    if (n > 0) path_.assign(text, static_cast<size_t>(n));
  }
  ~HeldTerminal() { letGo(SIGKILL); }
  // The registered path; "" when the child made none.
  const std::string& path() const { return path_; }
  // Ends the child (with `signal`, or 0 to let it return) and gives its
  // wait status; -1 once it has been let go.
  int letGo(int signal) {
    if (pid_ <= 0) return -1;
    if (signal != 0) ::kill(pid_, signal);
    ::close(hold_);
    int status = -1;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  std::string path_;
};

const HeldTerminal::Run kInPlace = [](const std::function<int()>& body) { return body(); };

long elapsedMs(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

class PortTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    ASSERT_TRUE(pty_.create());
    ASSERT_TRUE(pty_.registerAs("COM7"));
  }
  void deviceSends(const std::string& bytes) {
    ASSERT_EQ(::write(pty_.masterFd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  PseudoTerminal pty_;
};

TEST_F(PortTest, NamesMapToDevices) {
  EXPECT_EQ(plat::port::nativeDevice("COM1"), "/dev/ttyS0");
  EXPECT_EQ(plat::port::nativeDevice("lpt2"), "/dev/parport1");
  EXPECT_EQ(plat::port::nativeDevice("USB001"), "");
  EXPECT_EQ(plat::port::nativeDevice("COM0"), "");
  EXPECT_EQ(plat::port::nativeDevice("COM7"), pty_.slavePath());
  EXPECT_EQ(plat::port::nativeDevice("com7:"), pty_.slavePath());
  ASSERT_TRUE(plat::port::registerPort("USB001", "/dev/null"));
  EXPECT_EQ(plat::port::nativeDevice("USB001"), "/dev/null");
  const std::vector<std::string> inUse = plat::port::comPortsInUse();
  EXPECT_NE(std::find(inUse.begin(), inUse.end(), "COM7"), inUse.end());
  pty_.close();
  EXPECT_EQ(plat::port::nativeDevice("COM7"), "/dev/ttyS6");
  // A pair closed after another took its name over leaves the name to it.
  PseudoTerminal first, second;
  ASSERT_TRUE(first.create() && first.registerAs("COM8") && second.create() && second.registerAs("COM8"));
  first.close();
  EXPECT_EQ(plat::port::nativeDevice("COM8"), second.slavePath());
  second.close();
  EXPECT_EQ(plat::port::nativeDevice("COM8"), "/dev/ttyS7");
}

TEST_F(PortTest, LineSettingsReachTheTerminal) {
  SerialPort port;
  ASSERT_TRUE(port.open("COM7"));
  Dcb dcb;
  ASSERT_TRUE(port.getState(dcb));
  dcb.BaudRate = 9600;
  dcb.ByteSize = 7;
  dcb.Parity = plat::port::EVENPARITY;
  dcb.StopBits = plat::port::TWOSTOPBITS;
  dcb.fOutxCtsFlow = true;
  dcb.fRtsControl = plat::port::RTS_CONTROL_HANDSHAKE;
  dcb.fOutxDsrFlow = true;
  dcb.fDsrSensitivity = true;
  ASSERT_TRUE(port.setState(dcb));
  const std::string stty = " " + sttyOf(pty_.slavePath());
  EXPECT_NE(stty.find("speed 9600 baud"), std::string::npos) << stty;
  for (const char* flag : {" cstopb", " crtscts", " cread", " clocal", " -icanon", " -echo", "-opost"})
    EXPECT_NE(stty.find(flag), std::string::npos) << flag << " in " << stty;
  // What the pseudo-terminal and Linux lack is recorded, not failed: a pty
  // keeps 8 data bits without parity, and has no modem lines.
  EXPECT_NE(stty.find(" cs8"), std::string::npos);
  auto noted = [&](const char* what) {
    for (const std::string& n : port.notes())
      if (n.rfind(what, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(noted("OutxDsrFlow"));
  EXPECT_TRUE(noted("DsrSensitivity"));
  EXPECT_TRUE(noted("ByteSize"));
  EXPECT_TRUE(noted("Parity"));
  Dcb back;
  ASSERT_TRUE(port.getState(back));
  EXPECT_TRUE(back.fOutxDsrFlow);
  EXPECT_EQ(back.StopBits, plat::port::TWOSTOPBITS);

  dcb.BaudRate = 19200;
  dcb.ByteSize = 8;
  dcb.Parity = plat::port::ODDPARITY;
  dcb.StopBits = plat::port::ONESTOPBIT;
  dcb.fOutxCtsFlow = false;
  dcb.fRtsControl = plat::port::RTS_CONTROL_ENABLE;
  ASSERT_TRUE(port.setState(dcb));
  const std::string stty2 = " " + sttyOf(pty_.slavePath());
  for (const char* flag : {"speed 19200 baud", " cs8", " -cstopb", " -crtscts"})
    EXPECT_NE(stty2.find(flag), std::string::npos) << flag << " in " << stty2;

  dcb.BaudRate = 12345;
  EXPECT_FALSE(port.setState(dcb));
  EXPECT_EQ(port.lastError(), plat::port::ERROR_INVALID_PARAMETER);
}

TEST_F(PortTest, OpenIsNotShared) {
  SerialPort first, second;
  ASSERT_TRUE(first.open("COM7"));
  EXPECT_FALSE(first.open("COM7"));
  EXPECT_FALSE(second.open("COM7"));
  EXPECT_EQ(second.lastError(), plat::port::ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(first.close());
  EXPECT_FALSE(first.close());
  EXPECT_TRUE(second.open("COM7"));
  SerialPort missing;
  EXPECT_FALSE(missing.open("COM31"));
  EXPECT_NE(missing.lastError(), 0u);
}

// A terminal's name stands for it whatever is done to the device file:
// another account's program may need a chmod or chown to open it.
TEST_F(PortTest, ANameStillOpensItsTerminalAfterItsFileChanges) {
  const std::string path = pty_.slavePath();
  struct Case {
    const char* what;
    std::function<int()> change;
  } cases[] = {
      {"chmod 600", [&] { return ::chmod(path.c_str(), 0600); }},
      {"chmod 666", [&] { return ::chmod(path.c_str(), 0666); }},
      {"chown to its own owner", [&] { return ::chown(path.c_str(), ::geteuid(), static_cast<gid_t>(-1)); }},
      {"touched", [&] { return ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a new change time, not the one it had
    ASSERT_EQ(c.change(), 0);
    SerialPort port;
    EXPECT_TRUE(port.open("COM7")) << port.lastError();
  }
}

// A name whose registration outlived its terminal (the program that made it
// was killed) stands for nothing, not for the terminal the kernel gave the
// freed path to next, which stays free of the name's openers; the name
// stands for that one again once it is registered anew.  The redirector
// registers its terminal by its path: that name is the killed program's too.
TEST_F(PortTest, ANameStandsOnlyForTheTerminalItWasRegisteredWith) {
  struct Registrar {
    const char* how;
    std::function<bool(PseudoTerminal&)> registers;
  } registrars[] = {
      {"as a terminal", [](PseudoTerminal& t) { return t.registerAs("COM9"); }},
      {"by the terminal's path", [](PseudoTerminal& t) { return plat::port::registerPort("COM9", t.slavePath()); }},
  };
  for (const Registrar& registrar : registrars) {
    SCOPED_TRACE(registrar.how);
    // Killed while it holds its terminal, so its name stays.
    HeldTerminal gone(
        [&](const HeldTerminal::Hold& hold) {
          PseudoTerminal terminal;
          if (terminal.create() && registrar.registers(terminal)) hold(terminal.slavePath());
          return 1;
        },
        kInPlace);
    const std::string stalePath = gone.path();
    const int status = gone.letGo(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && !stalePath.empty());
    ASSERT_EQ(plat::port::nativeDevice("COM9"), stalePath);
    // The next terminals made take the lowest free numbers: one of them gets
    // the freed path, unless another program took it first.
    std::vector<std::unique_ptr<PseudoTerminal>> made;
    PseudoTerminal* next = nullptr;
    while (next == nullptr && made.size() < 64) {
      made.push_back(std::make_unique<PseudoTerminal>());
      ASSERT_TRUE(made.back()->create());
      if (made.back()->slavePath() == stalePath) next = made.back().get();
    }
    if (next == nullptr) GTEST_SKIP() << "another program took " << stalePath;
    SerialPort byName, byPath;
    EXPECT_FALSE(byName.open("COM9"));
    EXPECT_EQ(byName.lastError(), plat::port::ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(byPath.open(stalePath)) << "the name's open left the terminal locked";
    byPath.close();
    plat::registry::Key ports;
    ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, plat::port::kPortsKey, ports),
              plat::registry::Result::Ok);
    struct Case {
      const char* how;
      std::function<bool()> registers;
    } cases[] = {
        // First, while the killed program's mark is still kept.
        {"written for another terminal by a writer that keeps no marks",
         [&] { return ports.setString("COM9", pty_.slavePath()) == plat::registry::Result::Ok; }},
        {"registered as the terminal it is", [&] { return next->registerAs("COM9"); }},
        {"registered by its path", [&] { return plat::port::registerPort("COM9", stalePath); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.how);
      ASSERT_TRUE(c.registers());
      SerialPort port;
      EXPECT_TRUE(port.open("COM9")) << port.lastError();
    }
    ASSERT_TRUE(plat::port::registerPort("COM9", ""));
  }
}

// A registrar in another pid namespace than the opener cannot be looked up
// by its pid: its terminal's name opens as written, both ways, whether the
// namespace has a /proc of its own or sees the outer one.
TEST_F(PortTest, ANameRegisteredInAnotherPidNamespaceOpens) {
  for (const bool ownProc : {true, false}) {
    SCOPED_TRACE(ownProc ? "with a /proc of its own" : "with the outer /proc");
    HeldTerminal inside(
        [](const HeldTerminal::Hold& hold) {
          PseudoTerminal terminal;
          if (!terminal.create() || !terminal.registerAs("COM9")) return 1;
          hold(terminal.slavePath());
          return 0;
        },
        [&](const std::function<int()>& body) { return inPidNamespace(ownProc, body); });
    SerialPort fromOutside;
    const bool opened = !inside.path().empty() && fromOutside.open("COM9");
    const int error = fromOutside.lastError();
    fromOutside.close();
    const int status = inside.letGo(0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no pid namespaces here";
    ASSERT_FALSE(inside.path().empty()) << "the registrar inside made no terminal";
    EXPECT_TRUE(opened) << "registered inside, opened outside: " << error;

    // The fixture's terminal, registered out here, opened from inside.
    EXPECT_EQ(inPidNamespace(ownProc,
                             [] {
                               SerialPort fromInside;
                               return fromInside.open("COM7") ? 0 : 2;
                             }),
              0)
        << "registered outside, opened inside";
    ASSERT_TRUE(plat::port::registerPort("COM9", ""));
  }
}

// A terminal's name whose mark cannot be kept is not registered at all: a
// name without its mark would open whatever terminal gets the path next.
TEST_F(PortTest, ATerminalsNameIsNotRegisteredWithoutItsMark) {
  const std::string store = rootPath(plat::registry::kStoreFileName);
  const auto sql = [&](const std::string& text) { return testkit::runTool({"sqlite3", store, text}).ok(); };
  ASSERT_TRUE(
      sql("CREATE TRIGGER no_marks BEFORE INSERT ON vals WHEN instr(NEW.path, 'Terminals') > 0 "
          "BEGIN SELECT RAISE(ABORT, 'no marks'); END"));
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.create());
  struct Case {
    const char* how;
    std::function<bool()> registers;
  } cases[] = {
      {"as a terminal", [&] { return terminal.registerAs("COM6"); }},
      {"by the terminal's path", [&] { return plat::port::registerPort("COM6", terminal.slavePath()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_FALSE(c.registers());
    EXPECT_EQ(plat::port::nativeDevice("COM6"), "/dev/ttyS5");
  }
  // A device that stays needs no mark.
  EXPECT_TRUE(plat::port::registerPort("COM6", "/dev/null"));
  EXPECT_EQ(plat::port::nativeDevice("COM6"), "/dev/null");
  ASSERT_TRUE(sql("DROP TRIGGER no_marks"));
  EXPECT_TRUE(terminal.registerAs("COM6"));
  EXPECT_EQ(plat::port::nativeDevice("COM6"), terminal.slavePath());
}

TEST_F(PortTest, ReadTimeoutsKeepTheirMeaning) {
  SerialPort port;
  ASSERT_TRUE(port.open("COM7"));
  uint8_t buf[64];
  uint32_t got = 0;

  // Total limit: a partial read succeeds with what came.
  ASSERT_TRUE(port.setTimeouts(CommTimeouts{0, 0, 150, 0, 0}));
  deviceSends("abc");
  auto t0 = Clock::now();
  ASSERT_TRUE(port.read(buf, sizeof buf, got));
  EXPECT_EQ(got, 3u);
  EXPECT_GE(elapsedMs(t0), 140);

  // Enough bytes end the read before the limit.
  deviceSends("0123456789");
  t0 = Clock::now();
  ASSERT_TRUE(port.read(buf, 10, got));
  EXPECT_EQ(got, 10u);
  EXPECT_LT(elapsedMs(t0), 140);

  // Interval limit: the gap after the last byte ends the read.
  ASSERT_TRUE(port.setTimeouts(CommTimeouts{30, 0, 5000, 0, 0}));
  deviceSends("xy");
  t0 = Clock::now();
  ASSERT_TRUE(port.read(buf, sizeof buf, got));
  EXPECT_EQ(got, 2u);
  EXPECT_LT(elapsedMs(t0), 2000);

  // MAXDWORD interval with no totals: at once, also with nothing there.
  ASSERT_TRUE(port.setTimeouts(CommTimeouts{plat::port::MAXDWORD, 0, 0, 0, 0}));
  t0 = Clock::now();
  ASSERT_TRUE(port.read(buf, sizeof buf, got));
  EXPECT_EQ(got, 0u);
  EXPECT_LT(elapsedMs(t0), 100);

  // MAXDWORD interval and multiplier: the first byte ends the wait.
  ASSERT_TRUE(port.setTimeouts(CommTimeouts{plat::port::MAXDWORD, plat::port::MAXDWORD, 3000, 0, 0}));
  std::thread later([&] {  // the device answers late: the read must wait for its byte
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    deviceSends("Z");
  });
  t0 = Clock::now();
  ASSERT_TRUE(port.read(buf, sizeof buf, got));
  later.join();
  EXPECT_EQ(got, 1u);
  EXPECT_LT(elapsedMs(t0), 2000);
  ASSERT_TRUE(port.setTimeouts(CommTimeouts{plat::port::MAXDWORD, plat::port::MAXDWORD, 80, 0, 0}));
  ASSERT_TRUE(port.read(buf, sizeof buf, got));
  EXPECT_EQ(got, 0u);
}

TEST_F(PortTest, WriteTotalLimitEndsABlockedWrite) {
  SerialPort port;
  ASSERT_TRUE(port.open("COM7"));
  ASSERT_TRUE(port.setTimeouts(CommTimeouts{0, 0, 0, 0, 100}));
  // Nobody reads the master: the terminal's queues fill up.
  std::vector<uint8_t> big(4 << 20, 'w');
  uint32_t written = 0;
  const auto t0 = Clock::now();
  ASSERT_TRUE(port.write(big.data(), static_cast<uint32_t>(big.size()), written));
  EXPECT_LT(written, big.size());
  EXPECT_GE(elapsedMs(t0), 90);
  uint8_t small[4] = {1, 2, 3, 4};
  port.purge();
  EXPECT_TRUE(port.setup(2560, 2560));
  EXPECT_TRUE(port.close());
  EXPECT_FALSE(port.write(small, 4, written));
  EXPECT_EQ(port.lastError(), plat::port::ERROR_INVALID_HANDLE);
}

}  // namespace
