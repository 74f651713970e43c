#include "proto_fixture.h"

#include <plat/path.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace faxproto::testing {

void ProtoTest::load() {
  ASSERT_TRUE(chain.start(root(), options)) << chain.error();
  lib = plat::Library::load(chain.folder("FaxProto.dll"));
  ASSERT_TRUE(lib) << lib.error();
  auto bind = [&](auto& fn, const char* name) {
    fn = lib.function<std::remove_reference_t<decltype(fn)>>(name);
    ASSERT_NE(fn, nullptr) << name;
  };
  bind(ctl.start, "MfpCtlStart");
  bind(ctl.end, "MfpCtlEnd");
  bind(ctl.devCap, "MfpCtlGetDevCap");
  bind(ctl.dcOpen, "MfpCtlDCOpen");
  bind(ctl.dcTransfer, "MfpCtlDCTransfer");
  bind(ctl.dcClose, "MfpCtlDCClose");
  bind(ctl.cancelJob, "MfpCtlReqCancelJob");
  bind(ctl.status, "MfpCtlGetDevStatus");
  bind(ctl.faxRcvReq, "MfpCtlFaxRcvReq");
  bind(ctl.powerSave, "MfpCtlPowerSave");
  bind(ctl.getPowerSave, "MfpCtlGetPowerSave");
  bind(ctl.readPort, "MfpCtlReadPortData");
  bind(ctl.writePort, "MfpCtlWritePortData");
  bind(ctl.startScanner, "MfpCtlStartScannerReq");
  bind(ctl.recvData, "MfpCtlRecvData");
  bind(ctl.log, "MfpCtlLog");
  bind(ctl.recvProc, "MfpCtlRecvProc");
  bind(ctl.sendProc, "MfpCtlSendProc");
  bind(ctl.endWait, "MfpCtlEndWaitProc");
  bind(ctl.cancelProc, "MfpCtlCancelProc");
  bind(ctl.address, "MfpCtlGetAddress");
  bind(ctl.tableAddress, "MfpGetTableAddress");
  bind(ctl.systemValue, "MfpGetSystemValue");
  bind(ctl.release, "MfpReleaseSystem");
}

void ProtoTest::started() {
  ASSERT_NO_FATAL_FAILURE(load());
  ASSERT_EQ(ctl.start(), 0) << log();
}

void ProtoTest::TearDown() {
  if (HasFailure() && std::getenv("FAXPROTO_SHOW_LOG") != nullptr) std::fprintf(stderr, "%s\n", log().c_str());
  for (plat::process::Process& p : helpers)
    if (p.running()) p.terminate(9);
  helpers.clear();
  chain.stop();
  lib = plat::Library();
  SuiteRootTest::TearDown();
}

void ProtoTest::spawn(const std::vector<std::string>& arguments, plat::process::Process& out) {
  std::vector<std::string> args = {chain.folder("ProtoClient")};
  args.insert(args.end(), arguments.begin(), arguments.end());
  plat::process::StartOptions o;
  o.currentFolder = chain.installed.folder;
  ASSERT_EQ(plat::process::Process::start(args, o, out), plat::ipc::Result::Ok);
}

std::vector<std::string> ProtoTest::linesOnce(const std::string& file, const std::string& line) {
  std::vector<std::string> lines;
  testkit::waitUntil([&] {
    lines.clear();
    std::ifstream in(file);
    bool found = false;
    for (std::string l; std::getline(in, l);) {
      lines.push_back(l);
      if (l == line) found = true;
    }
    return found;
  });
  return lines;
}

}  // namespace faxproto::testing
