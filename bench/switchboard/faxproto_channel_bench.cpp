// Direct-channel transfers through the fax protocol library: FaxProto and
// FaxSteps loaded by name, the port server in its own process, the
// simulated device answering at once on a pseudo-terminal.  The device
// data service and the fax byte stream run on these transfers.
#include <benchmark/benchmark.h>

#include <devsim/chain.h>
#include <faxproto/faxproto.h>
#include <mfp/command_block.h>

#include <plat/library.h>
#include <testkit/suite_root.h>

#include <vector>

namespace {

// Holds the running chain and an open direct channel for all benchmarks of the program. The
// destructor body runs before the members go, so the channel is closed while the library and the
// chain still exist.
struct ChannelChain {
  testkit::TempRoot root;
  devsim::DeviceChain chain;
  plat::Library lib;
  faxproto::MfpCtlDCTransferFn transfer = nullptr;
  faxproto::MfpCtlDCCloseFn close = nullptr;
  faxproto::MfpCtlEndFn end = nullptr;
  uint16_t job = 0;
  uint32_t blockSize = 0;
  bool ok = false;

  ChannelChain() {
    devsim::ChainOptions o;
    o.portName = "COM9";
    o.faults = "any direct\n";
    o.numbers = {{"Log Data Size", 0}, {"Receive Timer1", 1}};
    // After a failed start the function pointers stay null and ok stays false, so the destructor
    // calls nothing.
    if (!chain.start(root.path(), o)) return;
    lib = plat::Library::load(chain.folder("FaxProto.dll"));
    auto start = lib.function<faxproto::MfpCtlStartFn>("MfpCtlStart");
    auto open = lib.function<faxproto::MfpCtlDCOpenFn>("MfpCtlDCOpen");
    transfer = lib.function<faxproto::MfpCtlDCTransferFn>("MfpCtlDCTransfer");
    close = lib.function<faxproto::MfpCtlDCCloseFn>("MfpCtlDCClose");
    end = lib.function<faxproto::MfpCtlEndFn>("MfpCtlEnd");
    // The order matters: all five functions must be found before the first is called, and the
    // start must succeed before the open, which fills in job and blockSize.
    ok = start && open && transfer && close && end && start() == 0 && open(&job, 0, &blockSize) == 0;
  }
  ~ChannelChain() {
    if (ok) {
      close(job);
      end();
    }
  }
};

ChannelChain& channel() {
  static ChannelChain c;
  return c;
}

void BM_DirectChannelTransfer(benchmark::State& state) {
  ChannelChain& c = channel();
  if (!c.ok) {
    state.SkipWithError("the chain does not start");
    return;
  }
  // The block is cut to the size the channel reported, so with a blockSize below 32768 the larger
  // run sends less than its Arg says; the byte count below uses the real size.
  std::vector<uint8_t> block(std::min<uint32_t>(static_cast<uint32_t>(state.range(0)), c.blockSize), 0x5A);
  std::vector<uint8_t> reply(64);
  for (auto _ : state) {
    faxproto::MfpDcTransfer t;
    t.data = block.data();
    t.length = static_cast<uint32_t>(block.size());
    t.reply = reply.data();
    t.capacity = static_cast<uint32_t>(reply.size());
    if (c.transfer(c.job, &t) != 0) {
      state.SkipWithError("a transfer failed");
      // SkipWithError does not end a range-based loop by itself, hence the break.
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
// Real time, because much of the work is done in other processes and CPU time here would miss the
// waiting.
BENCHMARK(BM_DirectChannelTransfer)->Arg(256)->Arg(32 * 1024)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
