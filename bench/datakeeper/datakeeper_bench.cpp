// The costs of the device data service's inner paths: one message put and
// taken in a queue, one request answered by a worker thread (both queues,
// both events, two thread switches), one send request built, one trace line
// appended to the mapped log (wrapping many times over), and uploads of a
// 64 KB text object and a 1 MB binary object from the simulated device
// through the port queue, the worker and FaxProto, beside a bare loop of
// FaxProto's channel entries over the same bytes.
#include "datakeeper/cfplib_if.h"
#include "datakeeper/dic_message.h"
#include "datakeeper/file_map.h"
#include "datakeeper/port_manage.h"
#include "datakeeper/thread.h"
#include "datakeeper/tool_message_ids.h"

#include <benchmark/benchmark.h>
#include <devsim/chain.h>
#include <devsim/mfp_device.h>
#include <faxproto/faxproto.h>

#include <plat/library.h>
#include <testkit/suite_root.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace dk = datakeeper;

// Put and take alternate on one thread, so the queue holds one message at most and no waiting or
// thread switch enters the figure.
void BM_QueuePutTake(benchmark::State& state) {
  dk::CMessageQueue q;
  q.Create(10);
  std::string message(static_cast<size_t>(state.range(0)), 'm');
  // The buffer has exactly the message's size, the least that can take it whole.
  std::string buffer(message.size(), '\0');
  uint32_t length = 0, needed = 0;
  for (auto _ : state) {
    q.Put(message.data(), static_cast<uint32_t>(message.size()));
    q.Take(buffer.data(), static_cast<uint32_t>(buffer.size()), &length, &needed);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueuePutTake)->Arg(300)->Arg(32768);

// The worker's body sends every message back unchanged. It leaves only through the stop event, and
// is the other half of BM_WorkerRoundTrip.
int BenchEchoWorker(dk::CThreadControlBlock* tcb) {
  auto* block = static_cast<dk::CItcThreadControlBlock*>(tcb);
  for (;;) {
    // The stop event is listed first, so index 0 means stop. After a timeout the code goes on to
    // look at the queue as well, so a message is picked up within about a second even without a
    // signal.
    plat::ipc::WaitResult w = plat::ipc::waitAny({&block->StopEvent(), &block->SlaveEvent()}, 1000);
    if (w.signalled() && w.index == 0) return 0;
    char buf[512];
    // The loop below empties the queue before the next wait, because one signal may stand for
    // several messages.
    uint32_t length = 0, needed = 0;
    while (block->SlaveRecvMessage(buf, sizeof buf, &length, &needed, true)) block->SlaveSendMessage(buf, length);
  }
}

// The thread's function is set before BeginThread, since that is what the thread runs. The request
// is built once outside the loop, so a pass is just the way there and back.
void BM_WorkerRoundTrip(benchmark::State& state) {
  dk::CWin32ItcThread worker;
  worker.Init(dk::CItcThreadInitInfo());
  worker.SetThreadFunction(BenchEchoWorker);
  worker.BeginThread();
  worker.Resume();
  dk::CDICMessageAutoBuff req;
  dk::BuildPortOpenReq(req, "LPT1");
  char buf[512];
  uint32_t length = 0, needed = 0;
  for (auto _ : state) {
    // The answer is looked for before each wait, so one that has already come costs no wait. The
    // 1000 ms only bound a single wait; the loop goes on until the answer is there.
    worker.SendToSlave(req.Bytes(), static_cast<uint32_t>(req.Length()), true);
    while (!worker.RecvFromSlave(buf, sizeof buf, &length, &needed, true)) plat::ipc::wait(*worker.MasterEvent(), 1000);
  }
  worker.TerminateThread();
}
// Half of the work is done on the worker's thread, which the CPU time of this thread would leave
// out; real time covers both and the switches between them.
BENCHMARK(BM_WorkerRoundTrip)->UseRealTime();

void BM_BuildSendRequest(benchmark::State& state) {
  std::string data(static_cast<size_t>(state.range(0)), 'd');
  dk::DicSendRequest r;
  r.dwDataId = 1;
  r.dwCfpDataType = dk::kCfpKindTransfer;
  r.data = data;
  r.faxStatusKey = "FAXSTAT";
  r.psaveStatusKey = "PSAVE";
  for (auto _ : state) {
    // The message is made anew in every pass, so its buffer's growth and release are counted; the
    // request it is built from is filled just once.
    dk::CDICMessageAutoBuff msg;
    dk::BuildPortSendReq(msg, "LPT1", r);
    benchmark::DoNotOptimize(msg.Bytes());
  }
}
BENCHMARK(BM_BuildSendRequest)->Arg(64)->Arg(32768);

void BM_TraceLogAppend(benchmark::State& state) {
  std::string dir = std::filesystem::temp_directory_path() / "bench_datakeeper_log";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/MfpTrace.log";
  // A log left by an earlier run is removed, so each run starts with a new file.
  std::filesystem::remove(path);
  {
    // The inner block ends the mapping's life before remove_all deletes the file under it.
    dk::FileMap log(path.c_str(), dk::kTraceLogMappingSize);
    std::string line(120, 't');
    line += "\n";
    for (auto _ : state) log.Append(line.data(), line.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TraceLogAppend);

// ---- uploads from the simulated device

const std::string kUploadUel = "\x1b%-12345X";

// Both ways of uploading share one such record. The expected reply is more than a check: its
// length tells Bare() when to stop reading.
struct Upload {
  const char* object;
  uint32_t transferType;  // 1: open type 16 (text), 3: open type 48 (binary)
  uint32_t format;        // the data format of that open type
  std::string command;
  std::string reply;      // what the device answers
};

// Keeps the reply of the one request in flight.
class BenchReceiver : public dk::CPortDataReceiver {
 public:
  int OnReceivePortData(uint32_t, const dk::CPortDataObject& answer, int) override {
    const dk::DIC_SEND_RES_INFO_CFP* info = nullptr;
    std::string_view bytes;
    if (answer.MsgId() == dk::L_DIC_MSG_PORT_OPEN_RES) answered = true;
    if (dk::ReadPortSendRes(answer.Message(), info, bytes)) {
      // The bytes are copied because RunUpload compares them long after this call has returned.
      reply.assign(bytes);
      answered = info->dwDicError == dk::DIC_ERR_SUCCESS;
      failed = !answered;
    }
    return 1;
  }
  void SuspendNotices() override {}
  // Wait() ends on either flag but succeeds only on answered. ThroughWorker clears both before
  // each request.
  bool answered = false, failed = false;
  std::string reply;
};

// The constructor does all the setup once: it starts the chain, gives the device its two objects,
// opens the port through the worker and finds FaxProto's entries. Any step that fails returns
// early and leaves ok false, on which RunUpload skips its case.
struct MfpChain {
  testkit::TempRoot root;
  devsim::DeviceChain chain;
  std::shared_ptr<devsim::MfpDevice> mfp;
  std::unique_ptr<dk::CCfplibIf> executor;
  std::unique_ptr<dk::CPortManage> port;
  BenchReceiver receiver;
  plat::ipc::Event* event = nullptr;
  plat::Library lib;
  faxproto::MfpCtlDCOpenFn open = nullptr;
  faxproto::MfpCtlDCTransferFn transfer = nullptr;
  faxproto::MfpCtlDCCloseFn close = nullptr;
  Upload text{"JOURNAL", 1, 14, {}, {}}, binary{"LOGO", 3, 16, {}, {}};
  bool ok = false;

  MfpChain() {
    devsim::ChainOptions o;
    o.portName = "COM8";
    o.faults = "any direct\n";
    o.numbers = {{"Log Data Size", 0}, {"Receive Timer1", 1}, {"Command Timer", 5}};
    if (!chain.start(root.path(), o)) return;
    mfp = devsim::ServeMfpDevice(*chain.fax, o.profile);
    // The text is made of whole lines of 46 bytes, so it ends a little over 64 KB: 1425 lines,
    // 65550 bytes.
    std::string journal;
    while (journal.size() < 64 * 1024) journal += "2024/05/01 12:00 0312345678 OK 0001 PAGES=01\r\n";
    std::vector<uint8_t> logo(1024 * 1024);
    // The product alone repeats every 256 bytes; the added block number makes each of the 256
    // blocks of 4096 bytes differ. Byte 0 is 0 and byte 4096 is 1, so a lost or swapped block
    // shows in the comparison.
    for (size_t i = 0; i < logo.size(); ++i) logo[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
    mfp->with([&](devsim::MfpDeviceState& s) {
      s.textObjects[text.object] = journal;
      s.binaryObjects[binary.object] = logo;
    });
    for (Upload* u : {&text, &binary}) {
      const std::string line = std::string("@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=") +
                               (u == &text ? "TEXT" : "BINARY") + " OBJ=" + u->object;
      // The command line stands between two exit sequences, while the reply below starts with the
      // bare line. Text then ends with a form feed, and binary data is announced by its length.
      u->command = kUploadUel + line + "\r\n" + kUploadUel;
      u->reply = u == &text ? line + "\r\nCODE=M0000\r\n" + journal + "\f"
                            : line + "\r\nCODE=M0000\r\nDATALEN=" + std::to_string(logo.size()) + "\r\n" +
                                  std::string(logo.begin(), logo.end());
    }
    executor = std::make_unique<dk::CCfplibIf>();
    port = std::make_unique<dk::CPortManage>();
    event = port->Create(&receiver, executor.get());
    uint32_t id = 0;
    // The answer to the open arrives as a message too, so Wait() has to take it in before the port
    // is used.
    if (!event || !port->OpenPort(0, 1, &id) || !Wait()) return;
    lib = plat::Library::load(chain.folder(dk::kFaxProtoName));
    open = lib.function<faxproto::MfpCtlDCOpenFn>("MfpCtlDCOpen");
    transfer = lib.function<faxproto::MfpCtlDCTransferFn>("MfpCtlDCTransfer");
    close = lib.function<faxproto::MfpCtlDCCloseFn>("MfpCtlDCClose");
    ok = open && transfer && close;
  }
  ~MfpChain() {
    // The port was given the executor and the receiver, so it goes first; the receiver, a member,
    // is still there at that time.
    port.reset();
    executor.reset();
  }

  // The main thread's part until the request in flight is answered.
  bool Wait() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!receiver.answered && !receiver.failed) {
      if (std::chrono::steady_clock::now() > until) return false;
      // The short wait lets the deadline be tested ten times a second even if the event never
      // comes.
      plat::ipc::wait(*event, 100);
      // One wake may cover several messages, so they are taken until none is left.
      while (port->ReceiveData()) {
      }
    }
    return receiver.answered;
  }

  bool ThroughWorker(const Upload& u) {
    // The vector starts as a zeroed head of kTransferBytesAt bytes, so the command appended below
    // begins exactly at that offset.
    std::vector<uint8_t> data(dk::kTransferBytesAt, 0);
    const uint32_t length = static_cast<uint32_t>(u.command.size());
    std::memcpy(data.data() + dk::kTransferTypeAt, &u.transferType, 4);
    std::memcpy(data.data() + dk::kTransferLengthAt, &length, 4);
    data.insert(data.end(), u.command.begin(), u.command.end());
    dk::PortToolRequest r;
    r.dwMsgId = MSG_ID_PRN_DCTRANSFER_REQ;
    r.dwSessionId = 1;
    r.dwReqId = 1;
    // The request points into the local vector, which lives until Wait() has returned.
    r.pData = data.data();
    r.dwDataSize = data.size();
    // The flags still hold the last answer; uncleared, they would end Wait() at once with the old
    // reply.
    receiver.answered = receiver.failed = false;
    return port->RequestSendData(r) && Wait();
  }

  // Open, the command, reads until the whole reply is there, close.
  bool Bare(const Upload& u, std::string& out) {
    uint16_t job = 0;
    uint32_t size = 0;
    if (open(&job, u.format, &size) != 0) return false;
    // A read may start one byte before the reply's end and still ask for a full piece, hence the
    // extra size. With a reply of 100 and a size of 40, a read at 99 reaches 139 of the 140 bytes.
    std::vector<uint8_t> buffer(u.reply.size() + size);
    faxproto::MfpDcTransfer t;
    t.data = reinterpret_cast<const uint8_t*>(u.command.data());
    t.length = static_cast<uint32_t>(u.command.size());
    t.reply = buffer.data();
    t.capacity = size;
    bool good = transfer(job, &t) == 0;
    size_t total = t.replyLength;
    static const uint8_t kNothing = 0;
    // The first transfer may already bring part of the reply. The further ones send a length of 0,
    // with a pointer to a real byte in place of null, and append at total.
    while (good && total < u.reply.size()) {
      t = faxproto::MfpDcTransfer{};
      t.data = &kNothing;
      t.reply = buffer.data() + total;
      t.capacity = size;
      good = transfer(job, &t) == 0;
      total += t.replyLength;
    }
    // close stands first in the condition so that the job is closed even when a transfer has
    // failed.
    good = close(job) == 0 && good;
    out.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(total));
    return good;
  }
};

MfpChain& mfpChain() {
  // The chain starts at the first use, outside the timed loops, and all four upload cases share
  // it.
  static MfpChain c;
  return c;
}

void RunUpload(benchmark::State& state, bool worker) {
  MfpChain& c = mfpChain();
  if (!c.ok) {
    state.SkipWithError("the chain does not start");
    return;
  }
  const Upload& u = state.range(0) ? c.binary : c.text;
  std::string bare;
  for (auto _ : state) {
    if (!(worker ? c.ThroughWorker(u) : c.Bare(u, bare))) {
      state.SkipWithError("an upload failed");
      return;
    }
  }
  // Only the last reply is compared, after the loop, so the check is not timed.
  if ((worker ? c.receiver.reply : bare) != u.reply) state.SkipWithError("the reply is not the object");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(u.reply.size()));
  state.SetLabel(state.range(0) ? "1 MB binary" : "64 KB text");
}

void BM_UploadThroughWorker(benchmark::State& state) { RunUpload(state, true); }
void BM_UploadBareChannelLoop(benchmark::State& state) { RunUpload(state, false); }
// The upload runs on other threads as well, so real time is measured and not this thread's CPU
// time.
BENCHMARK(BM_UploadThroughWorker)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadBareChannelLoop)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
