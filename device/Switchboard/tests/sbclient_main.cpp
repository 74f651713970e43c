// SbClient: a client process of the port server for tests and the
// benchmark.  Runs the command client with the settings of the current
// folder and writes one line per step into OUTFILE:
//   SbClient OUTFILE STEP...
// steps: open, close, send:CODE[:FLAGS[:P32[:P16]]], read:N, write:N,
//        until:FILE (waits up to 20 s for it), touch:FILE,
//        power:0|1 (the power-save word), hang (sleeps until killed),
//        stall (asks for a command and never hands it over, then hangs),
//        hold:countin|close:READY:GO (the next open that counts itself in
//        with a running server, or the next close served, touches READY
//        and waits up to 20 s for GO at that point),
//        fault (what the port told of the step before)
// Lines: "open R", "close R", "send CODE R LEN FLAGS ERROR", "read R N",
// "write R N", "fault F".

#include <mfp/command_block.h>
#include <mfp/command_buffers.h>
#include <mfp/command_client.h>
#include <mfp/command_client_pause.h>
#include <mfp/port_block.h>
#include <mfp/settings.h>
#include <testkit/wait.h>

#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/program_options.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> splitStep(const std::string& step) {
  std::vector<std::string> out;
  std::stringstream in(step);
  for (std::string item; std::getline(in, item, ':');) out.push_back(item);
  return out;
}

uint32_t num(const std::vector<std::string>& w, size_t i, uint32_t def = 0) {
  return i < w.size() ? static_cast<uint32_t>(std::strtoul(w[i].c_str(), nullptr, 0)) : def;
}

std::string holdReady, holdGo;
mfp::ClientPause holdAt = mfp::ClientPause::BeforeCountIn;
void holdClient(mfp::ClientPause where) {
  if (where != holdAt) return;
  mfp::SetClientPauseHook(nullptr);
  std::ofstream(holdReady) << "1\n";
  testkit::waitUntil([] { return plat::path::exists(holdGo); });
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "SbClient",
                         .arguments = "OUTFILE STEP...",
                         .about = "A client process of the port server, for tests and benchmarks.",
                         .firstOnly = true});
  if (argc < 2) return 2;
  std::ofstream out(argv[1]);
  mfp::MfpPortBlock table;
  mfp::InitPortBlockDefaults(table);
  const std::string cfg = mfp::PtlCtrlPath();
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
  if (!mfp::ReadPortSettings(table, keys.subkey.c_str(), cfg.c_str())) return 3;
  std::vector<uint8_t> response(1 << 20);
  table.Sbuffsize = static_cast<uint32_t>(response.size());
  if (!mfp::AttachCommandClient()) return 4;
  for (int i = 2; i < argc; ++i) {
    const std::vector<std::string> w = splitStep(argv[i]);
    if (w.empty()) continue;
    const std::string& what = w[0];
    if (what == "open") {
      out << "open " << mfp::ClientPortOpen(&table) << std::endl;
    } else if (what == "fault") {
      out << "fault " << mfp::ClientLastPortFault() << std::endl;
    } else if (what == "close") {
      out << "close " << mfp::ClientPortClose(&table) << std::endl;
    } else if (what == "send") {
      const uint16_t code = static_cast<uint16_t>(num(w, 1));
      std::vector<uint8_t> params;
      if (w.size() > 3) {
        const uint32_t p32 = num(w, 3);
        const uint16_t p16 = static_cast<uint16_t>(num(w, 4));
        params = {static_cast<uint8_t>(p32),       static_cast<uint8_t>(p32 >> 8), static_cast<uint8_t>(p32 >> 16),
                  static_cast<uint8_t>(p32 >> 24), static_cast<uint8_t>(p16),      static_cast<uint8_t>(p16 >> 8)};
      }
      std::vector<uint8_t> frame(4 + 8 + params.size() + 1);
      const uint16_t len = mfp::PutCommandBlock(frame.data(), code, static_cast<uint16_t>(num(w, 2)), 0, params.data(),
                                                static_cast<uint16_t>(params.size()));
      uint32_t got = 0;
      const int r = mfp::ClientSend(&table, len, frame.data(), &got, response.data());
      mfp::CommandView block;
      bool errorBit = false;
      uint16_t error = 0;
      if (r == 0 && mfp::ReadCommandBlock(response.data(), got, block)) mfp::ResponseError(block, errorBit, error);
      out << "send " << code << " " << r << " " << got << " " << (r == 0 ? block.flags : 0) << " " << error
          << std::endl;
    } else if (what == "read" || what == "write") {
      const uint32_t n = num(w, 1);
      std::vector<uint8_t> data(n, 0x55);
      uint32_t done = 0;
      const int r = what == "read" ? mfp::ClientRead(&table, response.data(), n, &done)
                                   : mfp::ClientWrite(&table, data.data(), n, &done);
      out << what << " " << r << " " << done << std::endl;
    } else if (what == "until") {
      testkit::waitUntil([&] { return plat::path::exists(w[1]); });
    } else if (what == "touch") {
      std::ofstream(w[1]) << "1\n";
    } else if (what == "power") {
      mfp::SharedBuffer demand;
      if (mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand))
        mfp::StoreWord(demand.data(), mfp::kPowerSave, static_cast<int32_t>(num(w, 1)));
    } else if (what == "stall") {
      mfp::SharedBuffer count;
      if (mfp::OpenSharedBuffer(mfp::kCountBufferName, count))
        plat::message::postThreadMessage(static_cast<uint32_t>(mfp::LoadWord(count.data(), mfp::kServerThreadId)),
                                         mfp::UM_SEND, plat::process::currentThreadId(),
                                         static_cast<int64_t>(plat::process::currentProcessId()));
      out << "stalled" << std::endl;
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    } else if (what == "hold" && w.size() == 4) {
      holdAt = w[1] == "close" ? mfp::ClientPause::BeforeLastCloseCheck : mfp::ClientPause::BeforeCountIn;
      holdReady = w[2];
      holdGo = w[3];
      mfp::SetClientPauseHook(holdClient);
    } else if (what == "hang") {
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
  out << "end" << std::endl;
  mfp::DetachCommandClient();
  return 0;
}
