#pragma once
// The fax protocol control through the real chain: FaxProto loaded by name
// from the program folder (binding FaxSteps there, which starts the port
// server), the simulated fax device on a pseudo-terminal in this process.
#include <devsim/chain.h>
#include <devsim/fax_services.h>
#include <faxproto/faxproto.h>
#include <faxsteps/job_rows.h>
#include <mfp/command_block.h>

#include <plat/library.h>
#include <plat/process.h>
#include <testkit/fixture.h>

#include <cstdint>
#include <string>
#include <vector>

namespace faxproto::testing {

using Bytes = std::vector<uint8_t>;

struct Ctl {
  MfpCtlStartFn start = nullptr;
  MfpCtlEndFn end = nullptr;
  MfpCtlGetDevCapFn devCap = nullptr;
  MfpCtlDCOpenFn dcOpen = nullptr;
  MfpCtlDCTransferFn dcTransfer = nullptr;
  MfpCtlDCCloseFn dcClose = nullptr;
  MfpCtlReqCancelJobFn cancelJob = nullptr;
  MfpCtlGetDevStatusFn status = nullptr;
  MfpCtlFaxRcvReqFn faxRcvReq = nullptr;
  MfpCtlPowerSaveFn powerSave = nullptr;
  MfpCtlGetPowerSaveFn getPowerSave = nullptr;
  MfpCtlReadPortDataFn readPort = nullptr;
  MfpCtlWritePortDataFn writePort = nullptr;
  MfpCtlStartScannerReqFn startScanner = nullptr;
  MfpCtlRecvDataFn recvData = nullptr;
  MfpCtlLogFn log = nullptr;
  MfpCtlRecvProcFn recvProc = nullptr;
  MfpCtlSendProcFn sendProc = nullptr;
  MfpCtlEndWaitProcFn endWait = nullptr;
  MfpCtlCancelProcFn cancelProc = nullptr;
  MfpCtlGetAddressFn address = nullptr;
  MfpGetTableAddressFn tableAddress = nullptr;
  MfpGetSystemValueFn systemValue = nullptr;
  MfpReleaseSystemFn release = nullptr;
};

class ProtoTest : public testkit::SuiteRootTest {
 protected:
  ProtoTest() { options.faults = devsim::kAnswerAtOnce; }

  devsim::ChainOptions options;

  // Starts the chain and loads FaxProto (not yet MfpCtlStart).
  void load();
  // load() and a started session.
  void started();
  void TearDown() override;

  template <class F>
  auto dev(F&& f) {
    return chain.fax->with(std::forward<F>(f));
  }
  size_t runs(uint16_t code) const { return chain.device->runs(code); }
  std::string log() const { return chain.log(); }
  mfp::MfpSystemTable& table() { return *ctl.tableAddress(); }
  // Another process of the tests (ProtoClient) with its arguments.
  void spawn(const std::vector<std::string>& arguments, plat::process::Process& out);
  // The lines a ProtoClient wrote, once `line` is among them (waits up to 20 s).
  std::vector<std::string> linesOnce(const std::string& file, const std::string& line);

  devsim::DeviceChain chain;
  plat::Library lib;
  Ctl ctl;
  std::vector<plat::process::Process> helpers;
};

}  // namespace faxproto::testing
