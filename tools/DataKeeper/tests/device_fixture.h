#pragma once
// The executor and the port queue against the real chain: FaxProto bound by
// the executor's loader from the installed program folder, the port server
// in its own process, and the simulated device with its "@MFP" commands on
// a pseudo-terminal in this process.
#include "datakeeper/cfplib_if.h"
#include "datakeeper/thread.h"
#include "datakeeper/trace.h"

#include <devsim/chain.h>
#include <devsim/mfp_device.h>
#include <mfp/command_block.h>

#include <testkit/fixture.h>

#include <memory>
#include <string>
#include <vector>

namespace datakeeper::testing {

inline const std::string kUel = "\x1b%-12345X";

// A text command framed as the tools send it.
inline std::string MfpCommand(const std::string& line) { return kUel + line + "\r\n" + kUel; }

struct SendAnswer {
  bool answered = false;
  uint32_t dicError = 0;
  uint32_t cfpDataType = 0;
  std::string reply;
};

class DeviceTest : public testkit::SuiteRootTest {
 protected:
  DeviceTest() { options.faults = devsim::kAnswerAtOnce; }
  // Starts the chain with `options` and serves the "@MFP" device.
  void start();
  void TearDown() override;

  // Runs one request through the executor on this thread.
  bool Run(CDICMessageAutoBuff& request, std::vector<uint8_t>& answer);
  SendAnswer Send(uint32_t cfpDataType, const std::string& data, const std::string& faxKey = "",
                  const std::string& psaveKey = "");
  uint32_t OnOffLine(uint32_t setting);
  // The progress messages posted so far.
  std::vector<DIC_SEND_PROGRESS_INFO_CFP> Progress();
  size_t runs(uint16_t code) const { return chain.device->runs(code); }
  template <class F>
  auto dev(F&& f) {
    return mfp->with(std::forward<F>(f));
  }

  devsim::ChainOptions options;
  devsim::DeviceChain chain;
  std::shared_ptr<devsim::MfpDevice> mfp;
  CMemoryTraceSink trace;
  std::unique_ptr<CScopedTraceSink> scoped;
  std::unique_ptr<CCfplibIf> executor;
  std::shared_ptr<CItcThreadControlBlock> block;
  uint32_t dummyReadMs = 50;
  uint32_t nextDataId = 1;
};

}  // namespace datakeeper::testing
