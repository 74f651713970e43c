#pragma once
// The scanner driver as the setup installs it in a fresh suite root: the
// device stack's folder (links to the program folder, with drvcfg.cfg), the
// driver's registry key, and the stand-in panel as "Operface.so".  Tests in
// process run with that folder as the current directory; process tests
// start the host from it.
#include <devsim/chain.h>
#include <devsim/scanner.h>

#include <plat/message.h>
#include <plat/port.h>
#include <plat/process.h>
#include <testkit/fixture.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace scanhost::testing {

inline constexpr const char* kDriverKey = "SOFTWARE\\RQTN\\Norvalent-QLS\\QLS Scanner";

class ScanHostTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets (or with nullopt removes) one key of drvcfg.cfg; a key that is not
  // there is added at the end of its section.
  void setKey(const std::string& section, const std::string& key, const std::optional<std::string>& value);
  // Links a library of the test folder into the driver folder as `as`.
  void linkTestLibrary(const std::string& file, const std::string& as);
  // The panel library linked as "Operface.so" (the stand-in unless a test
  // names another), linked again after the device's install.
  void usePanel(const std::string& path);
  std::string driverPath(const std::string& name) const { return folder + "/" + name; }

  // Starts `program` (of the test folder, "ScanHost" of the program folder,
  // or a full path) from the driver folder.
  plat::process::Process& start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                                const std::string& program = "scanhost_testhost");
  // The host's window (at most 20 s); 0 when none came.
  plat::message::HWND window(uint32_t processId);
  bool ended(plat::process::Process& p, uint32_t ms = 20000);
  // The stand-in panel's calls, one a line.
  std::vector<std::string> panelCalls() const;
  // Waits until the panel has made `call` (at most 20 s).
  bool panelCalled(const std::string& call) const;
  std::string traceText() const;

  // Starts the simulated scanner behind the port server, reporting `caps`
  // and scanning as `setup` says, with the device stack's settings as the
  // installer writes them (the driver's files stay as the test set them).
  void startDevice(const devsim::ScannerCaps& caps = {}, const devsim::ScanSetup& setup = {},
                   const std::string& faults = "");
  devsim::DeviceChain chain;
  // The device answers each command at once; false: first an
  // acknowledgement, then the answer when the link asks for it (which the
  // link does 200 ms later), as a device that is busy with each command.
  bool answersAtOnce = true;
  // The device of one case of a table: the first case's acknowledges each
  // command and scans into its memory for the polls `setup` gives, the
  // others' answer at once with the page ready.
  void startCaseDevice(bool firstCase, devsim::ScanSetup setup);
  // After the device's install has linked the shipped files again.
  virtual void deviceInstalled() {}

  std::string folder;
  std::string panelLog;
  std::deque<plat::process::Process> started;

 private:
  // The installed port name is this root's own pseudo-terminal, with
  // nobody at its other end: a host started without the device finds a port
  // that opens and stays silent, never the machine's serial device that
  // the name stands for unregistered, which another program may hold.
  plat::port::PseudoTerminal quietPort_;
  std::vector<std::string> lines_;
  std::string panel_;
  void writeConfig();
  std::string cwd_;
};

std::string testFolder();

}  // namespace scanhost::testing
