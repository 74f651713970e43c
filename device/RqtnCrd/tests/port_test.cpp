// The library on a pseudo-terminal through the real chain: a program opens
// the virtual COM port, talks to the simulated device's modem and closes
// the port again; socat does the same as an independent fax program.
#include "redirector.h"

#include <devsim/at_modem.h>
#include <devsim/chain.h>
#include <mfp/command_block.h>
#include <mfp/settings.h>

#include <plat/folders.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/wait.h>
#include <testkit/without_suite_root.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace rqtncrd {
namespace {

class PortTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    ASSERT_TRUE(chain.start(root(), devsim::ChainOptions{})) << chain.error();
    const std::string key = chain.installed.mfpSubkey;
    const auto set = [&](const char* name, uint32_t v) {
      ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, key, name, v));
    };
    set("AT Read Count", 0);
    set("ShortPoll", 5);
    set("LongPoll", 20);
    set("StarFax", 0);
    set("Redirector Stop Wait", 3000);
    set("Redirector Unload Pause", 0);
    ASSERT_TRUE(mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, key, "Redirect Port", "COM8", 4));
    modem = devsim::ServeAtModem(*chain.fax);
  }
  void TearDown() override {
    if (fd >= 0) ::close(fd);
    lib = plat::Library();
    chain.stop();
    SuiteRootTest::TearDown();
  }
  void load() {
    lib = plat::Library::load(chain.folder("RqtnCrd.dll"));
    ASSERT_TRUE(lib) << lib.error();
    auto iface = lib.function<InterfaceFn>("Interface");
    ASSERT_NE(iface, nullptr);
    ASSERT_TRUE(iface()->complete());
  }
  // Reads until `text` has come (ten seconds at most).
  std::string readUntil(const std::string& text) {
    std::string got;
    for (int i = 0; i < 1000 && got.find(text) == std::string::npos; ++i) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN) != 0) {
        char b[256];
        const ssize_t n = ::read(fd, b, sizeof b);
        if (n > 0) got.append(b, static_cast<size_t>(n));
      }
    }
    return got;
  }
  uint32_t sessionsEnded() { return chain.device->runs(mfp::EndSession); }

  devsim::DeviceChain chain;
  std::shared_ptr<devsim::AtModem> modem;
  plat::Library lib;
  int fd = -1;
};

// Without a suite root the port has no link: never a "dev" folder where the
// program that loads the port was started.
TEST(PortLink, WithoutASuiteRootThePortHasNoLink) {
  if (!testkit::canRunWithoutSuiteRoot()) GTEST_SKIP() << "only root can take a user id without a home";
  const testkit::RunWithoutSuiteRoot run =
      testkit::runWithoutSuiteRoot([] { return PortLinkPath("COM8").empty() ? 0 : 1; });
  EXPECT_EQ(run.status, 0);
}

TEST_F(PortTest, AProgramOpensThePortTalksToTheModemAndClosesIt) {
  ASSERT_NO_FATAL_FAILURE(load());
  const std::string link = PortLinkPath("COM8");
  EXPECT_EQ(plat::port::nativeDevice("COM8"), std::string(::realpath(link.c_str(), nullptr)));
  fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "AT\r", 3), 3);
  EXPECT_NE(readUntil("\r\nOK\r\n").find("\r\nOK\r\n"), std::string::npos);
  chain.fax->with([&](devsim::FaxState&) { modem->offer = "\r\nRING\r\n"; });
  EXPECT_NE(readUntil("RING").find("\r\nRING\r\n"), std::string::npos);
  ASSERT_EQ(::write(fd, "ATD5\r", 5), 5);
  EXPECT_NE(readUntil("CONNECT").find("CONNECT"), std::string::npos);
  const std::string page(3000, 'f');
  ASSERT_EQ(::write(fd, page.data(), page.size()), ssize_t(page.size()));
  testkit::waitUntil([&] { return chain.fax->with([&](devsim::FaxState&) { return modem->data.size(); }) >= page.size(); });
  EXPECT_EQ(chain.fax->with([&](devsim::FaxState&) { return modem->data; }), page);
  // Closing the port ends the stream and its device session.
  const uint32_t ended = sessionsEnded();
  ::close(fd);
  fd = -1;
  testkit::waitUntil([&] { return sessionsEnded() != ended; });
  EXPECT_EQ(sessionsEnded(), ended + 1);
  // And the port opens again (the device has hung up meanwhile).
  chain.fax->with([&](devsim::FaxState&) { modem->connected = false; });
  fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "ATH\r", 4), 4);
  EXPECT_NE(readUntil("OK").find("OK"), std::string::npos);
  ::close(fd);
  fd = -1;
  lib = plat::Library();
  EXPECT_FALSE(plat::path::exists(link));
}

TEST_F(PortTest, SocatAsTheFaxProgramGetsTheModemsAnswer) {
  ASSERT_NO_FATAL_FAILURE(load());
  // socat ends shortly after its input, which ends once the answer is in.
  testkit::ToolProcess socat;
  ASSERT_TRUE(socat.start({"socat", "-t", "1", "-", "FILE:" + PortLinkPath("COM8") + ",raw,echo=0"}));
  ASSERT_TRUE(socat.write("AT\r"));
  std::string got;
  while (got.find("\r\nOK\r\n") == std::string::npos)
    if (const auto line = socat.readLine(std::chrono::seconds(30))) got += *line + "\n";
    else break;
  EXPECT_NE(got.find("\r\nOK\r\n"), std::string::npos) << got;
  socat.closeInput();
  EXPECT_EQ(socat.wait(std::chrono::seconds(20)), 0);
  chain.fax->with([&](devsim::FaxState&) { EXPECT_EQ(modem->commands, std::vector<std::string>{"AT"}); });
}

TEST_F(PortTest, TheFaxProgramsPrioritiesGoIntoItsFilesWhenItIsInstalled) {
  const std::string modems = rootPath("mdmrqtn.inf");
  ASSERT_TRUE(testkit::writeFile(modems, "[Strings]\r\nModem1=Alpha\r\nModem2=Beta\r\n"));
  const std::string windowsIni = plat::path::join(plat::folders::windowsFolder(), "SFW32.INI");
  // Not installed: nothing is written.
  WriteFaxProgramPriorities(chain.installed.mfpSubkey, modems);
  EXPECT_FALSE(plat::path::exists(windowsIni));
  const std::string folder = rootPath("fax");
  ASSERT_TRUE(plat::path::ensureFolder(folder));
  plat::registry::Key k;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "Software\\MEGASOFT\\STARFAX", k),
            plat::registry::Result::Ok);
  ASSERT_EQ(k.setString("InstallPath", folder), plat::registry::Result::Ok);
  ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, chain.installed.mfpSubkey, "PriorityServer", 4));
  WriteFaxProgramPriorities(chain.installed.mfpSubkey, modems);
  const std::string modemIni = plat::path::join(folder, "SFWMODEM.INI");
  for (const char* modem : {"Alpha", "Beta"}) {
    SCOPED_TRACE(modem);
    EXPECT_EQ(plat::profile::getText(modem, "PriorityClass", "", modemIni), "2");
    EXPECT_EQ(plat::profile::getText(modem, "PriorityCurrent", "", modemIni), "1");
    EXPECT_EQ(plat::profile::getText(modem, "PriorityServer", "", modemIni), "4");
    EXPECT_EQ(plat::profile::getText(modem, "PrioritySerial", "", modemIni), "6");
  }
  EXPECT_EQ(plat::profile::sectionNames(modemIni).size(), 2u);
  EXPECT_EQ(plat::profile::getText("Priority", "Server", "", windowsIni), "4");
  EXPECT_EQ(plat::profile::getText("Priority", "Serial", "", windowsIni), "6");

  // Into a file of the fax program's own: sections found in any case get
  // their keys beside theirs, new ones go at the end, a quoted name counts,
  // and the names end at the first missing number.
  ASSERT_TRUE(testkit::writeFile(modems, "[Strings]\r\nModem1=Alpha\r\nmodem2=\"Beta\"\r\nMODEM3 = Gamma\r\n"
                                         "Modem5=Skipped\r\n"));
  ASSERT_TRUE(testkit::writeFile(modemIni, "; fax modems\r\n[beta]\r\nPriorityServer=9\r\nSpeed=14400\r\n\r\n"
                                           "[Gamma]\r\nInit=ATZ\r\n"));
  WriteFaxProgramPriorities(chain.installed.mfpSubkey, modems);
  const std::string priorities = "PriorityClass=2\r\nPriorityCurrent=1\r\nPriorityServer=4\r\nPrioritySerial=6\r\n";
  EXPECT_EQ(testkit::readFile(modemIni),
            "; fax modems\r\n[beta]\r\nPriorityServer=4\r\nSpeed=14400\r\nPriorityClass=2\r\nPriorityCurrent=1\r\n"
            "PrioritySerial=6\r\n\r\n[Gamma]\r\nInit=ATZ\r\n" +
                priorities + "[Alpha]\r\n" + priorities);
  EXPECT_EQ(testkit::readFile(windowsIni), "[Priority]\r\nClass=2\r\nCurrent=1\r\nServer=4\r\nSerial=6\r\n");
}

}  // namespace
}  // namespace rqtncrd
