// The process's protocol state: the table, the job flag, and the binding of
// the command sequences at load.
#include "proto.h"

#include <mfp/command_buffers.h>
#include <mfp/protocol_log.h>
#include <mfp/settings.h>

#include <plat/path.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace faxproto {

Proto& TheProto() {
  static Proto proto;
  return proto;
}

void Proto::log(int32_t code, const std::string& text) {
  mfp::WriteProtocolLogTries(&table.port, code, text.c_str(), 0, mfp::kServerLogOpenTries);
}

void Proto::dump(int32_t code, const void* data, size_t n) {
  if (data != nullptr && n > 0)
    mfp::WriteProtocolLogTries(&table.port, code, data, static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)),
                               mfp::kServerLogOpenTries);
}

uint16_t NextJobNumber(uint16_t last) {
  auto after = [](int32_t n) { return static_cast<uint16_t>(n >= 65535 || n < 0 ? 1 : n + 1); };
  mfp::SharedBuffer demand;
  if (!mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand)) return after(last);
  std::atomic_ref<int32_t> word = mfp::SharedWord(demand.data(), mfp::kLastJobNumber);
  int32_t seen = word.load();
  uint16_t next = after(seen);
  while (!word.compare_exchange_weak(seen, next)) next = after(seen);
  return next;
}

bool TryTakeJobFlag(uint8_t& flag) {
  uint8_t expected = 0;
  return std::atomic_ref<uint8_t>(flag).compare_exchange_strong(expected, 1);
}

void SetJobFlag(uint8_t& flag, bool on) { std::atomic_ref<uint8_t>(flag).store(on ? 1 : 0); }

bool TakeJobFlagWithin(uint8_t& flag, uint32_t seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (!TryTakeJobFlag(flag)) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool AttachProto(Proto& p, std::string& why) {
  const int made = mfp::GetSystemValue(p.table, 1);
  if (made != 0) {
    why = "the system table cannot be allocated (" + std::to_string(made) + ")";
    mfp::ReleaseSystem(p.table);
    return false;
  }
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(mfp::PtlCtrlPath());
  char directory[260] = {};
  if (keys.subkey.empty() ||
      !mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "Directory Path", directory, sizeof directory, "")) {
    why = "no program folder";
    mfp::ReleaseSystem(p.table);
    return false;
  }
  p.steps = plat::Library::load(plat::path::join(directory, "FaxSteps.dll"));
  bool bound = p.steps.loaded();
  auto bind = [&](auto& fn, const char* name) {
    if (!bound) return;
    fn = p.steps.function<std::remove_reference_t<decltype(fn)>>(name);
    if (fn == nullptr) {
      bound = false;
      why = std::string("FaxSteps lacks ") + name;
    }
  };
  if (!bound) why = "FaxSteps does not load: " + p.steps.error();
  Sequences& s = p.seq;
  bind(s.init, "seqInit");
  bind(s.enq, "seqEnq");
  bind(s.cancel, "seqCancel");
  bind(s.exit, "seqExit");
  bind(s.recv, "seqRecvProc");
  bind(s.eraseReceived, "seqEraseReceived");
  bind(s.listsJob, "seqListsJob");
  bind(s.dropJob, "seqDropJob");
  bind(s.send, "seqSendProc");
  bind(s.mprint, "seqMprntProc");
  bind(s.dprint, "seqDprntProc");
  bind(s.dcOpen, "seqDCOpen");
  bind(s.dcTransfer, "seqDCTransfer");
  bind(s.dcClose, "seqDCClose");
  bind(s.portRead, "seqPortRead");
  bind(s.portWrite, "seqPortWrite");
  if (!bound) {
    p.seq = Sequences{};
    p.steps = plat::Library();
    mfp::ReleaseSystem(p.table);
    return false;
  }
  return true;
}

void DetachProto(Proto& p) {
  p.seq = Sequences{};
  p.steps = plat::Library();
  mfp::ReleaseSystem(p.table);
}

}  // namespace faxproto
