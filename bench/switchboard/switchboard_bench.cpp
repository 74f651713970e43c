// The port server's cost: small commands and 32 KB direct-channel blocks
// from this process through Switchboard (another process) to the simulated
// device on a pseudo-terminal, beside the same exchanges directly through
// PortLink in this process.  The difference is the hand-over through the
// shared buffers and its 1 ms polls.
#include <benchmark/benchmark.h>

#include <devsim/device.h>
#include <devsim/install.h>
#include <mfp/command_block.h>
#include <mfp/command_client.h>
#include <portlink/portlink.h>

#include <plat/port.h>
#include <testkit/suite_root.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// runExchanges adds 13 bytes around the payload, so a block of 32747 makes a frame of 32760 bytes,
// 8 below 32 KiB.
constexpr size_t kBlock = 32 * 1024 - 8 - 13;

testkit::TempRoot benchRoot;

// Installs the device stack once. Each step needs the one before it: the process moves into the
// installed folder and only then attaches the library, where 0 means failure. The working
// directory stays changed for the rest of the program.
const devsim::Installed& installation() {
  static const devsim::Installed installed = [] {
    devsim::InstallOptions o;
    o.portName = "COM8";
    o.numbers = {{"Log Data Size", 0}, {"Receive Timer1", 1}};
    devsim::Installed i = devsim::installDeviceStack(o);
    if (i.ok && ::chdir(i.folder.c_str()) != 0) i.ok = false;
    if (i.ok && NvLibraryAttach() == 0) i.ok = false;
    return i;
  }();
  return installed;
}

// A device that answers at once and echoes direct-channel blocks.
struct EchoDevice {
  plat::port::PseudoTerminal pty;
  std::unique_ptr<devsim::Device> device;
  EchoDevice() {
    devsim::FaultPlan plan;
    std::string error;
    devsim::FaultPlan::parse("any direct\n", plan, error);
    device = std::make_unique<devsim::Device>(devsim::DeviceProfile{}, plan);
    device->setHandler(mfp::DirectChTransfer, [](devsim::Device&, const devsim::Request& r) {
      devsim::Reply reply;
      reply.params = r.params;
      return reply;
    });
    // The device is started on the terminal's master end only once the terminal exists and is
    // registered under the port name that installation() uses.
    if (pty.create() && pty.registerAs("COM8")) device->start(pty.masterFd());
  }
  // Stops the device while the terminal is still there; pty is declared first and so destroyed
  // last.
  ~EchoDevice() { device->stop(); }
};

// The three calls that differ between the two routes, so that runExchanges can time both with the
// same loop.
struct Path {
  int (*open)(mfp::MfpPortBlock*);
  int (*close)(mfp::MfpPortBlock*);
  int (*send)(mfp::MfpPortBlock*, uint32_t, uint8_t*, uint32_t*, uint8_t*);
};
int directOpen(mfp::MfpPortBlock* p) { return MfpPortOpen(nullptr, p); }
int directClose(mfp::MfpPortBlock* p) { return MfpPortClose(nullptr, p); }
// Fits SwitchboardSend to the common signature: it takes the frame ahead of the received count and
// the response, and gets null as its first argument.
int directSend(mfp::MfpPortBlock* p, uint32_t n, uint8_t* f, uint32_t* got, uint8_t* r) {
  return SwitchboardSend(nullptr, p, n, f, got, r);
}
constexpr Path kDirect{directOpen, directClose, directSend};
constexpr Path kServer{mfp::ClientPortOpen, mfp::ClientPortClose, mfp::ClientSend};

// Sends the same command over the given path until the benchmark ends. The simulated device is
// created before the port opens and outlives it, as every way out after the open closes the port
// first.
void runExchanges(benchmark::State& state, const Path& path, uint16_t code, size_t payload) {
  const devsim::Installed& inst = installation();
  if (!inst.ok) {
    state.SkipWithError(inst.error.empty() ? "no installation" : inst.error.c_str());
    return;
  }
  EchoDevice sim;
  mfp::MfpPortBlock port;
  mfp::InitPortBlockDefaults(port);
  mfp::ReadPortSettings(port, inst.subkey.c_str(), "PtlCtrl.cfg");
  // The response buffer has room for the echoed payload and 4096 bytes more, 36843 for kBlock;
  // Sbuffsize has to match it.
  std::vector<uint8_t> frame(4 + 8 + payload + 1), response(payload + 4096);
  port.Sbuffsize = static_cast<uint32_t>(response.size());
  // The route is recognised by address, so callers must pass kServer itself and not a copy of it.
  if (&path == &kServer && !mfp::AttachCommandClient()) {
    state.SkipWithError("no count buffer");
    return;
  }
  if (path.open(&port) != 0) {
    state.SkipWithError("the port does not open");
    return;
  }
  // The capabilities tell the server the device's buffer size, which then
  // becomes its receive capacity.
  uint32_t got = 0;
  const uint16_t capLen = mfp::PutCommandBlock(frame.data(), mfp::LocalCapabilitiesRequest, 0, 0, nullptr, 0);
  if (path.send(&port, capLen, frame.data(), &got, response.data()) != kLinkOk) {
    state.SkipWithError("no capabilities");
    path.close(&port);
    return;
  }
  std::vector<uint8_t> params(payload, 0x5A);
  for (auto _ : state) {
    const uint16_t len =
        mfp::PutCommandBlock(frame.data(), code, 0, 1, params.data(), static_cast<uint16_t>(params.size()));
    if (path.send(&port, len, frame.data(), &got, response.data()) != kLinkOk) {
      state.SkipWithError("exchange failed");
      // Leaves the loop instead of returning, so that the port is still closed below.
      break;
    }
    benchmark::DoNotOptimize(got);
  }
  path.close(&port);
  state.SetItemsProcessed(state.iterations());
  // The payload counts twice because the device echoes it; for the status commands it is 0, and
  // only the item rate says anything.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload * 2));
}

void BM_DirectCommand(benchmark::State& state) { runExchanges(state, kDirect, mfp::EnquiryStatus, 0); }
void BM_SwitchboardCommand(benchmark::State& state) { runExchanges(state, kServer, mfp::EnquiryStatus, 0); }
void BM_DirectPageData32K(benchmark::State& state) { runExchanges(state, kDirect, mfp::DirectChTransfer, kBlock); }
void BM_SwitchboardPageData32K(benchmark::State& state) { runExchanges(state, kServer, mfp::DirectChTransfer, kBlock); }
// Real time here too, since the server path spends its time waiting for another process, which CPU
// time would not show.
BENCHMARK(BM_DirectCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SwitchboardCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectPageData32K)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SwitchboardPageData32K)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
