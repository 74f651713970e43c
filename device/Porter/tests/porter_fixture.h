#pragma once
// The port controller as a process against the real chain: the device
// stack's settings in a fresh suite root, the simulated fax device in the
// test process, Porter (or porter_host, Porter under a script of box
// answers) started from the program folder, and stand-ins for the programs
// it starts, first in PATH.
#include <testkit/journal_client.h>

#include <devsim/chain.h>
#include <devsim/fax_device.h>

#include <plat/message.h>
#include <plat/process.h>
#include <testkit/fixture.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace porter::testing {

class PorterTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the chain as installed, with these values of the mfp_subkey key.
  void ready(const std::map<std::string, uint32_t>& mfpNumbers = {});
  void setNumber(const std::string& name, uint32_t value);
  // Replaces the program folder's link to PtlCtrl.cfg with a copy in which
  // each "key=value" line of `lines` replaces the line of that key.
  void privateConfig(const std::vector<std::string>& lines);
  void setText(const std::string& key, const std::string& name, const std::string& value);

  // Starts a port controller (`program` "Porter" or "porter_host") with
  // `args`; extra environment lines beside the stand-ins' ones.
  void start(plat::process::Process& out, const std::vector<std::string>& args, const std::string& program = "Porter",
             const std::vector<std::string>& env = {});
  // Runs one to its end (at most 20 s); its exit code.
  uint32_t runToEnd(const std::vector<std::string>& args, const std::string& program = "porter_host",
                    const std::vector<std::string>& env = {});
  // The port controller's window, once it is there (at most 20 s).
  plat::message::HWND window();
  bool gone(plat::process::Process& p, uint32_t ms = 20000);

  // A job entered as the fax sender enters it, released for sending; its id.
  int32_t enterJob(const std::string& number = "0123456");
  // The device answering at once with `faults` added, three tries one second
  // apart (the installed values' form), one job entered and a port
  // controller started on it.
  void startOneJobWith(const std::string& faults);
  std::string sendRows(const std::string& columns);
  // Waits until sendRows(columns) reads `want` (at most `seconds`).
  bool rowsBecome(const std::string& columns, const std::string& want, int seconds = 60);

  // The stand-ins' record: one line a start, "name|arg|arg".
  std::vector<std::string> peerLines();
  std::vector<std::string> peerLinesOnce(size_t count, int seconds = 20);
  std::vector<std::string> askedBoxes();
  // A raw LPD client on 127.0.0.1:port: the bytes, then the answer until the close.
  std::string lpd(int port, const std::string& bytes);

  // The device holds the sample fax (written to the root as SampleFax.tif)
  // from "Norvalent" as waiting reception 0x100, to be fetched as job 0x51.
  void holdSampleFax();

  template <class F>
  auto dev(F&& f) {
    return chain.fax->with(std::forward<F>(f));
  }
  std::string log() const { return chain.log(); }
  // The folder of the test programs (this one, its peers, the test tray).
  static std::string testDirectory();

  devsim::ChainOptions options;
  devsim::DeviceChain chain;
  ledger::testing::Journal journal;
  std::string outFolder, peers, peerLog, askedFile;
  std::vector<plat::process::Process> started;
};

}  // namespace porter::testing
