// The device link: exchanges of 32 KB frames through PortLink to the
// simulated device on a pseudo-terminal (answers at once, and with the full
// ACK and BEL hand-shake), beside a bare round trip of the same bytes over
// the same kind of pty; and protocol log entries.
#include <testkit/bench.h>
#include <benchmark/benchmark.h>

#include <devsim/device.h>
#include <devsim/install.h>
#include <mfp/command_block.h>
#include <mfp/protocol_log.h>
#include <portlink/portlink.h>
#include "redirector.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/port.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <testkit/suite_root.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kPayload = 32 * 1024;

testkit::TempRoot benchRoot;

// The settings, once for the run; the log is off unless a case asks for it.
const devsim::Installed& installation() {
  static const devsim::Installed installed = [] {
    devsim::InstallOptions o;
    o.portName = "COM8";
    o.numbers = {{"Log Data Size", 0}};
    devsim::Installed i = devsim::installDeviceStack(o);
    if (i.ok && ::chdir(i.folder.c_str()) != 0) i.ok = false;
    return i;
  }();
  return installed;
}

// A simulated device that echoes DirectChTransfer, behind COM8.
struct EchoDevice {
  plat::port::PseudoTerminal pty;
  std::unique_ptr<devsim::Device> device;
  explicit EchoDevice(const std::string& faults) {
    devsim::FaultPlan plan;
    std::string error;
    devsim::FaultPlan::parse(faults, plan, error);
    device = std::make_unique<devsim::Device>(devsim::DeviceProfile{}, plan);
    device->setHandler(mfp::DirectChTransfer, [](devsim::Device&, const devsim::Request& r) {
      devsim::Reply reply;
      reply.params = r.params;
      return reply;
    });
    if (pty.create() && pty.registerAs("COM8")) device->start(pty.masterFd());
  }
  ~EchoDevice() { device->stop(); }
};

void runExchanges(benchmark::State& state, const std::string& faults, size_t payload, uint32_t interval) {
  const devsim::Installed& inst = installation();
  if (!inst.ok) {
    state.SkipWithError(inst.error.c_str());
    return;
  }
  EchoDevice sim(faults);
  mfp::MfpPortBlock port;
  mfp::InitPortBlockDefaults(port);
  mfp::ReadPortSettings(port, inst.subkey.c_str(), "PtlCtrl.cfg");
  port.Timeouts.ReceiveTimer1 = interval;
  std::vector<uint8_t> frame(4 + 8 + payload + 1), response(payload + 64);
  port.Sbuffsize = static_cast<uint32_t>(response.size());
  if (MfpPortOpen(nullptr, &port) != 0) {
    state.SkipWithError("the port does not open");
    return;
  }
  std::vector<uint8_t> params(payload, 0x5A);
  for (auto _ : state) {
    const uint16_t len = mfp::PutCommandBlock(frame.data(), mfp::DirectChTransfer, 0, 1, params.data(),
                                              static_cast<uint16_t>(params.size()));
    uint32_t got = 0;
    if (SwitchboardSend(nullptr, &port, len, frame.data(), &got, response.data()) != kLinkOk) {
      state.SkipWithError("exchange failed");
      break;
    }
    benchmark::DoNotOptimize(got);
  }
  MfpPortClose(nullptr, &port);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload * 2));
}

// 32 KB each way, answered at once; the read-interval time-out (20 ms by
// default, 1 ms here as a second case) ends each read of the answer.
void BM_LinkExchange32K(benchmark::State& state) {
  runExchanges(state, "any direct\n", kPayload - 8 - 13, static_cast<uint32_t>(state.range(0)));
}
BENCHMARK(BM_LinkExchange32K)->Arg(20)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole hand-shake of a small command: ACK, BEL 200 ms later, answer.
void BM_LinkExchangeAckBel(benchmark::State& state) { runExchanges(state, "", 16, 20); }
BENCHMARK(BM_LinkExchangeAckBel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(testkit::benchIterations(5));

// The same bytes over a pty without the link: written, echoed, read back.
void BM_BarePtyRoundTrip32K(benchmark::State& state) {
  plat::port::PseudoTerminal pty;
  plat::port::SerialPort port;
  if (!pty.create() || !port.open(pty.slavePath())) {
    state.SkipWithError("no pty");
    return;
  }
  port.setTimeouts(plat::port::CommTimeouts{0, 0, 3000, 0, 3000});
  std::atomic<bool> stop{false};
  // The far side takes the whole block, then sends it back, as the device
  // takes a frame before it answers.
  std::thread echo([&] {
    std::vector<uint8_t> b(kPayload);
    size_t have = 0;
    while (!stop) {
      pollfd p{pty.masterFd(), POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::read(pty.masterFd(), b.data() + have, b.size() - have);
      if (n <= 0) continue;
      have += static_cast<size_t>(n);
      if (have < b.size()) continue;
      for (size_t off = 0; off < have;) {
        const ssize_t w = ::write(pty.masterFd(), b.data() + off, have - off);
        if (w <= 0) break;
        off += static_cast<size_t>(w);
      }
      have = 0;
    }
  });
  std::vector<uint8_t> out(kPayload, 0x5A), in(kPayload);
  for (auto _ : state) {
    uint32_t written = 0, got = 0, total = 0;
    port.write(out.data(), static_cast<uint32_t>(out.size()), written);
    while (total < kPayload && port.read(in.data() + total, static_cast<uint32_t>(kPayload - total), got) && got)
      total += got;
    benchmark::DoNotOptimize(total);
  }
  stop = true;
  echo.join();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload * 2));
}
BENCHMARK(BM_BarePtyRoundTrip32K)->Unit(benchmark::kMillisecond)->UseRealTime();

// Log entries: a text line, and a dump of a 40-byte frame (three records).
void BM_LogEntries(benchmark::State& state) {
  mfp::MfpPortBlock port;
  mfp::InitPortBlockDefaults(port);
  std::strcpy(port.LogDirectory, benchRoot.path().c_str());
  std::vector<uint8_t> frame(40, 0x41);
  for (auto _ : state) {
    if (state.range(0) == 0) mfp::WriteProtocolLog(&port, 0, "    BELを送信しています...", 0);
    else mfp::WriteProtocolLog(&port, 40, frame.data(), 40);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogEntries)->Arg(0)->Arg(1);

// The fax program's priorities written as the port library loads, for a
// modem description file of `range(0)` names, into a new SFWMODEM.INI.
void BM_FaxProgramPriorities(benchmark::State& state) {
  const std::string folder = benchRoot.at("starfax");
  const std::string modems = benchRoot.at("mdmrqtn.inf");
  plat::registry::Key k;
  if (!plat::path::ensureFolder(folder) ||
      plat::registry::Key::create(plat::registry::Hive::LocalMachine, "Software\\MEGASOFT\\STARFAX", k) !=
          plat::registry::Result::Ok ||
      k.setString("InstallPath", folder) != plat::registry::Result::Ok) {
    state.SkipWithError("no fax program entry");
    return;
  }
  std::string inf = "[Strings]\r\n";
  for (int64_t n = 1; n <= state.range(0); ++n) inf += "Modem" + std::to_string(n) + "=Fax modem " + std::to_string(n) + "\r\n";
  if (!testkit::writeFile(modems, inf)) {
    state.SkipWithError("no modem file");
    return;
  }
  const std::string modemIni = plat::path::join(folder, "SFWMODEM.INI");
  for (auto _ : state) {
    state.PauseTiming();
    plat::file::remove(modemIni);
    state.ResumeTiming();
    rqtncrd::WriteFaxProgramPriorities(rqtncrd::kDefaultMfpSubkey, modems);
  }
  if (plat::profile::sectionNames(modemIni).size() != static_cast<size_t>(state.range(0)))
    state.SkipWithError("a modem is missing");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FaxProgramPriorities)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
